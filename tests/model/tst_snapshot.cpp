// Snapshot files: the exact text written, round trips of every class and
// reference, the reading rules and the reading errors.
#include "model/baseitems.h"
#include "model/classes.h"
#include "model/column.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/null.h"
#include "model/script.h"
#include "model/snapshot.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::model;

namespace {

// The group is built by CreateGroup with its parent passed in, and then handed over to that
// parent. The returned pointer is only a borrowed one: it lives as long as the parent keeps the
// group.
template <class G>
G *addGroup(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMember)
{
    auto g = TZemra_BaseItems::CreateGroup<G>(AParent, AMember);
    // Take the raw pointer before the move; afterwards g is empty and g.get() would give null.
    G *r = g.get();
    AParent->Add(std::move(g));
    return r;
}

// Unlike addGroup, the item is created without a parent, so SetParent has to be called here before
// Add takes ownership. The result is borrowed from AParent, which lets tests pass it on as a
// reference target, such as the default and rule of a data type.
template <class T>
T *addItem(TZemra_BaseItem *AParent, const QString &AName, const QString &ASchema)
{
    auto p = TZemra_BaseItem::Create<T>(AName, ASchema);
    T *r = p.get();
    r->SetParent(AParent);
    AParent->Add(std::move(p));
    return r;
}

// Needs the table's column group to exist, so CreateEmptyGroups must have run on ATable first. The
// column takes over the table's schema, which the worked example's column, built by hand, does not
// have.
TZemra_Column *addColumn(TZemra_Table *ATable, const QString &AName, TZemra_DataType AType, int ALen)
{
    auto *c = ATable->Columns()->AddNew<TZemra_Column>(AName);
    c->SetSchema(ATable->Schema());
    c->SetType(AType);
    c->SetLen(ALen);
    return c;
}

// The database of the worked example: Shop with one table Customer.
std::unique_ptr<TZemra_SQLServer> workedExample()
{
    // The password given here has no counterpart in the expected text: the Connection attribute
    // there holds the provider, user, database and server only.
    auto db = std::make_unique<TZemra_SQLServer>(QStringLiteral("Shop"), QStringLiteral("SERVER1"),
                                                 QStringLiteral("app"), QStringLiteral("secret"));
    db->SetLastLevel(3);
    db->SetDBVersion(QStringLiteral("15"));
    db->SetAppVersion(QStringLiteral("2.0.1.16"));
    // The order of the calls is the order of the children: the three groups become Items(0) to
    // Items(2) and the table Items(3). filteredItems_areLeftOut relies on these positions.
    addGroup<TZemra_Defaults>(db.get(), &TZemra_Default::StaticClass);
    addGroup<TZemra_Rules>(db.get(), &TZemra_Rule::StaticClass);
    addGroup<TZemra_UserDefinedDataTypes>(db.get(), &TZemra_UserDefinedDataType::StaticClass);
    auto *t = addItem<TZemra_Table>(db.get(), QStringLiteral("Customer"), QStringLiteral("dbo"));
    t->CreateEmptyGroups();
    // Built without addColumn so that no schema is set; the expected line for Id has no Schema
    // attribute, while those of the groups and the table do.
    auto *id = t->Columns()->AddNew<TZemra_Column>(QStringLiteral("Id"));
    id->SetIdentitySeed(1);
    id->SetIdentityIncrement(1);
    id->SetType(s_dt_Int);
    id->SetLen(4);
    // A column that is not nullable shows no Nullable attribute at all in the expected text.
    id->SetNullable(false);
    return db;
}

// The expected text line by line, without line ends. Blanks at the end of a line are part of the
// format: the Customer line ends with two, the Columns line with four. The pair of tags without
// attributes after the ConstraintDefaults group is the table's empty primary key position. The
// empty string is a real blank line after the Fields tag.
const char *const kWorkedExample[] = {
    R"(<?xml version="1.0" encoding="windows-1256" standalone="no" ?>)",
    R"(<Fields>)",
    R"()",
    R"(<A Class="TZemra_SQLServer" Name="Shop" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" UserId="app" Server="SERVER1" LastLevel="3" DBVersion="15" AppVersion="2.0.1.16" Connection="Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Initial Catalog=Shop;Data Source=SERVER1" Collation="SQL_Latin1_General_CP1256_CI_AS">)",
    R"(  <A Class="TZemra_Defaults" Name="^Defaults^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_Default">)",
    R"(  </A>)",
    R"(  <A Class="TZemra_Rules" Name="^Rules^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_Rule">)",
    R"(  </A>)",
    R"(  <A Class="TZemra_UserDefinedDataTypes" Name="^UserDefinedDataTypes^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_UserDefinedDataType">)",
    R"(  </A>)",
    R"(  <A Class="TZemra_Table" Name="Customer" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False">  )",
    R"(    <A Class="TZemra_Columns" Name="^Columns^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_Column">    )",
    R"(      <A Class="TZemra_Column" Name="Id" Selected="True" IsFactory="True" IsUser="False" WithData="False" IdentitySeed="1" IdentityIncrement="1" Type="4" Len="4" Scale="0">)",
    R"(      </A>)",
    R"(    </A>  )",
    R"(    <A Class="TZemra_ConstraintDefaults" Name="^ConstraintDefaults^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_ConstraintDefault">)",
    R"(    </A>  <A></A>  )",
    R"(    <A Class="TZemra_Indexs" Name="^Indexs^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_Index">)",
    R"(    </A>  )",
    R"(    <A Class="TZemra_ConstraintChecks" Name="^ConstraintChecks^" Schema="dbo" Selected="True" IsFactory="True" IsUser="False" WithData="False" MemberType="TZemra_ConstraintCheck">)",
    R"(    </A>)",
    R"(  </A>)",
    R"(</A>)",
    R"(</Fields>)",
};

// The example was saved by version 2.0.1.16; a tree saved by this program
// carries this program's version instead.
QString workedExampleText()
{
    // Each line gets its own CR LF, the last one included, so the result can be compared with
    // textOf, which adds the final line end by itself.
    QString r;
    for (const char *l : kWorkedExample)
        r += QString::fromUtf8(l) + QLatin1String("\r\n");
    // The replacement looks for the whole attribute and not just the number, so no other value can
    // be changed by accident. If the version in the table above is edited, this search text must
    // be edited with it, or the replacement silently does nothing.
    r.replace(QLatin1String("AppVersion=\"2.0.1.16\""),
              QLatin1String("AppVersion=\"" ZEMRA_VERSION_TEXT "\""));
    return r;
}

// Gives the exact bytes that SaveToStream writes, byte-order mark included, without touching the
// disk. The buffer has to be opened for writing before it is passed on.
QByteArray saved(const TZemra_BaseItem &AItem)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    AItem.SaveToStream(b);
    return b.data();
}

// The text form of a tree before any encoding. join puts line ends only between lines, so the last
// one is added here.
QString textOf(const TZemra_BaseItem &AItem) { return AItem.XML().join(QLatin1String("\r\n")) + QLatin1String("\r\n"); }

// Builds the expected file bytes independently of the code under test: the mark FF FE, then each
// UTF-16 unit with its low byte first. The letter A (U+0041) gives 41 00 and U+0633 gives 33 06.
// Surrogates are copied unit by unit without any check, which the tests with lone surrogates
// depend on.
QByteArray utf16le(const QString &AText)
{
    QByteArray r("\xFF\xFE", 2);
    for (QChar c : AText) {
        r += char(c.unicode() & 0xFF);
        r += char(c.unicode() >> 8);
    }
    return r;
}

