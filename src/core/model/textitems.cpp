// Text-defined objects: class values and snapshot attributes.
#include "model/textitems.h"

#include "model/database.h"
#include "model/snapshot.h"
#include "model/table.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_TextBaseItem, TZemra_BaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_View, TZemra_TextBaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Trigger, TZemra_TextBaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Function, TZemra_TextBaseItem)
ZEMRA_DEFINE_ITEM_CLASS(TZemra_Procedure, TZemra_TextBaseItem)

QString TZemra_TextBaseItem::GetToString_FixedFields() const
{
    QString r = TZemra_BaseItem::GetToString_FixedFields();
    if (FQuotedIdentifier)
        AppendAtt(r, QStringLiteral("QuotedIdentifier"), QStringLiteral("T"));
    if (FAnsiNulls)
        AppendAtt(r, QStringLiteral("AnsiNulls"), QStringLiteral("T"));
    return r;
}

void TZemra_TextBaseItem::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_BaseItem::SetFromString_FixedFields(AttNodes);
    FQuotedIdentifier = AttNodes.T("QuotedIdentifier");
    FAnsiNulls = AttNodes.T("AnsiNulls");
}

QString TZemra_Trigger::GetToString_FixedFields() const
{
    QString r = TZemra_TextBaseItem::GetToString_FixedFields();
    AppendItemAtt(r, QStringLiteral("ParentTable"), FParentTable);
    return r;
}

void TZemra_Trigger::SetFromString_FixedFields(const TZemra_AttNodes &AttNodes)
{
    TZemra_TextBaseItem::SetFromString_FixedFields(AttNodes);
    FParentTable = dynamic_cast<TZemra_Table *>(AttNodes.Ref("ParentTable", DataBase()));
}

} // namespace zemra::model
