// zemra-cli report as a user runs it: the file it writes from the example
// snapshots, and the refusals of wrong arguments and missing sources.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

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

class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no -o") << QStringList{Base(), Reference()};
        QTest::newRow("one source") << QStringList{Base(), "-o", "out.html"};
        QTest::newRow("-o without a file") << QStringList{Base(), Reference(), "-o"};
        QTest::newRow("two -o") << QStringList{Base(), Reference(), "-o", "a.html", "-o", "b.html"};
        QTest::newRow("twelve sources") << (QStringList(12, Reference()) << "-o" << "out.html");
        QTest::newRow("unknown option") << QStringList{Base(), Reference(), "-o", "out.html", "--open"};
        QTest::newRow("--title without a text") << QStringList{Base(), Reference(), "-o", "out.html", "--title"};
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        const Run r = Cli(QStringList{QStringLiteral("report")} + args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.startsWith(QLatin1String("usage: zemra-cli report SOURCE SOURCE... -o REPORT.html")),
                 qPrintable(r.Err));
        QVERIFY(!QFile::exists(QStringLiteral("out.html")));
    }

    void examples()
    {
        const QString out = tmp.filePath(QStringLiteral("drift.html"));
        const Run r = Cli({"report", Base(), Reference(), "-o", out, "--title", "Release 5 <drift>"});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QCOMPARE(r.Out, out + QStringLiteral(": 28 objects, 16 differing\n"));
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed =
            doc.load_file(out.toLocal8Bit().constData(), pugi::parse_default | pugi::parse_doctype);
        QVERIFY2(parsed, parsed.description());
        QVERIFY(doc.select_node("//details[summary='Table dbo.Product']//table[@class='sbs']//span[@class='x']"));
        QCOMPARE(QString::fromUtf8(doc.select_node("//h1").node().text().get()), QStringLiteral("Release 5 <drift>"));
    }

    // A source that cannot be read leaves no report behind.
    void missingSource()
    {
        const QString out = tmp.filePath(QStringLiteral("none.html"));
        const Run r = Cli({"report", Base(), tmp.filePath(QStringLiteral("missing.zmx")), "-o", out});
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(QLatin1String("zemra-cli report: ")), qPrintable(r.Err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
