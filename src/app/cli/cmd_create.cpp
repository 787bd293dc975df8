// zemra-cli create: creates the database that a connection string names on
// its server and fills it from a snapshot or a live database, as Create
// Database of the window does; an existing database is refused.
#include "commands.h"
#include "loglines.h"
#include "output.h"
#include "sources.h"

#include "db/dberror.h"
#include "db/sqlsaver.h"
#include "model/database.h"
#include "update/logmessages.h"
#include "update/makedatabase.h"

#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

using namespace zemra::model;

// The source is loaded completely before MakeOn turns to the target, so a source that can not be
// read creates nothing. Afterwards the log is printed first and the outcome second, whether the
// creation worked or not.
int cmdCreate(const QStringList &AArgs)
{
    const Command &self = *findCommand(QStringLiteral("create"));
    QStringList args = AArgs;
    QString error;
    if (!ResolveConnectionReferences(args, error)) {
        WriteErr(QStringLiteral("zemra-cli create: ") + error + u'\n');
        return ExitFailure;
    }
    // The order is fixed: --db, the target's connection string, then the source. The shortest
    // valid call has three arguments, with a snapshot as the source.
    if (args.size() < 3 || args[0] != QLatin1String("--db") || args[1].trimmed().isEmpty())
        return usageError(self);
    const QString target = WithEnvironmentPassword(args[1]);
    int i = 2;
    Source source;
    // TakeSource leaves i on the last argument it used, so i + 1 must be the count. For "--db T
    // --db S" it starts at 2, ends at 3, and 3 + 1 equals 4; one more argument would be refused.
    if (!TakeSource(args, i, source, error) || i + 1 != args.size())
        return usageError(self);
    const QString database =
        TZemra_SQLServer::GetConnectionStringPart(QStringLiteral("Initial Catalog="), target).trimmed();
    // Reported as a usage error, since the connection string itself has to change.
    if (database.isEmpty()) {
        WriteErr(QStringLiteral("zemra-cli create: the connection string names no database (Initial Catalog).\n"));
        return ExitUsage;
    }
    // Target and source may be on different servers with different passwords, so both are removed.
    // A snapshot source is a file name and has none.
    auto mask = [&](QString AText) {
        AText = WithoutPassword(AText, target);
        if (source.IsDatabase)
            AText = WithoutPassword(AText, WithEnvironmentPassword(source.Text));
        return AText;
    };

    std::unique_ptr<TZemra_Database> loaded = LoadSource(source, error);
    if (!loaded) {
        WriteErr(QStringLiteral("zemra-cli create: ") + mask(error) + u'\n');
        return ExitFailure;
    }
    // Borrowed from loaded, which must stay alive until the log has been read below.
    auto *tree = dynamic_cast<TZemra_SQLServer *>(loaded.get());
    if (!tree) {
        WriteErr(QStringLiteral("zemra-cli create: ") + source.Label()
                            + QStringLiteral(": holds no SQL Server database.\n"));
        return ExitFailure;
    }
    // Drops whatever loading the source recorded, so that the log printed later is that of the
    // creation.
    tree->SQLSaver().Clear();

    update::TZemra_UpdateCallbacks callbacks;
    // Captures by reference; tree and mask both outlive the MakeOn call that uses the callback.
    callbacks.ShowMessage = [&](const QString &AMessage) {
        WriteErr(QStringLiteral("zemra-cli create: ") + mask(update::MakeMessageText(*tree, AMessage)) + u'\n');
    };
    bool ok = false;
    QString failure;
    try {
        // An exception is kept as text instead of ending the command, because the log of what ran
        // before it still has to be written. ok then stays false.
        ok = update::MakeOn(*tree, target, callbacks);
    } catch (const std::exception &e) {
        failure = db::ErrorText(e);
    }
    // A log that can not be written is a failure, whatever the server did.
    QString writeError;
    const bool written = WriteOut(mask(tree->SQLSaver().Text()).toUtf8(), writeError);
    if (!written)
        WriteErr(QStringLiteral("zemra-cli create: cannot write the output: ") + writeError + u'\n');
    // The outcome, then the log's error and message records.
    const QString lines = mask(LogLines(tree->SQLSaver()));
    if (ok)
        WriteErr(QStringLiteral("Database \"") + database + QStringLiteral("\" created successfully.\n") + lines);
    else if (!lines.isEmpty())
        WriteErr(update::Zemra_SomeErrorOccurred + u'\n' + lines);
    if (!failure.isEmpty())
        WriteErr(QStringLiteral("zemra-cli create: ") + mask(failure) + u'\n');
    // A created database with an unwritten log gives a failure code, although the success message
    // was shown.
    return ok && written ? ExitOk : ExitFailure;
}

} // namespace zemra::cli
