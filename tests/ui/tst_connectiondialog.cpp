// The connection dialog on the offscreen platform against the loopback
// test server: filling from connection strings, the edit rule, the checks,
// remembering accepted connections without any password in the settings
// file, the history list, the menus and the connection-string editor.
#include "ui/connection/buttonedit.h"
#include "ui/connection/connectionstringeditor.h"
#include "ui/connection/getconnectionparam.h"
#include "ui/connection/historyviewer.h"
#include "ui/zemra_main.h"

#include "support/recordingprompter.h"

#include "connections/hexcodec.h"
#include "connections/history.h"
#include "model/database.h"
#include "tds/tdsfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QAbstractItemModelTester>
#include <QtTest>

using namespace zemra::connections;
using namespace zemra::tds;
using namespace zemra::ui;
using zemra::ui::test::TRecordingPrompter;

namespace {

// The password holds a semicolon and a double quote, so it survives a connection string only if it
// is quoted and its inner quote doubled. Its first five characters, "Sh;ir", stop short of the
// quote and are searched for separately below.
const QString kUser = QStringLiteral("app");
const QString kPassword = QStringLiteral("Sh;ir-\"Pw9");

// Gives the raw code units in the machine's own byte order, two bytes each, with no byte order
// mark and no terminator.
QByteArray Utf16(const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }

// A store no secret can reach.
struct UnreachableStore : SecretStore
{
    // Each operation ends in this one answer. The callback runs before Read, Write or Remove
    // returns, so a caller sees the refusal at once.
    static SecretResult Refusal()
    {
        SecretResult r;
        r.status = SecretResult::Unavailable;
        r.error = QStringLiteral("No keyring.");
        return r;
    }
    void Read(const QString &, Done done) override { done(Refusal()); }
    void Write(const QString &, const QString &, Done done) override { done(Refusal()); }
    void Remove(const QString &, Done done) override { done(Refusal()); }
};

} // namespace

