// Views, procedures, functions and triggers: their catalog queries as sent,
// definitions joined from pieces, settings read, triggers found with their
// tables, rows of other owners left to their own batch, and the drop and
// existence statements.
#include "catalog/programmables.h"
#include "catalog/reader.h"
#include "model/table.h"
#include "model/textitems.h"

#include "support/programmables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace programmables_fixture;

namespace {

// Builds the exact text the view reader must send. AOwnerLiteral is pasted in unquoted, so callers
// pass a finished literal such as N'' or N'o''wn'. ATail lands after the last condition, which
// works because this query has no Order By; it must bring its own leading spaces, since the text
// is compared character by character.
QString ViewQuery(const QString &AOwnerLiteral, const QString &ATail = QString())
{
    return " Declare @Owner nVarChar(500) Set @Owner = " + AOwnerLiteral
           + " SELECT Name = o.name, o.id, c.text, Owner = u.name"
             " , QuotedIdentifier = OBJECTPROPERTY(o.id, 'ExecIsQuotedIdentOn')"
             " , AnsiNulls = OBJECTPROPERTY(o.id, 'ExecIsAnsiNullsOn')"
             " , SchemaBound = ISNULL(OBJECTPROPERTY(o.id, N'IsSchemaBound'),0)"
             " , c.ColId, Encrypted = c.encrypted"
             " , Length = datalength(c.text)"
             " , TextBinary = convert(varbinary(8000), c.text)"
             " FROM sysobjects o WITH (NOLOCK)"
             "   LEFT JOIN sysusers u WITH (NOLOCK) ON u.uid = o.uid"
             "   , syscomments c WITH (NOLOCK)"
             " WHERE o.id = c.id And OBJECTPROPERTY(o.id, N'IsView') = 1"
             "   AND OBJECTPROPERTY(o.id, N'IsMSShipped') = 0"
           + ATail;
}

// AFilters goes inside the derived table, ahead of Order By, so it must start with " and". The
// @Owner = '' test lets an empty owner literal through without limiting the rows.
QString ProcedureQuery(const QString &AOwnerLiteral, const QString &AFilters = QString())
{
    // SQL Server rejects Order By in a derived table unless Top is there too. The outer Select has
    // no order of its own, so the server does not promise that the pieces arrive in sequence.
    return " Declare @Owner nVarChar(500) Set @Owner = " + AOwnerLiteral
           + " Select a.*, c.Text"
             " From ( Select Top 100000 d.name, d.id, c.ColId, Owner = user_name(d.uid)"
             " , QuotedIdentifier = OBJECTPROPERTY(d.id, 'ExecIsQuotedIdentOn')"
             " , AnsiNulls = OBJECTPROPERTY(d.id, 'ExecIsAnsiNullsOn')"
             "        From dbo.sysobjects d Left Join SysComments c on d.id = c.id"
             "        Where OBJECTPROPERTY(d.id, N'IsProcedure') = 1 And(@Owner = '' Or @Owner is Null Or "
             "user_name(d.uid) = @Owner)"
           + AFilters
           + "        Order By Owner, d.uid, c.ColId) a Join SysComments c On a.id = c.id"
             "        and a.colid = c.colid";
}

// The join on parent_obj supplies ParentName, the bare name of the table a trigger sits on. That
// table's owner is not selected, so a caller has to decide by other means which of several
// namesakes is meant.
QString TriggerQuery(const QString &AOwnerLiteral, const QString &AFilters = QString())
{
    return " Declare @Owner nVarChar(500) Set @Owner = " + AOwnerLiteral
           + " Select a.*, c.Text"
             " From ( Select Top 100000 d.name, d.id, c.ColId, Owner = user_name(d.uid)"
             " , QuotedIdentifier = OBJECTPROPERTY(d.id, 'ExecIsQuotedIdentOn')"
             " , AnsiNulls = OBJECTPROPERTY(d.id, 'ExecIsAnsiNullsOn')"
             " , ParentName = t.name"
             "        From dbo.sysobjects d Left Join SysComments c on d.id = c.id"
             "             INNER JOIN sysobjects t WITH (NOLOCK) ON t.id=d.parent_obj"
             "        Where OBJECTPROPERTY(d.id, N'IsTrigger') = 1 And(@Owner = '' Or"
             "          @Owner is Null Or user_name(d.uid) = @Owner)"
           + AFilters
           + "        Order By Owner, d.uid, c.ColId) a Join SysComments c On a.id = c.id"
             "        and a.colid = c.colid";
}

// Unlike the other builders it declares no @Owner. Each filter in AFilterLines must end with its
// own \r\n, because ORDER BY follows directly; an empty argument leaves that clause right after
// the IsMSShipped line.
QString FunctionQuery(const QString &AFilterLines = QString())
{
    return " SELECT QuotedIdentifier = OBJECTPROPERTY(o.id, 'ExecIsQuotedIdentOn'),\r\n"
           "        AnsiNulls = OBJECTPROPERTY( o.id, 'ExecIsAnsiNullsOn'),\r\n"
           "        ROUTINE_DEFINITION = c.text,\r\n"
           "        ROUTINE_SCHEMA = USER_NAME(o.uid),\r\n"
           "        ROUTINE_NAME = o.name, o.id, c.colid\r\n"
           " FROM SysObjects o\r\n"
           "      JOIN SysComments c ON o.id = c.id\r\n"
           " WHERE (OBJECTPROPERTY(o.id, 'IsInlineFunction') = 1 OR OBJECTPROPERTY(o.id, 'IsScalarFunction') = 1 OR "
           "OBJECTPROPERTY(o.id, 'IsTableFunction') = 1)\r\n"
           "   AND OBJECTPROPERTY(o.id, 'IsMSShipped') = 0\r\n"
           + AFilterLines + " ORDER BY o.id, c.colid\r\n";
}

// Column names for scripted procedure rows; the cells of each row below follow this order. The
// trigger test appends ParentName, so its rows carry one more cell at the end.
const QString kProcFields = QStringLiteral("name,id,ColId,Owner,QuotedIdentifier,AnsiNulls,Text");

// Looks up the reader registered for a class and stops the whole test program if the reader or one
// of its three functions is absent, so callers can use the returned reference and call through it
// without checks of their own.
const catalog::TZemra_ClassReader &Reader(const TZemra_ItemClass *AClass)
{
    const catalog::TZemra_ClassReader *r = catalog::ReaderOf(AClass);
    if (!r || !r->FetchAll || !r->SQL_FetchAll || !r->Count_FetchAll)
        qFatal("no reader for %s", AClass->FName);
    return *r;
}

// Yields null when the item is of another type or the pointer is empty, hence the checks before
// use in the tests. Ownership stays with the unique_ptr, so the result is valid only while the
// list that holds the item lives.
template <class T>
T *As(const std::unique_ptr<TZemra_BaseItem> &AItem)
{
    return dynamic_cast<T *>(AItem.get());
}

} // namespace

