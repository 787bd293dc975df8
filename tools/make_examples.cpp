// make_examples: writes the two sample snapshots of examples/ with the
// program's own writer. The trees hold what a load from a live server
// stores: definitions as the catalog keeps them, index and constraint
// statements built while reading, type codes and lengths as the catalog
// reports them.
//
//   make_examples OUTDIR   writes OUTDIR/shop-base.zmx and OUTDIR/shop-reference.zmx
#include "model/auxiliaryinfo.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/script.h"
#include "model/snapshot.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace zemra::model;

namespace {

// Col gives this collation to each column of a character type.
const QString kCollation = QStringLiteral("SQL_Latin1_General_CP1256_CI_AS");
const QString kNoDesc = QStringLiteral("0000000000000000");
const QString CRLF = QStringLiteral("\r\n");

// Joins the parts with CRLF between them and none at the end. A last empty part therefore yields a
// closing line end: {"A", "B", ""} becomes "A\r\nB\r\n". The parts are read as UTF-8, since one
// procedure text holds Persian words.
QString lines(std::initializer_list<const char *> ALines)
{
    QString r;
    // A flag is used instead of testing r for emptiness, so that an empty first part is still
    // followed by a line end.
    bool first = true;
    for (const char *l : ALines) {
        if (!first)
            r += CRLF;
        r += QString::fromUtf8(l);
        first = false;
    }
    return r;
}

// Builds one sample database the way the catalog reader fills it.
class Builder
{
public:
    // The three groups are added at once, which puts them ahead of the tables and the other
    // objects in the database's list and gives Default, Rule and Type a parent to add to.
    Builder(const QString &AName, const QString &AServer)
        : FDb(std::make_unique<TZemra_SQLServer>(AName, AServer, QString(), QString()))
    {
        FDb->SetDBVersion(QStringLiteral("15"));
        FDefaults = group<TZemra_Defaults>(FDb.get(), &TZemra_Default::StaticClass);
        FRules = group<TZemra_Rules>(FDb.get(), &TZemra_Rule::StaticClass);
        FTypes = group<TZemra_UserDefinedDataTypes>(FDb.get(), &TZemra_UserDefinedDataType::StaticClass);
    }

    // Adds an empty group whose members are of class AMember. The raw pointer is taken before the
    // move, and the parent owns the group from then on, so the pointer is good for as long as the
    // tree lives.
    template <class G>
    static G *group(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMember)
    {
        auto g = TZemra_BaseItems::CreateGroup<G>(AParent, AMember);
        G *r = g.get();
        AParent->Add(std::move(g));
        return r;
    }

    // The common path for new objects: create, set the parent, hand over to the parent. The
    // returned pointer is borrowed and callers use it to fill in the rest. PrimaryKey does not
    // come this way, since a key goes into a fixed position of its table.
    template <class T>
    static T *item(TZemra_BaseItem *AParent, const QString &AName, const QString &ASchema = QStringLiteral("dbo"))
    {
        auto p = TZemra_BaseItem::Create<T>(AName, ASchema);
        T *r = p.get();
        r->SetParent(AParent);
        AParent->Add(std::move(p));
        return r;
    }

    // The text becomes four lines: the test for an existing default, its drop, Go, and the
    // definition. The Go line is needed because SQL Server wants CREATE DEFAULT in a batch of its
    // own.
    TZemra_Default *Default(const QString &AName, const QString &ADefinition)
    {
        auto *d = item<TZemra_Default>(FDefaults, AName);
        const QString n = d->NameFullBracket();
        // A default's stored create text starts with its own drop.
        d->SetSQL_Create(QLatin1String("IF  EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'") + n
                         + QLatin1String("') AND OBJECTPROPERTY(id, N'IsDefault') = 1)") + CRLF
                         + QLatin1String("  Drop Default ") + n + CRLF + QLatin1String("Go ") + CRLF + ADefinition);
        return d;
    }

    // Unlike a default, a rule stores its bare definition without a leading drop.
    TZemra_Rule *Rule(const QString &AName, const QString &ADefinition)
    {
        auto *r = item<TZemra_Rule>(FRules, AName);
        r->SetSQL_Create(ADefinition);
        return r;
    }

