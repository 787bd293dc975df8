// zemra-tds-server: the loopback TDS test server as a program, for trying
// the ODBC layer by hand. Runs until interrupted; logs every request.
#include "tds/server/tdsrulesfile.h"
#include "tds/server/tdsserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>

#include <csignal>
#include <cstdio>

using namespace zemra::tds;

namespace {

// Gives fixed replies by pattern, whatever else the statement says: "SELECT id, name FROM demo"
// still gets all eight columns and both rows. The first matching rule answers, so the order of the
// appends matters once two patterns overlap.
QList<Rule> demoRules()
{
  QList<Rule> rules;
  rules.append(Rule::exact(QStringLiteral("SELECT 1"), Reply(ResultSet{Column::integer(QString())}.row({1}))));
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*SELECT\\s+@@VERSION\\s*;?\\s*$"),
                           Reply(ResultSet{Column::nvarchar(QString(), 128)}.row({QStringLiteral("zemra tds test server 16.0.1000")}))));
  ResultSet demo{Column::integer(QStringLiteral("id")).notNull(), Column::nvarchar(QStringLiteral("name"), 50),
                 Column::varchar(QStringLiteral("code"), 10), Column::bigint(QStringLiteral("big")),
                 Column::bit(QStringLiteral("flag")), Column::decimal(QStringLiteral("amount"), 10, 2),
                 Column::datetime(QStringLiteral("created")), Column::uniqueidentifier(QStringLiteral("guid"))};
  // The bigint 9000000000 lies above the 32-bit maximum of 2147483647, so a client that reads it
  // into an int shows it at once.
  demo.row({1, QStringLiteral("Alpha"), QStringLiteral("A1"), qint64(9000000000), true, QStringLiteral("12.50"),
            QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QUuid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"))});
  // Row 2 covers non-Latin text, NULLs and a negative amount below one. The standaloneProgram test
  // reads the name in this row.
  demo.row({2, QString::fromUtf8("\u0633\u0644\u0627\u0645"), QVariant(), QVariant(), false, QStringLiteral("-0.05"),
            QVariant(), QVariant()});
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*SELECT\\b.*\\bFROM\\s+demo\\b"), Reply(demo)));
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*(INSERT|UPDATE|DELETE)\\b"), Reply().rowCount(1)));
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*RAISERROR\\b"),
                           Reply().error(50000, QStringLiteral("Demo error raised by the test server."))));
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*PRINT\\b"), Reply().info(0, QStringLiteral("Demo message."))));
  // The wait is 10 seconds whatever time the statement asks for, which is long enough to try a
  // query time-out or a cancel by hand.
  rules.append(Rule::regex(QStringLiteral("(?i)^\\s*WAITFOR\\s+DELAY\\b"), Reply().delay(std::chrono::seconds(10))));
  return rules;
}

} // namespace

// Exit codes: 0 after SIGINT or SIGTERM, 1 when the rules file does not load or the server does
// not start, 2 for a bad port or an empty password. No Qt event loop runs; the main thread blocks
// in sigwait() instead.
int main(int argc, char **argv)
{
  // SIGINT and SIGTERM go to sigwait() below, not to the server's threads.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits the signal mask of the thread that creates it, so this has to come
  // before anything that may start one. sigwait() also needs its signals blocked, or their default
  // action would end the process without server.stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zemra-tds-server"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Loopback TDS 7.4 server for tests of the FreeTDS ODBC layer. Listens on 127.0.0.1 until interrupted.\n"
      "The password comes from --password or, better (not visible to other users), the environment\n"
      "variable ZEMRA_TDS_PASSWORD."));
  parser.addHelpOption();
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                QStringLiteral("port"), QStringLiteral("0"));
  const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login name."), QStringLiteral("name"),
                                QStringLiteral("zemra"));
  const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Login password."),
                                    QStringLiteral("password"));
  const QCommandLineOption database(QStringLiteral("database"),
                                    QStringLiteral("A database the login may open; repeat for more, the first is the default."),
                                    QStringLiteral("name"));
  const QCommandLineOption rules(QStringLiteral("rules"), QStringLiteral("JSON rules file."), QStringLiteral("file"));
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Built-in demo rules: SELECT 1, SELECT @@VERSION, SELECT ... FROM demo, "
                                               "INSERT/UPDATE/DELETE, RAISERROR, PRINT, WAITFOR DELAY."));
  const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Hex dump of every packet (not LOGIN7)."));
  parser.addOptions({port, user, password, database, rules, demo, trace});
  // process() ends the program itself for --help or an unknown option, so the code below sees only
  // parsed options.
  parser.process(app);

  TdsServerConfig config;
  bool portOk = false;
  const uint portValue = parser.value(port).toUInt(&portOk);
  // The range check comes before the narrowing to quint16: 65536 would turn into 0, which means
  // any free port. toUInt() already refuses negative numbers and text.
  if (!portOk || portValue > 65535) {
    std::fprintf(stderr, "zemra-tds-server: bad port '%s'\n", qPrintable(parser.value(port)));
    return 2;
  }
  config.port = quint16(portValue);
  config.user = parser.value(user);
  // A given --password wins even when it is empty; the variable is then not consulted and the
  // check below refuses to start.
  config.password = parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("ZEMRA_TDS_PASSWORD");
  if (config.password.isEmpty()) {
    std::fprintf(stderr, "zemra-tds-server: no password: give --password or set ZEMRA_TDS_PASSWORD\n");
    return 2;
  }
  if (parser.isSet(database))
    config.databases = parser.values(database);
  config.traceBytes = parser.isSet(trace);
  config.log = [](const QString &line) {
    std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                 qPrintable(line));
    std::fflush(stderr);
  };

  QList<Rule> ruleList;
  if (parser.isSet(rules)) {
    QString error;
    if (!loadRulesFile(parser.value(rules), &ruleList, &error)) {
      std::fprintf(stderr, "zemra-tds-server: %s\n", qPrintable(error));
      return 1;
    }
  }
  // Demo rules go after those of the file, so a file rule wins where both match a statement.
  if (parser.isSet(demo))
    ruleList.append(demoRules());

  TdsTestServer server(config);
  for (const Rule &r : ruleList)
    server.addRule(r);
  QString error;
  // The rules are in place before the server accepts clients. With port 0 the real port is known
  // only after this call, which is why port() is read below it.
  if (!server.start(&error)) {
    std::fprintf(stderr, "zemra-tds-server: %s\n", qPrintable(error));
    return 1;
  }
  std::printf("listening on 127.0.0.1:%u\n"
              "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%u;UID=%s;PWD=...;DATABASE=%s;TDS_Version=7.4;"
              "ClientCharset=UTF-8\n",
              unsigned(server.port()), unsigned(server.port()), qPrintable(config.user),
              qPrintable(config.databases.value(0)));
  // Standard output is fully buffered when it is a pipe. Without the flush a program that waits
  // for the "listening" line would get nothing, as main() blocks next.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
