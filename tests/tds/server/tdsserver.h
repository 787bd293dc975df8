// A loopback server that speaks enough TDS 7.4 for the FreeTDS ODBC
// driver, for tests of code that talks to SQL Server.
//
//   TdsServerConfig config;
//   config.password = "secret";
//   TdsTestServer server(config);
//   server.start();                       // 127.0.0.1, port() tells where
//   server.addRule(Rule::exact("SELECT 1", Reply(ResultSet{Column::integer("n")}.row({1}))));
//   ... connect with server.connectionString() and run statements ...
//   QList<Request> sent = server.requests();
//   server.stop();                        // also done by the destructor
//
// Every session runs on its own thread; nothing needs a Qt event loop.
// Rules are tried in the order they were added, the first match answers;
// then the built-in answers (SET statements, SELECT @@SPID, SELECT
// @@TRANCOUNT, SELECT DB_NAME(), USE db, bare BEGIN TRAN/COMMIT/ROLLBACK
// batches); anything else gets a plain DONE and is recorded unmatched.
#pragma once

#include "tdsreply.h"
#include "tdsrequest.h"
#include "tdsrule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zemra::tds {

struct TdsServerConfig {
  quint16 port = 0;                     // 0: a free port of the kernel's choice
  QString user = QStringLiteral("zemra");  // login names compare case-insensitively
  QString password;                     // compared exactly
  QStringList databases{QStringLiteral("testdb")};  // the first is the default
  QString serverName = QStringLiteral("ZEMRATEST");  // in messages
  int versionMajor = 16;                // LOGINACK version: 16.0.1000
  int versionMinor = 0;
  int versionBuild = 1000;
  bool builtinAnswers = true;
  // Receives one line per request and, with traceBytes, a hex dump of
  // every packet; called from session threads. Passwords never appear.
  std::function<void(const QString &line)> log;
  bool traceBytes = false;
};

class TdsTestServer {
public:
  explicit TdsTestServer(TdsServerConfig config = {});
  ~TdsTestServer();
  TdsTestServer(const TdsTestServer &) = delete;
  TdsTestServer &operator=(const TdsTestServer &) = delete;

  // Listens on 127.0.0.1; false (and `error` says why) when it cannot.
  bool start(QString *error = nullptr);
  // Closes the listener and every session and waits for their threads.
  void stop();
  quint16 port() const;

  // "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=...;UID=...;PWD=...;
  // DATABASE=<first database>;TDS_Version=7.4;ClientCharset=UTF-8",
  // values in braces when they hold ';', '{' or '}' (FreeTDS cannot take
  // a value that holds "};").
  QString connectionString() const;

  void addRule(const Rule &rule);
  void clearRules();

  // Every request so far, in arrival order over all sessions.
  QList<Request> requests() const;
  // Only the batches and RPC calls no rule answered.
  QList<Request> unmatched() const;
  void clearRequests();
  // Waits until at least `count` requests are recorded; false on time-out.
  bool waitForRequests(int count, int timeoutMs) const;

  class Impl;

private:
  std::unique_ptr<Impl> d;
};

} // namespace zemra::tds
