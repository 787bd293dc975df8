// zemra-cli tree and compare when standard output cannot take the text: a
// failure with a message, never exit code 0.
#include "support/trees.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zemra::model;
using namespace zemra::viewer::test;

class TestCliOutput : public QObject
{
    Q_OBJECT
private slots:
    void fullOutput_isAFailure_data();
    void fullOutput_isAFailure();
};

void TestCliOutput::fullOutput_isAFailure_data()
{
    // BASE holds the place of the snapshot's path, which is not known until the test has made its
    // temporary directory.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("tree") << QStringList{QStringLiteral("tree"), QStringLiteral("BASE")}
                          << QStringLiteral("zemra-cli tree: cannot write the output: No space left on device\n");
    QTest::newRow("compare") << QStringList{QStringLiteral("compare"), QStringLiteral("BASE"), QStringLiteral("BASE")}
                             << QStringLiteral("zemra-cli compare: cannot write the output: No space left on device\n");
}

void TestCliOutput::fullOutput_isAFailure()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY2(QFile::exists(QStringLiteral(ZEMRA_BIN_DIR "/zemra-cli")), "zemra-cli is not built");
    // /dev/full can be opened like a file but fails writes with ENOSPC, the source of "No space
    // left on device" in the expected messages.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto base = NewDatabase(QStringLiteral("Shop"));
    AddTable(base.get(), QStringLiteral("Orders"), {QStringLiteral("Id")}, QStringLiteral("PK_Orders"));
    const QString file = dir.filePath(QStringLiteral("base.zmx"));
    base->SaveToFile(file);
    // Replaces inside each argument, so the compare row gets the same path twice and compares the
    // snapshot with itself.
    args.replaceInStrings(QStringLiteral("BASE"), file);

    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra-cli"), args);
    QVERIFY(p.waitForFinished(60000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The whole error output must match, so one extra line of diagnostics fails the test too.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), message);
    QCOMPARE(p.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_clioutput.moc"
