// Defaults, rules and user-defined data types: their catalog queries as
// sent, rows turned into items (definitions in pieces, bindings and
// nullability of types), and their statements in both server dialects.
#include "catalog/reader.h"
#include "catalog/types.h"
#include "model/baseitems.h"
#include "model/defaultrule.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

#include "support/programmables_fixture.h"

#include <QtTest>

using namespace zemra;
using namespace zemra::model;
using namespace programmables_fixture;

namespace {

// The text is compared character for character and is also the key the fake server answers to, so
// the leading blank and the double blank before "like" count. Ordering by id and then colid keeps
// the pieces of one definition together and in sequence. The tests splice filters in at " Order
// By", which must therefore occur once.
const QString kDefaultsQuery = QStringLiteral(
    " select o.name, FetchedSchema = user_name(o.uid), o.crdate, o.id, FetchedSQL = c.text, c.colid"
    " from dbo.sysobjects o Join dbo.syscomments c on c.id = o.id"
    " where OBJECTPROPERTY(o.id, N'IsDefault') = 1 and o.name not"
    "   like N'#%%' and category & 0x0800 = 0"
    " Order By FetchedSchema, o.id, c.ColId");

// Unlike the defaults query, this selects no id, so its rows can be told apart by name and owner
// but not by object id.
const QString kRulesQuery = QStringLiteral(
    " Select s.Name, FetchedSchema = user_name(s.uid), FetchedSQL = c.text, c.colid"
    " From dbo.sysobjects s Join dbo.syscomments c on c.id = s.id"
    " Where OBJECTPROPERTY(object_id(S.Name), N'IsRule') = 1"
    " Order By FetchedSchema, s.id, c.ColId");

// There is no condition here, so the first filter has to bring its own Where, while the two
// queries above already have one and take their filters with "and".
const QString kTypesQuery = QStringLiteral(" Select * From INFORMATION_SCHEMA.Domains d");

// The order must match the order of the values in the rows given to Returns, as the fields are
// paired with them by position.
const QString kDomainFields = QStringLiteral(
    "DOMAIN_CATALOG,DOMAIN_SCHEMA,DOMAIN_NAME,DATA_TYPE,CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION,NUMERIC_SCALE");
const QString kHelpFields = QStringLiteral("rulename,ruleowner,defaultname,defaultowner,nullable");

// Takes the same name twice because it lands in two contexts: as an identifier after Drop Default,
// and inside an N'' literal, where quotes must be doubled. No escaping happens here, the caller
// passes both forms ready. The closing Go ends the batch, since SQL Server wants CREATE DEFAULT in
// a batch of its own.
QString DefaultDrop(const QString &AFullBracket, const QString &AInLiteral)
{
    return QStringLiteral("IF  EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'") + AInLiteral
           + QStringLiteral("') AND OBJECTPROPERTY(id, N'IsDefault') = 1)") + CRLF + QStringLiteral("  Drop Default ")
           + AFullBracket + CRLF + QStringLiteral("Go ") + CRLF;
}


} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once per row when a
// slot of the same name with the suffix _data exists. The slots build their own fake server and
// databases, so none depends on what an earlier one left behind.
class TypesTest : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void readersAreListed();
    void defaultsAndRulesJoinTheirPieces();
    void readersKeepOnlyNamedRows();
    void typesReadTheirBindings();
    void typeCreate_data();
    void typeCreate();
    void typeVersionComesFromTheBase();
    void typeVersionThroughTheViewer();
    void countQueries();
    void dropStatements();
};

