// The connection contract through the fake server, the statement worker,
// and the ODBC connection's failure path.
#include "db/dberror.h"
#include "db/fakeconnection.h"
#include "db/odbcconnection.h"
#include "db/sqlthread.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

#include <thread>

using namespace zemra::db;

namespace {

// Runs f and returns the message of the EDbError it throws. A normal return gives the marker text
// instead, so a missing error shows as a failed comparison with both texts printed. Exceptions of
// other types pass through.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDbError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Tests the connection classes against a scripted server inside the process. The fake-server tests
// create a FakeServer first, since CreateConnection hands out fake connections only while one
// exists. Statements then reach it either directly through Execute or on a worker thread through
// TSqlThread::DoSQL, and the server's Trace, Statements and Events show what arrived and in which
// order. The last tests use OdbcConnection itself and need no scripted server.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswers()
    {
        FakeServer server;
        // The exact rule still matches the statement below, which has leading blanks and a line
        // break at its end.
        server.On("SELECT Res = @Ver").Returns("Res", {{"15"}});
        // The pattern is matched without regard to letter case: the statement sent below is
        // written in capitals.
        server.OnMatch("^exec sp_MShelptype").Returns("rulename, nullable", {{QVariant(), true}});
        // Then() queues a second answer for the same rule: the first call gets one row, the second
        // gets two.
        server.OnContains("from sysobjects").Returns("Name", {{"a"}}).Then().Returns("Name", {{"b"}, {"c"}});
        server.OnContains("DROP").Fails("Cannot drop the table 'T'.", 3701);
        // One statement may yield messages, row counts and several result sets; all of them are
        // collected in a single ExecResult.
        server.On("batch").Message("Caution: changing any part").RowCount(3).Returns("X", {{1}}).Returns("Y", {{2}});
        auto c = CreateConnection("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=SRV");

        // Gives the last result set of a statement, or null when it produced none, so only
        // statements with an answer may be dereferenced.
        auto last = [&](const QString &sql) { return c->Execute({sql, {}}).TakeLastResultSet(); };
        QCOMPARE(last("  SELECT Res = @Ver\r\n")->AsString("Res"), QStringLiteral("15"));
        const auto type = c->Execute({"EXEC SP_MSHELPTYPE :TypeName, 'uddt'", {"money2"}}).TakeLastResultSet();
        QVERIFY(type->IsNull("rulename"));
        QCOMPARE(type->AsBoolean("nullable"), true);
        QCOMPARE(last("select name from sysobjects")->AsString("Name"), QStringLiteral("a"));
        QCOMPARE(last("select name from sysobjects")->RecordCount(), 2);
        QCOMPARE(last("select name from sysobjects")->RecordCount(), 2); // the last answer repeats
        QVERIFY(last("select 1") == nullptr);                           // no rule: empty success

        ExecResult r = c->Execute({"batch", {}});
        QCOMPARE(r.Messages, QStringList{"Caution: changing any part"});
        QCOMPARE(r.RowCounts, QList<qint64>{3});
        QCOMPARE(r.ResultSets.size(), 2);
        // Y comes from the second Returns, so "last" follows the order in which the server sent
        // the sets.
        QCOMPARE(r.TakeLastResultSet()->FieldNames(), QStringList{"Y"});

        try {
            c->Execute({"DROP TABLE T", {}});
            QFAIL("no error");
        } catch (const EDbError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot drop the table 'T'."));
            QCOMPARE(e.NativeError(), 3701);
        }

        // In strict mode a statement without a rule fails and names its text, where before it was
        // an empty success.
        server.SetStrict(true);
        QCOMPARE(ErrorOf([&] { c->Execute({"select 2", {}}); }), QStringLiteral("No scripted answer for: select 2"));
    }

