// zemra-cli export as a user runs it: the folder it writes, the refusal of
// an existing folder, --force, and wrong arguments.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int Exit = -1;
    QString Out;
    QString Err;
};

Run Cli(const QStringList &AArgs)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra-cli"), AArgs);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }
QString Base() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx"); }

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        const QStringList none;
        QTest::newRow("nothing") << none;
        QTest::newRow("no folder") << QStringList{Reference()};
        QTest::newRow("two sources") << QStringList{Reference(), Base(), "out"};
        QTest::newRow("unknown option") << QStringList{Reference(), "out", "--forced"};
        QTest::newRow("--db without a string") << QStringList{"out", "--db"};
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        const Run r = Cli(QStringList{QStringLiteral("export")} + args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.startsWith(QLatin1String("usage: zemra-cli export SOURCE DIR [--force]")), qPrintable(r.Err));
        QVERIFY(!QFileInfo::exists(QStringLiteral("out")));
    }

    // A first export, a refused second one, then a forced one over it from
    // another tree.
    void writesRefusesAndReplaces()
    {
        const QString out = tmp.filePath(QStringLiteral("schema"));
        Run r = Cli({"export", Reference(), out});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QCOMPARE(r.Out, QStringLiteral("25 files in %1: 25 written, 0 unchanged, 0 removed\n").arg(out));
        QFile customer(out + QStringLiteral("/Tables/dbo.Customer.sql"));
        QVERIFY(customer.open(QIODevice::ReadOnly));
        QVERIFY(customer.readAll().startsWith("CREATE TABLE [dbo].[Customer]\n"));

        r = Cli({"export", Reference(), out});
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli export: %1: exists; give --force to replace the files of an "
                                       "earlier export there.\n").arg(out));

        r = Cli({"export", "--force", Base(), out});
        QCOMPARE(r.Exit, 0);
        QVERIFY2(r.Out.contains(QLatin1String(" removed\n")) && !r.Out.contains(QLatin1String(" 0 removed")),
                 qPrintable(r.Out));
    }

    void missingSnapshot()
    {
        const Run r = Cli({"export", tmp.filePath(QStringLiteral("none.zmx")), tmp.filePath(QStringLiteral("x"))});
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(QLatin1String("zemra-cli export: ")), qPrintable(r.Err));
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
