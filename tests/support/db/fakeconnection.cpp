// The scripted test server and its connections.
#include "db/fakeconnection.h"

#include "db/connstring.h"
#include "db/dberror.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QWaitCondition>

#include <vector>

namespace zemra::db {

// Holds the script and the recording that one fake server shares with its connections, all guarded
// by a single mutex. The server side fills in rules, failures, delays and releases; a connection
// turns each database operation into an event here and takes its outcome from the same state. A
// statement is recorded and counted, then matched against the rules, and may wait on the condition
// before it succeeds or throws. Both sides hold the state through a shared pointer, so a
// connection can outlive the server object that made it.
class FakeServerState
{
public:
    QMutex lock;
    QWaitCondition released;
    std::vector<std::unique_ptr<FakeRule>> rules;
    bool strict = false;
    qint64 executed = 0;
    // DoExecute compares this with a count that starts at 1, so -1 matches no statement.
    qint64 failAt = -1;
    QString failAtMessage;
    int failAtNative = 0;
    QString failOpen;
    QString failCommit;
    int otherSessions = 0;
    // Permits not yet used by held statements. It is a count and not a flag, so a release given
    // before the held statement arrives still lets it through.
    int releases = 0;
    int nextId = 1;
    QList<FakeEvent> events;
    FakeResponder responder;
    int delayMicroseconds = 0;

    // Takes the lock itself. Code already holding it must append to the events directly, because a
    // QMutex is not recursive and would deadlock here.
    void Record(FakeEvent e)
    {
        QMutexLocker l(&lock);
        events << std::move(e);
    }

    // Under `lock`.
    FakeRule::Answer AnswerFor(const QString &text, QString *ruleError, bool *matched = nullptr)
    {
        const QString trimmed = text.trimmed();
        for (auto &rule : rules) {
            bool hit = false;
            switch (rule->FMatch) {
            case FakeRule::Match::Exact:
                hit = trimmed == rule->FText.trimmed();
                break;
            case FakeRule::Match::Contains:
                hit = text.contains(rule->FText, Qt::CaseInsensitive);
                break;
            case FakeRule::Match::Pattern:
                hit = QRegularExpression(rule->FText, QRegularExpression::CaseInsensitiveOption).match(text).hasMatch();
                break;
            }
            if (!hit)
                continue;
            // Answers are taken in order and the last one repeats: with two answers, hits 0, 1, 2
            // and 3 pick indexes 0, 1, 1 and 1.
            const int i = qMin<int>(rule->FHits, int(rule->FAnswers.size()) - 1);
            ++rule->FHits;
            if (matched)
                *matched = true;
            return rule->FAnswers[i];
        }
        // The strict failure is put off while a responder is set, since DoExecute must ask the
        // responder first and checks strictness itself afterwards.
        if (responder)
            return {};
        if (strict)
            *ruleError = QStringLiteral("No scripted answer for: ") + trimmed;
        return {};
    }
};

// ---------------------------------------------------------------- rule

static FieldType TypeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::String;
    }
}

FakeRule &FakeRule::Returns(const QString &fields, const QList<QVariantList> &rows)
{
    QList<FieldDef> defs;
    for (const QString &name : fields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        defs << FieldDef{name.trimmed(), FieldType::Unknown};
    // A column takes its type from its first non-null value; rows too short to reach the column
    // are passed over. With the single row {NULL, true} the first column stays Unknown and the
    // second becomes Boolean.
    for (int c = 0; c < defs.size(); ++c)
        for (const QVariantList &row : rows)
            if (c < row.size() && !row[c].isNull()) {
                defs[c].Type = TypeOf(row[c]);
                break;
            }
    // Integers arrive as qlonglong from a real server; keep the fake alike.
    QList<QVariantList> typed;
    for (QVariantList row : rows) {
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt)
                v = QVariant(v.toLongLong());
        typed << row;
    }
    return Returns(DataSet(defs, typed));
}

