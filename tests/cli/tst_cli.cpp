// zemra-cli as a user meets it: usage errors and checks that need no
// server come before any connection attempt, write errors end in a failure
// with the system's message, FIFOs and devices are written directly, a
// silent server and a missing driver are named.
#include "support/clirun.h"

#include "model/schematrees.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zemra::cli::test;

namespace {

// Runs the built program as a child process and checks its exit code, its standard error and,
// where it matters, the bytes it wrote. Most slots take arguments and expected messages from their
// _data function, pass them to Cli() or RunCliIntoClosedPipe() and compare the CliRun that comes
// back. Rows are built before a listener exists, so those that need a database carry the word
// SERVER, which the test replaces by the connection string of a SilentServer made for that row.
// Afterwards the same listener tells whether the program tried to connect. Files written for the
// tests share one temporary directory.
QString Example(const char *AName) { return QStringLiteral(ZEMRA_SOURCE_DIR "/examples/") + QLatin1String(AName); }

// AOutFile, when given, becomes the program's standard output.
CliRun Cli(const QStringList &AArgs, const QString &AOutFile = QString(),
           const QProcessEnvironment &AEnv = QProcessEnvironment::systemEnvironment())
{
    // No password is set here, so RunCli removes ZEMRA_PASSWORD from AEnv, and a value in the
    // developer's shell can not change a result.
    CliOptions o;
    o.Env = AEnv;
    o.OutputFile = AOutFile;
    return RunCli(AArgs, o);
}

// A listener on the loopback that never answers: it tells whether anybody
// tried to connect, and a login against it waits until its time-out.
class SilentServer
{
public:
    SilentServer()
    {
        // Non-blocking, so that accept() in Contacted() returns at once when nobody has connected
        // instead of hanging the test.
        FSocket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so bind() lets the system pick a free one and
        // getsockname() reads it back. Tests running side by side therefore do not compete for a
        // fixed port. After listen() the kernel completes connections by itself, so a client gets
        // through although accept() has not been called.
        socklen_t len = sizeof a;
        if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(FSocket, 8) != 0
            || getsockname(FSocket, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        // Reached only when every step worked. After a failure the port stays 0, which is why the
        // tests check Port() > 0 before they rely on the listener.
        FPort = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        if (FSocket >= 0)
            close(FSocket);
    }
    int Port() const { return FPort; }
    QString ConnectionString(const QString &AMore = QString()) const
    {
        // The password x is there to be searched for: connectFailures() checks that "Password=x"
        // does not turn up in the error text. AMore is appended after the port is filled in and
        // has to bring its own leading semicolon.
        return QStringLiteral("Password=x;User ID=zemra;Initial Catalog=Shop;Data Source=127.0.0.1,%1").arg(FPort)
               + AMore;
    }
    // True when a connection waits to be accepted.
    bool Contacted()
    {
        // Takes one connection off the queue, so a second call reports the next one. A connection
        // made during the run is still queued after the program has ended, which lets the tests
        // ask once Cli() has returned.
        const int c = accept(FSocket, nullptr, nullptr);
        if (c < 0)
            return false;
        close(c);
        return true;
    }

private:
    int FSocket = -1;
    int FPort = 0;
};

// False also when the path does not exist. A FIFO that was replaced by a regular file of the same
// name gives false as well, and that is the case outputToFifo() looks for.
bool IsFifo(const QString &APath)
{
    struct stat st{};
    return stat(APath.toLocal8Bit().constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// One object serves all slots, so the directory and the files in it last from the first test to
// the last and are removed with the object. File names must therefore differ between tests unless
// overwriting is meant.
class TestCli : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Creates or overwrites a file in the temporary directory and gives its full path, or an empty
    // string when it could not be opened or written in full. The file is closed on return, so the
    // program can read it right away.
    QString Write(const QString &AName, const QByteArray &ABytes)
    {
        QFile f(dir.filePath(AName));
        if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size())
            return QString();
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        // When a check fails here, Qt Test runs none of the test functions, so a missing program
        // is reported once and not as a failure of each row.
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
    }

    // Usage errors: exit 2 with the reason and the usage line, before any
    // connection attempt.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Starts with the colon because each row puts its own command in front: "zemra-cli tree" +
        // noServer reads "zemra-cli tree: --db: the connection string names no server ...".
        const QString noServer =
            QStringLiteral(": --db: the connection string names no server (Data Source=host or host,port).\n");
        QTest::newRow("tree --db without its value") << QStringList{"tree", "--db"}
                                                     << "zemra-cli tree: --db needs a connection string.\n";
        // A single blank, not an empty argument: it must count as no value too.
        QTest::newRow("tree, empty connection string") << QStringList{"tree", "--db", " "}
                                                       << "zemra-cli tree: --db needs a connection string.\n";
        QTest::newRow("tree, no Data Source") << QStringList{"tree", "--db", "User ID=sa;Password=x"}
                                              << "zemra-cli tree" + noServer;
        QTest::newRow("tree, not a connection string") << QStringList{"tree", "--db", "myserver"}
                                                       << "zemra-cli tree: --db: the connection string holds no "
                                                          "key=value pair.\n";
        QTest::newRow("exec --log without its value") << QStringList{"exec", "--db", "SERVER", "x.sql", "--log"}
                                                      << "zemra-cli exec: --log needs a file name.\n";
        QTest::newRow("exec, no Data Source") << QStringList{"exec", "--db", "Initial Catalog=Shop", "x.sql"}
                                              << "zemra-cli exec" + noServer;
        QTest::newRow("snapshot -o without its value") << QStringList{"snapshot", "--db", "SERVER", "-o"}
                                                       << "zemra-cli snapshot: -o needs a file name.\n";
        QTest::newRow("snapshot, no Data Source") << QStringList{"snapshot", "--db", "User ID=sa", "-o", "x.zmx"}
                                                  << "zemra-cli snapshot" + noServer;
        QTest::newRow("update, no Data Source")
            << QStringList{"update", "--db", "User ID=sa", Example("shop-reference.zmx"), "--yes"}
            << "zemra-cli update" + noServer;
        // One database and eleven copies of the same snapshot make twelve sources, one more than
        // the limit of a base and ten references.
        const QStringList twelve = QStringList{"compare", "--db", "SERVER"} + QStringList(11, Example("shop-base.zmx"));
        QTest::newRow("twelve sources") << twelve
                                        << "zemra-cli compare: at most eleven databases: a base and up to ten "
                                           "references.\n";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        SilentServer server;
        QVERIFY(server.Port() > 0);
        // The port is known only now, so the placeholder is replaced here. QFETCH gives a copy,
        // and the row itself keeps its SERVER.
        for (QString &a : args)
            if (a == QLatin1String("SERVER"))
                a = server.ConnectionString();
        const CliRun r = Cli(args);
        QCOMPARE(r.Exit, 2);
        // Only the start is compared, since the usage line follows the reason. The next check
        // looks for that line with a line break in front, so it has to begin a line of its own.
        QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
        QVERIFY2(r.Err.contains(QLatin1String("\nusage: zemra-cli ")), qPrintable(r.Err));
        // Both the reason and the usage belong on standard error; a script that reads standard
        // output must get nothing.
        QCOMPARE(r.OutBytes, QByteArray());
        QVERIFY(!server.Contacted());
    }

