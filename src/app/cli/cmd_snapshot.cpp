// zemra-cli snapshot: reads a live database as Load Database does and saves
// its tree as a snapshot file.
#include "commands.h"
#include "sources.h"

#include "model/baseitem.h"

#include <QTextStream>

namespace zemra::cli {

using namespace zemra::model;

int cmdSnapshot(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("snapshot"));
    QString connection, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("--db") || a == QLatin1String("-o")) && i + 1 < args.size())
            (a == QLatin1String("--db") ? connection : out) = args[++i];
        else
            return usageError(self);
    }
    if (connection.trimmed().isEmpty() || out.isEmpty())
        return usageError(self);

    QTextStream err(stderr);
    QString error;
    std::unique_ptr<TZemra_SQLServer> d = ReadDatabase(connection, error);
    if (!d) {
        err << "zemra-cli snapshot: " << error << Qt::endl;
        return ExitFailure;
    }
    try {
        // Written to a temporary file first; OUT is replaced only when complete.
        d->SaveToFile(out);
    } catch (const EZemra_Error &e) {
        err << "zemra-cli snapshot: " << e.Message() << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
