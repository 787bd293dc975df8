// The database commands against a stand-in window and the fake server:
// the target rule, Update DB-Base (No keeps everything, success reloads the
// base, a failing statement lists its rows), Update Collation, Save Process
// Result in both encodings, the type scripts, Before Load Database, the
// sample procedures, Create Database and the one busy guard.
#include "support/recordingprompter.h"
#include "ui/commands/commandhost.h"
#include "ui/commands/databasecommands.h"
#include "ui/commands/resultform.h"

#include "db/fakeconnection.h"
#include "db/sqlsaver.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/schematrees.h"
#include "model/script.h"
#include "model/textitems.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace zemra::ui;

namespace {

// Catalog and server match the name and server that threeDatabases() gives the base, so the
// questions below speak of "S1.Shop".
const QString kBaseCs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S1");

// Hands over a named database with its server set. The databases these tests put in the host or
// beside it come from here, which is what makes the unchecked cast in db() valid.
std::unique_ptr<TZemra_SQLServer> newDatabase(const QString &AName, const QString &AServer)
{
    auto db = testsupport::NewDatabase(AName);
    db->SetServer(AServer);
    return db;
}

// The window as the commands see it: databases in a real viewer.
struct FakeHost : TZemra_CommandHost
{
    QWidget Window;
    // Must stay declared before Prompter, which is constructed from it. Tests read the questions,
    // errors and messages here, and assign an empty log to start counting afresh.
    test::TRecordingPrompter::Log Answers;
    test::TRecordingPrompter Prompter{Answers};
    viewer::TZemra_ViewerInfo Viewer;
    TZemra_Database *Outside = nullptr; // a database the viewer does not show, at position 9
    // -1 stands for no focused database, and likewise for no pin in Pinned below.
    int Focused = -1;
    bool Record = true;
    int Pinned = -1;
    // The calls back into the window as plain text, in the order they came. Most tests compare the
    // whole list, so an extra call or a changed order fails them.
    QStringList Calls;
    bool ConnectionGiven = true;
    QString Connection = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=ShopCopy;Data Source=S9");
    QString Folder;

    QWidget *hostWindow() override { return &Window; }
    TZemra_Prompter &hostPrompter() override { return Prompter; }
    viewer::TZemra_ViewerInfo *hostViewer() override { return &Viewer; }
    TZemra_Database *hostDatabase(int AIndex) const override
    {
        // Position 9 goes past the viewer. Any other index is looked up in the viewer, which holds
        // positions 0 to 2 after threeDatabases().
        return AIndex == 9 ? Outside : Viewer.Databases().Database(AIndex);
    }
    int hostFocusedDatabase() const override { return Focused; }
    bool hostHasFocusedRecord() const override { return Record; }
    int hostPinnedDatabase() const override { return Pinned; }
    void hostResetGauge(const QString &ATitle, int ACount) override
    {
        Calls << QStringLiteral("gauge '%1' %2").arg(ATitle).arg(ACount);
    }
    void hostCloseProgress() override { Calls << QStringLiteral("close progress"); }
    void hostReloadBase() override { Calls << QStringLiteral("reload base"); }
    void hostViewerChanged() override { Calls << QStringLiteral("viewer changed"); }
    bool hostGetConnection(bool AForceExisting, QString &oConnectionString) override
    {
        Calls << QStringLiteral("dialog %1").arg(AForceExisting ? "existing" : "new");
        // The string is filled in even when the dialog counts as cancelled, so the command has to
        // go by the return value and not by whether a connection came back.
        oConnectionString = Connection;
        return ConnectionGiven;
    }
    // Only notes the request; nothing is loaded, and the connection string becomes part of the
    // text that createDatabase() compares.
    void hostLoadDatabase(const QString &AConnectionString) override { Calls << "load " + AConnectionString; }
    QString hostProgramFolder() const override { return Folder; }

