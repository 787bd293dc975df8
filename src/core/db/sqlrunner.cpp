// The logged statement runner.
#include "db/sqlrunner.h"

#include "db/dberror.h"
#include "db/params.h"
#include "db/sqlthread.h"

namespace zemra::db {

// Logs a statement, runs it through TSqlThread::DoSQL and closes its log record with the outcome.
// Query and Execute both go through RunLogged; FirstRow builds on Query, and Execute first logs a
// parameter line if there is one.
ExecResult SqlRunner::RunLogged(const SqlCommand &command)
{
    // Kept across DoSQL, whose event loop may let further records in; they go behind this one, so
    // the index still fits.
    const int index = FLog.Add(command.Text, srsNone);
    try {
        ExecResult r = TSqlThread::DoSQL(FConnection, command);
        FLog.Items(index)->SetState(srsExecuted);
        return r;
    } catch (const std::exception &e) {
        FLog.Items(index)->SetError(ErrorText(e));
        throw;
    }
}

std::unique_ptr<DataSet> SqlRunner::Query(const SqlCommand &command)
{
    return RunLogged(command).TakeLastResultSet();
}

QVariantList SqlRunner::FirstRow(const QStringList &fieldNames, const SqlCommand &command)
{
    const std::unique_ptr<DataSet> ds = Query(command);
    return ds ? ds->FirstRowValues(fieldNames) : QVariantList();
}

ExecResult SqlRunner::Execute(const SqlCommand &command)
{
    const QString line = ParameterLogLine(command.Text, command.Parameters);
    if (!line.isEmpty())
        FLog.Add(line, srsNone);
    return RunLogged(command);
}

} // namespace zemra::db
