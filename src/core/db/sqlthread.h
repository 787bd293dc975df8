// Runs a statement on its connection's worker thread while the calling
// thread keeps processing its events, one statement at a time in the whole
// process.
#pragma once

#include "db/connection.h"

namespace zemra::db {

class TSqlThread
{
public:
    // Executes the command on a worker and waits in an event loop until it
    // is done. The worker's error is raised again here, on the caller's thread.
    // Workers queue on one process-wide lock, so a statement started from an
    // event handler during the wait runs after the first one.
    static ExecResult DoSQL(Connection &connection, const SqlCommand &command);

    // Cancels the statements of every DoSQL now waiting (running, or queued
    // on the lock); each then raises the cancel error (EDbError::IsCancelled).
    // Meant for an event handler during the wait.
    static void Stop();
    // True while a DoSQL waits for its worker.
    static bool Running();
};

} // namespace zemra::db
