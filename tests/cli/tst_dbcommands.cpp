// zemra-cli exec and snapshot end to end: the program talks ODBC to the
// loopback TDS test server, which answers from a rules file.
#include "support/clirun.h"
#include "support/tdsprocess.h"

#include "model/baseitems.h"
#include "model/database.h"
#include "model/snapshot.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::model;
using namespace zemra::cli::test;

namespace {

// Starts the test server as a separate process and runs the program's exec, snapshot and compare
// commands against it. The tests share the server and one scratch folder, and Qt runs them in the
// order they are declared. That order matters: compareTakesDatabaseSources() reads the snapshot
// that snapshotOfAnEmptyDatabase() leaves behind. What the server received is read from its
// standard error, while the program is judged by its exit code, output and files.
const QString kPassword = QStringLiteral("pw-c8f1e2");

} // namespace

class TestDbCommands : public QObject
{
    Q_OBJECT
    TdsServerProcess server;
    QTemporaryDir dir;

    // The connection string of the test server, without a password.
    QString connection(const QString &ADatabase = QStringLiteral("Shop")) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=zemra;Initial Catalog=")
               + ADatabase + QStringLiteral(";Data Source=127.0.0.1,") + server.Port();
    }

    // The password travels in the options, apart from the arguments. Pass false when the
    // connection string brings its own, so that the two don't compete.
    CliRun run(const QStringList &AArgs, bool AWithPassword = true)
    {
        CliOptions o;
        if (AWithPassword)
            o.Password = kPassword;
        return RunCli(AArgs, o);
    }

    QString writeScript(const QString &AName, const QByteArray &AText)
    {
        const QString path = dir.filePath(AName);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(AText);
        return path;
    }

