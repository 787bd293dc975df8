// The test server's record of one client request.
#pragma once

#include "tdsreply.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace zemra::tds {

enum class RequestKind {
  Login,      // text: the database the session opened; parameters: user, app, host
  Batch,      // text: the SQL batch
  Rpc,        // text: the statement (sp_executesql, sp_prepexec, sp_prepare, sp_execute),
              // else the procedure name; parameters: the values
  TmBegin,    // transaction manager requests (autocommit off, SQLEndTran)
  TmCommit,
  TmRollback,
  Attention,  // a cancel from the client
};

// "login", "batch", "rpc", "tm-begin", "tm-commit", "tm-rollback", "attention".
QString kindName(RequestKind kind);

struct Parameter {
  QString name;   // "@P1" as declared; for a call by name as sent (may be empty)
  QString type;   // lower-case SQL type: "int", "nvarchar(20)", "decimal(10,2)"
  Value value;    // null QVariant for NULL; see Value for the kinds
  bool output = false;
};

struct Request {
  int spid = 0;              // the session's process id (51, 52, ...)
  RequestKind kind = RequestKind::Batch;
  QString text;
  QString procedure;         // RPC: "sp_executesql", "sp_prepexec", "sp_execute",
                             // "sp_unprepare", "sp_prepare" or the name called
  QList<Parameter> parameters;
  int tranCount = 0;         // open transactions when the request arrived
  int tranCountAfter = 0;    // ... and when its answer was sent
  quint64 descriptor = 0;    // transaction descriptor the client sent with it
  bool matched = false;      // a rule (or a built-in answer) answered it
  bool cancelled = false;    // an attention stopped its answer

  // Convenience for tests: the value of the named parameter (null when absent).
  Value parameter(const QString &name) const;
};

} // namespace zemra::tds
