// The load driver against scripted server answers: the order in which the
// tree is filled, the progress calls, the transactions and the connection
// on every way out, and the counting of a load's steps.
#include "support/catalogfixture.h"

#include "catalog/driver.h"
#include "catalog/keys.h"
#include "catalog/ordering.h"
#include "catalog/programmables.h"
#include "catalog/readerhelpers.h"
#include "catalog/sourceload.h"
#include "db/dberror.h"
#include "db/fakeconnection.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace zemra::catalog;
using db::FakeServer;

namespace {

// The parts of this string come back in the expected texts: Shop is the catalog in "open Shop",
// and SRV and Shop together make the "SRV.Shop" of the before-load question.
const QString kShop = QStringLiteral(
    "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Password=pw;Initial Catalog=Shop;"
    "Data Source=SRV");
// The fields of the ordering answer. The scripted rows below give their values in this order, so
// {8, "2", "T2", "dbo", 1, 2} is type 8, object id 2, name T2, owner dbo, sequence 1 and id 2.
const QString kOrderFields = QStringLiteral("oType, oObjId, oObjName, oOwner, oSequence, oId");

// The statements of the driver itself, named; the readers' own queries are
// left out so that the skeleton does not depend on them.
QStringList skeleton(const FakeServer &AServer)
{
    QStringList r;
    const QStringList fixUps = FixUpStatements();
    // Each trace line is taken by value because the transaction mark is cut off it below.
    for (QString line : AServer.Trace()) {
        QString tran;
        // The mark is 7 characters long. It is removed so that the tests below see the bare
        // statement, and it is put back in front of the label, so an expected list also shows
        // which steps ran inside a transaction.
        if (line.startsWith(QLatin1String("[tran] "))) {
            tran = QStringLiteral("[tran] ");
            line = line.mid(7);
        }
        // Fix-ups are recognised by their exact text and before anything else. The index counts
        // from 0 and the label from 1. The named cases have to come before the last branch,
        // because that one drops whatever starts with "exec", "Select" or a blank, which would
        // take the collation and object count statements with it.
        const int fix = int(fixUps.indexOf(line));
        if (fix >= 0)
            r << tran + QStringLiteral("fixup ") + QString::number(fix + 1);
        else if (line.contains(QLatin1String("##Add_BaseDependencies")))
            r << tran + QStringLiteral("orders");
        else if (line.startsWith(QLatin1String("exec sp_MSdbuseraccess")))
            r << tran + QStringLiteral("collation");
        else if (line.contains(QLatin1String("Select ObjCount")))
            r << tran + QStringLiteral("objcount");
        else if (line.startsWith(QLatin1String("script ")))
            r << tran + line;
        else if (line.contains(QLatin1String("sp_MStablerefs"))) {
            // The capture ends at the next quote, so N'dbo.T3' gives "fk dbo.T3". A statement of
            // another form is shown whole, which makes it visible in a failed comparison.
            static const QRegularExpression table(QStringLiteral("sp_MStablerefs N'([^']*)'"));
            const QRegularExpressionMatch m = table.match(line);
            r << tran + QStringLiteral("fk ") + (m.hasMatch() ? m.captured(1) : line);
        } else if (!line.contains(QLatin1String("Select Res")) && !line.startsWith(u'[')
                   && !line.startsWith(u' ') && !line.startsWith(QLatin1String("Select"))
                   && !line.startsWith(QLatin1String("SELECT")) && !line.startsWith(QLatin1String("exec"))
                   && !line.startsWith(QLatin1String("Exec")))
            r << tran + line; // open, begin, rollback, close
    }
    return r;
}

// Writes each progress call as one string, "type|schema|names|count", for example
// "TZemra_Table|DBO|T1,T2|2", so that a whole load can be compared with a list. The handler keeps
// a pointer to this object, which therefore must exist for as long as the item may report
// progress.
struct TProgress
{
    QStringList Calls;
    void Attach(TZemra_BaseItem &AItem)
    {
        AItem.FFetchMembers_BetweenProcess = [this](const QString &, TZemra_BaseItem *, const TZemra_ItemClass *AType,
                                                    const QString &ASchema, const QStringList &ANames, int ACount) {
            // A call without a type is written with "-", which happens for steps that belong to no
            // class, such as an object of an unknown type code.
            Calls << (AType ? AType->Name() : QStringLiteral("-")) + u'|' + ASchema + u'|'
                         + ANames.join(u',') + u'|' + QString::number(ACount);
            return false;
        };
    }
};

// Lists the direct children as class name and full name. Empty slots are kept as "-", so positions
// in the list equal positions in the tree and mid(3) reliably skips the three collections in
// front.
QStringList childNames(const TZemra_BaseItem &AItem)
{
    QStringList r;
    for (int i = 0; i < AItem.Count(); ++i)
        r << (AItem.Items(i) ? AItem.Items(i)->ClassName() + u' ' + AItem.Items(i)->NameFull() : QStringLiteral("-"));
    return r;
}

// Scripts the two answers that the tests with hand-written servers share. The collation comes back
// as NULL, which makes the database take its default collation.
void answerBasics(FakeServer &AServer)
{
    AServer.OnMatch(QStringLiteral("^exec sp_MSdbuseraccess")).Returns("Collation", {{QVariant()}});
    AServer.OnContains(QStringLiteral("Select Res = @Ver")).Returns("Res", {{"8"}});
}

} // namespace

