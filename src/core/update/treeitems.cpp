/*
 * Answers small questions about items of the update's two trees and tolerates missing ones.
 * Present turns both null and placeholder items into null, and Namesake and Members pass what they
 * find through it, so callers need a single test. The kind tests use dynamic_cast, so derived
 * classes count as well.
 */
#include "update/treeitems.h"

#include "model/baseitems.h"
#include "model/foreignkey.h"

namespace zemra::update {

using namespace zemra::model;

TZemra_BaseItem *Present(TZemra_BaseItem *AItem) { return AItem && !AItem->IsNull() ? AItem : nullptr; }

TZemra_BaseItem *Namesake(const TZemra_BaseItem *AIn, const TZemra_BaseItem &AItem)
{
    return AIn ? Present(AIn->FindItem(AItem.Name(), AItem.Schema(), AItem.ItemType())) : nullptr;
}

std::vector<TZemra_BaseItem *> Members(const TZemra_BaseItem *AGroup)
{
    std::vector<TZemra_BaseItem *> r;
    if (AGroup)
        for (int i = 0; i < AGroup->Count(); ++i)
            if (TZemra_BaseItem *m = Present(AGroup->Items(i)))
                r.push_back(m);
    return r;
}

bool IsLeadingGroup(const TZemra_BaseItem &AItem)
{
    return dynamic_cast<const TZemra_Defaults *>(&AItem) || dynamic_cast<const TZemra_Rules *>(&AItem)
           || dynamic_cast<const TZemra_UserDefinedDataTypes *>(&AItem);
}

bool IsForeignKey(const TZemra_BaseItem &AItem) { return dynamic_cast<const TZemra_ForeignKey *>(&AItem); }

} // namespace zemra::update
