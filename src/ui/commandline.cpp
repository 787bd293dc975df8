/*
 * Turns the argument list into one TZemra_CommandLine value in a single pass from left to right.
 * Each argument is tried against the known options in turn, and what none of them takes becomes a
 * source, so the sources keep the order in which they were typed. Options with a value also
 * consume the argument after them. Problems don't stop the pass: the first message stays in the
 * result's error and later ones are dropped, so a caller has to look at error before using the
 * rest.
 */
#include "ui/commandline.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zemra::ui {

// The prefix counts in either letter case, so "F:run.log" names a log file too and never reaches
// the sources.
static bool isLogFileArgument(const QString &arg)
{
    return arg.startsWith(QLatin1String("f:"), Qt::CaseInsensitive);
}

// Judges by the ending of the text alone, without touching the disk. A connection string is never
// a project, whatever it ends in.
bool IsProjectFile(const TZemra_Source &source)
{
    return !source.isDatabase && source.text.endsWith(QLatin1String(".zmxproj"), Qt::CaseInsensitive);
}

QString TZemra_CommandLine::HelpText()
{
    return QStringLiteral(
        "Usage: zemra [QRV] [f:LOGFILE] [SOURCE...|PROJECT.zmxproj]\n"
        "       zemra --screenshot FILE.png [--size WxH] [--focus OWNER.NAME] SOURCE...\n"
        "\n"
        "Opens the database updater window and loads the sources in order: the\n"
        "first becomes the base, every later one a current database.\n"
        "\n"
        "  SOURCE               a snapshot file (.zmx), or --db CONNECTION-STRING\n"
        "                       for a database read from its server\n"
        "  PROJECT.zmxproj      a comparison project: its sources, filter, marks\n"
        "                       and pin\n"
        "  QRV                  (first argument) developer mode\n"
        "  f:LOGFILE            appends every logged statement to LOGFILE\n"
        "  --screenshot FILE    loads the sources, renders the window offscreen\n"
        "                       into the PNG file FILE and exits\n"
        "  --size WxH           size of the screenshot (default 1280x800)\n"
        "  --focus OWNER.NAME   focuses and expands that object's row first\n"
        "  --help               prints this text\n"
        "  --version            prints the program's version\n");
}

TZemra_CommandLine TZemra_CommandLine::parse(const QStringList &args)
{
    TZemra_CommandLine r;
    bool logSeen = false;
    // On success this moves the caller's i onto the value, so that the loop's own increment steps
    // past it: for "--size 800x600" at i = 0, i becomes 1 here and the loop goes on at 2. An empty
    // answer means that no value was there and an error is already set.
    auto needValue = [&](qsizetype &i, const QString &option) -> QString {
        if (i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
            if (r.error.isEmpty())
                r.error = QStringLiteral("%1 needs a value.").arg(option);
            return QString();
        }
        return args.at(++i);
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Tested by position as well as text: a later "QRV" is taken as a file name.
        if (i == 0 && arg == QLatin1String("QRV")) {
            r.developerMode = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            r.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            r.version = true;
            continue;
        }
        if (arg == QLatin1String("--screenshot")) {
            const QString v = needValue(i, arg);
            if (!v.isEmpty())
                r.screenshotFile = QFileInfo(v).absoluteFilePath();
            continue;
        }
        if (arg == QLatin1String("--size")) {
            const QString v = needValue(i, arg);
            // Two to five digits a side: "800x600" gives 800 by 600, while "9x600" is refused.
            static const QRegularExpression re(QStringLiteral("^(\\d{2,5})[xX](\\d{2,5})$"));
            const QRegularExpressionMatch m = re.match(v);
            if (m.hasMatch())
                r.screenshotSize = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            else if (!v.isEmpty() && r.error.isEmpty())
                r.error = QStringLiteral("--size wants WIDTHxHEIGHT, not \"%1\".").arg(v);
            continue;
        }
        if (arg == QLatin1String("--focus")) {
            r.focusName = needValue(i, arg);
            continue;
        }
        if (arg == QLatin1String("--db")) {
            const QString v = needValue(i, arg);
            if (!v.isEmpty())
                r.sources << TZemra_Source{true, v};
            continue;
        }
        if (isLogFileArgument(arg)) {
            // Only the first one counts. The name keeps its letter case:
            // file names are case-sensitive here.
            if (!logSeen) {
                // Set before the name is looked at, so a bare "f:" also makes later ones count for
                // nothing.
                logSeen = true;
                const QString name = arg.mid(2);
                if (!name.isEmpty())
                    r.logFileName = QFileInfo(name).absoluteFilePath();
            }
            continue;
        }
        if (arg.startsWith(QLatin1String("--")) && r.error.isEmpty()) {
            r.error = QStringLiteral("Unknown option \"%1\".").arg(arg);
            continue;
        }
        r.snapshotFiles << arg;
        r.sources << TZemra_Source{false, arg};
    }
    // This has to wait for the end of the pass, since --screenshot may follow the options that
    // depend on it.
    if ((!r.focusName.isEmpty() || r.screenshotSize != QSize(1280, 800)) && r.screenshotFile.isEmpty()
        && r.error.isEmpty())
        r.error = QStringLiteral("--size and --focus go with --screenshot.");
    return r;
}

} // namespace zemra::ui
