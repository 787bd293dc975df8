// Related checkers and data checks: their statements as texts, and their
// runs against the fake server through the database item.
#include "support/trees.h"
#include "update/datachecks.h"
#include "update/relatedchecker.h"

#include "db/dberror.h"
#include "db/fakeconnection.h"

#include <QtTest>

using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;
using zemra::db::FakeServer;

namespace {

// Checks the questions asked of the server about foreign keys and unique indexes, first as
// statement texts, then as runs against a fake server that answers from rules. Tests that need a
// database build their own Shop, whose foreign key pairs two columns of Orders with two of
// Customers. Db stands first among the members because they are initialised in declaration order
// and the others are built from it. A run is judged by the returned bool, by the statements
// received, read through Executed, and by the database item's log, read through LogOf. The server
// is declared ahead of the Shop, so it outlives the tree.
struct Shop
{
    std::unique_ptr<TZemra_SQLServer> Db = NewDatabase(QStringLiteral("Shop"));
    TZemra_Table *Customers = AddTable(Db.get(), QStringLiteral("Customers"));
    TZemra_Column *Id = AddColumn(Customers, QStringLiteral("Id"), s_dt_Int, 0, true);
    TZemra_Column *Branch = AddColumn(Customers, QStringLiteral("Branch"), s_dt_Int, 0, true);
    TZemra_Table *Orders = AddTable(Db.get(), QStringLiteral("Orders"));
    TZemra_Column *CustId = AddColumn(Orders, QStringLiteral("CustId"), s_dt_Int);
    TZemra_Column *CustBranch = AddColumn(Orders, QStringLiteral("CustBranch"), s_dt_Int);
    TZemra_ForeignKey *FK = AddForeignKey(Db.get(), QStringLiteral("FK_Orders"), Orders, {CustId, CustBranch},
                                          Customers, {Id, Branch}, QStringLiteral("ALTER TABLE x ADD FK"));