FakeRule &FakeRule::Returns(const DataSet &resultSet)
{
    // The list starts with one answer and nothing removes any, so last() is valid even before the
    // first Then(). Calling this twice without Then() between gives one answer with two result
    // sets.
    FAnswers.last().sets << resultSet;
    return *this;
}

FakeRule &FakeRule::RowCount(qint64 rows)
{
    FAnswers.last().rowCounts << rows;
    return *this;
}

FakeRule &FakeRule::Message(const QString &text)
{
    FAnswers.last().messages << text;
    return *this;
}

FakeRule &FakeRule::Fails(const QString &message, int nativeError)
{
    // A failing answer delivers none of its result sets, counts or messages, because DoExecute
    // throws before it copies them. An empty message means no failure.
    FAnswers.last().error = message;
    FAnswers.last().nativeError = nativeError;
    return *this;
}

FakeRule &FakeRule::Holds()
{
    FAnswers.last().holds = true;
    return *this;
}

FakeRule &FakeRule::Then()
{
    FAnswers.append(Answer{});
    return *this;
}

int FakeRule::Hits() const
{
    // Counts matches, not successes: a statement later failed by FailAt or by a cancel has already
    // been counted.
    return FHits;
}

// ---------------------------------------------------------------- server

FakeServer::FakeServer() : FState(std::make_shared<FakeServerState>())
{
    // The factory captures the shared state and not the server object, so nothing it makes points
    // back to the FakeServer.
    FPrevious = SetConnectionFactory([state = FState]() -> std::unique_ptr<Connection> {
        int id;
        {
            QMutexLocker l(&state->lock);
            id = state->nextId++;
        }
        return std::make_unique<FakeConnection>(state, id);
    });
}

FakeServer::~FakeServer()
{
    // With nested servers, the inner one must be destroyed first for the factories to unwind in
    // the right order.
    SetConnectionFactory(std::move(FPrevious));
}

static FakeRule &AddRule(FakeServerState &s)
{
    QMutexLocker l(&s.lock);
    // Rules are allocated one by one so that the reference handed to the test stays valid when the
    // vector grows.
    s.rules.push_back(std::make_unique<FakeRule>());
    return *s.rules.back();
}

FakeRule &FakeServer::On(const QString &exactText)
{
    FakeRule &r = AddRule(*FState);
    r.FMatch = FakeRule::Match::Exact;
    r.FText = exactText;
    return r;
}

FakeRule &FakeServer::OnContains(const QString &piece)
{
    FakeRule &r = AddRule(*FState);
    r.FMatch = FakeRule::Match::Contains;
    r.FText = piece;
    return r;
}

FakeRule &FakeServer::OnMatch(const QString &regularExpression)
{
    FakeRule &r = AddRule(*FState);
    r.FMatch = FakeRule::Match::Pattern;
    r.FText = regularExpression;
    return r;
}

void FakeServer::SetStrict(bool strict)
{
    QMutexLocker l(&FState->lock);
    FState->strict = strict;
}

void FakeServer::FailAt(int n, const QString &message, int nativeError)
{
    QMutexLocker l(&FState->lock);
    // Turns a relative position into an absolute count: after 5 statements, n = 3 gives 8, and the
    // third statement from now is the one that raises the count to 8. A later call replaces a
    // failure still pending.
    FState->failAt = FState->executed + n;
    FState->failAtMessage = message;
    FState->failAtNative = nativeError;
}

void FakeServer::FailOpen(const QString &message)
{
    QMutexLocker l(&FState->lock);
    FState->failOpen = message;
}

void FakeServer::FailCommit(const QString &message)
{
    QMutexLocker l(&FState->lock);
    FState->failCommit = message;
}

void FakeServer::SetOtherSessions(int count)
{
    QMutexLocker l(&FState->lock);
    FState->otherSessions = count;
}

void FakeServer::Release()
{
    QMutexLocker l(&FState->lock);
    ++FState->releases;
    // Wakes all waiters, but each rechecks the count under the lock. With two held statements and
    // one release, the first to run takes the count from 1 to 0 and the other goes back to
    // waiting.
    FState->released.wakeAll();
}

