// Keys, indexes and constraints read from a scripted catalog: their
// queries as sent, the rows-to-items rules and the statements built from
// them.
#include "catalog/constraints.h"
#include "catalog/foreignkeys.h"
#include "catalog/keys.h"
#include "catalog/reader.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/table.h"

#include "support/tables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace tables_fixture;

namespace {

// The index query of table [sa'les].[Ord]er's] before its filters.
const QString kIndexQuery = QStringLiteral(
    " Declare @t_Id int, @tablename nvarchar(517)"
    " Set @TableName = N'[sa''les].[Ord]]er''s]'"
    " Set @t_Id = Object_Id(@TableName)"
    " Select i.Name"
    "   , IsConstraint = Case When i.Name in( Select Name From SysObjects o Where o.parent_obj = @t_Id And o.xtype in ('PK', 'UQ')) Then 1 Else 0 End"
    "   , IsPrimaryKey = Case When i.Name in( Select Name From SysObjects o Where o.parent_obj = @t_Id And o.xtype in ('PK')) Then 1 Else 0 End"
    "   , IsClustered = IndexProperty(@t_Id, i.Name, 'IsClustered')"
    "   , IgnoreDupKey = CASE WHEN (i.status & 0x1)=0 THEN 0 ELSE 1 END"
    "   , i.OrigFillFactor"
    "   , IsUnique = IndexProperty(@t_Id, i.Name, 'IsUnique')"
    "   , IsPadIndex = IndexProperty(@t_Id, i.Name, 'IsPadIndex')"
    "   , ColCount = Case"
    "       When index_col(@tablename, i.indid, 16) is not Null Then 16"
    "       When index_col(@tablename, i.indid, 15) is not Null Then 15"
    "       When index_col(@tablename, i.indid, 14) is not Null Then 14"
    "       When index_col(@tablename, i.indid, 13) is not Null Then 13"
    "       When index_col(@tablename, i.indid, 12) is not Null Then 12"
    "       When index_col(@tablename, i.indid, 11) is not Null Then 11"
    "       When index_col(@tablename, i.indid, 10) is not Null Then 10"
    "       When index_col(@tablename, i.indid, 09) is not Null Then 09"
    "       When index_col(@tablename, i.indid, 08) is not Null Then 08"
    "       When index_col(@tablename, i.indid, 07) is not Null Then 07"
    "       When index_col(@tablename, i.indid, 06) is not Null Then 06"
    "       When index_col(@tablename, i.indid, 05) is not Null Then 05"
    "       When index_col(@tablename, i.indid, 04) is not Null Then 04"
    "       When index_col(@tablename, i.indid, 03) is not Null Then 03"
    "       When index_col(@tablename, i.indid, 02) is not Null Then 02"
    "       When index_col(@tablename, i.indid, 01) is not Null Then 01"
    "     End"
    "   , ColDescending ="
    "       Case When Indexkey_Property(@t_Id, i.indid, 01, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 02, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 03, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 04, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 05, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 06, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 07, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 08, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 09, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 10, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 11, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 12, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 13, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 14, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 15, 'IsDescending') = 1 Then '1' Else '0' End +"
    "       Case When Indexkey_Property(@t_Id, i.indid, 16, 'IsDescending') = 1 Then '1' Else '0' End"
    "   , Col01 = index_col(@tablename, i.indid, 01)"
    "   , Col02 = index_col(@tablename, i.indid, 02)"
    "   , Col03 = index_col(@tablename, i.indid, 03)"
    "   , Col04 = index_col(@tablename, i.indid, 04)"
    "   , Col05 = index_col(@tablename, i.indid, 05)"
    "   , Col06 = index_col(@tablename, i.indid, 06)"
    "   , Col07 = index_col(@tablename, i.indid, 07)"
    "   , Col08 = index_col(@tablename, i.indid, 08)"
    "   , Col09 = index_col(@tablename, i.indid, 09)"
    "   , Col10 = index_col(@tablename, i.indid, 10)"
    "   , Col11 = index_col(@tablename, i.indid, 11)"
    "   , Col12 = index_col(@tablename, i.indid, 12)"
    "   , Col13 = index_col(@tablename, i.indid, 13)"
    "   , Col14 = index_col(@tablename, i.indid, 14)"
    "   , Col15 = index_col(@tablename, i.indid, 15)"
    "   , Col16 = index_col(@tablename, i.indid, 16)"
    "   , i.indId"
    " From SysIndexes i"
    " Where id = @t_Id"
    "   and IndexProperty(@t_Id, i.Name, 'IsStatistics') = 0");

// The foreign-key query up to its call of sp_MStablerefs.
const QString kForeignKeyHead = QStringLiteral(
    " if exists (select * from tempdb.dbo.sysobjects where id = object_id(N'tempdb.dbo.#Sp_MsTableRef'))"
    " drop table #Sp_MsTableRef"
    " CREATE TABLE #Sp_MsTableRef ("
    " \t[PK_Table] [sysname] NOT NULL ,"
    " \t[FK_Table] [sysname] NOT NULL ,"
    " \t[Constraint] [nvarchar] (128) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[status] [int] NULL ,"
    " \t[cKeyCol1] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol2] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol3] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol4] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol5] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol6] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol7] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol8] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol9] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol10] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol11] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol12] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol13] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol14] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol15] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cKeyCol16] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol1] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol2] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol3] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol4] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol5] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol6] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol7] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol8] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol9] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol10] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol11] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol12] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol13] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol14] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol15] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[cRefCol16] [nvarchar] (132) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[PK_Table_Owner] [nvarchar] (128) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[FK_Table_Owner] [nvarchar] (128) COLLATE SQL_Latin1_General_CP1256_CI_AS NULL ,"
    " \t[DeleteCascade] [int] NULL ,"
    " \t[UpdateCascade] [int] NULL"
    " ) ON [PRIMARY]"
    " Insert Into #Sp_MsTableRef");

// A table with empty groups and the named columns (a name ending in "="
// is a computed column), added to the database.
TZemra_Table *AddTable(CatalogDb &ADb, const QString &AName, const QStringList &AColumns,
                       const QString &ASchema = QStringLiteral("dbo"))
{
    // The table is given its parent and groups first, filled next and handed to the database last.
    // From then on a reader can find it there by name and owner, which the foreign-key tests
    // depend on.
    auto t = TZemra_BaseItem::Create<TZemra_Table>(AName, ASchema);
    t->SetParent(ADb.Db.get());
    // Creates the groups that the tests later pass to the readers as parents, such as Indexs(),
    // ConstraintDefaults() and ConstraintChecks(). Without them t->Columns() below would have
    // nothing to add to.
    t->CreateEmptyGroups();
    for (QString c : AColumns) {
        // "Total=" becomes a column named Total with a formula. The mark is cut off before the
        // column is created, so tests look the column up without it.
        const bool computed = c.endsWith(u'=');
        if (computed)
            c.chop(1);
        auto *col = ADb.Member<TZemra_Column>(t->Columns(), c, ASchema);
        col->SetType(s_dt_Int);
        // The same formula serves for all computed columns; the index test needs a column that has
        // one, not a particular expression.
        if (computed)
            col->SetFormula(QStringLiteral("([A]*(2))"));
    }
    // Taken before the move, which leaves t empty. The pointer stays good because the object
    // itself does not move.
    TZemra_Table *r = t.get();
    ADb.Db->Add(std::move(t));
    return r;
}

// Returns the table's own column object, so comparing with it checks identity and not just an
// equal name. The result is nullptr when nothing is found or the item found is not a column.
TZemra_Column *Col(const TZemra_Table *ATable, const QString &AName)
{
    return dynamic_cast<TZemra_Column *>(ATable->Columns()->FindItem(AName, QString(), nullptr));
}

// The column names of a foreign-key answer, shared by the tests that script one.
const QString kFkFields = ForeignKeyFields();

} // namespace

