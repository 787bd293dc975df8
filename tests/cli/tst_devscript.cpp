// ./dev run: standard output carries only the program's output; the
// build's progress goes to standard error. The build tool and the program
// are stand-ins in a scratch folder, so no real build runs.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestDevScript : public QObject
{
    Q_OBJECT

    static bool WriteScript(const QString &APath, const QByteArray &AText)
    {
        QFile f(APath);
        if (!f.open(QIODevice::WriteOnly) || f.write(AText) != AText.size())
            return false;
        f.close();
        return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private slots:
    void runKeepsStandardOutputForTheProgram()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath("build/bin")) && QDir().mkpath(dir.filePath("tools")));
        QFile cache(dir.filePath("build/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        // A build tool that talks on standard output, as ninja does.
        QVERIFY(WriteScript(dir.filePath("tools/cmake"), "#!/bin/sh\necho '[1/2] Building CXX object x.o'\n"
                                                         "echo '[2/2] Linking CXX executable zemra-cli'\n"));
        QVERIFY(WriteScript(dir.filePath("build/bin/zemra-cli"), "#!/bin/sh\necho \"program: $*\"\n"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("ZEMRA_BUILD_DIR"), dir.filePath("build"));
        env.insert(QStringLiteral("PATH"), dir.filePath("tools") + u':' + env.value(QStringLiteral("PATH")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(ZEMRA_SOURCE_DIR "/dev"), QStringLiteral("run"),
                                         QStringLiteral("some.zmx")});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("program: tree some.zmx\n"));
        QVERIFY2(err.contains("[2/2] Linking CXX executable zemra-cli"), err.constData());
    }
};

QTEST_GUILESS_MAIN(TestDevScript)
#include "tst_devscript.moc"
