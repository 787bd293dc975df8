// zemra-cli compare and report on a comparison project: the project gives
// the sources, and its refusals.
#include "support/clirun.h"

#include "project/project.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::cli::test;
using namespace zemra::project;

namespace {

// ZEMRA_SOURCE_DIR is joined to the next literal by the compiler, so it has to be defined as a
// string literal, without a slash at its end.
QString example(const char *name) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(name); }

// Runs zemra-cli with its settings under configHome.
CliRun cli(const QStringList &args, const QString &configHome)
{
    CliOptions o;
    // Each test passes a fresh empty directory, so connections remembered by the user who runs the
    // tests cannot change a result. The "database not remembered" row depends on this.
    o.Env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    return RunCli(args, o);
}

} // namespace

class TestProject : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    }

    // zemra-cli compare --project prints what the same sources print.
    void cliCompare()
    {
        QTemporaryDir home;
        ComparisonProject p;
        ProjectSource base, reference;
        base.Snapshot = example("shop-base.zmx");
        reference.Snapshot = example("shop-reference.zmx");
        p.Sources << base << reference;
        const QString file = tmp.filePath(QStringLiteral("cli.zmxproj"));
        QString error;
        QVERIFY(WriteProject(file, p, error));
        // The expected text comes from a run on the same two snapshots, not from a stored file, so
        // the test holds when the wording of the comparison changes.
        const CliRun direct = cli({QStringLiteral("compare"), example("shop-base.zmx"), example("shop-reference.zmx")}, home.path());
        const CliRun project = cli({QStringLiteral("compare"), QStringLiteral("--project"), file}, home.path());
        QCOMPARE(direct.Exit, 0);
        // Checked before the exit code, so that a failed run shows its message and not just a
        // number.
        QCOMPARE(project.Err, QString());
        QCOMPARE(project.Exit, 0);
        QCOMPARE(project.Out, direct.Out);

        const QString html = tmp.filePath(QStringLiteral("r.html"));
        const CliRun report = cli({QStringLiteral("report"), QStringLiteral("--project"), file, QStringLiteral("-o"), html},
                               home.path());
        QCOMPARE(report.Exit, 0);
        QVERIFY(QFile::exists(html));
    }

    // @P, @DB and @NONE are placeholders that cliRefusals() replaces with paths in tmp. Exit code
    // 2 stands for wrong arguments, 1 for a project that cannot be read or used.
    void cliRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        QTest::newRow("project and sources") << QStringList{"compare", "--project", "@P", example("shop-base.zmx")} << 2
                                             << "--project takes the place of the sources";
        QTest::newRow("project without a file") << QStringList{"compare", "--project"} << 2 << "usage";
        QTest::newRow("missing project") << QStringList{"compare", "--project", "@NONE"} << 1 << "Cannot read the project";
        QTest::newRow("database not remembered") << QStringList{"report", "--project", "@DB", "-o", "x.html"} << 1
                                                 << "no remembered connection for NOSRV/Shop";
    }
    void cliRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, message);
        QTemporaryDir home;
        ComparisonProject p;
        ProjectSource s;
        s.Snapshot = example("shop-base.zmx");
        // The message expected by the "@DB" row, NOSRV/Shop, is made of the Data Source and
        // Initial Catalog given here.
        p.Sources << s << SourceOfConnection(QStringLiteral("Provider=SQLOLEDB.1;Data Source=NOSRV;Initial Catalog=Shop"));
        QString error;
        QVERIFY(WriteProject(tmp.filePath(QStringLiteral("db.zmxproj")), p, error));
        // @P and @DB name the same file; none.zmxproj is never written. No placeholder is part of
        // another, so the order of the replacements does not matter.
        args.replaceInStrings(QStringLiteral("@P"), tmp.filePath(QStringLiteral("db.zmxproj")));
        args.replaceInStrings(QStringLiteral("@DB"), tmp.filePath(QStringLiteral("db.zmxproj")));
        args.replaceInStrings(QStringLiteral("@NONE"), tmp.filePath(QStringLiteral("none.zmxproj")));
        const CliRun r = cli(args, home.path());
        QCOMPARE(r.Exit, exit);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
    }
};

QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
