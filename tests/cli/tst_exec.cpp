// zemra-cli exec as a user runs it: against the standalone test server
// zemra-tds-server, the password from ZEMRA_PASSWORD.
#include "support/clirun.h"
#include "support/tdsprocess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::cli::test;

namespace {

// The semicolon also parts the fields of a connection string, so logFileInsteadOfOutput() has to
// put the password in quotes there.
const QString kPassword = QStringLiteral("Gol;Sorkh-77");
// Each of these letters takes two bytes in UTF-8, so a script read in the wrong encoding would
// show in the log and in the server's trace.
const QString kPersian = QString::fromUtf8("سلام دنیا");

// The server picks its reply by the exact text, the prefix or the pattern of a batch. "SELECT 1"
// fits no rule on purpose: the trace marks it as unmatched.
const char *const kRules = R"json({"rules": [
  {"exact": "SELECT Name FROM words",
   "reply": [{"results": {"columns": [{"name": "Name", "type": "nvarchar(50)"}], "rows": [["سلام دنیا"], [null]]}}]},
  {"prefix": "UPDATE", "reply": [{"rowCount": 2}]},
  {"regex": "^SELECT \\* FROM nothere",
   "reply": [{"error": {"number": 208, "text": "Invalid object name 'nothere'.", "severity": 16}}]}
]})json";

// One record of the printed log, its time and duration masked (MaskedTimes).
QString Record(const QString &command, const QString &state)
{
    // The command keeps its own line breaks, and state is "Executed" or "Error(...)" with the
    // message inside.
    return command + "\r\n/* " + state + ", Time: T, Duration: 0:00:00.000 */\r\nGo\r\n/*"
           + QString(50, '-') + "*/\r\n";
}

QString DurationBox()
{
    // The box closes a log once, after a failed run too. Its middle line holds 26 characters of
    // text and 24 blanks, which makes the 50 of the dashes.
    return "/*+" + QString(50, '-') + "+\r\n  |  DurationSum: 0:00:00.000" + QString(24, ' ') + "|\r\n  +"
           + QString(50, '-') + "+\r\n*/\r\n";
}

} // namespace