// QtTest runs the private slots as tests, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. Tests that need a scripted server build their own
// ProgDb, so no answers or statements carry over between them.
class ProgrammablesTest : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void procedureInPiecesWithSettings();
    void batchesKeepTheirOwnersRows();
    void viewsStoreTheirDropText();
    void viewExists();
    void triggersFindTheirTables();
    void functionsSortByIdAndPassNames();
    void dropStatements_data();
    void dropStatements();
    void addIsTheDefinition();
};

// Each row names a family, the name and owner filters, and the full statement expected. The column
// names here must match the QFETCH calls in queries(). The quotes in it's and o'wn prove that both
// filters are escaped: it's must become N'it''s'.
void ProgrammablesTest::queries_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    const QStringList names{"vA", "it's"};

    QTest::newRow("view") << "view" << none << QString() << ViewQuery("N''");
    // The view's owner filter compares with the declared @Owner, whereas the procedure and trigger
    // rows repeat the literal.
    QTest::newRow("view, names, owner")
        << "view" << names << "o'wn" << ViewQuery("N'o''wn'", "   And o.name in(N'vA',N'it''s')   And u.name = @Owner");
    QTest::newRow("procedure") << "procedure" << none << QString() << ProcedureQuery("N''");
    QTest::newRow("procedure, names, owner")
        << "procedure" << names << "o'wn"
        << ProcedureQuery("N'o''wn'", " and d.name in(N'vA',N'it''s') and user_name(d.uid) = N'o''wn'");
    QTest::newRow("trigger") << "trigger" << none << QString() << TriggerQuery("N''");
    // With an owner but no names only the owner condition may appear; an empty name list must not
    // produce an empty in().
    QTest::newRow("trigger, owner") << "trigger" << none << "dbo"
                                    << TriggerQuery("N'dbo'", " and user_name(d.uid) = N'dbo'");
    QTest::newRow("function") << "function" << none << QString() << FunctionQuery();
    QTest::newRow("function, names, owner")
        << "function" << names << "o'wn"
        << FunctionQuery(" AND o.name in(N'vA',N'it''s')\r\n AND USER_NAME(o.uid) = N'o''wn'\r\n");
}