// Qt Test calls the private slots one after the other, and a slot ending in _data supplies the
// rows for the slot of the same name. No state passes between tests: each one that needs a server
// makes its own. The FakeServer is not handed to the database, so it has to be constructed before
// the count or load starts and live until it ends.
class TestLoad : public QObject
{
    Q_OBJECT
private slots:
    void emptyDatabase();
    void noOrderingDataSet();
    void batchesInOrderForeignKeysLast();
    void failureEndsTheLoad();
    void beforeLoadScript_data();
    void beforeLoadScript();
    void membersCountOfLiveDatabase();
    void membersCountOfSnapshot();
    void fixUpsOnlyWhenAsked_data();
    void fixUpsOnlyWhenAsked();
    void hostileCounts_data();
    void hostileCounts();
    void answersLackingFields_data();
    void answersLackingFields();
    void removeOrderBy_data();
    void removeOrderBy();
    void countQueryKeepsDeclarationsInFront_data();
    void countQueryKeepsDeclarationsInFront();
    void orderingBatch();
    void fixtureDatabase();
    void emptyFixtureDatabase();
    void stopRequestsDoNotCutTheLoadShort();
    void countMatchesTheLoad();
};

// The ordering answer has its fields but no rows. The load must then still build the three empty
// collections, call both events, and open and roll back its second transaction.
void TestLoad::emptyDatabase()
{
    FakeServer server;
    answerBasics(server);
    server.OnContains(QStringLiteral("##Add_BaseDependencies")).Returns(kOrderFields);
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    TProgress progress;
    progress.Attach(*d);
    QStringList events;
    d->FFetchMembers_Before = [&events](TZemra_BaseItem *) { events << QStringLiteral("before"); };
    d->FFetchMembers_After = [&events](TZemra_BaseItem *) { events << QStringLiteral("after"); };
    // A value no server would give is set first, so the later check proves that the load itself
    // replaced it with the default collation.
    d->SetCollation(QStringLiteral("x"));

    FetchMembers(*d);

    // The three collections exist even with nothing in them, and in this order. Other tests rely
    // on it when they reach for Items(0), Items(1) and Items(2).
    QCOMPARE(childNames(*d), QStringList({"TZemra_Defaults dbo.^Defaults^", "TZemra_Rules dbo.^Rules^",
                                          "TZemra_UserDefinedDataTypes dbo.^UserDefinedDataTypes^"}));
    QCOMPARE(d->Count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(d->Items(i)->Count(), 0);
    QCOMPARE(d->Collation(), TZemra_SQLServer::GetDefaultCollation());
    QCOMPARE(events, QStringList({"before", "after"}));
    QCOMPARE(progress.Calls, QStringList({"TZemra_Default|||0", "TZemra_Rule|||0",
                                          "TZemra_UserDefinedDataType|||0", "-|||0"}));
    QCOMPARE(d->MembersFetchedCount(), 0);
    // The fix-ups belong to the count, not to the load.
    QCOMPARE(skeleton(server),
             QStringList({"open Shop", "collation", "begin", "[tran] orders", "rollback", "begin", "rollback", "close"}));
    QVERIFY(!d->Connection().Connected());
}

// Here nothing is scripted for the ordering batch, so it yields no data set at all, unlike the
// empty one in emptyDatabase. The load ends without an error, but the after event is not called;
// the transactions and the connection are still closed.
void TestLoad::noOrderingDataSet()
{
    FakeServer server;
    answerBasics(server);
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    bool after = false;
    d->FFetchMembers_After = [&after](TZemra_BaseItem *) { after = true; };
    FetchMembers(*d);
    QCOMPARE(d->Count(), 3);
    QVERIFY(!after);
    // The first three entries, skipped here, are the opening, the collation query and the first
    // begin.
    QCOMPARE(skeleton(server).mid(3), QStringList({"[tran] orders", "rollback", "begin", "rollback", "close"}));
}

// Sorted on oSequence and then oId, the rows become T1, T2, S1, Odd, V1, T3. Neighbours of the
// same type and owner are read in one batch. Owners are compared without regard to case, so T1 of
// DBO and T2 of dbo go together and take the spelling of the first, while S1 of sales starts a new
// batch.
void TestLoad::batchesInOrderForeignKeysLast()
{
    FakeServer server;
    answerBasics(server);
    // Out of order on purpose: the driver sorts on oSequence, oId.
    server.OnContains(QStringLiteral("##Add_BaseDependencies"))
        .Returns(kOrderFields, {{8, "2", "T2", "dbo", 1, 2},
                                {8, "1", "T1", "DBO", 1, 1},
                                {8, "3", "S1", "sales", 1, 3},
                                {0, "9", "Odd", "dbo", 2, 4},
                                {8, "5", "T3", "dbo", 2, 6},
                                {4, "4", "V1", "dbo", 2, 5}});
    // The key between T1 and T2 is listed for both tables; it is read once.
    QStringList fkFields{"PK_Table", "FK_Table", "Constraint", "status"};
    // The row is built side by side with its field names: 4 leading fields, 16 key columns, 16
    // referenced columns and 4 trailing fields, 40 in all. Both lists must grow in step, or values
    // land under the wrong name.
    QVariantList key{"T1", "T2", "FK_T2_T1", 0};
    for (const char *side : {"cKeyCol", "cRefCol"})
        for (int j = 1; j <= 16; ++j) {
            // The second letter tells the sides apart, K for cKeyCol and R for cRefCol. Only
            // column 1 of each side has a value, T1Id and Id; the other 15 are NULL, as for a key
            // over a single column.
            fkFields << QLatin1String(side) + QString::number(j);
            key << (j == 1 ? QVariant(side[1] == 'K' ? "T1Id" : "Id") : QVariant());
        }
    fkFields << "PK_Table_Owner" << "FK_Table_Owner" << "DeleteCascade" << "UpdateCascade";
    key << "dbo" << "dbo" << 1 << 0;
    // The same row answers the query for each of the four tables, yet the tree may hold FK_T2_T1
    // only once.
    server.OnContains(QStringLiteral("sp_MStablerefs")).Returns(fkFields.join(u','), {key});
    // The view query returns fields but no rows. V1 thus adds no child to the tree, although it
    // still counts as a step.
    server.OnContains(QStringLiteral("N'IsView'")).Returns("Name, id, text, Owner, QuotedIdentifier, AnsiNulls, ColId");
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    TProgress progress;
    progress.Attach(*d);

    FetchMembers(*d);

    QCOMPARE(d->Schema(), QStringLiteral("dbo"));
    // Odd is missing because type code 0 belongs to no class. The foreign key stands after all
    // tables, so both of its ends exist when it is read.
    QCOMPARE(childNames(*d).mid(3), QStringList({"TZemra_Table DBO.T1", "TZemra_Table DBO.T2",
                                                 "TZemra_Table sales.S1", "TZemra_Table dbo.T3",
                                                 "TZemra_ForeignKey dbo.FK_T2_T1"}));
    QCOMPARE(progress.Calls.mid(3),
             QStringList({"-|||0", "TZemra_Table|DBO|T1,T2|2", "TZemra_Table|sales|S1|3", "-|dbo|Odd|4",
                          "TZemra_View|dbo|V1|5", "TZemra_ForeignKey|dbo|T3|6", "TZemra_ForeignKey|dbo|T3|7",
                          "TZemra_ForeignKey|dbo|T3|8", "TZemra_ForeignKey|dbo|T3|9", "-|||10"}));
    // Six listed objects and one foreign key read for each of the four tables make 10 steps. Odd
    // and V1 are included in the six, since a step counts whether or not it produces an item.
    QCOMPARE(d->MembersFetchedCount(), 10);
    const QStringList fks = skeleton(server).filter(QStringLiteral("fk "));
    // The foreign key pass goes through the tables backwards, from the last one loaded to the
    // first.
    QCOMPARE(fks, QStringList({"[tran] fk dbo.T3", "[tran] fk sales.S1", "[tran] fk DBO.T2", "[tran] fk DBO.T1"}));
    QCOMPARE(skeleton(server).last(), QStringLiteral("close"));
    QVERIFY(d->LastLevel() >= 2);
}

// The ordering and the table read succeed and only the foreign key query fails. The error must
// reach the caller after the rollback and the close, the after event must stay silent, and the
// table already read remains in the tree.
void TestLoad::failureEndsTheLoad()
{
    FakeServer server;
    answerBasics(server);
    server.OnContains(QStringLiteral("##Add_BaseDependencies")).Returns(kOrderFields, {{8, "1", "T1", "dbo", 1, 1}});
    // 1205 is the SQL Server error number for a transaction chosen as deadlock victim.
    server.OnContains(QStringLiteral("sp_MStablerefs")).Fails(QStringLiteral("Deadlock victim."), 1205);
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    bool after = false;
    d->FFetchMembers_After = [&after](TZemra_BaseItem *) { after = true; };
    try {
        FetchMembers(*d);
        QFAIL("no error");
    } catch (const db::EDbError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Deadlock victim."));
    }
    QVERIFY(!after);
    QCOMPARE(childNames(*d).mid(3), QStringList{"TZemra_Table dbo.T1"});
    QCOMPARE(skeleton(server).mid(skeleton(server).size() - 3), QStringList({"[tran] fk dbo.T1", "rollback", "close"}));
    // The failed statement is the last one in the execution log and carries the server's message.
    QCOMPARE(d->SQLSaver().Last()->Error(), QStringLiteral("Deadlock victim."));
}

void TestLoad::beforeLoadScript_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// The question is put during the count, and the answer is kept in the database object. The load
// that follows does not ask again but acts on the stored answer.
void TestLoad::beforeLoadScript()
{
    QFETCH(bool, answer);
    FakeServer server;
    answerBasics(server);
    server.OnContains(QStringLiteral("##Add_BaseDependencies")).Returns(kOrderFields);
    server.OnContains(QStringLiteral("Select ObjCount")).Returns("ObjCount", {{0}});
    viewer::TZemra_ViewerInfo viewer;
    // The "Go" line separates two batches, so the script reaches the server as two statements.
    // Both begin with "script ", the prefix by which skeleton keeps them.
    viewer.SQL_BeforeLoadDatabase = QStringLiteral("script 1\r\nGo\r\nscript 2");
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    // The database is given the address of a local object. The viewer is declared first and so is
    // destroyed after the database, and the pointer is taken back at the end of the test.
    d->SetViewerInfo(&viewer);
    QStringList questions;
    MembersCount(*d, [&](const QString &q) {
        questions << q;
        return answer;
    });
    QCOMPARE(questions, QStringList{"Run Before Load Script On SRV.Shop?"});
    QCOMPARE(d->RunBeforeLoadScript(), answer);
    // Dropping what the count sent lets the expected list start at the load's own opening of the
    // connection.
    server.ClearRecording();
    FetchMembers(*d);
    const QStringList scripts = answer ? QStringList{"[tran] script 1", "[tran] script 2"} : QStringList();
    QStringList expected{"open Shop", "collation", "begin"};
    // The script appears in both transactions, before anything else is done in them. The first
    // rollback undoes its effects, so the second transaction needs it again.
    expected << scripts << "[tran] orders" << "rollback" << "begin" << scripts << "rollback" << "close";
    QCOMPARE(skeleton(server), expected);
    d->SetViewerInfo(nullptr);
}

// Each group's count query answers 2 and the object count answers 7. With three such queries the
// total would be 7 + 2 * 3 = 13.
void TestLoad::membersCountOfLiveDatabase()
{
    FakeServer server;
    answerBasics(server);
    server.OnMatch(QStringLiteral("^ Select Res = Count\\(\\*\\) From \\(")).Returns("Res", {{2}});
    server.OnContains(QStringLiteral("Select ObjCount")).Returns("ObjCount", {{7}});
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    const int n = MembersCount(*d);
    // The number of count queries is taken from the recording, so the test need not change when a
    // group is added.
    const int countQueries = int(server.Statements().filter(QRegularExpression("^ Select Res = Count")).size());
    QCOMPARE(n, 7 + 2 * countQueries);
    QVERIFY(!d->RunBeforeLoadScript());
    // Counting changes nothing: no fix-up, and the count's transaction is rolled back.
    QCOMPARE(skeleton(server).mid(1), QStringList({"begin", "[tran] objcount", "rollback", "close"}));
    // The text is compared in full because its weights must match the steps of the load. Views,
    // procedures, triggers and functions count once, tables twice: once for the table and once for
    // the reading of its foreign keys.
    QCOMPARE(server.Statements().filter(QStringLiteral("ObjCount")).first(),
             QStringLiteral(" Declare @C int\r\n Select @C =\r\n IsNull(( Select Count(*)\r\n   From sysobjects o\r\n"
                            "   Where ObjectProperty( o.id, 'IsMSShipped' ) = 0\r\n"
                            "     And ( ObjectProperty( o.id, 'IsView' ) = 1\r\n"
                            "           Or ObjectProperty( o.id, 'IsProcedure' ) = 1\r\n"
                            "           Or ObjectProperty( o.id, 'IsTrigger' ) = 1\r\n"
                            "           Or ObjectProperty( o.id, 'IsInlineFunction' ) = 1\r\n"
                            "           Or ObjectProperty( o.id, 'IsScalarFunction' ) = 1\r\n"
                            "           Or ObjectProperty( o.id, 'IsTableFunction' ) = 1\r\n"
                            "         )\r\n   And o.Name <> 'sysconstraints'\r\n ), 0)\r\n Select @C = @C + 2*\r\n"
                            " IsNull(( Select Count(*)\r\n   From sysobjects o\r\n"
                            "   Where ObjectProperty( o.id, 'IsMSShipped' ) = 0\r\n"
                            "     And ( ObjectProperty( o.id, 'IsTable' ) = 1\r\n         )\r\n ), 0)\r\n"
                            " Select ObjCount = IsNull( @C, 0 )\r\n"));
}

// Counts a server answers that no database holds, or answers without the
// count: a clear error naming the count and the answer, never a wrapped or
// negative total.
void TestLoad::hostileCounts_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    // The same answer goes to each count query, and the first one already stops the count, so
    // these messages all name TZemra_Default.
    const QString refused = QStringLiteral("The server answered \"%1\" to the count of TZemra_Default: no count of "
                                           "objects (a whole number from 0 to 100000000). The load is stopped.");
    // Three of these added up in 32 bits wrap around to a negative total.
    QTest::newRow("a billion in each group") << "Res" << QVariant(qlonglong(1000000000)) << refused.arg(1000000000);
    // Forced into a signed 32-bit number, 3000000000 would become -1294967296; the message must
    // show the number as the server sent it.
    QTest::newRow("beyond 32 bits") << "Res" << QVariant(qlonglong(3000000000LL)) << refused.arg(3000000000LL);
    QTest::newRow("largest 32-bit number") << "Res" << QVariant(qlonglong(2147483647)) << refused.arg(2147483647);
    QTest::newRow("negative") << "Res" << QVariant(qlonglong(-1)) << refused.arg(-1);
    QTest::newRow("text") << "Res" << QVariant(QStringLiteral("many")) << refused.arg(QStringLiteral("many"));
    QTest::newRow("fraction") << "Res" << QVariant(2.5) << refused.arg(QStringLiteral("2.5"));
    QTest::newRow("no count field")
        << "Other" << QVariant(qlonglong(3))
        << "The server's answer to the query for the count of TZemra_Default has no field Res (it has Other). The "
           "load is stopped.";
}