    // The viewer takes ownership. Later access goes through the position, as in db().
    int add(std::unique_ptr<TZemra_Database> ADb) { return Viewer.AddDatabase(std::move(ADb)); }
};

// What a result window held when it was about to be shown, copied as text so that it can be
// checked after the command has moved on.
struct Shown
{
    QString Message;
    QStringList Rows;
};

} // namespace

// Each test gets a new window, new controls and a new command object from init(), then sets the
// host's fields, triggers an action and checks what the prompter, the fake server and the host
// recorded. The replaced hooks (ShowResult, Now, EditSQL, PopupMenu) keep real dialogs from
// opening.
class TestDbCommandsUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> host;
    // The fixture owns the actions and buttons and the commands get bare pointers to them, so they
    // have to outlive the command object. Being declared before it, they do.
    std::unique_ptr<QAction> create, update, collation, beforeLoad, save, sample, beforeType, afterType;
    std::unique_ptr<QToolButton> saveType, resultShower, sampleButton;
    std::unique_ptr<TZemra_DatabaseCommands> commands;
    QList<Shown> shown;

    // The cast is not checked: it relies on the databases having been made by newDatabase().
    // Positions follow the order of adding: 0 base, 1 current, 2 snapshot.
    TZemra_SQLServer *db(int AIndex) const { return static_cast<TZemra_SQLServer *>(host->hostDatabase(AIndex)); }

    // A live base, a current database read from a server and a snapshot.
    void threeDatabases()
    {
        // Procedure P exists in the base and in the current database with different bodies, SELECT
        // 1 against SELECT 2. That difference is what an update has to carry over, and the update
        // tests look for the second text.
        auto base = newDatabase(QStringLiteral("Shop"), QStringLiteral("S1"));
        base->SetConnectionString(kBaseCs);
        testsupport::AddProcedure(base.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS SELECT 1"));
        host->add(std::move(base));
        auto current = newDatabase(QStringLiteral("ShopRef"), QStringLiteral("S2"));
        testsupport::AddProcedure(current.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS SELECT 2"));
        host->add(std::move(current));
        auto snap = newDatabase(QStringLiteral("ShopOld"), QStringLiteral("S3"));
        // The snapshot name is what makes the update question say "snapshot "old.zmx"" instead of
        // naming a server and database.
        snap->SetSnapShotName(QStringLiteral("old.zmx"));
        host->add(std::move(snap));
        host->Viewer.ReLoadBaseDatabase();
        host->Viewer.LoadDatabase(db(1));
        host->Viewer.LoadDatabase(db(2));
    }

private slots:
    // Runs before every test and every data row, so no state passes from one row to the next.
    void init()
    {
        host = std::make_unique<FakeHost>();
        for (auto *a : {&create, &update, &collation, &beforeLoad, &save, &sample, &beforeType, &afterType})
            *a = std::make_unique<QAction>();
        for (auto *b : {&saveType, &resultShower, &sampleButton})
            *b = std::make_unique<QToolButton>();
        saveType->setText(QStringLiteral("Unicode"));
        // The three result controls start disabled, so a test that finds them enabled knows that
        // the command did it.
        save->setEnabled(false);
        saveType->setEnabled(false);
        resultShower->setEnabled(false);
        TZemra_DatabaseControls c;
        c.CreateDatabase_A = create.get();
        c.UpdateDatabase_A = update.get();
        c.UpdateCollation_A = collation.get();
        c.BeforeLoadDatabase_A = beforeLoad.get();
        c.SaveProcessResult_A = save.get();
        c.SampleAuxObjects_A = sample.get();
        c.BeforeTypeCreate_A = beforeType.get();
        c.AfterTypeCreate_A = afterType.get();
        c.SaveType_K = saveType.get();
        c.ResultShower_K = resultShower.get();
        c.SampleAuxObjects_K = sampleButton.get();
        commands = std::make_unique<TZemra_DatabaseCommands>(*host, c);
        shown.clear();
        // Takes the place of the result window. Each message row is kept as column 0 and column 3
        // joined by a bar, for example "Occurred Error|Invalid object name 'X'.", and a second
        // showing adds a second entry.
        commands->ShowResult = [this](TResultForm &AForm) {
            Shown s{AForm.resultText(), {}};
            const TZemra_LogMessagesModel &m = AForm.messages();
            for (int r = 0; r < m.rowCount(); ++r)
                s.Rows << m.index(r, 0).data().toString() + u'|' + m.index(r, 3).data().toString();
            shown << s;
        };
        // A fixed clock makes the proposed file names predictable: 2 March 2024, 09:05 becomes
        // 20240302_0905.
        commands->Now = [] { return QDateTime(QDate(2024, 3, 2), QTime(9, 5)); };
    }
    void cleanup()
    {
        // The commands go first because they were built on the host; the other order would leave
        // them with a window that no longer exists.
        commands.reset();
        host.reset();
    }

    // Expected outcome for combinations of pin, focus and record, with -1 for none. A valid pin
    // wins and needs no record. Without one the focused database counts, but only with a focused
    // record.
    void target_data()
    {
        QTest::addColumn<int>("pinned");
        QTest::addColumn<int>("focused");
        QTest::addColumn<bool>("record");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("focused current") << -1 << 1 << true << 1 << true;
        // The base is still found as the target, yet the command is off: position and permission
        // are two separate answers.
        QTest::newRow("focused base") << -1 << 0 << true << 0 << false;
        QTest::newRow("shared band") << -1 << -1 << true << -1 << false;
        QTest::newRow("no record") << -1 << 2 << false << -1 << false;
        QTest::newRow("pinned beats focus") << 2 << 1 << true << 2 << true;
        QTest::newRow("pinned while the base is focused") << 1 << 0 << true << 1 << true;
        QTest::newRow("pinned, no record needed") << 2 << -1 << false << 2 << true;
        // Only positions 0 to 2 exist, so a pin on 7 is passed over and the focus on 1 decides.
        QTest::newRow("pin of a database gone") << 7 << 1 << true << 1 << true;
    }
    // The enabling rule and the command look at the same database.
    void target()
    {
        QFETCH(int, pinned);
        QFETCH(int, focused);
        QFETCH(bool, record);
        QFETCH(int, target);
        QFETCH(bool, enabled);
        threeDatabases();
        host->Pinned = pinned;
        host->Focused = focused;
        host->Record = record;
        QCOMPARE(commands->updateTarget(), target);
        QCOMPARE(commands->updateEnabled(), enabled);
    }

    // A refused question must leave no trace on the base or the server, yet it still opens the
    // result window, with the question as its message.
    void updateNoKeepsEverything()
    {
        db::FakeServer server;
        threeDatabases();
        // One statement from an earlier run. The count must still be 1 afterwards, which shows
        // that the saved statements are not cleared before the user has agreed.
        db(0)->SQLSaver().Add(QStringLiteral("SELECT 'earlier'"), db::srsExecuted);
        host->Focused = 1;
        // Pin and focus differ on purpose: the question has to name the snapshot at position 2,
        // not the focused database at 1.
        host->Pinned = 2;
        host->Answers.answer = false;
        update->trigger();
        const QString question = QStringLiteral("Really should update \"S1.Shop\" database?\r\n\r\n"
                                                "Source: snapshot \"old.zmx\"");
        QCOMPARE(host->Answers.questions, QStringList{question});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Message, question);
        QCOMPARE(db(0)->SQLSaver().Count(), 1);
        QCOMPARE(server.Statements(), QStringList());
        // No gauge and no reload here, but the progress is closed even though the update never
        // began.
        QCOMPARE(host->Calls, QStringList{"close progress"});
        QVERIFY(save->isEnabled());
        QVERIFY(saveType->isEnabled());
        QVERIFY(resultShower->isEnabled());
        QVERIFY(update->isEnabled());
    }

    void updateSucceeds()
    {
        db::FakeServer server;
        // Prepared answers are matched by a piece of the statement's text, so rewording that query
        // in the updater means changing this text too.
        server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
        server.OnContains("Having Count(*) > 1").Returns("C", {{0}});
        threeDatabases();
        host->Focused = 1;
        update->trigger();
        QCOMPARE(host->Answers.questions.size(), 1);
        QVERIFY(host->Answers.questions[0].endsWith(QLatin1String("Source: \"S2.ShopRef\" database")));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Message, Zemra_UpdateSucceeded);
        // The order matters: the gauge is set up, the progress is closed, and only then is the
        // base reloaded.
        QCOMPARE(host->Calls, QStringList({"gauge '' 12", "close progress", "reload base"}));
        // The base receives the current database's version of P, so the update runs from the
        // focused database towards the base.
        QVERIFY(!server.Statements().filter(QStringLiteral("CREATE PROCEDURE P AS SELECT 2")).isEmpty());
        QCOMPARE(host->Answers.errors, QStringList());
        QVERIFY(save->isEnabled());
        QVERIFY(commands->resultForm());
        // The kept window comes back with the button.
        resultShower->click();
        // The click goes through the ShowResult hook once more, so a second entry proves that the
        // form was kept after its first showing.
        QCOMPARE(shown.size(), 2);
        QVERIFY(resultShower->isEnabled());
    }

    void updateFails()
    {
        db::FakeServer server;
        server.OnContains("Select Err = @@Error, Name = @FnName").Returns("Err, Name", {{0, "fnUpdater_GetNewName"}});
        // Fails the very statement that updateSucceeds() expects to see sent, so the error comes
        // from carrying P over.
        server.OnContains("CREATE PROCEDURE P AS SELECT 2").Fails("Invalid object name 'X'.");
        threeDatabases();
        host->Focused = 1;
        update->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Message, QStringLiteral("Some Error Occurred."));
        QVERIFY2(shown[0].Rows.contains(QStringLiteral("Occurred Error|Invalid object name 'X'.")),
                 qPrintable(shown[0].Rows.join(u'\n')));
        // After a failure the base is not read again.
        QVERIFY(!host->Calls.contains(QStringLiteral("reload base")));
        // The server's error follows the result window.
        QCOMPARE(host->Answers.errors, QStringList{"Invalid object name 'X'."});
        QVERIFY(update->isEnabled());
    }

    // With nothing pinned and the base focused, source and destination would be the same database.
    // Both commands answer with an error, before any question, result window or statement.
    void baseIsRefused()
    {
        db::FakeServer server;
        threeDatabases();
        host->Focused = 0;
        for (QAction *a : {update.get(), collation.get()}) {
            // Emptied for each action, so that the second one is judged by its own single error.
            host->Answers = {};
            a->trigger();
            QCOMPARE(host->Answers.errors, QStringList{Zemra_BaseIsNoSource});
            QCOMPARE(host->Answers.questions, QStringList());
        }
        QCOMPARE(shown.size(), 0);
        QCOMPARE(server.Statements(), QStringList());
    }

    // "wanted" is the collation of the source, "listed" is the one name the server offers (empty
    // for none), and "altered" says whether an ALTER DATABASE must be sent.
    void updateCollation_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("altered");
        const QString base = QStringLiteral("SQL_Latin1_General_CP1256_CI_AS");
        // Equal collations end the command even though the server lists the name and the user
        // would say yes.
        QTest::newRow("equal") << base << base << true
                               << "Nothing done!\r\n\r\nBoth clllation are: SQL_Latin1_General_CP1256_CI_AS" << false;
        QTest::newRow("listed") << "Arabic_CI_AS" << "Arabic_CI_AS" << true
                                << "Ok, Database collation updated successfully." << true;
        QTest::newRow("not listed") << "Nope_CI_AS" << "" << true
                                    << "\"Nope_CI_AS\" is not a collation that the server offers. Nothing changed."
                                    << false;
        // As with the update, a No puts the question itself into the result window.
        QTest::newRow("answered no") << "Arabic_CI_AS" << "Arabic_CI_AS" << false
                                     << "Really should update collation of \"S1.Shop\" database?\r\n\r\n"
                                        "Current collation is: SQL_Latin1_General_CP1256_CI_AS\r\n"
                                        "New collation will be: Arabic_CI_AS\r\n"
                                     << false;
    }
    void updateCollation()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, listed);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, altered);
        db::FakeServer server;
        server.OnContains("fn_helpcollations()").Returns("name", listed.isEmpty() ? QList<QVariantList>{}
                                                                                  : QList<QVariantList>{{listed}});
        threeDatabases();
        // The wanted collation is set on the pinned snapshot only. The focused database at 1 keeps
        // its own, so reading the wrong source would show up in the message.
        db(2)->SetCollation(wanted);
        host->Pinned = 2;
        host->Focused = 1;
        host->Answers.answer = answer;
        const bool wasEnabled = saveType->isEnabled();
        collation->trigger();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].Message, message);
        QCOMPARE(server.Statements().filter(QStringLiteral("ALTER DATABASE")).size(), altered ? 1 : 0);
        // The base's collation in memory must follow the server: changed after a successful ALTER,
        // otherwise as it was.
        QCOMPARE(db(0)->Collation(), altered ? wanted : QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
        // Unlike the update, this command leaves the encoding button as it found it, though the
        // result button does become enabled.
        QCOMPARE(saveType->isEnabled(), wasEnabled);
        QVERIFY(resultShower->isEnabled());
        QVERIFY(!host->Calls.contains(QStringLiteral("gauge '' 12")));
    }

    void saveProcessResult_data()
    {
        QTest::addColumn<int>("toggles");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        // The length 6 is given because the bytes contain zeros: FF FE, then two dashes of two
        // bytes each. Without it the array would end at the first zero, after three bytes.
        QTest::newRow("unicode") << 0 << "Process_20240302_0905_U.sql" << QByteArray("\xFF\xFE-\0-\0", 6);
        QTest::newRow("ansi") << 1 << "Process_20240302_0905_A.sql" << QByteArray("--");
        QTest::newRow("twice toggled") << 2 << "Process_20240302_0905_U.sql" << QByteArray("\xFF\xFE-\0-\0", 6);
    }
    void saveProcessResult()
    {
        QFETCH(int, toggles);
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        threeDatabases();
        // The letter U+06A9 tells the encodings apart: two bytes, A9 06, in the Unicode file, and
        // DA A9 in the other one, which is expected to be UTF-8 without a mark.
        db(0)->SQLSaver().Add(QStringLiteral("-- \u06A9 earlier"), db::srsExecuted);
        for (int i = 0; i < toggles; ++i)
            commands->SaveType_KClick();
        // Each click flips the choice, so an odd number ends on bold Ansi and an even one returns
        // to Unicode.
        QCOMPARE(saveType->text(), toggles % 2 ? QStringLiteral("Ansi") : QStringLiteral("Unicode"));
        QCOMPARE(saveType->font().bold(), toggles % 2 == 1);
        QTemporaryDir dir;
        host->Answers.saveAnswer = dir.filePath(name);
        // Enabled by hand because init() turned them off; otherwise the checks in the hook below
        // would pass without the command doing anything.
        save->setEnabled(true);
        saveType->setEnabled(true);
        resultShower->setEnabled(true);
        // Runs while the prompter is being asked, the only moment when the controls should be off.
        // A failed check inside it leaves the lambda, not the test, but is still recorded.
        host->Answers.during = [&] {
            QVERIFY(!save->isEnabled());
            QVERIFY(!saveType->isEnabled());
            QVERIFY(!resultShower->isEnabled());
        };
        save->trigger();
        host->Answers.during = nullptr;
        QCOMPARE(host->Answers.saveDialogs.size(), 1);
        QCOMPARE(host->Answers.saveDialogs[0].fileName, name);
        QCOMPARE(host->Answers.messages, QStringList{"Process Result Saved"});
        QFile f(host->Answers.saveAnswer);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = db(0)->SQLSaver().Text();
        // The expected bytes are built from the saver's text: UTF-8 after an odd number of
        // toggles, otherwise the mark FF FE followed by two bytes for each UTF-16 unit.
        const QByteArray expected = toggles % 2 ? text.toUtf8() : QByteArray("\xFF\xFE", 2) + QByteArray(
                                        reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QCOMPARE(bytes, expected);
        QVERIFY(bytes.startsWith(head));
        QVERIFY(save->isEnabled() && saveType->isEnabled() && resultShower->isEnabled());
    }

    // Before Create on a database without type scripts makes the group and
    // the script, each with a row; After Create then adds only its script.
    void typeScripts()
    {
        threeDatabases();
        host->Focused = 1;
        QString edited = QStringLiteral("PRINT 'before'");
        // Takes the place of the script editor. It captures "edited" by reference, so assigning a
        // new text below changes what the next command "types".
        commands->EditSQL = [&](TSQLArr &ARecs) {
            QCOMPARE(ARecs.size(), std::size_t(1));
            ARecs[0].SQL = edited;
        };
        const int count = db(1)->Count();
        beforeType->trigger();
        TZemra_TypeScripts *group = TZemra_TypeScript::TypeScriptsGroup(db(1));
        QVERIFY(group);
        // The database gains one child, the group; the script is counted inside the group.
        QCOMPARE(db(1)->Count(), count + 1);
        TZemra_TypeScript *before = TZemra_TypeScript::Scripts(db(1))[sctBeforeCreate];
        QVERIFY(before);
        QCOMPARE(before->SQL_Create(), edited);
        // A positive id means that the item got its row in the viewer's data.
        QVERIFY(group->DsId() > 0);
        QVERIFY(before->DsId() > 0);
        const int groupRow = group->DsId();

        edited = QStringLiteral("PRINT 'after'");
        afterType->trigger();
        QCOMPARE(TZemra_TypeScript::TypeScriptsGroup(db(1)), group);
        QCOMPARE(group->Count(), 2);
        TZemra_TypeScript *after = TZemra_TypeScript::Scripts(db(1))[sctAfterCreate];
        QVERIFY(after && after->DsId() > 0 && after->DsId() != before->DsId());
        QCOMPARE(group->DsId(), groupRow);

        // Editing an existing script changes its text only.
        edited = QStringLiteral("PRINT 'after 2'");
        afterType->trigger();
        QCOMPARE(group->Count(), 2);
        QCOMPARE(after->SQL_Create(), edited);
        // One notification for each of the three commands, the one that only changed a text
        // included.
        QCOMPARE(host->Calls.count(QStringLiteral("viewer changed")), 3);
    }

    // Closing the editor without a change must not leave an empty group behind.
    void typeScriptUnchangedDoesNothing()
    {
        threeDatabases();
        host->Focused = 1;
        commands->EditSQL = [](TSQLArr &) {};
        const int count = db(1)->Count();
        beforeType->trigger();
        QCOMPARE(db(1)->Count(), count);
        QVERIFY(!TZemra_TypeScript::TypeScriptsGroup(db(1)));
    }

    // A database the viewer does not show gives the new items no row: they
    // leave the tree again and the failure is reported.
    void typeScriptWithoutRowLeavesTree()
    {
        threeDatabases();
        auto outside = newDatabase(QStringLiteral("Other"), QStringLiteral("S4"));
        host->Outside = outside.get();
        host->Focused = 9;
        commands->EditSQL = [](TSQLArr &ARecs) { ARecs[0].SQL = QStringLiteral("PRINT 1"); };
        const int count = outside->Count();
        beforeType->trigger();
        // The error names the group, not the script: the group is the first new item that needs a
        // row.
        QCOMPARE(host->Answers.errors, QStringList{"Can not add Item \"TypeScripts\" to dataset"});
        QCOMPARE(outside->Count(), count);
        QVERIFY(!TZemra_TypeScript::TypeScriptsGroup(outside.get()));
        // The test owns this database and it ends with the function, so the host's pointer is
        // cleared first.
        host->Outside = nullptr;
    }

    void beforeLoadDatabase()
    {
        QTemporaryDir dir;
        // The slash is needed because file names are appended directly to the folder.
        host->Folder = dir.path() + u'/';
        threeDatabases();
        QFile f(host->Folder + QStringLiteral("BeforeLoadDatabase.SQL"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SET ANSI_WARNINGS ON");
        f.close();
        QString seen;
        commands->EditSQL = [&](TSQLArr &ARecs) {
            seen = ARecs[0].Caption + u'|' + ARecs[0].SQL;
            ARecs[0].SQL = QStringLiteral("SET ANSI_WARNINGS OFF");
        };
        beforeLoad->trigger();
        // The file was written after the commands were built, so its text must have been read when
        // the action ran.
        QCOMPARE(seen, QStringLiteral("Before Load Database|SET ANSI_WARNINGS ON"));
        QCOMPARE(host->Viewer.SQL_BeforeLoadDatabase, QStringLiteral("SET ANSI_WARNINGS OFF"));
        QCOMPARE(host->Answers.messages, QStringList{"\"Before Load Database\" script saved automatically."});
        QVERIFY(f.open(QIODevice::ReadOnly));
        // 44 bytes: the mark takes 2 and the 21 characters take 2 each. The plain one-byte file
        // from above has been replaced by UTF-16.
        QCOMPARE(f.readAll(), QByteArray("\xFF\xFES\0E\0T\0 \0A\0N\0S\0I\0_\0W\0A\0R\0N\0I\0N\0G\0S\0 \0O\0F\0F\0", 44));
        f.close();
        // An unchanged text is neither stored nor saved.
        host->Answers = {};
        commands->EditSQL = [](TSQLArr &) {};
        beforeLoad->trigger();
        QCOMPARE(host->Answers.all(), QStringList());
    }

    void sampleAuxiliaryProcedure_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void sampleAuxiliaryProcedure()
    {
        QFETCH(bool, answer);
        db::FakeServer server;
        server.OnContains("Select @SQL = ''").Returns("Name", {{"spAux_DoBeforeUpdate_2"}});
        // Answers the query that reads the procedure back, so that it can be found in the tree of
        // database 1 afterwards.
        server.OnContains("Where OBJECTPROPERTY(d.id, N'IsProcedure') = 1")
            .Returns("name, id, ColId, Owner, QuotedIdentifier, AnsiNulls, Text",
                     {{"spAux_DoBeforeUpdate_2", 5, 1, "dbo", 1, 1,
                       update::AuxProcedureText(update::AuxTemplate(update::TZemra_AuxTemplateKind::BeforeUpdate),
                                                QStringLiteral("spAux_DoBeforeUpdate_2"))}});
        threeDatabases();
        db(1)->SQLSaver().Add(QStringLiteral("SELECT 'earlier'"), db::srsExecuted);
        host->Focused = 1;
        host->Answers.answer = answer;
        QPoint at;
        // Takes the place of the popup menu: it notes where the menu would open and picks one
        // entry by its object name.
        commands->PopupMenu = [&](QMenu &AMenu, const QPoint &APos) {
            at = APos;
            return AMenu.findChild<QAction *>(QStringLiteral("Aux_BeforeUpdate_M"));
        };
        // A known width makes the expected place exact: the menu opens at the button's top right
        // corner, (80, 0).
        sampleButton->resize(80, 20);
        sample->trigger();
        QCOMPARE(at, sampleButton->mapToGlobal(QPoint(80, 0)));
        QCOMPARE(host->Answers.questions,
                 QStringList{"Do you want to add sample auxiliary procedures to \"S2.ShopRef\" database?\r\n"
                             "This is an auxiliary procedure to help updater doing something before starting to "
                             "update database."});
        if (!answer) {
            QCOMPARE(host->Answers.messages, QStringList());
            // A No keeps the statements saved earlier and sends nothing to the server.
            QVERIFY(db(1)->SQLSaver().Text().contains(QLatin1String("'earlier'")));
            QCOMPARE(server.Statements(), QStringList());
            return;
        }
        QCOMPARE(host->Answers.messages,
                 QStringList{"Ok, Auxiliary procedures \"spAux_DoBeforeUpdate_2\" created successfully."});
        QVERIFY(db(1)->FindItem(QStringLiteral("spAux_DoBeforeUpdate_2"), QStringLiteral("dbo"), nullptr));
        QCOMPARE(host->Calls, QStringList({"gauge '' 1", "close progress", "viewer changed"}));
        QVERIFY(sample->isEnabled());
    }

    void createDatabase_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("loadIt");
        QTest::addColumn<QStringList>("calls");
        const QString load = QStringLiteral("load Provider=SQLOLEDB.1;Initial Catalog=ShopCopy;Data Source=S9");
        // The answer to the load question is yes here, but with the dialog cancelled the question
        // is never reached.
        QTest::newRow("cancelled") << false << false << true << QStringList{"dialog new"};
        QTest::newRow("exists") << true << true << true << QStringList{"dialog new"};
        QTest::newRow("made, not loaded") << true << false << false << QStringList{"dialog new"};
        QTest::newRow("made and loaded") << true << false << true << QStringList{"dialog new", load};
    }
    void createDatabase()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, exists);
        QFETCH(bool, loadIt);
        QFETCH(QStringList, calls);
        db::FakeServer server;
        if (exists)
            server.OnContains("FROM master.dbo.sysdatabases WHERE name = N'ShopCopy'").Returns("name", {{"ShopCopy"}});
        threeDatabases();
        // Focus rests on the snapshot so that the checks at the end can show that creating a
        // database changes neither its connection string nor its name.
        host->Focused = 2;
        host->ConnectionGiven = dialog;
        host->Answers.answer = loadIt;
        const QString own = db(2)->ConnectionString();
        create->trigger();
        QCOMPARE(host->Calls, calls);
        QCOMPARE(host->Answers.errors, exists ? QStringList{"Database Exists! Please drop it first."} : QStringList());
        // The load question appears only after a creation, so neither a cancelled dialog nor an
        // existing database leads to it.
        QCOMPARE(host->Answers.questions, dialog && !exists ? QStringList{"Database created successfully. Do you want "
                                                                          "to load it?"}
                                                            : QStringList());
        QCOMPARE(db(2)->ConnectionString(), own);
        QCOMPARE(db(2)->Name(), QStringLiteral("ShopOld"));
        QCOMPARE(server.Statements().filter(QStringLiteral("CREATE DATABASE [ShopCopy]")).size(),
                 dialog && !exists ? 1 : 0);
    }

    // While one command waits for the user, no other command starts.
    void oneCommandAtATime()
    {
        db::FakeServer server;
        threeDatabases();
        host->Focused = 1;
        host->Answers.answer = false;
        int inner = 0;
        host->Answers.during = [&] {
            // The hook removes itself first, so that a prompt from a nested command could not
            // start it again.
            host->Answers.during = nullptr;
            const int before = host->Answers.questions.size() + host->Answers.saveDialogs.size();
            for (QAction *a : {update.get(), collation.get(), sample.get(), beforeType.get(), save.get(), create.get()})
                a->activate(QAction::Trigger);
            // Direct calls go past the actions, so an action's enabled state cannot be what holds
            // these commands back.
            commands->UpdateCollation_AExecute();
            commands->SaveProcessResult_AExecute();
            commands->CreateDatabase_AExecute();
            inner = host->Answers.questions.size() + host->Answers.saveDialogs.size() - before;
        };
        update->trigger();
        QCOMPARE(inner, 0);
        // Only the outer update leaves a trace: its question was answered No, so it closes the
        // progress and shows one result.
        QCOMPARE(host->Calls, QStringList{"close progress"});
        QCOMPARE(shown.size(), 1);
    }
};

// Supplies main() with an application object, which the widgets above need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDbCommandsUi)
#include "tst_dbcommands_ui.moc"