void ProgrammablesTest::queries()
{
    QFETCH(QString, family);
    QFETCH(QStringList, names);
    QFETCH(QString, owner);
    QFETCH(QString, expected);
    // A family that matches none of the three strings is taken as a function, so a misspelt one in
    // the table would be compared against the function reader's text.
    const TZemra_ItemClass *cls = family == "view"        ? &TZemra_View::StaticClass
                                  : family == "procedure" ? &TZemra_Procedure::StaticClass
                                  : family == "trigger"   ? &TZemra_Trigger::StaticClass
                                                          : &TZemra_Function::StaticClass;
    QCOMPARE(Reader(cls).SQL_FetchAll(names, owner), expected);
}

// Rows of id 12 arrive as pieces 2, 3, 1 with a row of id 30 between them. Sorted, they join as
// "CREATE PROCEDURE pTotal AS " + "SELECT 1 " + "FROM t", so trailing spaces must survive. The
// PTOTAL spelling on piece 3 must neither split the procedure nor change its name.
void ProgrammablesTest::procedureInPiecesWithSettings()
{
    ProgDb f(false);
    // Rows arrive out of piece order; the reader sorts on the client.
    f.Server.On(ProcedureQuery("N''"))
        .Returns(kProcFields, {{"pTotal", 12, 2, "dbo", 1, 0, "SELECT 1 "},
                               {"pOther", 30, 1, "dbo", 0, 1, "CREATE PROCEDURE pOther AS SELECT 2"},
                               {"PTOTAL", 12, 3, "dbo", 1, 0, "FROM t"},
                               {"pTotal", 12, 1, "dbo", 1, 0, "CREATE PROCEDURE pTotal AS "}});
    TZemra_ItemList items = Reader(&TZemra_Procedure::StaticClass).FetchAll({}, f.Db.get());
    // A failed check returns from the test, so this one also guards the indexing below. pTotal
    // comes first because id 12 precedes 30, although pOther sorts first by name.
    QCOMPARE(items.size(), size_t(2));
    auto *total = As<TZemra_Procedure>(items[0]);
    auto *other = As<TZemra_Procedure>(items[1]);
    QVERIFY(total && other);
    QCOMPARE(total->Name(), QString("pTotal"));
    QCOMPARE(total->Parent(), f.Db.get());
    QCOMPARE(total->SQL_Create(), QString("CREATE PROCEDURE pTotal AS SELECT 1 FROM t"));
    QCOMPARE(total->QuotedIdentifier(), true);
    QCOMPARE(total->AnsiNulls(), false);
    QCOMPARE(other->QuotedIdentifier(), false);
    QCOMPARE(other->AnsiNulls(), true);
    QVERIFY(!total->IsAuxiliary());
    // One fetch must send one statement, however many pieces come back.
    QCOMPARE(f.Server.Statements(), QStringList{ProcedureQuery("N''")});
}

