// Updating the objects marked for a transaction of their own.
#include "update/outoftransaction.h"

#include "update/progress.h"

#include "model/auxiliaryinfo.h"
#include "model/database.h"

#include <utility>

namespace zemra::update {

using namespace zemra::model;

// Updates objects that are to run outside the main transaction. CreateOutOfTransactionObjects
// gathers them from the new database's auxiliary lists into two arrays, SortItems puts each in row
// order in place, and CreateItems runs their add statements on the base, reporting progress before
// each one. SortItems reads every element, so the arrays must hold no null pointers; ids 30, 10,
// 20 become 10, 20, 30.
void SortItems(TZemra_BaseItemArray &AItems)
{
    for (size_t i = 0; i < AItems.size(); ++i)
        for (size_t j = i + 1; j < AItems.size(); ++j)
            if (AItems[j]->DsId() < AItems[i]->DsId())
                std::swap(AItems[i], AItems[j]);
}

namespace {

// False when a statement's script stopped before its end.
bool CreateItems(TZemra_Database &ABase, const TZemra_BaseItemArray &AItems, int AProcessedCount)
{
    for (TZemra_BaseItem *item : AItems) {
        ReportProgress(ABase, QLatin1String("Updating ") + item->Name(), item, AProcessedCount);
        const QString sql = item->SQL_AddForUpdate();
        // An object with no add statement is passed over and does not count as a stop.
        if (!sql.isEmpty() && !ABase.DoSQL(sql))
            return false;
    }
    return true;
}

} // namespace

bool CreateOutOfTransactionObjects(TZemra_Database &ABase, TZemra_Database &ANewDatabase, int AProcessedCount)
{
    const std::vector<TZemra_AuxiliaryInfo *> infos =
        ANewDatabase.AuxiliaryInfoList().GetItemsByType(TZemra_AuxiliaryKind::DoInNewTran);
    if (infos.empty())
        return true;
    TZemra_BaseItemArray N, F;
    for (TZemra_AuxiliaryInfo *info : infos) {
        auto *list = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(info);
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            const TZemra_AuxiliaryEntry &e = list->Entry(i);
            if (!e.Item && !e.BaseItem)
                continue;
            // A mark on either side is enough to leave the entry out.
            if ((e.Item && e.Item->Auxiliary_DoNotUpdate()) || (e.BaseItem && e.BaseItem->Auxiliary_DoNotUpdate()))
                continue;
            // An entry with both sides goes in once, by its current item; F takes only those that
            // the base alone has.
            if (e.Item)
                N.push_back(e.Item);
            else
                F.push_back(e.BaseItem);
        }
    }
    SortItems(N);
    SortItems(F);
    // If the first list stops, the second is not started.
    return CreateItems(ABase, N, AProcessedCount) && CreateItems(ABase, F, AProcessedCount);
}

} // namespace zemra::update
