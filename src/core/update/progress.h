// Progress reports of the update through the base database's viewer.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
} // namespace zemra::model

namespace zemra::update {

// Reports AItem (its kind, schema and name) with ATitle and the processed
// count to the progress callback of ABase's viewer. Answers the user's stop
// request; false without a viewer or callback.
bool ReportProgress(model::TZemra_Database &ABase, const QString &ATitle, model::TZemra_BaseItem *AItem,
                    int AProcessedCount);

// "Updating " + the base's name.
QString UpdatingTitle(const model::TZemra_Database &ABase);

} // namespace zemra::update
