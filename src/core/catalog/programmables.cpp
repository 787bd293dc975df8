// Views, procedures, functions and triggers: catalog queries and readers.
#include "catalog/programmables.h"

#include "catalog/auxiliary.h"
#include "catalog/readerhelpers.h"
#include "model/database.h"
#include "model/table.h"
#include "model/textitems.h"

#include "db/sqltext.h"

#include <type_traits>

namespace zemra::catalog {

using namespace model;

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString NameFilter(const char *APrefix, const QStringList &ANames)
{
    return ANames.isEmpty() ? QString() : QLatin1String(APrefix) + QuotedNames(ANames) + u')';
}

QString OwnerVariable(const QString &AOwner)
{
    return QStringLiteral(" Declare @Owner nVarChar(500)") + QStringLiteral(" Set @Owner = ")
           + sql::QuotedNLiteral(AOwner);
}

// The procedure query; a trigger query differs in three places.
QString ProcedureOrTriggerSQL(const QStringList &AItemNames, const QString &ASchema, bool ATrigger)
{
    QString r = OwnerVariable(ASchema) + QStringLiteral(" Select a.*, c.Text")
                + QStringLiteral(" From ( Select Top 100000 d.name, d.id, c.ColId, Owner = user_name(d.uid)")
                + QStringLiteral(" , QuotedIdentifier = OBJECTPROPERTY(d.id, 'ExecIsQuotedIdentOn')")
                + QStringLiteral(" , AnsiNulls = OBJECTPROPERTY(d.id, 'ExecIsAnsiNullsOn')");
    if (ATrigger)
        r += QStringLiteral(" , ParentName = t.name");
    r += QStringLiteral("        From dbo.sysobjects d Left Join SysComments c on d.id = c.id");
    if (ATrigger)
        r += QStringLiteral("             INNER JOIN sysobjects t WITH (NOLOCK) ON t.id=d.parent_obj")
             + QStringLiteral("        Where OBJECTPROPERTY(d.id, N'IsTrigger') = 1 And(@Owner = '' Or")
             + QStringLiteral("          @Owner is Null Or user_name(d.uid) = @Owner)");
    else
        r += QStringLiteral("        Where OBJECTPROPERTY(d.id, N'IsProcedure') = 1 And(@Owner = '' Or @Owner is "
                            "Null Or user_name(d.uid) = @Owner)");
    r += NameFilter(" and d.name in(", AItemNames);
    if (!ASchema.isEmpty())
        r += QStringLiteral(" and user_name(d.uid) = ") + sql::QuotedNLiteral(ASchema);
    r += QStringLiteral("        Order By Owner, d.uid, c.ColId) a Join SysComments c On a.id = c.id")
         + QStringLiteral("        and a.colid = c.colid");
    return r;
}

enum class Kind { View, Procedure, Function, Trigger };

struct Fields
{
    QString Sort, Name, Owner, Text;
};

Fields FieldsOf(Kind AKind)
{
    if (AKind == Kind::Function)
        return {QStringLiteral("id, ColId"), QStringLiteral("ROUTINE_NAME"), QStringLiteral("ROUTINE_SCHEMA"),
                QStringLiteral("ROUTINE_DEFINITION")};
    return {QStringLiteral("Owner, id, ColId"), QStringLiteral("Name"), QStringLiteral("Owner"), QStringLiteral("Text")};
}

template <class T>
TZemra_ItemList FetchTexts(Kind AKind, const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    QString sql;
    switch (AKind) {
    case Kind::View: sql = ViewsSQL({}, QString()); break;
    case Kind::Procedure: sql = ProceduresSQL({}, QString()); break;
    case Kind::Function: sql = FunctionsSQL(AItemNames, QString()); break;
    case Kind::Trigger: sql = TriggersSQL({}, AParent ? AParent->Schema() : QString()); break;
    }
    const Fields f = FieldsOf(AKind);
    std::unique_ptr<db::DataSet> ds = RunCatalogQuery(AParent, sql);
    ds->Sort(f.Sort);
    // During a batch the parent's schema is the batch's owner: rows of other
    // owners belong to their own batch.
    const QString batchOwner = AParent ? AParent->Schema() : QString();
    TZemra_Database *database = AParent ? AParent->DataBase() : nullptr;

    TZemra_ItemList r;
    while (!ds->Eof()) {
        const QString name = ds->AsString(f.Name);
        const QString owner = ds->AsString(f.Owner);
        if (SkipName(name, AItemNames) || (!batchOwner.isEmpty() && !SameText(owner, batchOwner))) {
            ds->Next();
            continue;
        }
        auto item = TZemra_BaseItem::Create<T>(name, owner);
        item->SetParent(AParent);
        item->SetAnsiNulls(ds->Value(QStringLiteral("AnsiNulls")).toInt() == 1);
        item->SetQuotedIdentifier(ds->Value(QStringLiteral("QuotedIdentifier")).toInt() == 1);
        QString parentName;
        if constexpr (std::is_same_v<T, TZemra_Trigger>)
            parentName = ds->AsString(QStringLiteral("ParentName"));
        item->SetSQL_Create(JoinObjectPieces(*ds, f.Name, f.Owner, f.Text));

        if constexpr (std::is_same_v<T, TZemra_View>)
            item->SetSQL_Drop(TZemra_View::DropText(item->NameFullBracket()));
        if constexpr (std::is_same_v<T, TZemra_Trigger>)
            if (database)
                item->SetParentTable(dynamic_cast<TZemra_Table *>(
                    database->FindItem(parentName, item->Schema(), &TZemra_Table::StaticClass)));
        if constexpr (std::is_same_v<T, TZemra_Procedure>)
            DetectAndCreate(item.get());
        r.push_back(std::move(item));
    }
    return r;
}

TZemra_ItemList FetchViews(const QStringList &N, TZemra_BaseItem *P) { return FetchTexts<TZemra_View>(Kind::View, N, P); }
TZemra_ItemList FetchProcedures(const QStringList &N, TZemra_BaseItem *P)
{
    return FetchTexts<TZemra_Procedure>(Kind::Procedure, N, P);
}
TZemra_ItemList FetchFunctions(const QStringList &N, TZemra_BaseItem *P)
{
    return FetchTexts<TZemra_Function>(Kind::Function, N, P);
}
TZemra_ItemList FetchTriggers(const QStringList &N, TZemra_BaseItem *P)
{
    return FetchTexts<TZemra_Trigger>(Kind::Trigger, N, P);
}

} // namespace

