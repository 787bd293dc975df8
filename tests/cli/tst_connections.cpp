// zemra-cli and the desktop program's remembered connections: the list,
// and "--db @N" / "--db @SERVER/DATABASE" against the loopback test server.
#include "support/clirun.h"

#include "connections/connectionstore.h"
#include "connections/hexcodec.h"
#include "connections/remembered.h"

#include "tds/tdsfixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace zemra::connections;
using namespace zemra::tds;
using namespace zemra::cli::test;

namespace {

// Prepares a settings file with remembered connections in a scratch folder, then lets the real
// program list them and log in through them. The same folder is the child's configuration home,
// which is how the two sides meet. Entries 0, 2 and 4 exist in the end, and the tests rely on
// those numbers and on the gaps between them. The semicolon in the password also separates the
// parts of a connection string, so a login works just when it is quoted properly.
const QString kPassword = QStringLiteral("Ab;c-Sec9");

} // namespace

class TestConnections : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    zemra::testsupport::TdsFixture server;

    QString IniFile() const { return dir.filePath(QStringLiteral("Zemra/zemra.ini")); }
    // Runs the program with its configuration home in the scratch folder, so the user's own
    // connections are neither read nor changed. With an empty password, the option keeps its
    // default.
    CliRun Cli(const QStringList &args, const QString &password = QString())
    {
        CliOptions o;
        o.Env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        if (!password.isEmpty())
            o.Password = password;
        // No secret store in the child: its reads fail at once.
        o.Env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return RunCli(args, o);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(QFile::exists(CliProgram()), "zemra-cli is not built");
        QString error;
        // User and password must match what is remembered below, or the logins in references()
        // would be refused.
        QVERIFY2(server.Start(QStringLiteral("app"), kPassword, {"master", "Shop"}, error), qPrintable(error));

        QDir().mkpath(dir.filePath(QStringLiteral("Zemra")));
        ConnectionStore store(IniFile());
        MemorySecretStore secrets;
        // The parameter named server hides the fixture member inside this lambda, so the port has
        // to be read by the caller. The secrets go to a store in this process's memory, which the
        // child can't reach.
        const auto remember = [&](bool winNT, const QString &server, const QString &database, const QString &time) {
            ConnectionFields f;
            f.WinNT = winNT;
            f.Server = server;
            f.Database = database;
            f.UserId = QStringLiteral("app");
            f.Password = kPassword;
            RememberConnection(store, secrets, f, QString(), time, [](const SecretResult &) {});
        };
        // The port is known only once the server has started, and follows the address after a
        // comma, as SQL Server clients write it.
        remember(false, QStringLiteral("127.0.0.1,%1").arg(server->port()), QStringLiteral("Shop"),
                 QStringLiteral("2026-12-30T09:15:00+01:00"));
        remember(true, QString::fromUtf8("سرور"), QStringLiteral("Stock"), QStringLiteral("2026-12-31T08:00:00Z"));
        remember(false, QStringLiteral("OLD"), QStringLiteral("Shop"), QString());
        // An older version's time text, and a gap before the last entry.
        QSettings raw(IniFile(), QSettings::IniFormat);
        // Day, month and year are in this order here, and the listing must turn the text into
        // 2026-12-28. The values written by hand are hex-encoded, apart from the version.
        raw.setValue(QStringLiteral("ConnectionParam/2/Time"), HexEncode(QStringLiteral("28.12.2026 10:00:00")));
        // Removing the group takes all its keys with it. The later entries keep their numbers, so
        // "@2" still means the same connection.
        raw.remove(QStringLiteral("ConnectionParam/1"));
        raw.setValue(QStringLiteral("ConnectionParam/4/Version"), QStringLiteral(ZEMRA_VERSION_TEXT));
        raw.setValue(QStringLiteral("ConnectionParam/4/Server"), HexEncode(QString::fromUtf8("سرور")));
        raw.setValue(QStringLiteral("ConnectionParam/4/Database"), HexEncode(QStringLiteral("Stock")));
        raw.setValue(QStringLiteral("ConnectionParam/4/WinNT"), HexEncode(QStringLiteral("True")));
        // The entry uses Windows authentication, so the listing must leave its user column empty
        // in spite of this value.
        raw.setValue(QStringLiteral("ConnectionParam/4/UserId"), HexEncode(QStringLiteral("ignored")));
        // Writes the changes to disk before a child process reads the file.
        raw.sync();
    }
    void cleanupTestCase() { server.Stop(); }

    void listing()
    {
        const CliRun r = Cli({QStringLiteral("connections")});
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        // Entries 1 and 3 are skipped without renumbering. Entry 4 ends in an empty column because
        // no time was stored for it, and it shows a provider although none was written by hand.
        QCOMPARE(r.Out, QStringLiteral("0\t127.0.0.1,%1\tShop\tapp\tSQLOLEDB.1\t2026-12-30T09:15:00+01:00\n"
                                       "2\tOLD\tShop\tapp\tSQLOLEDB.1\t2026-12-28\n")
                                .arg(server->port())
                            + QString::fromUtf8("4\tسرور\tStock\t\tSQLOLEDB.1\t\n"));
        QVERIFY(!r.Out.contains(kPassword));
    }

    void references_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("number") << "@0";
        // The lower-case "shop" must find the entry stored as "Shop", and the login checked below
        // must use the stored spelling.
        QTest::newRow("server and database") << QStringLiteral("@127.0.0.1,%1/shop").arg(server->port());
    }
    void references()
    {
        QFETCH(QString, reference);
        const QString script = dir.filePath(QStringLiteral("one.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("SELECT DB_NAME()\r\n");
        f.close();
        // Both data rows share one server, so without this the second row would also count the
        // login of the first.
        server->clearRequests();
        // Without a secret store the password comes from the environment.
        const CliRun r = Cli({QStringLiteral("exec"), QStringLiteral("--db"), reference, script}, kPassword);
        QCOMPARE(r.Err, QString());
        QCOMPARE(r.Exit, 0);
        QList<Request> logins;
        for (const Request &q : server->requests())
            if (q.kind == RequestKind::Login)
                logins << q;
        // One login means that the program connected once, with no earlier try under another name
        // or database.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].text, QStringLiteral("Shop"));
        QCOMPARE(logins[0].parameter("user").toString(), QStringLiteral("app"));
    }

    void unknownReference()
    {
        // Number 3 lies in the gap between entries 2 and 4, so this checks a missing number below
        // the highest one.
        const CliRun r = Cli({QStringLiteral("tree"), QStringLiteral("--db"), QStringLiteral("@3")});
        QCOMPARE(r.Exit, 1);
        QCOMPARE(r.Err, QStringLiteral("zemra-cli tree: no remembered connection 3 (zemra-cli connections lists them).\n"));
    }
};

QTEST_GUILESS_MAIN(TestConnections)
#include "tst_connections.moc"