    // The default and the rule are linked as objects and not by name, so they must be created
    // before the type that uses them. A null pointer means the type has none.
    TZemra_UserDefinedDataType *Type(const QString &AName, TZemra_DataType AType, int ALen, int AScale, bool ANull,
                                     TZemra_Default *ADefault = nullptr, TZemra_Rule *ARule = nullptr)
    {
        auto *t = item<TZemra_UserDefinedDataType>(FTypes, AName);
        t->SetDataType(AType);
        t->SetDataLen(ALen);
        t->SetDataScale(AScale);
        t->SetAllowNull(ANull);
        t->SetDefault(ADefault);
        t->SetRule(ARule);
        return t;
    }

    // CreateEmptyGroups has to run before anything is added to the table: the column, index and
    // constraint helpers add to the groups it makes.
    TZemra_Table *Table(const QString &AName)
    {
        auto *t = item<TZemra_Table>(FDb.get(), AName);
        t->CreateEmptyGroups();
        return t;
    }

    // A stored column of a system type; ALen as the catalog reports it
    // (precision for numbers, -1 for max).
    static TZemra_Column *Col(TZemra_Table *ATable, const QString &AName, TZemra_DataType AType, int ALen,
                              int AScale, bool ANullable)
    {
        // The parent is the table's column group and not the table itself, and the owner name is
        // taken from the table.
        auto *c = item<TZemra_Column>(ATable->Columns(), AName, ATable->Schema());
        c->SetType(AType);
        c->SetLen(ALen);
        c->SetScale(AScale);
        c->SetNullable(ANullable);
        // Columns of the other types are left without a collation, as SQL Server keeps one for
        // character data alone.
        switch (AType) {
        case s_dt_Text: case s_dt_nText: case s_dt_Char: case s_dt_nChar: case s_dt_nVarChar: case s_dt_VarChar:
            c->SetCollation(kCollation);
            break;
        default:
            break;
        }
        return c;
    }

    // An identity column cannot hold nulls, so the column is made not nullable with scale 0. It
    // counts from 1 in steps of 1.
    static TZemra_Column *Identity(TZemra_Table *ATable, const QString &AName, TZemra_DataType AType, int ALen)
    {
        auto *c = Col(ATable, AName, AType, ALen, 0, false);
        c->SetIdentitySeed(1);
        c->SetIdentityIncrement(1);
        return c;
    }

    // Just the user type and the nullability are set, with no type code or length for the column.
    // The column's nullability is independent of the type's: Phone does not allow nulls, yet
    // Customer.Phone does, and with Amount and Product.Price it is the other way round.
    static TZemra_Column *Typed(TZemra_Table *ATable, const QString &AName, TZemra_UserDefinedDataType *AType,
                                bool ANullable)
    {
        auto *c = item<TZemra_Column>(ATable->Columns(), AName, ATable->Schema());
        c->SetUDDataType(AType);
        c->SetNullable(ANullable);
        return c;
    }

    // A computed column gets a formula and neither type, length nor nullability. The columns the
    // formula names are not looked up here.
    static TZemra_Column *Computed(TZemra_Table *ATable, const QString &AName, const QString &AFormula)
    {
        auto *c = item<TZemra_Column>(ATable->Columns(), AName, ATable->Schema());
        c->SetFormula(AFormula);
        return c;
    }

    // Finds a column of the table by name. keyList uses the result without a test, so a column
    // must have been added before a key or an index names it.
    static TZemra_Column *Column(TZemra_Table *ATable, const QString &AName)
    {
        return dynamic_cast<TZemra_Column *>(ATable->Columns()->FindItem(AName, QString(), nullptr));
    }

    // The expression as the reader keeps it: enclosing parentheses stripped.
    static void DefaultConstraint(TZemra_Table *ATable, const QString &AName, const QString &AColumn,
                                  const QString &AExpression)
    {
        auto *d = item<TZemra_ConstraintDefault>(ATable->ConstraintDefaults(), AName, ATable->Schema());
        d->SetColumn(Column(ATable, AColumn));
        // The create text is the bare expression, such as getdate(), whereas Check below stores a
        // whole ALTER TABLE statement.
        d->SetSQL_Create(AExpression);
    }

