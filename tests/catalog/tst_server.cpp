// The SQL Server item's statements and server questions, against the fake
// server: what is sent, on which connection, and what the log keeps.
#include "db/dberror.h"
#include "db/fakeconnection.h"
#include "model/database.h"
#include "model/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using db::FakeServer;

namespace {

// Checks the server item by comparing three records of the same work: the statements the fake
// server received, the trace of connections opened and closed, and the item's own log. A test
// scripts the fake's answers first, then makes an item from this connection string and calls it.
// Plain statements run on the item's own database, which is opened at the first one, while
// questions about the database itself and its removal go through Master. Server errors reach the
// caller as exceptions after they were logged, whereas errors in script commands are logged and
// reported by the return value.
const QString kShop = QStringLiteral(
    "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Password=s3cr'et;Initial Catalog=Shop;"
    "Data Source=127.0.0.1,1433");

// Flattens the log to one string per record, the command text and the state joined by "|", so that
// text, result and order are compared in one go. A record without a state ends in "|".
QStringList logRecords(const TZemra_Database &ADb)
{
    QStringList r;
    for (int i = 0; i < ADb.SQLSaver().Count(); ++i)
        r << ADb.SQLSaver().Items(i)->CommandText() + u'|' + ADb.SQLSaver().Items(i)->StateText();
    return r;
}

} // namespace

// The clock functions the log uses live in one environment shared by the whole process. It is
// saved before a test and put back after it, so a replaced clock cannot leak into other tests.
class TestServer : public QObject
{
    Q_OBJECT
    db::TSQLSaverEnvironment saved;

private slots:
    // QtTest calls this before each test function and each data row. Fixed clock values keep the
    // log independent of the time of the run.
    void init()
    {
        saved = db::SQLSaverEnvironment();
        db::SQLSaverEnvironment().TickCount = [] { return qint64(0); };
        db::SQLSaverEnvironment().TimeText = [] { return QStringLiteral("t"); };
    }
    void cleanup() { db::SQLSaverEnvironment() = saved; }

    // The base class has no connection behind it, so each call must return its empty value, false,
    // null or an empty string, without throwing and without a statement reaching the fake.
    void abstractRootHasNoServer()
    {
        FakeServer server;
        TZemra_Database d(QStringLiteral("Shop"), QStringLiteral("SRV"), QString(), QString());
        QVERIFY(!d.GetSQLResult(QStringLiteral("select 1")));
        QCOMPARE(d.GetSQLResult(QStringList{QStringLiteral("a")}, QStringLiteral("select 1")), QVariantList());
        QVERIFY(!d.DoSQL(QStringLiteral("select 1")));
        QVERIFY(!d.DoSQL(QStringLiteral("select 1"), {1}));
        QVERIFY(!d.Exists());
        QVERIFY(!d.Drop());
        QCOMPARE(d.GenNewDatabaseName(QString()), QString());
        QCOMPARE(server.Statements(), QStringList());
    }

    void queriesAndLog()
    {
        FakeServer server;
        server.On("select a = 1 select b = 2").Returns("a", {{1}}).Returns("b", {{2}, {3}});
        server.On("select x where y = :Y").Returns("x, z", {{"first", 7}});
        server.On("bad query").Fails("Invalid object name 'nowhere'.", 208);
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);