void TypesTest::queries_data()
{
    // Column names and types have to agree with the QFETCH lines in queries(), as they are matched
    // at run time and not by the compiler.
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    QTest::newRow("defaults, all") << "default" << none << QString() << kDefaultsQuery;
    // Both filters are text literals, so a quote inside is doubled: it's becomes N'it''s' and o'ne
    // becomes N'o''ne'. QString::replace changes the string in place, hence the copy of the
    // constant.
    QTest::newRow("defaults, names and owner")
        << "default" << QStringList{"dfZero", "it's"} << "o'ne"
        << QString(kDefaultsQuery).replace(" Order By",
                                           " and o.name in(N'dfZero',N'it''s') and user_name(o.uid) = N'o''ne' Order By");
    QTest::newRow("rules, all") << "rule" << none << QString() << kRulesQuery;
    QTest::newRow("rules, names and owner")
        << "rule" << QStringList{"rPositive"} << "dbo"
        << QString(kRulesQuery).replace(" Order By", " and s.name in(N'rPositive') and user_name(s.uid) = N'dbo' Order By");
    QTest::newRow("types, all") << "type" << none << QString() << kTypesQuery;
    QTest::newRow("types, names") << "type" << QStringList{"Phone", "Fax"} << QString()
                                  << kTypesQuery + " Where DOMAIN_NAME in(N'Phone',N'Fax')";
    QTest::newRow("types, owner") << "type" << none << "sales" << kTypesQuery + " Where DOMAIN_SCHEMA = N'sales'";
    // With both filters the first condition opens with Where and the second continues with And;
    // the two rows above show that either one alone opens with Where.
    QTest::newRow("types, both") << "type" << QStringList{"Phone"} << "sales"
                                 << kTypesQuery + " Where DOMAIN_NAME in(N'Phone') And DOMAIN_SCHEMA = N'sales'";
}

void TypesTest::queries()
{
    QFETCH(QString, family);
    QFETCH(QStringList, names);
    QFETCH(QString, owner);
    QFETCH(QString, expected);
    // A family other than "default" or "rule" selects the data type reader, so a misspelt word in
    // a row would quietly test that one.
    const TZemra_ItemClass *cls = family == "default" ? &TZemra_Default::StaticClass
                                  : family == "rule"  ? &TZemra_Rule::StaticClass
                                                      : &TZemra_UserDefinedDataType::StaticClass;
    const catalog::TZemra_ClassReader *r = catalog::ReaderOf(cls);
    QVERIFY(r && r->SQL_FetchAll);
    QCOMPARE(r->SQL_FetchAll(names, owner), expected);
}

void TypesTest::readersAreListed()
{
    // The loop shares one check, so the class name is passed as the message to show which reader
    // failed.
    for (const TZemra_ItemClass *c :
         {&TZemra_Default::StaticClass, &TZemra_Rule::StaticClass, &TZemra_UserDefinedDataType::StaticClass}) {
        const catalog::TZemra_ClassReader *r = catalog::ReaderOf(c);
        QVERIFY2(r && r->FetchAll && r->Count_FetchAll, qPrintable(c->Name()));
    }
}