    // What needs no server is checked first: a failure there reaches no server.
    void checksBeforeTheServer_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString script = Write(QStringLiteral("ok.sql"), "SELECT 1\r\nGo\r\n");
        // The length is given because the array holds NUL bytes: without it the text would end
        // after seven of the ten bytes and the row would test nothing binary. The literal is split
        // after \x7F since the E that follows is a hex digit and would be read as part of the
        // escape.
        const QString binary = Write(QStringLiteral("prog.sql"), QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10));
        // Never created, so any path below it fails to open, for reading and for writing alike.
        const QString missingDir = dir.filePath(QStringLiteral("no-such-dir"));
        // Messages that end in ": " leave the system's reason open, while those that end in a line
        // break fix the whole first line.
        QTest::newRow("exec, log in a missing folder")
            << QStringList{"exec", "--db", "SERVER", script, "--log", missingDir + "/x.log"}
            << "zemra-cli exec: cannot create the log \"" + missingDir + "/x.log\": ";
        QTest::newRow("exec, a folder as the script")
            << QStringList{"exec", "--db", "SERVER", dir.path()}
            << "zemra-cli exec: Can not read file \"" + dir.path() + "\": a directory, not a file\n";
        QTest::newRow("exec, a binary file")
            << QStringList{"exec", "--db", "SERVER", binary}
            << "zemra-cli exec: Can not read file \"" + binary + "\": holds NUL bytes: a binary file, not text\n";
        QTest::newRow("snapshot, output in a missing folder")
            << QStringList{"snapshot", "--db", "SERVER", "-o", missingDir + "/x.zmx"}
            << "zemra-cli snapshot: cannot create \"" + missingDir + "/x.zmx\": ";
        QTest::newRow("snapshot, a folder as the output")
            << QStringList{"snapshot", "--db", "SERVER", "-o", dir.path()}
            << "zemra-cli snapshot: cannot create \"" + dir.path() + "\": a directory, not a file\n";
        QTest::newRow("update, missing source snapshot")
            << QStringList{"update", "--db", "SERVER", missingDir + "/ref.zmx", "--yes"}
            << "zemra-cli update: " + missingDir + "/ref.zmx: Cannot open";
        QTest::newRow("update, log in a missing folder")
            << QStringList{"update", "--db", "SERVER", Example("shop-reference.zmx"), "--yes", "--log",
                           missingDir + "/u.log"}
            << "zemra-cli update: cannot create the log \"" + missingDir + "/u.log\": ";
        // The database stands first among the sources, yet the missing file after it has to be
        // noticed before the database is contacted.
        QTest::newRow("compare, missing snapshot after a database")
            << QStringList{"compare", "--db", "SERVER", missingDir + "/ref.zmx"}
            << "zemra-cli compare: " + missingDir + "/ref.zmx: Cannot open";
        QTest::newRow("script, missing snapshot after a database")
            << QStringList{"script", "--db", "SERVER", missingDir + "/ref.zmx"}
            << "zemra-cli script: " + missingDir + "/ref.zmx: Cannot open";
    }
    void checksBeforeTheServer()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        SilentServer server;
        QVERIFY(server.Port() > 0);
        // The short time-out matters only when the check fails: a program that does connect then
        // gives up after about a second, and the test goes on to report it.
        for (QString &a : args)
            if (a == QLatin1String("SERVER"))
                a = server.ConnectionString(QStringLiteral(";Connect Timeout=1"));
        const CliRun r = Cli(args);
        // Exit 1, not the 2 of usageErrors(): the command line is well formed, but a file it names
        // can not be used.
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.startsWith(message), qPrintable(r.Err));
        QVERIFY(!server.Contacted());
    }

    // Output that can not be written is a failure with the system's reason.
    void writeErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        const QString base = Example("shop-base.zmx"), reference = Example("shop-reference.zmx");
        QTest::newRow("script") << QStringList{"script", base, reference} << 1
                                << "zemra-cli script: cannot write the output: ";
        QTest::newRow("tree") << QStringList{"tree", base} << 1 << "zemra-cli tree: cannot write the output: ";
        QTest::newRow("compare") << QStringList{"compare", base, reference} << 1
                                 << "zemra-cli compare: cannot write the output: ";
        // Here the output is a file argument that happens to lead to standard output, so the
        // message names the path instead of "the output".
        QTest::newRow("resave to /dev/stdout") << QStringList{"resave", base, "/dev/stdout"} << 1
                                               << "zemra-cli resave: cannot write \"/dev/stdout\": ";
        QTest::newRow("help") << QStringList{"--help"} << 1 << "zemra-cli: cannot write the output: ";
        // diff keeps its own exit codes: 2 is trouble.
        QTest::newRow("diff") << QStringList{"diff", base, reference} << 2 << "zemra-cli diff: cannot write the output: ";
        // Output far smaller than a pipe's buffer fails all the same.
        auto small = zemra::testsupport::NewDatabase(QStringLiteral("Shop"));
        zemra::testsupport::AddTable(small.get(), QStringLiteral("Orders"), {QStringLiteral("Id")},
                                     QStringLiteral("PK_Orders"));
        const QString one = dir.filePath(QStringLiteral("small.zmx"));
        small->SaveToFile(one);
        QTest::newRow("tree of a small snapshot")
            << QStringList{"tree", one} << 1 << "zemra-cli tree: cannot write the output: ";
        // Even without a difference between the two sides the command has to print something, or
        // no write could fail.
        QTest::newRow("compare, a snapshot against itself")
            << QStringList{"compare", one, one} << 1 << "zemra-cli compare: cannot write the output: ";
    }
    void writeErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, message);
        // Every write to /dev/full fails with "No space left on device", so a full disk is tested
        // without filling one.
        const CliRun full = Cli(args, QStringLiteral("/dev/full"));
        QCOMPARE(full.Exit, exit);
        QCOMPARE(full.Err, message + QLatin1String("No space left on device\n"));
        // The same row again with nobody reading. A program killed by SIGPIPE would give -1 here,
        // so the expected exit code also proves that it outlived the signal and reported the error
        // itself.
        const CliRun closed = RunCliIntoClosedPipe(args);
        QCOMPARE(closed.Exit, exit);
        QCOMPARE(closed.Err, message + QLatin1String("Broken pipe\n"));
    }

    // A FIFO stays a FIFO and gets the snapshot; a regular file is replaced
    // whole by a new one.
    void outputToFifo()
    {
        const QString fifo = dir.filePath(QStringLiteral("out.fifo"));
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        // Opened without waiting: the read end is there before the writer.
        const int fd = open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        // Checks that can fail stand before the thread starts or after it is joined. A failing
        // QVERIFY returns from the function, and destroying a thread that is still joinable would
        // end the whole test program.
        QVERIFY(fd >= 0);
        QByteArray received;
        std::atomic<bool> stop{false}, done{false};
        // Reads while the program runs, because a pipe holds only a limited amount and a larger
        // snapshot would block the writer for good. The thread alone touches received until
        // join(); the two flags are atomic because both threads use them.
        std::thread reader([&]() {
            // A read of 0 bytes means either that no writer has come yet or that the last one has
            // closed. Only data seen before tells the two apart.
            bool writerSeen = false;
            while (!stop && !done) {
                pollfd p{fd, POLLIN, 0};
                // The 50 ms limit lets the loop look at stop again even when nothing ever arrives.
                if (poll(&p, 1, 50) <= 0)
                    continue;
                char buf[65536];
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) {
                    received.append(buf, n);
                    writerSeen = true;
                } else if (n == 0 && writerSeen) {
                    done = true; // the writer closed its end
                } else if (n == 0) {
                    usleep(20000); // no writer yet
                }
            }
        });
        const CliRun r = Cli({QStringLiteral("resave"), Example("shop-base.zmx"), fifo});
        // The reader ends at the writer's close; a program that never wrote
        // to the FIFO leaves it waiting until this deadline.
        for (int i = 0; i < 200 && !done; ++i)
            usleep(50000);
        // Set only after the wait above: the program may have ended while its last bytes are still
        // in the pipe, and stopping at once would lose them.
        stop = true;
        reader.join();
        close(fd);
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QVERIFY(IsFifo(fifo));

        const QString regular = dir.filePath(QStringLiteral("out.zmx"));
        // Old content is put there first, so the run has to replace a file and not merely create
        // one.
        QVERIFY(!Write(QStringLiteral("out.zmx"), "old").isEmpty());
        QCOMPARE(Cli({QStringLiteral("resave"), Example("shop-base.zmx"), regular}).Exit, 0);
        QFile f(regular);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The regular file serves as the expected value: the same input saved both ways must give
        // the same bytes. Sizes are compared first because two numbers make a clearer failure than
        // two long byte arrays.
        QCOMPARE(received.size(), f.size());
        QCOMPARE(received, f.readAll());
    }

    // A server that takes the connection and never answers, and a driver
    // that can not be loaded, are named as such.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("message");
        // An empty driver leaves the environment as it is. The "1 seconds" in the message comes
        // from the Connect Timeout=1 that the test adds to the connection string.
        QTest::newRow("silent server") << QString()
                                       << QStringLiteral("did not answer the login within 1 seconds (Connect Timeout)");
        QTest::newRow("no such driver") << QStringLiteral("/nonexistent/libtdsodbc.so")
                                        << QStringLiteral("The ODBC driver \"/nonexistent/libtdsodbc.so\" could not "
                                                          "be loaded");
    }
    void connectFailures()
    {
        QFETCH(QString, driver);
        QFETCH(QString, message);
        SilentServer server;
        QVERIFY(server.Port() > 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!driver.isEmpty())
            env.insert(QStringLiteral("ZEMRA_ODBC_DRIVER"), driver);
        // A readable script, so that the run gets past the checks on files and fails at the
        // connection.
        const QString script = Write(QStringLiteral("one.sql"), "SELECT 1\r\n");
        const CliRun r = Cli({QStringLiteral("exec"), QStringLiteral("--db"),
                           server.ConnectionString(QStringLiteral(";Connect Timeout=1")), script},
                          QString(), env);
        QCOMPARE(r.Exit, 1);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        // The program was given the whole connection string, so the error could quote it; the
        // password must not appear.
        QVERIFY2(!r.Err.contains(QLatin1String("Password=x")), qPrintable(r.Err));
    }
};

// Gives the test a QCoreApplication only, so it runs without a display. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
