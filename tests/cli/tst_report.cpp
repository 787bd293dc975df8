// zemra-cli report as a user runs it: the file it writes from the example
// snapshots, and the refusals of wrong arguments and missing sources.
#include "support/clirun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

using namespace zemra::cli::test;

namespace {

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }
QString Base() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-base.zmx"); }

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    }

    // Every row is a usage error. out.html is the name that arguments() looks for afterwards.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no -o") << QStringList{Base(), Reference()};
        QTest::newRow("one source") << QStringList{Base(), "-o", "out.html"};
        QTest::newRow("-o without a file") << QStringList{Base(), Reference(), "-o"};
        QTest::newRow("two -o") << QStringList{Base(), Reference(), "-o", "a.html", "-o", "b.html"};
        // The parentheses build one list of twelve sources and the option. Without them "-o" would
        // be streamed into the row as the value of a second column.
        QTest::newRow("twelve sources") << (QStringList(12, Reference()) << "-o" << "out.html");
        QTest::newRow("unknown option") << QStringList{Base(), Reference(), "-o", "out.html", "--open"};
        QTest::newRow("--title without a text") << QStringList{Base(), Reference(), "-o", "out.html", "--title"};
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        const CliRun r = RunCli(QStringList{QStringLiteral("report")} + args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.startsWith(QLatin1String("usage: zemra-cli report SOURCE SOURCE... -o REPORT.html")),
                 qPrintable(r.Err));
        // The name has no directory, so this looks in the working directory of the test; an
        // out.html left there by something else fails it too.
        QVERIFY(!QFile::exists(QStringLiteral("out.html")));
    }

    void examples()
    {
        const QString out = tmp.filePath(QStringLiteral("drift.html"));
        // The angle brackets in the title have to be escaped in the report; the checks on the
        // parsed file below depend on it.
        const CliRun r = RunCli({"report", Base(), Reference(), "-o", out, "--title", "Release 5 <drift>"});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // The counts belong to the two example snapshots and change with their objects.
        QCOMPARE(r.Out, out + QStringLiteral(": 28 objects, 16 differing\n"));
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed =
            doc.load_file(out.toLocal8Bit().constData(), pugi::parse_default | pugi::parse_doctype);
        QVERIFY2(parsed, parsed.description());
        // The class tests compare the whole attribute: a second class on the table or the span
        // would make this find nothing.
        QVERIFY(doc.select_node("//details[summary='Table dbo.Product']//table[@class='sbs']//span[@class='x']"));
        // The parser has decoded the entities, so the heading must equal the title exactly as it
        // was typed.
        QCOMPARE(QString::fromUtf8(doc.select_node("//h1").node().text().get()), QStringLiteral("Release 5 <drift>"));
    }

    // A source that cannot be read leaves no report behind.
    void missingSource()
    {
        const QString out = tmp.filePath(QStringLiteral("none.html"));
        const CliRun r = RunCli({"report", Base(), tmp.filePath(QStringLiteral("missing.zmx")), "-o", out});
        // The arguments are well formed here, hence 1 and not the 2 of a usage error.
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(QLatin1String("zemra-cli report: ")), qPrintable(r.Err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
