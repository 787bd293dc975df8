// User-defined data types: class value and snapshot attributes.
#include "model/userdatatype.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/snapshot.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_UserDefinedDataType, TZemra_BaseItem)

QString TZemra_UserDefinedDataType::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("DataType"), IntText(FDataType));
    AppendAtt(r, QStringLiteral("DataLen"), IntText(FDataLen));
    AppendAtt(r, QStringLiteral("DataScale"), IntText(FDataScale));
    if (FAllowNull)
        AppendAtt(r, QStringLiteral("AllowNull"), QStringLiteral("T"));
    AppendItemAtt(r, QStringLiteral("Default"), FDefault);
    AppendItemAtt(r, QStringLiteral("Rule"), FRule);
    return r;
}

void TZemra_UserDefinedDataType::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    FDataType = TZemra_DataType(std::uint8_t(AttNodes.Int("DataType", 0)));
    FDataLen = AttNodes.Int("DataLen", 0);
    FDataScale = AttNodes.Int("DataScale", 0);
    FAllowNull = AttNodes.T("AllowNull");
    TZemra_Database *db = DataBase();
    FDefault = dynamic_cast<TZemra_Default *>(
        AttNodes.Ref("Default", AttNodes.FirstChildOfClass(db, &TZemra_Defaults::StaticClass)));
    FRule = dynamic_cast<TZemra_Rule *>(
        AttNodes.Ref("Rule", AttNodes.FirstChildOfClass(db, &TZemra_Rules::StaticClass)));
}

} // namespace zemra::model