// Without an exception the message stays empty and the comparison fails, so no separate check for
// a missing error is needed.
void TestLoad::hostileCounts()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    FakeServer server;
    answerBasics(server);
    server.OnMatch(QStringLiteral("^ Select Res = Count\\(\\*\\) From \\(")).Returns(fields, {{value}});
    server.OnContains(QStringLiteral("Select ObjCount")).Returns("ObjCount", {{7}});
    QString message;
    try {
        auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
        MembersCount(*d);
    } catch (const EZemra_Error &e) {
        message = e.Message();
    }
    QCOMPARE(message, error);
}

// A result without a field its reader needs says which query answered
// what, instead of a bare "Field not found".
void TestLoad::answersLackingFields_data()
{
    QTest::addColumn<QString>("orderFields");
    QTest::addColumn<QString>("error");
    // This answer lacks oObjId as well, but the error names only oSequence.
    QTest::newRow("order of objects")
        << "oType, oObjName, oOwner, oId"
        << "The server's answer to the query for the order of objects has no field oSequence (it has oType, oObjName, "
           "oOwner, oId). The load is stopped.";
    QTest::newRow("views") << kOrderFields
                           << "The server's answer to the query for TZemra_View of dbo lacks a field: Field 'ColId' not "
                              "found. The load is stopped.";
}

