// A scripted stand-in for a server, for tests: answers by statement text or
// pattern, a recording of everything sent, and failures on demand. While a
// FakeServer lives, CreateConnection() makes connections to it.
//
//   FakeServer server;
//   server.On("SELECT Res = 1").Returns("Res", {{1}});
//   server.OnMatch("^exec sp_MShelptype").Returns("rulename, nullable", {{QVariant(), true}});
//   server.OnContains("DROP TABLE").Fails("Cannot drop the table 'T'.", 3701);
//   server.FailAt(3, "Deadlock");            // the third statement fails
//   ... run the code under test ...
//   QCOMPARE(server.Trace(), QStringList{"open Shop", "begin", "[tran] SELECT Res = 1", ...});
#pragma once

#include "db/connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace zemra::db {

struct FakeEvent
{
    enum Kind { Open, Close, Begin, Commit, Rollback, Execute, Cancel };
    Kind What = Execute;
    QString Text;            // the statement, for Execute
    QVariantList Parameters; // its values
    bool InTransaction = false;
    QString Database;        // the connection's "Initial Catalog"
    int ConnectionId = 0;    // 1 for the first connection made, and so on
};

class FakeServerState;

// The answers of one rule. Each Then() starts the next answer: successive
// matching statements take successive answers, the last one repeating.
class FakeRule
{
public:
    // A result set; fields separated by ",", types taken from the values.
    FakeRule &Returns(const QString &fields, const QList<QVariantList> &rows = {});
    FakeRule &Returns(const DataSet &resultSet);
    FakeRule &RowCount(qint64 rows);
    FakeRule &Message(const QString &text);
    FakeRule &Fails(const QString &message, int nativeError = 50000);
    // The statement waits until FakeServer::Release() or a cancel (which
    // fails it as the driver does).
    FakeRule &Holds();
    FakeRule &Then();
    // How many statements matched this rule.
    int Hits() const;

private:
    friend class FakeServerState;
    friend class FakeServer;
    friend class FakeConnection;
    struct Answer
    {
        QList<DataSet> sets;
        QList<qint64> rowCounts;
        QStringList messages;
        QString error;
        int nativeError = 0;
        bool holds = false;
    };
    enum class Match { Exact, Contains, Pattern };
    Match FMatch = Match::Exact;
    QString FText;
    QList<Answer> FAnswers{Answer{}};
    int FHits = 0;
};

// Answers a statement that no rule matched: fills `result` and answers
// true, or answers false to leave the statement to the default (no result,
// or a failure when strict). May raise EDbError. Runs on the worker thread.
using FakeResponder = std::function<bool(const SqlCommand &command, ExecResult &result)>;

class FakeServer
{
public:
    FakeServer();  // installs itself as the connection factory
    ~FakeServer(); // restores the previous factory
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    // Rules are tried in the order they were made; the first that matches
    // answers. Exact compares the trimmed texts; the others ignore case.
    FakeRule &On(const QString &exactText);
    FakeRule &OnContains(const QString &piece);
    FakeRule &OnMatch(const QString &regularExpression);

    // A statement no rule matches succeeds with no result, or fails when strict.
    void SetStrict(bool strict);
    // The n-th statement sent from now on (counting from 1, all connections)
    // fails with the message.
    void FailAt(int n, const QString &message, int nativeError = 50000);
    // Every open fails with the message; an empty one ends that.
    void FailOpen(const QString &message);
    // Every commit fails with the message; an empty one ends that.
    void FailCommit(const QString &message);
    // Sessions of others on the database, seen by an exclusive open.
    void SetOtherSessions(int count);
    // Lets one held statement go on.
    void Release();
    // Asked for every statement that no rule matches.
    void SetResponder(FakeResponder responder);
    // Every statement waits this long before it is answered: a simulated
    // round trip to the server.
    void SetRoundTripDelay(int microseconds);

    QList<FakeEvent> Events() const;
    // The texts of the statements sent, in order.
    QStringList Statements() const;
    // One line per event: "open <db>", "open exclusive <db>", "close", "begin",
    // "commit", "rollback", "cancel", and statements as their text, marked
    // "[tran] " inside a transaction and followed by " {v1, v2}" when they
    // had values.
    QStringList Trace() const;
    void ClearRecording();

    std::unique_ptr<Connection> NewConnection();

private:
    std::shared_ptr<FakeServerState> FState;
    ConnectionFactory FPrevious;
};

class FakeConnection : public Connection
{
public:
    explicit FakeConnection(std::shared_ptr<FakeServerState> state, int id);
    ~FakeConnection() override;

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoBeginTrans() override;
    void DoCommitTrans() override;
    void DoRollbackTrans() override;
    ExecResult DoExecute(const SqlCommand &command) override;
    void DoCancel() override;
    int CountOtherSessions() override;

private:
    std::shared_ptr<FakeServerState> FState;
    int FId;
};

} // namespace zemra::db