// A snapshot text around one root element.
QString doc(const QString &ARoot)
{
    // The length of this frame matters: the "bad xml" row in errors_data expects a character
    // position that counts the declaration, the Fields tag and both line ends.
    return Zemra_XmlDeclaration + QLatin1String("\r\n<Fields>\r\n") + ARoot + QLatin1String("\r\n</Fields>\r\n");
}

// The AppVersion is needed: a TZemra_SQLServer root without one is turned down with a message and
// gives no tree, as versionCheck_data shows.
const QString kDbAttrs = QString::fromUtf8(R"(Name="Shop" Schema="dbo" AppVersion="2.1.0.0")");

// Names and texts that need every kind of care on the way out and back.
const QString kOddName = QString::fromUtf8(R"(A&B<C>D%E"F'G)");
// Mixes non-ASCII letters, CR LF, both kinds of quotes, a percent sign and markup characters.
// everyClass_roundTrips expects it back unchanged to the last line end.
const QString kPersianSql = QStringLiteral("CREATE PROCEDURE [dbo].[spGet]\r\nAS\n  SELECT N'\u0633\u0644\u0627\u0645 "
                                           "\u0639\u0644\u06CC\u06A9\u0645' AS [Text], 100 % 7 AS \"m\"\r\n-- <end> & done\r\n");

// One item of every registered class (but the abstract-looking bases) and
// every kind of reference.
std::unique_ptr<TZemra_SQLServer> everyClassTree()
{
    // The semicolon in the user id is also the separator inside the Connection attribute; the
    // round trip checks that UserId comes back whole as "u;ser" and not cut at "u".
    auto db = std::make_unique<TZemra_SQLServer>(QStringLiteral("Sample"), QStringLiteral("SRV\\INST"),
                                                 QStringLiteral("u;ser"), QStringLiteral("pw"));
    db->SetDBVersion(QStringLiteral("15"));
    db->SetCollation(QStringLiteral("Persian_100_CI_AI"));
    // As in the worked example, the three groups come first and so stand at Items(0), Items(1) and
    // Items(2), the positions by which the tests fetch the default, the rule and the data type.
    auto *defaults = addGroup<TZemra_Defaults>(db.get(), &TZemra_Default::StaticClass);
    auto *rules = addGroup<TZemra_Rules>(db.get(), &TZemra_Rule::StaticClass);
    auto *types = addGroup<TZemra_UserDefinedDataTypes>(db.get(), &TZemra_UserDefinedDataType::StaticClass);
    auto *dZero = addItem<TZemra_Default>(defaults, QStringLiteral("dfZero"), QStringLiteral("dbo"));
    dZero->SetSQL_Create(QStringLiteral("CREATE DEFAULT dfZero AS 0"));
    auto *rPos = addItem<TZemra_Rule>(rules, kOddName, QStringLiteral("dbo"));
    rPos->SetSQL_Create(QStringLiteral("CREATE RULE r AS @v >= 0"));
    auto *udt = addItem<TZemra_UserDefinedDataType>(types, QStringLiteral("Amount"), QStringLiteral("dbo"));
    udt->SetDataType(s_dt_Decimal);
    udt->SetDataLen(18);
    udt->SetDataScale(4);
    udt->SetAllowNull(false);
    // Default and rule are plain references to items that their own groups own. In the file they
    // can only be written as text, so the reader has to find the items again;
    // everyClass_referencesResolve checks that it does.
    udt->SetDefault(dZero);
    udt->SetRule(rPos);

    auto *orders = addItem<TZemra_Table>(db.get(), QStringLiteral("Orders"), QStringLiteral("sales"));
    orders->CreateEmptyGroups();
    // The tests address these columns by position, so their order is fixed: OrderId 0, CustRef 1,
    // Amount 2, the odd name 3, Total 4, RowId 5. New columns belong at the end.
    auto *oid = addColumn(orders, QStringLiteral("OrderId"), s_dt_Int, 4);
    // A negative seed, so that the round trip also covers the sign.
    oid->SetIdentitySeed(-5);
    oid->SetIdentityIncrement(2);
    oid->SetNotForReplication(true);
    oid->SetNullable(false);
    auto *ocust = addColumn(orders, QStringLiteral("CustRef"), s_dt_Int, 4);
    // Type none and length 0, since the type of this column comes from the user-defined type set
    // on the next line.
    auto *oamt = addColumn(orders, QStringLiteral("Amount"), s_dt_None, 0);
    oamt->SetUDDataType(udt);
    oamt->SetRule(rPos);
    oamt->SetDefault(dZero);
    // Length -1 is how SQL Server records nvarchar(max), so negative lengths have to be kept.
    auto *onote = addColumn(orders, kOddName, s_dt_nVarChar, -1);
    onote->SetCollation(QStringLiteral("Persian_100_CI_AI"));
    auto *otot = addColumn(orders, QStringLiteral("Total"), s_dt_None, 0);
    // An XML parser turns a raw line break inside an attribute value into blanks. The CR LF in
    // this formula comes back only if the writer stores it in a form that is immune to that.
    otot->SetFormula(QStringLiteral("([Amount]*(2))\r\n+ 1"));
    auto *og = addColumn(orders, QStringLiteral("RowId"), s_dt_UniqueIdentifier, 16);
    og->SetIsRowGuid(true);
    auto *cd = orders->ConstraintDefaults()->AddNew<TZemra_ConstraintDefault>();
    cd->SetName(QStringLiteral("DF_Orders_RowId"));
    cd->SetSchema(QStringLiteral("sales"));
    cd->SetColumn(og);
    cd->SetSQL_Create(QStringLiteral("newid()"));
    // The primary key is no group member but sits directly in a fixed position of the table, so it
    // is created alone, filled in, and only then moved there. After the move pk is empty, so every
    // setting has to come before SetItems.
    auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(QStringLiteral("PK_Orders"), QStringLiteral("sales"));
    pk->SetParent(orders);
    pk->SetConstraint(false);
    pk->Columns() = {oid};
    pk->SetDesc(QStringLiteral("0"));
    orders->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    auto *ix = orders->Indexs()->AddNew<TZemra_Index>();
    ix->SetName(QStringLiteral("IX_Orders"));
    ix->SetSchema(QStringLiteral("sales"));
    // Deliberately not in table order: CustRef is column 1 and OrderId column 0. A reader that
    // collected the columns in table order would give them the wrong way round and fail the
    // reference test.
    ix->Columns() = {ocust, oid};
    ix->SetUnique(false);
    ix->SetClustered(false);
    ix->SetConstraint(false);
    ix->SetFillFact(90);
    // One character per key column: "01" goes with the SQL below, where CustRef has no direction
    // and OrderId is marked DESC. The primary key above has one column and so a single "0".
    ix->SetDesc(QStringLiteral("01"));
    ix->SetSQL_Create(QStringLiteral(" CREATE NONCLUSTERED INDEX IX_Orders ON sales.Orders (\r\n   [CustRef],\r\n   [OrderId] DESC\r\n ) ON [PRIMARY]"));
    ix->SetSQL_Drop(QStringLiteral(" DROP INDEX sales.Orders.IX_Orders"));
    auto *ck = orders->ConstraintChecks()->AddNew<TZemra_ConstraintCheck>();
    ck->SetName(QStringLiteral("CK_Orders"));
    ck->SetSchema(QStringLiteral("sales"));
    ck->SetSQL_Create(QStringLiteral(" ALTER TABLE [sales].[Orders] ADD CONSTRAINT [CK_Orders] CHECK  ([Amount]>(0))"));

    // A second table whose key columns carry other names, and no primary key.
    auto *cust = addItem<TZemra_Table>(db.get(), QStringLiteral("Customer"), QStringLiteral("dbo"));
    // Creates the groups but sets no primary key, so this table is written with an empty position
    // between its groups, in contrast to Orders.
    cust->CreateEmptyGroups();
    auto *cid = addColumn(cust, QStringLiteral("Id"), s_dt_Int, 4);
    cid->SetNullable(false);

    auto *view = addItem<TZemra_View>(db.get(), QStringLiteral("vOrders"), QStringLiteral("sales"));
    view->SetSQL_Create(QStringLiteral("CREATE VIEW sales.vOrders AS SELECT * FROM sales.Orders"));
    view->SetSQL_Drop(QStringLiteral(" if Exists(...)\r\n   Drop View [sales].[vOrders]"));
    view->SetQuotedIdentifier(true);
    view->SetAnsiNulls(true);
    // Only AnsiNulls is set here, while the view above sets both options. The round trip can thus
    // tell an option that is on from one that is off.
    auto *proc = addItem<TZemra_Procedure>(db.get(), QStringLiteral("spGet"), QStringLiteral("dbo"));
    proc->SetSQL_Create(kPersianSql);
    proc->SetAnsiNulls(true);
    auto *fn = addItem<TZemra_Function>(db.get(), QStringLiteral("fnTwice"), QStringLiteral("dbo"));
    fn->SetSQL_Create(QStringLiteral("CREATE FUNCTION dbo.fnTwice(@v int) RETURNS int AS BEGIN RETURN @v*2 END"));
    fn->SetSQL_AfterCreate(QStringLiteral("GRANT EXECUTE ON dbo.fnTwice TO public"));
    auto *trg = addItem<TZemra_Trigger>(db.get(), QStringLiteral("trOrders"), QStringLiteral("sales"));
    trg->SetSQL_Create(QStringLiteral("CREATE TRIGGER sales.trOrders ON sales.Orders FOR INSERT AS RETURN"));
    // The trigger is a child of the database and not of its table; the table is known to it only
    // through this reference.
    trg->SetParentTable(orders);
    auto *aux = addItem<TZemra_Procedure>(db.get(), QStringLiteral("spAux_DoNotUpdate_2"), QStringLiteral("dbo"));
    aux->SetSQL_Create(Zemra_AuxDetectionLine + QLatin1String("\r\nCREATE PROCEDURE dbo.spAux_DoNotUpdate_2 AS SELECT 1"));
    // The information object is filled first and then moved into the procedure, which owns it from
    // then on. info is empty afterwards and must not be used again.
    auto info = std::make_unique<TZemra_AuxiliaryInfo_DoNotUpdate>();
    info->SetOrderNo(2);
    // One entry without a column and one with a column, so that both forms are read back: the
    // first must give an empty Column and the second "Phone".
    info->Add(QStringLiteral("dbo"), QStringLiteral("Orders"), QString());
    info->Add(QStringLiteral("dbo"), kOddName, QStringLiteral("Phone"));
    aux->SetAuxiliaryInfo(std::move(info));
    auto *after = addItem<TZemra_Procedure>(db.get(), QStringLiteral("spAux_DoAfterUpdate_10"), QStringLiteral("dbo"));
    auto ainfo = std::make_unique<TZemra_AuxiliaryInfo_DoAfterUpdate>();
    ainfo->SetOrderNo(10);
    ainfo->Add(QStringLiteral("UPDATE t SET a = 'x'\r\nWHERE b > 1"));
    after->SetAuxiliaryInfo(std::move(ainfo));

    auto *fk = addItem<TZemra_ForeignKey>(db.get(), QStringLiteral("FK_Orders_Customer"), QStringLiteral("sales"));
    // Mind the crossing: F_Table is the referencing table Orders, yet its column CustRef goes into
    // P_Columns, while F_Columns holds Id of the referenced table Customer. The SQL text below
    // shows the same direction. As the two columns have different names, a lookup in the wrong
    // table finds nothing.
    fk->SetF_Table(orders);
    fk->SetP_Table(cust);
    fk->P_Columns() = {ocust};
    fk->F_Columns() = {cid};
    fk->SetSQL_Create(QStringLiteral(" ALTER TABLE [sales].[Orders] ADD CONSTRAINT FK_Orders_Customer FOREIGN KEY (\r\n   [CustRef]\r\n ) REFERENCES [dbo].[Customer] (\r\n   [Id]\r\n )"));

    // The placeholder remembers the class it stands for, here a view; the reference test asks for
    // it through ItemType.
    auto *nul = db->AddNew<TZemra_Null>(&TZemra_View::StaticClass);
    nul->SetName(QStringLiteral("vGone"));
    nul->SetSchema(QStringLiteral("dbo"));
    db->Add(nullptr); // an empty position among the database's children
    // From the empty position on, the round trip counts from the end: the empty position is at
    // Count() - 4, the bank at - 3, the type scripts at - 2 and the plain scripts at - 1. Adding a
    // child after this point shifts them all.
    auto *bank = db->AddNew<TZemra_Bank>();
    bank->SetName(QStringLiteral("bank"));
    // The flags are texts, not booleans. The lower-case spelling is chosen because it must be
    // written and read as it stands and not turned into "True".
    bank->SetIsUser(QStringLiteral("true"));

    auto *scripts = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(db.get(), &TZemra_TypeScript::StaticClass);
    auto *ts = scripts->AddNew<TZemra_TypeScript>();
    // No name is set here; the round trip finds this script under the name "Before Create", which
    // goes with the call type set below.
    ts->SetKind(skType);
    ts->SetCallType(sctBeforeCreate);
    ts->SetSQL_Create(QStringLiteral("PRINT 'before'\r\nGo\r\nPRINT 2"));
    auto *iscripts = TZemra_Scripts::CreateIn(db.get(), &TZemra_Script::StaticClass);
    iscripts->AddNew<TZemra_Script>(); // kind Item, no call type
    // Called last, when the tree is complete. The reference test expects 3, which is what counting
    // from 0 gives for database, table, column group and column.
    db->SetLastLevel();
    return db;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name, which then runs once per row. A new test
// therefore has to be declared here to run at all.
class TestSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void workedExample_isWrittenByteForByte();
    void filteredItems_areLeftOut();
    void everyClass_roundTrips();
    void everyClass_referencesResolve();
    void strHex_data();
    void strHex();
    void hexAttributes_readAsStrHex_data();
    void hexAttributes_readAsStrHex();
    void readingRules_data();
    void readingRules();
    void versionCheck_data();
    void versionCheck();
    void emptyPositions_and_tableSlots();
    void errors_data();
    void errors();
    void encodings_data();
    void encodings();
    void files_replaceOnlyWhenWritten();
    void files_badContent_data();
    void files_badContent();
    void files_utf16AsTheParserReads_data();
    void files_utf16AsTheParserReads();
    void largeScopes_resolveAsFindItem();
    void manyAttributes_readOnce();
    void examples_resaveIdentically_data();
    void examples_resaveIdentically();
};

// Checks the format in steps, so that a failure points to its cause: first the text alone, then
// its encoded bytes, then the same text after reading those bytes back.
void TestSnapshot::workedExample_isWrittenByteForByte()
{
    auto db = workedExample();
    QCOMPARE(textOf(*db), workedExampleText());
    QCOMPARE(saved(*db), utf16le(workedExampleText()));
    // Read back and written again, nothing changes.
    auto back = CreateFromBytes(saved(*db));
    QVERIFY(back);
    QCOMPARE(textOf(*back), workedExampleText());
}

void TestSnapshot::filteredItems_areLeftOut()
{
    auto db = workedExample();
    // Items(3) is the table, after the three groups that workedExample adds first.
    auto *t = dynamic_cast<TZemra_Table *>(db->Items(3));
    db->Items(1)->SetDsId(7);
    db->Items(1)->SetFiltered(true);
    auto *cols = t->Columns();
    // The group is given a row id and its column none. SetAllFilteredTo therefore marks the group
    // but passes over the column, which proves that a child disappears with its parent even when
    // it is not filtered itself.
    cols->SetDsId(9);
    cols->SetAllFilteredTo(true); // the column has no row and stays unfiltered, but goes with its group
    QVERIFY(!cols->Items(0)->Filtered());
    const QString text = db->ToString();
    QVERIFY(!text.contains(QLatin1String("TZemra_Rules")));
    // "TZemra_Column" is also the beginning of "TZemra_Columns", so this one check covers the
    // column, its group and the group's MemberType.
    QVERIFY(!text.contains(QLatin1String("TZemra_Column")));
    // Only the parent's indent remains where a filtered child stood: the
    // root has none, the table two blanks.
    QVERIFY(text.contains(QLatin1String("MemberType=\"TZemra_Default\">\r\n  </A>\r\n  <A Class=\"TZemra_UserDefinedDataTypes\"")));
    // Four blanks: two that end the table's start line in any case, as in the worked example, and
    // two left by the filtered column group.
    QVERIFY(text.contains(QLatin1String("WithData=\"False\">    \r\n    <A Class=\"TZemra_ConstraintDefaults\"")));
}

void TestSnapshot::everyClass_roundTrips()
{
    auto db = everyClassTree();
    const QString first = textOf(*db);
    // The password must not reach the file in any place. The check is a plain search for two
    // letters, so no name or text added to everyClassTree may contain "pw".
    QVERIFY(!first.contains(QLatin1String("pw")));
    auto back = CreateFromBytes(saved(*db));
    QVERIFY(back);
    // Equal texts alone would not reveal a value that the writer leaves out, since it would be
    // absent from both. The checks that follow therefore compare single values with those set in
    // everyClassTree.
    QCOMPARE(textOf(*back), first);
    auto *b = dynamic_cast<TZemra_SQLServer *>(back.get());
    QVERIFY(b);
    QCOMPARE(b->Count(), db->Count());
    auto *proc = dynamic_cast<TZemra_Procedure *>(b->FindItem(QStringLiteral("dbo.spGet"), nullptr));
    QVERIFY(proc);
    QCOMPARE(proc->SQL_Create(), kPersianSql);
    QVERIFY(proc->AnsiNulls());
    QVERIFY(!proc->QuotedIdentifier());
    // The rule is reached through its group at position 1, and its name carries all the characters
    // that XML treats in a special way.
    auto *rule = b->Items(1)->Items(0);
    QCOMPARE(rule->Name(), kOddName);
    auto *orders = dynamic_cast<TZemra_Table *>(b->FindItem(QStringLiteral("sales.Orders"), nullptr));
    QVERIFY(orders);
    auto *total = dynamic_cast<TZemra_Column *>(orders->Columns()->Items(4));
    QCOMPARE(total->Formula(), QStringLiteral("([Amount]*(2))\r\n+ 1"));
    auto *oid = dynamic_cast<TZemra_Column *>(orders->Columns()->Items(0));
    QCOMPARE(oid->IdentitySeed(), -5);
    QVERIFY(oid->NotForReplication());
    QVERIFY(!oid->Nullable());
    QCOMPARE(b->UserId(), QStringLiteral("u;ser"));
    // As the password is never written, the tree read back has an empty one, while the user id
    // above is kept.
    QCOMPARE(b->Password(), QString());
    QCOMPARE(b->Collation(), QStringLiteral("Persian_100_CI_AI"));
    QCOMPARE(b->Items(db->Count() - 4), nullptr);
    // The scripts group stands second from the end. Its schema is empty, unlike that of the groups
    // made by addGroup in the worked example, which are written with dbo.
    QCOMPARE(b->Items(db->Count() - 2)->Items(0)->Name(), QStringLiteral("Before Create"));
    QCOMPARE(b->Items(db->Count() - 2)->Schema(), QString());
    // Auxiliary information comes back and is registered with its database.
    QCOMPARE(b->AuxiliaryInfoList().Count(), 2);
    auto *dnu = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(b->AuxiliaryInfoList().Items(0));
    QVERIFY(dnu);
    // The information points back to the procedure that carries it, so the reader has to connect
    // the two in both directions.
    QCOMPARE(dnu->DB_Item()->Name(), QStringLiteral("spAux_DoNotUpdate_2"));
    QCOMPARE(dnu->OrderNo(), 2);
    QCOMPARE(dnu->Count(), 2);
    QCOMPARE(dnu->Entry(1).Name, kOddName);
    QCOMPARE(dnu->Entry(1).Column, QStringLiteral("Phone"));
    QCOMPARE(dnu->Entry(0).Column, QString());
    auto *dau = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(b->AuxiliaryInfoList().Items(1));
    QVERIFY(dau);
    QCOMPARE(dau->SQL(0), QStringLiteral("UPDATE t SET a = 'x'\r\nWHERE b > 1"));
}

void TestSnapshot::everyClass_referencesResolve()
{
    // The original tree is a temporary that is gone after this statement, so the references
    // checked below can only lead into the new tree. back owns that tree; all the pointers that
    // follow are borrowed from it.
    auto back = CreateFromBytes(saved(*everyClassTree()));
    auto *db = dynamic_cast<TZemra_SQLServer *>(back.get());
    QVERIFY(db);
    auto *orders = dynamic_cast<TZemra_Table *>(db->FindItem(QStringLiteral("sales.Orders"), nullptr));
    auto *cust = dynamic_cast<TZemra_Table *>(db->FindItem(QStringLiteral("dbo.Customer"), nullptr));
    // QVERIFY leaves the test when it fails, which keeps the lines below from using a null
    // pointer.
    QVERIFY(orders && cust);
    auto *cols = orders->Columns();
    auto *udt = dynamic_cast<TZemra_UserDefinedDataType *>(db->Items(2)->Items(0));
    auto *def = dynamic_cast<TZemra_Default *>(db->Items(0)->Items(0));
    auto *rule = dynamic_cast<TZemra_Rule *>(db->Items(1)->Items(0));
    QVERIFY(udt && def && rule);
    // These comparisons are of addresses: the reference must lead to the very item in the tree and
    // not to an equal copy.
    QCOMPARE(udt->Default(), def);
    QCOMPARE(udt->Rule(), rule);
    QCOMPARE(udt->DataType(), s_dt_Decimal);
    QVERIFY(!udt->AllowNull());
    auto *amount = dynamic_cast<TZemra_Column *>(cols->Items(2));
    QCOMPARE(amount->UDDataType(), udt);
    QCOMPARE(amount->Rule(), rule);
    QCOMPARE(amount->Default(), def);
    auto *cd = dynamic_cast<TZemra_ConstraintDefault *>(orders->ConstraintDefaults()->Items(0));
    // Position 5 is RowId, the column that the default was attached to.
    QCOMPARE(cd->Column(), cols->Items(5));
    QVERIFY(orders->PrimaryKey());
    QCOMPARE(orders->PrimaryKey()->Columns(), TZemra_ColumnArray{dynamic_cast<TZemra_Column *>(cols->Items(0))});
    QVERIFY(!orders->PrimaryKey()->Constraint());
    auto *ix = dynamic_cast<TZemra_Index *>(orders->Indexs()->Items(0));
    // The size is checked first, so that the two index accesses below stay inside the array.
    QCOMPARE(ix->Columns().size(), size_t(2));
    QCOMPARE(ix->Columns()[0], cols->Items(1));
    QCOMPARE(ix->Columns()[1], cols->Items(0));
    QCOMPARE(ix->FillFact(), 90);
    QVERIFY(!ix->Unique() && !ix->Clustered());
    auto *fk = dynamic_cast<TZemra_ForeignKey *>(db->FindItem(QStringLiteral("sales.FK_Orders_Customer"), nullptr));
    QVERIFY(fk);
    QCOMPARE(fk->F_Table(), orders);
    QCOMPARE(fk->P_Table(), cust);
    QCOMPARE(fk->Table(), orders);
    // The key's own column is found in the referencing table, the referenced one in the other.
    QCOMPARE(fk->P_Columns(), TZemra_ColumnArray{dynamic_cast<TZemra_Column *>(cols->Items(1))});
    QCOMPARE(fk->F_Columns(), TZemra_ColumnArray{dynamic_cast<TZemra_Column *>(cust->Columns()->Items(0))});
    auto *trg = dynamic_cast<TZemra_Trigger *>(db->FindItem(QStringLiteral("sales.trOrders"), nullptr));
    QCOMPARE(trg->ParentTable(), orders);
    auto *nul = dynamic_cast<TZemra_Null *>(db->FindItem(QStringLiteral("dbo.vGone"), nullptr));
    QVERIFY(nul);
    QCOMPARE(nul->ItemType(), &TZemra_View::StaticClass);
    QCOMPARE(db->LastLevel(), 3);
}

void TestSnapshot::strHex_data()
{
    // The hex form has four digits per UTF-16 unit, low byte first: "a" is U+0061 and gives 6100,
    // the Persian letter U+0633 gives 3306.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("610062006300");
    QTest::newRow("persian") << QStringLiteral("\u0633A") << QStringLiteral("33064100");
    QTest::newRow("empty") << QString() << QString();
}

// The second argument of StrHex chooses the direction: true turns text into hex, false turns hex
// into text. Reading accepts both cases of the digits.
void TestSnapshot::strHex()
{
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(StrHex(text, true), hex);
    QCOMPARE(StrHex(hex, false), text);
    QCOMPARE(StrHex(hex.toLower(), false), text);
    // One to three trailing characters are ignored.
    QCOMPARE(StrHex(hex + QLatin1String("41"), false), text);
}

// The reader decodes hex attributes straight from the parser's text: every
// value must give what StrHex gives for it, odd ones included.
void TestSnapshot::hexAttributes_readAsStrHex_data()
{
    QTest::addColumn<QString>("value");
    // Decodes to a, b and U+0633; the lower-case row below ends in 33fe and so gives U+FE33.
    QTest::newRow("upper case") << QStringLiteral("610062003306");
    QTest::newRow("lower case") << QStringLiteral("6100620033fe");
    QTest::newRow("not hex digits") << QStringLiteral("G1Z2-+ 9");
    QTest::newRow("rest of three") << QStringLiteral("61006");
    // The accented letter is one character in a QString but two bytes in UTF-8. A decoder that
    // works on the parser's bytes must still group the value by characters, or everything after
    // the letter would shift.
    QTest::newRow("non-ASCII inside") << QStringLiteral("61\u00E9062003306");
    QTest::newRow("non-ASCII in the rest") << QStringLiteral("61000\u0633");
    // The entity stands for the digit 1, so the value seen after parsing is 6100, the letter a.
    QTest::newRow("entity") << QStringLiteral("6&#49;00");
    // Values longer than the blocks decoded at once, each odd byte at one
    // place of them.
    const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    // 22 digits repeated 8 times give 176 characters, which is 44 decoded units.
    const QString text = digits.repeated(8);
    QTest::newRow("long, every digit") << text;
    // The characters are the neighbours of the valid ranges: slash and colon around 0 to 9, the at
    // sign and G around A to F, the backquote and g around a to f. A range check that is off by
    // one fails here. A blank and a non-ASCII letter are added.
    for (const char *odd : {"G", "/", ":", "@", "`", "g", " ", "\u00E9"}) {
        // The first place, one in the middle of a unit, both sides of position 16, and one further
        // inside.
        for (int at : {0, 7, 15, 16, 40}) {
            QString v = text;
            // The insertion pushes all later digits on by one, so the value has 177 characters and
            // one is left over at the end.
            v.insert(at, QString::fromUtf8(odd));
            QTest::addRow("long, %s at %d", odd, at) << v;
        }
    }
}

void TestSnapshot::hexAttributes_readAsStrHex()
{
    QFETCH(QString, value);
    // Both attributes contain the marker %1, and arg replaces every occurrence, so one value is
    // read through two fields. A procedure as root loads without an AppVersion.
    auto item = CreateFromText(doc(QStringLiteral(R"(<A Class="TZemra_Procedure" Name="p" SQL_Create="%1" SQL_Drop="%1"/>)")
                                       .arg(value)));
    QVERIFY(item);
    // The parser resolves the entity before the value is decoded, so the expected value is worked
    // out from the text with the entity already replaced.
    const QString expected = StrHex(QString(value).replace(QLatin1String("&#49;"), QLatin1String("1")), false);
    QCOMPARE(item->StoredSQL(TZemra_SQLField::Create), expected);
    QCOMPARE(item->StoredSQL(TZemra_SQLField::Drop), expected);
}

// A database element with one child element ACHILD (attributes ATTRS).
static QString oneColumnDoc(const QString &AColumnAttrs)
{
    // The attributes are pasted in unescaped, just before the closing bracket of the column's tag.
    // A caller can thus end that tag early and open a child: the "unknown class deep" row passes a
    // text that stops at an unfinished end tag, and the bracket added here completes it.
    return doc(QLatin1String("<A Class=\"TZemra_SQLServer\" ") + kDbAttrs
               + QLatin1String("><A Class=\"TZemra_Column\" ") + AColumnAttrs + QLatin1String("></A></A>"));
}

void TestSnapshot::readingRules_data()
{
    // The expected column joins eight values with bars, so a failing row shows all of them at
    // once.
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("expected"); // Selected|IsFactory|IsUser|WithData|Type|Len|Nullable|Name
    // What an element gets when it says nothing: Selected is True, the other flags are False, the
    // numbers are 0 and the name is empty.
    QTest::newRow("absent attributes") << QString() << "True|False|False|False|0|0|0|";
    // A single letter t or f, in either case, is expanded to "True" or "False".
    QTest::newRow("t and f") << R"(Selected="t" IsFactory="T" IsUser="f" WithData="F")"
                             << "True|True|False|False|0|0|0|";
    QTest::newRow("true stays as written") << R"(Selected="true" IsFactory="FALSE")" << "true|FALSE|False|False|0|0|0|";
    // Nullable follows a stricter rule than the flags above: only a capital T counts, so "t"
    // leaves it at 0.
    QTest::newRow("T attributes exact") << R"(Nullable="t")" << "True|False|False|False|0|0|0|";
    // The type is kept as an unsigned byte, so -1 comes out as 255 (256 - 1), while the length is
    // a signed number and stays -1.
    QTest::newRow("T attribute") << R"(Nullable="T" Type="-1" Len="-1")" << "True|False|False|False|255|-1|1|";
    QTest::newRow("entities") << R"(Name="a&amp;b&lt;c&gt;d&#37;e&quot;f'g")" << "True|False|False|False|0|0|0|a&b<c>d%e\"f'g";
}

void TestSnapshot::readingRules()
{
    QFETCH(QString, attrs);
    QFETCH(QString, expected);
    auto db = CreateFromText(oneColumnDoc(attrs));
    QVERIFY(db);
    auto *c = dynamic_cast<TZemra_Column *>(db->Items(0));
    QVERIFY(c);
    const QString got = QStringList{c->Selected(), c->IsFactory(), c->IsUser(), c->WithData(),
                                    QString::number(c->Type()), QString::number(c->Len()),
                                    QString::number(c->Nullable()), c->Name()}
                            .join(u'|');
    QCOMPARE(got, expected);
}

void TestSnapshot::versionCheck_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("2.0.1.9 is newer as text") << R"(<A Class="TZemra_SQLServer" AppVersion="2.0.1.9"></A>)" << true;
    QTest::newRow("2.0.1.14") << R"(<A Class="TZemra_SQLServer" AppVersion="2.0.1.14"></A>)" << true;
    QTest::newRow("10.0.0.0 is older as text") << R"(<A Class="TZemra_SQLServer" AppVersion="10.0.0.0"></A>)" << false;
    QTest::newRow("absent") << R"(<A Class="TZemra_SQLServer"></A>)" << false;
    // The plain database class loads without any version, so tests that are not about versions can
    // use it as a root.
    QTest::newRow("database form unchecked") << R"(<A Class="TZemra_Database"></A>)" << true;
}

