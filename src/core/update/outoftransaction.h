// The objects the user wants updated outside the update's transaction,
// each in a step of its own after the commit.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::update {

// Orders AItems by their viewer row ids, smallest first (tree order).
void SortItems(model::TZemra_BaseItemArray &AItems);

// Runs, on ABase, the add statement of every object named by the
// do-in-new-transaction procedures of ANewDatabase: the current tree's
// objects first, then those only the base has, each list in row order.
// Objects marked do-not-update on either side are left alone. True also
// when there is nothing to do; false when a statement's script stopped; a
// server error propagates.
bool CreateOutOfTransactionObjects(model::TZemra_Database &ABase, model::TZemra_Database &ANewDatabase,
                                   int AProcessedCount);

} // namespace zemra::update
