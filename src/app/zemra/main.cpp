// zemra: the desktop program.
#include "ui/commandline.h"
#include "ui/project/projectcommands.h"
#include "ui/screenshot.h"
#include "ui/windowsettings.h"
#include "ui/zemra_main.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Starts the desktop program, from the command line to the running event loop. Help, version and
// argument errors are answered on the terminal first, since they need no display. The platform is
// settled next: a screenshot run goes offscreen by default, and other runs test that a display is
// there before QApplication is built. After that the window either takes the screenshot and the
// program ends, or it is shown and the named sources are loaded from inside the event loop.
void print(FILE *to, const QString &text)
{
    // No newline is added, so the text has to bring its own.
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), to);
}

// Whether an X display named like ":0", "unix:0" or "host:0.0" answers.
bool displayReachable(const QByteArray &display)
{
    // The last colon divides host from number, so a host that contains colons itself stays whole.
    const int colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = display.left(colon);
    // For "host:0.0" the part after the colon is "0.0" and its first field gives 0; the screen
    // number plays no part in connecting.
    const int number = display.mid(colon + 1).split('.').value(0).toInt();
    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // On Linux a local X server can listen on an abstract socket, a file socket or both, so
        // either answer is enough.
        for (bool abstract : {true, false}) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0)
                return false;
            // The zero fill supplies the leading null byte that marks an abstract name.
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const int offset = abstract ? 1 : 0;
            std::memcpy(a.sun_path + offset, path.constData(), size_t(path.size()));
            // Every byte within the length belongs to an abstract name, so passing the size of the
            // whole structure would name another socket. For ":0" the path has 17 characters, and
            // the length is the offset of sun_path plus 1 plus 17.
            const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
            const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), len) == 0;
            ::close(fd);
            if (ok)
                return true;
        }
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    // TCP displays listen from port 6000 upwards, so "host:1" is tried on port 6001.
    const QByteArray port = QByteArray::number(6000 + number);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &res) != 0)
        return false;
    bool ok = false;
    // A host may have several addresses; the first that accepts ends the loop through ok.
    for (addrinfo *p = res; p && !ok; p = p->ai_next) {
        const int fd = socket(p->ai_family, p->ai_socktype, p->ai_protocol);
        if (fd < 0)
            continue;
        ok = ::connect(fd, p->ai_addr, p->ai_addrlen) == 0;
        ::close(fd);
    }
    freeaddrinfo(res);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace zemra::ui;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TZemra_CommandLine cmd = TZemra_CommandLine::parse(args);
    if (cmd.help) {
        print(stdout, TZemra_CommandLine::HelpText());
        return 0;
    }
    if (cmd.version) {
        print(stdout, QStringLiteral("zemra %1\n").arg(QStringLiteral(ZEMRA_VERSION_TEXT)));
        return 0;
    }
    if (!cmd.error.isEmpty()) {
        print(stderr, QStringLiteral("zemra: %1 See zemra --help.\n").arg(cmd.error));
        return 1;
    }
    const bool screenshot = !cmd.screenshotFile.isEmpty();
    // This has to happen before QApplication is constructed, which reads the variable. A platform
    // set by the user wins, and once the variable is set the display tests below are skipped.
    if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Without a display the toolkit would abort; say so instead.
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            print(stderr, QStringLiteral("zemra: no display (DISPLAY and WAYLAND_DISPLAY are unset).\n"));
            return 1;
        }
        // The X display is probed only when no Wayland display is named.
        if (!display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !displayReachable(display)) {
            print(stderr, QStringLiteral("zemra: cannot reach the display \"%1\".\n")
                              .arg(QString::fromLocal8Bit(display)));
            return 1;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zemra"));
    QApplication::setApplicationVersion(QStringLiteral(ZEMRA_VERSION_TEXT));

    TZemra_Main window(cmd.developerMode);
    window.setLogFileName(cmd.logFileName);
    if (screenshot) {
        QString error;
        const int rc = TakeScreenshot(window, cmd, error);
        if (rc != 0)
            print(stderr, QStringLiteral("zemra: %1\n").arg(error));
        return rc;
    }
    // Only a normal run keeps the window's state; a screenshot is the same
    // whatever the user left.
    window.setWindowSettings(std::make_unique<zemra::ui::TZemra_WindowSettings>());
    window.show();
    // Load once the event loop runs, so that the window is up and the boxes
    // of a failed load have a parent on screen.
    QTimer::singleShot(0, &window, [&window, sources = cmd.sources] {
        for (const TZemra_Source &s : sources) {
            // The project test comes first, so a source that passes it is opened as a project
            // whatever its isDatabase says.
            if (IsProjectFile(s))
                window.projectCommands()->openProject(s.text);
            else if (s.isDatabase)
                window.loadDatabaseFrom(s.text);
            else
                window.loadSnapshotFile(s.text);
        }
    });
    return app.exec();
}
