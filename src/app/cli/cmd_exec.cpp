// zemra-cli exec: runs a script on a database as the program runs scripts
// (batches at "Go" lines, command lines) and prints the execution log.
#include "commands.h"
#include "output.h"
#include "sources.h"

#include "db/dberror.h"
#include "db/textfile.h"
#include "model/database.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

using namespace zemra::model;

int cmdExec(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("exec"));
    QString connection, script, logFile;
    bool haveLog = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        QString error;
        if (a == QLatin1String("--db") || a == QLatin1String("--log")) {
            if (!TakeValue(args, i, a == QLatin1String("--db") ? connection : logFile, error))
                return usageError(self, error);
            haveLog = haveLog || a == QLatin1String("--log");
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(self, QStringLiteral("unknown option \"%1\"").arg(a));
        } else if (!script.isEmpty()) {
            return usageError(self, QStringLiteral("one script at a time."));
        } else {
            script = a;
        }
    }
    if (connection.isEmpty() || script.isEmpty())
        return usageError(self);

    // What needs no server is checked first: the script and the log file.
    QTextStream err(stderr);
    QString sql;
    try {
        if (!QFileInfo::exists(script)) {
            err << "zemra-cli exec: " << script << ": no such file." << Qt::endl;
            return ExitFailure;
        }
        sql = db::ReadTextFile(script);
    } catch (const db::EDbError &e) {
        err << "zemra-cli exec: " << e.Message() << Qt::endl;
        return ExitFailure;
    }
    std::unique_ptr<db::OutputFile> log;
    if (haveLog) {
        log = std::make_unique<db::OutputFile>(logFile);
        QString error;
        if (!log->Open(&error)) {
            err << "zemra-cli exec: cannot create the log \"" << logFile << "\": " << error << Qt::endl;
            return ExitFailure;
        }
    }

    const QString cs = WithEnvironmentPassword(connection);
    std::unique_ptr<TZemra_SQLServer> d = TZemra_SQLServer::CreateFromConnectionString(cs);
    bool ok = false;
    QString failure;
    try {
        ok = d->DoUserScript(sql);
        if (!ok)
            failure = QStringLiteral("the script was stopped by a command line.");
    } catch (const std::exception &e) {
        failure = db::ErrorText(e);
    }
    d->CloseConnection();

    // The log is the record of what was sent: printed as it stands.
    const QByteArray logBytes = d->SQLSaver().Text().toUtf8();
    QString error;
    if (log ? !log->Write(logBytes, &error) || !log->Commit(&error) : !WriteOut(logBytes, error)) {
        err << "zemra-cli exec: cannot write " << (log ? QLatin1String("the log \"") + logFile + u'"' : QStringLiteral("the output"))
            << ": " << error << Qt::endl;
        if (failure.isEmpty())
            return ExitFailure;
    }
    if (!failure.isEmpty()) {
        err << "zemra-cli exec: " << WithoutPassword(failure, cs) << Qt::endl;
        return ExitFailure;
    }
    // Command lines that failed (a missing include file) let the script go
    // on, but what they should have run did not run: the script failed.
    bool failed = false;
    for (int i = 0; i < d->SQLSaver().Count(); ++i)
        if (d->SQLSaver().Items(i)->State() == db::srsError) {
            err << "zemra-cli exec: " << WithoutPassword(d->SQLSaver().Items(i)->Error(), cs) << Qt::endl;
            failed = true;
        }
    return failed ? ExitFailure : ExitOk;
}

} // namespace zemra::cli
