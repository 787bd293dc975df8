// Running the before- and after-update auxiliary procedures of the current
// database on the database being updated.
#pragma once

#include <QString>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
class TZemra_SQLServer;
} // namespace zemra::model

namespace zemra::update {

// The save point that confines a wrapper inside the update's transaction.
inline const QString Zemra_AuxiliarySavePoint = QStringLiteral("Zemra_AuxiliaryRun");

// The script that creates the procedure AProc under AFreeName on the base,
// runs it and drops it, then undoes all of it. Outside a transaction it
// runs in a transaction of its own ("Begin Tran" ... "Rollback Tran");
// inside the update's transaction (AInTran) a save point takes that place,
// so that the rollback ends only the wrapper and the update's transaction
// goes on.
QString AuxiliaryWrapperSQL(const model::TZemra_BaseItem &AProc, const QString &AFreeName, bool AInTran);

// The before-update procedures of ANewDatabase, in list order, each run in
// its wrapper on ABase. Inside the transaction (AInTran) those marked for
// a transaction of their own are left for the run after the commit, which
// (AInTran false) runs only those. False when a wrapper's script stopped.
bool DoBeforeUpdateObjects(model::TZemra_SQLServer &ABase, model::TZemra_Database &ANewDatabase,
                           int AProcessedCount, bool AInTran);

// The after-update procedures: their stored statements, or the procedure
// in its wrapper when it stored none. Inside the transaction those marked
// for a transaction of their own or not to be updated are left out;
// outside it only those marked for a transaction of their own run. False
// when a run reports failure.
bool DoAfterUpdateObjects(model::TZemra_SQLServer &ABase, model::TZemra_Database &ANewDatabase,
                          int AProcessedCount, bool AInTran);

} // namespace zemra::update
