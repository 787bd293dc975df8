// The statement worker.
#include "db/sqlthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QThread>

#include <exception>

namespace zemra::db {

namespace {

QMutex &StatementLock()
{
    static QMutex m;
    return m;
}

// The connection whose statement holds the lock now.
QMutex runningLock;
Connection *running = nullptr;

} // namespace

ExecResult TSqlThread::DoSQL(Connection &connection, const SqlCommand &command)
{
    ExecResult result;
    std::exception_ptr error;
    std::unique_ptr<QThread> worker(QThread::create([&connection, &command, &result, &error] {
        QMutexLocker statement(&StatementLock());
        {
            QMutexLocker l(&runningLock);
            running = &connection;
        }
        try {
            result = connection.Execute(command);
        } catch (...) {
            error = std::current_exception();
        }
        QMutexLocker l(&runningLock);
        running = nullptr;
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Without an application there is no event loop to keep alive: just wait.
    if (QCoreApplication::instance() && !worker->isFinished())
        loop.exec();
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    return result;
}

void TSqlThread::Stop()
{
    QMutexLocker l(&runningLock);
    if (running)
        running->Cancel();
}

bool TSqlThread::Running()
{
    QMutexLocker l(&runningLock);
    return running != nullptr;
}

} // namespace zemra::db