private slots:
    void initTestCase()
    {
        const QString tds = QStringLiteral(ZEMRA_BIN_DIR "/zemra-tds-server");
        QVERIFY2(QFileInfo::exists(tds) && QFileInfo::exists(CliProgram()), "zemra-cli or zemra-tds-server is not built");
        QString error;
        // The server must accept the same password that run() hands to the program, and its
        // database must carry the default name used by connection().
        QVERIFY2(server.Start({QStringLiteral("--rules"), QStringLiteral(ZEMRA_TEST_DATA "/cli_server_rules.json"),
                               QStringLiteral("--database"), QStringLiteral("Shop")},
                              kPassword, error),
                 qPrintable(error));
    }

    void cleanupTestCase() { server.Stop(); }

    void execRunsEveryBatch()
    {
        // "Go" on a line of its own ends a batch in whatever letter case, so this script has two
        // batches and the log must hold two "Executed" notes.
        const QString script = writeScript(QStringLiteral("ok.sql"), "select Answer = 42\r\nGo\r\nselect Answer = 42\r\n");
        const QString log = dir.filePath(QStringLiteral("ok.log"));
        CliRun r = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(), script});
        QCOMPARE(r.Exit, 0);
        QCOMPARE(r.Out.count(QStringLiteral("/* Executed, Time: ")), 2);
        QVERIFY(r.Out.startsWith(QStringLiteral("select Answer = 42\r\n")));
        QCOMPARE(r.Err, QString());

        r = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(), script, QStringLiteral("--log"), log});
        QCOMPARE(r.Exit, 0);
        // With --log the text moves to the file instead of being copied there, so standard output
        // must stay empty.
        QCOMPARE(r.Out, QString());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).count(QStringLiteral("/* Executed, Time: ")), 2);
    }

    void execCommandLines()
    {
        const QString part = writeScript(QStringLiteral("part.sql"), "select Answer = 42\r\n");
        const QString script = writeScript(QStringLiteral("main.sql"),
                                           "--<Command> Include " + part.toUtf8() + "\r\nGo\r\n"
                                           "--<Command> Include nowhere.sql\r\nselect Answer = 42\r\n");
        // The script goes on after a missing include, but has failed.
        CliRun r = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(), script});
        QCOMPARE(r.Exit, 1);
        // The first match comes from the included part.sql, the second from the statement that
        // follows the missing include. Both show that the script ran to its end, although the exit
        // code is 1.
        QCOMPARE(r.Out.count(QStringLiteral("select Answer = 42\r\n/* Executed")), 2);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli exec: File \"nowhere.sql\" not found.\n"));

        // The command stands before the statement in the same batch, so the run must end without
        // sending or logging that statement.
        const QString stop = writeScript(QStringLiteral("stop.sql"), "--<Command> Shutdown\r\nselect Answer = 42\r\n");
        r = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(), stop});
        QCOMPARE(r.Exit, 1);
        QVERIFY(!r.Out.contains(QStringLiteral("select Answer")));
        QVERIFY(!r.Err.isEmpty());
    }

    void execStopsAtTheFailingBatch()
    {
        // Three batches: the first works, the second is refused by the server, and the third must
        // not run. Its "select 1" doesn't occur in "select Answer = 42", so the search below can't
        // be misled by the first batch.
        const QString script =
            writeScript(QStringLiteral("bad.sql"), "select Answer = 42\r\nGo\r\ndrop table missing\r\nGo\r\nselect 1\r\n");
        const CliRun r = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(), script});
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.contains(QStringLiteral("Cannot drop the table 'missing'")), qPrintable(r.Err));
        // The log keeps the failing statement and puts the server's message in a comment right
        // after it, so a reader sees which batch stopped the run.
        QVERIFY(r.Out.contains(QStringLiteral("drop table missing\r\n/* Error(Cannot drop the table 'missing'")));
        QVERIFY(!r.Out.contains(QStringLiteral("select 1")));
        QVERIFY(!(r.Out + r.Err).contains(kPassword));
    }

    void wrongArgumentsAndFailedLogin()
    {
        // These three lack the value of --db, the option itself and the output file. Each is a
        // usage error with exit code 2, while the unreadable script below gives 1.
        QCOMPARE(run({QStringLiteral("exec"), QStringLiteral("--db")}).Exit, 2);
        QCOMPARE(run({QStringLiteral("exec"), dir.filePath(QStringLiteral("ok.sql"))}).Exit, 2);
        QCOMPARE(run({QStringLiteral("snapshot"), QStringLiteral("--db"), connection()}).Exit, 2);
        const CliRun missing = run({QStringLiteral("exec"), QStringLiteral("--db"), connection(),
                                 dir.filePath(QStringLiteral("none.sql"))});
        QCOMPARE(missing.Exit, 1);
        QVERIFY(missing.Err.contains(QStringLiteral("none.sql")));
        // A password on the command line is never echoed, even when the login fails.
        const QString wrong = connection() + QStringLiteral(";Password=not-") + kPassword;
        const CliRun r = run({QStringLiteral("snapshot"), QStringLiteral("--db"), wrong, QStringLiteral("-o"),
                           dir.filePath(QStringLiteral("never.zmx"))},
                          false);
        QCOMPARE(r.Exit, 1);
        QVERIFY(!r.Err.isEmpty());
        QVERIFY(!(r.Out + r.Err).contains(kPassword));
        // A failed login must not leave an output file behind, not even an empty one that could
        // pass for a snapshot.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("never.zmx"))));
    }

    void snapshotOfAnEmptyDatabase()
    {
        const QString out = dir.filePath(QStringLiteral("shop.zmx"));
        const CliRun r = run({QStringLiteral("snapshot"), QStringLiteral("--db"), connection(), QStringLiteral("-o"), out});
        QCOMPARE(r.Exit, 0);
        // Standard error is no terminal here: one line per progress step.
        QVERIFY2(r.Err.startsWith(QStringLiteral("Loading Shop: 0/0 Default\n")), qPrintable(r.Err));
        QVERIFY(r.Err.endsWith(QStringLiteral("Loading Shop: 0/0\n")));
        std::unique_ptr<TZemra_BaseItem> root = LoadFromFile(out);
        // The pointer is borrowed: root owns the tree and must outlive d. The cast gives null if
        // the file holds another kind of root, which the next check catches.
        auto *d = dynamic_cast<TZemra_SQLServer *>(root.get());
        QVERIFY(d);
        QCOMPARE(d->Name(), QStringLiteral("Shop"));
        // An empty database still has its three group nodes. Their order is part of the check,
        // with the defaults first and the user-defined types last.
        QCOMPARE(d->Count(), 3);
        QCOMPARE(d->Items(0)->ClassType(), &TZemra_Defaults::StaticClass);
        QCOMPARE(d->Items(2)->ClassType(), &TZemra_UserDefinedDataTypes::StaticClass);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file is UTF-16, so a search of the raw bytes for the password would find nothing
        // even if it were there. The length counts 16-bit units, so 200 bytes make 100.
        QVERIFY(!QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
                     .contains(kPassword));
    }

    // A snapshot reads and never writes: the fix-ups reach the server only
    // with --fixups, and are then named on standard error.
    void fixUpsOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::newRow("plain snapshot") << false;
        QTest::newRow("--fixups") << true;
    }
    void fixUpsOnlyWhenAsked()
    {
        QFETCH(bool, asked);
        // Earlier tests used the same server, so its late output is awaited and thrown away first.
        // The result of the wait is ignored, since silence is normal here.
        server.Process().waitForReadyRead(300);
        server.Process().readAllStandardError();
        QStringList args{QStringLiteral("snapshot"), QStringLiteral("--db"), connection(), QStringLiteral("-o"),
                         dir.filePath(QStringLiteral("fixups.zmx"))};
        if (asked)
            args << QStringLiteral("--fixups");
        const CliRun r = run(args);
        QCOMPARE(r.Exit, 0);
        // The server is another process, and its last lines may arrive after the program has
        // ended.
        server.Process().waitForReadyRead(500);
        const QString seen = QString::fromUtf8(server.Process().readAllStandardError());
        // This call is expected with and without the option. It proves that the server's log was
        // really captured, so a fix-up missing from it was not sent.
        QVERIFY2(seen.contains(QLatin1String("sp_MSdbuseraccess")), qPrintable(seen));
        for (const char *fix : {"drop procedure [dbo].[spCheckIdent]", "'FK_FactorRows_Factor1'",
                                "'FK_ReturnFactor_ReturnFactor1'"}) {
            // One comparison serves both rows: each fix-up must be present when asked for and
            // absent otherwise, in the server's log and on the program's standard error alike.
            QCOMPARE(seen.contains(QLatin1String(fix)), asked);
            QCOMPARE(r.Err.contains(QLatin1String(fix)), asked);
        }
    }

    void compareTakesDatabaseSources()
    {
        const QString snapshot = dir.filePath(QStringLiteral("shop.zmx"));
        // Fails early when this test is run alone, because the file comes from
        // snapshotOfAnEmptyDatabase().
        QVERIFY(QFileInfo::exists(snapshot));
        const CliRun r = run({QStringLiteral("compare"), snapshot, QStringLiteral("--db"), connection()});
        QCOMPARE(r.Exit, 0);
        // Two databases side by side: the snapshot and the live one.
        QVERIFY2(r.Out.startsWith(QStringLiteral("Id\tParent\tLevel\tType\tOwner\tName\tP_00_Equality\tP_01_Equality\n")),
                 qPrintable(r.Out));
        QCOMPARE(run({QStringLiteral("compare"), snapshot, QStringLiteral("--db")}).Exit, 2);
    }
};

QTEST_MAIN(TestDbCommands)
#include "tst_dbcommands.moc"
