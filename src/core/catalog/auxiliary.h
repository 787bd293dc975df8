// Auxiliary procedures: recognising them as they are read, reading their
// lists from the server, and resolving the lists into items of the trees
// once a database is complete.
#pragma once

#include "model/auxiliaryinfo.h"
#include "model/baseitem.h"

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::catalog {

using model::TZemra_AuxiliaryInfo;
using model::TZemra_AuxiliaryInfoList;
using model::TZemra_BaseItem;

// The kind of auxiliary procedure a name and definition make, by prefix;
// false for an ordinary procedure.
bool AuxiliaryKindOf(const QString &AName, const QString &ASQL_Create, model::TZemra_AuxiliaryKind &oKind);

// Tests a procedure read from a live catalog: when it is an auxiliary
// procedure, its object is created, attached to it (and so registered in
// its database's list) and its list read from the server. Answers the
// object, or null for an ordinary procedure (also when its order number is
// below 1). Server errors propagate.
TZemra_AuxiliaryInfo *DetectAndCreate(TZemra_BaseItem *DB_Item);

// The order number, the place in the list, and the kind's list from the
// server. False when the order number is below 1.
bool InitialBases(TZemra_AuxiliaryInfo &AInfo);

// Resolves the names of the object into items of its database and of the
// base database and marks them; false stops the list's set-up.
bool InitialFinals(TZemra_AuxiliaryInfo &AInfo);
// Runs InitialFinals of every member in list order; stops at the first
// false.
bool InitialFinals(TZemra_AuxiliaryInfoList &AList);

} // namespace zemra::catalog