void ProgrammablesTest::batchesKeepTheirOwnersRows()
{
    // Two owners hold a view of one name: each batch yields its own.
    ProgDb f(false);
    const QString fields = QStringLiteral("Name,id,text,Owner,QuotedIdentifier,AnsiNulls,ColId");
    // The scripted statement has neither an owner nor a name filter although both are set below,
    // so the answer holds both owners' rows and the choice between them falls to the client.
    f.Server.On(ViewQuery("N''")).Returns(fields, {{"vSales", 5, "CREATE VIEW dbo.vSales AS SELECT 1", "dbo", 1, 1, 1},
                                                   {"vSales", 8, "CREATE VIEW sales.vSales ", "sales", 1, 1, 1},
                                                   {"vSales", 8, "AS SELECT 2", "sales", 1, 1, 2}});
    // The schema has to be set before FetchAll, as it decides which owner's rows the batch keeps.
    f.Db->SetSchema("sales");
    // The lower-case vsales must still yield the view stored as vSales.
    TZemra_ItemList sales = Reader(&TZemra_View::StaticClass).FetchAll({"vsales"}, f.Db.get());
    f.Db->SetSchema("dbo");
    TZemra_ItemList dbo = Reader(&TZemra_View::StaticClass).FetchAll({"vSales"}, f.Db.get());
    QCOMPARE(sales.size(), size_t(1));
    QCOMPARE(sales[0]->Schema(), QString("sales"));
    QCOMPARE(sales[0]->SQL_Create(), QString("CREATE VIEW sales.vSales AS SELECT 2"));
    QCOMPARE(dbo.size(), size_t(1));
    QCOMPARE(dbo[0]->Schema(), QString("dbo"));
    QCOMPARE(dbo[0]->SQL_Create(), QString("CREATE VIEW dbo.vSales AS SELECT 1"));
}

// The name v]'x needs two kinds of escaping. Brackets double the ], giving [v]]'x]; inside the
// N'...' literal the quote is doubled as well, giving [v]]''x]. The Drop View line is no literal,
// so its quote stays single.
void ProgrammablesTest::viewsStoreTheirDropText()
{
    ProgDb f(false);
    f.Server.On(ViewQuery("N''")).Returns("Name,id,text,Owner,QuotedIdentifier,AnsiNulls,ColId",
                                         {{"v]'x", 5, "CREATE VIEW v AS SELECT 1", "dbo", QVariant(), 1, 1}});
    TZemra_ItemList items = Reader(&TZemra_View::StaticClass).FetchAll({}, f.Db.get());
    QCOMPARE(items.size(), size_t(1));
    const QString expected = " if Exists(Select * From dbo.sysobjects Where OBJECTPROPERTY(id, N'IsView') = 1"
                             " And Name Not Like N'#%%' And Id = Object_Id(N'[dbo].[v]]''x]'))\r\n"
                             "   Drop View [dbo].[v]]'x]";
    QCOMPARE(items[0]->SQL_Drop(), expected);
    QCOMPARE(items[0]->SQL_DropForUpdate(), expected);
    QCOMPARE(As<TZemra_View>(items[0])->QuotedIdentifier(), false); // null reads false
    QCOMPARE(As<TZemra_View>(items[0])->AnsiNulls(), true);
}

