// Progress reports of the update.
#include "update/progress.h"

#include "model/database.h"
#include "viewer/viewerinfo.h"

namespace zemra::update {

using namespace zemra::model;

// Passes the update's progress to the callback of the base's viewer and hands its answer back to
// the caller, and builds the title for such reports.
bool ReportProgress(TZemra_Database &ABase, const QString &ATitle, TZemra_BaseItem *AItem, int AProcessedCount)
{
    viewer::TZemra_ViewerInfo *v = ABase.ViewerInfo();
    if (!v || !v->On_BetweenProcess)
        return false;
    // Without an item the database itself is reported, so kind, schema and name are still filled
    // in.
    TZemra_BaseItem *item = AItem ? AItem : &ABase;
    return v->On_BetweenProcess(ATitle, item, item->ItemType(), item->Schema(), QStringList{item->Name()},
                                AProcessedCount);
}

QString UpdatingTitle(const TZemra_Database &ABase) { return QLatin1String("Updating ") + ABase.Name(); }

} // namespace zemra::update
