// zemra-cli export: writes a snapshot or a live database as a folder of
// scripts, one file per object in a folder per kind.
#include "commands.h"
#include "dropatexit.h"
#include "sources.h"

#include "db/dberror.h"
#include "model/database.h"
#include "report/folderexport.h"
#include "viewer/viewerinfo.h"

#include <QScopeGuard>
#include <QTextStream>

namespace zemra::cli {

using namespace zemra::model;

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "zemra-cli export: " << message << Qt::endl;
    return ExitFailure;
}

} // namespace

int cmdExport(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("export"));
    QList<Source> sources;
    QStringList plain;
    bool force = false;
    for (int i = 0; i < args.size(); ++i) {
        Source source;
        QString error;
        if (args[i] == QLatin1String("--force")) {
            force = true;
        } else if (args[i] == QLatin1String("--db")) {
            if (!TakeSource(args, i, source, error))
                return usageError(self);
            sources << source;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usageError(self);
        } else {
            plain << args[i];
        }
    }
    // SOURCE DIR: a snapshot file and the folder, or --db and the folder.
    if (sources.isEmpty() && plain.size() == 2)
        sources << Source{false, plain.takeFirst()};
    if (sources.size() != 1 || plain.size() != 1 || plain[0].isEmpty())
        return usageError(self);
    const QString dir = plain[0];

    // As the base of a viewer, so that scripts follow its server version.
    QString error;
    auto viewerOwned = std::make_unique<viewer::TZemra_ViewerInfo>();
    const auto drop = qScopeGuard([&] { DropAtExit(std::move(viewerOwned)); });
    viewer::TZemra_ViewerInfo &viewer = *viewerOwned;
    TZemra_Database *db = LoadSourceInto(viewer, sources[0], error);
    if (!db)
        return fail(error);

    report::ExportOutcome outcome;
    try {
        const std::vector<report::ExportFile> files = report::ExportFiles(*db);
        if (!report::WriteExport(dir, files, force, outcome, error))
            return fail(error);
        QTextStream(stdout) << files.size() << " files in " << dir << ": " << outcome.Written << " written, "
                            << outcome.Unchanged << " unchanged, " << outcome.Removed << " removed" << Qt::endl;
    } catch (const std::exception &e) {
        return fail(db::ErrorText(e));
    }
    return ExitOk;
}

} // namespace zemra::cli
