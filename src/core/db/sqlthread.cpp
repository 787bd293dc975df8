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
    std::unique_ptr<QThread> worker(QThread::create([&connection, &command, &result, &error] {
        QMutexLocker statement(&StatementLock());
        try {
            result = connection.Execute(command);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    // Without an application there is no event loop to keep alive: just wait.
    if (QCoreApplication::instance() && !worker->isFinished())
        loop.exec();
    worker->wait();
    {
        QMutexLocker l(&runningLock);
        running.removeOne(&connection);
    }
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
