// Creating a database from a tree, against the fake server.
#include "support/trees.h"
#include "update/makedatabase.h"

#include "db/fakeconnection.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

// Builds small databases in memory, runs Make or MakeOn on them, and compares what the fake server
// recorded with the expected text. The server is never passed to the code under test, so each test
// keeps a local FakeServer alive for the whole run and reads its Statements and Trace afterwards.
// Replies or refusals have to be set up before the call. Two tests also take an ItemState text
// before and after the run, to show that creation leaves the item's own connection data as it was.
class TestMake : public QObject
{
    Q_OBJECT
private slots:
    void createsAndFills();
    void refusesAnExistingDatabase();
    void commandLineInTextIsMade();
    void itemStateRestored_data();
    void itemStateRestored();
    void makeOnTheNamedDatabase();
};

void TestMake::createsAndFills()
{
    FakeServer server;
    auto db = NewDatabase(QStringLiteral("Shop"));
    db->SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S"));
    TZemra_Table *t = AddTable(db.get(), QStringLiteral("Orders"));
    TZemra_Column *id = AddColumn(t, QStringLiteral("Id"), s_dt_Int, 0, true);
    // The owner shows up twice in the expected statements: in the sysusers block that grants
    // access, and in the name of the created table.
    t->SetSchema(QStringLiteral("sales"));
    TZemra_Procedure *p = AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS SELECT 1"));
    // Only this option is set on the procedure. That is why the expected list has
    // QUOTED_IDENTIFIER ON but ANSI_NULLS OFF before its text, and both turned round again after
    // it.
    p->SetQuotedIdentifier(true);
    // The key's text is a marker that has to arrive unchanged. It is expected after the procedure,
    // with its after-create text directly behind it.
    AddForeignKey(db.get(), QStringLiteral("FK"), t, {id}, t, {id}, QStringLiteral("ALTER TABLE x ADD FK"))
        ->SetSQL_AfterCreate(QStringLiteral("-- fk after"));
    QStringList shown;
    QVERIFY(Make(*db, {[&](const QString &m) { shown << m; }}));
    QCOMPARE(shown, QStringList());
    QStringList sent;
    // Trimming ignores blank space around a statement, while line breaks and indents inside it
    // still have to match.
    for (const QString &s : server.Statements())
        sent << s.trimmed();
    // The whole list is compared, so an extra, missing or reordered statement fails: existence
    // question, database, users, table, procedure, foreign key.
    QCOMPARE(sent, QStringList({"SELECT * FROM master.dbo.sysdatabases WHERE name = N'Shop'",
                                "CREATE DATABASE [Shop] COLLATE SQL_Latin1_General_CP1256_CI_AS",
                                "Use [Shop]\r\n"
                                " if not exists (select * from [Shop].dbo.sysusers where name = N'sales')\r\n"
                                " begin\r\n   EXEC sp_grantdbaccess N'sales'\r\n end\r\n"
                                " if not exists (select * from [Shop].dbo.sysusers where name = N'dbo')\r\n"
                                " begin\r\n   EXEC sp_grantdbaccess N'dbo'\r\n end",
                                "CREATE TABLE [sales].[Orders]\r\n(   [Id] Int NOT NULL\r\n)",
                                "SET QUOTED_IDENTIFIER ON", "SET ANSI_NULLS OFF", "CREATE PROCEDURE P AS SELECT 1",
                                "SET QUOTED_IDENTIFIER OFF", "SET ANSI_NULLS ON", "ALTER TABLE x ADD FK",
                                "-- fk after"}));
    // The statements reach the master database first, then the new one.
    QStringList opens = server.Trace().filter(QRegularExpression(QStringLiteral("^open")));
    // Only the first and last openings are fixed; others in between would pass.
    QCOMPARE(opens.first(), QStringLiteral("open Master"));
    QCOMPARE(opens.last(), QStringLiteral("open Shop"));
    QCOMPARE(db->Name(), QStringLiteral("Shop"));
}

void TestMake::refusesAnExistingDatabase()
{
    FakeServer server;
    // One returned row is what makes the database count as existing. Without such a reply, as in
    // createsAndFills, the creation goes on.
    server.OnContains("FROM master.dbo.sysdatabases WHERE name = N'Shop'").Returns("name", {{"Shop"}});
    auto db = NewDatabase(QStringLiteral("Shop"));
    AddTable(db.get(), QStringLiteral("Orders"));
    QStringList shown;
    QVERIFY(!Make(*db, {[&](const QString &m) { shown << m; }}));
    QCOMPARE(shown, QStringList{Zemra_DatabaseExists});
    // The single statement is the existence question, so nothing was created or changed after the
    // refusal.
    QCOMPARE(server.Statements().size(), 1);
}