QList<FakeEvent> FakeServer::Events() const
{
    QMutexLocker l(&FState->lock);
    return FState->events;
}

QStringList FakeServer::Statements() const
{
    QStringList r;
    for (const FakeEvent &e : Events())
        if (e.What == FakeEvent::Execute)
            r << e.Text;
    return r;
}

QStringList FakeServer::Trace() const
{
    QStringList r;
    for (const FakeEvent &e : Events()) {
        switch (e.What) {
        case FakeEvent::Open:
            // A plain open is recorded with empty text and an exclusive one with its own prefix,
            // giving "open Shop" or "open exclusive Shop".
            r << (e.Text.isEmpty() ? QStringLiteral("open ") : e.Text + QLatin1Char(' ')) + e.Database;
            break;
        case FakeEvent::Close:
            r << QStringLiteral("close");
            break;
        case FakeEvent::Begin:
            r << QStringLiteral("begin");
            break;
        case FakeEvent::Commit:
            r << QStringLiteral("commit");
            break;
        case FakeEvent::Rollback:
            r << QStringLiteral("rollback");
            break;
        case FakeEvent::Cancel:
            r << QStringLiteral("cancel");
            break;
        case FakeEvent::Execute: {
            // A statement in a transaction with the values 5 and null ends up as "[tran] <text>
            // {5, NULL}".
            QString line = (e.InTransaction ? QStringLiteral("[tran] ") : QString()) + e.Text;
            if (!e.Parameters.isEmpty()) {
                QStringList values;
                for (const QVariant &v : e.Parameters)
                    values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                line += QStringLiteral(" {") + values.join(QStringLiteral(", ")) + QLatin1Char('}');
            }
            r << line;
            break;
        }
        }
    }
    return r;
}

void FakeServer::SetResponder(FakeResponder responder)
{
    QMutexLocker l(&FState->lock);
    FState->responder = std::move(responder);
}

void FakeServer::SetRoundTripDelay(int microseconds)
{
    QMutexLocker l(&FState->lock);
    FState->delayMicroseconds = microseconds;
}

void FakeServer::ClearRecording()
{
    QMutexLocker l(&FState->lock);
    // Only the events go. The statement count, rule hits and connection ids run on, so a pending
    // FailAt keeps its target.
    FState->events.clear();
}

std::unique_ptr<Connection> FakeServer::NewConnection()
{
    int id;
    {
        QMutexLocker l(&FState->lock);
        // Draws from the same counter as the factory, so ids stay distinct whichever way a
        // connection is made.
        id = FState->nextId++;
    }
    return std::make_unique<FakeConnection>(FState, id);
}

// ---------------------------------------------------------------- connection

FakeConnection::FakeConnection(std::shared_ptr<FakeServerState> state, int id) : FState(std::move(state)), FId(id) {}

FakeConnection::~FakeConnection()
{
    // Must happen here and not be left to the base destructor, where virtual calls no longer reach
    // this class's overrides.
    Close();
}

void FakeConnection::DoOpen()
{
    QString failure;
    {
        QMutexLocker l(&FState->lock);
        failure = FState->failOpen;
    }
    // Thrown before anything is recorded, so a failed open leaves no event in the trace.
    if (!failure.isEmpty())
        throw EDbError(failure, QStringLiteral("08001"));
    FakeEvent e;
    e.What = FakeEvent::Open;
    e.Text = Exclusive() ? QStringLiteral("open exclusive") : QString();
    e.Database = ConnectionStringValue(ConnectionString(), QStringLiteral("Initial Catalog"));
    e.ConnectionId = FId;
    FState->Record(e);
}

void FakeConnection::DoClose()
{
    FState->Record({FakeEvent::Close, {}, {}, false, {}, FId});
}

