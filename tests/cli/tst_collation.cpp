// zemra-cli collation against the loopback TDS test server: the question
// on a terminal, the refusal without one, equal collations, a collation the
// server does not list, and the change itself on the master database.
#include "support/clirun.h"
#include "tds/tdsfixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zemra::tds;
using namespace zemra::cli::test;

namespace {

// Drives the collation command against a scripted server and checks three things: the exact text,
// the exit code and the ALTER DATABASE statements that arrived. Each test first calls Rules() to
// set what the server will answer, then runs the program through RunCli() or RunCliOnTerminal(),
// and last reads the server's record of requests. One server is started for the whole class and
// shared, so a test must set its rules before its run. The wanted collation comes from the
// reference snapshot; the current one is whatever Rules() was given.
const QString kPassword = QStringLiteral("Urmia;Su-7788");

QString Reference() { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/shop-reference.zmx"); }

} // namespace

// The server is a member, started once in initTestCase() and stopped in cleanupTestCase(), so its
// port is the same for all slots.
class TestCollation : public QObject
{
    Q_OBJECT
    zemra::testsupport::TdsFixture server;

    QString Base() const
    {
        return server.Stored(QStringLiteral("zemra"), QStringLiteral("Shop"));
    }
    // The base answers ACurrent; the server lists AListed and answers the
    // change with AAlter.
    void Rules(const QString &ACurrent, const QString &AListed, const Reply &AAlter = Reply())
    {
        // Rules and requests of the test before must be gone: question() expects no ALTER for its
        // first row, although earlier tests have sent some.
        server.Clear();
        server->addRule(Rule::regex(QStringLiteral("^exec sp_MSdbuseraccess N'db', N'Shop'"),
                                    Reply(ResultSet{Column::nvarchar("Collation", 128)}.row({ACurrent}))));
        // An empty AListed leaves a result set with its column but no row, which is how the server
        // says that it does not know the collation.
        ResultSet listed{Column::nvarchar("name", 128)};
        if (!AListed.isEmpty())
            listed.row({AListed});
        server->addRule(Rule::regex(QStringLiteral("fn_helpcollations\\(\\)"), Reply(listed)));
        server->addRule(Rule::prefix(QStringLiteral("ALTER DATABASE"), AAlter));
    }
    // Other requests, such as the queries for the collations, are left out, so an empty list means
    // that no change was attempted, not that the server was left alone.
    QStringList Alters() const
    {
        QStringList r;
        for (const Request &q : server->requests())
            if (q.text.contains(QLatin1String("ALTER DATABASE")))
                r << q.text.trimmed();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(zemra::cli::test::CliProgram()), "zemra-cli is not built");
        QString error;
        QVERIFY2(server.Start(QStringLiteral("zemra"), kPassword, {QStringLiteral("Shop"), QStringLiteral("Master")}, error), qPrintable(error));
    }
    void cleanupTestCase() { server.Stop(); }

