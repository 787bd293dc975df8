// zemra-cli update against the loopback TDS test server: the base is an
// empty database "Shop", the source the example reference snapshot. The
// refusal without a terminal, wrong arguments, a run that a server error
// rolls back, and a run that commits.
#include "support/clirun.h"
#include "tds/tdsfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


using namespace zemra::tds;
using namespace zemra::cli::test;

namespace {

// A semicolon separates the fields of a connection string, so this value breaks if it is put into
// one unquoted. The leak checks search for text after the semicolon, which finds the whole
// password as well as a tail cut off there.
const QString kPassword = QStringLiteral("Anar;Dane-4821");

using Run = zemra::cli::test::CliRun;

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }

// Standard error from the outcome on: the progress lines before it vary
// with the trees.
QString Outcome(const QString &AErr)
{
    // The returned text starts with the outcome line itself and runs to the end, with the times
    // masked, so that tests can compare it exactly.
    for (const char *start : {"Ok, Database updated successfully.", "Some Error Occurred."}) {
        const qsizetype at = AErr.indexOf(QLatin1String(start));
        if (at >= 0)
            return MaskedTimes(AErr.mid(at));
    }
    // With no outcome line the whole text comes back, and the failing comparison then shows what
    // the run printed.
    return AErr;
}

// What the terminal showed when zemra-cli update ran on it, AAnswer typed
// at its question.
QString OnTerminal(const QStringList &AArgs, const QByteArray &AAnswer, int &AExit)
{
    // There is no parameter for the password here, unlike in Update(): the callers put it into the
    // environment first.
    return zemra::cli::test::RunCliOnTerminal(QStringList{QStringLiteral("update")} + AArgs, AAnswer, AExit);
}

// Keeps the order in which the requests were sent, so callers can ask for the last one as well as
// for a count. Statements and other requests are dropped.
QList<RequestKind> TransactionRequests(const QList<Request> &ARequests)
{
    QList<RequestKind> r;
    for (const Request &q : ARequests)
        if (q.kind == RequestKind::TmBegin || q.kind == RequestKind::TmCommit || q.kind == RequestKind::TmRollback)
            r << q.kind;
    return r;
}

} // namespace

