// The statement runner: every statement is logged in the execution log,
// run on the worker thread, and marked executed or failed.
#pragma once

#include "db/connection.h"
#include "db/sqlsaver.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

namespace zemra::db {

class SqlRunner
{
public:
    // Neither is owned; both must outlive the runner.
    SqlRunner(Connection &connection, TSQLSaver &log) : FConnection(connection), FLog(log) {}

    // A query: the text is logged in state srsNone, run, and the record
    // marked executed; answers the last result set of the batch (none when
    // the batch had none). A failure is recorded on the record and raised
    // again (EDbError with the server's text).
    std::unique_ptr<DataSet> Query(const SqlCommand &command);
    // The named fields of the query's first row, in the order asked; a
    // field the result lacks, or a result without rows, gives a null value.
    // No result set at all gives an empty list.
    QVariantList FirstRow(const QStringList &fieldNames, const SqlCommand &command);
    // One batch: its parameter line ("-- Parameters: ...") and its text are
    // logged in state srsNone, then it runs as Query does.
    ExecResult Execute(const SqlCommand &command);

    Connection &GetConnection() const { return FConnection; }
    TSQLSaver &Log() const { return FLog; }

private:
    ExecResult RunLogged(const SqlCommand &command);

    Connection &FConnection;
    TSQLSaver &FLog;
};

} // namespace zemra::db
