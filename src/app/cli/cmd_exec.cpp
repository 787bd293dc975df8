// zemra-cli exec: runs a script on a database as the program runs scripts
// (batches at "Go" lines, command lines) and prints the execution log.
#include "commands.h"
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
    bool haveDb = false, haveLog = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--db") || a == QLatin1String("--log")) {
            if (i + 1 >= args.size())
                return usageError(self);
            (a == QLatin1String("--db") ? connection : logFile) = args[++i];
            (a == QLatin1String("--db") ? haveDb : haveLog) = true;
        } else if (a.startsWith(QLatin1String("--")) || !script.isEmpty()) {
            return usageError(self);
        } else {
            script = a;
        }
    }
    if (!haveDb || connection.trimmed().isEmpty() || script.isEmpty() || (haveLog && logFile.isEmpty()))
        return usageError(self);

    QTextStream err(stderr);
    QString sql;
    try {
        if (!QFileInfo(script).isFile()) {
            err << "zemra-cli exec: " << script << ": no such file." << Qt::endl;
            return ExitFailure;
        }
        sql = db::ReadTextFile(script);
    } catch (const db::EDbError &e) {
        err << "zemra-cli exec: " << script << ": " << e.Message() << Qt::endl;
        return ExitFailure;
    }

    const QString cs = WithEnvironmentPassword(connection);
    std::unique_ptr<TZemra_SQLServer> d = TZemra_SQLServer::CreateFromConnectionString(cs);
    bool ok = false;
    QString failure;
    try {
        ok = d->DoSQL(sql);
        if (!ok)
            failure = QStringLiteral("the script was stopped by a command line.");
    } catch (const db::EDbError &e) {
        failure = e.Message();
    } catch (const EZemra_Error &e) {
        failure = e.Message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    d->CloseConnection();

    // The log is the record of what was sent: printed as it stands.
    const QString log = d->SQLSaver().Text();
    if (haveLog) {
        try {
            db::WriteTextFile(logFile, log, db::TextEncoding::Utf8, false);
        } catch (const db::EDbError &e) {
            err << "zemra-cli exec: " << logFile << ": " << e.Message() << Qt::endl;
            return ExitFailure;
        }
    } else {
        const QByteArray bytes = log.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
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
