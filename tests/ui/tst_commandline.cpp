// The desktop program's arguments.
#include "ui/commandline.h"

#include <QDir>
#include <QtTest>

using zemra::ui::TZemra_CommandLine;

// Checks how an argument list is split into the developer flag, the log file name and the snapshot
// files. Qt Test pairs the two slots by the _data suffix and runs parse once for each row, which
// holds the arguments and the three expected results.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data()
{
    // Names and types here must match the QFETCH lines in parse, and each row streams its values
    // in this column order.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("developer");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QStringList>("files");

    // Taken at run time, so the relative log file row holds in whichever directory the test
    // starts.
    const QString cwd = QDir::currentPath();
    QTest::newRow("none") << QStringList{} << false << QString() << QStringList{};
    QTest::newRow("files in order")
        << QStringList{"base.zmx", "ref.zmx"} << false << QString()
        << QStringList{"base.zmx", "ref.zmx"};
    QTest::newRow("QRV first") << QStringList{"QRV", "a.zmx"} << true << QString()
                               << QStringList{"a.zmx"};
    // Only the first argument is the developer word, and only in capitals.
    QTest::newRow("QRV later is a file")
        << QStringList{"a.zmx", "QRV"} << false << QString() << QStringList{"a.zmx", "QRV"};
    QTest::newRow("qrv lower case is a file")
        << QStringList{"qrv"} << false << QString() << QStringList{"qrv"};
    // The prefix is cut off, the rest keeps its case, and the argument does not count as a
    // snapshot file.
    QTest::newRow("log file absolute")
        << QStringList{"f:/tmp/Log.SQL", "a.zmx"} << false << QString("/tmp/Log.SQL")
        << QStringList{"a.zmx"};
    QTest::newRow("log file relative, keeps case, F: too")
        << QStringList{"QRV", "F:Run/Out.sql"} << true << QString(cwd + "/Run/Out.sql")
        << QStringList{};
    // The second log argument is dropped altogether: it neither replaces the first nor turns up
    // among the files.
    QTest::newRow("only the first log file counts")
        << QStringList{"f:/tmp/one.sql", "f:/tmp/two.sql", "b.zmx"} << false
        << QString("/tmp/one.sql") << QStringList{"b.zmx"};
    // A bare prefix is still consumed, leaving both the log name and the file list empty.
    QTest::newRow("empty log file name") << QStringList{"f:"} << false << QString()
                                         << QStringList{};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, developer);
    QFETCH(QString, logFile);
    QFETCH(QStringList, files);
    // The list starts with the first real argument, without the program's own path.
    const TZemra_CommandLine cmd = TZemra_CommandLine::parse(args);
    QCOMPARE(cmd.developerMode, developer);
    QCOMPARE(cmd.logFileName, logFile);
    QCOMPARE(cmd.snapshotFiles, files);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
