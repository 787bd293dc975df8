// The statement worker: one thread per connection, started with its first
// statement and ended with the connection.
#include "db/sqlthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace zemra::db {

// Runs the jobs posted to it one after another on its own thread.
class SqlWorker
{
public:
    SqlWorker() : FThread([this] { Run(); }) {}
    ~SqlWorker()
    {
        {
            std::lock_guard<std::mutex> l(FLock);
            FQuit = true;
        }
        FWake.notify_one();
        FThread.join();
    }
    SqlWorker(const SqlWorker &) = delete;
    SqlWorker &operator=(const SqlWorker &) = delete;

    void Post(std::function<void()> AJob)
    {
        {
            std::lock_guard<std::mutex> l(FLock);
            FJobs.push_back(std::move(AJob));
        }
        FWake.notify_one();
    }

    // Released once at the end of every job. A caller may take the token of
    // another caller's job, but only after its own has done everything that
    // touches the caller; what is left of it touches only this worker.
    QSemaphore Done;

private:
    void Run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> l(FLock);
                FWake.wait(l, [this] { return FQuit || !FJobs.empty(); });
                if (FJobs.empty())
                    return;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            job();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FQuit = false;
    std::thread FThread; // last: starts once the rest is built
};

namespace {

QMutex &StatementLock()
{
    static QMutex m;
    return m;
}

// The connections of the DoSQL calls now waiting, innermost last.
QMutex runningLock;
QList<Connection *> running;

} // namespace

ExecResult TSqlThread::DoSQL(Connection &connection, const SqlCommand &command)
{
    ExecResult result;
    std::exception_ptr error;
    connection.ResetCancel();
    {
        QMutexLocker l(&runningLock);
        running.append(&connection);
    }
    if (!connection.FWorker)
        connection.FWorker = std::make_shared<SqlWorker>();
    SqlWorker &worker = *connection.FWorker;
    // Without an application there is no event loop to keep alive: just wait.
    const bool withLoop = QCoreApplication::instance() != nullptr;
    QEventLoop loop;
    worker.Post([&connection, &command, &result, &error, &loop, &worker, withLoop] {
        {
            QMutexLocker statement(&StatementLock());
            try {
                result = connection.Execute(command);
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (withLoop)
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        worker.Done.release();
    });
    if (withLoop)
        loop.exec();
    worker.Done.acquire();
    {
        QMutexLocker l(&runningLock);
        running.removeOne(&connection);
    }
    // A stop that came after the statement had ended, while the loop was
    // still running, must not cancel the connection's next statement.
    connection.ResetCancel();
    if (error)
        std::rethrow_exception(error);
    return result;
}

void TSqlThread::Stop()
{
    QMutexLocker l(&runningLock);
    for (Connection *c : running)
        c->Cancel();
}

bool TSqlThread::Running()
{
    QMutexLocker l(&runningLock);
    return !running.isEmpty();
}

} // namespace zemra::db
