// zemra-cli export as a user runs it: the folder it writes, the refusal of
// an existing folder, --force, and wrong arguments.
#include "support/clirun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::cli::test;

namespace {

// The path is built from the source folder set at compile time, so the test can be started from
// any folder.
QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }
QString Base() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx"); }

} // namespace

// The slots share tmp but use different names in it, so none depends on what another left behind.
class TestExport : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList none;
        QTest::newRow("nothing") << none;
        QTest::newRow("no folder") << QStringList{Reference()};
        // This makes three names where the command takes a source and a folder.
        QTest::newRow("two sources") << QStringList{Reference(), Base(), "out"};
        // A word that merely begins like --force must be refused, not taken for it.
        QTest::newRow("unknown option") << QStringList{Reference(), "out", "--forced"};
        QTest::newRow("--db without a string") << QStringList{"out", "--db"};
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        const CliRun r = RunCli(QStringList{QStringLiteral("export")} + args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.startsWith(QLatin1String("usage: zemra-cli export SOURCE DIR [--force]")), qPrintable(r.Err));
        // The arguments name "out" relative to the current folder, and wrong ones must be refused
        // before that folder is made.
        QVERIFY(!QFileInfo::exists(QStringLiteral("out")));
    }

    // A first export, a refused second one, then a forced one over it from
    // another tree.
    void writesRefusesAndReplaces()
    {
        const QString out = tmp.filePath(QStringLiteral("schema"));
        CliRun r = RunCli({"export", Reference(), out});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // The count 25 belongs to the example snapshot and changes with its objects.
        QCOMPARE(r.Out, QStringLiteral("25 files in %1: 25 written, 0 unchanged, 0 removed\n").arg(out));
        QFile customer(out + QStringLiteral("/Tables/dbo.Customer.sql"));
        QVERIFY(customer.open(QIODevice::ReadOnly));
        // The exported text ends its lines with a plain LF.
        QVERIFY(customer.readAll().startsWith("CREATE TABLE [dbo].[Customer]\n"));

        r = RunCli({"export", Reference(), out});
        // A refused folder gives 1, apart from the 2 of wrong arguments.
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli export: %1: exists; give --force to replace the files of an "
                                       "earlier export there.\n").arg(out));

        // The base tree lacks objects of the reference, so files of the first export must go. The
        // blank in " 0 removed" keeps a count such as 10 from matching.
        r = RunCli({"export", "--force", Base(), out});
        QCOMPARE(r.Exit, 0);
        QVERIFY2(r.Out.contains(QLatin1String(" removed\n")) && !r.Out.contains(QLatin1String(" 0 removed")),
                 qPrintable(r.Out));
    }

    void missingSnapshot()
    {
        const CliRun r = RunCli({"export", tmp.filePath(QStringLiteral("none.zmx")), tmp.filePath(QStringLiteral("x"))});
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(QLatin1String("zemra-cli export: ")), qPrintable(r.Err));
        // A source that can't be read must not leave an empty folder behind.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
