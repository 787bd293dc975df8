// Tables read from the catalog: a table item with its five parts, and the
// helpers that the readers of a table's parts share.
#pragma once

#include "catalog/reader.h"

#include <memory>

namespace zemra::model {
class TZemra_Table;
}

namespace zemra::catalog {

// Tables run no query of their own: each name becomes a table of the
// parent's schema whose parts are read at once.
extern const TZemra_ClassReader TableReader;

// A table named AName of schema ASchema with AParent as parent, its five
// parts read in the order columns, default constraints, primary key,
// indexes, checks. The table is not added to AParent.
std::unique_ptr<model::TZemra_Table> ReadTable(const QString &AName, const QString &ASchema,
                                               TZemra_BaseItem *AParent);

// Fills a group with the members its member class reads (FetchAll with no
// names and the group as parent).
void FetchGroupMembers(TZemra_BaseItem *AGroup);

// The table that AParent is or belongs to; raises EZemra_Error without one.
model::TZemra_Table *TableOf(const TZemra_BaseItem *AParent);

// The first direct child of AItem's database that is a group of class AClass.
TZemra_BaseItem *DatabaseGroup(const TZemra_BaseItem *AItem, const TZemra_ItemClass *AClass);

} // namespace zemra::catalog
