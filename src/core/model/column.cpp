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
    r = AddAttToText(r, QStringLiteral("IdentitySeed"), IntText(FIdentitySeed));
    r = AddAttToText(r, QStringLiteral("IdentityIncrement"), IntText(FIdentityIncrement));
    r = AddAttToText(r, QStringLiteral("Collation"), FCollation);
    r = AddAttToText(r, QStringLiteral("Formula"), FFormula);
    if (FNullable)
        r = AddAttToText(r, QStringLiteral("Nullable"), QStringLiteral("T"));
    if (FNotForReplication)
        r = AddAttToText(r, QStringLiteral("NotForReplication"), QStringLiteral("T"));
    if (FIsRowGuid)
        r = AddAttToText(r, QStringLiteral("IsRowGuid"), QStringLiteral("T"));
    r = AddAttToText(r, QStringLiteral("Type"), IntText(FType));
    r = AddAttToText(r, QStringLiteral("Len"), IntText(FLen));
    r = AddAttToText(r, QStringLiteral("Scale"), IntText(FScale));
    r = GetToString_ItemFields(r, QStringLiteral("Default"), FDefault);
    r = GetToString_ItemFields(r, QStringLiteral("Rule"), FRule);
    r = GetToString_ItemFields(r, QStringLiteral("UDDataType"), FUDDataType);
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
    TZemra_Database *db = DataBase();
    FDefault = dynamic_cast<TZemra_Default *>(
        AttNodes.Ref("Default", AttNodes.FirstChildOfClass(db, &TZemra_Defaults::StaticClass)));
    FRule = dynamic_cast<TZemra_Rule *>(
        AttNodes.Ref("Rule", AttNodes.FirstChildOfClass(db, &TZemra_Rules::StaticClass)));
    FUDDataType = dynamic_cast<TZemra_UserDefinedDataType *>(
        AttNodes.Ref("UDDataType", AttNodes.FirstChildOfClass(db, &TZemra_UserDefinedDataTypes::StaticClass)));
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
