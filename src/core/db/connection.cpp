// The connection's common part: state, transactions, the exclusive open
// and the factory.
#include "db/connection.h"

#include "db/connstring.h"
#include "db/dberror.h"
#include "db/odbcconnection.h"

#include <QMutex>

namespace zemra::db {

// Moves the set out of the batch, so a second call yields the one before it, and null once none is
// left. The cursor stands on the first row.
std::unique_ptr<DataSet> ExecResult::TakeLastResultSet()
{
    if (ResultSets.isEmpty())
        return nullptr;
    auto r = std::make_unique<DataSet>(ResultSets.takeLast());
    r->First();
    return r;
}

Connection::~Connection() = default;

QString Connection::ExclusiveOpenMessage()
{
    return QStringLiteral("Can't open database Exclusively. Close other connections please.");
}

void Connection::SetConnectionString(const QString &connectionString)
{
    // Closing comes first, so an open session never goes with a string it was not opened with.
    // Setting the same string again closes too.
    if (FConnected)
        Close();
    FConnectionString = connectionString;
}

QString Connection::DisplayConnectionString() const
{
    return MaskPassword(FConnectionString);
}

void Connection::SetIsolation(IsolationLevel level)
{
    // Kept even while closed: Open applies it to the next session.
    FIsolation = level;
    if (FConnected)
        DoApplyIsolation();
}

void Connection::Open()
{
    if (FConnected)
        return;
    DoOpen();
    // From here on a failure has a session to undo: the catch below resets the flag and closes
    // what DoOpen opened, so a failed Open leaves a closed connection that can be opened again.
    FConnected = true;
    FInTransaction = false;
    try {
        if (FIsolation != IsolationLevel::Unspecified)
            DoApplyIsolation();
        // No driver offers the share-exclusive mode: refuse the open while
        // any other session uses the database instead.
        if (FExclusive && CountOtherSessions() > 0)
            throw EDbError(ExclusiveOpenMessage());
    } catch (...) {
        FConnected = false;
        DoClose();
        throw;
    }
}

void Connection::Close()
{
    if (!FConnected)
        return;
    if (FInTransaction) {
        try {
            DoRollbackTrans();
        } catch (const EDbError &) {
            // closing ends the transaction on the server anyway
        }
        FInTransaction = false;
    }
    // Cleared before DoClose, so the object counts as closed even when the driver raises an error
    // there.
    FConnected = false;
    DoClose();
}

void Connection::BeginTrans()
{
    // Opening comes before the check because a fresh open resets the transaction flag; on an open
    // connection it does nothing.
    Open();
    if (FInTransaction)
        throw EDbError(QStringLiteral("The connection is already in a transaction."));
    DoBeginTrans();
    FInTransaction = true;
}

void Connection::CommitTrans()
{
    if (!FConnected || !FInTransaction)
        throw EDbError(QStringLiteral("No transaction is active."));
    // The transaction is over for this object whether the commit works or not; with the flag still
    // set, Close would roll back a second time.
    FInTransaction = false;
    try {
        DoCommitTrans();
    } catch (...) {
        // What the failed commit left open is taken back; the commit's
        // error is the one reported.
        try {
            DoRollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

void Connection::RollbackTrans()
{
    if (!FConnected || !FInTransaction)
        throw EDbError(QStringLiteral("No transaction is active."));
    // Cleared first, so that Close does not repeat a rollback that failed.
    FInTransaction = false;
    DoRollbackTrans();
}

void Connection::Cancel()
{
    // The flag comes before the driver call: when no statement runs yet, it is what stops the next
    // Execute.
    FCancelRequested = true;
    DoCancel();
}

ExecResult Connection::Execute(const SqlCommand &command)
{
    // Clears the request on every way out, exceptions included, so one Cancel stops at most one
    // Execute and the following one runs normally.
    struct EndCancel
    {
        std::atomic<bool> &flag;
        ~EndCancel() { flag = false; }
    } endCancel{FCancelRequested};
    // Runs before Open, so a connection time-out the handler sets is in place for the login too.
    if (FWillExecute)
        FWillExecute(*this, command);
    Open();
    // Checked after Open, so a Cancel during a slow login still keeps the statement from being
    // sent. HY008 is the ODBC state for a canceled operation.
    if (FCancelRequested)
        throw EDbError(QStringLiteral("Operation canceled"), QStringLiteral("HY008"));
    return DoExecute(command);
}

int Connection::CountOtherSessions()
{
    // Goes to DoExecute directly: Execute would run the handler for this internal query and clear
    // a pending cancel request on its way out.
    ExecResult r = DoExecute({QStringLiteral("SELECT COUNT(*) AS Sessions FROM master.dbo.sysprocesses"
                                             " WHERE dbid = DB_ID() AND spid <> @@SPID"),
                              {}});
    if (r.ResultSets.isEmpty() || r.ResultSets.last().IsEmpty())
        return 0;
    return int(r.ResultSets.last().ValueAt(0, 0).toLongLong());
}

// ---------------------------------------------------------------- factory

namespace {
QMutex factoryLock;
ConnectionFactory &Factory()
{
    static ConnectionFactory f;
    return f;
}
} // namespace

std::unique_ptr<Connection> CreateConnection(const QString &connectionString)
{
    ConnectionFactory f;
    {
        // The factory is copied under the lock and called outside it, so a factory that itself
        // installs another one does not deadlock on this mutex.
        QMutexLocker lock(&factoryLock);
        f = Factory();
    }
    std::unique_ptr<Connection> c = f ? f() : std::make_unique<OdbcConnection>();
    c->SetConnectionString(connectionString);
    return c;
}

ConnectionFactory SetConnectionFactory(ConnectionFactory factory)
{
    QMutexLocker lock(&factoryLock);
    ConnectionFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

} // namespace zemra::db
