// What the update does with each object, in one place: the update driver,
// zemra-cli script, the dry run and the compare panel's change script all
// ask here, so what they show is what the update runs.
#pragma once

#include <vector>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
struct TZemra_ItemClass;
} // namespace zemra::model

namespace zemra::update {

struct TZemra_Leakage;

enum class UpdateAction {
    // Only the current tree has it: the update creates it.
    Create,
    // Both trees have it: the update brings it to the current definition
    // (an equal object is made again as it is).
    Change,
    // The base's own definition stays: only the base has it (the update
    // restores what its drop phase took), or either tree marks it
    // do-not-update.
    KeepBase,
    // Only the current tree has it and the update does not create it: an
    // auxiliary procedure, or one marked do-not-update.
    Leave,
    // A member of a table that only the base has goes with the table's
    // change (objects themselves are never dropped).
    Drop,
};

struct UpdateStep
{
    model::TZemra_BaseItem *Base = nullptr;
    model::TZemra_BaseItem *Current = nullptr;
    UpdateAction Action = UpdateAction::Leave;
    // Either tree marks it for a transaction of its own: it is updated
    // after the commit.
    bool OwnTransaction = false;

    // What the object is after the update: the current one when created or
    // changed, the base one when kept, none when left out or dropped.
    model::TZemra_BaseItem *Target() const;
    // Either tree marks it do-not-update.
    bool DoNotUpdate() const;
};

// The step of one object from its base and current versions; either may
// be null, and a placeholder counts as missing.
UpdateStep StepOf(model::TZemra_BaseItem *ABase, model::TZemra_BaseItem *ACurrent);

// The step of a member below an object (a table's column, key, index or
// constraint), given the step of that object: the members of a kept object
// stay as the base has them, and those of one left out are left out too.
// Otherwise a member only the base has is kept when it is the user's own
// (AUsersOwn), else dropped.
UpdateStep MemberStepOf(const UpdateStep &AObject, model::TZemra_BaseItem *ABase, model::TZemra_BaseItem *ACurrent,
                        bool AUsersOwn);

// True for what the update handles object by object: a top-level item, or
// a member of a top-level group (defaults, rules, types). The members of a
// table follow their table.
bool IsUpdateObject(const model::TZemra_BaseItem &AItem);

// Every object of either tree in the order the update reaches it: the
// members of the default, rule and type groups; the current tree's other
// objects except foreign keys; the base's objects that the current tree
// lacks; the current foreign keys, then the base's own; last the objects
// updated in a transaction of their own. Type scripts are run by the
// update, not created, and are left out.
std::vector<UpdateStep> UpdateSteps(model::TZemra_Database &ABase, model::TZemra_Database &ACurrent);

// The change script of a step: from the base object to what the update
// makes of it, as AClass writes it (null: the class of either side). False,
// with the parts empty, when the update leaves the base as it is.
bool StepChangeScript(const UpdateStep &AStep, TZemra_Leakage &oLeakage,
                      const model::TZemra_ItemClass *AClass = nullptr);

} // namespace zemra::update
