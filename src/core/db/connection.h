// The abstract server connection and the factory that makes the real one
// (ODBC) or, in tests, a fake.
#pragma once

#include "db/dataset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

namespace zemra::db {

// A statement: its text and, when there are any, the values of its ":Name"
// markers in order of appearance. Without values the text is sent as it
// stands (a colon in it is never a marker).
struct SqlCommand
{
    QString Text;
    QVariantList Parameters;
};

// Everything a batch answered, read in full.
struct ExecResult
{
    QList<DataSet> ResultSets;
    QList<qint64> RowCounts; // of the statements without a result set that reported one
    QStringList Messages;    // the server's informational messages, in order

    // The last result set of the batch, or none.
    std::unique_ptr<DataSet> TakeLastResultSet();
};

enum class IsolationLevel { Unspecified, ReadUncommitted, ReadCommitted, RepeatableRead, Serializable };

class Connection
{
public:
    // Runs before every statement on the thread that executes it; it may
    // change this connection's time-outs and nothing else.
    using WillExecuteHandler = std::function<void(Connection &, const SqlCommand &)>;

    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The OLE DB connection string; setting it closes an open connection.
    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &connectionString);
    // The string with its password masked: the only form to show.
    QString DisplayConnectionString() const;

    // Seconds; 0 means no limit. Work that may run very long (reading a
    // catalog, an update) sets both to kLongTimeout.
    static constexpr int kLongTimeout = 3600000;
    int ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int seconds) { FConnectionTimeout = seconds; }
    int CommandTimeout() const { return FCommandTimeout; }
    void SetCommandTimeout(int seconds) { FCommandTimeout = seconds; }

    IsolationLevel Isolation() const { return FIsolation; }
    void SetIsolation(IsolationLevel level);

    // An exclusive open fails when another session uses the database.
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool exclusive) { FExclusive = exclusive; }
    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool keep) { FKeepConnection = keep; }

    void SetWillExecute(WillExecuteHandler handler) { FWillExecute = std::move(handler); }

    void Open();
    // Rolls back an open transaction first.
    void Close();
    bool Connected() const { return FConnected; }

    // Open the connection when needed. Nested transactions raise EDbError.
    void BeginTrans();
    // A commit that fails is followed by a rollback; the commit's error is raised.
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FInTransaction; }

    // Runs one batch on the calling thread (opening the connection when
    // needed) and reads every result. Server errors raise EDbError with the
    // server's text.
    ExecResult Execute(const SqlCommand &command);
    // Cancels the running statement, or the next one when none has started
    // yet; callable from any thread. Every Execute ends the request.
    void Cancel();
    bool CancelRequested() const { return FCancelRequested; }
    void ResetCancel() { FCancelRequested = false; }

    static QString ExclusiveOpenMessage();

protected:
    Connection() = default;

    virtual void DoOpen() = 0;
    virtual void DoClose() = 0;
    virtual void DoBeginTrans() = 0;
    virtual void DoCommitTrans() = 0;
    virtual void DoRollbackTrans() = 0;
    virtual void DoApplyIsolation() {}
    virtual ExecResult DoExecute(const SqlCommand &command) = 0;
    virtual void DoCancel() = 0;
    // The number of other sessions on this connection's database.
    virtual int CountOtherSessions();

private:
    QString FConnectionString;
    std::atomic<int> FConnectionTimeout{15};
    std::atomic<int> FCommandTimeout{30};
    IsolationLevel FIsolation = IsolationLevel::Unspecified;
    bool FExclusive = false;
    bool FKeepConnection = true;
    bool FConnected = false;
    bool FInTransaction = false;
    std::atomic<bool> FCancelRequested{false};
    WillExecuteHandler FWillExecute;
    // The thread that runs this connection's statements for TSqlThread,
    // started with the first of them; it ends with the connection.
    friend class TSqlThread;
    std::shared_ptr<class SqlWorker> FWorker;
};

using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;

// A new, closed connection from the installed factory (ODBC by default).
std::unique_ptr<Connection> CreateConnection(const QString &connectionString = {});
// Installs a factory and answers the previous one; an empty one restores ODBC.
ConnectionFactory SetConnectionFactory(ConnectionFactory factory);

} // namespace zemra::db