// All tests share one server, so each one calls server.Clear() before its run. Without that, the
// commits of an earlier row would be counted again, and a rule that makes a statement fail would
// spoil the next test.
class TestUpdate : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    zemra::testsupport::TdsFixture server;

    QString Base() const
    {
        return server.Stored(QStringLiteral("zemra"), QStringLiteral("Shop"));
    }

    // The password travels beside the arguments, not among them.
    Run Update(const QStringList &AArgs)
    {
        return zemra::cli::test::RunCli(QStringList{QStringLiteral("update")} + AArgs, kPassword);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(zemra::cli::test::CliProgram()), "zemra-cli is not built");
        QString error;
        // A failure here or in Start() keeps QtTest from running any of the tests, so they can
        // rely on a running server.
        QVERIFY2(server.LoadRules(QStringLiteral(ZEMRA_TEST_DATA "/update_server_rules.json"), error),
                 qPrintable(error));
        QVERIFY2(server.Start(QStringLiteral("zemra"), kPassword, {QStringLiteral("Shop")}, error), qPrintable(error));
    }
    // QtTest calls this even when initTestCase() failed, so Stop() also has to cope with a server
    // that never started.
    void cleanupTestCase() { server.Stop(); }

    // "Data Source=x" marks the place of the base connection; arguments() fills it in. Wrong
    // arguments give 2 and end with the usage line, while the last row has valid arguments and is
    // refused with 1.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral(
            "usage: zemra-cli update --db BASE-CONNECTION-STRING SOURCE [--yes] [--dry-run] [--log FILE] (SOURCE: FILE.zmx or --db "
            "CONNECTION-STRING)\n");
        QTest::newRow("no source") << QStringList{"--db", "Data Source=x"} << 2 << usage;
        // The order matters: the base comes first and must be a database, so a snapshot in front
        // is refused although both kinds of source are present.
        QTest::newRow("base is a snapshot") << QStringList{Reference(), "--db", "Data Source=x", "--yes"} << 2 << usage;
        QTest::newRow("two sources") << QStringList{"--db", "Data Source=x", Reference(), Reference(), "--yes"} << 2
                                     << usage;
        QTest::newRow("unknown option") << QStringList{"--db", "Data Source=x", Reference(), "--force"} << 2
                                        << "zemra-cli update: unknown option \"--force\"\n" + usage;
        QTest::newRow("--log without a file") << QStringList{"--db", "Data Source=x", Reference(), "--log"} << 2
                                              << "zemra-cli update: --log needs a file name.\n" + usage;
        // Update() gives the program no terminal to ask on, so without --yes it has to refuse
        // instead of waiting for an answer.
        QTest::newRow("no terminal, no --yes")
            << QStringList{"--db", "Data Source=x", Reference()} << 1
            << "zemra-cli update: not updated: the update asks for a confirmation on a terminal; give --yes to "
               "update without asking.\n";
    }
    // Nothing reaches a server before the arguments and the confirmation are settled.
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, error);
        // The real address is needed for the last check: a program that connected too early would
        // reach this server and leave a request. With the placeholder it would go elsewhere and
        // the count would stay 0 anyway.
        for (QString &a : args)
            if (a == QLatin1String("Data Source=x"))
                a = Base();
        server.Clear();
        const Run r = Update(args);
        QCOMPARE(r.Exit, exit);
        QCOMPARE(r.Err, error);
        QCOMPARE(r.Out, QString());
        QCOMPARE(server->requests().size(), 0);
    }

    // The question on a terminal, No by default; only y or yes updates.
    void confirmation_data()
    {
        // An empty answer is Enter alone. "sure" shows that other text counts as No, and "Y" that
        // the case of the letter does not matter.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("updated");
        QTest::newRow("empty answer") << QByteArray() << false;
        QTest::newRow("n") << QByteArray("n") << false;
        QTest::newRow("other text") << QByteArray("sure") << false;
        QTest::newRow("Y") << QByteArray("Y") << true;
        QTest::newRow("yes") << QByteArray("yes") << true;
    }
    void confirmation()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, updated);
        server.Clear();
        // Unset again right after the run, before the first check: a failing QVERIFY2 or QCOMPARE
        // returns from the function at once and would leave the password set for later tests.
        qputenv("ZEMRA_PASSWORD", kPassword.toUtf8());
        int exit = -1;
        const QString shown = OnTerminal({"--db", Base(), Reference(), "--log", dir.filePath("confirm.sql")}, answer, exit);
        qunsetenv("ZEMRA_PASSWORD");
        const QString question = QStringLiteral("Really should update \"127.0.0.1,%1.Shop\" database?\n\n"
                                                "Source: snapshot \"%2\" [y/N] ")
                                     .arg(server->port())
                                     .arg(Reference());
        QVERIFY2(shown.contains(question), qPrintable(shown));
        QCOMPARE(exit, updated ? 0 : 1);
        // What follows the question starts with the typed answer as the terminal echoes it. For
        // "sure" the whole rest must be "sure", a line break and the "not updated" line; an
        // accepted run prints progress in between, so there only the outcome line is searched for.
        const QString after = shown.mid(shown.indexOf(question) + question.size());
        if (updated)
            QVERIFY2(after.contains(QLatin1String("\nOk, Database updated successfully.\n")), qPrintable(after));
        else
            QCOMPARE(after, QString::fromLatin1(answer + "\nzemra-cli update: not updated.\n"));
        QCOMPARE(TransactionRequests(server->requests()).count(RequestKind::TmCommit), updated ? 1 : 0);
        // A missing commit alone would also fit an update that was started and rolled back, so
        // this looks for a statement of the update itself.
        bool changed = false;
        for (const Request &q : server->requests())
            changed = changed || q.text.contains(QLatin1String("CREATE TABLE ##AuxiliaryTable"));
        QCOMPARE(changed, updated);
    }

    // The question names the source as the window's does: a snapshot by its
    // file, a reference database by server and name.
    void questionNamesTheSource_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("snapshot") << false;
        QTest::newRow("reference database") << true;
    }
    void questionNamesTheSource()
    {
        QFETCH(bool, database);
        server.Clear();
        qputenv("ZEMRA_PASSWORD", kPassword.toUtf8());
        int exit = -1;
        // In the database row the base is also its own reference. That is enough here, because the
        // answer "n" ends the run at the question.
        const QStringList source = database ? QStringList{"--db", Base()} : QStringList{Reference()};
        const QString shown = OnTerminal(QStringList{"--db", Base()} + source, QByteArray("n"), exit);
        qunsetenv("ZEMRA_PASSWORD");
        // Only the kind of source changes the wording: a database is written as server, port and
        // name before the word "database", a snapshot as the word "snapshot" before its path.
        const QString named = database ? QStringLiteral("\"127.0.0.1,%1.Shop\" database").arg(server->port())
                                       : QStringLiteral("snapshot \"%1\"").arg(Reference());
        const QString question = QStringLiteral("Really should update \"127.0.0.1,%1.Shop\" database?\n\nSource: ")
                                     .arg(server->port())
                                 + named + QStringLiteral(" [y/N] ");
        QVERIFY2(shown.contains(question), qPrintable(shown));
        QCOMPARE(exit, 1);
        // The terminal shows the connection's server and name but must not show any of the
        // password.
        QVERIFY(!shown.contains(QLatin1String("Dane")));
    }

    // Every failed record is listed, also one whose server gave no text; a
    // rehearsal lists them the same way.
    void failedRecordsListed_data()
    {
        // An empty message makes the server send error 2714 without text. The list then has to
        // name the failed statement by its first line, so that the record is not blank.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<QString>("listed");
        const QString text = QStringLiteral("There is already an object named 'Supplier' in the database.");
        const QString none = QStringLiteral("(no error text) CREATE TABLE [dbo].[Supplier]");
        QTest::newRow("error text") << text << false << text;
        QTest::newRow("no error text") << QString() << false << none;
        QTest::newRow("dry run, no error text") << QString() << true << none;
    }
    void failedRecordsListed()
    {
        QFETCH(QString, message);
        QFETCH(bool, dryRun);
        QFETCH(QString, listed);
        // The pattern is tied to the start of the request, with white space allowed before it, so
        // a statement that merely mentions the table further on does not fail.
        server.Clear({Rule::regex(QStringLiteral("^\\s*CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"), Reply().error(2714, message))});
        QStringList args{"--db", Base(), Reference(), "--yes"};
        if (dryRun)
            args << QStringLiteral("--dry-run");
        const Run r = Update(args);
        QCOMPARE(r.Exit, 1);
        // Only this heading differs between a rehearsal and a real run; the records after it are
        // checked in the same way.
        const QString outcome = dryRun ? QStringLiteral("Dry run: the update would have failed; it was rolled back.\n")
                                       : QStringLiteral("Some Error Occurred.\n");
        const qsizetype at = r.Err.indexOf(outcome);
        QVERIFY2(at >= 0, qPrintable(r.Err));
        const QString after = MaskedTimes(r.Err.mid(at + outcome.size()));
        // The line break after the expected text proves that the record ends there: for a
        // statement, nothing beyond its first line is listed.
        QVERIFY2(after.startsWith("Occurred Error (Time: T, Duration: 0:00:00.000): " + listed + "\n"),
                 qPrintable(after));
        QVERIFY(!TransactionRequests(server->requests()).contains(RequestKind::TmCommit));
    }

    // A server error while the new table is created: everything is rolled
    // back and the outcome lists the log's error lines.
    void serverErrorRollsBack()
    {
        const QString message = QStringLiteral("There is already an object named 'Supplier' in the database.");
        server.Clear({Rule::regex(QStringLiteral("^\\s*CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"), Reply().error(2714, message))});
        const Run r = Update({"--db", Base(), Reference(), "--yes"});
        QCOMPARE(r.Exit, 1);
        // An exact comparison, so a further record or a changed order fails. The failed statement
        // comes first, then the phase it happened in, and last the program's own line with the
        // same message.
        QCOMPARE(Outcome(r.Err), "Some Error Occurred.\n"
                                 "Occurred Error (Time: T, Duration: 0:00:00.000): " + message + "\n"
                                 "Programmer message (Time: T, Duration: 0:00:00.000): (J_Idx = 4)And(Part = 8) "
                                 "Add Other Objects Of New Database(Updating Tables)\n"
                                 "zemra-cli update: " + message + "\n");
        QVERIFY2(r.Err.startsWith(QLatin1String("Loading Shop: ")), qPrintable(r.Err));
        // Step 7 of 12 follows from the objects of the example snapshot and changes when they do.
        QVERIFY(r.Err.contains(QLatin1String("\nUpdating Shop: 7/12 Table dbo.Supplier\n")));
        // The log on standard output ends with the failed statement and the phase.
        QVERIFY(r.Out.contains("CREATE TABLE [dbo].[Supplier]"));
        QVERIFY(MaskedTimes(r.Out).contains("/* Error(" + message + "), Time: T, Duration: 0:00:00.000 */"));
        // The text stops before the time of the record, so it needs no masking, unlike the check
        // above.
        QVERIFY(r.Out.contains("-- Programmer Message ...\r\n/* Error((J_Idx = 4)And(Part = 8) "));
        QVERIFY(!(r.Out + r.Err).contains(QLatin1String("Dane")));

        // The catalog reads roll back; the update's transaction is rolled
        // back and never committed.
        const QList<Request> sent = server->requests();
        QVERIFY(!TransactionRequests(sent).contains(RequestKind::TmCommit));
        // Counting rollbacks would prove nothing, since the catalog reads end in one too. The last
        // transaction request belongs to the update, so that is the one to look at.
        QCOMPARE(TransactionRequests(sent).last(), RequestKind::TmRollback);
        // No transaction may be left open on the connection when the run ends.
        QCOMPARE(sent.last().tranCountAfter, 0);
        // This foreign key needs the Supplier table, so its statement comes after the one that
        // failed; finding it would mean that the update went on after the error.
        for (const Request &q : sent)
            QVERIFY2(!q.text.contains(QLatin1String("ALTER TABLE [dbo].[Product] ADD CONSTRAINT FK_Product_Supplier")),
                     "no step after the failure");
    }

    // The whole example reference created on the empty base and committed;
    // the log goes to the file and the user message of the run is listed.
    void successfulRun()
    {
        // Called without rules, so CREATE TABLE for Supplier succeeds again after the tests that
        // made it fail.
        server.Clear();
        const QString log = dir.filePath(QStringLiteral("update.sql"));
        const Run r = Update({"--db", Base(), Reference(), "--yes", "--log", log});
        QCOMPARE(Outcome(r.Err), QStringLiteral("Ok, Database updated successfully.\n"
                                                "User message (Time: T, Duration: 0:00:00.000): Shop is up to date.\n"));
        QCOMPARE(r.Exit, 0);
        // With --log the log goes to the file only; serverErrorRollsBack() runs without the option
        // and finds it on standard output.
        QCOMPARE(r.Out, QString());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("CREATE TABLE [dbo].[Supplier]\r\n"));
        QVERIFY(text.contains("CREATE TABLE [dbo].[Product]\r\n"));
        QVERIFY(text.contains("-- User Message ...\r\n/* Error(Shop is up to date.)"));
        // A phase record accompanies an error, as in serverErrorRollsBack(), so a run that
        // succeeds must not have one.
        QVERIFY(!text.contains(QLatin1String("Error((J_Idx")));
        QVERIFY(!(text + r.Err).contains(QLatin1String("Dane")));

        // One commit, after every statement of the update.
        const QList<Request> sent = server->requests();
        QCOMPARE(TransactionRequests(sent).count(RequestKind::TmCommit), 1);
        // Both start at -1 for "not found" and end at the last match. The foreign key stands for
        // the end of the update because it needs both of its tables.
        qsizetype commit = -1, lastStatement = -1;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            if (sent[i].kind == RequestKind::TmCommit)
                commit = i;
            if (sent[i].text.contains(QLatin1String("FK_Product_Supplier FOREIGN KEY")))
                lastStatement = i;
        }
        // The first half is needed: if the foreign key was never sent, lastStatement is -1 and a
        // commit at any index would pass the second half. With the key at 40 and the commit at 41
        // both hold.
        QVERIFY(lastStatement > 0 && commit > lastStatement);
    }
};

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