void TypesTest::defaultsAndRulesJoinTheirPieces()
{
    ProgDb f;
    // The second row continues the first although its name differs in case, and the item keeps the
    // spelling of the first piece. The third has the same name under another owner, and the last
    // carries a closing bracket that must be doubled. Four rows thus make three items.
    f.Server.On(kDefaultsQuery)
        .Returns("name,FetchedSchema,crdate,id,FetchedSQL,colid",
                 {{"dfZero", "dbo", QVariant(), 5, "CREATE DEFAULT dfZero AS ", 1},
                  {"DFZERO", "dbo", QVariant(), 5, "0", 2},
                  {"dfZero", "sales", QVariant(), 9, "CREATE DEFAULT sales.dfZero AS 1", 1},
                  {"df]x", "dbo", QVariant(), 7, "CREATE DEFAULT [df]]x] AS 'a'", 1}});
    f.Server.On(kRulesQuery)
        .Returns("Name,FetchedSchema,FetchedSQL,colid",
                 {{"rPositive", "dbo", "CREATE RULE rPositive AS @v", 1},
                  {"rPositive", "dbo", " > 0", 2},
                  {"rShort", "dbo", "CREATE RULE rShort AS len(@v) < 5", 1}});

    // Child 0 holds the defaults, child 1 the rules and child 2 the data types; the other tests
    // rely on the same positions.
    TZemra_BaseItem *defaults = f.Child(0);
    TZemra_ItemList items = catalog::ReaderOf(&TZemra_Default::StaticClass)->FetchAll({}, defaults);
    QCOMPARE(items.size(), size_t(3));
    QCOMPARE(items[0]->Name(), QString("dfZero"));
    QCOMPARE(items[0]->Schema(), QString("dbo"));
    QCOMPARE(items[0]->Parent(), defaults);
    // The pieces are joined with nothing between them: "CREATE DEFAULT dfZero AS " and "0" give
    // "CREATE DEFAULT dfZero AS 0". A separator would corrupt definitions that are cut in the
    // middle of a word.
    QCOMPARE(items[0]->SQL_Create(), DefaultDrop("[dbo].[dfZero]", "[dbo].[dfZero]") + "CREATE DEFAULT dfZero AS 0");
    QCOMPARE(items[0]->SQL_Add(), items[0]->SQL_Create());
    // The same name of another owner is another default.
    QCOMPARE(items[1]->Schema(), QString("sales"));
    QCOMPARE(items[1]->SQL_Create(),
             DefaultDrop("[sales].[dfZero]", "[sales].[dfZero]") + "CREATE DEFAULT sales.dfZero AS 1");
    QCOMPARE(items[2]->SQL_Create(), DefaultDrop("[dbo].[df]]x]", "[dbo].[df]]x]") + "CREATE DEFAULT [df]]x] AS 'a'");

    TZemra_ItemList rules = catalog::ReaderOf(&TZemra_Rule::StaticClass)->FetchAll({}, f.Child(1));
    QCOMPARE(rules.size(), size_t(2));
    // A rule's create text is the joined definition alone, without the guarded drop that a default
    // puts in front.
    QCOMPARE(rules[0]->SQL_Create(), QString("CREATE RULE rPositive AS @v > 0"));
    QCOMPARE(rules[1]->SQL_Create(), QString("CREATE RULE rShort AS len(@v) < 5"));
    QCOMPARE(rules[1]->SQL_Add(), rules[1]->SQL_Create());
    // One statement per fetch: the definitions come with the list and are not asked for item by
    // item.
    QCOMPARE(f.Server.Statements(), (QStringList{kDefaultsQuery, kRulesQuery}));
}

void TypesTest::readersKeepOnlyNamedRows()
{
    ProgDb f;
    f.Server.On(kRulesQuery)
        .Returns("Name,FetchedSchema,FetchedSQL,colid",
                 {{"rA", "dbo", "CREATE RULE rA AS @v", 1},
                  {"rA", "dbo", " > 1", 2},
                  {"rB", "dbo", "CREATE RULE rB AS @v > 2", 1}});
    // "RB" must find rB, so names match regardless of case. Both pieces of rA have to go, the
    // continuation too, or its " > 1" could end up in another definition.
    TZemra_ItemList rules = catalog::ReaderOf(&TZemra_Rule::StaticClass)->FetchAll({"RB"}, f.Child(1));
    QCOMPARE(rules.size(), size_t(1));
    QCOMPARE(rules[0]->Name(), QString("rB"));
    QCOMPARE(rules[0]->SQL_Create(), QString("CREATE RULE rB AS @v > 2"));
    // The query itself is not filtered: the reader filters the rows.
    QCOMPARE(f.Server.Statements(), QStringList{kRulesQuery});
}

