// zemra-cli tree and compare when standard output cannot take the text: a
// failure with a message, never exit code 0.
#include "support/clirun.h"

#include "model/schematrees.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zemra::model;
using namespace zemra::cli::test;
using namespace zemra::testsupport;

class TestOutput : public QObject
{
    Q_OBJECT
private slots:
    void fullOutput_isAFailure_data();
    void fullOutput_isAFailure();
};

// BASE stands for a snapshot path that is known only once the test has made its folder; the test
// puts the path in its place.
void TestOutput::fullOutput_isAFailure_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("tree") << QStringList{QStringLiteral("tree"), QStringLiteral("BASE")}
                          << QStringLiteral("zemra-cli tree: cannot write the output: No space left on device\n");
    QTest::newRow("compare") << QStringList{QStringLiteral("compare"), QStringLiteral("BASE"), QStringLiteral("BASE")}
                             << QStringLiteral("zemra-cli compare: cannot write the output: No space left on device\n");
}

void TestOutput::fullOutput_isAFailure()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    // Linux fails each write to this device with "No space left on device", the text the rows
    // expect. Systems without it skip the test.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto base = NewDatabase(QStringLiteral("Shop"));
    AddTable(base.get(), QStringLiteral("Orders"), {QStringLiteral("Id")}, QStringLiteral("PK_Orders"));
    const QString file = dir.filePath(QStringLiteral("base.zmx"));
    base->SaveToFile(file);
    // QFETCH made a local copy, so the row itself is not changed. The compare row gets the same
    // file twice, so no difference between the trees can account for the exit code.
    args.replaceInStrings(QStringLiteral("BASE"), file);

    CliOptions full;
    full.OutputFile = QStringLiteral("/dev/full");
    const CliRun r = RunCli(args, full);
    QCOMPARE(r.Err, message);
    // The run fails although the snapshot was read without trouble: lost output alone has to give
    // 1.
    QCOMPARE(r.Exit, 1);
}

QTEST_GUILESS_MAIN(TestOutput)
#include "tst_output.moc"