// Most tests here script an answer under the text that the catalog's own query function returns,
// then call the reader and check the items and the SQL they build. The query texts themselves are
// pinned down in queries(), so a changed query fails there in a readable way. Each test that needs
// a database builds its own, so keys added in one test cannot hide those of another.
class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void queries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Both names hold a quote, and the table also a closing bracket, so each row shows which
        // escaping a query uses. As a bracketed name inside a literal the table reads
        // [Ord]]er''s]; as a plain literal it reads Ord]er''s, with the bracket left single.
        const QString t = "Ord]er's", s = "sa'les";
        const QStringList names{"a", "b'c"};
        // An empty list of names means no filter on names at all, not a filter that matches
        // nothing.
        QTest::newRow("index-like, all") << catalog::BaseIndexSQL(t, s, {}) << kIndexQuery;
        // The name filter comes first and the restriction to the primary key after it. Quotes in
        // the names are doubled here too: b'c becomes N'b''c'.
        QTest::newRow("primary key")
            << catalog::PrimaryKeySQL(t, s, names)
            << kIndexQuery + " and i.name in(N'a',N'b''c')"
                             " And( i.Name in( Select Name From SysObjects o Where o.parent_obj = @t_Id And o.xtype "
                             "in ('PK')))";
        // Leaves out the primary key but not unique constraints, which are therefore read as
        // indexes with their Constraint flag set.
        QTest::newRow("indexes")
            << catalog::IndexSQL(t, s, {})
            << kIndexQuery + " And( i.Name Not in( Select Name From SysObjects o Where o.parent_obj = @t_Id And "
                             "o.xtype in ('PK')))";
        // Names are compared as plain values with t.Name and user_name(), so they are escaped as
        // literals and not put in brackets.
        const QString defaults =
            " Select Column_Name = c.Name, FetchedSchema = user_name(d.uid), FetchedSQL = cc.text, cc.colid, d.Name"
            " From SysObjects d"
            "      join sysobjects t On d.Parent_Obj = t.id"
            "      join syscolumns c On c.cdefault = d.id"
            "      join dbo.syscomments cc On cc.id = d.id"
            "   And t.XType = 'U' And t.Name = N'Ord]er''s'"
            " Where d.XType = 'D' And user_name(d.uid) = N'sa''les'";
        // The order by object id and then ColId matters: a long expression comes in several rows,
        // and the reader joins them in the order in which they arrive.
        QTest::newRow("default constraints") << catalog::ConstraintDefaultsSQL(t, s, {})
                                             << defaults + " Order By FetchedSchema, d.id, cc.ColId";
        // The name filter has to stand before Order By, so it cannot simply be appended to the
        // finished query.
        QTest::newRow("default constraints by name")
            << catalog::ConstraintDefaultsSQL(t, s, names)
            << defaults + " And d.Name in(N'a',N'b''c') Order By FetchedSchema, d.id, cc.ColId";
        // Checks also come in pieces by colid. The three OBJECTPROPERTY columns supply the flags
        // that checkConstraints() later finds again as NOT FOR REPLICATION, WITH NOCHECK and the
        // disabling statement.
        const QString checks =
            " Select c_obj.name, com.colid, Table_Name = t_obj.Name, Table_Schema = user_name(t_obj.uid), [Text] = "
            "com.text"
            "   , [NotRepl] = OBJECTPROPERTY(c_obj.id, 'CnstIsNotRepl')"
            "   , [WithNoCheck] = OBJECTPROPERTY(c_obj.id, 'CnstIsNotTrusted')"
            "   , [IsDisabled] = OBJECTPROPERTY(c_obj.id, 'CnstIsDisabled')"
            " From"
            "   sysobjects c_obj Join syscomments com On c_obj.id = com.id and c_obj.xtype = 'C'"
            "   Join sysobjects t_obj On c_obj.Parent_Obj = t_obj.id"
            " Where t_obj.Name = N'Ord]er''s'"
            "   And user_name(t_obj.uid) = N'sa''les'";
        QTest::newRow("checks") << catalog::ConstraintChecksSQL(t, s, {})
                                << checks + " Order By Table_Schema, c_obj.id, com.ColId";
        QTest::newRow("checks by name") << catalog::ConstraintChecksSQL(t, s, names)
                                        << checks + " and c_obj.name in(N'a',N'b''c') Order By Table_Schema, c_obj.id, "
                                                    "com.ColId";
        // The procedure takes the table as one string, so owner and name are bracketed and then
        // escaped as a literal.
        const QString call = " exec sp_MStablerefs N'[sa''les].[Ord]]er''s]', N'actualtables', N'both', null";
        QTest::newRow("foreign keys") << catalog::ForeignKeysSQL(t, s, {}, false)
                                      << kForeignKeyHead + call + " Select * From #Sp_MsTableRef"
                                                                  " DROP TABLE #Sp_MsTableRef";
        // Plain names go in without brackets, as dbo.Orders. The name filter works on the
        // temporary table, after the call has filled it, and the counting form returns one row
        // with Res instead of the keys.
        QTest::newRow("foreign keys counted by name")
            << catalog::ForeignKeysSQL("Orders", "dbo", names, true)
            << kForeignKeyHead
                   + " exec sp_MStablerefs N'dbo.Orders', N'actualtables', N'both', null"
                     " Select Res = Count(*) From #Sp_MsTableRef Where [Constraint] in(N'a',N'b''c')"
                     " DROP TABLE #Sp_MsTableRef";
    }
    // Compares the whole text, blanks included. An exact text matters beyond style, as the other
    // tests find their scripted answers by it.
    void queries()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sql, expected);
    }

    void readersListed()
    {
        // Each class needs an entry in the table of readers, and that entry needs a FetchAll
        // function. The class name is the failure message, so a missing one can be told apart in
        // the loop.
        for (const TZemra_ItemClass *c :
             {&TZemra_Table::StaticClass, &TZemra_Column::StaticClass, &TZemra_ConstraintDefault::StaticClass,
              &TZemra_PrimaryKey::StaticClass, &TZemra_Index::StaticClass, &TZemra_ConstraintCheck::StaticClass,
              &TZemra_ForeignKey::StaticClass}) {
            const catalog::TZemra_ClassReader *r = catalog::ReaderOf(c);
            QVERIFY2(r && r->FetchAll, c->FName);
        }
        // The entry for indexes must lead to the query without the primary key; with the general
        // index query the key would be read twice, once as key and once as index.
        QCOMPARE(catalog::ReaderOf(&TZemra_Index::StaticClass)->SQL_FetchAllOfTable("T", "dbo", {}),
                 catalog::IndexSQL("T", "dbo", {}));
    }

    // The expected statement is wrapped in Exec('...'), so whatever stands inside is escaped once
    // more as a literal.
    void primaryKey_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<int>("clustered");
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("create");
        // The direction text has one digit per column: "01" leaves A ascending and gives B a DESC.
        // A fill factor of 0 means none was set, and no WITH part is written.
        QTest::newRow("clustered, one column descending")
            << "T" << "PK_T" << QStringList{"A", "B"} << "01" << 1 << 0
            << " Exec('ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED (" + CRLF + "   [A]," + CRLF
                   + "   [B] DESC" + CRLF + " ) ON [PRIMARY]')" + CRLF;
        // Brackets are applied first and quotes doubled after: PK'x] becomes [PK'x]]] and then
        // [PK''x]]] inside the Exec text.
        QTest::newRow("nonclustered with fill factor, quotes in names")
            << "T'1" << "PK'x]" << QStringList{"A'b"} << "0" << 0 << 80
            << " Exec('ALTER TABLE [dbo].[T''1] ADD CONSTRAINT [PK''x]]] PRIMARY KEY NONCLUSTERED (" + CRLF
                   + "   [A''b]" + CRLF + " ) WITH FILLFACTOR = 80 ON [PRIMARY]')" + CRLF;
    }
    void primaryKey()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, columns);
        QFETCH(QString, desc);
        QFETCH(int, clustered);
        QFETCH(int, fill);
        QFETCH(QString, create);
        CatalogDb db;
        TZemra_Table *t = AddTable(db, table, columns);
        // The values after the direction text follow the query's columns: constraint, primary key,
        // clustered, ignore duplicates, fill factor, unique. A primary key has both of the first
        // two set.
        IndexRow row{key, columns, desc, 1, 1, clustered, 0, fill, 1};
        // A unique constraint in the same answer is not the primary key.
        IndexRow other{"UQ", {columns.first()}, "0", 1, 0, 0, 0, 0, 1};
        // The unique constraint is placed first, so a reader that took the first row without
        // looking at its primary-key column would fail here.
        db.Server.On(catalog::PrimaryKeySQL(table, "dbo", {})).Returns(IndexFields(), {other.Values(2), row.Values(1)});
        TZemra_ItemList keys = catalog::PrimaryKeyReader.FetchAll({}, t);
        QCOMPARE(int(keys.size()), 1);
        auto *k = static_cast<TZemra_PrimaryKey *>(keys.front().get());
        QCOMPARE(k->Name(), key);
        QCOMPARE(k->Parent(), t);
        QCOMPARE(k->Table(), t);
        QVERIFY(k->Unique());
        // The flag is reserved for unique constraints: it stays false for the primary key,
        // although its row has IsConstraint set to 1.
        QVERIFY(!k->Constraint());
        QCOMPARE(k->Clustered(), clustered == 1);
        QCOMPARE(k->FillFact(), fill);
        // The stored direction text has a digit for each of the 16 possible key columns, so "01"
        // is filled up to "0100000000000000".
        QCOMPARE(k->Desc(), desc.leftJustified(16, u'0'));
        QCOMPARE(int(k->Columns().size()), int(columns.size()));
        // The key points to the column objects of its table and holds no copies, in the order of
        // the key and not of the table.
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(k->Columns()[size_t(i)], Col(t, columns[i]));
        // Creating, adding and adding during an update all use one statement.
        QCOMPARE(k->SQL_Create(), create);
        QCOMPARE(k->SQL_Add(), create);
        QCOMPARE(k->SQL_AddForUpdate(), create);
        // Built from the item's own bracketed names. The drop statement is not wrapped in Exec, so
        // quotes in the names stay single here.
        const QString drop = " ALTER TABLE " + t->NameFullBracket() + " DROP CONSTRAINT " + k->NameBracket();
        QCOMPARE(k->SQL_Drop(), drop);
        QCOMPARE(k->SQL_DropForUpdate(), drop);
    }

    // The rows cover the two forms an index takes, constraint and plain index, and the
    // combinations of the options after WITH, whose blanks and commas are compared exactly.
    void indexes_data()
    {
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<bool>("constraint");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("drop");
        // The key list that both unique-constraint rows share: one column per line, without DESC
        // for an ascending one.
        const QString keys1 = " (" + CRLF + "   [Code]" + CRLF + " )";
        // A unique constraint is created and dropped through ALTER TABLE, and ARITHABORT is
        // switched off for the drop and on again after it. Following a fill factor, IGNORE_DUP_KEY
        // comes with two blanks before it.
        QTest::newRow("unique constraint, fill factor, duplicates ignored")
            << IndexRow{"UQ_T_Code", {"Code"}, "0", 1, 0, 0, 1, 90, 1}.Values(2) << true << true
            << " ALTER TABLE [dbo].[T] ADD CONSTRAINT UQ_T_Code UNIQUE NONCLUSTERED" + keys1
                   + " WITH FILLFACTOR = 90,  IGNORE_DUP_KEY ON [PRIMARY]"
            << " SET ARITHABORT OFF" + CRLF + " ALTER TABLE [dbo].[T] DROP CONSTRAINT UQ_T_Code" + CRLF
                   + " SET ARITHABORT ON";
        // The name holds a blank and is therefore bracketed, while UQ_T_Code above is written
        // bare. Without a fill factor, one blank separates WITH and IGNORE_DUP_KEY.
        QTest::newRow("unique constraint, duplicates ignored")
            << IndexRow{"UQ 2", {"Code"}, "0", 1, 0, 1, 1, 0, 1}.Values(2) << true << true
            << " ALTER TABLE [dbo].[T] ADD CONSTRAINT [UQ 2] UNIQUE CLUSTERED" + keys1 + " WITH IGNORE_DUP_KEY ON [PRIMARY]"
            << " SET ARITHABORT OFF" + CRLF + " ALTER TABLE [dbo].[T] DROP CONSTRAINT [UQ 2]" + CRLF
                   + " SET ARITHABORT ON";
        // SQL Server accepts an index on a computed column only with certain session settings on,
        // so they are switched on first. The Go line ends that batch before the index is created.
        QTest::newRow("index on a computed column")
            << IndexRow{"IX", {"Total"}, "0"}.Values(3) << false << false
            << " set ANSI_PADDING, ANSI_WARNINGS, CONCAT_NULL_YIELDS_NULL, ARITHABORT, QUOTED_IDENTIFIER, ANSI_NULLS ON"
                   + CRLF + " Go" + CRLF + " CREATE NONCLUSTERED INDEX IX ON dbo.T (" + CRLF + "   [Total]" + CRLF
                   + " ) ON [PRIMARY]"
            << " DROP INDEX dbo.T.IX";
        // "10" makes A descending and leaves Code ascending, the reverse of the primary-key case,
        // so a mix-up of digit and column would show.
        QTest::newRow("unique clustered, descending, fill factor and padding")
            << IndexRow{"IX2", {"A", "Code"}, "10", 0, 0, 1, 0, 70, 1, 1}.Values(4) << true << false
            << " CREATE UNIQUE CLUSTERED INDEX IX2 ON dbo.T (" + CRLF + "   [A] DESC," + CRLF + "   [Code]" + CRLF
                   + " ) WITH FILLFACTOR = 70, PAD_INDEX ON [PRIMARY]"
            << " DROP INDEX dbo.T.IX2";
        // Pins the order of the options: fill factor, ignored duplicates, padding. The unique flag
        // is 0 here, so the word UNIQUE is missing.
        QTest::newRow("all three options")
            << IndexRow{"IX3", {"A"}, "0", 0, 0, 0, 1, 50, 0, 1}.Values(5) << false << false
            << " CREATE NONCLUSTERED INDEX IX3 ON dbo.T (" + CRLF + "   [A]" + CRLF
                   + " ) WITH FILLFACTOR = 50,  IGNORE_DUP_KEY, PAD_INDEX ON [PRIMARY]"
            << " DROP INDEX dbo.T.IX3";
        // The name is bracketed, but its quotes are not doubled, as this statement is not placed
        // inside an Exec literal.
        QTest::newRow("only duplicates ignored, odd name")
            << IndexRow{"IX 'q'", {"A"}, "0", 0, 0, 0, 1, 0, 0, 0}.Values(6) << false << false
            << " CREATE NONCLUSTERED INDEX [IX 'q'] ON dbo.T (" + CRLF + "   [A]" + CRLF
                   + " ) WITH  IGNORE_DUP_KEY ON [PRIMARY]"
            << " DROP INDEX dbo.T.[IX 'q']";
    }
    void indexes()
    {
        QFETCH(QVariantList, row);
        QFETCH(bool, unique);
        QFETCH(bool, constraint);
        QFETCH(QString, create);
        QFETCH(QString, drop);
        CatalogDb db;
        TZemra_Table *t = AddTable(db, "T", {"A", "Code", "Total="});
        // The heap's entry has no key columns and gives no index.
        db.Server.On(catalog::IndexSQL("T", "dbo", {})).Returns(IndexFields(), {IndexRow{"T", {}}.Values(0), row});
        // The group is passed as parent, not the table, and becomes the parent of the items. The
        // reader still has to reach the table from it, for the name in the query and for the
        // columns.
        TZemra_ItemList items = catalog::IndexReader.FetchAll({}, t->Indexs());
        QCOMPARE(int(items.size()), 1);
        auto *i = static_cast<TZemra_Index *>(items.front().get());
        QCOMPARE(i->Parent(), t->Indexs());
        QCOMPARE(i->Schema(), QStringLiteral("dbo"));
        QCOMPARE(i->Unique(), unique);
        QCOMPARE(i->Constraint(), constraint);
        // Ten values precede the first key column in a row: the name, the seven flags and numbers
        // up to the padding flag, the column count and the direction text. So key column k is at
        // position 10 + k.
        for (size_t k = 0; k < i->Columns().size(); ++k)
            QCOMPARE(i->Columns()[k], Col(t, row[10 + int(k)].toString()));
        QCOMPARE(i->SQL_Create(), create);
        QCOMPARE(i->SQL_Add(), create);
        QCOMPARE(i->SQL_AddForUpdate(), create);
        QCOMPARE(i->SQL_DropForUpdate(), drop);
        QCOMPARE(i->SQL_Drop(), " ALTER TABLE [dbo].[T] DROP CONSTRAINT " + i->NameBracket());
    }

    // Each row gives the text as the server stores it and the expression that remains once
    // enclosing pairs of parentheses are taken off.
    void defaultExpression_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expression");
        // Pairs are removed repeatedly: ((0)) becomes (0) and then 0.
        QTest::newRow("doubled parentheses") << "((0))" << "0";
        QTest::newRow("function") << "(getdate())" << "getdate()";
        QTest::newRow("text") << "('abc')" << "'abc'";
        // When a pair is removed, the blanks around it go as well; compare the last row, where
        // nothing is removed and the blanks stay.
        QTest::newRow("blanks around") << "  ((1)) " << "1";
        // A pair counts only if the first parenthesis is closed by the last one. After one step
        // the text is (1)+(2), whose first parenthesis closes after the 1, so the stripping stops.
        // Cutting on would leave 1)+(2.
        QTest::newRow("one enclosing pair of a sum") << "((1)+(2))" << "(1)+(2)";
        QTest::newRow("no enclosing pair") << "(1)+(2)" << "(1)+(2)";
        // Parentheses inside a quoted text are not counted. If they were, the first one would seem
        // to close at the a, and the outer pair would stay.
        QTest::newRow("parenthesis inside text") << "('a)(b')" << "'a)(b'";
        // With no matching end the text is returned untouched, leading blank included. This
        // matters for a long default, whose first piece can look like this.
        QTest::newRow("unbalanced text kept as stored") << " ('a'" << " ('a'";
        QTest::newRow("nothing to strip keeps the blanks") << " 0 " << " 0 ";
    }
    void defaultExpression()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expression);
        QCOMPARE(catalog::DefaultExpression(stored), expression);
    }

    void defaultConstraints()
    {
        CatalogDb db;
        TZemra_Table *t = AddTable(db, "T'1", {"Code", "My Col"});
        // DF'x comes in two pieces with colid 1 and 2, so three rows give two constraints. The
        // first column links each constraint to its table column.
        db.Server.On(catalog::ConstraintDefaultsSQL("T'1", "dbo", {}))
            .Returns("Column_Name,FetchedSchema,FetchedSQL,colid,Name",
                     {{"Code", "dbo", "('abc')", 1, "DF_T_Code"},
                      {"My Col", "dbo", "((1)", 1, "DF'x"},
                      {"My Col", "dbo", "+(2))", 2, "DF'x"}});
        TZemra_ItemList items = catalog::ConstraintDefaultReader.FetchAll({}, t->ConstraintDefaults());
        QCOMPARE(int(items.size()), 2);
        auto *d1 = static_cast<TZemra_ConstraintDefault *>(items[0].get());
        auto *d2 = static_cast<TZemra_ConstraintDefault *>(items[1].get());
        QCOMPARE(d1->Column(), Col(t, "Code"));
        QCOMPARE(d2->Column(), Col(t, "My Col"));
        // A default that fits in one piece loses its enclosing pair: ('abc') is kept as 'abc'.
        QCOMPARE(d1->StoredSQL(TZemra_SQLField::Create), QStringLiteral("'abc'"));
        // Later pieces are appended as stored.
        QCOMPARE(d2->StoredSQL(TZemra_SQLField::Create), QStringLiteral("((1)+(2))"));
        // The name goes through a variable that is joined into the Exec text. The expression
        // stands inside that text, so its quotes are doubled: 'abc' becomes ''abc''.
        QCOMPARE(d1->SQL_Create(), " Declare @Name sysname" + CRLF + " Select @Name = N'DF_T_Code'" + CRLF
                                       + " Exec('ALTER TABLE [dbo].[T''1] ADD CONSTRAINT '+ @Name+ ' DEFAULT ''abc'' "
                                         "FOR Code')"
                                       + CRLF + CRLF + " Go" + CRLF);
        // An odd name gets its brackets inside the variable's literal, since the variable is put
        // into the statement as it is. A plain name such as DF_T_Code stays bare.
        QCOMPARE(d2->SQL_Create(), " Declare @Name sysname" + CRLF + " Select @Name = N'[DF''x]'" + CRLF
                                       + " Exec('ALTER TABLE [dbo].[T''1] ADD CONSTRAINT '+ @Name+ ' DEFAULT ((1)+(2)) "
                                         "FOR [My Col]')"
                                       + CRLF + CRLF + " Go" + CRLF);
        QCOMPARE(d1->SQL_Add(), d1->SQL_Create());
        // Here the name is bracketed even when plain, and the table's quote stays single because
        // there is no Exec around the statement.
        QCOMPARE(d1->SQL_Drop(), QStringLiteral(" ALTER TABLE [dbo].[T'1] DROP CONSTRAINT [DF_T_Code]"));
        // Both statements for an update are empty, unlike those of the keys and checks, so a
        // caller has to cope with empty text.
        QCOMPARE(d1->SQL_AddForUpdate(), QString());
        QCOMPARE(d1->SQL_DropForUpdate(), QString());

        // An answer is scripted just for the query without names, so the reader has to pick out
        // the wanted constraint itself. It does so without regard to case: df'X finds DF'x.
        TZemra_ItemList named = catalog::ConstraintDefaultReader.FetchAll({"df'X"}, t->ConstraintDefaults());
        QCOMPARE(int(named.size()), 1);
        QCOMPARE(named[0]->Name(), QStringLiteral("DF'x"));
    }

    void checkConstraints()
    {
        CatalogDb db;
        TZemra_Table *t = AddTable(db, "T", {"A"});
        const QString fields = "name,colid,Table_Name,Table_Schema,Text,NotRepl,WithNoCheck,IsDisabled";
        // The first two rows are one constraint, although their names differ in case: the pieces
        // "([A]>" and "(0))" are joined to "([A]>(0))" under the first spelling, CK_1.
        db.Server.On(catalog::ConstraintChecksSQL("T", "dbo", {}))
            .Returns(fields, {{"CK_1", 1, "T", "dbo", "([A]>", 1, 1, 1},
                              {"ck_1", 2, "T", "dbo", "(0))", 1, 1, 1},
                              {"CK]2", 1, "T", "dbo", "([A]<(9))", 0, 0, 0}});
        TZemra_ItemList items = catalog::ConstraintCheckReader.FetchAll({}, t->ConstraintChecks());
        QCOMPARE(int(items.size()), 2);
        QCOMPARE(items[0]->Parent(), t->ConstraintChecks());
        // With all three flags set the statement gets WITH NOCHECK and NOT FOR REPLICATION, and a
        // second statement disables the constraint. The stored text keeps its own parentheses and
        // gets another pair around it.
        QCOMPARE(items[0]->SQL_Create(), " ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [CK_1] CHECK NOT FOR "
                                         "REPLICATION (([A]>(0)))"
                                             + CRLF + " ALTER TABLE [dbo].[T] NOCHECK CONSTRAINT  [CK_1]");
        // Without flags a single statement is left. The two blanks after CHECK are where NOT FOR
        // REPLICATION would stand.
        QCOMPARE(items[1]->SQL_Create(), QStringLiteral(" ALTER TABLE [dbo].[T] ADD CONSTRAINT [CK]]2] CHECK  (([A]<(9)))"));
        QCOMPARE(items[1]->SQL_Add(), items[1]->SQL_Create());
        const QString drop = " ALTER TABLE [dbo].[T] DROP CONSTRAINT [CK]]2]";
        QCOMPARE(items[1]->SQL_Drop(), drop);
        QCOMPARE(items[1]->SQL_DropForUpdate(), drop);
        QCOMPARE(items[1]->SQL_AddForUpdate(), items[1]->SQL_Create());
    }

    // From version 9 on the query is preceded by a statement that switches fmtonly off; version 8
    // gets the query alone. Version "15" makes sure the versions are compared as numbers, since as
    // text "15" sorts before "9".
    void foreignKeyReadOnce_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("SQL Server 2000") << "8" << "";
        QTest::newRow("SQL Server 2005") << "9" << " set fmtonly off\r\n";
        QTest::newRow("later versions") << "15" << " set fmtonly off\r\n";
    }
    void foreignKeyReadOnce()
    {
        QFETCH(QString, version);
        QFETCH(QString, prefix);
        CatalogDb db;
        // The version has to be set before the first read, because it decides the prefix and with
        // it the text under which the answer is found.
        db.Db->SetDBVersion(version);
        TZemra_Table *customers = AddTable(db, "Customers", {"Id"});
        TZemra_Table *orders = AddTable(db, "Orders", {"Id", "CustomerId"});
        // The status bits and the two ones behind them turn into WITH NOCHECK, NOT FOR REPLICATION
        // and both CASCADE parts in the statement checked below. The keys in foreignKeyOddNames()
        // leave these values out and get none of those parts.
        ForeignKeyRow key{"FK_Orders_Customers", "Customers", "dbo", {"Id"}, "Orders", "dbo", {"CustomerId"},
                          0x4000 | 0x200000, 1, 1};
        // Both tables list the key.
        db.Server.On(prefix + catalog::ForeignKeysSQL("Customers", "dbo", {}, false)).Returns(kFkFields, {key.Values()});
        db.Server.On(prefix + catalog::ForeignKeysSQL("Orders", "dbo", {}, false)).Returns(kFkFields, {key.Values()});

        // The load reads the last table first.
        TZemra_ItemList fromCustomers = catalog::ForeignKeyReader.FetchAll({}, customers);
        QCOMPARE(int(fromCustomers.size()), 1);
        auto *fk = static_cast<TZemra_ForeignKey *>(fromCustomers.front().get());
        // The key has to be in the database before the next table is read: the reader leaves out
        // names that are already there. The pointer fk stays valid, as the list hands over the
        // object without copying it.
        db.Db->Add(std::move(fromCustomers));
        QCOMPARE(int(catalog::ForeignKeyReader.FetchAll({}, orders).size()), 0);
        // The second table was asked too; its row was dropped after reading, not avoided
        // beforehand.
        QCOMPARE(db.Server.Statements().size(), 2);
        QVERIFY(db.Server.Statements()[0].startsWith(prefix + " if exists"));

        // A foreign key belongs to the database and not to one of its two tables, and it is the
        // same item whichever table it was read through.
        QCOMPARE(fk->Parent(), db.Db.get());
        QCOMPARE(fk->Schema(), QStringLiteral("dbo"));
        // Table() is the referencing table, although the key was read through the referenced one.
        QCOMPARE(fk->Table(), orders);
        QCOMPARE(fk->P_Table(), customers);
        QCOMPARE(fk->F_Table(), orders);
        // The key's own columns belong to the referencing table.
        QCOMPARE(fk->P_Columns(), TZemra_ColumnArray{Col(orders, "CustomerId")});
        QCOMPARE(fk->F_Columns(), TZemra_ColumnArray{Col(customers, "Id")});
        // The plain key name is written without brackets, while the tables and columns are
        // bracketed.
        QCOMPARE(fk->SQL_Create(), " ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT FK_Orders_Customers "
                                   "FOREIGN KEY ("
                                       + CRLF + "   [CustomerId]" + CRLF + " ) REFERENCES [dbo].[Customers] (" + CRLF
                                       + "   [Id]" + CRLF
                                       + " ) ON DELETE CASCADE ON UPDATE CASCADE NOT FOR REPLICATION");
        QCOMPARE(fk->SQL_Add(), fk->SQL_Create());
        QCOMPARE(fk->SQL_Drop(), QStringLiteral(" ALTER TABLE [dbo].[Orders] DROP CONSTRAINT FK_Orders_Customers"));
        QCOMPARE(fk->SQL_DropForUpdate(), fk->SQL_Drop());

        // With true a table gives the keys that point to it, with false the keys it holds itself.
        // Customers is only referenced, so its second list is empty.
        QCOMPARE(customers->GetForeignKeys(true), std::vector<TZemra_ForeignKey *>{fk});
        QCOMPARE(customers->GetForeignKeys(false), std::vector<TZemra_ForeignKey *>{});
        QCOMPARE(orders->GetForeignKeys(false), std::vector<TZemra_ForeignKey *>{fk});
    }

    void foreignKeyOddNames()
    {
        CatalogDb db;
        TZemra_Table *lines = AddTable(db, "Order Lines", {"A", "B"}, "sa'les");
        TZemra_Table *self = AddTable(db, "Node", {"Id", "ParentId"});
        ForeignKeyRow toSelf{"FK'1", "Node", "dbo", {"Id"}, "Node", "dbo", {"ParentId"}};
        // The referenced table is not in the database, and the referencing one has a blank in its
        // name and a quote in its owner.
        ForeignKeyRow twoColumns{"FK 2", "Missing", "dbo", {"X", "Y"}, "Order Lines", "sa'les", {"A", "B"}};
        // A key of a table on itself comes once for each side.
        db.Server.On(catalog::ForeignKeysSQL("Node", "dbo", {}, false))
            .Returns(kFkFields, {toSelf.Values(), toSelf.Values()});
        db.Server.On(catalog::ForeignKeysSQL("Order Lines", "sa'les", {}, false)).Returns(kFkFields, {twoColumns.Values()});
        TZemra_ItemList selfKeys = catalog::ForeignKeyReader.FetchAll({}, self);
        // Two equal rows give one item, although neither was in the database beforehand; repeated
        // names are also caught within one answer.
        QCOMPARE(int(selfKeys.size()), 1);
        QCOMPARE(selfKeys[0]->SQL_Create(), " ALTER TABLE [dbo].[Node] ADD CONSTRAINT [FK'1] FOREIGN KEY (" + CRLF
                                                + "   [ParentId]" + CRLF + " ) REFERENCES [dbo].[Node] (" + CRLF
                                                + "   [Id]" + CRLF + " )");
        QCOMPARE(selfKeys[0]->SQL_Drop(), QStringLiteral(" ALTER TABLE [dbo].[Node] DROP CONSTRAINT [FK'1]"));

        TZemra_ItemList keys = catalog::ForeignKeyReader.FetchAll({}, lines);
        QCOMPARE(int(keys.size()), 1);
        auto *fk = static_cast<TZemra_ForeignKey *>(keys.front().get());
        // The key takes the schema of the referencing table, not that of the referenced one, which
        // is dbo here.
        QCOMPARE(fk->Schema(), QStringLiteral("sa'les"));
        // A table that cannot be found gives a null pointer and not an error, so users of
        // P_Table() have to check it.
        QCOMPARE(fk->P_Table(), nullptr);
        QCOMPARE(fk->P_Columns(), (TZemra_ColumnArray{Col(lines, "A"), Col(lines, "B")}));
        // Each column that is not found keeps its place as a null pointer, so both column lists
        // stay equally long and can be matched by position.
        QCOMPARE(fk->F_Columns(), (TZemra_ColumnArray{nullptr, nullptr}));
        // The statement still names Missing, X and Y, so these names must come from the row and
        // not from the pointers, which are null.
        QCOMPARE(fk->SQL_Create(), " ALTER TABLE [sa'les].[Order Lines] ADD CONSTRAINT [FK 2] FOREIGN KEY (" + CRLF
                                       + "   [A]," + CRLF + "   [B]" + CRLF + " ) REFERENCES [dbo].[Missing] (" + CRLF
                                       + "   [X]," + CRLF + "   [Y]" + CRLF + " )");
    }

    // Keys to tables of one name in several owners: each finds its own
    // table; a key name already in the database, also one added by an
    // earlier read, is not read again.
    void foreignKeysToTablesOfOneName()
    {
        CatalogDb db;
        const QStringList owners{"a", "b", "c"};
        std::vector<TZemra_Table *> codes;
        for (const QString &o : owners)
            codes.push_back(AddTable(db, "Code", {"Id"}, o));
        TZemra_Table *lines = AddTable(db, "Lines", {"Id", "CodeId"});
        TZemra_Table *other = AddTable(db, "Other", {"CodeId"});
        QList<QVariantList> rows;
        // Table and owner are given in another case than in the tree, "code" and "A" for Code of
        // a, so the lookup has to ignore case for both.
        for (const QString &o : owners)
            rows << ForeignKeyRow{"FK_" + o, "code", o.toUpper(), {"Id"}, "Lines", "dbo", {"CodeId"}}.Values();
        // No table Code belongs to z. The key must end with a null table and must not fall back to
        // a Code of another owner.
        rows << ForeignKeyRow{"FK_z", "Code", "z", {"Id"}, "Lines", "dbo", {"CodeId"}}.Values();
        // The name "lines" equals that of the table Lines except for case. Names are compared
        // across all items of the database, so this key is left out.
        rows << ForeignKeyRow{"lines", "Code", "a", {"Id"}, "Lines", "dbo", {"CodeId"}}.Values();
        db.Server.On(catalog::ForeignKeysSQL("Lines", "dbo", {}, false)).Returns(kFkFields, rows);
        db.Server.On(catalog::ForeignKeysSQL("Other", "dbo", {}, false))
            .Returns(kFkFields, {ForeignKeyRow{"fk_B", "Code", "b", {"Id"}, "Other", "dbo", {"CodeId"}}.Values(),
                                 ForeignKeyRow{"FK_o", "Code", "b", {"Id"}, "Other", "dbo", {"CodeId"}}.Values()});

        TZemra_ItemList keys = catalog::ForeignKeyReader.FetchAll({}, lines);
        QStringList names;
        for (const auto &k : keys)
            names << k->Name();
        // Five rows give four keys, in the order of the answer; the one called "lines" is missing.
        QCOMPARE(names, QStringList({"FK_a", "FK_b", "FK_c", "FK_z"}));
        for (qsizetype i = 0; i < owners.size(); ++i) {
            auto *fk = static_cast<TZemra_ForeignKey *>(keys[size_t(i)].get());
            QCOMPARE(fk->P_Table(), codes[i]);
            QCOMPARE(fk->F_Table(), lines);
            QCOMPARE(fk->F_Columns(), TZemra_ColumnArray{Col(codes[i], "Id")});
        }
        QCOMPARE(static_cast<TZemra_ForeignKey *>(keys[3].get())->P_Table(), nullptr);
        // Has to come before the next read, as the names just added are what makes fk_B a known
        // one.
        db.Db->Add(std::move(keys));

        TZemra_ItemList more = catalog::ForeignKeyReader.FetchAll({}, other);
        QCOMPARE(int(more.size()), 1);
        QCOMPARE(more[0]->Name(), QStringLiteral("FK_o"));
        QCOMPARE(static_cast<TZemra_ForeignKey *>(more[0].get())->P_Table(), codes[1]);

        // Another database is looked up afresh.
        CatalogDb second;
        // The second database has a table Lines but no Code. The same rows give four keys again,
        // so names from the first database do not count here, and the first key finds no
        // referenced table, so its tables do not either.
        TZemra_Table *lines2 = AddTable(second, "Lines", {"Id", "CodeId"});
        second.Server.On(catalog::ForeignKeysSQL("Lines", "dbo", {}, false)).Returns(kFkFields, rows);
        TZemra_ItemList keys2 = catalog::ForeignKeyReader.FetchAll({}, lines2);
        QCOMPARE(int(keys2.size()), 4);
        QCOMPARE(static_cast<TZemra_ForeignKey *>(keys2[0].get())->P_Table(), nullptr);
    }

    void foreignKeyCount()
    {
        CatalogDb db;
        // The answer is one row holding 3. The result has to be that value; counting the rows
        // would give 1.
        db.Server.On(catalog::ForeignKeysSQL("Orders", "dbo", {"FK_A"}, true)).Returns("Res", {{3}});
        QCOMPARE(catalog::ForeignKeyReader.Count_FetchAllOfTable("Orders", {"FK_A"}, db.Db.get(), "dbo"), 3);
    }
};

// No display is needed. The moc file below has to be included here because the class with Q_OBJECT
// is declared in this source file.
QTEST_GUILESS_MAIN(TestKeys)
#include "tst_keys.moc"
