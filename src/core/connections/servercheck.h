// The connection dialog's trips to a server: a test connection and the
// server's database list, each on a worker thread while the calling thread
// keeps handling its events.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace zemra::connections {

// Login and command time-out of the dialog's connections, in seconds.
inline constexpr int kCheckTimeout = 10;

// Runs `work` on a worker thread and handles the calling thread's events
// until it ends; an exception of the work is raised again here.
void RunOffThread(const std::function<void()> &work);

// Opens a connection with the string and closes it again; raises
// db::EDbError with the server's or the driver's text.
void TestConnection(const QString &connectionString);

struct ServerDatabase
{
    QString Name;
    int DbId = 0;
    // The first four are the server's own.
    bool IsUser() const { return DbId > 4; }
};

inline constexpr const char *kServerDatabasesSql = "SELECT name, dbid FROM master.dbo.sysdatabases ORDER BY Name";

// The databases of the server, in the query's order; raises db::EDbError.
QList<ServerDatabase> ServerDatabases(const QString &connectionString);

} // namespace zemra::connections