void TypesTest::typesReadTheirBindings()
{
    ProgDb f;
    // The rule and the default must be in their groups before the types are fetched, because a
    // binding arrives as names and is resolved to an item that already exists.
    auto *rule = f.Add<TZemra_Rule>("rPositive", "dbo", f.Child(1));
    auto *def = f.Add<TZemra_Default>("dfZero", "dbo", f.Child(0));
    // The rows cover the sources of the length: decimal has a null length and uses precision 18,
    // varchar uses its length 20, and nvarchar reports -1. The type name in the last row is one
    // the reader does not map.
    f.Server.On(kTypesQuery)
        .Returns(kDomainFields, {{"Shop", "dbo", "Amount", "decimal", QVariant(), 18, 4},
                                 {"Shop", "sales", "Phone", "varchar", 20, QVariant(), QVariant()},
                                 {"Shop", "dbo", "Note", "nvarchar", -1, QVariant(), QVariant()},
                                 {"Shop", "dbo", "Odd", "sysname", 128, QVariant(), QVariant()}});
    // The same statement is sent once per type, so the answers are chained and used up in order:
    // the first goes to Amount, the second to Phone, and so on. Nullability comes as 0 or 1 in two
    // answers and as a bool in the others, and both forms must be read.
    f.Server.On(catalog::Zemra_HelpTypeSQL)
        .Returns(kHelpFields, {{"rPositive", "dbo", "dfZero", "dbo", 0}})
        .Then()
        .Returns(kHelpFields, {{QVariant(), QVariant(), "missing", "dbo", 1}})
        .Then()
        .Returns(kHelpFields, {{QVariant(), QVariant(), QVariant(), QVariant(), true}})
        .Then()
        .Returns(kHelpFields, {{QVariant(), QVariant(), QVariant(), QVariant(), false}});

    TZemra_ItemList items = catalog::ReaderOf(&TZemra_UserDefinedDataType::StaticClass)->FetchAll({}, f.Child(2));
    QCOMPARE(items.size(), size_t(4));
    auto *amount = dynamic_cast<TZemra_UserDefinedDataType *>(items[0].get());
    auto *phone = dynamic_cast<TZemra_UserDefinedDataType *>(items[1].get());
    auto *note = dynamic_cast<TZemra_UserDefinedDataType *>(items[2].get());
    auto *odd = dynamic_cast<TZemra_UserDefinedDataType *>(items[3].get());
    QVERIFY(amount && phone && note && odd);

    QCOMPARE(amount->DataType(), s_dt_Decimal);
    QCOMPARE(amount->DataLen(), 18); // the precision, as the length is null
    QCOMPARE(amount->DataScale(), 4);
    QCOMPARE(amount->AllowNull(), false);
    // Pointers are compared, so the binding has to be the very item in the group and not a copy
    // with the same name.
    QCOMPARE(amount->Rule(), rule);
    QCOMPARE(amount->Default(), def);

    QCOMPARE(phone->Schema(), QString("sales"));
    QCOMPARE(phone->DataType(), s_dt_VarChar);
    QCOMPARE(phone->DataLen(), 20);
    QVERIFY(!phone->Rule());
    QVERIFY(!phone->Default()); // bound to a default the group lacks
    QCOMPARE(phone->AllowNull(), true);

    QCOMPARE(note->DataLen(), 0); // a maximum length: -1, and no precision
    QCOMPARE(note->AllowNull(), true);
    // An unmapped type name gives s_dt_None, yet the item stays in the list.
    QCOMPARE(odd->DataType(), s_dt_None);
    QCOMPARE(odd->AllowNull(), false);

    // The statement text is identical for the four types and the name travels as the first
    // parameter, so the order of the calls can be seen in the events but not in the texts.
    const QList<db::FakeEvent> ev = f.Server.Events();
    QStringList helps;
    for (const db::FakeEvent &e : ev)
        if (e.Text == catalog::Zemra_HelpTypeSQL)
            helps << e.Parameters.value(0).toString();
    QCOMPARE(helps, (QStringList{"Amount", "Phone", "Note", "Odd"}));
}

