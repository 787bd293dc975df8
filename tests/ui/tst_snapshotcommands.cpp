// Load Snapshot and Save Snapshot of the main window, dialogs answered by a
// recording prompter.
#include "support/recordingprompter.h"
#include "ui/grid/objectgrid.h"
#include "ui/snapshotoptions.h"
#include "ui/zemra_main.h"

#include "model/database.h"
#include "model/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::ui;
using zemra::model::TZemra_Database;

// Builds the path at run time from a literal folder, so ZEMRA_TEST_DATA must be defined as a
// string literal.
static QString dataFile(const char *name)
{
    return QStringLiteral(ZEMRA_TEST_DATA "/") + QLatin1String(name);
}

// Every test starts with an empty window and a cleared log. Some tests call the load and save
// methods directly, others trigger the actions to cover the dialogs as well. In both cases the
// boxes shown end up in log, where log.all() being empty means that nothing was reported.
class TestSnapshotCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadBaseThenCurrent();
    void loadFilesInOrder();
    void loadCommandDialog();
    void loadCommandCancelled();
    void badFileKeepsLoaded_data();
    void badFileKeepsLoaded();
    void saveAll();
    void saveCommandDialog();
    void saveFailureShown();
    void keyboardFocusAfterLoad();

private:
    std::unique_ptr<TZemra_Main> w;
    test::TRecordingPrompter::Log log;
};

void TestSnapshotCommands::init()
{
    // Clearing the log also drops the answers and the during callback of the previous test, which
    // captured local variables of that test by reference.
    log = {};
    w = std::make_unique<TZemra_Main>();
    w->setPrompter(std::make_unique<test::TRecordingPrompter>(log));
}

void TestSnapshotCommands::cleanup()
{
    // log is declared after w and would be destroyed first, so the window and its prompter are
    // released here while the log is still alive.
    w.reset();
}

void TestSnapshotCommands::loadBaseThenCurrent()
{
    QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    QCOMPARE(w->databaseCount(), 1);
    TZemra_Database *base = w->database(0);
    QCOMPARE(base->Name(), QString("Shop"));
    QCOMPARE(base->SnapShotName(), dataFile("shop.zmx"));
    // The viewer index follows the load order: 0 for the base and 1 for the database loaded next.
    QCOMPARE(base->ViewerIndex(), 0);
    // Database, three groups, one table.
    QCOMPARE(base->Count(), 4);
    QCOMPARE(base->Items(3)->Name(), QString("Customer"));
    // The new database is focused: snapshot commands on, update off.
    QCOMPARE(w->focusedDatabase(), 0);
    QVERIFY(w->SaveSnapshot_A->isEnabled());
    // An update needs two databases, so it stays off until the second snapshot is loaded.
    QVERIFY(!w->UpdateDatabase_A->isEnabled());

    QVERIFY(w->loadSnapshotFile(dataFile("shop_ref.zmx")));
    QCOMPARE(w->databaseCount(), 2);
    // The pointers are compared, so the second load must keep the same base object and not build
    // it again.
    QCOMPARE(w->database(0), base);
    QCOMPARE(w->database(1)->Name(), QString("ShopRef"));
    QCOMPARE(w->database(1)->ViewerIndex(), 1);
    QCOMPARE(w->focusedDatabase(), 1);
    QVERIFY(w->UpdateDatabase_A->isEnabled());
    QVERIFY(w->UpdateCollation_A->isEnabled());
    QCOMPARE(log.all(), QStringList());
}

// As the program loads its arguments: in order, the first good one the
// base, a bad one reported and skipped.
void TestSnapshotCommands::loadFilesInOrder()
{
    const QStringList files{dataFile("shop_ref.zmx"), dataFile("unknown_class.zmx"),
                            dataFile("shop.zmx")};
    // The result counts the files that were loaded: three are given, the one in the middle fails,
    // and 2 is returned. The failure takes no position, so the third file gets index 1.
    QCOMPARE(w->loadSnapshotFiles(files), 2);
    QCOMPARE(w->databaseCount(), 2);
    QCOMPARE(w->database(0)->Name(), QString("ShopRef"));
    QCOMPARE(w->database(1)->Name(), QString("Shop"));
    QCOMPARE(log.errors, QStringList{"\"TZemra_Gadget\" class not defined."});
    QCOMPARE(w->focusedDatabase(), 1);
}

