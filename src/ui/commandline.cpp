#include "ui/commandline.h"

#include <QFileInfo>

namespace zemra::ui {

static bool isLogFileArgument(const QString &arg)
{
    return arg.startsWith(QLatin1String("f:"), Qt::CaseInsensitive);
}

TZemra_CommandLine TZemra_CommandLine::parse(const QStringList &args)
{
    TZemra_CommandLine r;
    bool logSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (i == 0 && arg == QLatin1String("QRV")) {
            r.developerMode = true;
            continue;
        }
        if (isLogFileArgument(arg)) {
            // Only the first one counts. The name keeps its letter case:
            // file names are case-sensitive here.
            if (!logSeen) {
                logSeen = true;
                const QString name = arg.mid(2);
                if (!name.isEmpty())
                    r.logFileName = QFileInfo(name).absoluteFilePath();
            }
            continue;
        }
        r.snapshotFiles << arg;
    }
    return r;
}

} // namespace zemra::ui