    void recordingAndTransactions()
    {
        FakeServer server;
        auto c = CreateConnection("Initial Catalog=Shop;Data Source=SRV");
        c->Execute({"SET NOCOUNT ON", {}});
        c->BeginTrans();
        QVERIFY(c->InTransaction());
        c->Execute({"UPDATE t SET a = :A WHERE b = :B", {5, QVariant()}});
        // The refused begin leaves the first transaction open, so the commit that follows still
        // succeeds.
        QCOMPARE(ErrorOf([&] { c->BeginTrans(); }), QStringLiteral("The connection is already in a transaction."));
        c->CommitTrans();
        QCOMPARE(ErrorOf([&] { c->CommitTrans(); }), QStringLiteral("No transaction is active."));
        c->BeginTrans();
        c->RollbackTrans();
        c->BeginTrans();
        c->Close(); // an open transaction is rolled back first
        QVERIFY(!c->InTransaction());
        c->Execute({"SELECT 1", {}}); // opens again by itself
        c->SetConnectionString("Initial Catalog=Master;Data Source=SRV"); // closes
        c->Execute({"SELECT 2", {}});
        // Statements inside a transaction carry the [tran] mark, and parameters follow in braces
        // with a null shown as NULL. The refused begin and commit leave no entry, because they
        // never reach the server. Changing the connection string adds only "close"; "open Master"
        // appears when the next statement needs the connection.
        QCOMPARE(server.Trace(), QStringList({"open Shop", "SET NOCOUNT ON", "begin",
                                              "[tran] UPDATE t SET a = :A WHERE b = :B {5, NULL}", "commit", "begin",
                                              "rollback", "begin", "rollback", "close", "open Shop", "SELECT 1",
                                              "close", "open Master", "SELECT 2"}));
        // Index 3 is the UPDATE, after the open, SET NOCOUNT ON and begin. The event keeps the
        // values themselves, not only their text form.
        QCOMPARE(server.Events()[3].Parameters, QVariantList({5, QVariant()}));
    }

    void injectedFailures()
    {
        FakeServer server;
        auto c = CreateConnection("Initial Catalog=Shop");
        c->Execute({"one", {}});
        // The 2 lands on "three": "two" still succeeds, although it is the second statement of the
        // whole test.
        server.FailAt(2, "Transaction (Process ID 52) was deadlocked", 1205);
        c->Execute({"two", {}});
        QCOMPARE(ErrorOf([&] { c->Execute({"three", {}}); }),
                 QStringLiteral("Transaction (Process ID 52) was deadlocked"));
        // The failure is used up by one statement, and the connection stays usable after it.
        c->Execute({"four", {}});
        // The failed statement is listed too, since it was sent before the error came back.
        QCOMPARE(server.Statements(), QStringList({"one", "two", "three", "four"}));

        // The connection has to be closed here, or the next Execute would not open it and the
        // failure set up below would not be met.
        c->Close();
        server.FailOpen("Login failed for user 'sa'.");
        QCOMPARE(ErrorOf([&] { c->Execute({"five", {}}); }), QStringLiteral("Login failed for user 'sa'."));
        QVERIFY(!c->Connected());
    }

    void exclusiveOpen()
    {
        FakeServer server;
        auto c = CreateConnection("Initial Catalog=Shop");
        c->SetExclusive(true);
        c->SetIsolation(IsolationLevel::Serializable);
        // Another session makes the exclusive open fail only after the connection was made, so the
        // trace shows an open followed by a close.
        server.SetOtherSessions(1);
        QCOMPARE(ErrorOf([&] { c->Open(); }),
                 QStringLiteral("Can't open database Exclusively. Close other connections please."));
        QVERIFY(!c->Connected());
        server.SetOtherSessions(0);
        // BeginTrans opens the connection by itself, again exclusively, now that no other session
        // is left.
        c->BeginTrans();
        QVERIFY(c->InTransaction());
        QCOMPARE(server.Trace(), QStringList({"open exclusive Shop", "close", "open exclusive Shop", "begin"}));
    }

    void willExecuteHookRunsBeforeEveryStatement()
    {
        FakeServer server;
        auto c = CreateConnection();
        QStringList seen;
        // The hook gets the connection and may change its settings just before the statement runs.
        // Both paths below must call it: Execute on this thread and DoSQL on the worker.
        c->SetWillExecute([&](Connection &conn, const SqlCommand &cmd) {
            conn.SetCommandTimeout(3600000);
            conn.SetConnectionTimeout(3600000);
            seen << cmd.Text;
        });
        c->SetCommandTimeout(0);
        c->Execute({"a", {}});
        TSqlThread::DoSQL(*c, {"b", {}});
        QCOMPARE(seen, QStringList({"a", "b"}));
        // The hook's value has replaced the 0 set above and stays in force after the statement.
        QCOMPARE(c->CommandTimeout(), 3600000);
        QCOMPARE(c->ConnectionTimeout(), 3600000);
    }