void TestSnapshotCommands::loadCommandDialog()
{
    log.openAnswer = dataFile("shop.zmx");
    // Starts as true, so the check below also fails if the callback never runs.
    bool enabledInDialog = true;
    // The callback samples the action while the dialog is open. The command has to be disabled
    // during that time, so that it cannot be started a second time, and enabled again afterwards.
    log.during = [&] { enabledInDialog = w->LoadSnapshot_A->isEnabled(); };
    w->LoadSnapshot_A->trigger();
    QCOMPARE(log.openDialogs.size(), 1);
    const TZemra_FileDialogOptions &options = log.openDialogs.first();
    QCOMPARE(options.filter, QString("Zemra Snapshot (*.zmx);;All Files (*)"));
    QCOMPARE(options.defaultSuffix, QString("zmx"));
    QCOMPARE(options.fileName, QString("*.zmx"));
    QCOMPARE(options.directory, QString("."));
    QVERIFY(!enabledInDialog);
    QVERIFY(w->LoadSnapshot_A->isEnabled());
    QCOMPARE(w->databaseCount(), 1);
    QCOMPARE(w->database(0)->Name(), QString("Shop"));
}

void TestSnapshotCommands::loadCommandCancelled()
{
    // openAnswer was left unset, which counts as a cancelled dialog.
    w->LoadSnapshot_A->trigger();
    QCOMPARE(log.openDialogs.size(), 1);
    QCOMPARE(w->databaseCount(), 0);
    QVERIFY(w->LoadSnapshot_A->isEnabled());
    QCOMPARE(log.all(), QStringList());
}

// Each bad file leaves the loaded base and the focus as they were and
// shows exactly one box with the given text.
void TestSnapshotCommands::badFileKeepsLoaded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");

    // An old version is shown as a plain message, while the other rows expect an error box.
    QTest::newRow("version too old")
        << dataFile("old_version.zmx") << false
        << "Snap shot version is not reachable! Nothing loaded.";
    QTest::newRow("unknown class") << dataFile("unknown_class.zmx") << true
                                   << "\"TZemra_Gadget\" class not defined.";
    QTest::newRow("no database at the root")
        << dataFile("table_root.zmx") << true
        << "\"" + dataFile("table_root.zmx") + "\" holds no database. Nothing loaded.";
    // The reader's own texts for these.
    QTest::newRow("broken xml") << dataFile("broken.zmx") << true << QString();
    QTest::newRow("missing file") << dataFile("no_such_file.zmx") << true << QString();
}

void TestSnapshotCommands::badFileKeepsLoaded()
{
    QFETCH(QString, file);
    QFETCH(bool, isError);
    QFETCH(QString, text);
    QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    TZemra_Database *base = w->database(0);
    // The text form of the whole tree is kept, so that a partial change to the base by the failed
    // load would show up.
    const QString before = base->ToString();

    QVERIFY(!w->loadSnapshotFile(file));
    QCOMPARE(w->databaseCount(), 1);
    QCOMPARE(w->database(0), base);
    QCOMPARE(base->ToString(), before);
    QCOMPARE(w->focusedDatabase(), 0);
    // Together the two size checks prove that there was a single box and that it was of the
    // expected kind.
    const QStringList &boxes = isError ? log.errors : log.messages;
    QCOMPARE(log.all().size(), 1);
    QCOMPARE(boxes.size(), 1);
    if (text.isEmpty()) {
        // The box shows the reader's own message.
        try {
            // The same file is read without the window. If it loads, QFAIL ends the test, because
            // there would be no message to compare with.
            zemra::model::LoadFromFile(file);
            QFAIL("the reader accepted the file");
        } catch (const zemra::model::EZemra_Error &e) {
            text = e.Message();
        }
        QVERIFY(!text.trimmed().isEmpty());
    }
    QCOMPARE(boxes.first(), text);

    // A bad first file leaves the window empty: the next good one is the base.
    init();
    // The call to init() replaced both the window and the log, so this load starts with no base.
    QVERIFY(!w->loadSnapshotFile(file));
    QCOMPARE(w->databaseCount(), 0);
    QVERIFY(!w->SaveSnapshot_A->isEnabled());
}