        std::unique_ptr<db::DataSet> ds = d->GetSQLResult(QStringLiteral("select a = 1 select b = 2"));
        QVERIFY(ds);
        // The statement answers with two result sets, "a" with one row and "b" with two. The
        // caller gets the last one, hence field "b" and two rows.
        QCOMPARE(ds->FieldNames(), QStringList{"b"});
        QCOMPARE(ds->RecordCount(), 2);
        // Values come back in the order of the names asked for, not of the fields: from x =
        // "first" and z = 7 the call gives 7, an invalid value for the unknown field, then
        // "first".
        QCOMPARE(d->GetSQLResult({"z", "missing", "x"}, QStringLiteral("select x where y = :Y"), {"v"}),
                 QVariantList({qlonglong(7), QVariant(), "first"}));
        // The exception is caught by hand because its message is checked as well as its type.
        try {
            d->GetSQLResult(QStringLiteral("bad query"));
            QFAIL("no error");
        } catch (const db::EDbError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid object name 'nowhere'."));
        }
        // The log keeps each statement with a line break added. The failed query has its record
        // too, with the server's message in the state.
        QCOMPARE(logRecords(*d), QStringList({"select a = 1 select b = 2\r\n|Executed",
                                              "select x where y = :Y\r\n|Executed",
                                              "bad query\r\n|Error(Invalid object name 'nowhere'.)"}));
        // Opening the connection is event 0 and the first query event 1, so the query with a
        // parameter is event 2.
        QCOMPARE(server.Events()[2].Parameters, QVariantList{"v"});
        // The connection string holds a password, which must not turn up in the log text.
        QVERIFY(!d->SQLSaver().Text().contains(QStringLiteral("s3cr")));
    }

    void batchWithParameters()
    {
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        // Values are matched to the markers by position: 1 to :A, "x" to :B, null to :C. They get
        // a log record of their own ahead of the statement; null shows there as empty brackets but
        // reaches the server as NULL.
        QVERIFY(d->DoSQL(QStringLiteral("UPDATE t SET a = :A, b = :B, c = :C"), {1, "x", QVariant()}));
        // A colon inside a string literal is no marker, and an empty value list writes no
        // parameter record.
        QVERIFY(d->DoSQL(QStringLiteral("select ':not a marker'"), {}));
        QCOMPARE(logRecords(*d), QStringList({"-- Parameters:  :A=[1], :B=[x], :C=[]\r\n|",
                                              "UPDATE t SET a = :A, b = :B, c = :C\r\n|Executed",
                                              "select ':not a marker'\r\n|Executed"}));
        QCOMPARE(server.Trace(), QStringList({"open Shop", "UPDATE t SET a = :A, b = :B, c = :C {1, x, NULL}",
                                              "select ':not a marker'"}));
    }

    void scripts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("last batch without Go") << "A\r\nGo\r\nB\r\nC" << QStringList{"A", "B\r\nC"};
        QTest::newRow("only Go lines") << "Go\r\n go \r\nGO" << QStringList{};
        // A separator must stand alone on its line apart from blanks. With a comment behind it the
        // line is ordinary text and the script stays one batch.
        QTest::newRow("Go with a comment is sent") << "A\r\nGo -- end\r\nB" << QStringList{"A\r\nGo -- end\r\nB"};
    }
    void scripts()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, sent);
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        QVERIFY(d->DoSQL(script));
        QCOMPARE(server.Statements(), sent);
    }

    void failingBatchEndsTheScript()
    {
        FakeServer server;
        server.On("B").Fails("Incorrect syntax near 'B'.", 102);
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        // The batches go out one by one, so A has already run when B fails, and nothing undoes it;
        // C is not sent.
        QVERIFY_THROWS_EXCEPTION(db::EDbError, d->DoSQL(QStringLiteral("A\r\nGo\r\nB\r\nGo\r\nC")));
        QCOMPARE(server.Statements(), QStringList({"A", "B"}));
        QCOMPARE(logRecords(*d).last(), QStringLiteral("B\r\n|Error(Incorrect syntax near 'B'.)"));
    }

    void commandLines()
    {
        QTemporaryDir dir;
        const QString inc = dir.filePath(QStringLiteral("part.sql"));
        {
            // The inner block closes the file at its end, so the content is on disk before the
            // script reads it.
            QFile f(inc);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("X1\r\nGo\r\nX2\r\n");
        }
        // A bare name is taken from the program's folder.
        const QString bare = QStringLiteral("zemra_tst_server_include.Sql");
        const QString inProgramFolder = QDir(QCoreApplication::applicationDirPath()).filePath(bare);
        {
            QFile f(inProgramFolder);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("P1");
        }
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        const QString script = QStringLiteral("A\r\n--<Command> Include ") + inc
                               + QStringLiteral("\r\n--<command>AddToSnapshot missing.sql\r\nB\r\nGo\r\n")
                               + QStringLiteral("  --<Command> include ") + bare + QStringLiteral("\r\nC");
        const bool ok = d->DoUserScript(script);
        // Removed before the result is checked, because a failing QVERIFY leaves the function at
        // once and the file would stay in the program's folder.
        QFile::remove(inProgramFolder);
        QVERIFY(ok);
        // An included file is put in place of its command and then split like the rest. The Go
        // inside the first file ends the batch after X1, X2 joins the following B, and P1 joins C.
        // The missing file adds no text and does not stop the script.
        QCOMPARE(server.Statements(), QStringList({"A\r\nX1", "X2\r\nB", "P1\r\nC"}));
        const QStringList log = logRecords(*d);
        QCOMPARE(log[0], QStringLiteral("--<Command> Include ") + inc + QStringLiteral("\r\n|"));
        QCOMPARE(log[1], QStringLiteral("--<command>AddToSnapshot missing.sql\r\n|Error(File \"missing.sql\" not found.)"));
        // Index 4 follows two command records and two batches. The record drops the blanks before
        // the command but keeps its spelling, although commands are recognised in any case.
        QCOMPARE(log[4], QStringLiteral("--<Command> include ") + bare + QStringLiteral("\r\n|Executed"));
    }

    void includeOfItselfStops()
    {
        // A file that includes itself would grow the script for ever.
        QTemporaryDir dir;
        const QString self = dir.filePath(QStringLiteral("self.sql"));
        {
            QFile f(self);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("X\r\n--<Command> Include " + self + "\r\n").toUtf8());
        }
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        QVERIFY(!d->DoUserScript(QStringLiteral("--<Command> Include ") + self + QStringLiteral("\r\nGo")));
        // Each round adds another X and another include ahead of the closing Go, so that Go is
        // never reached and no full batch comes together.
        QVERIFY(server.Statements().size() <= 1);
        QVERIFY(logRecords(*d).last().endsWith(
            QStringLiteral("|Error(More than 1000 files included in one script: an include repeats itself.)")));
        // The next script starts counting afresh.
        QVERIFY(d->DoUserScript(QStringLiteral("A")));
    }

    void unknownCommandStops()
    {
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        // A batch completed before the unknown command has already been sent; the text after the
        // command has not, and the call returns false.
        QVERIFY(!d->DoUserScript(QStringLiteral("A\r\nGo\r\n--<Command> Format C:\r\nB")));
        QCOMPARE(server.Statements(), QStringList{"A"});
        // An Include without a file name is only logged as an error: unlike an unknown command it
        // leaves the result true.
        QVERIFY(d->DoUserScript(QStringLiteral("--<Command> Include")));
        QCOMPARE(logRecords(*d).last(), QStringLiteral("--<Command> Include\r\n|Error(File name is empty.)"));
    }

    void existsAsksMaster_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("exists");
        QTest::newRow("present") << 1 << true;
        QTest::newRow("absent") << 0 << false;
    }
    void existsAsksMaster()
    {
        QFETCH(int, rows);
        QFETCH(bool, exists);
        FakeServer server;
        QList<QVariantList> r;
        for (int i = 0; i < rows; ++i)
            r << QVariantList{"O'Brien"};
        server.On("SELECT * FROM master.dbo.sysdatabases WHERE name = N'O''Brien'").Returns("name", r);
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        // The new name contains a quote, which has to be doubled inside the N'...' literal. The
        // question uses the item's name, not the catalog of the connection string.
        d->SetName(QStringLiteral("O'Brien"));
        QCOMPARE(d->Exists(), exists);
        // The question gets a connection to Master of its own, closed right after it, since the
        // database asked about may not exist. The log record still lands with this item.
        QCOMPARE(server.Trace(), QStringList({"open Master", "SELECT * FROM master.dbo.sysdatabases WHERE name = N'O''Brien'",
                                              "close"}));
        QCOMPARE(logRecords(*d),
                 QStringList{"SELECT * FROM master.dbo.sysdatabases WHERE name = N'O''Brien'\r\n|Executed"});
    }

    void inUse()
    {
        FakeServer server;
        server.OnMatch("^SELECT \\* FROM master").Returns("name", {{"Shop"}});
        server.OnMatch("^exec sp_MSdbuseraccess").Returns("Collation", {{"Latin1_General_CI_AS"}});
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        // With one row for the existence question and one for the access procedure the answer is
        // true; the access procedure is the last statement sent.
        QVERIFY(d->InUse());
        QCOMPARE(server.Statements().last(), QStringLiteral("exec sp_MSdbuseraccess N'db', N'Shop'"));
    }

    void versionIsCachedAndNamesProposed()
    {
        FakeServer server;
        server.OnContains("Select Res = @Ver").Returns("Res", {{"15"}});
        server.OnContains("@NewName").Returns("Name", {{"T_1"}});
        server.OnContains("SELECT Name = @Name").Returns("Name", {{"Shop_2"}});
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        QCOMPARE(d->DBVersion(), QStringLiteral("15"));
        // The second call is answered from memory: four calls in this test lead to only three
        // statements.
        QCOMPARE(d->DBVersion(), QStringLiteral("15"));
        QCOMPARE(d->GenNewDatabaseName(QString()), QStringLiteral("Shop_2"));
        QCOMPARE(d->GetNewObjectName(QStringLiteral("dbo"), QStringLiteral("it's")), QStringLiteral("T_1"));
        const QStringList sent = server.Statements();
        QCOMPARE(sent.size(), 3);
        // The version is what stands between the first hyphen and the next full stop, trimmed: a
        // text with "- 15.0" in it gives 15.
        QCOMPARE(sent[0], QStringLiteral(" Declare @Ver nvarchar(4000)\r\n Select @Ver = @@Version\r\n"
                                         " Select @Ver = Substring(@Ver, CharIndex('-', @Ver, 1)+1, 4000)\r\n"
                                         " Select @Ver = Substring(@Ver, 1, CharIndex('.', @Ver)-1)\r\n"
                                         " Select @Ver = LTrim(RTrim(@Ver))\r\n Select Res = @Ver\r\n"));
        // An empty argument makes the item's own name the base. With Shop and Shop_1 taken, the
        // loop tries Shop_1, then Shop_2, and ends there. @Id is reset in each round because a
        // SELECT that finds no row leaves the variable unchanged. The loop gives up after 100
        // rounds.
        QCOMPARE(sent[1], QStringLiteral("DECLARE @Name sysname, @bName sysname, @I INT, @Id INT\r\n"
                                         "SELECT @I = 0, @Id = NULL, @bName = 'Shop', @Name = @bName\r\n\r\n"
                                         "SELECT @Id = dbid FROM master.dbo.sysdatabases\r\nWHERE name = @Name\r\n\r\n"
                                         "WHILE @Id IS NOT NULL AND @I < 100 BEGIN\r\n"
                                         "  SELECT @I = @I+1, @Id = NULL\r\n"
                                         "  SELECT @Name = @bName+ '_'+ CAST(@I AS NVARCHAR(20))\r\n"
                                         "  SELECT @Id = dbid FROM master.dbo.sysdatabases\r\n"
                                         "  WHERE name = @Name\r\nEND\r\nSELECT Name = @Name\r\n"));
        // The same search for an object of a schema, here without an upper limit. The plain name
        // is returned when it is free, otherwise the name with the first free number behind it.
        QCOMPARE(sent[2], QStringLiteral(" declare @idx int, @Owner sysname, @Name sysname, @NewName nvarchar(520)"
                                         " set @Owner = N'dbo' set @Name = N'it''s'"
                                         " set @NewName = QuoteName(@Owner) + '.' + QuoteName(@Name) set @idx = 0"
                                         " while(isNull(object_id(@NewName),0) <> 0)"
                                         "   select @idx = @idx + 1, @NewName = QuoteName(@Owner) + '.' + QuoteName(@Name + '_' + Cast(@idx as varchar(40)))"
                                         " if (@idx = 0) select Name = @Name"
                                         " else select Name = @Name + '_' + Cast(@idx as varchar(40))"));
    }

    void createAndDropTexts()
    {
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        d->SetName(QStringLiteral("Sh]op"));
        d->AddNew<TZemra_Table>()->SetSchema(QStringLiteral("sales"));
        d->AddNew<TZemra_Table>()->SetSchema(QStringLiteral("dbo"));
        d->AddNew<TZemra_Table>()->SetSchema(QStringLiteral("sales"));
        d->AddNew<TZemra_Table>()->SetSchema(QString());
        // Four tables give two user statements: a schema counts once, in the order it was first
        // met, and an empty one is passed over.
        QCOMPARE(d->SQL_Create(),
                 QStringLiteral(" CREATE DATABASE [Sh]]op] COLLATE SQL_Latin1_General_CP1256_CI_AS\r\nGo\r\n"
                                " if not exists (select * from dbo.sysusers where name = N'sales')"
                                "   EXEC sp_grantdbaccess N'sales'\r\nGo\r\n"
                                " if not exists (select * from dbo.sysusers where name = N'dbo')"
                                "   EXEC sp_grantdbaccess N'dbo'\r\nGo\r\n"));
        d->SetSQL_Drop(QStringLiteral("-- before\r\n"));
        // The text set beforehand goes in front of the built statement. The closing bracket is
        // doubled only inside the brackets; in the string literal the name stays as it is.
        QCOMPARE(d->SQL_Drop(), QStringLiteral("-- before\r\nIF EXISTS (SELECT name FROM master.dbo.sysdatabases "
                                               "WHERE name = N'Sh]op')\r\n  DROP DATABASE [Sh]]op]\r\n"));
        // A collation that is no plain name cannot change the statement.
        d->SetCollation(QStringLiteral("x; drop table t"));
        QVERIFY(d->SQL_Create().startsWith(QStringLiteral(" CREATE DATABASE [Sh]]op] COLLATE [x; drop table t]\r\n")));
    }

    void dropRunsOnMaster()
    {
        FakeServer server;
        server.OnContains("DROP DATABASE").Fails("Cannot drop database \"Shop\" because it is currently in use.", 3702);
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        QVERIFY_THROWS_EXCEPTION(db::EDbError, d->Drop());
        // SQL Server refuses to drop a database that is in use, and a connection to Shop would
        // itself be such a use. The first event, the opening, must therefore name Master.
        QCOMPARE(server.Events()[0].Database, QStringLiteral("Master"));
        QVERIFY(logRecords(*d).last().endsWith(
            QStringLiteral("|Error(Cannot drop database \"Shop\" because it is currently in use.)")));
    }

    void settersCloseTheConnection()
    {
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        d->DoSQL(QStringLiteral("select 1"), {});
        QVERIFY(d->Connection().Connected());
        // An open connection would keep talking to the old server, so the setter closes it; the
        // next statement opens it again with the new string.
        d->SetServer(QStringLiteral("OTHER"));
        QVERIFY(!d->Connection().Connected());
        d->DoSQL(QStringLiteral("select 2"), {});
        QCOMPARE(d->Connection().ConnectionString(), d->ConnectionString());
        QVERIFY(d->ConnectionString().contains(QStringLiteral("Data Source=OTHER")));
        // The trace names only the database, so both openings look alike; the change of server
        // shows only in the connection string checked above.
        QCOMPARE(server.Trace(), QStringList({"open Shop", "select 1", "close", "open Shop", "select 2"}));
    }

    void willExecuteRaisesTimeouts()
    {
        FakeServer server;
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        QCOMPARE(d->Connection().CommandTimeout(), 0);
        d->InstallWillExecute();
        d->DoSQL(QStringLiteral("select 1"), {});
        // Both limits are read after a statement has run, since the installed handler acts on
        // execution.
        QCOMPARE(d->Connection().CommandTimeout(), 3600000);
        QCOMPARE(d->Connection().ConnectionTimeout(), 3600000);
    }
};

// This macro also creates the application object that applicationDirPath() needs in
// commandLines().
QTEST_MAIN(TestServer)
#include "tst_server.moc"