void TestLoad::answersLackingFields()
{
    QFETCH(QString, orderFields);
    QFETCH(QString, error);
    FakeServer server;
    answerBasics(server);
    QList<QVariantList> rows{{4, "4", "V1", "dbo", 1, 1}};
    // The rows must have as many values as there are fields. The shortened field list has four, so
    // the row loses its object id and sequence.
    if (orderFields != kOrderFields)
        rows = {{4, "V1", "dbo", 1}};
    server.OnContains(QStringLiteral("##Add_BaseDependencies")).Returns(orderFields, rows);
    // The view query gives a row with only three fields. The row is needed: the reader has to
    // reach for the missing ColId.
    server.OnContains(QStringLiteral("N'IsView'")).Returns("Name, id, Owner", {{"V1", 1, "dbo"}});
    auto d = TZemra_SQLServer::CreateFromConnectionString(kShop);
    QString message;
    try {
        FetchMembers(*d);
    } catch (const EZemra_Error &e) {
        message = e.Message();
    }
    QCOMPARE(message, error);
}

// A read changes nothing unless the fix-ups are asked for; then they run
// before the read, outside its transactions, each in the execution log.
void TestLoad::fixUpsOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("not asked") << false;
    QTest::newRow("asked") << true;
}

// LoadSource counts and then loads. With the fix-ups asked for, they come even before the count,
// over a connection that is opened and closed for them alone.
void TestLoad::fixUpsOnlyWhenAsked()
{
    QFETCH(bool, asked);
    FakeServer server;
    answerBasics(server);
    server.OnContains(QStringLiteral("##Add_BaseDependencies")).Returns(kOrderFields);
    server.OnContains(QStringLiteral("Select ObjCount")).Returns("ObjCount", {{0}});
    TZemra_LoadOptions options;
    options.RunFixUps = asked;
    QString error;
    std::unique_ptr<TZemra_Database> d = LoadSource(TZemra_Source{true, kShop}, options, error);
    QVERIFY2(d, qPrintable(error));
    const QStringList fixUps{"fixup 1", "fixup 2", "fixup 3"};
    const QStringList seen = skeleton(server);
    // Both cases are five entries long: opening, three fix-ups and closing, or the complete count.
    // The fix-up labels carry no "[tran]" mark, which shows that they ran outside a transaction.
    QCOMPARE(seen.mid(0, 5), asked ? QStringList{"open Shop"} + fixUps + QStringList{"close"}
                                   : QStringList({"open Shop", "begin", "[tran] objcount", "rollback", "close"}));
    QCOMPARE(seen.filter(QRegularExpression(QStringLiteral("fixup"))), asked ? fixUps : QStringList());
    QStringList logged, expected;
    for (int i = 0; i < d->SQLSaver().Count(); ++i)
        logged << d->SQLSaver().Items(i)->CommandText().trimmed();
    for (const QString &f : FixUpStatements())
        expected << f.trimmed();
    // When asked for, the fix-ups are the first three entries of the log, in order. The loop after
    // it also makes sure that none turns up further down when they were not asked for.
    QCOMPARE(logged.mid(0, 3) == expected, asked);
    for (const QString &f : expected)
        QCOMPARE(logged.contains(f), asked);
}

