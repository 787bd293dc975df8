// zemra-cli create against the loopback TDS test server: the database the
// connection string names is created from the example reference; an
// existing one is refused; a failing object stops the creation and names it.
#include "support/clirun.h"
#include "tds/tdsfixture.h"

#include <QtTest>

using namespace zemra::tds;
using namespace zemra::cli::test;

namespace {

// Runs the create command against a scripted server in this process and judges it by the exit
// code, the two output streams and the statements the server received. Rules added by a test
// decide what the server answers, so an existing database or a refused statement can be staged
// without a real one. init() clears the server before each test, because both the rules and the
// recorded requests would otherwise carry over.
const QString kPassword = QStringLiteral("Tabriz;Gol-5123");

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }

} // namespace

class TestCreate : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    // The string carries no password of its own accord to the tests; they hand kPassword to RunCli
    // separately.
    QString Target(const QString &ADatabase = QStringLiteral("ShopCopy")) const
    {
        return server.Stored(QStringLiteral("zemra"), ADatabase);
    }
    // Gives the statements in the order received. Requests without text are left out, and trimming
    // lets a pattern that starts with ^ match a statement sent with leading line breaks.
    QStringList Sent() const
    {
        QStringList r;
        for (const Request &q : server->requests())
            if (!q.text.isEmpty())
                r << q.text.trimmed();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(zemra::cli::test::CliProgram()), "zemra-cli is not built");
        QString error;
        // ShopCopy is known to the server from the start, yet createsFromTheSnapshot() succeeds:
        // for the program, a database exists when the query on sysdatabases returns a row.
        QVERIFY2(server.Start(QStringLiteral("zemra"), kPassword, {QStringLiteral("Master"), QStringLiteral("ShopCopy")}, error), qPrintable(error));
    }
    void cleanupTestCase() { server.Stop(); }
    void init()
    {
        server.Clear();
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral("usage: zemra-cli create --db CONNECTION-STRING SOURCE (SOURCE: FILE.zmx "
                                             "or --db CONNECTION-STRING)\n");
        // T stands for the real connection string, which arguments() fills in.
        QTest::newRow("no source") << QStringList{"--db", "T"} << usage;
        QTest::newRow("no --db") << QStringList{Reference()} << usage;
        QTest::newRow("two sources") << QStringList{"--db", "T", Reference(), Reference()} << usage;
        QTest::newRow("no database named")
            << QStringList{"--db", "Data Source=127.0.0.1", Reference()}
            << "zemra-cli create: the connection string names no database (Initial Catalog).\n";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        // The anchors limit the replacement to an argument that is exactly "T", so a capital T
        // within a path or another string stays as it is.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^T$")), Target());
        const CliRun r = RunCli(QStringList{"create"} + args, kPassword);
        QCOMPARE(r.Err, error);
        QCOMPARE(r.Exit, 2);
        // Wrong arguments must be found before a connection is opened, so not even a login may
        // reach the server.
        QCOMPARE(server->requests().size(), 0);
    }

    void refusesAnExistingDatabase()
    {
        // One returned row is enough to make the database count as existing. The dots are escaped
        // because the text is a regular expression.
        server->addRule(Rule::regex(QStringLiteral("FROM master\\.dbo\\.sysdatabases WHERE name = N'ShopCopy'"),
                                    Reply(ResultSet{Column::nvarchar("name", 128)}.row({"ShopCopy"}))));
        const CliRun r = RunCli({"create", "--db", Target(), Reference()}, kPassword);
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli create: Database Exists! Please drop it first.\n"));
        for (const QString &s : Sent())
            QVERIFY2(!s.contains(QLatin1String("CREATE")), qPrintable(s));
    }

    void createsFromTheSnapshot()
    {
        const CliRun r = RunCli({"create", "--db", Target(), Reference()}, kPassword);
        QCOMPARE(r.Err, QStringLiteral("Database \"ShopCopy\" created successfully.\n"));
        QCOMPARE(r.Exit, 0);
        const QStringList sent = Sent();
        // Comparing the whole filtered list, and not just its first entry, also proves that the
        // statement was sent once.
        QCOMPARE(sent.filter(QStringLiteral("CREATE DATABASE")),
                 QStringList{"CREATE DATABASE [ShopCopy] COLLATE SQL_Latin1_General_CP1256_CI_AS"});
        QVERIFY(!sent.filter(QRegularExpression(QStringLiteral("^CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"))).isEmpty());
        QVERIFY(!sent.filter(QStringLiteral("FOREIGN KEY")).isEmpty());
        // The log goes to standard output, without the password.
        QVERIFY(r.Out.contains(QLatin1String("CREATE DATABASE [ShopCopy]")));
        // The password holds a semicolon, and the part after it is searched for. That finds the
        // full password as well as a remainder left behind by cutting the string at the separator.
        QVERIFY(!(r.Out + r.Err).contains(QLatin1String("Gol-5123")));
    }

    // The database is made, but a log that can not be written is a failure.
    void logToAFullDevice()
    {
        CliOptions o;
        o.Password = kPassword;
        // On Linux, each write to this device fails with "no space left", which gives a dependable
        // output error without filling a disk.
        o.OutputFile = QStringLiteral("/dev/full");
        const CliRun r = RunCli({"create", "--db", Target(), Reference()}, o);
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(QLatin1String("zemra-cli create: cannot write the output: No space left on device\n")),
                 qPrintable(r.Err));
    }

    // The failed record is listed, also one whose server gave no text.
    void failingObjectStops_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("listed");
        const QString text = QStringLiteral("CREATE TABLE permission denied in database 'ShopCopy'.");
        QTest::newRow("error text") << text << text;
        // With no server text, the report falls back to the statement. The check below expects a
        // line break right after [Supplier], so just the first line of the CREATE TABLE is shown.
        QTest::newRow("no error text") << QString() << QStringLiteral("(no error text) CREATE TABLE [dbo].[Supplier]");
    }
    void failingObjectStops()
    {
        QFETCH(QString, message);
        QFETCH(QString, listed);
        // The pattern allows leading white space since rules see the statement as sent, not
        // trimmed as in Sent().
        server->addRule(Rule::regex(QStringLiteral("^\\s*CREATE TABLE \\[dbo\\]\\.\\[Supplier\\]"),
                                    Reply().error(262, message)));
        const CliRun r = RunCli({"create", "--db", Target(), Reference()}, kPassword);
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.contains(QLatin1String("zemra-cli create: Creating the database stopped at TZemra_Table dbo.Supplier.\n")),
                 qPrintable(r.Err));
        static const QRegularExpression time(QStringLiteral("\\(Time: [^)]*\\): "));
        QString err = r.Err;
        // The time changes from run to run, so "Occurred Error (Time: 10:15:00): x" becomes
        // "Occurred Error (T): x" before the comparison.
        err.replace(time, QStringLiteral("(T): "));
        QVERIFY2(err.contains("\nSome Error Occurred.\nOccurred Error (T): " + listed + "\n"), qPrintable(err));
        QVERIFY(!r.Err.contains(QLatin1String("created successfully")));
        // Foreign keys were sent in the successful run, so their absence here shows that nothing
        // went on past the failed table.
        QVERIFY(Sent().filter(QStringLiteral("FOREIGN KEY")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCreate)
#include "tst_create.moc"