    // Lists the key columns one to a line: {"A", "B"} gives "   [A],", a line end and "   [B]".
    // The name is read from the column found and not from the argument, so the text shows it as
    // the table has it.
    static QString keyList(TZemra_Table *ATable, const QStringList &AColumns)
    {
        QString r;
        for (const QString &c : AColumns) {
            if (!r.isEmpty())
                r += u',' + CRLF;
            r += QLatin1String("   [") + Column(ATable, c)->Name() + u']';
        }
        return r;
    }

    // Turns names into pointers to the table's own columns and keeps the order given, which is the
    // order of the key.
    static TZemra_ColumnArray columns(TZemra_Table *ATable, const QStringList &AColumns)
    {
        TZemra_ColumnArray r;
        for (const QString &c : AColumns)
            r.push_back(Column(ATable, c));
        return r;
    }

    // The key takes the fixed position PrimaryKeySlot through SetItems instead of being appended.
    // No create or drop text is set here, unlike for the indexes. The constraint flag stays false,
    // as it is set for unique constraints.
    static void PrimaryKey(TZemra_Table *ATable, const QString &AName, const QStringList &AColumns, bool AClustered)
    {
        auto pk = TZemra_BaseItem::Create<TZemra_PrimaryKey>(AName, ATable->Schema());
        pk->SetParent(ATable);
        pk->SetUnique(true);
        pk->SetClustered(AClustered);
        pk->SetConstraint(false);
        pk->SetDesc(kNoDesc);
        pk->SetColumns(columns(ATable, AColumns));
        ATable->SetItems(TZemra_Table::PrimaryKeySlot, std::move(pk));
    }

    // A unique constraint lives in the table's index group and is told from a plain index by the
    // constraint flag and by its text, which is an ALTER TABLE and not a CREATE INDEX.
    static void UniqueConstraint(TZemra_Table *ATable, const QString &AName, const QStringList &AColumns)
    {
        auto *ix = item<TZemra_Index>(ATable->Indexs(), AName, ATable->Schema());
        ix->SetUnique(true);
        ix->SetClustered(false);
        ix->SetConstraint(true);
        ix->SetDesc(kNoDesc);
        ix->SetColumns(columns(ATable, AColumns));
        const QString t = ATable->NameFullBracket();
        ix->SetSQL_Create(QLatin1String(" ALTER TABLE ") + t + QLatin1String(" ADD CONSTRAINT ") + AName
                          + QLatin1String(" UNIQUE NONCLUSTERED (") + CRLF + keyList(ATable, AColumns) + CRLF
                          + QLatin1String(" ) ON [PRIMARY]"));
        // The drop goes through ALTER TABLE as well, because SQL Server refuses DROP INDEX for an
        // index that backs a constraint.
        ix->SetSQL_Drop(QLatin1String(" SET ARITHABORT OFF") + CRLF + QLatin1String(" ALTER TABLE ") + t
                        + QLatin1String(" DROP CONSTRAINT ") + AName + CRLF + QLatin1String(" SET ARITHABORT ON"));
    }

    static void Index(TZemra_Table *ATable, const QString &AName, const QStringList &AColumns, bool AUnique,
                      int AFillFactor = 0)
    {
        auto *ix = item<TZemra_Index>(ATable->Indexs(), AName, ATable->Schema());
        ix->SetUnique(AUnique);
        ix->SetClustered(false);
        ix->SetConstraint(false);
        ix->SetFillFact(AFillFactor);
        ix->SetDesc(kNoDesc);
        ix->SetColumns(columns(ATable, AColumns));
        // Schema and table are joined without brackets, and both statements use the result. The
        // drop text for the title index reads DROP INDEX dbo.Product.IX_Product_Title.
        const QString t = ATable->Schema() + u'.' + ATable->Name();
        QString create = QLatin1String(" CREATE ") + (AUnique ? QLatin1String("UNIQUE ") : QLatin1String(""))
                         + QLatin1String("NONCLUSTERED INDEX ") + AName + QLatin1String(" ON ") + t
                         + QLatin1String(" (") + CRLF + keyList(ATable, AColumns) + CRLF + QLatin1String(" )");
        // A fill factor of 0 means none was given, so the clause is left out. With 90, the text
        // ends in ") WITH FILLFACTOR = 90 ON [PRIMARY]".
        if (AFillFactor > 0)
            create += QLatin1String(" WITH FILLFACTOR = ") + QString::number(AFillFactor);
        ix->SetSQL_Create(create + QLatin1String(" ON [PRIMARY]"));
        ix->SetSQL_Drop(QLatin1String(" DROP INDEX ") + t + u'.' + AName);
    }