    Shop() { Db->SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=Shop;Data Source=S")); }
};

// "command|error" of every log record, the command's lines joined by "/".
QStringList LogOf(const TZemra_Database &ADb)
{
    QStringList r;
    for (int i = 0; i < ADb.SQLSaver().Count(); ++i) {
        const auto *rec = ADb.SQLSaver().Items(i);
        // Trimming comes first, so line ends around the command add no slashes, while an empty
        // line inside it shows as two slashes in a row. Comment marks in the SQL bring slashes of
        // their own, which the expected texts below have to include.
        r << rec->CommandText().trimmed().split(QStringLiteral("\r\n")).join(u'/') + u'|' + rec->Error();
    }
    return r;
}

// Keeps only the first line of each trimmed statement: the long Create Procedure batch is compared
// by its header, and the trailing space of the Exec call drops out.
QStringList Executed(const FakeServer &AServer)
{
    QStringList r;
    for (const QString &s : AServer.Statements())
        r << s.trimmed().section(QStringLiteral("\r\n"), 0, 0);
    return r;
}

} // namespace

// Qt Test runs these slots in the order declared; a slot ending in _data supplies the rows for its
// namesake, which then runs once per row.
class TestChecks : public QObject
{
    Q_OBJECT
private slots:
    void statementTexts();
    void registry();
    void dataUnique_data();
    void dataUnique();
    void relateds();
    void relatedsMissing();
    void relatedsServerError();
    void existingData_data();
    void existingData();
    void constraintTables();
};

void TestChecks::statementTexts()
{
    Shop s;
    TZemra_Index *ix = AddIndex(s.Customers, QStringLiteral("UX_Id"), {s.Id, s.Branch}, QString());
    // Grouping covers the whole column list, so (1,1) and (1,2) are no duplicates, but (1,1) twice
    // is. Either branch selects one row, with C = 1 for duplicates and C = 0 for none.
    QCOMPARE(IsDataUniqueSQL(*ix),
             QStringLiteral(" if Exists( Select [Id],[Branch], C = Count(*) From [dbo].[Customers] Group by "
                            "[Id],[Branch] Having Count(*) > 1) Select C = 1 else Select C = 0"));
    QCOMPARE(RelatedCheckerCallSQL(*s.FK),
             QStringLiteral("Exec __Updater__ForeignKey_RelatedChecker N'[dbo].[Orders]', N'CustId,CustBranch', "
                            "N'[dbo].[Customers]', N'Id,Branch' "));
    // The left join leaves m's columns null for an order without a customer, which sets @Res to 1.
    // A row such as (5, NULL) is left out, since a foreign key by default does not check a row
    // with a null in its columns. With no row found the assignment never happens, so the 0 set
    // beforehand is the answer.
    QCOMPARE(ErrorInExistingDataSQL(*s.FK),
             QStringLiteral(" Declare @Res Int\r\n"
                            " Select @Res = 0\r\n"
                            " Select Top 1 @Res = 1\r\n"
                            " From [dbo].[Orders] d\r\n"
                            "   Left Join [dbo].[Customers] m\r\n"
                            "     On d.[CustId] = m.[Id] And \r\n"
                            "        d.[CustBranch] = m.[Branch]\r\n"
                            " Where (m.[Id] Is Null Or \r\n"
                            "       m.[Branch] Is Null)\r\n"
                            "   And d.[CustId] Is Not Null And \r\n"
                            "       d.[CustBranch] Is Not Null\r\n"
                            " Select Res = @Res\r\n"));
    QCOMPARE(RelatedChecker_DropSQL(*s.FK),
             QStringLiteral("if exists( Select * From sysobjects where name = '__Updater__ForeignKey_RelatedChecker' )"
                            "\r\n  drop Procedure __Updater__ForeignKey_RelatedChecker\r\n\r\nGo\r\n\r\n"));
    const QString create = RelatedChecker_CreateSQL(*s.FK);
    // Only the header and the closing lines are compared; a change in the body between them passes
    // here. The column M selected at the end is the one the scripted answers below fill.
    QVERIFY(create.startsWith(QStringLiteral(
        "Create Procedure __Updater__ForeignKey_RelatedChecker @ColCheckTable SYSNAME, @ictCols nVarChar(4000), "
        "@IndexCheckTable SYSNAME, @cctCols nVarChar(4000)\r\nAs\r\nbegin\r\n")));
    QVERIFY(create.endsWith(QStringLiteral("  Select M = @M\r\nend\r\nGO\r\n")));
    QCOMPARE(GetRelatedCheckerKey(*s.FK), QStringLiteral("ForeignKey_RelatedChecker"));
    // An index has no checker of its own, so it falls back to the base key and an empty create
    // text.
    QCOMPARE(GetRelatedCheckerKey(*ix), QStringLiteral("BaseItem_RelatedCheckerKey"));
    QCOMPARE(RelatedChecker_CreateSQL(*ix), QString());
}

void TestChecks::registry()
{
    TZemra_RelatedChecker r;
    QCOMPARE(r.Add(QStringLiteral("A_Key"), {}, {}), 0);
    QCOMPARE(r.Add(QStringLiteral("B_Key"), {}, {}), 1);
    // Keys ignore case: adding a known one returns its existing index, 0, and the count stays at
    // 2.
    QCOMPARE(r.Add(QStringLiteral("a_key"), {}, {}), 0);
    QCOMPARE(r.Count(), 2);
    QCOMPARE(r.Items(QStringLiteral("b_KEY")), r.Items(1));
    // A string of digits can also serve as an index, so "1" finds the second entry, B_Key.
    QCOMPARE(r.Items(QStringLiteral("1")), r.Items(1));
    QVERIFY(!r.Items(QStringLiteral("C_Key")));
    QVERIFY(!r.Items(5));
    QVERIFY(!r.Created(QStringLiteral("A_Key")));
    r.Items(0)->SetCreated(true);
    QVERIFY(r.Created(QStringLiteral("a_KEY")));
    // An unknown key reads as not created, so callers need not look it up first.
    QVERIFY(!r.Created(QStringLiteral("none")));
}

void TestChecks::dataUnique_data()
{
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("statements");
    QTest::newRow("no duplicates") << true << QVariant(0) << true << 1;
    QTest::newRow("duplicates") << true << QVariant(1) << false << 1;
    // An invalid QVariant means that no rule is set. Without an answer the data does not count as
    // unique.
    QTest::newRow("no answer") << true << QVariant() << false << 1;
    // The answer 1 would mean duplicates; the result is still true with 0 statements, because an
    // index that is not unique has nothing to check.
    QTest::newRow("not unique: never asked") << false << QVariant(1) << true << 0;
}

void TestChecks::dataUnique()
{
    QFETCH(bool, unique);
    QFETCH(QVariant, answer);
    QFETCH(bool, result);
    QFETCH(int, statements);
    FakeServer server;
    Shop s;
    TZemra_Index *ix = AddIndex(s.Customers, QStringLiteral("UX_Id"), {s.Id}, QString());
    ix->SetUnique(unique);
    if (answer.isValid())
        server.OnContains("Having Count(*) > 1").Returns("C", {{answer}});
    QCOMPARE(IsDataUnique(*ix, *s.Db), result);
    QCOMPARE(int(server.Statements().size()), statements);
}

// Two keys checked in one update: the checker is made once and removed once.
void TestChecks::relateds()
{
    FakeServer server;
    // An empty M means that nothing is missing. The pattern is anchored to Exec, so the create and
    // drop statements, which also name the procedure, do not match it.
    server.OnMatch("^Exec __Updater__ForeignKey_RelatedChecker").Returns("M", {{QString()}});
    Shop s;
    TZemra_ForeignKey *fk2 = AddForeignKey(s.Db.get(), QStringLiteral("FK_Two"), s.Orders, {s.CustId}, s.Customers,
                                           {s.Id}, QStringLiteral("ALTER TABLE y ADD FK"));
    QVERIFY(!NotExistsRelatedsDB_Exists(*s.FK, *s.Db));
    QVERIFY(RelatedCheckerCreated(*s.FK, *s.Db));
    // The second key goes through the general entry point and finds the checker already made, so
    // it adds just its own Exec.
    QVERIFY(!NotExistsRelateds_Exists(*fk2, *s.Db));
    RemoveCreatedRelatedCheckers(*s.Db);
    QVERIFY(!RelatedCheckerCreated(*s.FK, *s.Db));
    // With the created mark cleared, neither this second removal nor the direct one below sends a
    // statement, and the latter returns false.
    RemoveCreatedRelatedCheckers(*s.Db);
    QVERIFY(!RelatedChecker_Remove(*s.FK, *s.Db));
    QCOMPARE(Executed(server),
             QStringList({"Create Procedure __Updater__ForeignKey_RelatedChecker @ColCheckTable SYSNAME, @ictCols "
                          "nVarChar(4000), @IndexCheckTable SYSNAME, @cctCols nVarChar(4000)",
                          "Exec __Updater__ForeignKey_RelatedChecker N'[dbo].[Orders]', N'CustId,CustBranch', "
                          "N'[dbo].[Customers]', N'Id,Branch'",
                          "Exec __Updater__ForeignKey_RelatedChecker N'[dbo].[Orders]', N'CustId', "
                          "N'[dbo].[Customers]', N'Id'",
                          "if exists( Select * From sysobjects where name = '__Updater__ForeignKey_RelatedChecker' )"}));
    // The checker is made again by the next update.
    QVERIFY(!NotExistsRelatedsDB_Exists(*s.FK, *s.Db));
    // Removal cleared the mark, so the first statement, the create, now appears twice in the
    // server's list.
    QCOMPARE(Executed(server).count(Executed(server).first()), 2);
}

void TestChecks::relatedsMissing()
{
    FakeServer server;
    server.OnMatch("^Exec __Updater__").Returns("M", {{" Column [dbo].[Orders].[CustId]"}});
    Shop s;
    QVERIFY(NotExistsRelatedsDB_Exists(*s.FK, *s.Db));
    const QStringList log = LogOf(*s.Db);
    // Each ruled line is 91 characters wide: 89 dashes plus a two-character comment mark at top
    // and bottom, 91 dashes in the middle. The key's own statement sits inside that comment, so it
    // is recorded but not executable. The space that begins the answer is kept, hence the two
    // spaces before Column in the error part.
    QCOMPARE(log.last(), QStringLiteral("-- Programmer Message .../")
                             + "/*" + QString(89, u'-') + "/"
                             + "--     Column [dbo].[Orders].[CustId] not exists in new arrangement!/"
                             + QString(91, u'-') + "/ALTER TABLE x ADD FK//" + QString(89, u'-') + "*/"
                             + "|Foreign key [FK_Orders]not created becoause  Column [dbo].[Orders].[CustId] not "
                               "exists in new arrangement!");
}

// A server error still leaves the message block, then reaches the caller.
void TestChecks::relatedsServerError()
{
    FakeServer server;
    server.OnMatch("^Exec __Updater__").Fails("Could not find stored procedure.");
    Shop s;
    try {
        NotExistsRelatedsDB_Exists(*s.FK, *s.Db);
        // Reached only if the call returns normally; QFAIL records the failure and leaves the test
        // function.
        QFAIL("no error");
    } catch (const zemra::db::EDbError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Could not find stored procedure."));
    }
    const QStringList log = LogOf(*s.Db);
    // The call failed before any M arrived, so the place for the missing name is empty and two
    // spaces meet.
    QVERIFY(log.last().endsWith(
        QStringLiteral("|Foreign key [FK_Orders]not created becoause  not exists in new arrangement!")));
    // The failed call is logged first and the message block after it, so the server's own error is
    // the last record but one.
    QVERIFY(log[log.size() - 2].endsWith(QStringLiteral("|Could not find stored procedure.")));
}

void TestChecks::existingData_data()
{
    QTest::addColumn<int>("res");
    QTest::addColumn<bool>("result");
    QTest::newRow("orphans") << 1 << true;
    QTest::newRow("all rows matched") << 0 << false;
}

void TestChecks::existingData()
{
    QFETCH(int, res);
    QFETCH(bool, result);
    FakeServer server;
    server.OnContains("Select Res = @Res").Returns("Res", {{res}});
    Shop s;
    QCOMPARE(ErrorInExistingData(*s.FK, *s.Db), result);
    const QString last = LogOf(*s.Db).last();
    // One comparison serves both rows: the block must end the log when Res is 1 and must not when
    // it is 0.
    QCOMPARE(last.endsWith(QStringLiteral("ALTER TABLE x ADD FK//") + QString(89, u'-')
                           + "*/|There is some data that not exists in base table!"),
             result);
}

void TestChecks::constraintTables()
{
    Shop s;
    auto other = NewDatabase(QStringLiteral("Other"));
    // The lower-case name still matches Customers in the check below. No server is set up here, as
    // a check constraint is resolved by looking for its table in the other tree.
    AddTable(other.get(), QStringLiteral("customers"));
    TZemra_ConstraintCheck *onCustomers = AddCheck(s.Customers, QStringLiteral("CK_C"), QString());
    TZemra_ConstraintCheck *onOrders = AddCheck(s.Orders, QStringLiteral("CK_O"), QString());
    QVERIFY(!NotExistsRelateds_Exists(*onCustomers, *other));
    QVERIFY(NotExistsRelateds_Exists(*onOrders, *other));
    // A column is never reported as lacking relations, even though the other tree's table was
    // given no columns.
    QVERIFY(!NotExistsRelateds_Exists(*s.Id, *other));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
