// Test connections and database lists off the calling thread.
#include "connections/servercheck.h"

#include "db/connection.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace zemra::connections {

void RunOffThread(const std::function<void()> &work)
{
    // An exception can not cross threads by itself: it is caught in the worker, kept here and
    // raised again on the calling thread.
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // The signal comes from the worker while the loop belongs to the calling thread, so quit
    // arrives as a queued event. Work that ends before exec() starts therefore still ends the
    // loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The worker uses work and failure by reference, so it must have ended before failure is read
    // or this frame is left.
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

std::unique_ptr<db::Connection> CheckConnection(const QString &connectionString)
{
    std::unique_ptr<db::Connection> c = db::CreateConnection(connectionString);
    // Set before anything opens the connection, so that the limit already counts for the login.
    c->SetConnectionTimeout(kCheckTimeout);
    c->SetCommandTimeout(kCheckTimeout);
    c->SetKeepConnection(false);
    return c;
}

} // namespace

void TestConnection(const QString &connectionString)
{
    // Made on the caller's thread: the factory may be a test's.
    std::unique_ptr<db::Connection> c = CheckConnection(connectionString);
    RunOffThread([&c] {
        c->Open();
        c->Close();
    });
}

QList<ServerDatabase> ServerDatabases(const QString &connectionString)
{
    std::unique_ptr<db::Connection> c = CheckConnection(connectionString);
    QList<ServerDatabase> r;
    RunOffThread([&c, &r] {
        db::ExecResult result = c->Execute(db::SqlCommand{QString::fromLatin1(kServerDatabasesSql), {}});
        // Execute has read every row into the result, so the connection can close before the rows
        // are walked.
        c->Close();
        std::unique_ptr<db::DataSet> rows = result.TakeLastResultSet();
        if (!rows)
            return;
        for (rows->First(); !rows->Eof(); rows->Next())
            r << ServerDatabase{rows->AsString(QStringLiteral("name")), int(rows->AsInteger(QStringLiteral("dbid")))};
    });
    return r;
}

} // namespace zemra::connections