    // One more pair of parentheses is put around AText, so "(len([Name])>(0))" ends up as "CHECK
    // ((len([Name])>(0)))". The object is created first because its bracketed name goes into the
    // text.
    static void Check(TZemra_Table *ATable, const QString &AName, const QString &AText)
    {
        auto *ck = item<TZemra_ConstraintCheck>(ATable->ConstraintChecks(), AName, ATable->Schema());
        ck->SetSQL_Create(QLatin1String(" ALTER TABLE ") + ATable->NameFullBracket() + QLatin1String(" ADD CONSTRAINT ")
                          + ck->NameBracket() + QLatin1String(" CHECK  (") + AText + u')');
    }

    // Makes an object that is defined by its SQL text: view, procedure, function or trigger. It is
    // added to the database itself, in the order of the calls, with both session options recorded
    // as on.
    template <class T>
    T *Text(const QString &AName, const QString &ADefinition)
    {
        auto *t = item<T>(FDb.get(), AName);
        t->SetSQL_Create(ADefinition);
        t->SetQuotedIdentifier(true);
        t->SetAnsiNulls(true);
        return t;
    }

    // Of the objects made through Text, views alone get a drop text here. No formatting function
    // touches the literal, so both percent signs of '#%%' reach the statement.
    TZemra_View *View(const QString &AName, const QString &ADefinition)
    {
        auto *v = Text<TZemra_View>(AName, ADefinition);
        const QString n = v->NameFullBracket();
        v->SetSQL_Drop(QLatin1String(" if Exists(Select * From dbo.sysobjects Where OBJECTPROPERTY(id, N'IsView') = 1 "
                                     "And Name Not Like N'#%%' And Id = Object_Id(N'")
                       + n + QLatin1String("'))") + CRLF + QLatin1String("   Drop View ") + n);
        return v;
    }

    // The trigger is a child of the database and refers to its table through a pointer, so the
    // table has to be created first.
    TZemra_Trigger *Trigger(const QString &AName, TZemra_Table *ATable, const QString &ADefinition)
    {
        auto *t = Text<TZemra_Trigger>(AName, ADefinition);
        t->SetParentTable(ATable);
        return t;
    }

    // The column lists pair up by position: the first of AColumns refers to the first of
    // ARefColumns, so both need the same length and order. Both tables and their columns must
    // exist by now. Without ACascade no delete rule is written, and SQL Server then refuses to
    // delete a referenced row.
    TZemra_ForeignKey *ForeignKey(const QString &AName, TZemra_Table *AFrom, const QStringList &AColumns,
                                  TZemra_Table *ATo, const QStringList &ARefColumns, bool ACascade = false)
    {
        auto *fk = item<TZemra_ForeignKey>(FDb.get(), AName, AFrom->Schema());
        fk->SetF_Table(AFrom);
        fk->SetP_Table(ATo);
        fk->P_Columns() = columns(AFrom, AColumns);
        fk->F_Columns() = columns(ATo, ARefColumns);
        fk->SetSQL_Create(QLatin1String(" ALTER TABLE ") + AFrom->NameFullBracket() + QLatin1String(" ADD CONSTRAINT ")
                          + AName + QLatin1String(" FOREIGN KEY (") + CRLF + keyList(AFrom, AColumns) + CRLF
                          + QLatin1String(" ) REFERENCES ") + ATo->NameFullBracket() + QLatin1String(" (") + CRLF
                          + keyList(ATo, ARefColumns) + CRLF + QLatin1String(" )")
                          + (ACascade ? QLatin1String(" ON DELETE CASCADE") : QLatin1String("")));
        return fk;
    }

    // Must be the last call. SetLastLevel runs once the tree is complete, and the move leaves FDb
    // empty, so Db() returns null and the builder cannot add anything more.
    std::unique_ptr<TZemra_SQLServer> Finish()
    {
        FDb->SetLastLevel();
        return std::move(FDb);
    }

