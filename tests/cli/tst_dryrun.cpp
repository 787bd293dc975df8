// zemra-cli update --dry-run against the loopback TDS test server: the base
// is an empty database "Shop", the source the example reference snapshot.
// The rehearsal sends the update in its transaction and rolls it back; a
// failing statement gives exit 1 with the error lines.
#include "support/clirun.h"
#include "tds/tdsfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

using namespace zemra::tds;
using namespace zemra::cli::test;

namespace {

// The server is started with this password and Cli() hands it to each run. rehearsal() searches
// the output for a piece of it, so a new password needs that search changed as well.
const QString kPassword = QStringLiteral("Olun;Pira-3307");

using Run = zemra::cli::test::CliRun;

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }

// Standard error from the outcome on.
QString Outcome(const QString &AErr)
{
    // What the program reports before the outcome is cut off. If the outcome is missing, the whole
    // text comes back, so the failed comparison shows what was reported instead.
    const qsizetype at = AErr.indexOf(QLatin1String("Dry run: "));
    return at >= 0 ? MaskedTimes(AErr.mid(at)) : AErr;
}

} // namespace

// One server, started in initTestCase(), serves the whole class. The slots that run an update call
// Clear() before it and CheckRolledBack() after it, which reads the server's list of requests.
class TestDryRunCli : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    QString Base() const
    {
        // Only the user and the database are named here; the password reaches the program through
        // Cli().
        return server.Stored(QStringLiteral("zemra"), QStringLiteral("Shop"));
    }

    // Without a terminal and without --yes: a rehearsal asks nothing.
    Run Cli(const QStringList &AArgs) { return zemra::cli::test::RunCli(AArgs, kPassword); }

    // The update's transaction never commits and the server is left
    // without an open transaction.
    void CheckRolledBack()
    {
        const QList<Request> sent = server->requests();
        int begins = 0, commits = 0, rollbacks = 0;
        for (const Request &q : sent) {
            // Each comparison adds 1 when it holds and 0 when not.
            begins += q.kind == RequestKind::TmBegin;
            commits += q.kind == RequestKind::TmCommit;
            rollbacks += q.kind == RequestKind::TmRollback;
        }
        // Without this check a run that never opened a transaction would pass, as it has no
        // commits either. It also ensures that the list is not empty when last() is called below.
        QVERIFY(begins > 0);
        QCOMPARE(commits, 0);
        QVERIFY(rollbacks > 0);
        // The count after the last request shows that no transaction stayed open, whatever the
        // number of rollbacks.
        QCOMPARE(sent.last().tranCountAfter, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
        QString error;
        QVERIFY2(server.LoadRules(QStringLiteral(ZEMRA_TEST_DATA "/update_server_rules.json"), error),
                 qPrintable(error));
        QVERIFY2(server.Start(QStringLiteral("zemra"), kPassword, {QStringLiteral("Shop")}, error), qPrintable(error));
    }
    void cleanupTestCase() { server.Stop(); }

    void rehearsal()
    {
        server.Clear();
        const Run r = Cli({"update", "--dry-run", "--db", Base(), Reference()});
        // Times are masked as T, since they differ from run to run.
        QCOMPARE(Outcome(r.Err), QStringLiteral("Dry run: the update would have committed; it was rolled back.\n"
                                                "User message (Time: T, Duration: 0:00:00.000): Shop is up to date.\n"));
        QCOMPARE(r.Exit, 0);
        // The whole update was sent, inside the transaction.
        bool created = false;
        // Supplier is a table of the source that the empty base lacks, so the update has to create
        // it. The request must have come while a transaction was open.
        for (const Request &q : server->requests())
            if (q.text.contains(QLatin1String("CREATE TABLE [dbo].[Supplier]"))) {
                created = true;
                QVERIFY(q.tranCount > 0);
            }
        // The loop alone would also pass if the statement had never been sent.
        QVERIFY(created);
        CheckRolledBack();
        // The log, then the summary, on standard output.
        QVERIFY(r.Out.contains(QLatin1String("CREATE TABLE [dbo].[Supplier]\r\n")));
        // The position must be above 0, not just found: the log has to stand before the summary.
        // On failure only the last 2000 characters are shown.
        const qsizetype summary = r.Out.indexOf(QLatin1String("-- Dry run: rolled back, nothing committed.\r\n"));
        QVERIFY2(summary > 0, qPrintable(r.Out.right(2000)));
        const QString tail = r.Out.mid(summary);
        // The pattern asks for a number that doesn't begin with 0, so at least one object must be
        // counted; the exact number is left open.
        QVERIFY2(tail.contains(QRegularExpression(QStringLiteral("--   Objects created: [1-9]\\d*\r\n"))), qPrintable(tail));
        // An empty base has no table that could need a rebuild.
        QVERIFY2(tail.contains(QLatin1String("--   Tables rebuilt: 0\r\n")), qPrintable(tail));
        QVERIFY2(tail.endsWith(QLatin1String("--   The update would have committed.\r\n")), qPrintable(tail));
        QVERIFY(!(r.Out + r.Err).contains(QLatin1String("Pira")));
    }

    void failingStatement()
    {
        const QString message = QStringLiteral("There is already an object named 'Supplier' in the database.");
        // The added rule answers just this statement with error 2714, so the update breaks off in
        // the middle, with its transaction open.
        server.Clear({Rule::regex(QStringLiteral("^\\s*CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"), Reply().error(2714, message))});
        const Run r = Cli({"update", "--dry-run", "--db", Base(), Reference()});
        QCOMPARE(r.Exit, 1);
        // The server's message appears twice: in the error record, with the step that was reached,
        // and bare in the program's closing line.
        QCOMPARE(Outcome(r.Err), "Dry run: the update would have failed; it was rolled back.\n"
                                 "Occurred Error (Time: T, Duration: 0:00:00.000): " + message + "\n"
                                 "Programmer message (Time: T, Duration: 0:00:00.000): (J_Idx = 4)And(Part = 8) "
                                 "Add Other Objects Of New Database(Updating Tables)\n"
                                 "zemra-cli update: " + message + "\n");
        // The failed run has to end like the good one: rolled back, with no transaction left open.
        CheckRolledBack();
        QVERIFY(r.Out.endsWith(QLatin1String("--   The update would have failed.\r\n")));
    }

    // The log goes to its file; the summary also to the screen.
    void logToFile()
    {
        server.Clear();
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("dry.sql"));
        // Here --dry-run comes last, after the source and the log file, so its place among the
        // arguments must not matter.
        const Run r = Cli({"update", "--db", Base(), Reference(), "--log", log, "--dry-run"});
        QCOMPARE(r.Exit, 0);
        // Output that starts with the summary proves that the log itself was not printed.
        QVERIFY2(r.Out.startsWith(QLatin1String("-- Dry run: rolled back, nothing committed.\r\n")), qPrintable(r.Out));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QLatin1String("CREATE TABLE [dbo].[Supplier]\r\n")));
        // The file holds the log and then the very text that went to the screen.
        QVERIFY(text.endsWith(r.Out));
        CheckRolledBack();
    }

    void helpNamesTheLocks()
    {
        const Run r = Cli({"--help"});
        QCOMPARE(r.Exit, 0);
        QVERIFY(r.Out.contains(QLatin1String("A dry run takes the same locks as the update while it runs")));
    }
};

QTEST_GUILESS_MAIN(TestDryRunCli)
#include "tst_dryrun.moc"