// "All" writes the whole tree, also items that an earlier part save had
// marked to be left out.
void TestSnapshotCommands::saveAll()
{
    QVERIFY(w->loadSnapshotFile(dataFile("shop_ref.zmx")));
    TZemra_Database *db = w->database(0);
    // The text is taken before the Invoice table is marked as filtered, so it is the complete tree
    // that the saved file has to match.
    const QString whole = db->ToString();
    db->Items(4)->SetFiltered(true); // the Invoice table
    // All is the default choice; the test relies on that and does not set it.
    QVERIFY(w->snapshotOptions()->isChecked(TZemra_SnapshotOptions::All));

    QTemporaryDir dir;
    const QString out = dir.filePath("saved.zmx");
    QVERIFY(w->saveSnapshotFile(out));
    QCOMPARE(log.all(), QStringList());

    // Reading the file back compares content and not bytes, so the layout of the file does not
    // matter.
    auto back = zemra::model::LoadFromFile(out);
    QVERIFY(back);
    QCOMPARE(back->ToString(), whole);
    QVERIFY(back->ToString().contains("Name=\"Invoice\""));
}

void TestSnapshotCommands::saveCommandDialog()
{
    QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    QTemporaryDir dir;
    log.saveAnswer = dir.filePath("chosen.zmx");
    bool enabledInDialog = true;
    log.during = [&] { enabledInDialog = w->SaveSnapshot_A->isEnabled(); };
    w->SaveSnapshot_A->trigger();
    QCOMPARE(log.saveDialogs.size(), 1);
    const TZemra_FileDialogOptions &options = log.saveDialogs.first();
    // The proposed name is the database name, eight digits and four digits, as in
    // Shop_20240302_0905.zmx. Only the pattern is checked, because the clock is not fixed here.
    QVERIFY2(QRegularExpression("^Shop_\\d{8}_\\d{4}\\.zmx$").match(options.fileName).hasMatch(),
             qPrintable(options.fileName));
    QCOMPARE(options.filter, QString("Zemra Snapshot (*.zmx);;All Files (*)"));
    QCOMPARE(options.defaultSuffix, QString("zmx"));
    QVERIFY(!enabledInDialog);
    QVERIFY(w->SaveSnapshot_A->isEnabled());
    QVERIFY(QFileInfo::exists(log.saveAnswer));

    // Cancelled: nothing written.
    log.saveAnswer.clear();
    // With the answer cleared the dialog still opens, so the count rises to 2, but the folder must
    // hold just the file from the first save.
    w->SaveSnapshot_A->trigger();
    QCOMPARE(log.saveDialogs.size(), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"chosen.zmx"});
    QCOMPARE(log.all(), QStringList());
}

void TestSnapshotCommands::saveFailureShown()
{
    QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    QTemporaryDir dir;
    // The missing folders make the save fail. It must return false, show one error and leave the
    // database loaded.
    QVERIFY(!w->saveSnapshotFile(dir.filePath("no/such/folder/x.zmx")));
    QCOMPARE(log.errors.size(), 1);
    QVERIFY(!log.errors.first().trimmed().isEmpty());
    QCOMPARE(w->databaseCount(), 1);
}

// The window is disabled while a load runs, which takes the keyboard focus
// away; a load leaves it on the grid, a failed one where it was.
void TestSnapshotCommands::keyboardFocusAfterLoad()
{
    w->setMaximizeOnFirstShow(false);
    w->show();
    w->activateWindow();
    // Focus is only dependable in an active window, so the test waits for activation before it
    // moves the focus.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget *grid = w->grid()->levelView();
    auto *loadButton = w->findChild<QWidget *>("LoadSnapshot_K");
    QVERIFY(loadButton);

    // The focus is put on the button first, so finding it on the grid afterwards is the result of
    // the load.
    loadButton->setFocus();
    QVERIFY(w->loadSnapshotFile(dataFile("shop.zmx")));
    QCOMPARE(w->focusWidget(), grid);
    QVERIFY(w->loadSnapshotFile(dataFile("shop_ref.zmx")));
    QCOMPARE(w->focusWidget(), grid);

    // The focus goes back to the button, because the successful loads moved it to the grid and the
    // failed load has to return it to where it was.
    loadButton->setFocus();
    QVERIFY(!w->loadSnapshotFile(dataFile("broken.zmx")));
    QCOMPARE(log.errors.size(), 1);
    QCOMPARE(w->focusWidget(), loadButton);
}

QTEST_MAIN(TestSnapshotCommands)
#include "tst_snapshotcommands.moc"