// One loopback server and one temporary folder serve the whole run, while the settings file,
// secret store, history and prompter log start afresh for each test. A typical test builds a
// dialog over these shared members, fills it, calls the slot behind a button, and then reads the
// outcome from the fields, the log, the store or the requests the server recorded. Messages land
// in the log instead of on the screen, so a test can compare them exactly, and the bytes of the
// settings file are searched for traces of the password.
class TestConnectionDialog : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;
    QTemporaryDir dir;
    QString file;
    // Held by pointer so that init() can build a new store over the emptied file for each test.
    std::unique_ptr<ConnectionStore> store;
    MemorySecretStore secrets;
    // Declared before the prompter, which writes into it for as long as both live.
    TRecordingPrompter::Log log;
    TRecordingPrompter prompter{log};

    // SQL Server's "address,port" form. The port comes from the running server, so this has
    // meaning only after initTestCase().
    QString Host() const { return QStringLiteral("127.0.0.1,%1").arg(server->port()); }
    // Each call opens a dialog on whatever the store remembers at that moment, which is how the
    // tests play out "next time". The dialog works on the current store, so it must be gone before
    // init() replaces that store.
    std::unique_ptr<TZemra_GetConnectionParam> Dialog()
    {
        return std::make_unique<TZemra_GetConnectionParam>(prompter, *store, secrets);
    }
    // Goes through the widgets as typing would, so a whole connection string set earlier is
    // dropped by these edits. The provider and the authentication box keep what they had.
    static void Fill(TZemra_GetConnectionParam &d, const QString &server, const QString &database,
                     const QString &user = kUser, const QString &password = kPassword)
    {
        d.Server_E->setText(server);
        d.Database_E->setText(database);
        d.UserId_E->setText(user);
        d.Password_E->setText(password);
    }
    // A file that cannot be opened reads as empty, so "does not contain" says something only when
    // the file is known to have been written; acceptingRemembers() looks for the section name
    // first.
    QByteArray FileBytes() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Flattens a menu to one string per action: "-" for a separator and a leading "*" for a
    // checked entry, so a ticked Shop followed by Stock and a separator reads "*Shop", "Stock",
    // "-".
    static QStringList MenuTexts(const QMenu *menu)
    {
        QStringList r;
        for (const QAction *a : menu->actions())
            r << (a->isSeparator() ? QStringLiteral("-") : (a->isChecked() ? u'*' + a->text() : a->text()));
        return r;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The names are the databases this server lets a login open. A failed start ends the run
        // here with the server's own error text.
        QVERIFY2(server.Start(kUser, kPassword, {"master", "Shop", "Stock"}, error), qPrintable(error));
        file = dir.filePath(QStringLiteral("zemra.ini"));
    }
    void init()
    {
        // The file goes before the store is built, so the store starts without entries. Tests that
        // read entry 0 or compare entry numbers depend on that.
        QFile::remove(file);
        store = std::make_unique<ConnectionStore>(file);
        secrets = MemorySecretStore();
        // Assigned in place, not replaced by another object, because the prompter goes on writing
        // to this one. It also drops any modal handler a previous test installed.
        log = TRecordingPrompter::Log();
        // The history is reached through a global root and not through the dialog, so rows would
        // otherwise carry over from one test to the next.
        HistoryRoot().Clear();
        server.Clear();
    }
    void cleanupTestCase() { server.Stop(); }

    void fillingFromAConnectionString_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("fields"); // winNT|server|database|user|password|provider
        QTest::newRow("integrated")
            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Shop;Data Source=SRV"
            << "1|SRV|Shop|||SQLOLEDB.1";
        QTest::newRow("upper-case keys")
            << "PROVIDER=SQLOLEDB.1;INTEGRATED SECURITY=SSPI;INITIAL CATALOG=Shop;DATA SOURCE=SRV"
            << "1|SRV|Shop|||SQLOLEDB.1";
        // With no provider in the string, the provider field still shows SQLOLEDB.1. The odd
        // letter case of "ShOp" must come through untouched.
        QTest::newRow("no provider, login") << "Data Source=Srv2;User ID=App;Password=pw;Initial Catalog=ShOp"
                                            << "0|Srv2|ShOp|App|pw|SQLOLEDB.1";
        // The semicolon and the "Initial Catalog=x" stand inside the quotes, so they belong to the
        // password. The database field stays empty, which is the gap between the two bars after
        // SRV.
        QTest::newRow("a quoted password holding keys")
            << "Data Source=SRV;Password=\"a;Initial Catalog=x\";User ID=u" << "0|SRV||u|a;Initial Catalog=x|SQLOLEDB.1";
    }
    void fillingFromAConnectionString()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, fields);
        auto d = Dialog();
        d->SetConnectionString(connectionString);
        // Joining the fields with bars lets one comparison cover all six and shows the whole set
        // when it fails.
        QCOMPARE(QStringList({d->WinNT_E->isChecked() ? "1" : "0", d->Server_E->text(), d->Database_E->text(),
                              d->UserId_E->text(), d->Password_E->text(), d->Provider_E->text()})
                     .join(u'|'),
                 fields);
        // The text comes back exactly as it was given, upper-case keys and missing provider
        // included, and is not rebuilt from the fields.
        QCOMPARE(d->ConnectionString(), connectionString);
        // User and password can be typed only when Windows authentication is off.
        QCOMPARE(d->UserId_E->isEnabled(), !d->WinNT_E->isChecked());
        QCOMPARE(d->Password_E->isEnabled(), !d->WinNT_E->isChecked());
    }

    void anEditDropsTheString_data()
    {
        // An index into the array of edits in the test; 5 lies past its end and means the check
        // box.
        QTest::addColumn<int>("field");
        QTest::newRow("server") << 0;
        QTest::newRow("database") << 1;
        QTest::newRow("user") << 2;
        QTest::newRow("password") << 3;
        QTest::newRow("provider") << 4;
        QTest::newRow("authentication box") << 5;
    }
    void anEditDropsTheString()
    {
        QFETCH(int, field);
        auto d = Dialog();
        // This string has no "Persist Security Info". Finding that key after the edit therefore
        // proves that ApplyTo() built a new string from the fields.
        d->SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;User ID=u;Password=p;Initial Catalog=D;Data Source=S"));
        QVERIFY(!d->ConnectionString().isEmpty());
        // The server and database controls are composites, so the test reaches for the line edit
        // inside them.
        QLineEdit *edits[] = {d->Server_E->edit(), d->Database_E->edit(), d->UserId_E, d->Password_E, d->Provider_E};
        // Appending a character makes sure the text really differs, because setting an equal text
        // would signal no change.
        if (field < 5)
            edits[field]->setText(edits[field]->text() + u'x');
        else
            d->WinNT_E->toggle();
        QCOMPARE(d->ConnectionString(), QString());
        TZemra_ConnectionParam p;
        d->ApplyTo(p);
        QCOMPARE(p.ConnectionString.contains(QLatin1String("Persist Security Info")), true);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("forceExisting");
        QTest::addColumn<QString>("error");
        // Object name of the control that should get the focus. An empty name also tells the test
        // that the check went as far as logging in.
        QTest::addColumn<QString>("focus");
        // A placeholder that checks() swaps for Host(). In the error column "<login>" plays a
        // similar part: the server's refusal is matched by a fragment, not in full.
        const QString host = QStringLiteral("<host>");
        // Two blanks count as no server, just as one blank counts as no database or no user in the
        // rows below.
        QTest::newRow("no server") << "  " << "Shop" << kUser << kPassword << true << "Server not defined." << "Server_E";
        QTest::newRow("no database") << host << " " << kUser << kPassword << true << "Database not defined."
                                     << "Database_E";
        // Without the demand for an existing database the test connection goes to master, although
        // "Shop" is filled in.
        QTest::newRow("no database needed") << host << "Shop" << kUser << kPassword << false << "" << "";
        QTest::newRow("no user") << host << "Shop" << " " << kPassword << true << "User Id  not defined." << "UserId_E";
        QTest::newRow("good") << host << "Shop" << kUser << kPassword << true << "" << "";
        QTest::newRow("wrong password") << host << "Shop" << kUser << "nope" << true << "<login>" << "";
    }
    void checks()
    {
        QFETCH(QString, serverText);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, forceExisting);
        QFETCH(QString, error);
        QFETCH(QString, focus);
        auto d = Dialog();
        d->show();
        // Focus can be checked only once the window is really up.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->SetForceExisting(forceExisting);
        Fill(*d, serverText == QLatin1String("<host>") ? Host() : serverText, database, user, password);
        const bool valid = d->IsValid(true);
        QCOMPARE(valid, error.isEmpty());
        if (error == QLatin1String("<login>")) {
            QCOMPARE(log.errors.size(), 1);
            QVERIFY2(log.errors[0].contains(QLatin1String("Login failed")), qPrintable(log.errors[0]));
        } else {
            QCOMPARE(log.errors, error.isEmpty() ? QStringList() : QStringList{error});
        }
        // The focus may sit on the control itself or on the edit inside a composite such as
        // Server_E, so either name is accepted.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->parentWidget()->objectName() == focus
                         || QApplication::focusWidget()->objectName() == focus,
                     true);
        // A check that stops before the test connection sends nothing.
        bool loggedIn = false;
        for (const Request &r : server->requests())
            if (r.kind == RequestKind::Login) {
                loggedIn = true;
                // The request's text is the database asked for at login: the typed one when it
                // must exist, otherwise master.
                QCOMPARE(r.text, forceExisting ? database : QStringLiteral("master"));
            }
        // The wrong-password row has an empty focus as well, because its login does reach the
        // server before being refused.
        QCOMPARE(loggedIn, focus.isEmpty());
        // Checking alone, even with success, remembers nothing; entries are written when the
        // dialog is accepted.
        QVERIFY(store->EntryNumbers().isEmpty());
    }

    void acceptingRemembers()
    {
        // Every call uses a dialog of its own, which is destroyed on return, so only the store,
        // the secrets and the history link one call to the next.
        const auto accept = [&](const QString &serverText, const QString &database) {
            auto d = Dialog();
            Fill(*d, serverText, database);
            d->Next_KClick();
            return d->result() == QDialog::Accepted;
        };
        QVERIFY(accept(Host(), QStringLiteral("Shop")));
        QVERIFY(accept(Host(), QStringLiteral("Stock")));
        // The same server, provider and database (letter case aside) reuse their entry.
        QVERIFY(accept(Host(), QStringLiteral("SHOP")));
        QCOMPARE(log.all(), QStringList());
        // Three accepts leave two entries: Shop took 0, Stock took 1, and SHOP went back to 0.
        // That makes 0 the last one used, and its database now has the newest spelling.
        QCOMPARE(store->EntryNumbers(), (QList<int>{0, 1}));
        QCOMPARE(store->LastIdx(), 0);
        QCOMPARE(store->ReadIndex(0).Database, QStringLiteral("SHOP"));
        // The key is derived from the stored entry, so the password can be found again from what
        // the settings file holds.
        QCOMPARE(secrets.Value(SecretKeyOf(store->ReadIndex(0))), kPassword);

        // A new dialog opens on the last entry, its password from the secret store.
        auto d = Dialog();
        QCOMPARE(d->Server_E->text(), Host());
        QCOMPARE(d->Database_E->text(), QStringLiteral("SHOP"));
        QCOMPARE(d->UserId_E->text(), kUser);
        QCOMPARE(d->Password_E->text(), kPassword);
        QVERIFY(d->History_K->isVisibleTo(d.get()));
        THistory *h = HistoryOf(TZemra_GetConnectionParam::GetHistoryKey());
        QVERIFY(h);
        // Rows differing in letter case stay apart.
        QCOMPARE(h->Count(), 3);
        TZemra_ConnectionParam p;
        d->ApplyTo(p);
        QCOMPARE(p.ConnectionString, zemra::model::TZemra_SQLServer::CreateConnectionString(
                                         false, kUser, kPassword, Host(), QStringLiteral("SHOP"), "SQLOLEDB.1"));

        const QByteArray bytes = FileBytes();
        // Proves the file was written, so the searches below cannot pass on an empty one.
        QVERIFY(bytes.contains("[ConnectionParam]"));
        // The shorter piece matters because INI files escape a double quote. A leaked password
        // might not match as a whole, but "Sh;ir" ahead of the quote would.
        for (const QString &secret : {kPassword, kPassword.left(5)}) {
            QVERIFY(!bytes.contains(secret.toUtf8()));
            // Plain text is not the only way to leak: both hex forms and raw UTF-16 are searched
            // for too.
            QVERIFY(!bytes.contains(HexEncode(secret).toLatin1()));
            QVERIFY(!bytes.contains(ShortHexEncode(secret).toLatin1()));
            QVERIFY(!bytes.contains(Utf16(secret)));
        }
    }

    void aWholeStringIsUsedAsTaken()
    {
        // Inside the quoted value the inner quote is doubled, so the password part reads
        // "Sh;ir-""Pw9". "Application Name" is there to show that a key beyond the usual login
        // fields survives.
        const QString cs = QStringLiteral("Provider=SQLOLEDB.1;Password=\"%1\";User ID=%2;Initial Catalog=Shop;"
                                          "Data Source=%3;Application Name=Zemra")
                               .arg(QString(kPassword).replace(u'"', QLatin1String("\"\"")), kUser, Host());
        auto d = Dialog();
        d->SetConnectionString(cs);
        d->Next_KClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        TZemra_ConnectionParam p;
        d->ApplyTo(p);
        // Accepting hands over the very text that was set, password included, since no field was
        // edited in between.
        QCOMPARE(p.ConnectionString, cs);
        QCOMPARE(p.ServerName, Host());
        // The readable summary may show the connection string but must leave the password out.
        QStringList lines;
        p.InitialList(lines, false);
        QVERIFY(!lines.join(u'\n').contains(QLatin1String("Sh;ir")));
        // The store keeps the same pairs in the same order with only the password pair taken out,
        // quoted semicolon and all.
        QCOMPARE(store->ReadIndex(0).ConnectionString,
                 QStringLiteral("Provider=SQLOLEDB.1;User ID=%1;Initial Catalog=Shop;Data Source=%2;"
                                "Application Name=Zemra")
                     .arg(kUser, Host()));
        QVERIFY(!FileBytes().contains(HexEncode(QStringLiteral("Sh;ir")).toLatin1()));
    }

    void unreachableSecretStoreSaysSoOnce()
    {
        // Lives outside the loop because it remembers both that the user has been told and the
        // passwords it could not pass on.
        FallbackSecretStore fallback(std::make_unique<UnreachableStore>());
        for (const QString &database : {QStringLiteral("Shop"), QStringLiteral("Stock")}) {
            TZemra_GetConnectionParam d(prompter, *store, fallback);
            Fill(d, Host(), database);
            d.Next_KClick();
            // A password that cannot be saved does not stop the connection from being accepted.
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        // Two accepts, one message: the second refusal stays silent.
        QCOMPARE(log.messages.size(), 1);
        QVERIFY(log.messages[0].contains(QLatin1String("will not be remembered")));
        QVERIFY(!log.messages[0].contains(kPassword));
        // Kept in memory until the program ends.
        TZemra_GetConnectionParam again(prompter, *store, fallback);
        QCOMPARE(again.Password_E->text(), kPassword);
        QVERIFY(!FileBytes().contains(HexEncode(kPassword).toLatin1()));
    }

    void recentMenus_data()
    {
        QTest::addColumn<QList<THistoryValue>>("values");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("entries");
        // The number sorts a value into a group: 0 goes to the first, 3 and 7 to the second, 8 and
        // 10 to the third. Within a group the order is by name without regard to case, so "A"
        // precedes "b" and "d" (10) precedes "e" (8). The current "a" ticks "A".
        QTest::newRow("three groups")
            << QList<THistoryValue>{{"b", 0}, {"A", 0}, {"c", 3}, {"d", 10}, {"e", 8}, {"f", 7}} << "a"
            << QStringList{"*A", "b", "-", "c", "f", "-", "d", "e"};
        // The value 9 belongs to the third group. Both separators stay, so the position of an
        // entry still tells its group.
        QTest::newRow("empty groups keep their separators") << QList<THistoryValue>{{"x", 9}} << ""
                                                            << QStringList{"-", "-", "x"};
    }
    void recentMenus()
    {
        QFETCH(QList<THistoryValue>, values);
        QFETCH(QString, current);
        QFETCH(QStringList, entries);
        QStringList r;
        // A separator entry carries "-" as its text and needs no case of its own here.
        for (const TZemra_MenuEntry &e : TZemra_GetConnectionParam::RecentMenuEntries(values, current))
            r << (e.Checked ? u'*' + e.Text : e.Text);
        QCOMPARE(r, entries);
    }

    void serverDatabases()
    {
        ResultSet rs{Column::nvarchar("name", 128), Column::smallint("dbid")};
        // Rows are mixed on purpose: the menu must put Shop and Stock ahead of master, model and
        // tempdb.
        rs.row({"master", 1}).row({"model", 3}).row({"Shop", 5}).row({"Stock", 7}).row({"tempdb", 2});
        // The answer is given only to a batch that equals this statement exactly.
        server->addRule(Rule::exact(QString::fromLatin1(kServerDatabasesSql), Reply().results(rs)));
        // History rows: a database still there today, one three days old, one gone.
        const QString today = HistoryTimeNow();
        const QString old = QDateTime::currentDateTime().addDays(-3).toString(Qt::ISODate);
        // The fifth string is the server and the sixth the database, with the time last. These
        // rows feed the two "recent" menus further down.
        AddItemToHistory(kConnectionHistoryKey, {"False", "SQLOLEDB.1", kUser, "", Host(), "Gone", "", today});
        AddItemToHistory(kConnectionHistoryKey, {"False", "SQLOLEDB.1", kUser, "", Host(), "stock", "", old});
        AddItemToHistory(kConnectionHistoryKey, {"False", "SQLOLEDB.1", kUser, "", Host(), "Shop", "", today});
        AddItemToHistory(kConnectionHistoryKey, {"False", "SQLOLEDB.1", kUser, "", "Other", "Else", "", today});
        auto d = Dialog();
        d->show();
        // Lower case on purpose: the menu must still tick "Shop".
        Fill(*d, Host(), QStringLiteral("shop"));

        d->ServerDatabasesMenu();
        QCOMPARE(log.errors, QStringList());
        QCOMPARE(MenuTexts(d->Menu), (QStringList{"*Shop", "Stock", "-", "master", "model", "tempdb"}));
        // The field's button is off while the menu is up and on again after the menu has been used
        // and hidden.
        QVERIFY(!d->Database_E->button(0)->isEnabled());
        // Action 1 is "Stock", as the list compared above shows.
        d->Menu->actions().at(1)->trigger();
        d->Menu->hide();
        QCOMPARE(d->Database_E->text(), QStringLiteral("Stock"));
        QVERIFY(d->Database_E->button(0)->isEnabled());

        d->RecentDatabases();
        // "Gone" is left out because the server no longer has it, and "Else" because its row names
        // another server. "stock" is three days old, so it falls into the second group, ticked
        // despite its case; the empty third group still leaves its separator.
        QCOMPARE(MenuTexts(d->Menu), (QStringList{"Shop", "-", "*stock", "-"}));
        d->Menu->hide();
        d->RecentServers();
        // Three history rows name the test server, yet it appears once, and its row of today puts
        // it in the first group.
        QCOMPARE(MenuTexts(d->Menu), (QStringList{"*" + Host(), "Other", "-", "-"}));
        d->Menu->hide();

        // A server that refuses: its own message, no menu.
        d->Password_E->setText(QStringLiteral("wrong"));
        // Emptied by hand, so finding no actions afterwards shows that the refused call added
        // none.
        d->Menu->clear();
        d->ServerDatabasesMenu();
        QCOMPARE(log.errors.size(), 1);
        QVERIFY(log.errors[0].contains(QLatin1String("Login failed")));
        QVERIFY(d->Menu->actions().isEmpty());
        // The refusal must also give the button back, although no menu was shown that could do it
        // on closing.
        QVERIFY(d->Database_E->button(1)->isEnabled());
    }

    void historyListChoosesAndDeletes()
    {
        const auto accept = [&](const QString &database, const QString &user) {
            auto d = Dialog();
            Fill(*d, Host(), database, user);
            d->Next_KClick();
        };
        // Stock becomes entry 0 and Shop entry 1, so the row deleted later is the last-used entry.
        accept(QStringLiteral("Stock"), kUser);
        accept(QStringLiteral("Shop"), kUser);
        QCOMPARE(store->LastIdx(), 1);
        auto d = Dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Overwrites what the dialog restored by itself, so the values checked at the end can only
        // come from the chosen row.
        Fill(*d, QStringLiteral("elsewhere"), QString(), QString(), QString());

        // Ctrl+H opens the list, newest first; Delete and Yes removes the
        // row and its entry, then Enter chooses the other one.
        QStringList shown;
        // Queued before the list opens, because the key press below returns only after the list
        // has closed. The timer fires inside the list's own event loop and drives it from there.
        QTimer::singleShot(0, this, [&] {
            THistoryViewer *v = THistoryViewer::Active();
            QVERIFY(v);
            QTableView *grid = v->grid();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, 6).data().toString();
            // Grid column 0 is the row number, so string n of a row sits in column n + 1. Column 6
            // is thus the database, 5 the server, and the hidden 4 the fourth string, which is
            // written empty in serverDatabases().
            QVERIFY(grid->isColumnHidden(4));
            QVERIFY(!grid->isColumnHidden(5));
            // Typing filters the rows; clearing the filter brings them back.
            QTest::keyClicks(grid, QStringLiteral("sto"));
            // Keys typed on the grid end up in the filter box. "sto" matches only "Stock", without
            // regard to case.
            QCOMPARE(v->filterEdit()->text(), QStringLiteral("sto"));
            QCOMPARE(grid->model()->rowCount(), 1);
            v->filterEdit()->clear();
            // Delete and Return below are meant for the grid, not for the filter box.
            grid->setFocus();
            // The dialog stays while the list is open.
            d->Next_KClick();
            // Pressing Next while the list is open does nothing at all, not even report an error.
            QVERIFY(d->isVisible());
            QCOMPARE(log.errors, QStringList());
            // Row 0 is the newest, "Shop". Once it is deleted, Return takes the remaining "Stock".
            grid->setCurrentIndex(grid->model()->index(0, 1));
            QTest::keyClick(grid, Qt::Key_Delete);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(d->Server_E->edit(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(shown, (QStringList{"Shop", "Stock"}));
        QCOMPARE(log.questions, QStringList{"Do you really want to remove this line?"});
        // The surviving entry keeps its number; removing entry 1 renumbers nothing.
        QCOMPARE(store->EntryNumbers(), QList<int>{0});
        // The last-used index pointed at the removed entry, so the deletion has to update it in
        // the file as well.
        QVERIFY(FileBytes().contains("LastIdx=30"));
        QCOMPARE(HistoryOf(kConnectionHistoryKey)->Count(), 1);
        QCOMPARE(d->Server_E->text(), Host());
        QCOMPARE(d->Database_E->text(), QStringLiteral("Stock"));
        QCOMPARE(d->UserId_E->text(), kUser);
        // The list holds no password; choosing the row brings it back from the secret store.
        QCOMPARE(d->Password_E->text(), kPassword);
        // After a choice the focus waits on Next, ready for acceptance.
        QCOMPARE(d->focusWidget(), d->Next_K);
        QVERIFY(d->History_K->isEnabled());
    }

    void historyModel()
    {
        AddItemToHistory(QStringLiteral("k"), {"a", "1"});
        AddItemToHistory(QStringLiteral("k"), {"b", "2", "x"});
        THistoryModel model;
        // Watches the model through every change below and fails the test if its signals and its
        // contents disagree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setHistory(HistoryOf(QStringLiteral("k")), {"", " cur "}, {"First", "Second"});
        // One row for the current strings and two from the history. The columns are the row number
        // plus three strings, since the longest row has three although only two titles are given.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Row"));
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Second"));
        // The current strings first, trimmed and without an item.
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("cur"));
        QCOMPARE(model.itemAt(0), nullptr);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("b"));
        // The older row has two strings, so its third string column is blank and not an error.
        QCOMPARE(model.index(2, 3).data().toString(), QString());
        model.removeGridRow(1);
        QCOMPARE(model.rowCount(), 2);
        // The row numbers are not recounted: the "a" row was number 3 before "b" was removed and
        // stays 3 in its new place.
        QCOMPARE(model.index(1, 0).data().toInt(), 3);
        QCOMPARE(model.itemAt(1)->Items(0), QStringLiteral("a"));
        // A null history is allowed and empties the model.
        model.setHistory(nullptr, {}, {});
        QCOMPARE(model.rowCount(), 0);
    }

    void listWindowPlace_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("place");
        const QRect screen(0, 0, 1000, 800);
        // The list goes under the anchor: 100 + 20 = 120.
        QTest::newRow("below, fits") << QRect(400, 100, 50, 20) << QSize(300, 200) << QRect(400, 120, 300, 200);
        // Only 180 pixels remain under the anchor but 600 above it, so the list ends where the
        // anchor begins: 600 - 200 = 400.
        QTest::newRow("above: more room there") << QRect(400, 600, 50, 20) << QSize(300, 200) << QRect(400, 400, 300, 200);
        // Four fifths of the 600 pixels above, and 17 more for the scroll bar.
        QTest::newRow("above, height limited") << QRect(400, 600, 50, 20) << QSize(300, 700)
                                               << QRect(400, 120, 317, 480);
        // The anchor ends at 150, less than the width of 300, so the list starts at the left edge
        // of the screen and not at 100.
        QTest::newRow("control's right edge left of the width") << QRect(100, 100, 50, 20) << QSize(300, 200)
                                                                << QRect(0, 120, 300, 200);
        // Starting at 900 it would reach 1200, so it moves left to 1000 - 300 = 700.
        QTest::newRow("kept on the screen") << QRect(900, 100, 50, 20) << QSize(300, 200) << QRect(700, 120, 300, 200);
        // Centred both ways: (1000 - 300) / 2 = 350 and (800 - 200) / 2 = 300.
        QTest::newRow("no anchor: centred") << QRect() << QSize(300, 200) << QRect(350, 300, 300, 200);
        // Four fifths of 1000 is 800, which leaves 100 on each side.
        QTest::newRow("width at most four fifths") << QRect() << QSize(2000, 200) << QRect(100, 300, 800, 200);
    }
    void listWindowPlace()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, wanted);
        QFETCH(QRect, place);
        QCOMPARE(HistoryViewerGeometry(QRect(0, 0, 1000, 800), anchor, wanted), place);
    }

    void keys()
    {
        auto d = Dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->UserId_E->setFocus();
        // Return moves on to the next field and Shift+Return moves back; neither one types
        // anything or accepts the dialog.
        QTest::keyClick(d->UserId_E, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->Password_E);
        QTest::keyClick(d->Password_E, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), d->UserId_E);
        QCOMPARE(d->UserId_E->text(), QString());
        d->Password_E->setText(QStringLiteral("abc"));
        d->ShowPass_KClick();
        QCOMPARE(d->Password_E->echoMode(), QLineEdit::Normal);
        QCOMPARE(d->ShowPass_K->text(), QStringLiteral("Hide"));
        d->ShowPass_KClick();
        QCOMPARE(d->Password_E->echoMode(), QLineEdit::Password);
        QCOMPARE(d->ShowPass_K->text(), QStringLiteral("Show"));
        // Sent to the field, not to the window, so it shows that the edit lets Escape through to
        // the dialog.
        QTest::keyClick(d->Password_E, Qt::Key_Escape);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!d->isVisible());
    }

    void connectionStringEditor()
    {
        // The backslash is doubled for C++ only; the data source is host\INST, which the editor
        // splits into two fields.
        const QString cs = QStringLiteral("Provider=MSOLEDBSQL;Password=\"a;b\";User ID=u;Initial Catalog=Shop;"
                                          "Data Source=host\\INST;Application Name=Zemra;Connect Timeout=5");
        TZemra_ConnectionStringEditor e(cs, prompter);
        QCOMPARE(e.Host_E->text(), QStringLiteral("host"));
        QCOMPARE(e.Instance_E->text(), QStringLiteral("INST"));
        QCOMPARE(e.Password_E->text(), QStringLiteral("a;b"));
        e.Port_E->setValue(1433);
        e.Encrypt_E->setChecked(true);
        // The port joins the data source as ",1433" and encryption is added at the end.
        // "Application Name" moves up behind the provider, while the password is still quoted
        // because of its semicolon.
        QCOMPARE(e.connectionString(),
                 QStringLiteral("Provider=MSOLEDBSQL;Application Name=Zemra;Password=\"a;b\";User ID=u;Initial Catalog=Shop;"
                                "Data Source=host\\INST,1433;Connect Timeout=5;Use Encryption for Data=True"));

        // The dialog's editor button: a data-link file names the test server.
        const QString udl = dir.filePath(QStringLiteral("shop.udl"));
        QFile f(udl);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                            "Provider=SQLOLEDB.1;Password=wrong;User ID=%1;Initial Catalog=Shop;Data Source=%2\r\n")
                                 .arg(kUser, Host());
        // The file is UTF-16 with its byte order mark, FF FE, in front. That mark means
        // little-endian, so the bytes from Utf16() fit only on such a machine.
        f.write(QByteArray("\xFF\xFE", 2) + Utf16(text));
        f.close();
        auto d = Dialog();
        QString given;
        // Takes the place of the interactive editor: it notes the string it was handed and returns
        // one that only points to the file. The result true stands for accepting the edit.
        d->setStringEditor([&](QWidget *, QString &s) {
            given = s;
            s = QLatin1String("FILE NAME=") + udl;
            return true;
        });
        Fill(*d, QStringLiteral("S"), QStringLiteral("D"));
        d->Server_E->button(1)->click();
        // The editor is handed a string built from the fields, as no whole string had been set.
        QVERIFY(given.contains(QLatin1String("Data Source=S")));
        QCOMPARE(d->Server_E->text(), Host());
        QCOMPARE(d->Database_E->text(), QStringLiteral("Shop"));
        // Server, database and password now come from inside the file.
        QCOMPARE(d->Password_E->text(), QStringLiteral("wrong"));
        // Nobody pressed Next: taking over the edited string tried the connection by itself, and
        // the file's wrong password was refused.
        QCOMPARE(log.errors.size(), 1);
        QVERIFY(log.errors[0].contains(QLatin1String("Login failed")));
    }

    // The form the main window uses, over the program's own settings file
    // and the installed secret store.
    void getAsTheWindowDoes()
    {
        // Has to come before anything opens the program's settings, or the test would read and
        // write the user's own file.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        // Swapped in for the real keyring and put back at the end of the test.
        std::unique_ptr<SecretStore> previous = SetDefaultSecretStore(std::make_unique<MemorySecretStore>());
        TZemra_ConnectionParam param;
        param.Initial(false, Host(), QStringLiteral("Shop"), kUser, QString(), QStringLiteral("SQLOLEDB.1"));
        // Runs one whole visit to the dialog. The handler stays in the log after this returns, so
        // it keeps its own copy of the flag.
        const auto run = [&](bool typePassword) {
            log.modal = [typePassword](QDialog &dialog) {
                auto *d = qobject_cast<TZemra_GetConnectionParam *>(&dialog);
                QVERIFY(d);
                if (typePassword)
                    QTest::keyClicks(d->Password_E, kPassword);
                d->Next_K->click();
            };
            return TZemra_GetConnectionParam::Get(param, true, param.ConnectionString, prompter);
        };
        QVERIFY(run(true));
        QCOMPARE(log.all(), QStringList());
        QCOMPARE(param.ConnectionString, zemra::model::TZemra_SQLServer::CreateConnectionString(
                                             false, kUser, kPassword, Host(), QStringLiteral("Shop"), "SQLOLEDB.1"));
        // Next time the password comes from the secret store.
        param.Initial(false, QString(), QString(), QString(), QString(), QString());
        param.ConnectionString.clear();
        QVERIFY(run(false));
        QCOMPARE(param.UserPassword, kPassword);
        QCOMPARE(param.ServerName, Host());

        QFile settings(ConnectionStore().FileName());
        // Checks that the redirected path took effect before the contents are judged.
        QVERIFY(settings.fileName().startsWith(dir.path()));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray bytes = settings.readAll();
        QVERIFY(bytes.contains("[ConnectionParam]"));
        for (const QByteArray &form : {kPassword.toUtf8(), HexEncode(kPassword).toLatin1(),
                                       ShortHexEncode(kPassword).toLatin1(), Utf16(kPassword)})
            QVERIFY(!bytes.contains(form));
        SetDefaultSecretStore(std::move(previous));
    }

    // Load Database: the dialog, then the summary list without the password.
    void loadDatabaseInTheWindow()
    {
        // A folder of its own, so the entry left by getAsTheWindowDoes() cannot fill this dialog.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("window")));
        std::unique_ptr<SecretStore> previous = SetDefaultSecretStore(std::make_unique<MemorySecretStore>());
        TZemra_Main w;
        TRecordingPrompter::Log windowLog;
        w.setPrompter(std::make_unique<TRecordingPrompter>(windowLog));
        windowLog.modal = [&](QDialog &dialog) {
            auto *d = qobject_cast<TZemra_GetConnectionParam *>(&dialog);
            QVERIFY(d);
            // Loading needs a database that exists, so the window must ask the dialog to insist on
            // one.
            QVERIFY(d->ForceExisting());
            // The command stays disabled while its dialog is open.
            QVERIFY(!w.LoadDatabase_A->isEnabled());
            Fill(*d, Host(), QStringLiteral("Shop"));
            d->Next_K->click();
        };
        w.LoadDatabase_A->trigger();
        QCOMPARE(windowLog.modals, QStringList{"Zemra_GetConnectionParam"});
        // Kept for the comparison after the cancelled run below.
        const QString accepted = w.ConnectionParam.ConnectionString;
        QVERIFY(w.LoadDatabase_A->isEnabled());
        QCOMPARE(w.ConnectionParam.ServerName, Host());
        auto *summary = w.findChild<QListWidget *>(QStringLiteral("ConnectionSummary_List"));
        QVERIFY(summary);
        QStringList lines;
        for (int i = 0; i < summary->count(); ++i)
            lines << summary->item(i)->text();
        // The list shows the connection string without its password pair, although "Persist
        // Security Info=True" stays.
        QCOMPARE(lines.mid(0, 5), (QStringList{"Server:" + Host(), "User Name:" + kUser, "Database:Shop",
                                               "Provider:SQLOLEDB.1",
                                               "ConnectionString:Provider=SQLOLEDB.1;Persist Security Info=True;User ID="
                                                   + kUser + ";Initial Catalog=Shop;Data Source=" + Host()}));
        // The load read the catalog of the database the dialog named.
        bool readShop = false;
        for (const Request &r : server->requests())
            readShop = readShop || (r.kind == RequestKind::Login && r.text == QLatin1String("Shop"));
        QVERIFY(readShop);
        for (const QString &m : windowLog.all())
            QVERIFY2(!m.contains(kPassword), qPrintable(m));
        // A cancelled dialog changes nothing and loads nothing.
        windowLog.modal = nullptr;
        // Cleared here so that the count below covers the cancelled run alone.
        server->clearRequests();
        w.LoadDatabase_A->trigger();
        QCOMPARE(w.ConnectionParam.ConnectionString, accepted);
        QCOMPARE(summary->item(0)->text(), "Server:" + Host());
        QCOMPARE(server->requests().size(), 0);
        // Pictures are taken only when this variable names a folder; an ordinary run skips them.
        const QString out = qEnvironmentVariable("ZEMRA_SHOTS_DIR");
        if (!out.isEmpty()) {
            w.resize(1200, 700);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.grab().save(out + QStringLiteral("/window-after-load.png"));
        }
        SetDefaultSecretStore(std::move(previous));
    }

    void looks()
    {
        AddItemToHistory(kConnectionHistoryKey, {"False", "SQLOLEDB.1", kUser, "", Host(), "Shop", "", HistoryTimeNow()});
        auto d = Dialog();
        Fill(*d, QStringLiteral("PROD-SQL01\\MAIN"), QStringLiteral("Shop"), kUser, QStringLiteral("x"));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Centred on the screen, with four pixels of slack in both directions together for
        // rounding and the window frame.
        QVERIFY((d->geometry().center() - d->screen()->availableGeometry().center()).manhattanLength() <= 4);
        const QString out = qEnvironmentVariable("ZEMRA_SHOTS_DIR");
        if (!out.isEmpty()) {
            d->grab().save(out + QStringLiteral("/connectiondialog.png"));
            d->WinNT_E->setChecked(true);
            // Lets the changed box and the disabled fields repaint before the picture is taken.
            QApplication::processEvents();
            d->grab().save(out + QStringLiteral("/connectiondialog-integrated.png"));
            TZemra_ConnectionStringEditor e(ConnectionStringOfFields(d->Fields()), prompter);
            e.show();
            QVERIFY(QTest::qWaitForWindowExposed(&e));
            e.grab().save(out + QStringLiteral("/connectionstringeditor.png"));
            // Queued first because History_KClick() does not return until the list closes; the
            // Escape sent here closes it.
            QTimer::singleShot(0, this, [&] {
                THistoryViewer *v = THistoryViewer::Active();
                v->grab().save(out + QStringLiteral("/historyviewer.png"));
                QTest::keyClick(v->grid(), Qt::Key_Escape);
            });
            d->History_KClick();
        }
        // Every control has room: none is squeezed below its smallest size.
        for (QWidget *w : {static_cast<QWidget *>(d->Server_E), static_cast<QWidget *>(d->Database_E),
                           static_cast<QWidget *>(d->Next_K)})
            QVERIFY(w->width() >= w->minimumSizeHint().width());
    }
};

// Supplies the main function and the application object. The class is declared in this source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
