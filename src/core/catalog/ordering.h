// The object-ordering batch: the server refreshes its dependency records
// and answers every user object with its dependency level, and the mapping
// of its kind codes to item classes.
#pragma once

#include "db/dataset.h"
#include "model/baseitem.h"

#include <memory>

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::catalog {

// Kind codes of the ordering rows (field oType).
enum TZemra_ObjKind { okFunction = 1, okView = 4, okTable = 8, okProcedure = 16, okTrigger = 256 };

// The item class of a kind code; null for any other code.
const model::TZemra_ItemClass *GetObjType(int AoType);

// The ordering batch for a server of the given major version: " set fmtonly
// off" leads it above version 8.
QString SQL_GetObjectOrders(const QString &ADBVersion);

// Runs the batch on the database and answers its last result set (fields
// oType, oObjId, oObjName, oOwner, oSequence, oId), or none. The batch drops
// and re-creates programmable objects: the caller runs it inside a
// transaction and rolls that back.
std::unique_ptr<db::DataSet> GetObjectOrders(model::TZemra_Database &ADatabase);

} // namespace zemra::catalog