void FakeConnection::DoBeginTrans()
{
    FState->Record({FakeEvent::Begin, {}, {}, true, {}, FId});
}

void FakeConnection::DoCommitTrans()
{
    // Recorded before the failure is looked up, so unlike a failed open, a failed commit does show
    // in the trace.
    FState->Record({FakeEvent::Commit, {}, {}, true, {}, FId});
    QString failure;
    {
        QMutexLocker l(&FState->lock);
        failure = FState->failCommit;
    }
    if (!failure.isEmpty())
        throw EDbError(failure, QStringLiteral("25000"));
}

void FakeConnection::DoRollbackTrans()
{
    FState->Record({FakeEvent::Rollback, {}, {}, true, {}, FId});
}

ExecResult FakeConnection::DoExecute(const SqlCommand &command)
{
    FakeRule::Answer answer;
    QString error;
    int native = 0;
    bool matched = false;
    FakeResponder responder;
    int delay = 0;
    {
        // Recording, counting and matching happen under one lock, so the order of events agrees
        // with the count FailAt uses, even with several connections on different threads.
        QMutexLocker l(&FState->lock);
        FakeEvent e;
        e.What = FakeEvent::Execute;
        e.Text = command.Text;
        e.Parameters = command.Parameters;
        e.InTransaction = InTransaction();
        e.Database = ConnectionStringValue(ConnectionString(), QStringLiteral("Initial Catalog"));
        e.ConnectionId = FId;
        FState->events << e;
        const qint64 n = ++FState->executed;
        answer = FState->AnswerFor(command.Text, &error, &matched);
        // Copied so that it can be called after the lock is dropped; a responder may then use the
        // server's own methods without deadlocking.
        if (!matched)
            responder = FState->responder;
        delay = FState->delayMicroseconds;
        native = answer.nativeError;
        // FailAt takes precedence over both the strict error and the rule's own error, though the
        // rule has already used up one answer.
        if (n == FState->failAt) {
            error = FState->failAtMessage;
            native = FState->failAtNative;
        } else if (error.isEmpty()) {
            error = answer.error;
        }
        if (answer.holds) {
            // The wait gives up the mutex while sleeping, so other connections, Release() and
            // DoCancel() can get in. The condition is checked again after each wake.
            while (FState->releases == 0 && !CancelRequested())
                FState->released.wait(&FState->lock);
            // A canceled statement leaves the permit for another held one.
            if (!CancelRequested())
                --FState->releases;
        }
    }
    // Sleeps without the lock, so delays on separate connections overlap instead of adding up. A
    // cancel during the sleep takes effect only once it ends.
    if (delay > 0)
        QThread::usleep(static_cast<unsigned long>(delay));
    // Checked before the scripted error, so a canceled statement reports the cancel even if its
    // answer was to fail.
    if (CancelRequested())
        throw EDbError(QStringLiteral("Operation canceled"), QStringLiteral("HY008"));
    if (!error.isEmpty())
        throw EDbError(error, QStringLiteral("42000"), native);
    ExecResult r;
    // Set only when no rule matched, so a rule's answer is never passed to the responder.
    if (responder) {
        if (responder(command, r))
            return r;
        QMutexLocker l(&FState->lock);
        if (FState->strict)
            throw EDbError(QStringLiteral("No scripted answer for: ") + command.Text.trimmed(), QStringLiteral("42000"));
        return r;
    }
    r.ResultSets = answer.sets;
    r.RowCounts = answer.rowCounts;
    r.Messages = answer.messages;
    return r;
}

void FakeConnection::DoCancel()
{
    // Holding the lock keeps the wake from falling between a held statement's check and its wait,
    // where it would be lost.
    QMutexLocker l(&FState->lock);
    FState->events << FakeEvent{FakeEvent::Cancel, {}, {}, InTransaction(), {}, FId};
    FState->released.wakeAll();
}

int FakeConnection::CountOtherSessions()
{
    QMutexLocker l(&FState->lock);
    return FState->otherSessions;
}

} // namespace zemra::db