    void noTerminalWithoutYes()
    {
        Rules(QStringLiteral("Latin1_General_CI_AS"), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
        const CliRun r = RunCli({"collation", "--db", Base(), Reference()}, kPassword);
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli collation: not updated: the collation change asks for a confirmation "
                                       "on a terminal; give --yes to change it without asking.\n"));
        // Not even a query was sent: the refusal comes before the server is asked anything. The
        // rules hold two different collations, so equality can not be the cause.
        QCOMPARE(server->requests().size(), 0);
    }

    void equalCollationsDoNothing()
    {
        Rules(QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
        const CliRun r = RunCli({"collation", "--db", Base(), Reference(), "--yes"}, kPassword);
        QCOMPARE(r.Exit, 0);
        // Compared to the character, line ends included: CR LF inside the message, a single LF at
        // its end.
        QCOMPARE(r.Err, QStringLiteral("Nothing done!\r\n\r\nBoth clllation are: SQL_Latin1_General_CP1256_CI_AS\n"));
        QCOMPARE(Alters(), QStringList());
    }

    void changesAListedCollation()
    {
        Rules(QStringLiteral("Latin1_General_CI_AS"), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
        const CliRun r = RunCli({"collation", "--db", Base(), Reference(), "--yes"}, kPassword);
        // The error text is compared before the exit code, so a failed run shows its message and
        // not just a number.
        QCOMPARE(r.Err, QStringLiteral("Ok, Database collation updated successfully.\n"));
        QCOMPARE(r.Exit, 0);
        QCOMPARE(Alters(), QStringList{"ALTER DATABASE [Shop] COLLATE SQL_Latin1_General_CP1256_CI_AS"});
        QVERIFY(r.Out.contains(QLatin1String("ALTER DATABASE [Shop] COLLATE SQL_Latin1_General_CP1256_CI_AS")));
        // Only the part of the password after the semicolon is searched for, so a password cut off
        // at the semicolon would be noticed as well.
        QVERIFY(!(r.Out + r.Err).contains(QLatin1String("Su-7788")));
    }

    void refusesAnUnlistedCollation()
    {
        Rules(QStringLiteral("Latin1_General_CI_AS"), QString());
        const CliRun r = RunCli({"collation", "--db", Base(), Reference(), "--yes"}, kPassword);
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli collation: \"SQL_Latin1_General_CP1256_CI_AS\" is not a collation "
                                       "that the server offers. Nothing changed.\n"));
        // The name is looked up in the server's list first, and no ALTER is sent to find out.
        QCOMPARE(Alters(), QStringList());
    }

    // A refused change lists its failed record, also one without a text.
    void failedAlterListed_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("listed");
        const QString text = QStringLiteral("The database could not be exclusively locked to perform the operation.");
        QTest::newRow("error text") << text << text;
        QTest::newRow("no error text")
            << QString() << QStringLiteral("(no error text) ALTER DATABASE [Shop] COLLATE SQL_Latin1_General_CP1256_CI_AS");
    }
    void failedAlterListed()
    {
        QFETCH(QString, message);
        QFETCH(QString, listed);
        Rules(QStringLiteral("Latin1_General_CI_AS"), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"),
              Reply().error(5030, message));
        const CliRun r = RunCli({"collation", "--db", Base(), Reference(), "--yes"}, kPassword);
        QCOMPARE(r.Exit, 1);
        // The time differs on each run, so "(Time: ...): " becomes "(T): " before the comparison.
        // MaskedTimes() does not fit here, as it expects a comma after the time.
        static const QRegularExpression time(QStringLiteral("\\(Time: [^)]*\\): "));
        QString err = r.Err;
        err.replace(time, QStringLiteral("(T): "));
        // With a text, the message appears twice: once in the listed record and once as the
        // closing "zemra-cli collation: ..." line. Without one, the record falls back to the
        // statement and the closing line is missing.
        const QString reason = message.isEmpty() ? QString() : "zemra-cli collation: " + message + "\n";
        QCOMPARE(err, "Some Error Occurred.\nOccurred Error (T): " + listed + "\n" + reason);
    }

    void question_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("changed");
        // An empty answer is the Enter key alone, since RunCliOnTerminal() adds the line break; it
        // has to count as no.
        QTest::newRow("default no") << QByteArray() << false;
        QTest::newRow("yes") << QByteArray("yes") << true;
    }
    void question()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, changed);
        Rules(QStringLiteral("Latin1_General_CI_AS"), QStringLiteral("SQL_Latin1_General_CP1256_CI_AS"));
        // RunCliOnTerminal() takes no password and passes on this process's environment. The
        // variable is removed right after the run, before any check can leave the function early.
        qputenv("ZEMRA_PASSWORD", kPassword.toUtf8());
        int exit = -1;
        const QString shown = RunCliOnTerminal({"collation", "--db", Base(), Reference()}, answer, exit);
        qunsetenv("ZEMRA_PASSWORD");
        // Plain LF line ends, because the helper strips every CR that the terminal adds.
        const QString asked = QStringLiteral("Really should update collation of \"127.0.0.1,%1.Shop\" database?\n\n"
                                             "Current collation is: Latin1_General_CI_AS\n"
                                             "New collation will be: SQL_Latin1_General_CP1256_CI_AS [y/N] ")
                                  .arg(server->port());
        QVERIFY2(shown.contains(asked), qPrintable(shown));
        // Declining gives 1, which differs from the -1 that the helper leaves when the program did
        // not finish in time.
        QCOMPARE(exit, changed ? 0 : 1);
        QCOMPARE(Alters().size(), changed ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestCollation)
#include "tst_collation.moc"
