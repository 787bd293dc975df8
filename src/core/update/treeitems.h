// Small questions the update asks of its two trees: whether an item is
// there, its namesake on the other side, a group's members.
#pragma once

#include <vector>

namespace zemra::model {
class TZemra_BaseItem;
}

namespace zemra::update {

// AItem, or null when it is missing or a placeholder (which stands for an
// object that its side does not have).
model::TZemra_BaseItem *Present(model::TZemra_BaseItem *AItem);

// The present direct child of AIn with AItem's name, schema and kind; null
// without AIn.
model::TZemra_BaseItem *Namesake(const model::TZemra_BaseItem *AIn, const model::TZemra_BaseItem &AItem);

// The present members of AGroup, in order; none without AGroup.
std::vector<model::TZemra_BaseItem *> Members(const model::TZemra_BaseItem *AGroup);

// The defaults, rules and user-defined types groups, which the update
// handles before the other objects.
bool IsLeadingGroup(const model::TZemra_BaseItem &AItem);

bool IsForeignKey(const model::TZemra_BaseItem &AItem);

} // namespace zemra::update
