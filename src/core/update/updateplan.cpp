// The update's decision for each object and the order it reaches them in.
#include "update/updateplan.h"

#include "update/changescript.h"
#include "update/treeitems.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/script.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

bool IsTypeScripts(const TZemra_BaseItem &AItem) { return dynamic_cast<const TZemra_TypeScripts *>(&AItem); }

} // namespace

TZemra_BaseItem *UpdateStep::Target() const
{
    // KeepBase gives Base even when the current tree has the object too; Leave and Drop fall
    // through to null. StepChangeScript compares this result with Base to see whether there is
    // anything to do.
    switch (Action) {
    case UpdateAction::Create:
    case UpdateAction::Change: return Current;
    case UpdateAction::KeepBase: return Base;
    case UpdateAction::Leave:
    case UpdateAction::Drop: break;
    }
    return nullptr;
}

bool UpdateStep::DoNotUpdate() const
{
    return (Current && Current->Auxiliary_DoNotUpdate()) || (Base && Base->Auxiliary_DoNotUpdate());
}

UpdateStep StepOf(TZemra_BaseItem *ABase, TZemra_BaseItem *ACurrent)
{
    UpdateStep r;
    r.Base = Present(ABase);
    r.Current = Present(ACurrent);
    // The marks are read after Present has removed placeholders, so a placeholder's marks do not
    // count.
    r.OwnTransaction = (r.Current && r.Current->Auxiliary_DoInNewTran()) || (r.Base && r.Base->Auxiliary_DoInNewTran());
    // DoNotUpdate reads both sides, so they must be set by now. With both versions present, one
    // mark gives KeepBase; a marked object that the base lacks gives Leave, as there is nothing to
    // keep.
    if (!r.Current)
        r.Action = r.Base ? UpdateAction::KeepBase : UpdateAction::Leave;
    else if (!r.Base)
        r.Action = r.DoNotUpdate() || r.Current->IsAuxiliary() ? UpdateAction::Leave : UpdateAction::Create;
    else
        r.Action = r.DoNotUpdate() ? UpdateAction::KeepBase : UpdateAction::Change;
    return r;
}

UpdateStep MemberStepOf(const UpdateStep &AObject, TZemra_BaseItem *ABase, TZemra_BaseItem *ACurrent, bool AUsersOwn)
{
    UpdateStep r;
    r.Base = Present(ABase);
    r.Current = Present(ACurrent);
    r.OwnTransaction = AObject.OwnTransaction;
    // The object's action decides first: under KeepBase, a member that just the current tree has
    // becomes Leave, so it is not added to the kept table.
    if (AObject.Action == UpdateAction::KeepBase || AObject.Action == UpdateAction::Leave)
        r.Action = r.Base && AObject.Action == UpdateAction::KeepBase ? UpdateAction::KeepBase : UpdateAction::Leave;
    else if (r.Current)
        r.Action = r.Base ? UpdateAction::Change : UpdateAction::Create;
    else if (r.Base)
        r.Action = AUsersOwn ? UpdateAction::KeepBase : UpdateAction::Drop;
    return r;
}

bool IsUpdateObject(const TZemra_BaseItem &AItem)
{
    const TZemra_BaseItem *p = AItem.Parent();
    if (dynamic_cast<const TZemra_Database *>(p))
        return true;
    // An item without a parent fails the first cast, so p->Parent() is not reached with a null p.
    return dynamic_cast<const TZemra_BaseItems *>(p) && dynamic_cast<const TZemra_Database *>(p->Parent());
}

std::vector<UpdateStep> UpdateSteps(TZemra_Database &ABase, TZemra_Database &ACurrent)
{
    // Own-transaction steps are gathered apart and appended at the end, where they keep the order
    // in which the passes below met them.
    std::vector<UpdateStep> r, ownTransaction;
    auto add = [&](TZemra_BaseItem *ABaseItem, TZemra_BaseItem *ACurrentItem) {
        const UpdateStep s = StepOf(ABaseItem, ACurrentItem);
        (s.OwnTransaction ? ownTransaction : r).push_back(s);
    };
    const std::vector<TZemra_BaseItem *> base = Members(&ABase), current = Members(&ACurrent);

    for (TZemra_BaseItem *g : current) {
        if (!IsLeadingGroup(*g))
            continue;
        TZemra_BaseItem *bg = Namesake(&ABase, *g);
        for (TZemra_BaseItem *m : Members(g))
            add(Namesake(bg, *m), m);
        for (TZemra_BaseItem *m : Members(bg))
            if (!Namesake(g, *m))
                add(m, nullptr);
    }
    // Groups that the current tree lacks were not met in the loop above; their members get no
    // current version, so their steps keep the base's definition.
    for (TZemra_BaseItem *bg : base)
        if (IsLeadingGroup(*bg) && !Namesake(&ACurrent, *bg))
            for (TZemra_BaseItem *m : Members(bg))
                add(m, nullptr);

    for (TZemra_BaseItem *i : current)
        if (!IsLeadingGroup(*i) && !IsForeignKey(*i) && !IsTypeScripts(*i))
            add(Namesake(&ABase, *i), i);
    for (TZemra_BaseItem *i : base)
        if (!IsLeadingGroup(*i) && !IsForeignKey(*i) && !IsTypeScripts(*i) && !Namesake(&ACurrent, *i))
            add(i, nullptr);
    for (TZemra_BaseItem *i : current)
        if (IsForeignKey(*i))
            add(Namesake(&ABase, *i), i);
    for (TZemra_BaseItem *i : base)
        if (IsForeignKey(*i) && !Namesake(&ACurrent, *i))
            add(i, nullptr);
    r.insert(r.end(), ownTransaction.begin(), ownTransaction.end());
    return r;
}

bool StepChangeScript(const UpdateStep &AStep, TZemra_Leakage &oLeakage, const TZemra_ItemClass *AClass)
{
    TZemra_BaseItem *to = AStep.Target();
    // Equality covers a kept base and also a step left out without a base, where both are null.
    // Past this point at least one side exists, so the class can be taken from it; for a dropped
    // member that is the base.
    if (to == AStep.Base) {
        oLeakage = TZemra_Leakage();
        return false;
    }
    if (!AClass)
        AClass = (AStep.Base ? AStep.Base : to)->ItemType();
    return SQL_Leakage(AClass, AStep.Base, to, oLeakage.Create, oLeakage.Change, oLeakage.Drop);
}

} // namespace zemra::update
