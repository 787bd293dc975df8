// zemra-cli snapshot: reads a live database as Load Database does and saves
// its tree as a snapshot file.
#include "commands.h"
#include "sources.h"

#include "catalog/driver.h"
#include "db/sqlsaver.h"
#include "model/database.h"

#include <QTextStream>

namespace zemra::cli {

using namespace zemra::model;

int cmdSnapshot(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("snapshot"));
    QString connection, out;
    bool fixUps = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--fixups"))
            fixUps = true;
        else if ((a == QLatin1String("--db") || a == QLatin1String("-o")) && i + 1 < args.size())
            (a == QLatin1String("--db") ? connection : out) = args[++i];
        else
            return usageError(self);
    }
    if (connection.trimmed().isEmpty() || out.isEmpty())
        return usageError(self);

    QTextStream err(stderr);
    QString error;
    std::unique_ptr<TZemra_SQLServer> d = ReadDatabase(connection, error, fixUps);
    if (!d) {
        err << "zemra-cli snapshot: " << error << Qt::endl;
        return ExitFailure;
    }
    // What the fix-ups did to the database, from its execution log.
    if (fixUps) {
        QStringList fixes;
        for (const QString &f : catalog::FixUpStatements())
            fixes << f.trimmed();
        for (int i = 0; i < d->SQLSaver().Count(); ++i) {
            const QString text = d->SQLSaver().Items(i)->CommandText().trimmed();
            if (fixes.contains(text))
                err << "zemra-cli snapshot: fix-up run: " << text << Qt::endl;
        }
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
