// The standalone test server zemra-tds-server as a child process of a
// test: it listens on a port of its own choice and writes its trace to
// standard error.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zemra::cli::test {

class TdsServerProcess
{
public:
    ~TdsServerProcess() { Stop(); }

    // Starts the server with AArgs, APassword as its login's password; false
    // (AError says why) when it does not tell where it listens.
    bool Start(const QStringList &AArgs, const QString &APassword, QString &AError)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEMRA_TDS_PASSWORD"), APassword);
        FProcess.setProcessEnvironment(env);
        FProcess.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra-tds-server"), AArgs);
        if (!FProcess.waitForStarted(10000)) {
            AError = QStringLiteral("zemra-tds-server did not start: ") + FProcess.errorString();
            return false;
        }
        while (!FProcess.canReadLine() && FProcess.waitForReadyRead(10000)) {
        }
        const QString first = QString::fromUtf8(FProcess.readLine()).trimmed();
        if (!first.startsWith(QLatin1String("listening on 127.0.0.1:"))) {
            AError = QStringLiteral("zemra-tds-server said: ") + first;
            return false;
        }
        FPort = first.section(u':', -1);
        return true;
    }

    QString Port() const { return FPort; }
    // For its trace: readAllStandardError, waitForReadyRead.
    QProcess &Process() { return FProcess; }

    // Ends the server; its exit code, -1 when it did not end by itself in time.
    int Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished();
            return -1;
        }
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

private:
    QProcess FProcess;
    QString FPort;
};

} // namespace zemra::cli::test