// A command line in an object's text is part of the object, never a
// command: the object is made with it and the creation goes on.
void TestMake::commandLineInTextIsMade()
{
    FakeServer server;
    auto db = NewDatabase(QStringLiteral("Shop"));
    db->SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S"));
    AddProcedure(db.get(), QStringLiteral("P"), QStringLiteral("CREATE PROCEDURE P AS\r\n--<Command> Frobnicate\r\nSELECT 1"));
    // A second procedure after P shows that the creation did not stop at the command line.
    AddProcedure(db.get(), QStringLiteral("Q"), QStringLiteral("CREATE PROCEDURE Q AS SELECT 2"));
    QStringList shown;
    QVERIFY(Make(*db, {[&](const QString &m) { shown << m; }}));
    QCOMPARE(shown, QStringList{});
    const QStringList sent = server.Statements();
    // QStringList::contains compares whole entries, so P has to be sent as one statement with all
    // three lines intact.
    QVERIFY(sent.contains(QStringLiteral("CREATE PROCEDURE P AS\r\n--<Command> Frobnicate\r\nSELECT 1")));
    QVERIFY(!sent.filter(QStringLiteral("CREATE PROCEDURE Q")).isEmpty());
}

// The item's own name, server, credentials and connection string, as one text.
static QString ItemState(const TZemra_SQLServer &AItem)
{
    return QStringList{AItem.Name(), AItem.Server(), AItem.UserId(), AItem.Password(), AItem.ConnectionString()}
        .join(QStringLiteral(" | "));
}

void TestMake::itemStateRestored_data()
{
    QTest::addColumn<QString>("failing"); // a statement piece the server refuses; empty: none
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("made");
    QTest::newRow("success") << "" << false << true;
    QTest::newRow("exists") << "" << true << false;
    // The two refusals hit different stages: this one before the new database is there, the next
    // one after it was created, while it is being filled.
    QTest::newRow("create database fails") << "CREATE DATABASE" << false << false;
    QTest::newRow("object fails") << "CREATE TABLE" << false << false;
}

// However Make ends, the item points at its own database again.
void TestMake::itemStateRestored()
{
    QFETCH(QString, failing);
    QFETCH(bool, exists);
    QFETCH(bool, made);
    FakeServer server;
    if (exists)
        server.OnContains("FROM master.dbo.sysdatabases").Returns("name", {{"Shop"}});
    if (!failing.isEmpty())
        server.OnContains(failing).Fails("refused");
    auto db = NewDatabase(QStringLiteral("Shop"));
    db->SetServer(QStringLiteral("S"));
    db->SetUserId(QStringLiteral("u"));
    db->SetPassword(QStringLiteral("p"));
    // App=Keep has no counterpart among the fields set above, so a string rebuilt from those alone
    // would lose it and fail the last comparison.
    db->SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=p;User ID=u;Initial Catalog=Shop;Data Source=S;App=Keep"));
    // The table is needed for the "object fails" row: without it no CREATE TABLE would be sent to
    // be refused.
    AddColumn(AddTable(db.get(), QStringLiteral("Orders")), QStringLiteral("Id"), s_dt_Int);
    // Taken after the last setter and before Make, so any difference later comes from the run
    // itself.
    const QString before = ItemState(*db);
    bool result = false;
    // A failed creation may return false or throw; both count as not made, and the state is
    // checked either way.
    try {
        result = Make(*db);
    } catch (const std::exception &) {
        result = false;
    }
    QCOMPARE(result, made);
    QCOMPARE(ItemState(*db), before);
}

// The window and the command line create the database a connection string
// names: the existence question asks for that one, on its server, and the
// item keeps pointing at its own database afterwards.
void TestMake::makeOnTheNamedDatabase()
{
    FakeServer server;
    auto db = NewDatabase(QStringLiteral("Shop"));
    // The item's server S and database Shop both differ from T and ShopCopy in the string below,
    // so a value left behind in the item would show.
    db->SetServer(QStringLiteral("S"));
    AddTable(db.get(), QStringLiteral("Orders"));
    const QString before = ItemState(*db);
    QVERIFY(MakeOn(*db, QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=ShopCopy;"
                                       "Data Source=T")));
    const QStringList sent = server.Statements();
    // value() gives an empty string for a missing entry, so a list that is too short fails the
    // comparison instead of reading out of range.
    QCOMPARE(sent.value(0).trimmed(), QStringLiteral("SELECT * FROM master.dbo.sysdatabases WHERE name = N'ShopCopy'"));
    QCOMPARE(sent.value(1).trimmed(),
             QStringLiteral("CREATE DATABASE [ShopCopy] COLLATE SQL_Latin1_General_CP1256_CI_AS"));
    QStringList opens = server.Trace().filter(QRegularExpression(QStringLiteral("^open")));
    QCOMPARE(opens.last(), QStringLiteral("open ShopCopy"));
    QCOMPARE(ItemState(*db), before);
}

QTEST_GUILESS_MAIN(TestMake)
#include "tst_make.moc"