void TestSnapshot::versionCheck()
{
    QFETCH(QString, root);
    QFETCH(bool, loaded);
    // A version that is too old is no exception: the result is null and the reason goes to the
    // callback, exactly once. A snapshot that loads must not call it at all.
    QStringList messages;
    auto r = CreateFromText(doc(root), [&](const QString &m) { messages << m; });
    QCOMPARE(bool(r), loaded);
    QCOMPARE(messages, loaded ? QStringList() : QStringList{Zemra_VersionNotReachable});
}

void TestSnapshot::emptyPositions_and_tableSlots()
{
    // A table's children go to the slots of their class whatever their order;
    // other elements give empty positions in a general item.
    const QString root = QStringLiteral(
        R"(<A Class="tzemra_sqlserver" AppVersion="2.1.0.0"><A></A><B Class="TZemra_Table"/>text<A Class="TZemra_Table" Name="T">)"
        R"(<A Class="TZemra_Indexs"></A><A/><A Class="TZemra_Columns"><A Class="TZemra_Column" Name="c"/></A>)"
        R"(</A></A>)");
    auto db = CreateFromText(doc(root));
    QVERIFY(db);
    // The class name was written in lower case in the text, so this also shows that classes are
    // found whatever the case.
    QCOMPARE(db->ClassType(), &TZemra_SQLServer::StaticClass);
    // Four positions: the tag without a class, the element named B, the bare text and the table.
    // The first three give empty positions, although B even carries a valid class.
    QCOMPARE(db->Count(), 4);
    QCOMPARE(db->Items(0), nullptr);
    QCOMPARE(db->Items(1), nullptr);
    QCOMPARE(db->Items(2), nullptr);
    auto *t = dynamic_cast<TZemra_Table *>(db->Items(3));
    QVERIFY(t);
    // The table has its full number of positions although only two groups were given. The empty
    // element between them takes no position here, unlike in the database.
    QCOMPARE(t->Count(), Zemra_TableItemCount);
    QVERIFY(t->Columns());
    QCOMPARE(t->Columns()->Items(0)->Name(), QStringLiteral("c"));
    QVERIFY(!t->ConstraintDefaults());
    QVERIFY(!t->PrimaryKey());
    QVERIFY(t->Indexs());
    QVERIFY(!t->ConstraintChecks());
    // Written and read again, the empty slots stay where they were.
    auto again = CreateFromText(db->XML().join(QLatin1String("\r\n")));
    auto *t2 = dynamic_cast<TZemra_Table *>(again->Items(3));
    QVERIFY(t2->Columns() && t2->Indexs() && !t2->PrimaryKey() && !t2->ConstraintDefaults());
    QCOMPARE(again->Items(0), nullptr);
    QCOMPARE(textOf(*again), textOf(*db));
    // A document element without children gives nothing, and no error.
    QVERIFY(!CreateFromText(QStringLiteral("<Fields></Fields>")));
    QVERIFY(!CreateFromText(QStringLiteral("<Fields><B/></Fields>")));
}