// One server process serves all slots, and its trace grows in serverLog. A slot that runs a script
// must call NewServerLines() afterwards, or the next caller gets those lines as well.
class TestExec : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TdsServerProcess server;
    QString serverLog; // the server's trace so far
    // The number of ended sessions seen by the last NewServerLines(); a higher count means that
    // the newest run is over.
    int sessionsEnded = 0;

    QString Db(const QString &database = QStringLiteral("Shop")) const
    {
        // The string has no password, so the one given to Exec() is needed. The port is asked for
        // on each call because the system picks it when the server starts.
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=app;Initial Catalog=%1;"
                              "Data Source=127.0.0.1,%2")
            .arg(database, server.Port());
    }
    // When bytes is not empty it is written as it stands and text is ignored; otherwise the file
    // is text in UTF-8 without a mark. The path is returned for use as an argument.
    QString Script(const QString &name, const QString &text, const QByteArray &bytes = {}) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes.isEmpty() ? text.toUtf8() : bytes);
        return path;
    }
    CliRun Exec(const QStringList &args, const QString &password = kPassword)
    {
        return RunCli(QStringList{QStringLiteral("exec")} + args, password);
    }
    // The server's trace lines of the sessions since the last call, once
    // the client's session has ended.
    QStringList NewServerLines()
    {
        // All that was read before this point was handed out by earlier calls.
        const qsizetype from = serverLog.size();
        // The server is a process of its own, so its trace may arrive after the client has exited.
        // The loop waits up to 100 times 100 ms, about ten seconds, and stops once one more
        // session has ended.
        for (int i = 0; i < 100 && serverLog.count(QLatin1String("session ended")) <= sessionsEnded; ++i) {
            server.Process().waitForReadyRead(100);
            serverLog += QString::fromUtf8(server.Process().readAllStandardError());
        }
        sessionsEnded = int(serverLog.count(QLatin1String("session ended")));
        // A line without a time stamp continues a batch text of several lines.
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
        static const QRegularExpression session(QStringLiteral("^spid \\d+: "));
        QStringList entries;
        for (const QString &l : serverLog.mid(from).split('\n', Qt::SkipEmptyParts)) {
            // The second condition keeps last() from being called on an empty list when the first
            // line has no stamp.
            if (l.contains(stamp) || entries.isEmpty())
                entries << QString(l).remove(stamp);
            else
                entries.last() += '\n' + l;
        }
        QStringList lines;
        for (QString e : entries) {
            // Lines without a session number come from the server itself and are left out.
            if (!e.contains(session))
                continue;
            e.remove(session);
            // Refused logins start with "login" too and are kept, while the "session ended" lines
            // that the loop waits for are dropped.
            if (e.startsWith(QLatin1String("batch")) || e.startsWith(QLatin1String("login")))
                lines << e;
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QString rules = dir.filePath("rules.json");
        QFile f(rules);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kRules);
        // Closing writes out the buffered rules; the server started below could otherwise find the
        // file empty.
        f.close();
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
        QString error;
        // Port 0 lets the system choose a free port, so test runs side by side don't collide.
        QVERIFY2(server.Start({"--port", "0", "--user", "app", "--database", "Shop", "--rules", rules}, kPassword, error),
                 qPrintable(error));
    }
    void cleanupTestCase()
    {
        QCOMPARE(server.Stop(), 0);
        // The rest of the trace is added after the stop, so the search for the password covers all
        // that the server wrote.
        serverLog += QString::fromUtf8(server.Process().readAllStandardError());
        QVERIFY(!serverLog.contains(QLatin1String("Sorkh")));
    }

    // The program's own editor writes UTF-16 with a byte-order mark.
    void scriptRunsBatchByBatch_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << QByteArray() << "UTF-8";
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") << "UTF-8";
        QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE") << "UTF-16LE";
    }
    void scriptRunsBatchByBatch()
    {
        QFETCH(QByteArray, bom);
        QFETCH(QString, encoding);
        // The separator counts in any case and after blanks. "Go" followed by "  go" encloses
        // nothing, so no empty batch is sent, and the last batch runs without a separator after
        // it: three batches in all.
        const QString text = "SELECT Name FROM words\r\nGo\r\n  go\r\nUPDATE t SET a = 1\r\nWHERE b = N'" + kPersian
                             + "'\r\nGO\r\nSELECT 1";
        // The mark goes in front of the encoded text. For UTF-16 the string's own code units are
        // copied, two bytes each, which is little-endian order on a little-endian machine.
        QByteArray bytes = bom;
        if (encoding == QLatin1String("UTF-8"))
            bytes += text.toUtf8();
        else
            bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const CliRun r = Exec({"--db", Db(), Script("ok.sql", text, bytes)});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // The expected log is the same for all encodings, so a mark must not end up in the first
        // command.
        QCOMPARE(MaskedTimes(r.Out), Record("SELECT Name FROM words", "Executed")
                                    + Record("UPDATE t SET a = 1\r\nWHERE b = N'" + kPersian + "'", "Executed")
                                    + Record("SELECT 1", "Executed") + DurationBox());
        QCOMPARE(NewServerLines(), QStringList({"login: user app, database Shop, app , packet size 4096",
                                                "batch: SELECT Name FROM words",
                                                "batch: UPDATE t SET a = 1\r\nWHERE b = N'" + kPersian + "'",
                                                "batch (unmatched): SELECT 1"}));
    }

    void includedFileRunsInPlace()
    {
        const QString included = Script("included.sql", "UPDATE t SET a = 1\r\nGo\r\n");
        // The include line is a command by itself: it needs no separator after it, as the SELECT
        // on the next line shows.
        const QString command = "--<Command> Include " + included;
        const CliRun r = Exec({"--db", Db(), Script("main.sql", "SELECT Name FROM words\r\nGo\r\n" + command
                                                                 + "\r\nSELECT Name FROM words\r\n")});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // The include gets its own record, ahead of those of the batches it brings in.
        QCOMPARE(MaskedTimes(r.Out), Record("SELECT Name FROM words", "Executed") + Record(command, "Executed")
                                    + Record("UPDATE t SET a = 1", "Executed")
                                    + Record("SELECT Name FROM words", "Executed") + DurationBox());
        // The log has four records but the server saw three batches: the include line is handled
        // by the program and not sent.
        QCOMPARE(NewServerLines(), QStringList({"login: user app, database Shop, app , packet size 4096",
                                                "batch: SELECT Name FROM words", "batch: UPDATE t SET a = 1",
                                                "batch: SELECT Name FROM words"}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("error");
        // This column is what the server saw, which shows where a run stopped.
        QTest::addColumn<QStringList>("sent");
        // The third batch is neither logged nor sent, because the error of the second ends the
        // script.
        QTest::newRow("server error stops the script")
            << "UPDATE t SET a = 1\r\nGo\r\nSELECT * FROM nothere\r\nGo\r\nUPDATE t SET a = 2\r\n" << "Shop"
            << kPassword
            << Record("UPDATE t SET a = 1", "Executed")
                   + Record("SELECT * FROM nothere", "Error(Invalid object name 'nothere'.)") + DurationBox()
            << "zemra-cli exec: Invalid object name 'nothere'.\n"
            << QStringList{"login: user app, database Shop, app , packet size 4096", "batch: UPDATE t SET a = 1", "batch: SELECT * FROM nothere"};
        // The refused login is logged as the error of the first batch, though that batch never
        // reached the server.
        QTest::newRow("wrong password")
            << "UPDATE t SET a = 1" << "Shop" << "Gol;Sorkh-78"
            << Record("UPDATE t SET a = 1", "Error(Login failed for user 'app'.\r\nUnable to connect to data source)")
                   + DurationBox()
            << "zemra-cli exec: Login failed for user 'app'.\r\nUnable to connect to data source\n"
            << QStringList{"login refused: wrong user or password"};
        // Two messages from the server and the program's own line are joined by CR LF, in the log
        // and on standard error alike.
        QTest::newRow("unknown database")
            << "SELECT 1" << "Nowhere" << kPassword
            << Record("SELECT 1", "Error(Login failed for user 'app'.\r\nCannot open database \"Nowhere\" requested "
                                  "by the login. The login failed.\r\nUnable to connect to data source)")
                   + DurationBox()
            << "zemra-cli exec: Login failed for user 'app'.\r\nCannot open database \"Nowhere\" requested by the "
               "login. The login failed.\r\nUnable to connect to data source\n"
            << QStringList{"login refused: unknown database Nowhere"};
    }
    void failures()
    {
        QFETCH(QString, script);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, log);
        QFETCH(QString, error);
        QFETCH(QStringList, sent);
        const CliRun r = Exec({"--db", Db(database), Script("fail.sql", script)}, password);
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, error);
        QCOMPARE(MaskedTimes(r.Out), log);
        // The piece looked for is also part of the wrong password, so the check covers that row
        // too.
        QVERIFY(!(r.Out + r.Err).contains(QLatin1String("Sorkh")));
        QCOMPARE(NewServerLines(), sent);
    }

    // The password stands in the connection string, quoted for its semicolon, and Exec() is given
    // an empty one. The login in the trace shows that the string alone is enough.
    void logFileInsteadOfOutput()
    {
        const QString logFile = dir.filePath("run.log");
        // A password in the string itself is never printed either.
        const CliRun r = Exec({"--db", Db() + ";Password=\"" + kPassword + "\"", Script("one.sql", "SELECT Name FROM words"),
                            "--log", logFile},
                           QString());
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // With --log nothing goes to standard output; the file gets the same records and box.
        QCOMPARE(r.Out, QString());
        QFile f(logFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(MaskedTimes(QString::fromUtf8(f.readAll())), Record("SELECT Name FROM words", "Executed") + DurationBox());
        QCOMPARE(NewServerLines(), QStringList({"login: user app, database Shop, app , packet size 4096", "batch: SELECT Name FROM words"}));
    }
};

QTEST_GUILESS_MAIN(TestExec)
#include "tst_exec.moc"
