// The auxiliary procedures' table: the batch that re-creates it, run on the
// item's database.
#include "support/trees.h"
#include "update/auxiliarytables.h"

#include "db/fakeconnection.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace zemra::update;
using namespace zemra::update::test;

class TestAuxiliaryTables : public QObject
{
    Q_OBJECT
private slots:
    void createdOnTheItemsDatabase();
};

void TestAuxiliaryTables::createdOnTheItemsDatabase()
{
    db::FakeServer server;
    server.SetStrict(true);
    auto db = NewDatabase(QStringLiteral("Shop"));
    // Compared character by character: CR LF between the lines and none after the last.
    const QString expected =
        "IF OBJECT_ID(N'tempdb..##AuxiliaryTable') IS NOT NULL\r\n"
        "  DROP TABLE ##AuxiliaryTable\r\n"
        "CREATE TABLE ##AuxiliaryTable ([Id] int NOT NULL IDENTITY (1, 1), [Type] nvarchar(200) NOT NULL, "
        "[Value] nvarchar(4000) NULL, [IsUser] bit NOT NULL) ON [PRIMARY]\r\n"
        "INSERT INTO ##AuxiliaryTable ([Type], [Value], [IsUser]) VALUES (N'Result', N'Ok', 0)\r\n"
        "INSERT INTO ##AuxiliaryTable ([Type], [Value], [IsUser]) VALUES (N'NextState', N'Continue', 0)\r\n"
        "INSERT INTO ##AuxiliaryTable ([Type], [Value], [IsUser]) VALUES (N'Script', N'', 0)";
    server.On(expected);
    // The call gets the table and not the database, so it has to find the database through the
    // item's place in the tree.
    TZemra_Table *table = AddTable(db.get(), QStringLiteral("Orders"));
    QVERIFY(AuxiliaryTable_Create(table));
    // One statement in the list means that the drop, the create and the three inserts go out as a
    // single batch.
    QCOMPARE(server.Statements(), QStringList{expected});
    // Created outside any database, so there is nothing to run the batch on, and the call must
    // return false.
    auto orphan = TZemra_BaseItem::Create<TZemra_Table>(QStringLiteral("Orders"), QStringLiteral("dbo"));
    QVERIFY(!AuxiliaryTable_Create(orphan.get()));
}

QTEST_GUILESS_MAIN(TestAuxiliaryTables)
#include "tst_auxiliarytables.moc"