void TestSnapshot::errors_data()
{
    // Each row pairs a snapshot with the complete message it must raise, so a change of wording in
    // the reader has to be repeated here.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown class") << doc(R"(<A Class="TZemra_Nonsense"></A>)")
                                   << "\"TZemra_Nonsense\" class not defined.";
    QTest::newRow("unknown class deep") << oneColumnDoc(R"(Name="c"><A Class="Foo"></A)")
                                        << "\"Foo\" class not defined.";
    // The member type is looked up as a class as well, even when the group has no children.
    QTest::newRow("unknown member type") << doc(R"(<A Class="TZemra_Rules" MemberType="X"></A>)")
                                         << "\"X\" class not defined.";
    QTest::newRow("table child") << doc(R"(<A Class="TZemra_Table"><A Class="TZemra_View"/></A>)")
                                 << "TZemra_View Is Not Defined In Table.SetFromString_Items!";
    // The default refers to the first group's column, which a second group
    // in the same slot would free.
    QTest::newRow("table group twice")
        << doc(R"(<A Class="TZemra_Table" Name="T" Schema="dbo">)"
               R"(<A Class="TZemra_Columns"><A Class="TZemra_Column" Name="c"/></A>)"
               R"(<A Class="TZemra_ConstraintDefaults"><A Class="TZemra_ConstraintDefault" Name="d" Column="TZemra_Column,c"/></A>)"
               R"(<A Class="TZemra_Columns"></A></A>)")
        << "Table dbo.T holds more than one TZemra_Columns.";
    // Accepted are the words true and false and their first letters. An empty value is an error
    // too, unlike an absent attribute, which gives the default.
    QTest::newRow("flag yes") << oneColumnDoc(R"(IsUser="yes")") << "Internal error: Boolean value is wrong!";
    QTest::newRow("flag empty") << oneColumnDoc(R"(Selected="")") << "Internal error: Boolean value is wrong!";
    QTest::newRow("not a number") << oneColumnDoc(R"(Len="4x")") << "\"4x\" is not a valid integer value (attribute Len).";
    // One more than the largest 32-bit signed integer, 2147483647.
    QTest::newRow("too big") << oneColumnDoc(R"(Len="2147483648")")
                             << "\"2147483648\" is not a valid integer value (attribute Len).";
    QTest::newRow("column count") << doc(R"(<A Class="TZemra_Index" ColumnCount="99999999"></A>)")
                                  << "99999999 references of \"Column\" are more than 4096.";
    // The Aux attribute holds a small XML text of its own in hex form, so the unknown class shows
    // up only after decoding and a second parse.
    QTest::newRow("aux class") << doc(QString::fromUtf8(R"(<A Class="TZemra_Procedure" Aux="%1"></A>)")
                                          .arg(StrHex(QStringLiteral("<A Class=\"Other\"></A>"), true)))
                               << "TZemra_AuxiliaryInfo.CreateFromXML: Unknown Class!";
    // The position is counted from the start of the text: 62 characters of declaration, 2 for the
    // line end, 8 for the Fields tag, 2, 24 for the table's tag, 2, and then 2 more to get past
    // the opening of the end tag. That makes 102, the name that does not match.
    QTest::newRow("bad xml") << doc(R"(<A Class="TZemra_Table">)")
                             << "The snapshot is not well-formed XML: Start-end tags mismatch (at character 102).";
    QTest::newRow("empty text") << QString() << "The snapshot is not well-formed XML: No document element found (at character 0).";
    // 300 nested items, well over the limit of 200 named in the message.
    QString deep;
    for (int i = 0; i < 300; ++i)
        deep += QLatin1String("<A Class=\"TZemra_BaseItem\">");
    for (int i = 0; i < 300; ++i)
        deep += QLatin1String("</A>");
    QTest::newRow("too deep") << doc(deep) << "Snapshot items are nested deeper than 200 levels.";
    // A column group's equality asks its table's defaults, whose equality
    // would ask this group again.
    QTest::newRow("column group in defaults")
        << doc(R"(<A Class="TZemra_Table" Name="T" Schema="dbo"><A Class="TZemra_ConstraintDefaults">)"
               R"(<A Class="TZemra_Columns"></A></A></A>)")
        << "TZemra_Columns is allowed only in a table, not in TZemra_ConstraintDefaults.";
    QTest::newRow("column group at the top") << doc(R"(<A Class="TZemra_Columns"></A>)")
                                             << "TZemra_Columns is allowed only in a table, not in the snapshot.";
    // The viewer keeps a row table per level.
    QTest::newRow("last level huge") << doc(R"(<A Class="TZemra_Database" LastLevel="999999999"></A>)")
                                     << "LastLevel 999999999 is not a level a tree can have (0 to 200).";
    QTest::newRow("last level negative") << doc(R"(<A Class="TZemra_Database" LastLevel="-1"></A>)")
                                         << "LastLevel -1 is not a level a tree can have (0 to 200).";
}