// A database with a snapshot name is counted from its tree, without a single statement to the
// server.
void TestLoad::membersCountOfSnapshot()
{
    FakeServer server;
    TZemra_SQLServer d;
    d.SetSnapShotName(QStringLiteral("shop.zmx"));
    auto *defaults = d.AddNew<TZemra_Defaults>();
    defaults->AddNew<TZemra_Default>();
    defaults->AddNew<TZemra_Default>();
    d.AddNew<TZemra_Rules>();
    d.AddNew<TZemra_UserDefinedDataTypes>()->AddNew<TZemra_UserDefinedDataType>();
    d.AddNew<TZemra_Table>();
    d.AddNew<TZemra_Table>();
    d.AddNew<TZemra_View>();
    d.AddNew<TZemra_ForeignKey>();
    // The sum is 9 for seven objects: the two tables stand in it twice, as in the count of a live
    // database, and the foreign key adds one of its own.
    QCOMPARE(MembersCount(d), 2 + 0 + 1 + 2 + 2 + 1 + 1);
    QCOMPARE(server.Statements(), QStringList());
}

void TestLoad::removeOrderBy_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("outer order by") << "Select a From t Order By a" << "Select a From t ";
    // Only the last Order By goes, whatever its case, and the one in the subquery stays. The cut
    // starts at the word Order, so the blank before it remains.
    QTest::newRow("last of two") << "Select a From (Select b From u order by b) x ORDER BY a, c"
                                 << "Select a From (Select b From u order by b) x ";
    // Here the last Order By belongs to the subquery, where Top depends on it, so the query must
    // come back unchanged.
    QTest::newRow("only in a subquery") << "Select a From (Select top 1 b From u Order By b) x"
                                        << "Select a From (Select top 1 b From u Order By b) x";
    QTest::newRow("no order") << "Select a From t" << "Select a From t";
    QTest::newRow("word without blanks") << "Select a From t\r\nOrder\r\nBy a" << "Select a From t\r\nOrder\r\nBy a";
}

