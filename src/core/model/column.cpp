// Columns: the type text and the snapshot attributes.
#include "model/column.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/snapshot.h"
#include "model/userdatatype.h"

#include "db/sqltext.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Column, TZemra_TableRelated)

QString TZemra_Column::DataType() const
{
    if (!FFormula.isEmpty())
        return FFormula;
    // The type text goes into statements: a name that is no regular
    // identifier is bracketed.
    if (FUDDataType)
        return sql::BareOrBracketed(FUDDataType->Name());
    return TypeAsText(FType, FLen, FScale);
}

QString TZemra_Column::GetToString_FixedFields() const
{
    QString r = TZemra_TableRelated::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("IdentitySeed"), IntText(FIdentitySeed));
    AppendAtt(r, QStringLiteral("IdentityIncrement"), IntText(FIdentityIncrement));
    AppendAtt(r, QStringLiteral("Collation"), FCollation);
    AppendAtt(r, QStringLiteral("Formula"), FFormula);
    if (FNullable)
        AppendAtt(r, QStringLiteral("Nullable"), QStringLiteral("T"));
    if (FNotForReplication)
        AppendAtt(r, QStringLiteral("NotForReplication"), QStringLiteral("T"));
    if (FIsRowGuid)
        AppendAtt(r, QStringLiteral("IsRowGuid"), QStringLiteral("T"));
    AppendAtt(r, QStringLiteral("Type"), IntText(FType));
    AppendAtt(r, QStringLiteral("Len"), IntText(FLen));
    AppendAtt(r, QStringLiteral("Scale"), IntText(FScale));
    AppendItemAtt(r, QStringLiteral("Default"), FDefault);
    AppendItemAtt(r, QStringLiteral("Rule"), FRule);
    AppendItemAtt(r, QStringLiteral("UDDataType"), FUDDataType);
    return r;
}

void TZemra_Column::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_TableRelated::SetFromString_FixedFields(AttNodes);
    FIdentitySeed = AttNodes.Int("IdentitySeed", 0);
    FIdentityIncrement = AttNodes.Int("IdentityIncrement", 0);
    FCollation = AttNodes.Value("Collation");
    FFormula = AttNodes.Value("Formula");
    FNullable = AttNodes.T("Nullable");
    FNotForReplication = AttNodes.T("NotForReplication");
    FIsRowGuid = AttNodes.T("IsRowGuid");
    // The low byte, as a one-byte code holds it.
    FType = TZemra_DataType(std::uint8_t(AttNodes.Int("Type", 0)));
    FLen = AttNodes.Int("Len", 0);
    FScale = AttNodes.Int("Scale", 0);
    FDefault = nullptr;
    FRule = nullptr;
    FUDDataType = nullptr;
    // Most columns refer to none of these: the database is looked for only
    // when one does.
    if (!AttNodes.Has("Default") && !AttNodes.Has("Rule") && !AttNodes.Has("UDDataType"))
        return;
    TZemra_Database *db = DataBase();
    FDefault = dynamic_cast<TZemra_Default *>(
        AttNodes.RefInGroup("Default", db, &TZemra_Defaults::StaticClass));
    FRule = dynamic_cast<TZemra_Rule *>(
        AttNodes.RefInGroup("Rule", db, &TZemra_Rules::StaticClass));
    FUDDataType = dynamic_cast<TZemra_UserDefinedDataType *>(
        AttNodes.RefInGroup("UDDataType", db, &TZemra_UserDefinedDataTypes::StaticClass));
}

TZemra_ColumnArray ColumnRefs(const TZemra_AttNodes &AttNodes, const char *APrefix, int ACount,
                              const TZemra_BaseItem *AScope)
{
    TZemra_ColumnArray r;
    for (TZemra_BaseItem *i : AttNodes.Refs(APrefix, ACount, AScope))
        r.push_back(dynamic_cast<TZemra_Column *>(i));
    return r;
}

} // namespace zemra::model