void ProgrammablesTest::viewExists()
{
    ProgDb f(false);
    const QString q = " if Exists(Select * From dbo.sysobjects Where OBJECTPROPERTY(id, N'IsView') = 1"
                      " And Name Not Like N'#%%' And Id = Object_Id(N'[sales].[vTotal]'))\r\n"
                      "   Select Res = 1 else Select Res = 0";
    // The first call is answered 1 and the second 0, so the test passes only if Exists asks the
    // server every time instead of remembering its first answer.
    f.Server.On(q).Returns("Res", {{1}}).Then().Returns("Res", {{0}});
    auto *v = f.Add<TZemra_View>("vTotal", "sales");
    QVERIFY(v->Exists());
    QVERIFY(!v->Exists());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(f.Server.Statements(), (QStringList{q, q}));
}

// ParentName "orders" must find the table Orders, so letter case is ignored. trLines names Lines,
// which exists only under sales while the trigger is dbo's: the trigger is still returned, but
// with a null parent table.
void ProgrammablesTest::triggersFindTheirTables()
{
    ProgDb f(false);
    auto *orders = f.Add<TZemra_Table>("Orders", "dbo");
    f.Add<TZemra_Table>("Lines", "sales"); // another owner's table
    f.Db->SetSchema("dbo");
    // The schema set on the database appears twice in the statement, as the @Owner value and as a
    // filter.
    const QString q = TriggerQuery("N'dbo'", " and user_name(d.uid) = N'dbo'");
    f.Server.On(q).Returns(kProcFields + ",ParentName",
                           {{"trOrders", 3, 1, "dbo", QVariant(), QVariant(), "CREATE TRIGGER trOrders ON Orders ",
                             "orders"},
                            {"trOrders", 3, 2, "dbo", QVariant(), QVariant(), "FOR INSERT AS RETURN", "orders"},
                            {"trLines", 4, 1, "dbo", 1, 1, "CREATE TRIGGER trLines ON sales.Lines AS RETURN",
                             "Lines"}});
    TZemra_ItemList items = Reader(&TZemra_Trigger::StaticClass).FetchAll({}, f.Db.get());
    QCOMPARE(items.size(), size_t(2));
    auto *trOrders = As<TZemra_Trigger>(items[0]);
    auto *lines = As<TZemra_Trigger>(items[1]);
    QVERIFY(lines && trOrders);
    QCOMPARE(trOrders->SQL_Create(), QString("CREATE TRIGGER trOrders ON Orders FOR INSERT AS RETURN"));
    QCOMPARE(trOrders->ParentTable(), orders);
    QCOMPARE(trOrders->QuotedIdentifier(), false);
    QCOMPARE(trOrders->AnsiNulls(), false);
    QVERIFY(!lines->ParentTable()); // Lines belongs to sales, the trigger to dbo
    QCOMPARE(lines->AnsiNulls(), true);
    QCOMPARE(f.Server.Statements(), QStringList{q});
}

// The requested names are filtered by the server here. fB comes out first since id 9 precedes 11,
// although fA was asked for first, and its pieces 2 and 1 are put back in order before joining.
void ProgrammablesTest::functionsSortByIdAndPassNames()
{
    ProgDb f(false);
    const QString q = FunctionQuery(" AND o.name in(N'fA',N'fB')\r\n");
    const QString fields = "QuotedIdentifier,AnsiNulls,ROUTINE_DEFINITION,ROUTINE_SCHEMA,ROUTINE_NAME,id,colid";
    f.Server.On(q).Returns(fields, {{1, 1, "RETURNS int AS BEGIN RETURN 2 END", "dbo", "fB", 9, 2},
                                    {1, 1, "CREATE FUNCTION fA() RETURNS int AS BEGIN RETURN 1 END", "dbo", "fA", 11, 1},
                                    {1, 1, "CREATE FUNCTION fB() ", "dbo", "fB", 9, 1}});
    TZemra_ItemList items = Reader(&TZemra_Function::StaticClass).FetchAll({"fA", "fB"}, f.Db.get());
    QCOMPARE(items.size(), size_t(2));
    QCOMPARE(items[0]->Name(), QString("fB"));
    QCOMPARE(items[0]->SQL_Create(), QString("CREATE FUNCTION fB() RETURNS int AS BEGIN RETURN 2 END"));
    QCOMPARE(items[1]->Name(), QString("fA"));
    QCOMPARE(f.Server.Statements(), QStringList{q});
}