    void factory()
    {
        {
            FakeServer server;
            QVERIFY(dynamic_cast<FakeConnection *>(CreateConnection().get()));
            // The newest server takes over while it lives. Only inner has a rule for "x"; the
            // outer one would answer with no result set, so a count of 1 shows which server
            // replied.
            FakeServer inner;
            inner.On("x").Returns("V", {{1}});
            QCOMPARE(CreateConnection()->Execute({"x", {}}).ResultSets.size(), 1);
        }
        // Both servers are gone at the end of the block, and the factory is back to real ODBC
        // connections.
        QVERIFY(dynamic_cast<OdbcConnection *>(CreateConnection().get()));
    }

    void workerRunsWhileCallerProcessesEvents()
    {
        FakeServer server;
        // Holds() keeps the statement running until Release() is called, which stands for a slow
        // query without any real delay.
        server.On("WAITFOR DELAY '00:10'").Holds().Returns("Done", {{1}});
        auto c = CreateConnection();
        QThread *executing = nullptr;
        c->SetWillExecute([&](Connection &, const SqlCommand &) { executing = QThread::currentThread(); });
        // Only the caller's event loop can run this timer, and only it lets the statement end.
        bool fired = false;
        QTimer::singleShot(0, this, [&] {
            fired = true;
            server.Release();
        });
        ExecResult r = TSqlThread::DoSQL(*c, {"WAITFOR DELAY '00:10'", {}});
        QVERIFY(fired);
        QCOMPARE(r.ResultSets.size(), 1);
        // The hook ran on the worker, so the thread it noted must differ from the one that called
        // DoSQL.
        QVERIFY(executing && executing != QThread::currentThread());
        QVERIFY(!TSqlThread::Running());
    }

    void oneWorkerForTheConnectionsLife()
    {
        FakeServer server;
        auto a = CreateConnection();
        auto b = CreateConnection();
        QList<std::thread::id> onA, onB;
        // The hook runs on the thread that executes the statement, which makes it a probe for the
        // worker's identity.
        a->SetWillExecute([&](Connection &, const SqlCommand &) { onA << std::this_thread::get_id(); });
        b->SetWillExecute([&](Connection &, const SqlCommand &) { onB << std::this_thread::get_id(); });
        for (const char *s : {"a1", "a2", "a3"})
            TSqlThread::DoSQL(*a, {s, {}});
        TSqlThread::DoSQL(*b, {"b1", {}});
        TSqlThread::DoSQL(*a, {"a4", {}});
        // Guards the [0] accesses below, which need at least one entry.
        QVERIFY(!onA.isEmpty() && !onB.isEmpty());
        // Every statement on the same thread.
        QCOMPARE(onA.size(), 4);
        QCOMPARE(onA.count(onA[0]), 4);
        QVERIFY(onA[0] != std::this_thread::get_id());
        // Both connections are still alive here, so their workers exist side by side. Once a
        // thread has ended its id may be given to a new one, and the comparison would prove
        // nothing.
        QVERIFY(onB[0] != onA[0]);
        // The worker ends with its connection; the other goes on.
        a.reset();
        TSqlThread::DoSQL(*b, {"b2", {}});
        QCOMPARE(onB.size(), 2);
        QCOMPARE(onB.count(onB[0]), 2);
        QCOMPARE(server.Statements(), QStringList({"a1", "a2", "a3", "b1", "a4", "b2"}));
    }

    void workerErrorRaisedOnCallersThread()
    {
        FakeServer server;
        server.On("bad").Fails("Incorrect syntax near 'bad'.", 102);
        auto c = CreateConnection();
        // The error arises on the worker but must arrive here as the same EDbError, with message
        // and native code intact.
        try {
            TSqlThread::DoSQL(*c, {"bad", {}});
            QFAIL("no error");
        } catch (const EDbError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Incorrect syntax near 'bad'."));
            QCOMPARE(e.NativeError(), 102);
        }
    }

