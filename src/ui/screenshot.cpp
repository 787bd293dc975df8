// The --screenshot run of the desktop program.
#include "ui/screenshot.h"

#include "ui/prompter.h"
#include "ui/project/projectcommands.h"
#include "ui/windowsettings.h"
#include "ui/zemra_main.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QThread>

#include <cstdio>

namespace zemra::ui {

namespace {

// Boxes go to standard error; questions take their default answer.
class TConsolePrompter : public TZemra_Prompter
{
public:
    explicit TConsolePrompter(QStringList &AErrors) : FErrors(AErrors) {}
    void showMessage(QWidget *, const QString &text) override { say(text); }
    // Errors are said once, by the caller, as the reason of the exit.
    void showError(QWidget *, const QString &text) override { FErrors << text; }
    bool confirm(QWidget *, const QString &text, bool defaultYes) override
    {
        say(text + (defaultYes ? QStringLiteral(" Yes") : QStringLiteral(" No")));
        return defaultYes;
    }
    QString openFileName(QWidget *, const TZemra_FileDialogOptions &) override { return QString(); }
    QString saveFileName(QWidget *, const TZemra_FileDialogOptions &) override { return QString(); }

private:
    static void say(const QString &text)
    {
        const QByteArray b = (QStringLiteral("zemra: ") + text + u'\n').toLocal8Bit();
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    }
    QStringList &FErrors;
};

} // namespace

int TakeScreenshot(TZemra_Main &AWindow, const TZemra_CommandLine &ACommandLine, QString &error)
{
    QStringList errors;
    AWindow.setPrompter(std::make_unique<TConsolePrompter>(errors));
    AWindow.setMaximizeOnFirstShow(false);
    // The same picture whatever state the user's window was left in.
    AWindow.setWindowSettings(nullptr);
    // The size asked for, also below the size a user's window keeps.
    AWindow.setMinimumSize(0, 0);
    AWindow.resize(ACommandLine.screenshotSize);
    AWindow.show();
    QCoreApplication::processEvents();
    for (const TZemra_Source &s : ACommandLine.sources) {
        const bool ok = IsProjectFile(s)                 ? AWindow.projectCommands()->openProject(s.text)
                        : s.isDatabase ? AWindow.loadDatabaseFrom(s.text)
                                       : AWindow.loadSnapshotFile(s.text);
        if (!ok) {
            error = errors.isEmpty() ? QStringLiteral("\"%1\" was not loaded.").arg(s.text) : errors.last();
            return 1;
        }
    }
    if (!ACommandLine.focusName.isEmpty() && !AWindow.focusObject(ACommandLine.focusName)) {
        error = QStringLiteral("No object \"%1\" at the top level of the grid.").arg(ACommandLine.focusName);
        return 1;
    }
    // Every part of the window gets its turn: the SQL display and whatever
    // other panels wait for.
    QDeadlineTimer deadline(30000);
    QCoreApplication::processEvents();
    while (!AWindow.screenshotReady()) {
        if (deadline.hasExpired()) {
            error = QStringLiteral("The window did not get ready within 30 seconds.");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    QCoreApplication::processEvents();
    const QPixmap picture = AWindow.grab();
    QImageWriter writer(ACommandLine.screenshotFile, "png");
    if (!writer.write(picture.toImage())) {
        error = QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(ACommandLine.screenshotFile),
                                                             writer.errorString());
        return 1;
    }
    return 0;
}

} // namespace zemra::ui