void TestSnapshot::errors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The reader must throw. If it returns, QFAIL records the failure and leaves the test; any
    // other type of exception is not caught here.
    try {
        auto r = CreateFromText(text);
        QFAIL("no error raised");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), message);
    }
}

void TestSnapshot::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = doc(QStringLiteral("<A Class=\"TZemra_Database\" Name=\"\u0633\u00E9\"></A>"));
    QTest::newRow("utf-16le") << utf16le(text);
    // The same text with the bytes of each unit swapped and the mark FE FF in front.
    QByteArray be("\xFE\xFF", 2);
    for (QChar c : text) {
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("utf-16be") << be;
    // In all three rows the XML declaration names windows-1256, yet the bytes are in another
    // encoding: the byte-order mark decides and the declaration does not count.
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void TestSnapshot::encodings()
{
    QFETCH(QByteArray, bytes);
    auto r = CreateFromBytes(bytes);
    QVERIFY(r);
    QCOMPARE(r->Name(), QStringLiteral("\u0633\u00E9"));
    // Without a byte-order mark the bytes are Latin-1, whatever the declaration says.
    auto l = CreateFromBytes(QByteArray("<Fields><A Class=\"TZemra_Database\" Name=\"\xE9\"/></Fields>"));
    // The single byte E9 without a mark is read as U+00E9.
    QCOMPARE(l->Name(), QStringLiteral("\u00E9"));
}

void TestSnapshot::files_replaceOnlyWhenWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.zmx"));
    auto db = workedExample();
    db->SaveToFile(path);
    auto back = LoadFromFile(path);
    auto *b = dynamic_cast<TZemra_Database *>(back.get());
    QVERIFY(b);
    // Loading from a file, unlike reading from bytes in memory, gives the database the path it
    // came from.
    QCOMPARE(b->SnapShotName(), path);
    QVERIFY(b->IsSnapShot());
    try {
        LoadFromFile(dir.filePath(QStringLiteral("missing.zmx")));
        QFAIL("no error raised");
    } catch (const EZemra_Error &e) {
        // Only the beginning of the message is compared, because the path of the temporary
        // directory changes from run to run.
        QVERIFY(e.Message().startsWith(QLatin1String("Cannot open \"")));
    }
    try {
        // The directories in this path do not exist, and saving must report that rather than
        // create them.
        db->SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.zmx")));
        QFAIL("no error raised");
    } catch (const EZemra_Error &e) {
        QVERIFY(e.Message().startsWith(QLatin1String("Cannot create \"")));
    }
}