void ProgrammablesTest::dropStatements_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("expected");

    // By owner and name, so that a procedure of another owner is found and
    // a namesake in the default schema is left alone.
    QTest::newRow("procedure") << "procedure" << "p" << "sales"
                               << " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[sales].[p]') AND "
                                  "type = 'P') DROP PROCEDURE [sales].[p]";
    // The closing ] of the name is doubled and the delimiter follows, hence three in a row. Within
    // object_id the quotes are doubled too: p'1 x] becomes [p''1 x]]].
    QTest::newRow("procedure, awkward name")
        << "procedure" << "p'1 x]" << "o'wn"
        << " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[o''wn].[p''1 x]]]') AND type = 'P') "
           "DROP PROCEDURE [o'wn].[p'1 x]]]";
    // The three xtype codes stand for scalar, inline and table-valued functions, the same kinds
    // the function query selects.
    QTest::newRow("function") << "function" << "f]1" << "o'wn"
                              << " IF EXISTS (SELECT name FROM sysobjects WHERE id = object_id(N'[o''wn].[f]]1]') AND "
                                 "xtype in (N'FN', N'IF', N'TF')) DROP function [o'wn].[f]]1]";
    // Triggers are matched by name and User_Name(uid) instead of object_id, so the condition holds
    // plain quoted literals and brackets appear only in the DROP itself.
    QTest::newRow("trigger") << "trigger" << "tr'A" << "sa'les"
                             << " IF EXISTS (SELECT name FROM sysobjects WHERE name = N'tr''A' AND User_Name(uid) = "
                                "N'sa''les' AND type = 'TR')\r\n   DROP TRIGGER [sa'les].[tr'A]";
}

// The items belong to no database, so the text has to come from name and schema alone. The update
// variant must equal the plain drop.
void ProgrammablesTest::dropStatements()
{
    QFETCH(QString, family);
    QFETCH(QString, name);
    QFETCH(QString, schema);
    QFETCH(QString, expected);
    std::unique_ptr<TZemra_BaseItem> item;
    if (family == "procedure")
        item = TZemra_BaseItem::Create<TZemra_Procedure>(name, schema);
    else if (family == "function")
        item = TZemra_BaseItem::Create<TZemra_Function>(name, schema);
    else
        item = TZemra_BaseItem::Create<TZemra_Trigger>(name, schema);
    QCOMPARE(item->SQL_Drop(), expected);
    QCOMPARE(item->SQL_DropForUpdate(), expected);
}

// The text is deliberately not valid SQL for any of the four types: both add statements must hand
// back the stored definition unchanged, without parsing it or rebuilding it from the item's name.
void ProgrammablesTest::addIsTheDefinition()
{
    TZemra_ItemList items;
    items.push_back(TZemra_BaseItem::Create<TZemra_View>("v", "dbo"));
    items.push_back(TZemra_BaseItem::Create<TZemra_Procedure>("p", "dbo"));
    items.push_back(TZemra_BaseItem::Create<TZemra_Function>("f", "dbo"));
    items.push_back(TZemra_BaseItem::Create<TZemra_Trigger>("t", "dbo"));
    for (const auto &item : items) {
        item->SetSQL_Create("CREATE x AS y");
        QCOMPARE(item->SQL_Add(), QString("CREATE x AS y"));
        QCOMPARE(item->SQL_AddForUpdate(), QString("CREATE x AS y"));
    }
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(ProgrammablesTest)
#include "tst_programmables.moc"