void TestLoad::removeOrderBy()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QCOMPARE(RemoveOrderBy(query), expected);
    // The query becomes a derived table, in which SQL Server refuses an Order By without Top; this
    // is why the outer one has to go first.
    QCOMPARE(CountQuery(query), QStringLiteral(" Select Res = Count(*) From (") + expected + QStringLiteral(") a"));
}

void TestLoad::countQueryKeepsDeclarationsInFront_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("declarations");
    // The owner contains a quote and the word select. The quote is doubled in the literal, and the
    // word must not be mistaken for the start of the query when the declarations are split off.
    const QString owner = QStringLiteral(" Declare @Owner nVarChar(500) Set @Owner = N'o''select x'");
    QTest::newRow("views") << ViewsSQL({}, QStringLiteral("o'select x")) << owner;
    QTest::newRow("procedures") << ProceduresSQL({}, QStringLiteral("o'select x")) << owner;
    QTest::newRow("triggers") << TriggersSQL({}, QStringLiteral("o'select x")) << owner;
    QTest::newRow("indexes") << IndexSQL(QStringLiteral("T select"), QStringLiteral("dbo"), {})
                             << QStringLiteral(" Declare @t_Id int, @tablename nvarchar(517)"
                                               " Set @TableName = N'[dbo].[T select]'"
                                               " Set @t_Id = Object_Id(@TableName)");
}

void TestLoad::countQueryKeepsDeclarationsInFront()
{
    QFETCH(QString, query);
    QFETCH(QString, declarations);
    // Checked first because the expected text below cuts the query at exactly this length.
    QVERIFY(query.startsWith(declarations));
    // A declaration inside the derived table is a syntax error on the server.
    QCOMPARE(CountQuery(query), declarations + QStringLiteral(" Select Res = Count(*) From (")
                                    + query.mid(declarations.size()) + QStringLiteral(") a"));
}

void TestLoad::orderingBatch()
{
    // Each class has a type code of its own, the one used in the oType field of the scripted rows.
    // A code without a class, such as 0 or 2, gives null, and the load then passes over the
    // object.
    QCOMPARE(GetObjType(1), &TZemra_Function::StaticClass);
    QCOMPARE(GetObjType(4), &TZemra_View::StaticClass);
    QCOMPARE(GetObjType(8), &TZemra_Table::StaticClass);
    QCOMPARE(GetObjType(16), &TZemra_Procedure::StaticClass);
    QCOMPARE(GetObjType(256), &TZemra_Trigger::StaticClass);
    QCOMPARE(GetObjType(0), nullptr);
    QCOMPARE(GetObjType(2), nullptr);

    const QString old = SQL_GetObjectOrders(QStringLiteral("8"));
    QVERIFY(old.startsWith(QStringLiteral(" SET NOCOUNT on\r\n")));
    // For "15" the batch is the same as for "8" with one line in front that turns fmtonly off.
    QCOMPARE(SQL_GetObjectOrders(QStringLiteral("15")), QStringLiteral(" set fmtonly off\r\n") + old);
    QVERIFY(old.endsWith(
        QStringLiteral(" Select oType, oObjId, oObjName, oOwner, oSequence, oId From ##sp_MSdependencies Order By oSequence, oId")));
    // Every quote of the procedure text is doubled inside its literal: the
    // quotes of the whole batch pair up.
    QCOMPARE(old.count(u'\'') % 2, 0);
}

namespace {

// Finds an item by name, schema and class. If there is none, it returns null and writes a warning,
// so that the log names what is missing. The item still belongs to the tree.
template <class T>
T *find(const TZemra_BaseItem *AIn, const QString &AName, const QString &ASchema = QStringLiteral("dbo"))
{
    T *r = dynamic_cast<T *>(AIn->FindItem(AName, ASchema, &T::StaticClass));
    if (!r)
        qWarning() << "missing" << ASchema << AName;
    return r;
}

TZemra_Column *columnOf(const TZemra_Table *ATable, const QString &AName)
{
    // Columns are held in a fixed slot of their table and are looked up under the table's own
    // schema.
    return find<TZemra_Column>(ATable->Items(TZemra_Table::ColumnsSlot), AName, ATable->Schema());
}

// The snapshot text with the program's version left out.
QString snapshotText(const TZemra_BaseItem &AItem)
{
    QString r = AItem.XML().join(QStringLiteral("\r\n"));
    // The version would differ between builds and make the comparison with the stored file fail.
    // The blank before the attribute goes with it.
    static const QRegularExpression version(QStringLiteral(" AppVersion=\"[^\"]*\""));
    return r.replace(version, QString());
}

} // namespace

