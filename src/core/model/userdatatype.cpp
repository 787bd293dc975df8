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
    r = AddAttToText(r, QStringLiteral("DataType"), IntText(FDataType));
    r = AddAttToText(r, QStringLiteral("DataLen"), IntText(FDataLen));
    r = AddAttToText(r, QStringLiteral("DataScale"), IntText(FDataScale));
    if (FAllowNull)
        r = AddAttToText(r, QStringLiteral("AllowNull"), QStringLiteral("T"));
    r = GetToString_ItemFields(r, QStringLiteral("Default"), FDefault);
    r = GetToString_ItemFields(r, QStringLiteral("Rule"), FRule);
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
