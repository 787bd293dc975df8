// The global temporary table through which auxiliary procedures leave
// results and messages for the update.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_BaseItem;
}

namespace zemra::update {

// The table's name.
QString GetAuxiliaryTable_Name();
// The batch that drops and re-creates the table with its three rows.
QString AuxiliaryTable_CreateSQL();
// Runs it on AItem's database; false without a database.
bool AuxiliaryTable_Create(const model::TZemra_BaseItem *AItem);

} // namespace zemra::update
