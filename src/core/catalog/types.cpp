// Defaults, rules and user-defined data types: catalog queries and readers.
#include "catalog/types.h"

#include "catalog/programmables.h"
#include "catalog/readerhelpers.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/userdatatype.h"

#include "db/sqltext.h"

namespace zemra::catalog {

using namespace model;

namespace {

// " and <column> in(" names ")" when there are names.
QString NameFilter(const char *APrefix, const QStringList &ANames)
{
    // The prefix has to end with the opening "in(", as only the closing bracket is added here.
    // Without names the condition vanishes, since an empty "in()" would not parse.
    return ANames.isEmpty() ? QString() : QLatin1String(APrefix) + QuotedNames(ANames) + u')';
}

// Prefix + the owner as a literal when there is an owner.
QString OwnerFilter(const char *APrefix, const QString &AOwner)
{
    return AOwner.isEmpty() ? QString() : QLatin1String(APrefix) + sql::QuotedNLiteral(AOwner);
}

// Defaults and rules share one reading: the definition is joined from its
// pieces, and T::Create makes the item from name, owner and text.
template <class T>
TZemra_ItemList FetchDefinitions(const QString &ASQL, const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_ItemList r;
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, ASQL);
    // The loop has no Next() of its own: a skipped row advances explicitly, and a kept one relies
    // on JoinObjectPieces to move past all pieces of its object.
    while (!ds->Eof()) {
        const QString name = ds->AsString(QStringLiteral("Name"));
        if (SkipName(name, AItemNames)) {
            ds->Next();
            continue;
        }
        // Name and schema are read before the pieces are joined, because afterwards the cursor
        // stands on another object's row or at the end.
        const QString schema = ds->AsString(QStringLiteral("FetchedSchema"));
        const QString text =
            JoinObjectPieces(*ds, QStringLiteral("Name"), QStringLiteral("FetchedSchema"), QStringLiteral("FetchedSQL"));
        auto item = T::Create(name, schema, text);
        item->SetParent(AParent);
        r.push_back(std::move(item));
    }
    return r;
}

// The member named AName of the database's first group of class AGroupClass.
TZemra_BaseItem *FindInGroup(const TZemra_BaseItem *AItem, const TZemra_ItemClass *AGroupClass, const QString &AName)
{
    const TZemra_Database *db = AItem ? AItem->DataBase() : nullptr;
    // An empty name is the normal case of a type with no rule or default bound to it.
    if (!db || AName.isEmpty())
        return nullptr;
    // The first group of the class decides: when it has no such member the answer is whatever
    // FindItem gives, and later groups are not searched.
    for (int i = 0; i < db->Count(); ++i)
        if (TZemra_BaseItem *g = db->Items(i); g && g->ClassType() == AGroupClass)
            return g->FindItem(AName, QString(), nullptr);
    return nullptr;
}

TZemra_ItemList FetchDefaults(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    // The query is sent without names or schema, and AItemNames is applied row by row with
    // SkipName. The match therefore ignores case whatever the server's collation, and the parent's
    // schema does not narrow the result.
    return FetchDefinitions<TZemra_Default>(DefaultsSQL({}, QString()), AItemNames, AParent);
}

TZemra_ItemList FetchRules(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    return FetchDefinitions<TZemra_Rule>(RulesSQL({}, QString()), AItemNames, AParent);
}

TZemra_ItemList FetchTypes(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_ItemList r;
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, UserDefinedDataTypesSQL({}, QString()));
    TZemra_Database &database = DatabaseOf(AParent);
    // Next() sits in the loop header, unlike in FetchDefinitions, because a type is one row;
    // continue can skip it directly.
    for (; !ds->Eof(); ds->Next()) {
        const QString name = ds->AsString(QStringLiteral("DOMAIN_NAME"));
        if (SkipName(name, AItemNames))
            continue;
        const TZemra_DataType type = TZemra_UserDefinedDataType::DataTypeOf(ds->AsString(QStringLiteral("DATA_TYPE")));
        const int scale = int(ds->AsInteger(QStringLiteral("NUMERIC_SCALE")));
        int len = int(ds->AsInteger(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")));
        // A type without a character length takes its numeric precision instead: length 0 with
        // precision 10 gives 10, while length 20 stays 20.
        if (len < 1)
            len = int(ds->AsInteger(QStringLiteral("NUMERIC_PRECISION")));

        // One more query for each type that is kept. The values come back by position in this
        // list, so field(0) is the rule name, field(2) the default name and field(4) the
        // nullability; reordering the names means changing those indexes.
        const QVariantList help = database.GetSQLResult(
            QStringList{QStringLiteral("rulename"), QStringLiteral("ruleowner"), QStringLiteral("defaultname"),
                        QStringLiteral("defaultowner"), QStringLiteral("nullable")},
            Zemra_HelpTypeSQL, QVariantList{name});
        // A short or empty answer yields an invalid QVariant, which reads as false or as an empty
        // name. The type is then made as not nullable and without bindings.
        auto field = [&help](int i) { return i < help.size() ? help[i] : QVariant(); };
        const bool allowNull = field(4).toBool();
        // Bindings are looked up among items already in the tree, so the rules and defaults have
        // to be loaded before the types. A name that is not found gives a null pointer, and the
        // type is created without that binding.
        auto *rule = dynamic_cast<TZemra_Rule *>(
            FindInGroup(AParent, &TZemra_Rules::StaticClass, field(0).toString()));
        auto *def = dynamic_cast<TZemra_Default *>(
            FindInGroup(AParent, &TZemra_Defaults::StaticClass, field(2).toString()));

        auto item = TZemra_UserDefinedDataType::Create(name, ds->AsString(QStringLiteral("DOMAIN_SCHEMA")), type,
                                                       len, scale, allowNull, def, rule);
        item->SetParent(AParent);
        r.push_back(std::move(item));
    }
    return r;
}

} // namespace

QString DefaultsSQL(const QStringList &AItemNames, const QString &ASchema)
{
    // syscomments holds a long definition in several rows. The order by schema, id and ColId keeps
    // the pieces of one object together and in sequence, which the joining in FetchDefinitions
    // depends on, as it does on the aliases FetchedSchema and FetchedSQL. For a count this text
    // becomes a derived table, so each selected column needs a distinct name.
    return QStringLiteral(" select o.name, FetchedSchema = user_name(o.uid), o.crdate, o.id, FetchedSQL = c.text, c.colid")
           + QStringLiteral(" from dbo.sysobjects o Join dbo.syscomments c on c.id = o.id")
           + QStringLiteral(" where OBJECTPROPERTY(o.id, N'IsDefault') = 1 and o.name not")
           + QStringLiteral("   like N'#%%' and category & 0x0800 = 0")
           + NameFilter(" and o.name in(", AItemNames)
           + OwnerFilter(" and user_name(o.uid) = ", ASchema)
           + QStringLiteral(" Order By FetchedSchema, o.id, c.ColId");
}

QString RulesSQL(const QStringList &AItemNames, const QString &ASchema)
{
    // Must give the same aliases and the same piece order as DefaultsSQL, since FetchDefinitions
    // reads both results. No ")" may follow the final Order By, or RemoveOrderBy would leave it in
    // the count query.
    return QStringLiteral(" Select s.Name, FetchedSchema = user_name(s.uid), FetchedSQL = c.text, c.colid")
           + QStringLiteral(" From dbo.sysobjects s Join dbo.syscomments c on c.id = s.id")
           + QStringLiteral(" Where OBJECTPROPERTY(object_id(S.Name), N'IsRule') = 1")
           + NameFilter(" and s.name in(", AItemNames)
           + OwnerFilter(" and user_name(s.uid) = ", ASchema)
           + QStringLiteral(" Order By FetchedSchema, s.id, c.ColId");
}

QString UserDefinedDataTypesSQL(const QStringList &AItemNames, const QString &ASchema)
{
    // Collected first so that "Where" appears only when there is a condition, and "And" only
    // between two. With neither names nor schema the query returns all types.
    QStringList conditions;
    if (!AItemNames.isEmpty())
        conditions << QStringLiteral("DOMAIN_NAME in(") + QuotedNames(AItemNames) + u')';
    if (!ASchema.isEmpty())
        conditions << QStringLiteral("DOMAIN_SCHEMA = ") + sql::QuotedNLiteral(ASchema);
    QString r = QStringLiteral(" Select * From INFORMATION_SCHEMA.Domains d");
    if (!conditions.isEmpty())
        r += QStringLiteral(" Where ") + conditions.join(QStringLiteral(" And "));
    return r;
}

// CountOf takes the reader by reference as a template argument, so it can name the object being
// defined here. That needs external linkage, which the extern declaration in the header gives to
// this const object.
const TZemra_ClassReader DefaultReader{&TZemra_Default::StaticClass, &FetchDefaults, &DefaultsSQL,
                                       &CountOf<DefaultReader>};
const TZemra_ClassReader RuleReader{&TZemra_Rule::StaticClass, &FetchRules, &RulesSQL, &CountOf<RuleReader>};
// The SQL function given here serves the count, through CountOf; FetchTypes calls the same
// function itself, so a change to the query affects both.
const TZemra_ClassReader UserDefinedDataTypeReader{&TZemra_UserDefinedDataType::StaticClass, &FetchTypes,
                                                   &UserDefinedDataTypesSQL, &CountOf<UserDefinedDataTypeReader>};

} // namespace zemra::catalog
