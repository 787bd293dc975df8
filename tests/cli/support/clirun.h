// Running zemra-cli from the tests: with standard input closed, into a pipe
// nobody reads, or on a pseudo-terminal that answers the first "[y/N] "
// question. Every test that runs the program goes through these.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemra::cli::test {

inline QString CliProgram() { return QStringLiteral(ZEMRA_BIN_DIR "/zemra-cli"); }

struct CliRun
{
    int Exit = -1; // -1: did not start, did not finish in time, or died of a signal
    QString Out;
    QString Err;
    QByteArray OutBytes;
    QByteArray ErrBytes;
};

struct CliOptions
{
    // ZEMRA_PASSWORD of the run; without one the variable is removed.
    std::optional<QString> Password;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    QString WorkingDirectory;
    // When set, standard output goes to this file instead of Out.
    QString OutputFile;
    int TimeoutMs = 120000;
};

// Runs zemra-cli with standard input closed. A missing program gives
// Exit -1 and the reason in Err.
inline CliRun RunCli(const QStringList &AArgs, const CliOptions &AOptions = {})
{
    QProcess p;
    QProcessEnvironment env = AOptions.Env;
    if (AOptions.Password)
        env.insert(QStringLiteral("ZEMRA_PASSWORD"), *AOptions.Password);
    else
        env.remove(QStringLiteral("ZEMRA_PASSWORD"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!AOptions.WorkingDirectory.isEmpty())
        p.setWorkingDirectory(AOptions.WorkingDirectory);
    if (!AOptions.OutputFile.isEmpty())
        p.setStandardOutputFile(AOptions.OutputFile);
    p.start(CliProgram(), AArgs);
    CliRun r;
    if (!p.waitForStarted(10000)) {
        r.Err = QStringLiteral("zemra-cli did not start: ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(AOptions.TimeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("zemra-cli did not finish in time");
        return r;
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.OutBytes = p.readAllStandardOutput();
    r.ErrBytes = p.readAllStandardError();
    r.Out = QString::fromUtf8(r.OutBytes);
    r.Err = QString::fromUtf8(r.ErrBytes);
    return r;
}

inline CliRun RunCli(const QStringList &AArgs, const QString &APassword)
{
    CliOptions o;
    o.Password = APassword;
    return RunCli(AArgs, o);
}

// The program and its arguments as execv takes them.
class CliArgv
{
public:
    explicit CliArgv(const QStringList &AArgs)
    {
        FBytes << CliProgram().toLocal8Bit();
        for (const QString &a : AArgs)
            FBytes << a.toLocal8Bit();
        for (QByteArray &a : FBytes)
            FPointers.push_back(a.data());
        FPointers.push_back(nullptr);
    }
    const char *Program() const { return FPointers[0]; }
    char *const *Data() const { return FPointers.data(); }

private:
    QList<QByteArray> FBytes;
    std::vector<char *> FPointers;
};

// Times and durations in a log vary from run to run: they read "Time: T,"
// and "0:00:00.000".
inline QString MaskedTimes(QString AText)
{
    static const QRegularExpression time(QStringLiteral("Time: [^,]+,"));
    static const QRegularExpression duration(QStringLiteral("\\d+:\\d\\d:\\d\\d\\.\\d\\d\\d"));
    AText.replace(time, QStringLiteral("Time: T,"));
    AText.replace(duration, QStringLiteral("0:00:00.000"));
    return AText;
}

// Runs zemra-cli with its standard output a pipe whose reading end is
// already closed. -1 as exit when it died of a signal.
inline CliRun RunCliIntoClosedPipe(const QStringList &AArgs)
{
    CliRun r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return r;
    close(out[0]);
    CliArgv argv(AArgs);
    const pid_t pid = fork();
    if (pid == 0) {
        // The test runner may ignore SIGPIPE; the program must not rely on it.
        signal(SIGPIPE, SIG_DFL);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(err[0]);
        execv(argv.Program(), argv.Data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    QByteArray text;
    char buf[4096];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0)
        text.append(buf, n);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ErrBytes = text;
    r.Err = QString::fromUtf8(text);
    return r;
}

// What the terminal showed (line ends as LF); AExit -1 when the program did
// not finish in time. ZEMRA_PASSWORD is passed on from this process.
inline QString RunCliOnTerminal(const QStringList &AArgs, const QByteArray &AAnswer, int &AExit)
{
    AExit = -1;
    CliArgv argv(AArgs);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return QString();
    if (pid == 0) {
        execv(argv.Program(), argv.Data());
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
