// Change marking: recomputing an item's equality state in its row and up
// the tree, and changing an item's field together with its row.
#pragma once

#include "model/baseitem.h"

#include <QVariant>

namespace zemra::viewer {

// Recomputes the item's state against the base object of its row and
// writes it, then does the same for its ancestors below the database.
// A call made while one is running (from a change notification, say)
// returns at once.
void CheckEquality(model::TZemra_BaseItem *AItem);

// While one of these lives, CheckEquality only notes the items it would
// check (an item and its ancestors, each once); the outermost batch checks
// them when it ends, against the trees as they are then. For bulk marks:
// a table is checked once instead of once per changed member. The trees
// must not lose items while a batch is open.
class TZemra_EqualityBatch
{
public:
    TZemra_EqualityBatch();
    ~TZemra_EqualityBatch();
    TZemra_EqualityBatch(const TZemra_EqualityBatch &) = delete;
    TZemra_EqualityBatch &operator=(const TZemra_EqualityBatch &) = delete;

private:
    bool FOwner;
};

// Changes iiIsFactory, iiIsUser, iiWithData, iiSelected (the flag texts) or
// iiCreateSQL (the stored create text) in the item and its row, then runs
// CheckEquality. Any other index raises EZemra_Error "<base name> Can Not Change.".
void ChangeValueOf(model::TZemra_BaseItem *AItem, int AIndex, const QVariant &ANewValue);

// Writes one field of AItem's database in the row AItemDsId of the table of
// AItem's level, directly into the row: the table's current row and edit
// state stay as they were. A missing row writes nothing. Indexes other than iiEquality, iiIsFactory, iiIsUser,
// iiWithData, iiCreateSQL and iiSelected raise EZemra_Error
// "<base name> Can Not Change [DataSet]." and leave the row unchanged.
void ChangeValueOfDataSet(int AIndex, const QVariant &ANewValue, int AItemDsId, model::TZemra_BaseItem *AItem);

} // namespace zemra::viewer