// A file read straight into the parser's buffer reports what the copying
// read of the same bytes reports.
void TestSnapshot::files_badContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray whole = saved(*workedExample());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("byte-order mark only") << QByteArray("\xFF\xFE", 2);
    // Half of the file is cut off, so the root element and its children are never closed.
    QTest::newRow("cut in half") << whole.left(whole.size() / 2);
    // The text ends with the Fields end tag and CR LF, 11 units or 22 bytes. Taking 21 away leaves
    // the first byte of the opening bracket, so the data stops in the middle of a unit.
    QTest::newRow("cut inside a character") << whole.left(whole.size() - 21);
    // D8 begins a two-byte character in UTF-8 whose second byte never comes.
    QTest::newRow("utf-8 cut") << QByteArray("\xEF\xBB\xBF<Fields><A Class=\"TZemra_Database\" Name=\"\xD8");
    // Without a mark E9 is a whole character, so here only the XML is cut, inside an attribute
    // value.
    QTest::newRow("latin-1 cut") << QByteArray("<Fields><A Class=\"TZemra_Database\" Name=\"\xE9");
}

void TestSnapshot::files_badContent()
{
    QFETCH(QByteArray, bytes);
    // The expected message is not written down but taken from the reading in memory. The test thus
    // holds the two ways of reading together, whatever the wording is.
    QString expected;
    try {
        CreateFromBytes(bytes);
        QFAIL("the bytes were read");
    } catch (const EZemra_Error &e) {
        expected = e.Message();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.zmx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The file must be closed before it is loaded, otherwise part of the bytes may still be in the
    // buffer.
    f.close();
    try {
        LoadFromFile(path);
        QFAIL("the file was read");
    } catch (const EZemra_Error &e) {
        QCOMPARE(e.Message(), expected);
    }
}

// A UTF-16 file is turned into the parser's UTF-8 a piece at a time while
// it is read: it must give the tree the parser's own conversion gives, also
// where a piece ends inside a surrogate pair or beside a lone surrogate.
// A three-unit pattern repeated over several pieces puts every place of it
// at a piece's end (a power of two is never a multiple of three).
void TestSnapshot::files_utf16AsTheParserReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("tail"); // bytes after the document
    auto pattern = [](std::initializer_list<char16_t> AUnits) {
        // The units are taken over as they are, without a conversion that could replace lone
        // surrogates. 540,000 repeats of three units make 1,620,000 units, or 3,240,000 bytes in
        // the file.
        const QString unit(reinterpret_cast<const QChar *>(std::data(AUnits)), qsizetype(AUnits.size()));
        return unit.repeated(540000);
    };
    QTest::newRow("surrogate pairs") << pattern({u'x', 0xD83D, 0xDE00}) << QByteArray();
    QTest::newRow("lone high surrogates") << pattern({0xD800, u'a', u'b'}) << QByteArray();
    QTest::newRow("lone low surrogates") << pattern({0xDC00, u'a', u'b'}) << QByteArray();
    // The first high surrogate stands alone and the second forms a pair with the low one. A
    // converter must not use up the second while dealing with the first.
    QTest::newRow("high, high, low") << pattern({0xD800, 0xD801, 0xDC00}) << QByteArray();
    // These take two, three and one byte in UTF-8, so the output grows at a different rate than
    // the input.
    QTest::newRow("two- and three-byte characters") << pattern({0x00E9, 0x20AC, u'b'}) << QByteArray();
    // ASCII runs of every length up to beyond two of the blocks converted
    // at once, each after a character of another kind.
    auto runs = [](const QString &AOther) {
        // One round holds 40 runs of 0 to 39 letters, 780 letters in all, with the other character
        // before each run.
        QString r;
        for (int n = 0; n < 40; ++n)
            r += AOther + QString(n, u'a');
        return r.repeated(1500);
    };
    QTest::newRow("ASCII runs after two-byte characters") << runs(QString(QChar(0x00E9))) << QByteArray();
    QTest::newRow("ASCII runs after surrogate pairs") << runs(QString::fromUtf16(u"\U0001F600")) << QByteArray();
    QTest::newRow("ASCII runs after lone high surrogates") << runs(QString(QChar(0xD800))) << QByteArray();
    // A single byte after the document, which is only half of a UTF-16 unit.
    QTest::newRow("odd last byte") << QStringLiteral("T") << QByteArray("\x20", 1);
    // The size has to be given because the first byte is zero and would otherwise end the string.
    // The two bytes make U+D800, a high surrogate with nothing after it.
    QTest::newRow("high surrogate at the end") << QStringLiteral("T") << QByteArray("\x00\xD8", 2);
}

