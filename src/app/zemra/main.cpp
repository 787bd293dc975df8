// zemra: the desktop program.
#include "catalog/auxiliary.h"
#include "ui/commandline.h"
#include "ui/zemra_main.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    using namespace zemra::ui;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zemra"));
    QApplication::setApplicationVersion(QStringLiteral(ZEMRA_VERSION_TEXT));
    // Statements that follow the base's server version find the base
    // through the viewer.
    zemra::catalog::InstallBaseDatabaseLookup();

    const TZemra_CommandLine cmd = TZemra_CommandLine::parse(app.arguments().mid(1));
    TZemra_Main window(cmd.developerMode);
    window.setLogFileName(cmd.logFileName);
    window.show();
    // Load once the event loop runs, so that the window is up and the boxes
    // of a failed load have a parent on screen.
    QTimer::singleShot(0, &window, [&window, files = cmd.snapshotFiles] {
        window.loadSnapshotFiles(files);
    });
    return app.exec();
}