void TypesTest::typeCreate_data()
{
    // The version is text because one row needs a value that is not a number.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("len");
    QTest::addColumn<bool>("allowNull");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("expected");

    QTest::newRow("version 10") << "10" << "Phone" << int(s_dt_VarChar) << 20 << false << false
                                << " CREATE TYPE [dbo].[Phone] From VarChar(20) Not Null Setuser";
    // Below version 9 the type is made by a procedure call: type, nullability and owner become
    // literals, and the name stands without brackets or schema. The bound row for version 9 marks
    // the other side of the limit.
    QTest::newRow("version 8") << "8" << "Phone" << int(s_dt_VarChar) << 20 << false << false
                               << " EXEC sp_addtype N'Phone', N'VarChar(20)', N'Not Null', N'dbo' Setuser";
    // A version that cannot be read as a number takes the older dialect. Length 0 is written as
    // Max for this type, whereas Char with length 0 gives Char(0) in the test of the base version.
    QTest::newRow("not a number") << "x" << "Phone" << int(s_dt_nVarChar) << 0 << true << false
                                  << " EXEC sp_addtype N'Phone', N'nVarChar(Max)', N'Null', N'dbo' Setuser";
    // Bindings follow the create statement on lines of their own, the rule before the default, and
    // Setuser closes the whole text once. The bound type is named without its schema, while the
    // rule and the default carry theirs.
    QTest::newRow("version 9, bound")
        << "9" << "Amount" << int(s_dt_Int) << 0 << true << true
        << " CREATE TYPE [dbo].[Amount] From Int Null" + CRLF
               + " EXEC sp_bindrule N'[dbo].[rPos]', N'[Amount]'" + CRLF
               + " EXEC sp_bindefault N'[dbo].[df''0]', N'[Amount]' Setuser";
    // The name it's] is escaped in two ways. As a plain literal only the quote doubles, giving
    // N'it''s]'. In the bindings it is bracketed first, [it's]]], and then quoted, N'[it''s]]]'.
    QTest::newRow("version 8, bound, awkward name")
        << "8" << "it's]" << int(s_dt_Int) << 0 << true << true
        << " EXEC sp_addtype N'it''s]', N'Int', N'Null', N'dbo'" + CRLF
               + " EXEC sp_bindrule N'[dbo].[rPos]', N'[it''s]]]'" + CRLF
               + " EXEC sp_bindefault N'[dbo].[df''0]', N'[it''s]]]' Setuser";
    // s_dt_None has an empty type name, which leaves the two blanks between From and Null.
    QTest::newRow("unknown type") << "10" << "T" << int(s_dt_None) << 0 << true << false
                                  << " CREATE TYPE [dbo].[T] From  Null Setuser";
}

void TypesTest::typeCreate()
{
    QFETCH(QString, version);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, len);
    QFETCH(bool, allowNull);
    QFETCH(bool, bound);
    QFETCH(QString, expected);

    ProgDb f;
    f.Db->SetDBVersion(version);
    auto *rule = f.Add<TZemra_Rule>("rPos", "dbo", f.Child(1));
    auto *def = f.Add<TZemra_Default>("df'0", "dbo", f.Child(0));
    auto t = TZemra_UserDefinedDataType::Create(name, "dbo", TZemra_DataType(type), len, 0, allowNull,
                                                bound ? def : nullptr, bound ? rule : nullptr);
    // The item finds its database, and with it the version, through its parent, so this must
    // precede the statements.
    t->SetParent(f.Child(2));
    QCOMPARE(t->SQL_Create(), expected);
    QCOMPARE(t->SQL_Add(), expected);
    // The update hooks give empty text for a type, even a bound one.
    QCOMPARE(t->SQL_AddForUpdate(), QString());
    QCOMPARE(t->SQL_DropForUpdate(), QString());
    QVERIFY(f.Server.Statements().isEmpty()); // the version was known
}

void TypesTest::typeVersionComesFromTheBase()
{
    // The two versions lie on either side of the dialect limit, so the statement itself shows
    // which database was asked.
    ProgDb current;
    ProgDb base(true, "Base");
    current.Db->SetDBVersion("10");
    base.Db->SetDBVersion("8");
    auto t = TZemra_UserDefinedDataType::Create("Phone", "dbo", s_dt_Char, 0, 0, true, nullptr, nullptr);
    t->SetParent(current.Child(2));
    QCOMPARE(t->SQL_Create(), QString(" CREATE TYPE [dbo].[Phone] From Char(0) Null Setuser"));

    TZemra_Database *linked = base.Db.get();
    // The lambda captures the variable by reference, so setting linked to null later changes the
    // answer without a new link. It must not be called once linked is out of scope.
    current.Db->SetBaseDatabaseLink([&linked] { return linked; });
    const QString viaBase = t->SQL_Create();
    linked = nullptr; // a link that answers none falls back to the own database
    const QString viaOwn = t->SQL_Create();
    QCOMPARE(viaBase, QString(" EXEC sp_addtype N'Phone', N'Char(0)', N'Null', N'dbo' Setuser"));
    QCOMPARE(viaOwn, QString(" CREATE TYPE [dbo].[Phone] From Char(0) Null Setuser"));
}

