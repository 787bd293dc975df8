// Transaction statements inside SQL batches: BEGIN TRAN, COMMIT and
// ROLLBACK, with simple IF @@TRANCOUNT / IF @@ERROR conditions.
#pragma once

#include <QList>
#include <QString>

namespace zemra::tds {

enum class TranChange {
  Began,        // 0 -> 1 open transactions
  Committed,    // 1 -> 0
  RolledBack,   // n -> 0
  CommitWithoutBegin,    // COMMIT with none open (error 3902)
  RollbackWithoutBegin,  // ROLLBACK with none open (error 3903)
};

// Runs the batch's transaction statements against `tranCount` open
// transactions, in text order, and returns the count afterwards; nested
// BEGIN/COMMIT only move the count. Strings, comments and bracketed names
// are skipped. Conditions on @@TRANCOUNT and @@ERROR (taken as 0) are
// evaluated; any other IF is taken as true. A ROLLBACK to a savepoint
// cannot be told from a full one and counts as full.
int applyTransactionText(const QString &sql, int tranCount, QList<TranChange> *changes);

} // namespace zemra::tds
