// zemra-cli snapshot: reads a live database as Load Database does and saves
// its tree as a snapshot file.
#include "commands.h"
#include "sources.h"

#include "catalog/driver.h"
#include "db/sqlsaver.h"
#include "db/textfile.h"
#include "model/baseitem.h"
#include "model/database.h"

#include <QIODevice>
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
        QString error;
        if (a == QLatin1String("--fixups"))
            fixUps = true;
        else if (a != QLatin1String("--db") && a != QLatin1String("-o"))
            return usageError(self, QStringLiteral("unknown argument \"%1\"").arg(a));
        else if (!TakeValue(args, i, a == QLatin1String("--db") ? connection : out, error))
            return usageError(self, error);
    }
    if (connection.isEmpty() || out.isEmpty())
        return usageError(self);

    QTextStream err(stderr);
    // An output that can not be created is known before the server is asked.
    db::OutputFile file(out);
    QString error;
    if (!file.Open(&error)) {
        err << "zemra-cli snapshot: cannot create \"" << out << "\": " << error << Qt::endl;
        return ExitFailure;
    }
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
        // A regular OUT is replaced only when complete.
        d->SaveToStream(file.Device());
    } catch (const EZemra_Error &) {
        err << "zemra-cli snapshot: cannot write \"" << out << "\": " << file.Device().errorString() << Qt::endl;
        return ExitFailure;
    }
    if (!file.Commit(&error)) {
        err << "zemra-cli snapshot: cannot write \"" << out << "\": " << error << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
