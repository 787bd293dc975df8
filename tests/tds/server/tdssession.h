// One client connection of the test server: PRELOGIN, LOGIN7 and then
// batches, RPC calls, transaction manager requests and attentions.
#pragma once

#include "tdsserver.h"
#include "tdstokens.h"
#include "tdswire.h"

#include <QHash>

#include <deque>
#include <optional>

namespace zemra::tds {

// What a session needs from its server.
class SessionHost {
public:
  virtual ~SessionHost() = default;
  virtual const TdsServerConfig &config() const = 0;
  // Appends to the record; returns the entry's index.
  virtual int record(const Request &request) = 0;
  virtual void markCancelled(int index) = 0;
  // The first rule's answer, if a rule matches.
  virtual std::optional<Reply> answer(const Request &request) = 0;
  virtual void log(const QString &line) = 0;
};

class Session {
public:
  Session(int fd, int wakeFd, quint16 spid, SessionHost *host);
  void run();

private:
  // An answer in the making: token bytes, done tokens flagged MORE until
  // the last one, sent in parts around delays.
  class Response;

  struct Prepared {
    QString statement;
    QList<Parameter> declarations;
  };

  struct RpcCall {
    QString name;   // as sent, or the name of the proc id
    int procId = 0; // 0 for a call by name
    struct Param {
      QString name;
      bool output = false;
      tokens::WireType type;
      Value value;
    };
    QList<Param> params;
  };

  bool next(wire::Message &out);
  void prelogin(const wire::Message &m);
  bool login(const wire::Message &m);
  void batch(const wire::Message &m);
  void rpc(const wire::Message &m);
  void transactionRequest(const wire::Message &m);
  void attention(int cancelledRecord);

  quint64 readAllHeaders(wire::Reader &in);
  quint64 newDescriptor();
  void beginTransaction(Response &r);
  void endTransaction(Response &r, bool commit);
  std::optional<Reply> builtin(const Request &request, Response &r);
  void changeDatabase(const QString &name, Response &r);
  // Writes the reply's items; false when an attention or the end of the
  // connection cut it short (the attention is then answered already).
  bool writeReply(Response &r, const Reply &reply, bool inProc, bool *hadError, int recordIndex);
  bool waitDelay(std::chrono::milliseconds duration, int recordIndex);
  void sendError(Response &r, const ServerMessage &m, quint8 doneToken);
  void trace(const QString &line);
  // One call of an RPC message; `stopped` when an attention cut it short.
  void rpcOne(wire::Reader &in, quint64 descriptor, Response &r, bool &stopped);
  RpcCall readRpc(wire::Reader &in);

  wire::Socket m_socket;
  SessionHost *m_host;
  const TdsServerConfig &m_config;
  quint16 m_spid;
  QString m_user;
  QString m_database;
  int m_tranCount = 0;
  quint64 m_descriptor = 0;
  quint32 m_descriptorCounter = 0;
  int m_nextHandle = 1;
  QHash<int, Prepared> m_prepared;
  std::deque<wire::Message> m_pending;
  bool m_closed = false;
};

} // namespace zemra::tds
