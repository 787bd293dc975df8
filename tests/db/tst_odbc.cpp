// The ODBC connection through the FreeTDS driver against the loopback TDS
// test server.
#include "db/dberror.h"
#include "db/odbcconnection.h"
#include "db/sqlthread.h"

#include "tds/tdsfixture.h"

#include <QTimer>
#include <QtTest>

#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zemra::db;
using namespace zemra::tds;

// The tests share one server, started once. Each adds the rules it needs, makes its own connection
// and then looks at the answers or at the requests the server recorded.
class TestOdbc : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    // The password stands in double quotes with inner quotes doubled, so a"b becomes "a""b". The
    // default one holds a semicolon and would be cut at "Se" without the quotes.
    QString OleDb(const QString &password = QStringLiteral("Se;cret"), const QString &database = "testdb") const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;Password=\"%1\";User ID=zemra;"
                              "Initial Catalog=%2;Data Source=127.0.0.1,%3;Connect Timeout=5")
            .arg(QString(password).replace('"', "\"\""), database)
            .arg(server->port());
    }
    // The connection is returned unopened. A test may set isolation or exclusive mode first;
    // otherwise the first Execute opens it.
    std::unique_ptr<OdbcConnection> Connect()
    {
        auto c = std::make_unique<OdbcConnection>();
        c->SetConnectionString(OleDb());
        c->SetCommandTimeout(0);
        return c;
    }
    // Reduces the recorded requests of one kind to their texts. Parameters and transaction counts
    // are lost, so tests that need those go through server->requests() instead.
    QStringList Sent(RequestKind kind) const
    {
        QStringList r;
        for (const Request &q : server.Sent(kind))
            r << q.text;
        return r;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.Start(QStringLiteral("zemra"), QStringLiteral("Se;cret"), {"testdb", "Shop"}, error),
                 qPrintable(error));
    }
    // Requests of the preceding test must be gone: encryptionAskedButNotOffered expects no login
    // at all, though other tests have logged in to the same server.
    void init()
    {
        server.Clear();
    }
    void cleanupTestCase() { server.Stop(); }

    void readsEveryTypeAndNulls()
    {
        ResultSet rs{Column::nvarchar("Name"), Column::integer("Id"), Column::bigint("Big"), Column::bit("Flag"),
                     Column::decimal("Amount", 10, 2), Column::datetime("Crdate"), Column::tinyint("Small")};
        // The values sit at edges: 2^40 does not fit 32 bits, 29 February exists in leap years
        // only, and 120 ms is exactly 36 of the 1/300 second ticks that datetime counts in.
        rs.row({QString::fromUtf8("Grüße ☃"), 7, qint64(1) << 40, true, "-12.50",
                QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 120)), 3});
        // The second row is null in all seven columns, so each type is also read without a value.
        rs.row({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        server->addRule(Rule::exact("SELECT * FROM t", Reply(rs)));
        auto c = Connect();
        auto ds = c->Execute({"SELECT * FROM t", {}}).TakeLastResultSet();
        QVERIFY(ds);
        QCOMPARE(ds->FieldNames(), QStringList({"Name", "Id", "Big", "Flag", "Amount", "Crdate", "Small"}));
        QCOMPARE(ds->RecordCount(), 2);
        // The column is called "Name"; asking for "name" shows that fields are found without
        // regard to case.
        QCOMPARE(ds->AsString("name"), QString::fromUtf8("Grüße ☃"));
        QCOMPARE(ds->Value("Id"), QVariant(qlonglong(7)));
        QCOMPARE(ds->AsInteger("Big"), qint64(1) << 40);
        QCOMPARE(ds->Value("Flag"), QVariant(true));
        // Compared as text to keep the scale: a detour through a floating-point number could give
        // -12.5.
        QCOMPARE(ds->AsString("Amount"), QStringLiteral("-12.50"));
        QCOMPARE(ds->Value("Crdate").toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"),
                 QStringLiteral("2024-02-29 13:45:30.120"));
        QCOMPARE(ds->Field(4).Type, FieldType::Decimal);
        // The data set starts on its first row, so one step reaches the row of nulls.
        ds->Next();
        for (int f = 0; f < ds->FieldCount(); ++f)
            QVERIFY2(ds->Value(f).isNull(), qPrintable(ds->Field(f).Name));
    }

    void longTextsArriveWhole()
    {
        // 8000 single-byte characters fill the largest varchar short of max, and 4000 two-byte
        // ones do the same for nvarchar. The repeating alphabet makes a shifted or swapped piece
        // visible even where the length is right.
        QString text;
        for (int i = 0; i < 8000; ++i)
            text += QChar('a' + i % 26);
        server->addRule(Rule::exact("SELECT Text FROM syscomments",
                                    Reply(ResultSet{Column::varchar("Text", 8000), Column::nvarchar("N", 4000),
                                                        Column::nvarchar("Empty", 10)}
                                              .row({text, text.left(4000), ""}))));
        auto c = Connect();
        auto ds = c->Execute({"SELECT Text FROM syscomments", {}}).TakeLastResultSet();
        QCOMPARE(ds->AsString("Text"), text);
        QCOMPARE(ds->AsString("N"), text.left(4000));
        // An empty text and a null are different answers and must stay so on the way through the
        // driver.
        QVERIFY(!ds->IsNull("Empty"));
        QCOMPARE(ds->AsString("Empty"), QString(""));
    }

    void batchAnswersItsLastResultSet()
    {
        // The reply mixes a row count, a message and two result sets. Each kind must land in its
        // own list, and the row count must not appear as a result set without columns.
        server->addRule(Rule::prefix(" Declare @Ver",
                                     Reply()
                                         .rowCount(1)
                                         .info(0, "Checking version")
                                         .results(ResultSet{Column::integer("First")}.row({1}))
                                         .results(ResultSet{Column::nvarchar("Res")}.row({"16"}))));
        auto c = Connect();
        ExecResult r = c->Execute({" Declare @Ver nvarchar(4000)\r\n Select Res = @Ver\r\n", {}});
        QCOMPARE(r.ResultSets.size(), 2);
        QCOMPARE(r.RowCounts, QList<qint64>{1});
        QCOMPARE(r.Messages, QStringList{"Checking version"});
        // Of the two sets the later one counts: "Res" is a column of the second, while the first
        // has "First" alone.
        QCOMPARE(r.TakeLastResultSet()->AsString("Res"), QStringLiteral("16"));
    }

    void serverErrorKeepsItsText()
    {
        server->addRule(Rule::exact("SELECT * FROM nothere", Reply().error(208, "Invalid object name 'nothere'.")));
        auto c = Connect();
        try {
            c->Execute({"SELECT * FROM nothere", {}});
            QFAIL("no error");
        } catch (const EDbError &e) {
            // The comparison is exact, so a driver prefix in front of the server's words would
            // fail it. The server's number travels separately as the native error.
            QCOMPARE(e.Message(), QStringLiteral("Invalid object name 'nothere'."));
            QCOMPARE(e.NativeError(), 208);
        }
        // The connection stays usable.
        c->Execute({"SELECT 1", {}});
    }

    void parametersBecomeOdbcParameters()
    {
        // The rule matches the beginning alone, because the marker further on reaches the server
        // under another name.
        server->addRule(Rule::regex("^Exec sp_MShelptype", Reply(ResultSet{Column::nvarchar("rulename")}.row({"r"}))));
        auto c = Connect();
        // The text has two colons but one value: :TypeName becomes a parameter, while ":not"
        // stands in a comment and must stay text. The euro sign lies outside Latin-1, so a
        // narrowing conversion of the value would show.
        auto ds = c->Execute({"Exec sp_MShelptype :TypeName, 'uddt' -- :not", {QString::fromUtf8("Typ€")}})
                      .TakeLastResultSet();
        QCOMPARE(ds->AsString("rulename"), QStringLiteral("r"));
        // Collected by hand and not through Sent, since the parameter values are checked as well
        // as the text. A statement with values arrives as a remote procedure call, one without as
        // a batch.
        const QList<Request> rpc = [&] {
            QList<Request> r;
            for (const Request &q : server->requests())
                if (q.kind == RequestKind::Rpc)
                    r << q;
            return r;
        }();
        QCOMPARE(rpc.size(), 1);
        QCOMPARE(rpc[0].text, QStringLiteral("Exec sp_MShelptype @P1, 'uddt' -- :not"));
        QCOMPARE(rpc[0].parameter("@P1").toString(), QString::fromUtf8("Typ€"));
        // Without values the text goes as a batch, colons untouched.
        c->Execute({"SELECT ':x', :y", {}});
        QCOMPARE(Sent(RequestKind::Batch).last(), QStringLiteral("SELECT ':x', :y"));
    }

    void transactionsAndIsolation()
    {
        auto c = Connect();
        // Set while the connection is still closed, so the level has to be remembered and sent
        // once it opens.
        c->SetIsolation(IsolationLevel::Serializable);
        c->BeginTrans();
        c->Execute({"UPDATE t SET a = 1", {}});
        c->CommitTrans();
        c->BeginTrans();
        // The second transaction has no statement in it, yet its rollback must reach the server
        // and leave the connection outside a transaction.
        c->RollbackTrans();
        QVERIFY(!c->InTransaction());
        QVERIFY(Sent(RequestKind::Batch).contains("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"));
        int begins = 0, commits = 0, rollbacks = 0, inTran = 0;
        for (const Request &q : server->requests()) {
            // Each comparison is a bool that adds 0 or 1 to its counter.
            begins += q.kind == RequestKind::TmBegin;
            commits += q.kind == RequestKind::TmCommit;
            rollbacks += q.kind == RequestKind::TmRollback;
            // The server notes with each request how many transactions were open then; 1 means
            // that the update ran inside the first one.
            if (q.text == QLatin1String("UPDATE t SET a = 1"))
                inTran = q.tranCount;
        }
        // Lower bounds and not exact counts, as a driver in manual commit mode may begin or end
        // transactions on its own account.
        QVERIFY(begins >= 2);
        QVERIFY(commits >= 1);
        QVERIFY(rollbacks >= 1);
        QCOMPARE(inTran, 1);
    }

    void exclusiveOpenSeesOtherSessions()
    {
        // The rule answers the session count that an exclusive open asks for: 2 others here, 0 in
        // the second half.
        server->addRule(Rule::regex("master\\.dbo\\.sysprocesses", Reply(ResultSet{Column::integer("Sessions")}.row({2}))));
        auto c = Connect();
        c->SetExclusive(true);
        try {
            c->Open();
            QFAIL("opened");
        } catch (const EDbError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Can't open database Exclusively. Close other connections please."));
        }
        // The check comes after the login, so a refused open has to close the connection again.
        QVERIFY(!c->Connected());
        // The old rule has to go first: it has the same pattern and would still match with its
        // answer of 2.
        server->clearRules();
        server->addRule(Rule::regex("master\\.dbo\\.sysprocesses", Reply(ResultSet{Column::integer("Sessions")}.row({0}))));
        c->Open();
        QVERIFY(c->Connected());
    }

    void stopCancelsTheStatement()
    {
        // Ten minutes is far longer than the test may take, so the statement can end in time
        // through the cancel alone.
        server->addRule(Rule::exact("WAITFOR DELAY '01:00'", Reply().delay(std::chrono::minutes(10))));
        auto c = Connect();
        c->Open();
        QTimer poll;
        // The timer belongs to this thread, which is inside DoSQL meanwhile, so DoSQL must process
        // events while it waits. Looking for the statement at the server first keeps Stop from
        // coming before there is anything to cancel.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (Sent(RequestKind::Batch).contains("WAITFOR DELAY '01:00'"))
                TSqlThread::Stop();
        });
        poll.start(5);
        try {
            TSqlThread::DoSQL(*c, {"WAITFOR DELAY '01:00'", {}});
            QFAIL("not cancelled");
        } catch (const EDbError &e) {
            QVERIFY2(e.IsCancelled(), qPrintable(e.SqlState() + " " + e.Message()));
        }
        // The cancelled statement stays in the server's record, so each further tick would call
        // Stop again, possibly against the next statement.
        poll.stop();
        c->Execute({"SELECT 1", {}});
    }

    void passwordsWithSpecialCharacters_data()
    {
        // These characters have a meaning in connection strings. In ODBC a braced value ends at
        // the first single closing brace, so a}b has to be written {a}}b}; blanks at the ends are
        // lost unless the value is quoted.
        QTest::addColumn<QString>("password");
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("closing brace") << "a}b";
        QTest::newRow("closing brace, semicolon") << "x;y}";
        QTest::newRow("opening brace") << "{ab";
        QTest::newRow("equals") << "a=b";
        QTest::newRow("blank ends") << " ab ";
        QTest::newRow("quote") << "it's";
    }
    void passwordsWithSpecialCharacters()
    {
        QFETCH(QString, password);
        // The shared server accepts one fixed password, so each row starts its own. It is declared
        // before the connection and therefore outlives it.
        TdsServerConfig config;
        config.password = password;
        TdsTestServer own(config);
        QVERIFY(own.start());
        OdbcConnection c;
        c.SetConnectionString(QStringLiteral("Password=\"%1\";User ID=zemra;Data Source=127.0.0.1,%2")
                                  .arg(QString(password).replace('"', "\"\""))
                                  .arg(own.port()));
        try {
            c.Open();
        } catch (const EDbError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    void wrongPasswordKeepsItOut()
    {
        OdbcConnection c;
        c.SetConnectionString(OleDb("Wrong;Secret"));
        try {
            c.Open();
            QFAIL("opened");
        } catch (const EDbError &e) {
            // The two halves are looked for separately: a password cut at its semicolon could leak
            // one half into the message. The next check refuses a leading bracketed driver prefix.
            QVERIFY2(!e.Message().contains("Secret") && !e.Message().contains("Wrong"), qPrintable(e.Message()));
            QVERIFY2(!e.Message().startsWith('['), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains("Login failed"), qPrintable(e.Message()));
        }
        QVERIFY(!c.DisplayConnectionString().contains("Secret"));
    }

    // A server that takes the connection and never answers: the login
    // gives up after the string's Connect Timeout, or after the default
    // when the string sets none, and says that the server did not answer.
    void silentServerTimesOut_data()
    {
        QTest::addColumn<QString>("timeoutPair");
        QTest::addColumn<int>("seconds");
        QTest::newRow("Connect Timeout=1") << QStringLiteral(";Connect Timeout=1") << 1;
        // Without the pair the string says nothing about time, so the wait expected is the default
        // of the connection class.
        QTest::newRow("no Connect Timeout") << QString() << kDefaultLoginTimeout;
    }
    void silentServerTimesOut()
    {
        QFETCH(QString, timeoutPair);
        QFETCH(int, seconds);
        // Listening without accepting: the kernel completes the handshake.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        // The port stays 0, which lets the kernel choose a free one at bind. getsockname then
        // overwrites the address with the port chosen.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QCOMPARE(bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        QCOMPARE(listen(listener, 4), 0);
        QCOMPARE(getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len), 0);
        const QString cs = QStringLiteral("Password=x;User ID=zemra;Data Source=127.0.0.1,%1").arg(ntohs(a.sin_port))
                           + timeoutPair;
        auto c = std::make_unique<OdbcConnection>();
        c->SetConnectionString(cs);
        // 0 must count as "not set" here: both rows still expect the login to give up, after the
        // string's time or the default.
        c->SetConnectionTimeout(0); // as the database item has it
        // Open blocks, so it runs in another thread and this one can limit the wait. The outcome
        // comes back as a text, and the checks stay in the test's own thread.
        auto done = std::async(std::launch::async, [&c]() -> QString {
            try {
                c->Open();
                return QStringLiteral("connected");
            } catch (const EDbError &e) {
                return e.Message();
            }
        });
        // With a timeout of 1 the login gets 21 seconds, room for a slow machine. The result is
        // kept and checked later: returning here would leave the future's destructor waiting for
        // the login while the listener is still open.
        const bool inTime = done.wait_for(std::chrono::seconds(seconds + 20)) == std::future_status::ready;
        close(listener); // a login still waiting ends with the listener
        const QString message = done.get();
        QVERIFY2(inTime, "the login waited for ever");
        QVERIFY2(message.startsWith(QStringLiteral("The server \"127.0.0.1,%1\" did not answer the login within %2 "
                                                   "seconds (Connect Timeout)")
                                        .arg(ntohs(a.sin_port))
                                        .arg(seconds)),
                 qPrintable(message));
    }

    // The loopback server offers no encryption: a string that asks for it
    // is refused, saying why, and never falls back to a clear connection.
    void encryptionAskedButNotOffered()
    {
        OdbcConnection c;
        c.SetConnectionString(OleDb() + QStringLiteral(";Use Encryption for Data=True"));
        try {
            c.Open();
            QFAIL("connected without encryption");
        } catch (const EDbError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("The server \"127.0.0.1,%1\" could not be reached with "
                                                           "encryption")
                                                .arg(server->port())),
                     qPrintable(e.Message()));
        }
        // No login request arrived, so the connection was given up before user and password were
        // sent.
        QVERIFY(Sent(RequestKind::Login).isEmpty());
    }

    // An integrated login without Kerberos: the message says what it needs.
    void integratedLoginSaysWhatItNeeds()
    {
        OdbcConnection c;
        // The string has neither user nor password, so there is nothing to fall back on when no
        // ticket is at hand.
        c.SetConnectionString(QStringLiteral("Integrated Security=SSPI;Initial Catalog=testdb;Data Source=127.0.0.1,%1")
                                  .arg(server->port()));
        try {
            c.Open();
            QFAIL("connected");
        } catch (const EDbError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("The server \"127.0.0.1,%1\" did not accept the integrated "
                                                           "(Kerberos) login: it needs a ticket (kinit)")
                                                .arg(server->port())),
                     qPrintable(e.Message()));
        }
    }

    void missingDriverIsNamed_data()
    {
        // The rows fail in different ways: a path that does not exist, a file that is no shared
        // library, and a name that has to be looked up among the registered drivers.
        QTest::addColumn<QString>("driver");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/libtdsodbc.so");
        QTest::newRow("not a driver") << QStringLiteral("/etc/hostname");
        QTest::newRow("no such registered name") << QStringLiteral("No Such Driver 99");
    }
    void missingDriverIsNamed()
    {
        QFETCH(QString, driver);
        OdbcConnection c;
        c.SetDriver({driver, true});
        c.SetConnectionString(OleDb());
        try {
            c.Open();
            QFAIL("connected");
        } catch (const EDbError &e) {
            // The message must repeat the driver as it was given, path or name, so that the user
            // can find the wrong setting.
            QVERIFY2(e.Message().startsWith(QStringLiteral("The ODBC driver \"%1\" could not be loaded").arg(driver)),
                     qPrintable(e.Message()));
        }
    }
};

// No window system is needed, but the core application this macro creates is: the timer in
// stopCancelsTheStatement depends on its event handling.
QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
