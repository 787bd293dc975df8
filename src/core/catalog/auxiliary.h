// Auxiliary procedures: recognising them as they are read, reading their
// lists from the server, resolving the lists into items of the trees once
// a database is complete, and the global table through which procedures
// leave messages for the user.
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
// false. Also installs the base-database look-up (InstallBaseDatabaseLookup).
bool InitialFinals(TZemra_AuxiliaryInfoList &AList);

// The global temporary table of messages.
QString GetAuxiliaryTable_Name();
// The batch that drops and re-creates the table with its three rows.
QString AuxiliaryTable_CreateSQL();
// Runs it on AItem's database; false without a database.
bool AuxiliaryTable_Create(const TZemra_BaseItem *AItem);

// The first database of ADatabase's viewer; null without a viewer.
model::TZemra_Database *ViewerBaseDatabase(const model::TZemra_Database *ADatabase);
// Lets the model's statements find the base database through the viewer
// (for the version-dependent forms); idempotent.
void InstallBaseDatabaseLookup();

} // namespace zemra::catalog
