// Groups: naming, member class and the snapshot attribute of the member class.
#include "model/baseitems.h"

#include "model/classes.h"
#include "model/column.h"
#include "model/snapshot.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_BaseItems, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Defaults, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Rules, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_UserDefinedDataTypes, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Indexs, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_ConstraintChecks, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_ConstraintDefaults, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Columns, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Scripts, TZemra_BaseItems)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_TypeScripts, TZemra_Scripts)

TZemra_BaseItems::TZemra_BaseItems() : TZemra_BaseItems(&StaticClass) {}

TZemra_BaseItems::TZemra_BaseItems(const TZemra_ItemClass *AClass)
{
    QString n = AClass->Name();
    if (n.startsWith(QLatin1String("TZemra_")))
        n = n.mid(7);
    FName = u'^' + n + u'^';
    FSchema = QStringLiteral("dbo");
}

void TZemra_BaseItems::InitGroup(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMemberType)
{
    SetParent(AParent);
    if (AParent)
        FSchema = AParent->Schema();
    FMemberType = AMemberType;
}

QString TZemra_BaseItems::GetViewName() const
{
    const QString n = Name();
    return (n.size() >= 2 ? n.mid(1, n.size() - 2) : QString()) + QLatin1String("[]");
}

QString TZemra_BaseItems::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    AppendAtt(r, QStringLiteral("MemberType"), FMemberType ? FMemberType->Name() : QString());
    return r;
}

void TZemra_BaseItems::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    FMemberType = AttNodes.ClassValue("MemberType");
}

TZemra_Column *TZemra_Columns::IdentityColumn() const
{
    for (const auto &c : FItems)
        if (auto *col = dynamic_cast<TZemra_Column *>(c.get()); col && col->IsIdentity())
            return col;
    return nullptr;
}

TZemra_Scripts::TZemra_Scripts(const TZemra_ItemClass *AClass) : TZemra_BaseItems(AClass)
{
    FSchema.clear();
    FComputedSchema = true;
}

} // namespace zemra::model