void TestLoad::fixtureDatabase()
{
    FakeServer server;
    server.SetStrict(true); // every query the load sends must be one the fixture knows
    const testsupport::CatalogFixture fixture = testsupport::CatalogFixture::Shop();
    fixture.Install(server);
    auto d = TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    // DF_Zero is stored in two pieces: the count has one row more than the load reads.
    QCOMPARE(MembersCount(*d), 21);
    FetchMembers(*d);
    QCOMPARE(d->MembersFetchedCount(), 20);
    auto *customers = find<TZemra_Table>(d.get(), QStringLiteral("Customers"));
    auto *orders = find<TZemra_Table>(d.get(), QStringLiteral("Orders"));
    QVERIFY(customers && orders);

    // A default expression keeps the parentheses that do not enclose all of it.
    QCOMPARE(find<TZemra_ConstraintDefault>(orders->Items(TZemra_Table::ConstraintDefaultsSlot),
                                            QStringLiteral("DF_Orders_Price"))
                 ->StoredSQL(TZemra_SQLField::Create),
             QStringLiteral("(1)+(2)"));

    // Texts in several pieces.
    auto *view = find<TZemra_View>(d.get(), QStringLiteral("vCustomerOrders"));
    QVERIFY(view);
    QCOMPARE(view->SQL_Create(), fixture.Programs[0].Text.join(QString()));
    QVERIFY(d->Items(0)->Items(0)->SQL_Create().endsWith(QStringLiteral("CREATE DEFAULT DF_Zero AS 0")));

    // Bound defaults, rules and types.
    auto *zero = find<TZemra_Default>(d->Items(0), QStringLiteral("DF_Zero"));
    auto *positive = find<TZemra_Rule>(d->Items(1), QStringLiteral("R_Positive"));
    auto *money = find<TZemra_UserDefinedDataType>(d->Items(2), QStringLiteral("Money2"));
    QVERIFY(zero && positive && money);
    // These checks compare pointers: the type must refer to the very items in the tree, not to
    // copies or mere names.
    QCOMPARE(money->Default(), zero);
    QCOMPARE(money->Rule(), positive);
    TZemra_Column *balance = columnOf(customers, QStringLiteral("Balance"));
    QVERIFY(balance);
    QCOMPARE(balance->UDDataType(), money);
    QCOMPARE(balance->Default(), zero);
    QCOMPARE(balance->Rule(), positive);
    QCOMPARE(columnOf(customers, QStringLiteral("Points"))->Default(), zero);

    // Identity, computed and max-length columns.
    TZemra_Column *orderId = columnOf(orders, QStringLiteral("Id"));
    QCOMPARE(orderId->IdentitySeed(), 100);
    QCOMPARE(orderId->IdentityIncrement(), 5);
    QVERIFY(orderId->NotForReplication());
    QVERIFY(!columnOf(orders, QStringLiteral("Qty"))->IsIdentity());
    QCOMPARE(columnOf(orders, QStringLiteral("Total"))->Formula(), QStringLiteral("([Qty] * [Price])"));
    QCOMPARE(columnOf(customers, QStringLiteral("Notes"))->Len(), -1);
    QVERIFY(columnOf(customers, QStringLiteral("RowId"))->IsRowGuid());
    QCOMPARE(columnOf(customers, QStringLiteral("Name"))->Collation(), QStringLiteral("Latin1_General_CI_AS"));

    // Descending key columns.
    QCOMPARE(find<TZemra_Index>(customers->Items(TZemra_Table::IndexsSlot), QStringLiteral("IX_Customers_Name"))->Desc(),
             QStringLiteral("1000000000000000"));
    auto *lines = find<TZemra_Table>(d.get(), QStringLiteral("OrderLines"));
    // The string has one character for each of the 16 possible key columns, and 1 means
    // descending. Here that is the second key column; in the index above it is the first.
    QCOMPARE(lines->PrimaryKey()->Desc(), QStringLiteral("0100000000000000"));

    // A disabled check is created and then disabled.
    auto *qty = find<TZemra_ConstraintCheck>(orders->Items(TZemra_Table::ConstraintChecksSlot),
                                             QStringLiteral("CK_Orders_Qty"));
    QVERIFY(qty->SQL_Create().endsWith(QStringLiteral(" NOCHECK CONSTRAINT  [CK_Orders_Qty]")));

    // Foreign keys: each read once although both of its tables list it.
    QStringList keys;
    // Slots may be empty, so each one is tested before its class is asked for.
    for (int i = 0; i < d->Count(); ++i)
        if (d->Items(i) && d->Items(i)->ClassType() == &TZemra_ForeignKey::StaticClass)
            keys << d->Items(i)->Name();
    QCOMPARE(keys, QStringList({"FK_OrderLines_Orders", "FK_Orders_Customers"}));
    QVERIFY(find<TZemra_ForeignKey>(d.get(), QStringLiteral("FK_OrderLines_Orders"))
                ->SQL_Create()
                .endsWith(QStringLiteral(" ON DELETE CASCADE ON UPDATE CASCADE")));

    // The trigger knows its table; a second owner's objects stay its own.
    QCOMPARE(find<TZemra_Trigger>(d.get(), QStringLiteral("trOrders_Insert"))->ParentTable(), orders);
    QVERIFY(find<TZemra_View>(d.get(), QStringLiteral("vCustomerOrders"), QStringLiteral("sales")));
    QVERIFY(find<TZemra_Table>(d.get(), QStringLiteral("Orders"), QStringLiteral("sales")));
    int views = 0;
    // Adds 1 for each match. Two views share the name, one of dbo and one of sales, and neither
    // may replace the other.
    for (int i = 0; i < d->Count(); ++i)
        views += d->Items(i) && d->Items(i)->Name() == QLatin1String("vCustomerOrders");
    QCOMPARE(views, 2);

    // Auxiliary procedures: detected with their numbers, their marks set.
    auto *notUpdate = find<TZemra_Procedure>(d.get(), QStringLiteral("spAux_DoNotUpdate_2"));
    auto *newTran = find<TZemra_Procedure>(d.get(), QStringLiteral("spAux_DoInNewTran_001"));
    QVERIFY(notUpdate->IsAuxiliary() && newTran->IsAuxiliary());
    // The number is the end of the procedure's name, with leading zeros ignored: _2 gives 2 and
    // _001 gives 1. A name ending in _0 does not make a procedure auxiliary.
    QCOMPARE(notUpdate->AuxiliaryInfo()->OrderNo(), 2);
    QCOMPARE(newTran->AuxiliaryInfo()->OrderNo(), 1);
    QVERIFY(!find<TZemra_Procedure>(d.get(), QStringLiteral("spAux_DoInNewTran_0"))->IsAuxiliary());
    // The list can contain empty entries, so its members are counted one by one instead of taking
    // Count().
    int members = 0;
    for (int i = 0; i < d->AuxiliaryInfoList().Count(); ++i)
        members += d->AuxiliaryInfoList().Items(i) != nullptr;
    QCOMPARE(members, 2);
    QVERIFY(orders->Auxiliary_DoNotUpdate());
    // Marks belong to single objects: the column Phone is marked while its table Customers is not.
    QVERIFY(!customers->Auxiliary_DoNotUpdate());
    QVERIFY(columnOf(customers, QStringLiteral("Phone"))->Auxiliary_DoNotUpdate());
    QVERIFY(find<TZemra_Procedure>(d.get(), QStringLiteral("spGetOrders"))->Auxiliary_DoInNewTran());

    // The whole tree, as its snapshot.
    const QString expectedFile = QStringLiteral(ZEMRA_TEST_DATA "/shop.zmx.txt");
    const QString text = snapshotText(*d);
    // With this variable set, the stored file is rewritten from the present result and the
    // comparison below then passes in any case. Changes to the file must be read before they are
    // kept.
    if (qEnvironmentVariableIsSet("ZEMRA_WRITE_TEST_DATA")) {
        // This file object ends with the block, which closes the file and writes it out before it
        // is opened again for reading.
        QFile f(expectedFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QFile f(expectedFile);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(expectedFile));
    QCOMPARE(text, QString::fromUtf8(f.readAll()));
    // The password of the connection must not get into a snapshot.
    QVERIFY(!text.contains(QStringLiteral("fixture-pw")));
}

// A fixture without content still has to answer every query of a count and a load, since the
// strict server accepts no unknown one.
void TestLoad::emptyFixtureDatabase()
{
    FakeServer server;
    server.SetStrict(true);
    testsupport::CatalogFixture fixture;
    fixture.Install(server);
    auto d = TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    QCOMPARE(MembersCount(*d), 0);
    TZemra_BaseItem &item = *d;
    FetchMembers(item);
    QCOMPARE(childNames(*d), QStringList({"TZemra_Defaults dbo.^Defaults^", "TZemra_Rules dbo.^Rules^",
                                          "TZemra_UserDefinedDataTypes dbo.^UserDefinedDataTypes^"}));
    QCOMPARE(d->MembersFetchedCount(), 0);
}

// A request to stop silences the progress handler but does not end the load. All 20 steps are
// done, the foreign keys read last are there, the after event comes and the connection is closed.
void TestLoad::stopRequestsDoNotCutTheLoadShort()
{
    FakeServer server;
    const testsupport::CatalogFixture fixture = testsupport::CatalogFixture::Shop();
    fixture.Install(server);
    auto d = TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    int calls = 0;
    bool after = false;
    d->FFetchMembers_After = [&after](TZemra_BaseItem *) { after = true; };
    d->FFetchMembers_BetweenProcess = [&](const QString &, TZemra_BaseItem *ASender, const TZemra_ItemClass *,
                                          const QString &, const QStringList &, int) {
        // The user asks to stop at the fifth step; the handler then stops being called.
        if (++calls == 5)
            ASender->Process_Terminate();
        return true;
    };
    FetchMembers(*d);
    QCOMPARE(calls, 5);
    QVERIFY(after);
    QCOMPARE(d->MembersFetchedCount(), 20);
    QVERIFY(find<TZemra_ForeignKey>(d.get(), QStringLiteral("FK_Orders_Customers")));
    QVERIFY(!d->Connection().Connected());
}

void TestLoad::countMatchesTheLoad()
{
    // Two tables with a key between them and one default: 2 * 2 + 1 steps.
    testsupport::CatalogFixture fixture = testsupport::CatalogFixture::Generated(2, 8);
    fixture.Defaults << testsupport::FixDefinition{QStringLiteral("dbo"), QStringLiteral("DF_One"),
                                                   {QStringLiteral("CREATE DEFAULT DF_One AS 1")}};
    // Makes sure that the generated tables really have one key between them, on which the expected
    // tree below depends.
    QCOMPARE(fixture.ForeignKeys.size(), 1);
    FakeServer server;
    server.SetStrict(true);
    fixture.Install(server);
    auto d = TZemra_SQLServer::CreateFromConnectionString(fixture.ConnectionString());
    // The default's text is in one piece, so count and load agree here, unlike in fixtureDatabase.
    // The foreign key is no step of its own; it is covered by the second step of its table.
    QCOMPARE(MembersCount(*d), 5);
    FetchMembers(*d);
    QCOMPARE(d->MembersFetchedCount(), 5);
    QCOMPARE(childNames(*d).mid(3), QStringList({"TZemra_Table dbo.T00001", "TZemra_Table dbo.T00002",
                                                 "TZemra_ForeignKey dbo.FK_T00002_Prev"}));
}

// Supplies main and runs the slots of TestLoad. The moc file has to be included after it because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLoad)
#include "tst_load.moc"