void TypesTest::typeVersionThroughTheViewer()
{
    // Declared first, so it is destroyed last and outlives the viewer and its databases.
    db::FakeServer server;
    viewer::TZemra_ViewerInfo viewer;
    auto base = std::make_unique<TZemra_SQLServer>("Base", "srv", "sa", QString());
    auto current = std::make_unique<TZemra_SQLServer>("Ref", "srv", "sa", QString());
    base->SetDBVersion("8");
    current->SetDBVersion("15");
    auto types = TZemra_BaseItems::CreateGroup<TZemra_UserDefinedDataTypes>(
        current.get(), &TZemra_UserDefinedDataType::StaticClass);
    auto t = TZemra_UserDefinedDataType::Create("Phone", "dbo", s_dt_Int, 0, 0, false, nullptr, nullptr);
    // The parent is set before the group is moved into the database. Moving passes on ownership
    // but leaves the group at its address, so the pointer stays valid.
    t->SetParent(types.get());
    current->Add(std::move(types));
    // The order matters: the database at index 0 serves as the base of the one at index 1, so
    // version 8 decides although the type belongs to version 15.
    QCOMPARE(viewer.AddDatabase(std::move(base)), 0);
    QCOMPARE(viewer.AddDatabase(std::move(current)), 1);
    QCOMPARE(t->SQL_Create(), QString(" EXEC sp_addtype N'Phone', N'Int', N'Not Null', N'dbo' Setuser"));

    // Out of the viewer, the database is its own base again.
    const std::unique_ptr<TZemra_Database> taken = viewer.RemoveDatabase(1);
    QCOMPARE(t->SQL_Create(), QString(" CREATE TYPE [dbo].[Phone] From Int Not Null Setuser"));
    QVERIFY(server.Statements().isEmpty());
}

void TypesTest::countQueries()
{
    ProgDb f;
    // The blank before ORDER stays.
    const QString defaults = " Select Res = Count(*) From ("
                             + QString(kDefaultsQuery).remove("Order By FetchedSchema, o.id, c.ColId") + ") a";
    const QString types = " Select Res = Count(*) From (" + kTypesQuery + ") a";
    f.Server.On(defaults).Returns("Res", {{3}});
    f.Server.On(types).Returns("Res", {{2}});
    QCOMPARE(catalog::ReaderOf(&TZemra_Default::StaticClass)->Count_FetchAll({}, f.Db.get(), QString()), 3);
    QCOMPARE(catalog::ReaderOf(&TZemra_UserDefinedDataType::StaticClass)->Count_FetchAll({}, f.Db.get(), QString()), 2);
    QCOMPARE(f.Server.Statements(), (QStringList{defaults, types}));
}

void TypesTest::dropStatements()
{
    // The name carries both special characters. As an identifier df'0] becomes [df'0]]], and
    // inside the literal its quote doubles as well, [df''0]]]. The definition names x instead,
    // which shows that the drop is built from the item's name and not from its text.
    auto d = TZemra_Default::Create("df'0]", "sa'les", "CREATE DEFAULT x AS 0");
    QCOMPARE(d->SQL_Drop(), DefaultDrop("[sa'les].[df'0]]]", "[sa''les].[df''0]]]"));
    QCOMPARE(d->SQL_Create(), d->SQL_Drop() + "CREATE DEFAULT x AS 0");
    QCOMPARE(d->SQL_DropForUpdate(), QString());
    QCOMPARE(d->SQL_AddForUpdate(), QString());

    auto r = TZemra_Rule::Create("r]1", "dbo", "CREATE RULE r AS @v > 0");
    // A rule is dropped without an existence check, in contrast to defaults and data types.
    QCOMPARE(r->SQL_Drop(), QString(" Drop Rule [dbo].[r]]1]"));
    QCOMPARE(r->SQL_Create(), QString("CREATE RULE r AS @v > 0"));
    QCOMPARE(r->SQL_DropForUpdate(), QString());

    auto t = TZemra_UserDefinedDataType::Create("O'Phone", "sales", s_dt_Int, 0, 0, true, nullptr, nullptr);
    // The type is looked up and dropped by its bare name: the owner "sales" does not appear, and
    // the name is quoted but not bracketed.
    QCOMPARE(t->SQL_Drop(), QString(" if exists (select * from dbo.systypes where name = N'O''Phone')"
                                    " exec sp_droptype N'O''Phone'"));
}

// Creates a core application without a GUI, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TypesTest)
#include "tst_types.moc"