void TestSnapshot::files_utf16AsTheParserReads()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, tail);
    const QByteArray bytes =
        utf16le(doc(QStringLiteral(R"(<A Class="TZemra_Table" Name="%1" Schema="dbo"></A>)").arg(name))) + tail;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.zmx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the count makes sure that the whole text is on disk; a short write would otherwise
    // look like a reading error.
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    const auto expected = CreateFromBytes(bytes);
    QVERIFY(expected);
    const auto read = LoadFromFile(path);
    QVERIFY(read);
    // Digests: a failure would otherwise print megabytes.
    auto digest = [](const TZemra_BaseItem &AItem) {
        const QString text = textOf(AItem);
        // The length is given in bytes, two for each UTF-16 unit.
        return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
                                        QCryptographicHash::Sha1)
            .toHex();
    };
    // The lengths are compared first, since a difference in numbers says more than two digests
    // that do not match.
    QCOMPARE(read->Name().size(), expected->Name().size());
    QCOMPARE(digest(*read), digest(*expected));
}

// Scopes of 32 children and more are looked up through an index: it must
// give FindItem's answer, the first child by name, then schema, then class.
void TestSnapshot::largeScopes_resolveAsFindItem()
{
    QString cols;
    // The names repeat every 3 and the schemas every 2, so each of the six combinations occurs
    // several times. The first are s0.c0, s1.c1 and s0.c2 at positions 0, 1 and 2; s0.c0 comes
    // again at 6. A lookup that returned a later duplicate would fail.
    for (int i = 0; i < 40; ++i)
        cols += QStringLiteral(R"(<A Class="TZemra_Column" Name="c%1" Schema="s%2"/>)").arg(i % 3).arg(i % 2);
    // 30,000 columns of one name that no reference matches.
    for (int i = 0; i < 30000; ++i)
        cols += QLatin1String(R"(<A Class="TZemra_Column" Name="x" Schema="dbo"/>)");
    // The references differ from the columns in case, leave out the schema, or ask for another
    // class. The last has a name that exists many times but a schema that does not, so it must
    // come back empty.
    const QString text = doc(QStringLiteral(R"(<A Class="TZemra_Table" Name="T" Schema="dbo"><A Class="TZemra_Columns">%1</A>)"
                                            R"(<A Class="TZemra_Indexs"><A Class="TZemra_Index" Name="IX" ColumnCount="5")"
                                            R"( Column0="TZemra_Column,C2" Column1="TZemra_Column,s1.c1")"
                                            R"( Column2="TZemra_Index,s0.c0" Column3="TZemra_Column,S0.C0")"
                                            R"( Column4="TZemra_Column,other.x"/></A></A>)")
                             .arg(cols));
    auto t = CreateFromText(text);
    auto *table = dynamic_cast<TZemra_Table *>(t.get());
    QVERIFY(table);
    const TZemra_Columns *c = table->Columns();
    auto *ix = dynamic_cast<TZemra_Index *>(table->Indexs()->Items(0));
    QVERIFY(ix);
    const TZemra_ColumnArray expected{
        static_cast<TZemra_Column *>(c->FindItem(QStringLiteral("C2"), nullptr)),
        static_cast<TZemra_Column *>(c->FindItem(QStringLiteral("s1.c1"), &TZemra_Column::StaticClass)),
        nullptr, // no index of that name among the columns
        static_cast<TZemra_Column *>(c->FindItem(QStringLiteral("S0.C0"), &TZemra_Column::StaticClass)),
        nullptr,
    };
    QCOMPARE(ix->Columns(), expected);
    // Fixed positions in addition to FindItem, so that the test would also notice if both lookups
    // went wrong in the same way.
    QCOMPARE(ix->Columns()[0], c->Items(2));
    QCOMPARE(ix->Columns()[1], c->Items(1));
    QCOMPARE(ix->Columns()[3], c->Items(0));
}

