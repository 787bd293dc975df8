// zemra-cli report: loads up to eleven sources into the viewer (the first as
// the base) and writes the comparison as one self-contained HTML file.
#include "commands.h"
#include "dropatexit.h"
#include "projectsources.h"
#include "sources.h"

#include "db/dberror.h"
#include "report/htmlreport.h"
#include "viewer/viewerinfo.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTextStream>

namespace zemra::cli {

namespace {

// Parses the arguments into a list of sources, loads them one after another into a single viewer,
// and has SaveHtmlReport write the page from that viewer. The sources come either from the command
// line or from one project file, not from both. Wrong arguments end in usageError, while load and
// write failures go through fail, so the two give different exit codes.
int fail(const QString &message)
{
    QTextStream(stderr) << "zemra-cli report: " << message << Qt::endl;
    return ExitFailure;
}

} // namespace

int cmdReport(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("report"));
    QList<Source> sources;
    QString out, title, projectFile;
    bool haveTitle = false;
    for (int i = 0; i < args.size(); ++i) {
        Source source;
        QString error;
        if (args[i] == QLatin1String("-o")) {
            if (!out.isEmpty() || i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError(self);
            out = args[++i];
        } else if (args[i] == QLatin1String("--title")) {
            // An empty title is a legal value, so a flag and not the text itself detects a second
            // --title.
            if (haveTitle || i + 1 >= args.size())
                return usageError(self);
            title = args[++i];
            haveTitle = true;
        } else if (args[i] == QLatin1String("--project")) {
            QString error;
            if (!projectFile.isEmpty() || !TakeValue(args, i, projectFile, error))
                return usageError(self);
        } else if ((args[i].startsWith(QLatin1String("--")) && args[i] != QLatin1String("--db"))
                   || !TakeSource(args, i, source, error)) {
            return usageError(self);
        } else {
            sources << source;
        }
    }
    if (!projectFile.isEmpty()) {
        QString error;
        if (!sources.isEmpty())
            return usageError(self);
        if (!ProjectSources(projectFile, sources, error))
            return fail(error);
    }
    // Checked after both ways of filling the list, so a project with a single source is refused
    // too. The + 1 is the base, which does not count against the viewer's limit.
    if (out.isEmpty() || sources.size() < 2 || sources.size() > viewer::ViewerInfo_MaxDatabaseCount + 1)
        return usageError(self);

    auto viewerOwned = std::make_unique<viewer::TZemra_ViewerInfo>();
    // Declared after viewerOwned, so it runs first on every return below and takes the viewer out
    // before the pointer's own destructor would free it.
    const auto drop = qScopeGuard([&] { DropAtExit(std::move(viewerOwned)); });
    viewer::TZemra_ViewerInfo &viewer = *viewerOwned;
    for (const Source &s : sources) {
        QString error;
        if (!LoadSourceInto(viewer, s, error))
            return fail(error);
    }

    report::HtmlReportOptions options;
    // A blank title leaves the default of options.Title in place; any other text is passed on
    // untrimmed.
    if (haveTitle && !title.trimmed().isEmpty())
        options.Title = title;
    options.Subtitle = QLatin1String("Written by zemra-cli ") + QLatin1String(ZEMRA_VERSION_TEXT) + QLatin1String(" on ")
                       + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    report::HtmlReportFigures figures;
    QString error;
    try {
        if (!report::SaveHtmlReport(viewer, out, options, figures, error))
            return fail(error);
    } catch (const std::exception &e) {
        return fail(db::ErrorText(e));
    }
    QTextStream(stdout) << out << ": " << figures.Objects << " objects, " << figures.Differing << " differing"
                        << Qt::endl;
    return ExitOk;
}

} // namespace zemra::cli