    void stopCancelsTheRunningStatement()
    {
        FakeServer server;
        server.On("long").Holds();
        auto c = CreateConnection();
        c->Execute({"before", {}});
        // Stop once the statement is held on the server.
        QTimer poll;
        bool stopped = false;
        connect(&poll, &QTimer::timeout, this, [&] {
            // Stopping before the statement was sent would take the other path, tested at the end,
            // where it never reaches the server. The flag limits Stop() to one call, as the timer
            // keeps firing during the wait.
            if (!stopped && server.Statements().contains("long")) {
                stopped = true;
                TSqlThread::Stop();
            }
        });
        poll.start(1);
        try {
            TSqlThread::DoSQL(*c, {"long", {}});
            QFAIL("not cancelled");
        } catch (const EDbError &e) {
            QVERIFY(e.IsCancelled());
        }
        // The name after "open" is blank because the connection was created without a string,
        // hence without a catalog.
        QCOMPARE(server.Trace(), QStringList({"open ", "before", "long", "cancel"}));
        poll.stop();
        TSqlThread::Stop(); // nothing running: nothing happens
        QCOMPARE(server.Trace().size(), 4);

        // A cancel before the statement starts keeps it from being sent, once.
        c->Cancel();
        // The cancel is used up by this one statement; "after" runs normally.
        QCOMPARE(ErrorOf([&] { c->Execute({"skipped", {}}); }), QStringLiteral("Operation canceled"));
        c->Execute({"after", {}});
        QCOMPARE(server.Statements(), QStringList({"before", "long", "after"}));
    }

    void oneStatementAtATime()
    {
        // A statement started from an event handler during a wait runs only
        // after the first one has finished.
        FakeServer server;
        server.On("first").Holds();
        auto a = CreateConnection();
        auto b = CreateConnection();
        QStringList finished;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!server.Statements().contains("first"))
                return; // the first worker holds the lock once its statement is sent
            // The nested DoSQL below processes events too. A timer still running would enter this
            // handler again and start "second" once more.
            poll.stop();
            // The release must be queued, not called: it then happens inside the nested wait, when
            // "second" has already been requested while "first" is still running.
            QTimer::singleShot(0, this, [&] { server.Release(); });
            TSqlThread::DoSQL(*b, {"second", {}});
            finished << "second";
        });
        poll.start(1);
        TSqlThread::DoSQL(*a, {"first", {}});
        finished << "first";
        QCOMPARE(server.Statements(), QStringList({"first", "second"}));
        // The nested call sits on top of the outer one on the stack. It has to return before the
        // outer DoSQL can, so "second" is noted first although "first" ran first.
        QCOMPARE(finished, QStringList({"second", "first"}));
    }

    void odbcFailureKeepsThePasswordOut()
    {
        OdbcConnection c;
        // The piece "pw" has no equals sign and is no pair; the masked text must keep it as it
        // stands.
        c.SetConnectionString("Provider=SQLOLEDB.1;Password=Sekret;pw;User ID=sa;Initial Catalog=Shop;"
                              "Data Source=127.0.0.1,1;Connect Timeout=2");
        QCOMPARE(c.DisplayConnectionString(), QStringLiteral("Provider=SQLOLEDB.1;Password=***;pw;User ID=sa;"
                                                             "Initial Catalog=Shop;Data Source=127.0.0.1,1;Connect Timeout=2"));
        // Opening is expected to fail, whether the driver is absent or the server does not answer.
        // The checks therefore look only at what holds for either error: there is one, it lacks
        // the password, and it starts with no bracketed prefix.
        const QString error = ErrorOf([&] { c.Open(); });
        QVERIFY2(error != QLatin1String("<no error>"), qPrintable(error));
        QVERIFY2(!error.contains("Sekret"), qPrintable(error));
        QVERIFY2(!error.startsWith('['), qPrintable(error));
        QVERIFY(!c.Connected());
    }

    void stripDriverPrefixes_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("freetds") << "[FreeTDS][SQL Server]Invalid object name 'x'." << "Invalid object name 'x'.";
        QTest::newRow("unixodbc") << "[unixODBC][FreeTDS][SQL Server]Unable to connect to data source"
                                  << "Unable to connect to data source";
        QTest::newRow("microsoft") << "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Login failed for user 'sa'."
                                   << "Login failed for user 'sa'.";
        // Only bracketed groups at the very start are dropped. Brackets after other text belong to
        // the message, often as a quoted name.
        QTest::newRow("brackets later stay") << "Invalid column name '[x]'." << "Invalid column name '[x]'.";
    }
    void stripDriverPrefixes()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(OdbcConnection::StripDriverPrefixes(in), out);
    }
};

// Starts a core application without a GUI. The worker tests need it for the event loop and the
// timers.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