// Unknown attributes are passed over; an element with very many of them is
// read once, not once per field.
void TestSnapshot::manyAttributes_readOnce()
{
    QString junk;
    // Each attribute has a name of its own, j0 to j99999, because XML does not allow the same one
    // twice in an element.
    for (int i = 0; i < 100000; ++i)
        junk += QStringLiteral(" j%1=\"\"").arg(i);
    // The count is the largest one allowed. The attributes that matter stand after all the unknown
    // ones, and Column4095 comes before Column0, so the reader cannot rely on their order.
    const QString text = doc(QStringLiteral(R"(<A Class="TZemra_Table" Name="T" Schema="dbo"><A Class="TZemra_Columns">)"
                                            R"(<A Class="TZemra_Column" Name="a"/><A Class="TZemra_Column" Name="b"/></A>)"
                                            R"(<A Class="TZemra_Indexs"><A Class="TZemra_Index" Name="IX" ColumnCount="4096")"
                                            R"(%1 Column4095="TZemra_Column,b" Column0="TZemra_Column,a" FillFact="80"/></A></A>)")
                             .arg(junk));
    auto t = CreateFromText(text);
    auto *table = dynamic_cast<TZemra_Table *>(t.get());
    QVERIFY(table);
    auto *ix = dynamic_cast<TZemra_Index *>(table->Indexs()->Items(0));
    QVERIFY(ix);
    QCOMPARE(ix->Columns().size(), size_t(4096));
    QCOMPARE(ix->Columns().front(), table->Columns()->Items(0));
    QCOMPARE(ix->Columns().back(), table->Columns()->Items(1));
    // A position without an attribute stays in the list as an empty reference, so the others keep
    // their numbers.
    QCOMPARE(ix->Columns()[1], nullptr);
    QCOMPARE(ix->FillFact(), 80);
}

void TestSnapshot::examples_resaveIdentically_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("base") << QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx");
    QTest::newRow("reference") << QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx");
}

void TestSnapshot::examples_resaveIdentically()
{
    QFETCH(QString, file);
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    // Raw bytes are compared, so encoding and line ends count too. As saving writes this program's
    // version, the example files must carry that version and have to be saved anew whenever it
    // changes.
    const QByteArray bytes = f.readAll();
    auto db = CreateFromBytes(bytes);
    QVERIFY(db);
    QCOMPARE(db->ClassType(), &TZemra_SQLServer::StaticClass);
    // Guards against a tree that was read almost empty.
    QVERIFY(db->Count() > 10);
    QCOMPARE(saved(*db), bytes);
}

// Provides a main function without a GUI, so the test runs without a display. The include that
// follows is needed because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
