// The protocol of one test-server session.
#include "tdssession.h"

#include "tdstrantext.h"

#include <QRegularExpression>

#include <chrono>

namespace zemra::tds {

using namespace tokens;
using wire::ProtocolError;
using wire::Reader;
using wire::Writer;

namespace {

// Serves one client's connection from prelogin and login to its last request. run() takes messages
// from next() and hands each to batch(), rpc(), transactionRequest() or attention(); the first two
// ask the host's rules for a Reply, which writeReply() turns into tokens. A Response collects the
// tokens of one reply message. The transaction count, descriptor, database and prepared statements
// belong to the session and carry over between messages. Requests are served only after a
// successful login. During a scripted delay waitDelay() reads ahead and queues messages in
// m_pending, which next() serves first.
constexpr quint32 kTds74 = 0x74000004;

QString loginFailed(const QString &user)
{
  return QStringLiteral("Login failed for user '%1'.").arg(user);
}

// Proc ids of the system procedures an RPC may name by number.
QString procName(int id)
{
  // The position in the table is the id, so the order matters: 10 gives sp_executesql, 13
  // sp_prepexec. Id 0 is unused, and 16 falls through to "proc 16".
  static const char *const names[] = {nullptr,          "sp_cursor",        "sp_cursoropen",
                                      "sp_cursorprepare", "sp_cursorexecute", "sp_cursorprepexec",
                                      "sp_cursorunprepare", "sp_cursorfetch", "sp_cursoroption",
                                      "sp_cursorclose",   "sp_executesql",    "sp_prepare",
                                      "sp_execute",       "sp_prepexec",      "sp_prepexecrpc",
                                      "sp_unprepare"};
  if (id > 0 && id < int(std::size(names)))
    return QString::fromLatin1(names[id]);
  return QStringLiteral("proc %1").arg(id);
}

// "@P1 INT,@P2 NVARCHAR(20) OUTPUT" -> names, lower-case types, output flags.
QList<Parameter> parseDeclarations(const QString &text)
{
  QList<Parameter> out;
  QStringList parts;
  // Only commas outside parentheses separate declarations; otherwise DECIMAL(10,2) would be cut in
  // two.
  int depth = 0;
  QString current;
  for (QChar c : text) {
    if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
    if (c == ',' && depth == 0) {
      parts.append(current);
      current.clear();
    } else {
      current.append(c);
    }
  }
  // The last declaration has no comma after it. Blank text, as for a statement without parameters,
  // gives an empty list.
  if (!current.trimmed().isEmpty())
    parts.append(current);
  static const QRegularExpression outputWord(QStringLiteral("\\s+(OUTPUT|OUT)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
  for (QString part : parts) {
    part = part.trimmed();
    Parameter p;
    const QRegularExpressionMatch m = outputWord.match(part);
    if (m.hasMatch()) {
      p.output = true;
      part = part.left(m.capturedStart()).trimmed();
    }
    const qsizetype space = part.indexOf(QRegularExpression(QStringLiteral("\\s")));
    p.name = space < 0 ? part : part.left(space);
    // Blanks inside the type go too: "@P1 DECIMAL(10, 2) OUTPUT" ends as name "@P1", type
    // "decimal(10,2)", output true.
    p.type = space < 0 ? QString() : part.mid(space).remove(QRegularExpression(QStringLiteral("\\s"))).toLower();
    out.append(p);
  }
  return out;
}

// Log lines show at most 500 characters of a text.
QString shortText(const QString &text)
{
  return text.size() <= 500 ? text : text.left(500) + QStringLiteral("... (%1 characters)").arg(text.size());
}

// A doubled closing bracket inside the name stands for one: "[a]]b]" becomes "a]b". A name without
// both outer brackets is returned unchanged.
QString stripBrackets(const QString &name)
{
  if (name.size() >= 2 && name.startsWith('[') && name.endsWith(']'))
    return name.mid(1, name.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
  return name;
}

} // namespace

// Builds one reply message. Every done token is written with the MORE bit, because the code that
// writes it does not know whether another follows; finish() clears the bit in the last one. A
// message can go out in pieces through flush(), but a token already sent can no longer be patched.
class Session::Response {
public:
  explicit Response(wire::Socket &socket) : m_socket(socket) {}

  Writer &out() { return m_w; }

  void done(quint8 token, quint16 status, quint16 command, quint64 count)
  {
    // Remembers where the token starts, so finish() can find its status again.
    m_lastDone = m_w.size();
    m_lastStatus = status;
    tokens::done(m_w, token, status | DoneMore, command, count);
  }

  // Sends what is written so far as part of the still open message.
  bool flush()
  {
    if (m_w.size() == 0)
      return true;
    const bool ok = m_socket.send(wire::PacketReply, m_w.data(), false);
    m_w = Writer();
    // The remembered token has left the buffer, and its offset means nothing in the new one.
    m_lastDone = -1;
    return ok;
  }

  // Ends the message: the last done token loses MORE; with `appendDone`
  // a final DONE is added when the message does not end with one.
  bool finish(bool appendDone)
  {
    // A done token takes 13 bytes: 1 for the token, 2 for status, 2 for command, 8 for the count.
    // If the last one does not end exactly at the end of the buffer, other tokens follow it. After
    // a flush() with nothing written since, a DONE is added as well, because the one already sent
    // announced more.
    if (appendDone && (m_lastDone < 0 || m_lastDone + 13 != m_w.size()))
      done(TokenDone, 0, 0, 0);
    // The status follows the token byte, hence the + 1. Callers that pass false for appendDone
    // write their own closing done token just before.
    if (m_lastDone >= 0)
      m_w.patchU16(m_lastDone + 1, m_lastStatus & ~DoneMore);
    return m_socket.send(wire::PacketReply, m_w.data(), true);
  }

private:
  wire::Socket &m_socket;
  Writer m_w;
  int m_lastDone = -1;
  quint16 m_lastStatus = 0;
};

Session::Session(int fd, int wakeFd, quint16 spid, SessionHost *host)
    : m_socket(fd, wakeFd), m_host(host), m_config(host->config()), m_spid(spid)
{
  m_socket.setSpid(spid);
  if (m_config.traceBytes) {
    // The first byte of a packet is its type, so LOGIN7 is recognised before anything is
    // formatted.
    m_socket.setTrace([this](bool incoming, const QByteArray &packet) {
      // LOGIN7 carries the password: never dump it.
      if (incoming && !packet.isEmpty() && quint8(packet[0]) == wire::PacketLogin7) {
        trace(QStringLiteral("in LOGIN7, %1 bytes (not shown)").arg(packet.size()));
        return;
      }
      trace(QStringLiteral("%1 %2 bytes\n%3").arg(incoming ? "in" : "out").arg(packet.size())
                .arg(wire::hexDump(packet)));
    });
  }
}

void Session::trace(const QString &line) { m_host->log(QStringLiteral("spid %1: %2").arg(m_spid).arg(line)); }

bool Session::next(wire::Message &out)
{
  // Messages read during a delay come first, which keeps the order the client sent them in. They
  // are handed out even after m_closed is set.
  if (!m_pending.empty()) {
    out = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
  }
  if (m_closed)
    return false;
  return m_socket.readMessage(out, -1) == wire::Socket::Wait::Ready;
}

// Returning from here ends the session; the thread that called it then shuts the socket down. A
// ProtocolError from any handler ends it the same way, with only a log line and no reply.
void Session::run()
{
  try {
    wire::Message m;
    if (!next(m))
      return;
    // Prelogin is optional: a client may start with LOGIN7 right away.
    if (m.type == wire::PacketPrelogin) {
      prelogin(m);
      if (!next(m))
        return;
    }
    if (m.type != wire::PacketLogin7) {
      trace(QStringLiteral("expected LOGIN7, got packet type 0x%1; closing").arg(m.type, 2, 16, QChar('0')));
      return;
    }
    if (!login(m))
      return;
    while (next(m)) {
      switch (m.type) {
      case wire::PacketBatch: batch(m); break;
      case wire::PacketRpc: rpc(m); break;
      case wire::PacketTransaction: transactionRequest(m); break;
      // No answer is in progress at this point, so there is no record to mark, but the client
      // still waits for the acknowledgement.
      case wire::PacketAttention: attention(-1); break;
      default:
        trace(QStringLiteral("unexpected packet type 0x%1; closing").arg(m.type, 2, 16, QChar('0')));
        return;
      }
    }
  } catch (const ProtocolError &e) {
    trace(QStringLiteral("protocol error: %1; closing").arg(QString::fromStdString(e.what())));
  }
}

void Session::prelogin(const wire::Message &m)
{
  Reader in(m.payload);
  // The option table holds entries of option, offset and length, big-endian, ended by 0xFF.
  // Offsets count from the start of the payload.
  for (;;) {
    const quint8 option = in.u8();
    if (option == 0xFF)
      break;
    const quint16 offset = in.u16be();
    const quint16 length = in.u16be();
    if (option == 1 && length >= 1 && offset < m.payload.size())
      trace(QStringLiteral("prelogin: client encryption %1, answering 'not supported'").arg(quint8(m.payload[offset])));
  }
  // VERSION, ENCRYPTION (2: not supported), INSTOPT (0: ok), THREADID (empty), MARS (0: off)
  Writer w;
  // Five entries of 5 bytes plus the 0xFF end mark make 26, where the data begins. The offsets
  // come out as 26, 32, 33, 34 and 34; THREADID has no data, so MARS shares its offset.
  const int table = 5 * 5 + 1;
  const struct {
    quint8 option;
    quint16 length;
  } entries[] = {{0, 6}, {1, 1}, {2, 1}, {3, 0}, {4, 1}};
  int offset = table;
  for (const auto &e : entries) {
    w.u8(e.option);
    w.u16be(quint32(offset));
    w.u16be(e.length);
    offset += e.length;
  }
  w.u8(0xFF);
  // The data must follow in the order and lengths of the table above: six version bytes, then one
  // each for ENCRYPTION, INSTOPT and MARS.
  w.u8(quint32(m_config.versionMajor));
  w.u8(quint32(m_config.versionMinor));
  w.u16be(quint32(m_config.versionBuild));
  w.u16be(0);
  w.u8(2);
  w.u8(0);
  w.u8(0);
  m_socket.send(wire::PacketReply, w.data(), true);
}

// Checks protocol version, user, password and database in that order and answers with either the
// refusal or the full login reply. The result tells run() whether to go on.
bool Session::login(const wire::Message &m)
{
  Reader in(m.payload);
  in.u32();  // length
  const quint32 tdsVersion = in.u32();
  quint32 packetSize = in.u32();
  // Skips the fixed-size fields; the table of offset and length pairs for the variable ones starts
  // at byte 36.
  in.seek(36);
  struct Field {
    quint16 offset, count;
  };
  // The pairs used here are 0 host, 1 user, 2 password, 3 application and 8 database. The others
  // are read only to reach the last one.
  Field f[9];
  for (Field &x : f) {
    x.offset = in.u16();
    x.count = in.u16();
  }
  // Uses a reader of its own, so looking up a text does not move the main one. Lengths count
  // characters, not bytes.
  const auto text = [&](const Field &x) {
    Reader r(m.payload);
    r.seek(x.offset);
    return r.ucs2(x.count);
  };
  const QString host = text(f[0]);
  const QString user = text(f[1]);
  QByteArray password;
  {
    Reader r(m.payload);
    r.seek(f[2].offset);
    // The length counts UTF-16 characters of two bytes each.
    password = r.bytes(qsizetype(f[2].count) * 2);
    for (char &c : password) {
      // The client swaps the halves of each byte and then applies XOR 0xA5, so this undoes the XOR
      // first. For 'a' (0x61) the wire holds 0xB3; XOR gives 0x16, and swapping gives 0x61 again.
      const quint8 b = quint8(c) ^ 0xA5;
      c = char(quint8((b << 4) | (b >> 4)));
    }
  }
  const QString app = text(f[3]);
  const QString requestedDb = text(f[8]);

  Request req;
  req.spid = m_spid;
  req.kind = RequestKind::Login;
  req.parameters = {{QStringLiteral("user"), QStringLiteral("nvarchar"), user, false},
                    {QStringLiteral("app"), QStringLiteral("nvarchar"), app, false},
                    {QStringLiteral("host"), QStringLiteral("nvarchar"), host, false}};

  Response r(m_socket);
  // Sends the messages, records the login as unmatched and returns false, so callers can return
  // its result directly. The reason goes to the log only; the client sees just the messages.
  const auto refuse = [&](QList<ServerMessage> messages, const QString &why) {
    trace(QStringLiteral("login refused: %1").arg(why));
    for (const ServerMessage &msg : messages)
      message(r.out(), true, msg, m_config.serverName);
    r.done(TokenDone, DoneError, 0, 0);
    req.text = requestedDb;
    // Recorded before the reply goes out, so a test whose connect call has just failed already
    // finds the entry.
    m_host->record(req);
    r.finish(false);
    return false;
  };

  if (tdsVersion != kTds74 && tdsVersion != 0x730B0003 && tdsVersion != 0x730A0003 && tdsVersion != 0x72090002)
    return refuse({{18456, loginFailed(user), 14, 1, {}, 1}},
                  QStringLiteral("TDS version 0x%1; this server speaks 7.2 to 7.4").arg(tdsVersion, 8, 16, QChar('0')));
  if (user.compare(m_config.user, Qt::CaseInsensitive) != 0 || wire::fromUcs2(password) != m_config.password)
    return refuse({{18456, loginFailed(user), 14, 1, {}, 1}}, QStringLiteral("wrong user or password"));

  QString database = m_config.databases.value(0);
  if (!requestedDb.isEmpty()) {
    database.clear();
    for (const QString &db : m_config.databases) {
      // Keeps the spelling from the configuration, not the one the client used.
      if (db.compare(requestedDb, Qt::CaseInsensitive) == 0)
        database = db;
    }
    if (database.isEmpty())
      return refuse({{4060,
                      QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                          .arg(requestedDb),
                      11, 1, {}, 1},
                     {18456, loginFailed(user), 14, 1, {}, 1}},
                    QStringLiteral("unknown database %1").arg(requestedDb));
  }
  m_user = user;
  m_database = database;
  if (packetSize == 0)
    packetSize = 4096;
  // Zero means the client leaves the choice to the server. Other sizes are brought into the range
  // 512 to 32767, so a request for 100 gets 512.
  packetSize = std::clamp<quint32>(packetSize, 512, 32767);

  envChange(r.out(), 1, database, QStringLiteral("master"));
  message(r.out(), false, {5701, QStringLiteral("Changed database context to '%1'.").arg(database), 0, 2, {}, 1},
          m_config.serverName);
  envCollation(r.out());
  envChange(r.out(), 2, QStringLiteral("us_english"), QString());
  message(r.out(), false, {5703, QStringLiteral("Changed language setting to us_english."), 0, 1, {}, 1},
          m_config.serverName);
  loginAck(r.out(), QStringLiteral("Microsoft SQL Server"), m_config.versionMajor, m_config.versionMinor,
           m_config.versionBuild);
  // Tells the client the size actually chosen, which may differ from what it asked for.
  envChange(r.out(), 4, QString::number(packetSize), QStringLiteral("4096"));
  r.done(TokenDone, 0, 0, 0);
  req.text = database;
  req.matched = true;
  m_host->record(req);
  trace(QStringLiteral("login: user %1, database %2, app %3, packet size %4").arg(user, database, app).arg(packetSize));
  if (!r.finish(false))
    return false;
  // Only after the login reply is out: that reply still uses the size in force before the change.
  m_socket.setPacketSize(int(packetSize));
  return true;
}

// Reads the block of headers that batch, RPC and transaction messages start with, and leaves the
// reader at the request itself. Returns the transaction descriptor the client sent, or 0 when it
// sent none.
quint64 Session::readAllHeaders(Reader &in)
{
  const qsizetype start = in.pos();
  const quint32 total = in.u32();
  // The total includes its own 4 bytes, which the reader has already passed, hence the + 4.
  if (total < 4 || total > in.remaining() + 4)
    throw ProtocolError("bad ALL_HEADERS length");
  quint64 descriptor = 0;
  while (in.pos() < start + total) {
    const qsizetype at = in.pos();
    const quint32 length = in.u32();
    const quint16 type = in.u16();
    // A header's length covers its own 4 bytes and the 2 of the type, so under 6 is invalid.
    // Without this check a length of 0 would seek back to the same header for ever.
    if (length < 6 || at + length > start + total)
      throw ProtocolError("bad header length");
    // The transaction header has 18 bytes: 4 length, 2 type, 8 descriptor and 4 for a request
    // count. The count is not needed, and the seek below passes over it.
    if (type == 2 && length >= 18)
      descriptor = in.u64();
    in.seek(at + length);
  }
  return descriptor;
}

// The spid in the upper half keeps the descriptors of different sessions apart. Spid 51 with the
// counter at 1 gives 0x3300000001. With a nonzero spid the result cannot be 0, which stands for no
// transaction.
quint64 Session::newDescriptor() { return (quint64(m_spid) << 32) | ++m_descriptorCounter; }

// Sets and announces the descriptor only; the callers keep m_tranCount.
void Session::beginTransaction(Response &r)
{
  m_descriptor = newDescriptor();
  envBeginTransaction(r.out(), m_descriptor);
}

void Session::endTransaction(Response &r, bool commit)
{
  // The notice names the descriptor that ends, so it has to be written before the field is
  // cleared.
  envEndTransaction(r.out(), commit ? 9 : 10, m_descriptor);
  m_descriptor = 0;
}

// An error message always travels with a done token that has the error bit set; the caller picks
// the token that fits a batch or a procedure call.
void Session::sendError(Response &r, const ServerMessage &m, quint8 doneToken)
{
  message(r.out(), true, m, m_config.serverName);
  r.done(doneToken, DoneError, 0, 0);
}

void Session::changeDatabase(const QString &name, Response &r)
{
  for (const QString &db : m_config.databases) {
    if (db.compare(name, Qt::CaseInsensitive) == 0) {
      // The notice carries both the new and the old name, so m_database is changed only
      // afterwards.
      envChange(r.out(), 1, db, m_database);
      message(r.out(), false, {5701, QStringLiteral("Changed database context to '%1'.").arg(db), 0, 1, {}, 1},
              m_config.serverName);
      m_database = db;
      r.done(TokenDone, 0, 0, 0);
      return;
    }
  }
  sendError(r, {911, QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(name),
                16, 1, {}, 1},
            TokenDone);
}

// Answers a few common batches when no rule did. An empty Reply means the batch is handled and has
// no rows to send; nullopt leaves it unmatched. Only USE writes to the response itself.
std::optional<Reply> Session::builtin(const Request &request, Response &r)
{
  if (!m_config.builtinAnswers || request.kind != RequestKind::Batch)
    return std::nullopt;
  QString text = request.text.trimmed();
  // Repeats so that endings like "; ;" go completely; the patterns below are anchored at the end
  // of the text.
  while (text.endsWith(';'))
    text = text.chopped(1).trimmed();
  const auto matches = [&](const char *pattern) {
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption).match(text);
  };
  // Only the start is tested, so a batch with further statements after a SET is also answered as a
  // whole with an empty reply.
  if (matches("^SET\\s").hasMatch())
    return Reply();
  if (matches("^SELECT\\s+@@SPID$").hasMatch())
    return Reply(ResultSet{Column::smallint(QString()).notNull()}.row({int(m_spid)}));
  if (matches("^SELECT\\s+@@TRANCOUNT$").hasMatch())
    return Reply(ResultSet{Column::integer(QString()).notNull()}.row({m_tranCount}));
  if (matches("^SELECT\\s+DB_NAME\\(\\s*\\)$").hasMatch())
    return Reply(ResultSet{Column::nvarchar(QString(), 128)}.row({m_database}));
  // Takes a plain name or one in brackets, where "]]" stands for "]": USE [my]]db] selects my]db.
  if (const auto m = matches("^USE\\s+(\\[(?:[^\\]]|\\]\\])+\\]|[^\\s\\[\\]]+)$"); m.hasMatch()) {
    changeDatabase(stripBrackets(m.captured(1)), r);
    // An unknown database counts as matched too; changeDatabase() has then already written error
    // 911.
    return Reply();
  }
  // batch() has already written the transaction notices for these statements, so nothing is left
  // to add. The optional start covers forms such as IF @@TRANCOUNT > 0 COMMIT TRAN.
  if (matches("^(IF\\s+@@TRANCOUNT\\s*(=|<>|!=|>=|<=|>|<)\\s*\\d+\\s+)?"
              "(BEGIN\\s+(DISTRIBUTED\\s+)?TRAN(SACTION)?|COMMIT|ROLLBACK)(\\s+(TRAN(SACTION)?|WORK))?(\\s+\\w+)?$")
          .hasMatch())
    return Reply();
  return std::nullopt;
}

// Waits by reading the socket, so an attention can cut the delay short. True means the time has
// passed and the reply may go on. False means it must stop: either attention() has already
// answered the client, or the connection is gone and m_closed is set.
bool Session::waitDelay(std::chrono::milliseconds duration, int recordIndex)
{
  using clock = std::chrono::steady_clock;
  // A fixed end time, so messages that arrive meanwhile do not lengthen the delay.
  const auto deadline = clock::now() + duration;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0)
      return true;
    wire::Message m;
    // The cap keeps the value within an int.
    switch (m_socket.readMessage(m, int(std::min<qint64>(left, 1 << 30)))) {
    case wire::Socket::Wait::Timeout:
      return true;
    case wire::Socket::Wait::Ready:
      if (m.type == wire::PacketAttention) {
        attention(recordIndex);
        return false;
      }
      // Not an attention, so it waits in the queue until the current answer is finished.
      m_pending.push_back(std::move(m));
      break;
    case wire::Socket::Wait::Stopped:
    case wire::Socket::Wait::Closed:
      m_closed = true;
      return false;
    }
  }
}

// Records the client's cancel request and acknowledges it. Takes the index of the request whose
// answer it interrupts, or -1 when none is in progress.
void Session::attention(int cancelledRecord)
{
  if (cancelledRecord >= 0)
    m_host->markCancelled(cancelledRecord);
  Request req;
  req.spid = m_spid;
  req.kind = RequestKind::Attention;
  req.tranCount = req.tranCountAfter = m_tranCount;
  req.descriptor = m_descriptor;
  req.matched = true;
  m_host->record(req);
  trace(cancelledRecord >= 0 ? QStringLiteral("attention: answer stopped") : QStringLiteral("attention"));
  Writer w;
  // Calls the token function directly, without a Response, because this done token must not carry
  // MORE. Sent as the last packet, it also closes a reply that flush() had left open.
  done(w, TokenDone, DoneAttention, 0, 0);
  m_socket.send(wire::PacketReply, w.data(), true);
}

// Writes the items in their scripted order. False means the caller must not finish the response:
// the client has gone, or an attention has closed the message. inProc selects the done token used
// inside a procedure call.
bool Session::writeReply(Response &r, const Reply &reply, bool inProc, bool *hadError, int recordIndex)
{
  const quint8 doneToken = inProc ? TokenDoneInProc : TokenDone;
  for (const Reply::Item &item : reply.items()) {
    if (const auto *rs = std::get_if<ResultSet>(&item)) {
      // Built in a separate buffer, so a result set that turns out to be invalid leaves no
      // half-written tokens in the reply. The client gets an error in its place, and the remaining
      // items still follow.
      Writer w;
      const QString problem = resultSet(w, *rs);
      if (!problem.isEmpty()) {
        trace(QStringLiteral("bad result set in a rule: %1").arg(problem));
        sendError(r, {50000, QStringLiteral("tds test server: %1").arg(problem), 16, 1, {}, 1}, doneToken);
        *hadError = true;
        continue;
      }
      r.out().bytes(w.data());
      r.done(doneToken, DoneCount, 0xC1, quint64(rs->rows().size()));
    } else if (const auto *count = std::get_if<Reply::RowCount>(&item)) {
      // The count on the wire is unsigned; a negative one is sent as 0.
      r.done(doneToken, DoneCount, 0, quint64(std::max<qint64>(0, count->count)));
    } else if (const auto *msg = std::get_if<Reply::Message>(&item)) {
      message(r.out(), msg->isError, msg->message, m_config.serverName);
      // Only errors get a done token of their own; an information message is followed directly by
      // the next item.
      if (msg->isError) {
        r.done(doneToken, DoneError, 0, 0);
        *hadError = true;
      }
    } else if (const auto *delay = std::get_if<Reply::Delay>(&item)) {
      // Sends the earlier items first, so the client can read them during the pause. It also
      // leaves the response empty, so nothing is lost if an attention ends it here.
      if (!r.flush()) {
        m_closed = true;
        return false;
      }
      if (!waitDelay(delay->duration, recordIndex))
        return false;
    }
  }
  return true;
}

// Applies the transaction statements found in the text, then looks for an answer, first in the
// rules and then among the built-in ones, and records the request before sending.
void Session::batch(const wire::Message &m)
{
  Reader in(m.payload);
  Request req;
  req.spid = m_spid;
  req.kind = RequestKind::Batch;
  req.descriptor = readAllHeaders(in);
  req.text = in.ucs2(in.remaining() / 2);
  req.tranCount = m_tranCount;

  Response r(m_socket);
  QList<TranChange> changes;
  // Depends on the text alone, whatever the rules answer later: even a scripted error leaves the
  // count as computed here.
  const int after = applyTransactionText(req.text, m_tranCount, &changes);
  // One batch can hold several changes, such as a begin and a commit; their notices go out in the
  // order they occurred, ahead of the answer.
  for (TranChange c : changes) {
    switch (c) {
    case TranChange::Began: beginTransaction(r); break;
    case TranChange::Committed: endTransaction(r, true); break;
    case TranChange::RolledBack: endTransaction(r, false); break;
    case TranChange::CommitWithoutBegin:
      sendError(r, {3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."), 16, 1, {}, 1},
                TokenDone);
      break;
    case TranChange::RollbackWithoutBegin:
      sendError(r, {3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."), 16, 1, {}, 1},
                TokenDone);
      break;
    }
  }
  // Set before the answer is looked up, so rules and the built-in answers see the state after the
  // batch.
  m_tranCount = after;
  req.tranCountAfter = after;

  std::optional<Reply> reply = m_host->answer(req);
  if (!reply)
    reply = builtin(req, r);
  req.matched = reply.has_value();
  trace(QStringLiteral("batch%1: %2").arg(req.matched ? QString() : QStringLiteral(" (unmatched)"), shortText(req.text)));
  // Recorded before anything of the answer is sent, so a client that has its reply finds the
  // request in the list. The index lets an attention during a delay mark this very entry.
  const int index = m_host->record(req);
  bool hadError = false;
  if (reply && !writeReply(r, *reply, false, &hadError, index))
    return;
  // Passes true because the answer may be empty or end in something else than a done token, as
  // after a SET or an information message.
  if (!r.finish(true))
    m_closed = true;
}

Session::RpcCall Session::readRpc(Reader &in)
{
  RpcCall call;
  const quint16 nameLength = in.u16();
  // The value 0xFFFF in place of a length announces a procedure number instead of a name.
  if (nameLength == 0xFFFF) {
    call.procId = in.u16();
    call.name = procName(call.procId);
  } else {
    call.name = in.ucs2(nameLength);
  }
  in.u16();  // option flags
  // A parameter starts with the length of its name, which stays below 0x80 for names up to 127
  // characters. A higher byte is the separator before the next call and is left for rpc() to read.
  while (!in.atEnd() && in.peek() < 0x80) {
    RpcCall::Param p;
    p.name = in.bVarchar();
    // Bit 0 marks a parameter passed by reference, whose value is sent back after the call.
    p.output = in.u8() & 0x01;
    p.type = readTypeInfo(in);
    p.value = readValue(in, p.type);
    call.params.append(p);
  }
  return call;
}

// One message may hold several calls with a separator between them. They share the transaction
// descriptor and one Response, so the client gets a single reply message.
void Session::rpc(const wire::Message &m)
{
  Reader in(m.payload);
  const quint64 descriptor = readAllHeaders(in);
  Response r(m_socket);
  for (;;) {
    bool stopped = false;
    rpcOne(in, descriptor, r, stopped);
    // The reply is already closed or the client gone, so the remaining calls are dropped.
    if (stopped)
      return;
    if (in.atEnd())
      break;
    in.u8();  // batch separator
    // Allows a separator after the last call.
    if (in.atEnd())
      break;
  }
  // No DONE is appended, because each call has ended with a DONEPROC token.
  if (!r.finish(false))
    m_closed = true;
}

// Reads one call, turns the sp_ procedures for prepared and parameterised statements into
// statement text plus values, so rules see the statement itself, and writes the answer. Sets
// stopped when the response must not be used any more.
void Session::rpcOne(Reader &in, quint64 descriptor, Response &r, bool &stopped)
{
  const RpcCall call = readRpc(in);
  Request req;
  req.spid = m_spid;
  req.kind = RequestKind::Rpc;
  req.descriptor = descriptor;
  req.tranCount = req.tranCountAfter = m_tranCount;

  QString proc = call.name.toLower();
  for (const char *prefix : {"master..", "master.dbo.", "sys.", "dbo."}) {
    // The prefix goes only when an sp_ name follows: "master.dbo.sp_executesql" becomes
    // "sp_executesql", while "dbo.p" stays whole.
    if (proc.startsWith(QLatin1String(prefix)) && proc.mid(int(strlen(prefix))).startsWith(QLatin1String("sp_")))
      proc = proc.mid(int(strlen(prefix)));
  }
  // Pairs the values from argument `from` onwards with the declared parameters. A named value
  // looks for its name, ignoring case; an unnamed one goes by position, so with from = 2 argument
  // 2 belongs to the first declaration. The declared name and type replace those from the wire;
  // without a declaration the wire's own stay.
  const auto values = [&](int from, const QList<Parameter> &declarations) {
    QList<Parameter> out;
    for (int i = from; i < call.params.size(); ++i) {
      const RpcCall::Param &v = call.params[i];
      Parameter p;
      const int position = i - from;
      p.name = v.name;
      p.type = typeName(v.type);
      p.value = v.value;
      p.output = v.output;
      const Parameter *decl = nullptr;
      if (!v.name.isEmpty()) {
        for (const Parameter &d : declarations) {
          if (d.name.compare(v.name, Qt::CaseInsensitive) == 0)
            decl = &d;
        }
      } else if (position < declarations.size()) {
        decl = &declarations[position];
      }
      if (decl) {
        p.name = decl->name;
        if (!decl->type.isEmpty())
          p.type = decl->type;
      }
      out.append(p);
    }
    return out;
  };
  // A missing argument reads as a null value, which becomes an empty text or handle 0 below.
  const auto param = [&](int i) { return i < call.params.size() ? call.params[i].value : Value(); };

  std::optional<Reply> reply;
  bool handled = false;      // answered by the server itself
  std::optional<ServerMessage> failure;
  int handle = 0;
  bool returnsHandle = false;

  // Arguments: 0 the statement, 1 the declarations, then the values.
  if (proc == QLatin1String("sp_executesql")) {
    req.procedure = proc;
    req.text = param(0).toString();
    req.parameters = values(2, parseDeclarations(param(1).toString()));
  } else if (proc == QLatin1String("sp_prepexec") || proc == QLatin1String("sp_prepare")) {
    // Arguments: 0 the handle to return, 1 the declarations, 2 the statement, then for sp_prepexec
    // the values.
    req.procedure = proc;
    const QList<Parameter> declarations = parseDeclarations(param(1).toString());
    req.text = param(2).toString();
    handle = m_nextHandle++;
    returnsHandle = true;
    // Kept for later sp_execute calls, which send only the handle and the values.
    m_prepared.insert(handle, {req.text, declarations});
    if (proc == QLatin1String("sp_prepexec"))
      req.parameters = values(3, declarations);
    else
      handled = true;
  } else if (proc == QLatin1String("sp_execute")) {
    req.procedure = proc;
    const int h = param(0).toInt();
    const auto it = m_prepared.constFind(h);
    if (it == m_prepared.constEnd()) {
      failure = ServerMessage{8179, QStringLiteral("Could not find prepared statement with handle %1.").arg(h), 16, 4, {}, 1};
    } else {
      // Rules get the text stored at preparation and need not know about handles.
      req.text = it->statement;
      req.parameters = values(1, it->declarations);
    }
  } else if (proc == QLatin1String("sp_unprepare")) {
    req.procedure = proc;
    const int h = param(0).toInt();
    // An unknown handle gives an empty text and no error.
    req.text = m_prepared.value(h).statement;
    m_prepared.remove(h);
    handled = true;
  } else if (call.procId != 0) {
    req.procedure = proc;
    req.text = call.name;
    failure = ServerMessage{50000, QStringLiteral("tds test server: %1 is not supported").arg(call.name), 16, 1, {}, 1};
  } else {
    // An ordinary procedure keeps its name as the client wrote it, including prefix and case.
    req.procedure = call.name;
    req.text = call.name;
    req.parameters = values(0, {});
  }

  // Only the rules are asked here; the built-in answers are for batches.
  if (!handled && !failure)
    reply = m_host->answer(req);
  req.matched = handled || reply.has_value();
  trace(QStringLiteral("rpc %1%2: %3").arg(req.procedure, req.matched ? QString() : QStringLiteral(" (unmatched)"), shortText(req.text)));
  for (const Parameter &p : req.parameters)
    trace(QStringLiteral("  %1 %2 = %3").arg(p.name, p.type, p.value.isNull() ? QStringLiteral("NULL") : shortText(p.value.toString())));
  const int index = m_host->record(req);

  bool hadError = false;
  if (failure) {
    // The call goes on after the error, so the client still gets a return status and the closing
    // DONEPROC.
    sendError(r, *failure, TokenDoneInProc);
    hadError = true;
  }
  if (reply && !writeReply(r, *reply, true, &hadError, index)) {
    stopped = true;
    return;
  }
  returnStatus(r.out(), reply ? reply->status() : 0);
  // The argument that counts as output position 1, after those that belong to the sp_ procedure
  // itself. It has to agree with the start index given to values() above, because req.parameters
  // is looked up by the same position.
  const int firstValue = proc == QLatin1String("sp_executesql") ? 2
                         : proc == QLatin1String("sp_prepexec") ? 3
                         : proc == QLatin1String("sp_execute")  ? 1
                                                                : 0;
  for (int i = 0; i < call.params.size(); ++i) {
    const RpcCall::Param &p = call.params[i];
    if (!p.output)
      continue;
    // Without an output from the rule, the client gets back the value it sent.
    Value value = p.value;
    tokens::WireType type = p.type;
    if (returnsHandle && i == 0) {
      value = handle;
      // The handle goes out as a nullable integer of 4 bytes, whatever type the client gave the
      // argument.
      type = {0x26, 4, 0, 0};
    } else if (reply && i >= firstValue) {
      // For sp_prepexec argument 3 gives 3 - 3 + 1 = 1, the "1" of a rules file; its declared
      // name, such as "@P1", works too.
      const int position = i - firstValue + 1;
      const QString declared = req.parameters.value(position - 1).name;
      for (const Reply::Output &o : reply->outputs()) {
        if (o.position == position ||
            (!o.name.isEmpty() && !declared.isEmpty() && o.name.compare(declared, Qt::CaseInsensitive) == 0))
          value = o.value;
      }
    }
    Writer w;
    // Written to its own buffer, so a value that does not fit its type leaves nothing behind; an
    // error takes its place and the other outputs still follow.
    const QString problem = returnValue(w, i, p.name, type, value);
    if (!problem.isEmpty()) {
      sendError(r, {50000, QStringLiteral("tds test server: output parameter %1: %2").arg(i + 1).arg(problem), 16, 1, {}, 1},
                TokenDoneInProc);
      hadError = true;
      continue;
    }
    r.out().bytes(w.data());
  }
  // Closes the call. An error anywhere in it shows in this status too.
  r.done(TokenDoneProc, hadError ? DoneError : 0, 0, 0);
}

// Handles transactions that the driver begins and ends by request instead of SQL text. No rules
// are asked.
void Session::transactionRequest(const wire::Message &m)
{
  Reader in(m.payload);
  Request req;
  req.spid = m_spid;
  req.descriptor = readAllHeaders(in);
  req.tranCount = m_tranCount;
  req.matched = true;
  const quint16 type = in.u16();
  Response r(m_socket);
  switch (type) {
  case 5:  // begin
    req.kind = RequestKind::TmBegin;
    in.u8();  // isolation level
    req.text = in.bVarchar();
    // Only the outermost begin gets a new descriptor; a nested one just raises the count.
    if (m_tranCount++ == 0)
      beginTransaction(r);
    r.done(TokenDone, 0, 0, 0);
    break;
  case 7:    // commit
  case 8: {  // rollback
    const bool commit = type == 7;
    req.kind = commit ? RequestKind::TmCommit : RequestKind::TmRollback;
    req.text = in.bVarchar();
    // The flags may be missing at the end of the message; that counts as no flags.
    const quint8 flags = in.atEnd() ? 0 : in.u8();
    // Bit 0 asks for a new transaction right after this one. Its isolation level and name are read
    // and dropped.
    if (flags & 0x01) {
      in.u8();
      in.bVarchar();
    }
    if (m_tranCount == 0) {
      sendError(r,
                commit ? ServerMessage{3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."), 16, 1, {}, 1}
                       : ServerMessage{3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."), 16, 1, {}, 1},
                TokenDone);
      // The failed request is still recorded below, with the count unchanged.
      break;
    }
    endTransaction(r, commit);
    m_tranCount = 0;
    // The end notice is written before the begin notice, each with its own descriptor, and the
    // count is 1 again.
    if (flags & 0x01) {
      beginTransaction(r);
      m_tranCount = 1;
    }
    r.done(TokenDone, 0, 0, 0);
    break;
  }
  default:
    trace(QStringLiteral("transaction manager request %1 is not supported").arg(type));
    sendError(r, {50000, QStringLiteral("tds test server: transaction manager request %1 is not supported").arg(type), 16, 1, {}, 1},
              TokenDone);
    r.finish(false);
    return;
  }
  req.tranCountAfter = m_tranCount;
  trace(QStringLiteral("%1, open transactions %2 -> %3").arg(kindName(req.kind)).arg(req.tranCount).arg(req.tranCountAfter));
  // As with batches, the entry is there before the client gets its reply.
  m_host->record(req);
  if (!r.finish(false))
    m_closed = true;
}

} // namespace zemra::tds