    TZemra_SQLServer *Db() const { return FDb.get(); }

private:
    // Owns the whole tree until Finish. The three pointers below are borrowed from it and serve as
    // the parents for defaults, rules and types.
    std::unique_ptr<TZemra_SQLServer> FDb;
    TZemra_Defaults *FDefaults;
    TZemra_Rules *FRules;
    TZemra_UserDefinedDataTypes *FTypes;
};

// What differs between the two samples.
struct Variant
{
    // False builds the base sample, true the one with the wanted changes.
    bool Reference;
};

// One function builds both samples, so the parts outside the ref branches are the same on both
// sides. The order matters: defaults and rules come before types, types before columns, columns
// before keys and indexes, and tables before triggers and foreign keys.
std::unique_ptr<TZemra_SQLServer> shop(const Variant &AV)
{
    const bool ref = AV.Reference;
    Builder b(ref ? QStringLiteral("ShopRef") : QStringLiteral("Shop"), QStringLiteral("SHOPSRV"));
    TZemra_Default *dfZero = b.Default(QStringLiteral("dfZero"), QStringLiteral("CREATE DEFAULT dfZero AS 0"));
    TZemra_Default *dfToday =
        b.Default(QStringLiteral("dfToday"), QStringLiteral("CREATE DEFAULT dfToday AS getdate()"));
    TZemra_Rule *rPositive =
        b.Rule(QStringLiteral("rPositive"), QStringLiteral("CREATE RULE rPositive AS @value >= 0"));
    TZemra_Rule *rPhone = b.Rule(QStringLiteral("rPhone"),
                                 ref ? QStringLiteral("CREATE RULE rPhone AS @value LIKE '[0-9+]%' AND LEN(@value) >= 5")
                                     : QStringLiteral("CREATE RULE rPhone AS @value LIKE '[0-9+]%'"));
    TZemra_UserDefinedDataType *phone = b.Type(QStringLiteral("Phone"), s_dt_VarChar, 20, 0, false, nullptr, rPhone);
    // The reference widens the money type: a changed type.
    TZemra_UserDefinedDataType *amount =
        ref ? b.Type(QStringLiteral("Amount"), s_dt_Decimal, 19, 4, true, dfZero, rPositive)
            : b.Type(QStringLiteral("Amount"), s_dt_Decimal, 18, 2, true, dfZero, rPositive);
    // No column uses this type, not even Supplier.Email, which is a plain nvarchar. It is simply a
    // type that the base lacks.
    if (ref)
        b.Type(QStringLiteral("Email"), s_dt_nVarChar, 256, 0, true);

    // Customer: the same on both sides.
    TZemra_Table *customer = b.Table(QStringLiteral("Customer"));
    Builder::Identity(customer, QStringLiteral("CustomerId"), s_dt_Int, 10);
    Builder::Col(customer, QStringLiteral("Name"), s_dt_nVarChar, 100, 0, false);
    Builder::Typed(customer, QStringLiteral("Phone"), phone, true);
    Builder::Col(customer, QStringLiteral("CreatedAt"), s_dt_DateTime, 0, 3, false);
    auto *rowGuid = Builder::Col(customer, QStringLiteral("RowGuid"), s_dt_UniqueIdentifier, 0, 0, false);
    rowGuid->SetIsRowGuid(true);
    Builder::DefaultConstraint(customer, QStringLiteral("DF_Customer_CreatedAt"), QStringLiteral("CreatedAt"),
                               QStringLiteral("getdate()"));
    Builder::DefaultConstraint(customer, QStringLiteral("DF_Customer_RowGuid"), QStringLiteral("RowGuid"),
                               QStringLiteral("newid()"));
    Builder::PrimaryKey(customer, QStringLiteral("PK_Customer"), {QStringLiteral("CustomerId")}, true);
    Builder::UniqueConstraint(customer, QStringLiteral("UQ_Customer_Name"), {QStringLiteral("Name")});
    Builder::Check(customer, QStringLiteral("CK_Customer_Name"), QStringLiteral("(len([Name])>(0))"));

    // Supplier: only in the reference (added).
    TZemra_Table *supplier = nullptr;
    // The pointer stays null for the base. The foreign key further down that needs it is made
    // under the same condition.
    if (ref) {
        supplier = b.Table(QStringLiteral("Supplier"));
        Builder::Identity(supplier, QStringLiteral("SupplierId"), s_dt_Int, 10);
        Builder::Col(supplier, QStringLiteral("Title"), s_dt_nVarChar, 200, 0, false);
        Builder::Col(supplier, QStringLiteral("Email"), s_dt_nVarChar, 256, 0, true);
        Builder::PrimaryKey(supplier, QStringLiteral("PK_Supplier"), {QStringLiteral("SupplierId")}, true);
    }

    // Product: the reference widens Title (a changed column type: the
    // table is rebuilt) and adds SupplierId with its key.
    TZemra_Table *product = b.Table(QStringLiteral("Product"));
    Builder::Identity(product, QStringLiteral("ProductId"), s_dt_Int, 10);
    Builder::Col(product, QStringLiteral("Code"), s_dt_VarChar, 20, 0, false);
    Builder::Col(product, QStringLiteral("Title"), s_dt_nVarChar, ref ? 400 : 200, 0, false);
    Builder::Typed(product, QStringLiteral("Price"), amount, false);
    auto *stock = Builder::Col(product, QStringLiteral("Stock"), s_dt_Int, 10, 0, false);
    // These are the shared default and rule objects bound to the column, in contrast to
    // DefaultConstraint, which gives a table a constraint of its own.
    stock->SetDefault(dfZero);
    stock->SetRule(rPositive);
    // The column comes before Picture and not at the end, so the column order of the two samples
    // differs too.
    if (ref)
        Builder::Col(product, QStringLiteral("SupplierId"), s_dt_Int, 10, 0, true);
    Builder::Col(product, QStringLiteral("Picture"), s_dt_VarBinary, -1, 0, true);
    Builder::PrimaryKey(product, QStringLiteral("PK_Product"), {QStringLiteral("ProductId")}, true);
    Builder::UniqueConstraint(product, QStringLiteral("UQ_Product_Code"), {QStringLiteral("Code")});
    // The fill factor differs as well, 90 in the base and none in the reference, which changes the
    // text of the index.
    Builder::Index(product, QStringLiteral("IX_Product_Title"), {QStringLiteral("Title")}, false, ref ? 0 : 90);

    // Orders: a new index and a changed default in the reference.
    TZemra_Table *orders = b.Table(QStringLiteral("Orders"));
    Builder::Identity(orders, QStringLiteral("OrderId"), s_dt_Int, 10);
    Builder::Col(orders, QStringLiteral("CustomerId"), s_dt_Int, 10, 0, false);
    auto *orderDate = Builder::Col(orders, QStringLiteral("OrderDate"), s_dt_DateTime, 0, 3, false);
    orderDate->SetDefault(dfToday);
    Builder::Col(orders, QStringLiteral("Status"), s_dt_TinyInt, 3, 0, false);
    Builder::Col(orders, QStringLiteral("Note"), s_dt_nVarChar, -1, 0, true);
    Builder::DefaultConstraint(orders, QStringLiteral("DF_Orders_Status"), QStringLiteral("Status"),
                               ref ? QStringLiteral("1") : QStringLiteral("0"));
    Builder::PrimaryKey(orders, QStringLiteral("PK_Orders"), {QStringLiteral("OrderId")}, true);
    Builder::Index(orders, QStringLiteral("IX_Orders_Customer"), {QStringLiteral("CustomerId")}, false);
    if (ref)
        Builder::Index(orders, QStringLiteral("IX_Orders_OrderDate"), {QStringLiteral("OrderDate")}, false);
    // The upper limit goes with spCloseOrder below, which sets status 9 in the reference and 5 in
    // the base. Change one together with the other.
    Builder::Check(orders, QStringLiteral("CK_Orders_Status"),
                   ref ? QStringLiteral("([Status]>=(0) AND [Status]<=(9))") : QStringLiteral("([Status]>=(0) AND [Status]<=(5))"));

    // OrderLine: a computed column and a two-column key.
    TZemra_Table *line = b.Table(QStringLiteral("OrderLine"));
    Builder::Col(line, QStringLiteral("OrderId"), s_dt_Int, 10, 0, false);
    Builder::Col(line, QStringLiteral("LineNo"), s_dt_SmallInt, 5, 0, false);
    Builder::Col(line, QStringLiteral("ProductId"), s_dt_Int, 10, 0, false);
    Builder::Col(line, QStringLiteral("Quantity"), s_dt_Int, 10, 0, false);
    Builder::Col(line, QStringLiteral("UnitPrice"), s_dt_Money, 19, 4, false);
    // vOrderTotals and fnOrderTotal both sum this column, so it cannot be renamed without changing
    // their texts.
    Builder::Computed(line, QStringLiteral("LineTotal"), QStringLiteral("([Quantity]*[UnitPrice])"));
    Builder::PrimaryKey(line, QStringLiteral("PK_OrderLine"), {QStringLiteral("OrderId"), QStringLiteral("LineNo")},
                        true);
    Builder::Check(line, QStringLiteral("CK_OrderLine_Quantity"), QStringLiteral("([Quantity]>(0))"));

    // AuditLog: a heap, only in the base (deleted in the reference).
    TZemra_Table *audit = nullptr;
    if (!ref) {
        audit = b.Table(QStringLiteral("AuditLog"));
        Builder::Identity(audit, QStringLiteral("Id"), s_dt_BigInt, 19);
        Builder::Col(audit, QStringLiteral("Message"), s_dt_nVarChar, -1, 0, true);
        Builder::Col(audit, QStringLiteral("LoggedAt"), s_dt_DateTime, 0, 3, false);
        Builder::DefaultConstraint(audit, QStringLiteral("DF_AuditLog_LoggedAt"), QStringLiteral("LoggedAt"),
                                   QStringLiteral("getdate()"));
    }

    b.View(QStringLiteral("vCustomerOrders"),
           lines({"CREATE VIEW dbo.vCustomerOrders", "AS", "SELECT c.CustomerId, c.Name, o.OrderId, o.OrderDate",
                  "FROM dbo.Customer c", "JOIN dbo.Orders o ON o.CustomerId = c.CustomerId", ""}));
    // A changed view: the reference adds the Lines count to the columns.
    b.View(QStringLiteral("vOrderTotals"),
           ref ? lines({"CREATE VIEW dbo.vOrderTotals", "AS", "SELECT OrderId, SUM(LineTotal) AS Total, COUNT(*) AS Lines",
                        "FROM dbo.OrderLine", "GROUP BY OrderId", ""})
               : lines({"CREATE VIEW dbo.vOrderTotals", "AS", "SELECT OrderId, SUM(LineTotal) AS Total",
                        "FROM dbo.OrderLine", "GROUP BY OrderId", ""}));
    // Only the line ends differ: still equal.
    QString getOrders = lines({"CREATE PROCEDURE dbo.spGetCustomerOrders @CustomerId int", "AS",
                               "-- سفارش‌های یک مشتری (orders of one customer)",
                               "SELECT * FROM dbo.vCustomerOrders WHERE CustomerId = @CustomerId", ""});
    // All four CRLF pairs of the text become a single LF, the closing one included.
    if (ref)
        getOrders.replace(CRLF, QStringLiteral("\n"));
    b.Text<TZemra_Procedure>(QStringLiteral("spGetCustomerOrders"), getOrders);
    if (!ref)
        b.Text<TZemra_Procedure>(QStringLiteral("spAddOrder"),
                                 lines({"CREATE PROCEDURE dbo.spAddOrder @CustomerId int, @OrderId int OUTPUT", "AS",
                                        "SET NOCOUNT ON", "INSERT dbo.Orders (CustomerId, Status) VALUES (@CustomerId, 0)",
                                        "SET @OrderId = SCOPE_IDENTITY()", ""}));
    b.Text<TZemra_Procedure>(QStringLiteral("spCloseOrder"),
                             ref ? lines({"CREATE PROCEDURE dbo.spCloseOrder @OrderId int", "AS",
                                          "UPDATE dbo.Orders SET Status = 9 WHERE OrderId = @OrderId", ""})
                                 : lines({"CREATE PROCEDURE dbo.spCloseOrder @OrderId int", "AS",
                                          "UPDATE dbo.Orders SET Status = 5 WHERE OrderId = @OrderId", ""}));
    b.Text<TZemra_Function>(QStringLiteral("fnOrderTotal"),
                            lines({"CREATE FUNCTION dbo.fnOrderTotal (@OrderId int)", "RETURNS money", "AS", "BEGIN",
                                   "  RETURN (SELECT SUM(LineTotal) FROM dbo.OrderLine WHERE OrderId = @OrderId)",
                                   "END", ""}));
    // The function selects from Supplier, which exists in the reference alone, so it shares that
    // table's condition.
    if (ref) {
        b.Text<TZemra_Function>(QStringLiteral("fnSupplierName"),
                                lines({"CREATE FUNCTION dbo.fnSupplierName (@SupplierId int)", "RETURNS nvarchar(200)",
                                       "AS", "BEGIN",
                                       "  RETURN (SELECT Title FROM dbo.Supplier WHERE SupplierId = @SupplierId)", "END",
                                       ""}));
        // Steers the update: the customers' phone numbers are left alone.
        auto *aux = b.Text<TZemra_Procedure>(
            QStringLiteral("spAux_DoNotUpdate_1"),
            lines({"-- Do Not Remove Or Change This Line -- This Is For Updater Detection",
                   "CREATE PROCEDURE dbo.spAux_DoNotUpdate_1", "AS",
                   "SELECT Owner = 'dbo', Name = 'Customer', [Column] = 'Phone'", ""}));
        auto info = std::make_unique<TZemra_AuxiliaryInfo_DoNotUpdate>();
        info->SetOrderNo(1);
        // The entry repeats the owner, table and column that the procedure's SELECT names, and
        // order number 1 matches the end of the procedure's name. Keep the text and this object in
        // step.
        info->Add(QStringLiteral("dbo"), QStringLiteral("Customer"), QStringLiteral("Phone"));
        aux->SetAuxiliaryInfo(std::move(info));
    }
    b.Trigger(QStringLiteral("trOrderLine_Check"), line,
              lines({"CREATE TRIGGER dbo.trOrderLine_Check ON dbo.OrderLine FOR INSERT, UPDATE", "AS",
                     "IF EXISTS (SELECT * FROM inserted WHERE Quantity > 1000)",
                     "  RAISERROR ('Quantity too large', 16, 1)", ""}));
    // The condition matches the one that creates AuditLog; in the reference the audit pointer is
    // null.
    if (!ref)
        b.Trigger(QStringLiteral("trAuditLog_NoDelete"), audit,
                  lines({"CREATE TRIGGER dbo.trAuditLog_NoDelete ON dbo.AuditLog FOR DELETE", "AS",
                         "ROLLBACK TRANSACTION", ""}));

    b.ForeignKey(QStringLiteral("FK_Orders_Customer"), orders, {QStringLiteral("CustomerId")}, customer,
                 {QStringLiteral("CustomerId")});
    // The last argument adds ON DELETE CASCADE, so deleting an order removes its lines. The other
    // foreign keys do without it.
    b.ForeignKey(QStringLiteral("FK_OrderLine_Orders"), line, {QStringLiteral("OrderId")}, orders,
                 {QStringLiteral("OrderId")}, true);
    b.ForeignKey(QStringLiteral("FK_OrderLine_Product"), line, {QStringLiteral("ProductId")}, product,
                 {QStringLiteral("ProductId")});
    if (ref) {
        b.ForeignKey(QStringLiteral("FK_Product_Supplier"), product, {QStringLiteral("SupplierId")}, supplier,
                     {QStringLiteral("SupplierId")});
        // The script group is not made by the builder's constructor but added here through Db(),
        // which has to happen before Finish empties the builder.
        auto *group = TZemra_Scripts::CreateIn<TZemra_TypeScripts>(b.Db(), &TZemra_TypeScript::StaticClass);
        auto *s = Builder::item<TZemra_TypeScript>(group, QString(), QString());
        s->SetSchema(QString());
        s->SetKind(skType);
        s->SetCallType(sctBeforeCreate);
        // The text ends in a Go line with its line end, so the PRINT forms a batch of its own, and
        // the call type places it before the creation step.
        s->SetSQL_Create(lines({"PRINT 'Updating the shop'", "Go", ""}));
    }
    return b.Finish();
}

} // namespace

// Returns 0 when both files were written, 1 when a model error was thrown, and 2 when the number
// of arguments is wrong.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        err << "usage: make_examples OUTDIR" << Qt::endl;
        return 2;
    }
    // QDir only joins the path with the file names here and creates no directory.
    const QDir dir(args[0]);
    try {
        // The base is written before the reference is even built, so an error in the second step
        // leaves the first file on disk.
        shop({false})->SaveToFile(dir.filePath(QStringLiteral("shop-base.zmx")));
        shop({true})->SaveToFile(dir.filePath(QStringLiteral("shop-reference.zmx")));
    } catch (const EZemra_Error &e) {
        err << "make_examples: " << e.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