QString JoinObjectPieces(db::DataSet &ADs, const QString &ANameField, const QString &AOwnerField,
                         const QString &ATextField)
{
    if (ADs.Eof())
        return QString();
    const QString name = ADs.AsString(ANameField);
    const QString owner = ADs.AsString(AOwnerField);
    QString r = ADs.AsString(ATextField);
    ADs.Next();
    while (!ADs.Eof() && SameText(ADs.AsString(ANameField), name) && SameText(ADs.AsString(AOwnerField), owner)) {
        r += ADs.AsString(ATextField);
        ADs.Next();
    }
    return r;
}

QString ViewsSQL(const QStringList &AItemNames, const QString &ASchema)
{
    QString r = OwnerVariable(ASchema) + QStringLiteral(" SELECT Name = o.name, o.id, c.text, Owner = u.name")
                + QStringLiteral(" , QuotedIdentifier = OBJECTPROPERTY(o.id, 'ExecIsQuotedIdentOn')")
                + QStringLiteral(" , AnsiNulls = OBJECTPROPERTY(o.id, 'ExecIsAnsiNullsOn')")
                + QStringLiteral(" , SchemaBound = ISNULL(OBJECTPROPERTY(o.id, N'IsSchemaBound'),0)")
                + QStringLiteral(" , c.ColId, Encrypted = c.encrypted") + QStringLiteral(" , Length = datalength(c.text)")
                + QStringLiteral(" , TextBinary = convert(varbinary(8000), c.text)")
                + QStringLiteral(" FROM sysobjects o WITH (NOLOCK)")
                + QStringLiteral("   LEFT JOIN sysusers u WITH (NOLOCK) ON u.uid = o.uid")
                + QStringLiteral("   , syscomments c WITH (NOLOCK)")
                + QStringLiteral(" WHERE o.id = c.id And OBJECTPROPERTY(o.id, N'IsView') = 1")
                + QStringLiteral("   AND OBJECTPROPERTY(o.id, N'IsMSShipped') = 0")
                + NameFilter("   And o.name in(", AItemNames);
    if (!ASchema.isEmpty())
        r += QStringLiteral("   And u.name = @Owner");
    return r;
}

QString ProceduresSQL(const QStringList &AItemNames, const QString &ASchema)
{
    return ProcedureOrTriggerSQL(AItemNames, ASchema, false);
}

QString TriggersSQL(const QStringList &AItemNames, const QString &ASchema)
{
    return ProcedureOrTriggerSQL(AItemNames, ASchema, true);
}

QString FunctionsSQL(const QStringList &AItemNames, const QString &ASchema)
{
    QString r;
    for (const char *l : {" SELECT QuotedIdentifier = OBJECTPROPERTY(o.id, 'ExecIsQuotedIdentOn'),",
                          "        AnsiNulls = OBJECTPROPERTY( o.id, 'ExecIsAnsiNullsOn'),",
                          "        ROUTINE_DEFINITION = c.text,", "        ROUTINE_SCHEMA = USER_NAME(o.uid),",
                          "        ROUTINE_NAME = o.name, o.id, c.colid", " FROM SysObjects o",
                          "      JOIN SysComments c ON o.id = c.id",
                          " WHERE (OBJECTPROPERTY(o.id, 'IsInlineFunction') = 1 OR OBJECTPROPERTY(o.id, "
                          "'IsScalarFunction') = 1 OR OBJECTPROPERTY(o.id, 'IsTableFunction') = 1)",
                          "   AND OBJECTPROPERTY(o.id, 'IsMSShipped') = 0"})
        r += QLatin1String(l) + CRLF;
    if (!AItemNames.isEmpty())
        r += QStringLiteral(" AND o.name in(") + QuotedNames(AItemNames) + u')' + CRLF;
    if (!ASchema.isEmpty())
        r += QStringLiteral(" AND USER_NAME(o.uid) = ") + sql::QuotedNLiteral(ASchema) + CRLF;
    r += QStringLiteral(" ORDER BY o.id, c.colid") + CRLF;
    return r;
}

const TZemra_ClassReader ViewReader{&TZemra_View::StaticClass, &FetchViews, &ViewsSQL, &CountOf<ViewReader>};
const TZemra_ClassReader ProcedureReader{&TZemra_Procedure::StaticClass, &FetchProcedures, &ProceduresSQL,
                                         &CountOf<ProcedureReader>};
const TZemra_ClassReader FunctionReader{&TZemra_Function::StaticClass, &FetchFunctions, &FunctionsSQL,
                                        &CountOf<FunctionReader>};
const TZemra_ClassReader TriggerReader{&TZemra_Trigger::StaticClass, &FetchTriggers, &TriggersSQL,
                                       &CountOf<TriggerReader>};

} // namespace zemra::catalog
