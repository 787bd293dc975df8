// Running zemra-cli from the tests: with standard input closed, or on a
// pseudo-terminal that answers the first "[y/N] " question.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemra::cli::test {

struct CliRun
{
    int Exit = -1;
    QString Out;
    QString Err;
};

inline CliRun RunCli(const QStringList &AArgs, const QString &APassword)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEMRA_PASSWORD"), APassword);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra-cli"), AArgs);
    CliRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// What the terminal showed (line ends as LF); AExit -1 when the program did
// not finish in time. ZEMRA_PASSWORD is passed on from this process.
inline QString RunCliOnTerminal(const QStringList &AArgs, const QByteArray &AAnswer, int &AExit)
{
    AExit = -1;
    QList<QByteArray> argv{QByteArrayLiteral(ZEMRA_BIN_DIR "/zemra-cli")};
    for (const QString &a : AArgs)
        argv << a.toLocal8Bit();
    std::vector<char *> cargv;
    for (QByteArray &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return QString();
    if (pid == 0) {
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    QByteArray shown;
    bool answered = false;
    for (int idle = 0; idle < 600;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        char buf[4096];
        const ssize_t got = read(master, buf, sizeof buf);
        if (got <= 0)
            break;
        shown.append(buf, got);
        if (!answered && shown.endsWith("[y/N] ")) {
            const QByteArray line = AAnswer + '\n';
            if (write(master, line.constData(), size_t(line.size())) != line.size())
                break;
            answered = true;
        }
    }
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 100 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
        usleep(50000);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (done == pid && WIFEXITED(status)) {
        AExit = WEXITSTATUS(status);
    }
    close(master);
    return QString::fromUtf8(shown).remove(u'\r');
}

} // namespace zemra::cli::test
