// The loopback TDS server driven through the FreeTDS ODBC driver with the
// raw unixODBC API. The expected texts also record how the driver behaves
// (SQLSTATEs, column types, what it sends), for the code that uses it.
// ZEMRA_TDS_LOG=1 prints the server's log to stderr.
#include "support/odbcclient.h"
#include "tds/server/tdsrulesfile.h"
#include "tds/server/tdsserver.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

using namespace zemra::tds;
using namespace zemra::tdstest;

namespace {

// ';', '{' and '}' make the connection string quote the value.
const QString kPassword = QStringLiteral("Pa55;w{or}d");

// The password is the only credential set here; the login name stays at the default of the
// configuration, which the tests know as "zemra". The order of the databases matters: the first
// one is opened when a login names none.
TdsServerConfig testConfig()
{
  TdsServerConfig c;
  c.password = kPassword;
  c.databases = {QStringLiteral("testdb"), QStringLiteral("other")};
  if (qEnvironmentVariableIsSet("ZEMRA_TDS_LOG"))
    c.log = [](const QString &line) { std::fprintf(stderr, "tds: %s\n", qPrintable(line)); };
  return c;
}

// One line per record, "SQLSTATE native text", in the order in which the driver lists them. A
// handle without diagnostics gives an empty string, so comparing with QString() checks that there
// was no error or warning.
QString diagText(const QList<OdbcDiag> &diags)
{
  QStringList lines;
  for (const OdbcDiag &d : diags)
    lines.append(QStringLiteral("%1 %2 %3").arg(d.state).arg(d.native).arg(d.text));
  return lines.join('\n');
}

// A type that is not listed comes out as its number, so a failing comparison still shows what the
// driver reported.
QString sqlTypeName(int type)
{
  switch (type) {
  case SQL_WVARCHAR: return QStringLiteral("SQL_WVARCHAR");
  case SQL_VARCHAR: return QStringLiteral("SQL_VARCHAR");
  case SQL_INTEGER: return QStringLiteral("SQL_INTEGER");
  case SQL_BIGINT: return QStringLiteral("SQL_BIGINT");
  case SQL_SMALLINT: return QStringLiteral("SQL_SMALLINT");
  case SQL_TINYINT: return QStringLiteral("SQL_TINYINT");
  case SQL_BIT: return QStringLiteral("SQL_BIT");
  case SQL_NUMERIC: return QStringLiteral("SQL_NUMERIC");
  case SQL_DECIMAL: return QStringLiteral("SQL_DECIMAL");
  case SQL_TYPE_TIMESTAMP: return QStringLiteral("SQL_TYPE_TIMESTAMP");
  case SQL_GUID: return QStringLiteral("SQL_GUID");
  }
  return QString::number(type);
}

// "name SQL_TYPE(size,digits) [not null]" per column, one line per row
// ("NULL" for NULL), then the row count.
QString render(const QList<OdbcResult> &results)
{
  QStringList lines;
  // A result without columns, such as a bare row count, still gets its "columns: " line with
  // nothing after it. Two results are therefore told apart by their "columns:" lines.
  for (const OdbcResult &r : results) {
    QStringList cols;
    for (const OdbcColumn &c : r.columns)
      cols.append(QStringLiteral("%1 %2(%3,%4)%5").arg(c.name, sqlTypeName(c.sqlType)).arg(c.size).arg(c.digits)
                      .arg(c.nullable == SQL_NO_NULLS ? QStringLiteral(" not null") : QString()));
    lines.append(QStringLiteral("columns: ") + cols.join(QStringLiteral(", ")));
    for (const QList<QVariant> &row : r.rows) {
      QStringList values;
      for (const QVariant &v : row)
        values.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
      lines.append(values.join(QStringLiteral(" | ")));
    }
    lines.append(QStringLiteral("row count %1").arg(r.rowCount));
  }
  return lines.join('\n');
}

// One line per request: kind, open transactions before -> after, the
// descriptor sent (d1, d2, ... in order of appearance, "-" for none),
// flags and text; then its parameters.
QString render(const QList<Request> &requests, bool withLogins = false)
{
  // Descriptors are replaced by their order of appearance, so expected texts don't depend on the
  // values the server hands out. The first one seen is d1, and a later request with the same value
  // is d1 again.
  QList<quint64> seen;
  QStringList lines;
  for (const Request &r : requests) {
    // A skipped login takes no part in the numbering of descriptors.
    if (r.kind == RequestKind::Login && !withLogins)
      continue;
    QString descriptor = QStringLiteral("-");
    if (r.descriptor) {
      if (!seen.contains(r.descriptor))
        seen.append(r.descriptor);
      descriptor = QStringLiteral("d%1").arg(seen.indexOf(r.descriptor) + 1);
    }
    QString line = QStringLiteral("%1 %2->%3 %4").arg(kindName(r.kind)).arg(r.tranCount).arg(r.tranCountAfter).arg(descriptor);
    if (!r.procedure.isEmpty())
      line += QStringLiteral(" ") + r.procedure;
    if (!r.matched)
      line += QStringLiteral(" unmatched");
    if (r.cancelled)
      line += QStringLiteral(" cancelled");
    if (!r.text.isEmpty())
      line += QStringLiteral(": ") + r.text;
    lines.append(line);
    for (const Parameter &p : r.parameters) {
      // Binary values are written as hex and date-times in ISO form with milliseconds, because the
      // plain toString() of a QVariant would lose bytes or the fraction. A date-time in UTC ends
      // in "Z".
      QString value = p.value.isNull() ? QStringLiteral("NULL") : p.value.toString();
      if (p.value.typeId() == QMetaType::QByteArray)
        value = QStringLiteral("0x") + QString::fromLatin1(p.value.toByteArray().toHex());
      else if (p.value.typeId() == QMetaType::QDateTime)
        value = p.value.toDateTime().toString(Qt::ISODateWithMs);
      // A parameter without a name leaves its place empty, so its line begins with three blanks:
      // two of indentation and the one after the name. The expected text in procedureCall() relies
      // on that.
      lines.append(QStringLiteral("  %1 %2 = %3%4").arg(p.name, p.type, value, p.output ? QStringLiteral(" output") : QString()));
    }
  }
  return lines.join('\n');
}

// Prints the reason before returning false, as the QVERIFY around the call would report just the
// failed expression.
bool startServer(TdsTestServer &server)
{
  QString error;
  if (!server.start(&error)) {
    qWarning("server: %s", qPrintable(error));
    return false;
  }
  return true;
}

// Raw TDS for the malformed-input test.
QByteArray packet(quint8 type, const QByteArray &payload)
{
  // Builds one packet with the end-of-message bit set, so the payload is a whole message. The
  // length is big-endian, unlike the numbers in the payload, and counts the 8 header bytes: a
  // payload of 1 byte gives 9, sent as 00 09. It has 16 bits, so the payload must stay below 65528
  // bytes.
  QByteArray p;
  const int length = int(payload.size()) + 8;
  p.append(char(type)).append(char(0x01)).append(char(length >> 8)).append(char(length & 0xFF));
  p.append(char(0)).append(char(0)).append(char(1)).append(char(0));
  return p + payload;
}

// Low byte first, as in the body of TDS messages: 0x0409 becomes 09 04.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }
// The low half goes first and each half is little-endian itself, so 0x74000004 becomes 04 00 00
// 74.
QByteArray le32(quint32 v) { return le16(quint16(v)) + le16(quint16(v >> 16)); }
// Two bytes per UTF-16 code unit and no terminator. The units are copied in the byte order of the
// machine, which is what TDS expects on a little-endian one.
QByteArray ucs2(const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); }

// Builds a LOGIN7 message by hand: a fixed part of 94 bytes, which holds an offset and a length
// for each string, and then the strings themselves. The result is the payload only and still needs
// packet() around it. Some rows of malformedInput_data() damage it at known positions, so a change
// of the layout here must be followed there.
QByteArray login7(const QString &user, const QString &password, const QString &database)
{
  QByteArray pwd = ucs2(password);
  // LOGIN7 carries the password with the two halves of each byte swapped and then XORed with 0xA5.
  // For 'P', 0x50 is swapped to 0x05 and becomes 0xA0; its zero high byte becomes 0xA5.
  for (char &c : pwd) {
    const quint8 b = quint8(c);
    c = char(quint8((b << 4) | (b >> 4)) ^ 0xA5);
  }
  // The position in this list decides which field a string fills, so empty entries have to stay.
  // User, password and database are the second, third and ninth.
  const QList<QByteArray> strings = {ucs2("host"), ucs2(user), pwd,       ucs2("app"), ucs2("srv"),
                                     QByteArray(), ucs2("lib"),  QByteArray(), ucs2(database)};
  // The first number is a placeholder for the total length, which is known only at the end.
  QByteArray fixed = le32(0) + le32(0x74000004) + le32(4096) + le32(0) + le32(1) + le32(0);
  fixed += QByteArray::fromHex("e0030000") + le32(0) + le32(0x409);
  QByteArray data;
  // Strings start right after the fixed part: 36 bytes of numbers, 9 pairs of 4 bytes each, and 22
  // closing bytes make 94. Adding a field to the fixed part means changing this number too.
  int offset = 94;
  for (const QByteArray &s : strings) {
    // Offsets count bytes from the start of the message, but lengths count characters, hence the
    // division by two. "host" takes 8 bytes at offset 94 with length 4, so the user name begins at
    // 102.
    fixed += le16(quint16(offset)) + le16(quint16(s.size() / 2));
    data += s;
    offset += int(s.size());
  }
  fixed += QByteArray(6, '\0') + le16(quint16(offset)) + le16(0) + le16(quint16(offset)) + le16(0) +
           le16(quint16(offset)) + le16(0) + le32(0);
  QByteArray all = fixed + data;
  const QByteArray length = le32(quint32(all.size()));
  // Overwrites the placeholder in place; the size does not change, so the offsets stay right.
  all.replace(0, 4, length);
  return all;
}

// The headers that precede the body of a batch, RPC or transaction request. The block is 22 bytes
// long, and its first four bytes say so (hex 16).
QByteArray allHeaders() { return QByteArray::fromHex("160000001200000002000000000000000000" "01000000"); }

// A plain TCP client for bytes that the ODBC driver would never send. It owns the socket for its
// lifetime, and the two read methods share one buffer, so bytes read beyond a reply are kept for
// the next call.
class RawClient {
public:
  explicit RawClient(quint16 port)
  {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    m_ok = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
  }
  ~RawClient() { ::close(m_fd); }
  bool ok() const { return m_ok; }
  // Once the connect or a send has failed, later calls do nothing and ok() stays false.
  // MSG_NOSIGNAL matters because the server may close first: the send then returns an error
  // instead of raising SIGPIPE, which would end the test program.
  void send(const QByteArray &bytes) { m_ok = m_ok && ::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size(); }
  // Reads until the server closes (true) or 5 s pass without data (false).
  bool readUntilClosed()
  {
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      // The 5 seconds apply to each wait and not to the whole loop, so a server that keeps sending
      // data keeps the loop going.
      if (::poll(&p, 1, 5000) <= 0)
        return false;
      char buf[4096];
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative result is a reset. Both mean that the server
      // dropped the session, which is all the test asks.
      if (n <= 0)
        return true;
      m_received.append(buf, n);
    }
  }
  // Reads one reply message (through a packet with end of message).
  bool readReply()
  {
    for (;;) {
      // At least the 8 header bytes are needed before the length in bytes 2 and 3 can be read. The
      // inner loop then takes as many whole packets as the buffer holds before waiting for more.
      while (m_received.size() >= 8) {
        const int length = (quint8(m_received[2]) << 8) | quint8(m_received[3]);
        // The length includes the header. If the packet is still incomplete, its bytes stay in the
        // buffer until the next recv() adds to them.
        if (m_received.size() < length)
          break;
        // Bit 0x01 of the status byte marks the last packet of a message. A reply split over
        // several packets is consumed up to that one, and anything behind it remains in the
        // buffer.
        const bool last = quint8(m_received[1]) & 0x01;
        m_received.remove(0, length);
        if (last)
          return true;
      }
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0)
        return false;
      char buf[4096];
      const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      // Here a close is a failure, as the reply did not arrive in full.
      if (n <= 0)
        return false;
      m_received.append(buf, n);
    }
  }

private:
  int m_fd = -1;
  // True as long as the connect and every send so far succeeded completely.
  bool m_ok = false;
  // Bytes received and not yet consumed; readReply() removes whole packets from the front.
  QByteArray m_received;
};

} // namespace

// Tests that need a server start their own, so port, rules, request record and session numbers
// begin afresh each time; standaloneProgram() runs the built program instead. Within a test the
// server is declared first, then the connection, then the statement. Destruction runs the other
// way round, so the statement handle is freed while its connection exists and the connection
// closes while the server still runs.
class TestTdsServer : public QObject {
  Q_OBJECT

private slots:
  void login_data();
  void login();
  void resultSetsOfEveryType();
  void textRoundTrip_data();
  void textRoundTrip();
  void executeWithParameters();
  void parameterTypes_data();
  void parameterTypes();
  void preparedStatement();
  void procedureCall();
  void autocommitOffAndEndTran();
  void transactionTextInBatches_data();
  void transactionTextInBatches();
  void errorsAndMessages_data();
  void errorsAndMessages();
  void cancelling_data();
  void cancelling();
  void rulesAndRecord();
  void rulesFile();
  void rulesFileErrors_data();
  void rulesFileErrors();
  void malformedInput_data();
  void malformedInput();
  void portInUseAndStop();
  void standaloneProgram();
};

// The "record" column is what the server notes for the login itself, so a refused login is checked
// from both sides: by the driver's diagnostics and by the "unmatched" mark.
void TestTdsServer::login_data()
{
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");  // as written in the connection string
  QTest::addColumn<QString>("database");
  QTest::addColumn<int>("rc");
  QTest::addColumn<QString>("diagnostics");
  QTest::addColumn<QString>("record");

  // FreeTDS takes a braced value up to the first "}" followed by ";" and
  // does not undo doubled braces.
  const QString braced = QStringLiteral("{Pa55;w{or}d}");
  QTest::newRow("good") << "zemra" << braced << "testdb" << int(SQL_SUCCESS) << QString()
                        << QStringLiteral("login 0->0 -: testdb");
  // An empty DATABASE opens the first configured database, and the login name is compared without
  // regard to case.
  QTest::newRow("user name in other case, no database") << "ZEMRA" << braced << "" << int(SQL_SUCCESS) << QString()
                                                        << QStringLiteral("login 0->0 -: testdb");
  // The database name is also matched without regard to case, and the record shows the configured
  // spelling.
  QTest::newRow("second database") << "zemra" << braced << "OTHER" << int(SQL_SUCCESS) << QString()
                                   << QStringLiteral("login 0->0 -: other");
  // Doubling the brace is the usual ODBC way to escape it, but this driver passes both on. The
  // server receives one brace too many and refuses the password.
  QTest::newRow("wrong password")
      << "zemra" << "{Pa55;w{or}}d}" << "testdb" << int(SQL_ERROR)
      << QStringLiteral("42000 18456 [FreeTDS][SQL Server]Login failed for user 'zemra'.\n"
                        "08001 0 [FreeTDS][SQL Server]Unable to connect to data source")
      << QStringLiteral("login 0->0 - unmatched: testdb");
  QTest::newRow("unknown user")
      << "nobody" << braced << "testdb" << int(SQL_ERROR)
      << QStringLiteral("42000 18456 [FreeTDS][SQL Server]Login failed for user 'nobody'.\n"
                        "08001 0 [FreeTDS][SQL Server]Unable to connect to data source")
      << QStringLiteral("login 0->0 - unmatched: testdb");
  // The server sends 4060 first; the driver lists 18456 (higher severity) first.
  QTest::newRow("unknown database")
      << "zemra" << braced << "nodb" << int(SQL_ERROR)
      << QStringLiteral("42000 18456 [FreeTDS][SQL Server]Login failed for user 'zemra'.\n"
                        "42000 4060 [FreeTDS][SQL Server]Cannot open database \"nodb\" requested by the login. The login failed.\n"
                        "08001 0 [FreeTDS][SQL Server]Unable to connect to data source")
      << QStringLiteral("login 0->0 - unmatched: nodb");
}

void TestTdsServer::login()
{
  QFETCH(QString, user);
  QFETCH(QString, password);
  QFETCH(QString, database);
  QFETCH(int, rc);
  QFETCH(QString, diagnostics);
  QFETCH(QString, record);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  // The port goes in first, then the three texts in a single arg() call. That way a percent sign
  // in one of them is not taken for a place marker.
  const QString cs = QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;UID=%2;PWD=%3;DATABASE=%4;"
                                    "TDS_Version=7.4;ClientCharset=UTF-8")
                         .arg(server.port())
                         .arg(user, password, database);
  // Only this row spells the values just as the server does. It ties connectionString(), which the
  // other tests connect with, to the string written out here.
  if (QTest::currentDataTag() == QLatin1String("good"))
    QCOMPARE(cs, server.connectionString());
  OdbcConnection c;
  QCOMPARE(int(c.connect(cs)), rc);
  QCOMPARE(diagText(c.diagnostics()), diagnostics);
  // The true keeps logins in the text. Only the first line is compared, so whatever the driver
  // sends after the login does not matter here.
  QCOMPARE(render(server.requests(), true).section('\n', 0, 0), record);
}

// Sends limits and awkward values of each column type through the driver and compares the column
// descriptions as well as the values. The reply has two result sets, so the step from one to the
// next is covered too.
void TestTdsServer::resultSetsOfEveryType()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  const QString persian = QString::fromUtf8("\u0633\u0644\u0627\u0645 \u062f\u0646\u06cc\u0627");  // سلام دنیا
  // All columns but the last are nullable, and only the last may show " not null" in the expected
  // text.
  ResultSet first{Column::nvarchar("name", 50),         Column::varchar("code", 10),  Column::integer("i"),
                  Column::bigint("b"),                  Column::smallint("s"),        Column::tinyint("t"),
                  Column::bit("f"),                     Column::decimal("d", 10, 2),  Column::datetime("at"),
                  Column::uniqueidentifier("g").notNull()};
  // Each value is near a limit of its type. -9007199254740993 is one beyond what a double holds
  // exactly, so a detour through floating point would change its last digit. -12345678.9 uses all
  // eight digits before the point of decimal(10,2) and comes back with the scale filled up, as
  // -12345678.90.
  first.row({persian, QStringLiteral("caf\u00e9"), -2147483647 - 1, qint64(-9007199254740993LL), -32768, 255, true,
             QStringLiteral("-12345678.9"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 997)),
             QUuid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"))});
  // The last column takes no NULL, so it gets a null QUuid. That is a real value of zeros and
  // arrives as such, not as NULL.
  first.row({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
             QUuid()});
  ResultSet second{Column::integer("n").notNull()};
  second.row({7}).row({8}).row({9});
  server.addRule(Rule::exact("SELECT * FROM t; SELECT n FROM u", Reply().results(first).results(second)));

  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  QCOMPARE(int(st.execDirect("SELECT * FROM t; SELECT n FROM u")), int(SQL_SUCCESS));
  SQLRETURN last = SQL_SUCCESS;
  const QString text = render(st.readAll(&last));
  // SQL_NO_DATA means that readAll() went through both result sets without a failing call.
  QCOMPARE(int(last), int(SQL_NO_DATA));
  // The driver reports decimal columns as SQL_NUMERIC.
  QCOMPARE(text, QStringLiteral(
                     "columns: name SQL_WVARCHAR(50,0), code SQL_VARCHAR(10,0), i SQL_INTEGER(10,0), b SQL_BIGINT(19,0), "
                     "s SQL_SMALLINT(5,0), t SQL_TINYINT(3,0), f SQL_BIT(1,0), d SQL_NUMERIC(10,2), "
                     "at SQL_TYPE_TIMESTAMP(23,3), g SQL_GUID(36,0) not null\n")
                     + persian + QStringLiteral(" | caf\u00e9 | -2147483648 | -9007199254740993 | -32768 | 255 | 1 | "
                                                "-12345678.90 | 2024-02-29 23:59:59.997 | 6F9619FF-8B86-D011-B42D-00C04FC964FF\n"
                                                "NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | "
                                                "00000000-0000-0000-0000-000000000000\n"
                                                "row count 2\n"
                                                "columns: n SQL_INTEGER(10,0) not null\n7\n8\n9\nrow count 3"));
}

// Value and expected value are separate columns because varchar can lose characters. Everywhere
// else the two are equal.
void TestTdsServer::textRoundTrip_data()
{
  QTest::addColumn<QString>("type");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QVariant>("expected");

  // The string has 18 UTF-16 units, so the row that repeats it 400 times sends 7200 units or 14400
  // bytes, which needs at least four packets of 4096 bytes.
  const QString persian = QString::fromUtf8("\u06a9\u062a\u0627\u0628\u200c\u0647\u0627\u06cc \u0641\u0627\u0631\u0633\u06cc \u06f1\u06f2\u06f3");
  const QString arabic = QString::fromUtf8("\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650 \ufdfa");
  QTest::newRow("persian with zero-width non-joiner") << "nvarchar(100)" << QVariant(persian) << QVariant(persian);
  QTest::newRow("arabic with diacritics") << "nvarchar(100)" << QVariant(arabic) << QVariant(arabic);
  // One character outside the basic plane takes two UTF-16 units. The pair has to stay together
  // and in order on the way.
  QTest::newRow("outside the basic plane") << "nvarchar(10)" << QVariant(QString::fromUtf8("\U0001F600x"))
                                           << QVariant(QString::fromUtf8("\U0001F600x"));
  // Together with the next row this checks that an empty string and NULL stay different.
  QTest::newRow("empty is not NULL") << "nvarchar(10)" << QVariant(QString("")) << QVariant(QString(""));
  QTest::newRow("NULL") << "nvarchar(10)" << QVariant() << QVariant();
  // Longer than one 4096-byte packet, sent as a PLP value.
  QTest::newRow("nvarchar(max) over several packets") << "nvarchar(max)" << QVariant(persian.repeated(400))
                                                      << QVariant(persian.repeated(400));
  // The euro sign and the en dash exist in code page 1252 but not in Latin-1, so a conversion that
  // took one for the other would fail here.
  QTest::newRow("varchar in code page 1252") << "varchar(20)" << QVariant(QString::fromUtf8("caf\u00e9 \u20ac\u2013"))
                                             << QVariant(QString::fromUtf8("caf\u00e9 \u20ac\u2013"));
  // Each of the four letters is replaced by one question mark; the value is not refused.
  QTest::newRow("varchar cannot hold persian") << "varchar(20)" << QVariant(QString::fromUtf8("\u0633\u0644\u0627\u0645"))
                                               << QVariant(QStringLiteral("????"));
}

void TestTdsServer::textRoundTrip()
{
  QFETCH(QString, type);
  QFETCH(QVariant, value);
  QFETCH(QVariant, expected);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  Column column;
  QVERIFY(parseColumnType(type, &column));
  // The type text has no name in it, so the name is set after parsing.
  column.name = QStringLiteral("v");
  server.addRule(Rule::exact("SELECT v FROM t", Reply(ResultSet{column}.row({value}))));

  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  QCOMPARE(int(st.execDirect("SELECT v FROM t")), int(SQL_SUCCESS));
  const QList<OdbcResult> results = st.readAll();
  // The sizes are checked before the elements are used, because a failing QCOMPARE leaves the
  // function and so keeps the indexing below within range.
  QCOMPARE(results.size(), 1);
  QCOMPARE(results[0].rows.size(), 1);
  const QVariant got = results[0].rows[0].value(0);
  // NULL and an empty string both give an empty toString(), so the null state has to be compared
  // on its own.
  QCOMPARE(got.isNull(), expected.isNull());
  QCOMPARE(got.toString(), expected.toString());
}

// Binds five parameters of different types and lets the server echo the second one. This checks
// both directions: what the driver sends, from the record, and the Persian text on its way back.
void TestTdsServer::executeWithParameters()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  // A callback that returns nullopt passes the request on. This one answers any sp_executesql,
  // which is why even an UPDATE gets a result set back here.
  server.addRule(Rule::callback([](const Request &r) -> std::optional<Reply> {
    if (r.procedure != QLatin1String("sp_executesql"))
      return std::nullopt;
    return Reply(ResultSet{Column::nvarchar("echo", 100)}.row({r.parameter("@P2")}));
  }));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  const QString persian = QString::fromUtf8("\u0645\u062a\u0646");
  QCOMPARE(int(st.bindInt(1, 42)), int(SQL_SUCCESS));
  // The column size ends up in the declared type: 20 gives nvarchar(20) although the text has
  // three characters.
  QCOMPARE(int(st.bindWText(2, persian, 20)), int(SQL_SUCCESS));
  // NULL is sent with its type, as an int parameter without a value.
  QCOMPARE(int(st.bindInt(3, QVariant())), int(SQL_SUCCESS));
  // No size is given, so the type takes the length of the text: "it's" becomes varchar(4). The
  // apostrophe needs no escaping because the value travels outside the SQL text.
  QCOMPARE(int(st.bindText(4, QStringLiteral("it's"))), int(SQL_SUCCESS));
  QCOMPARE(int(st.bindBit(5, true)), int(SQL_SUCCESS));
  QCOMPARE(int(st.execDirect("UPDATE t SET a = ? WHERE b = ? AND c = ? AND d = ? AND e = ?")), int(SQL_SUCCESS));
  QCOMPARE(render(st.readAll()), QStringLiteral("columns: echo SQL_WVARCHAR(100,0)\n") + persian + QStringLiteral("\nrow count 1"));
  // SQLExecDirect with bound parameters: sp_executesql, every ? rewritten to @Pn,
  // the declared types taken from SQLBindParameter's SQL type and column size.
  QCOMPARE(render(server.requests()),
           QStringLiteral("rpc 0->0 - sp_executesql: UPDATE t SET a = @P1 WHERE b = @P2 AND c = @P3 AND d = @P4 AND e = @P5\n"
                          "  @P1 int = 42\n"
                          "  @P2 nvarchar(20) = ") + persian + QStringLiteral("\n"
                          "  @P3 int = NULL\n"
                          "  @P4 varchar(4) = it's\n"
                          "  @P5 bit = true"));
}

// Each row gives the C type, the SQL type and the bytes of the value as SQLBindParameter takes
// them, and the text that the server should make of it. Several rows bind text to another SQL
// type, so the driver's own conversion is covered as well.
void TestTdsServer::parameterTypes_data()
{
  QTest::addColumn<int>("cType");
  QTest::addColumn<int>("sqlType");
  QTest::addColumn<int>("columnSize");
  QTest::addColumn<int>("digits");
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("received");  // "type = value" as the server decoded it

  // Copies the object as it lies in memory, which is the form the driver reads for numbers and the
  // ODBC structs.
  const auto raw = [](const auto &v) { return QByteArray(reinterpret_cast<const char *>(&v), sizeof v); };
  const auto wide = [](const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); };
  // The last field counts nanoseconds, so 123000000 is the .123 in the expected text.
  const SQL_TIMESTAMP_STRUCT ts{2024, 2, 29, 13, 14, 15, 123000000};
  const SQL_DATE_STRUCT date{2024, 3, 1};
  const SQLGUID guid{0x6F9619FF, 0x8B86, 0xD011, {0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF}};
  // 5000 characters exceed the 4000 that nvarchar(n) allows. The value is used twice: once with a
  // long type, where it arrives whole, and once with SQL_WVARCHAR.
  const QString long5000(5000, QChar(0x0633));

  QTest::newRow("decimal from text") << int(SQL_C_CHAR) << int(SQL_DECIMAL) << 10 << 2 << QByteArray("-12.34")
                                     << "decimal(10,2) = -12.34";
  // 28 digits before the point and 10 after it, the full 38 digits of the type. A double could not
  // carry them.
  QTest::newRow("numeric of 38 digits") << int(SQL_C_CHAR) << int(SQL_NUMERIC) << 38 << 10
                                        << QByteArray("1234567890123456789012345678.0123456789")
                                        << "numeric(38,10) = 1234567890123456789012345678.0123456789";
  QTest::newRow("timestamp") << int(SQL_C_TYPE_TIMESTAMP) << int(SQL_TYPE_TIMESTAMP) << 23 << 3 << raw(ts)
                             << "datetime2 = 2024-02-29T13:14:15.123Z";
  QTest::newRow("timestamp from text") << int(SQL_C_CHAR) << int(SQL_TYPE_TIMESTAMP) << 23 << 3
                                       << QByteArray("2024-01-02 03:04:05.678") << "datetime2 = 2024-01-02T03:04:05.678Z";
  QTest::newRow("date") << int(SQL_C_TYPE_DATE) << int(SQL_TYPE_DATE) << 10 << 0 << raw(date) << "date = 2024-03-01";
  QTest::newRow("bigint") << int(SQL_C_SBIGINT) << int(SQL_BIGINT) << 0 << 0 << raw(qint64(-9000000000LL))
                          << "bigint = -9000000000";
  QTest::newRow("smallint") << int(SQL_C_SSHORT) << int(SQL_SMALLINT) << 0 << 0 << raw(short(-5)) << "smallint = -5";
  // 200 is above 127, so a signed reading would give -56.
  QTest::newRow("tinyint") << int(SQL_C_UTINYINT) << int(SQL_TINYINT) << 0 << 0 << raw(quint8(200)) << "tinyint = 200";
  QTest::newRow("integer from text") << int(SQL_C_CHAR) << int(SQL_INTEGER) << 0 << 0 << QByteArray("77") << "int = 77";
  QTest::newRow("double") << int(SQL_C_DOUBLE) << int(SQL_DOUBLE) << 0 << 0 << raw(2.5) << "float = 2.5";
  QTest::newRow("guid") << int(SQL_C_GUID) << int(SQL_GUID) << 0 << 0 << raw(guid)
                        << "uniqueidentifier = {6f9619ff-8b86-d011-b42d-00c04fc964ff}";
  QTest::newRow("varbinary") << int(SQL_C_BINARY) << int(SQL_VARBINARY) << 4 << 0 << QByteArray::fromHex("deadbeef")
                             << "varbinary(4) = 0xdeadbeef";
  // The declared length stays 5, but the value arrives with its two characters and no blanks
  // added.
  QTest::newRow("char is not padded") << int(SQL_C_CHAR) << int(SQL_CHAR) << 5 << 0 << QByteArray("ab") << "char(5) = ab";
  QTest::newRow("wlongvarchar over 4000 characters") << int(SQL_C_WCHAR) << int(SQL_WLONGVARCHAR) << 5000 << 0
                                                     << wide(long5000) << "nvarchar(max) = " + long5000;
  QTest::newRow("longvarchar") << int(SQL_C_CHAR) << int(SQL_LONGVARCHAR) << 3 << 0 << QByteArray("xyz")
                               << "varchar(max) = xyz";
  // The driver cuts longer SQL_WVARCHAR values to 4000 characters without a warning.
  QTest::newRow("wvarchar over 4000 characters is cut") << int(SQL_C_WCHAR) << int(SQL_WVARCHAR) << 5000 << 0
                                                        << wide(long5000) << "nvarchar(4000) = " + long5000.left(4000);
}

void TestTdsServer::parameterTypes()
{
  QFETCH(int, cType);
  QFETCH(int, sqlType);
  QFETCH(int, columnSize);
  QFETCH(int, digits);
  QFETCH(QByteArray, data);
  QFETCH(QString, received);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  QCOMPARE(int(st.bind(1, SQLSMALLINT(cType), SQLSMALLINT(sqlType), SQLULEN(columnSize), SQLSMALLINT(digits), data)),
           int(SQL_SUCCESS));
  // The server has no rule for this text, so it sends a plain completion, which the driver reports
  // as SQL_NO_DATA. The same fact puts "unmatched" into the expected record.
  QCOMPARE(int(st.execDirect("EXEC dbo.p ?")), int(SQL_NO_DATA));
  // Also holds for the row whose value is cut to 4000 characters: the driver adds no warning, and
  // only the record shows the loss.
  QCOMPARE(diagText(st.diagnostics()), QString());
  QCOMPARE(render(server.requests()), QStringLiteral("rpc 0->0 - sp_executesql unmatched: EXEC dbo.p @P1\n  @P1 ") + received);
}

// Runs one prepared statement three times, with the value changed in two ways. The results show
// that each value arrives, and the record shows which calls the driver makes for it.
void TestTdsServer::preparedStatement()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  // The rule compares the text with the marker already rewritten to @P1. It returns ten times the
  // parameter, so 4, 5 and 6 give 40, 50 and 60, and an execution with an old value would be
  // noticed.
  server.addRule(Rule::callback([](const Request &r) -> std::optional<Reply> {
    if (r.text != QLatin1String("SELECT n FROM t WHERE id = @P1"))
      return std::nullopt;
    return Reply(ResultSet{Column::integer("n")}.row({r.parameter("@P1").toInt() * 10}));
  }));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  {
    // The inner scope frees the statement before the record is read; otherwise the last
    // sp_unprepare would be absent from it.
    OdbcStatement st(c);
    QCOMPARE(int(st.prepare("SELECT n FROM t WHERE id = ?")), int(SQL_SUCCESS));
    QCOMPARE(int(st.bindInt(1, 4)), int(SQL_SUCCESS));
    QCOMPARE(int(st.execute()), int(SQL_SUCCESS));
    // Reading to the end is also needed for the next execute(): a statement with an open result
    // cannot be executed again.
    QCOMPARE(render(st.readAll()), QStringLiteral("columns: n SQL_INTEGER(10,0)\n40\nrow count 1"));
    // Only the buffer that the driver already points to changes. The binding stays, so the
    // prepared handle is used again by sp_execute.
    st.setInt(1, 5);
    QCOMPARE(int(st.execute()), int(SQL_SUCCESS));
    QCOMPARE(render(st.readAll()), QStringLiteral("columns: n SQL_INTEGER(10,0)\n50\nrow count 1"));
    // A new binding for the same parameter, in contrast to setInt() above. It costs an
    // sp_unprepare and a new sp_prepexec.
    QCOMPARE(int(st.bindInt(1, 6)), int(SQL_SUCCESS));
    QCOMPARE(int(st.execute()), int(SQL_SUCCESS));
    QCOMPARE(render(st.readAll()), QStringLiteral("columns: n SQL_INTEGER(10,0)\n60\nrow count 1"));
  }
  // SQLPrepare sends nothing; the first SQLExecute is sp_prepexec, later ones
  // sp_execute with the handle the server returned. Binding a parameter
  // again makes the driver unprepare and prepare anew; freeing unprepares.
  QCOMPARE(render(server.requests()), QStringLiteral("rpc 0->0 - sp_prepexec: SELECT n FROM t WHERE id = @P1\n"
                                                     "  @P1 int = 4\n"
                                                     "rpc 0->0 - sp_execute: SELECT n FROM t WHERE id = @P1\n"
                                                     "  @P1 int = 5\n"
                                                     "rpc 0->0 - sp_unprepare: SELECT n FROM t WHERE id = @P1\n"
                                                     "rpc 0->0 - sp_prepexec: SELECT n FROM t WHERE id = @P1\n"
                                                     "  @P1 int = 6\n"
                                                     "rpc 0->0 - sp_unprepare: SELECT n FROM t WHERE id = @P1"));
}

// Checks how the numbering of the ODBC markers maps to that of the procedure. Marker 1 is the
// return status, so markers 2 and 3 are the procedure's parameters 1 and 2.
void TestTdsServer::procedureCall()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  // output(2, 99) counts the parameters of the procedure, so the 99 is read back from marker 3
  // below.
  server.addRule(Rule::exact("dbo.spAux_Count", Reply().rowCount(2).output(2, 99).returnStatus(7)));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  // The initial values -1 and 5 differ from the expected 7 and 99, so a buffer that the driver
  // never wrote makes the test fail.
  QCOMPARE(int(st.bindIntOutput(1, -1)), int(SQL_SUCCESS));
  QCOMPARE(int(st.bindWText(2, QStringLiteral("Tables"))), int(SQL_SUCCESS));
  QCOMPARE(int(st.bindIntOutput(3, 5)), int(SQL_SUCCESS));
  QCOMPARE(int(st.execDirect("{? = call dbo.spAux_Count(?, ?)}")), int(SQL_SUCCESS));
  SQLRETURN last = SQL_SUCCESS;
  QCOMPARE(render(st.readAll(&last)), QStringLiteral("columns: \nrow count 2"));
  QCOMPARE(int(last), int(SQL_NO_DATA));
  // Output values and the return status come after the results, so they are read only once
  // readAll() has reached SQL_NO_DATA.
  QCOMPARE(st.outputInt(1), QVariant(7));
  QCOMPARE(st.outputInt(3), QVariant(99));
  // {call} is an RPC by name; the return-status marker is not sent and the
  // parameters go without names.
  QCOMPARE(render(server.requests()), QStringLiteral("rpc 0->0 - dbo.spAux_Count: dbo.spAux_Count\n"
                                                     "   nvarchar(6) = Tables\n"
                                                     "   int = 5 output"));
}

// Walks through a rollback, a commit and the return to autocommit, and then compares the complete
// record. Each UPDATE has its own number so that it can be found there.
void TestTdsServer::autocommitOffAndEndTran()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  server.addRule(Rule::prefix("UPDATE", Reply().rowCount(1)));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  // Set while no transaction is open; the driver sends it at once as a batch, which is the first
  // line of the record. The value itself is passed in the pointer argument.
  QCOMPARE(int(SQLSetConnectAttr(c.handle(), SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_SERIALIZABLE), 0)),
           int(SQL_SUCCESS));
  QCOMPARE(int(c.setAutocommit(false)), int(SQL_SUCCESS));
  {
    // The statement is freed before the transaction ends, so no open result is in the way.
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("UPDATE t SET a = 1")), int(SQL_SUCCESS));
  }
  QCOMPARE(int(c.endTransaction(false)), int(SQL_SUCCESS));
  {
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("UPDATE t SET a = 2")), int(SQL_SUCCESS));
  }
  QCOMPARE(int(c.endTransaction(true)), int(SQL_SUCCESS));
  // The commit above has already begun a third transaction. Turning autocommit on ends that empty
  // one, which is the "tm-rollback 1->0 d3" line.
  QCOMPARE(int(c.setAutocommit(true)), int(SQL_SUCCESS));
  {
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("UPDATE t SET a = 3")), int(SQL_SUCCESS));
  }
  QCOMPARE(int(c.endTransaction(true)), int(SQL_SUCCESS));  // autocommit: sends nothing

  // Transaction manager requests, no SQL text: autocommit off begins, commit
  // and rollback each begin the next transaction, autocommit on rolls back.
  // Every request carries the descriptor of the transaction it runs in.
  const QList<Request> requests = server.requests();
  QCOMPARE(render(requests), QStringLiteral("batch 0->0 -: SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\n"
                                            "tm-begin 0->1 -\n"
                                            "batch 1->1 d1: UPDATE t SET a = 1\n"
                                            "tm-rollback 1->1 d1\n"
                                            "batch 1->1 d2: UPDATE t SET a = 2\n"
                                            "tm-commit 1->1 d2\n"
                                            "tm-rollback 1->0 d3\n"
                                            "batch 0->0 -: UPDATE t SET a = 3"));
  // endTransaction(true) was called twice, but the second call came with autocommit on. Counting
  // exactly one commit shows that it sent nothing.
  int commits = 0;
  for (const Request &r : requests)
    commits += r.kind == RequestKind::TmCommit;
  QCOMPARE(commits, 1);
}

// Checks that the server follows transactions that a client controls by SQL text instead of
// through the driver. Each row gives the depth before, one batch and the depth after it.
void TestTdsServer::transactionTextInBatches_data()
{
  QTest::addColumn<int>("open");  // transactions opened before, by BEGIN TRAN batches
  QTest::addColumn<QString>("batch");
  QTest::addColumn<int>("after");
  QTest::addColumn<QString>("diagnostics");

  QTest::newRow("begin") << 0 << "BEGIN TRANSACTION" << 1 << QString();
  QTest::newRow("begin tran with a name") << 0 << "begin tran T1" << 1 << QString();
  QTest::newRow("conditional begin, none open") << 0 << "IF @@TRANCOUNT = 0 BEGIN TRANSACTION" << 1 << QString();
  // The condition is false with one transaction open, so the count stays at 1. Ignoring the
  // condition would give 2.
  QTest::newRow("conditional begin, one open") << 1 << "IF @@TRANCOUNT = 0 BEGIN TRANSACTION" << 1 << QString();
  QTest::newRow("nested begin") << 1 << "BEGIN TRAN" << 2 << QString();
  // COMMIT lowers the count by one, from 2 to 1. ROLLBACK, two rows below, takes it from 2
  // straight to 0.
  QTest::newRow("commit of nested") << 2 << "COMMIT" << 1 << QString();
  QTest::newRow("commit") << 1 << "COMMIT TRANSACTION" << 0 << QString();
  QTest::newRow("rollback of nested") << 2 << "ROLLBACK TRAN" << 0 << QString();
  QTest::newRow("conditional rollback") << 1 << "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION" << 0 << QString();
  // Going back to a savepoint leaves the transaction open, so the count stays at 1.
  QTest::newRow("rollback to a savepoint")
      << 1 << "SAVE TRANSACTION Sp1\r\nUPDATE t SET a = 1\r\nROLLBACK TRANSACTION Sp1" << 1 << QString();
  QTest::newRow("rollback of an unknown name") << 1 << "ROLLBACK TRANSACTION Sp1" << 0 << QString();
  QTest::newRow("conditional rollback, none open") << 0 << "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION" << 0 << QString();
  QTest::newRow("begin and commit in one batch")
      << 0 << "BEGIN TRAN\r\nUPDATE t SET a = 1\r\nCOMMIT TRAN" << 0 << QString();
  // Both branches would end at 0, but running both would make the ROLLBACK find nothing open and
  // add error 3903. The empty diagnostics show that only the first branch ran.
  QTest::newRow("block with else") << 1 << "IF @@TRANCOUNT > 0 BEGIN COMMIT END ELSE BEGIN ROLLBACK END" << 0 << QString();
  // None of the words counts here: they stand in a string, a bracketed name and two kinds of
  // comment. The ROLLBACK would otherwise show up as an error.
  QTest::newRow("words in strings and comments")
      << 0 << "SELECT 'BEGIN TRAN' AS [commit] -- ROLLBACK\r\n/* BEGIN TRAN */" << 0 << QString();
  QTest::newRow("commit with none open") << 0 << "COMMIT" << 0
      << QStringLiteral("25000 3902 [FreeTDS][SQL Server]The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  QTest::newRow("rollback with none open") << 0 << "ROLLBACK" << 0
      << QStringLiteral("25000 3903 [FreeTDS][SQL Server]The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
}

void TestTdsServer::transactionTextInBatches()
{
  QFETCH(int, open);
  QFETCH(QString, batch);
  QFETCH(int, after);
  QFETCH(QString, diagnostics);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  // Raises the count to the starting depth. Such a batch returns neither rows nor a row count, so
  // success is reported as SQL_NO_DATA.
  for (int i = 0; i < open; ++i) {
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("BEGIN TRAN")), int(SQL_NO_DATA));
  }
  {
    OdbcStatement st(c);
    const SQLRETURN rc = st.execDirect(batch);
    QCOMPARE(diagText(st.diagnostics()), diagnostics);
    // The expected return code follows from the diagnostics column: a row with an expected text
    // must fail and the others must not.
    QCOMPARE(int(rc), diagnostics.isEmpty() ? int(SQL_NO_DATA) : int(SQL_ERROR));
  }
  OdbcStatement st(c);
  // No rule is added in this test; the server answers @@TRANCOUNT from the state of the session.
  // The column has no name, hence the two blanks after "columns:".
  QCOMPARE(int(st.execDirect("SELECT @@TRANCOUNT")), int(SQL_SUCCESS));
  QCOMPARE(render(st.readAll()), QStringLiteral("columns:  SQL_INTEGER(10,0) not null\n%1\nrow count 1").arg(after));
  // The driver took the ENVCHANGE: it sends a descriptor exactly while a
  // transaction is open.
  const Request last = server.requests().constLast();
  // The last request is the SELECT itself. Its count and descriptor tell what the driver believes
  // after the batch, not just what the server counted.
  QCOMPARE(last.tranCount, after);
  QCOMPARE(last.descriptor != 0, after > 0);
}

// "lastRc" has a meaning only for rows whose statement succeeds. After a failed one nothing is
// read, and the 0 stands there as a filler.
void TestTdsServer::errorsAndMessages_data()
{
  QTest::addColumn<Reply>("reply");
  QTest::addColumn<int>("rc");
  QTest::addColumn<int>("lastRc");  // of reading the results after SQLExecDirect
  QTest::addColumn<QString>("diagnostics");

  QTest::newRow("error") << Reply().error(50000, QStringLiteral("Something failed.")) << int(SQL_ERROR) << 0
                         << QStringLiteral("42000 50000 [FreeTDS][SQL Server]Something failed.");
  QTest::newRow("invalid object")
      << Reply().error(208, QStringLiteral("Invalid object name 'dbo.missing'.")) << int(SQL_ERROR) << 0
      << QStringLiteral("42S02 208 [FreeTDS][SQL Server]Invalid object name 'dbo.missing'.");
  // The driver chooses the SQLSTATE by the error number: 2627 gives 23000, while the number 50000
  // above gives the general 42000.
  QTest::newRow("duplicate key")
      << Reply().error(2627, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_t'."), 14) << int(SQL_ERROR) << 0
      << QStringLiteral("23000 2627 [FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_t'.");
  QTest::newRow("info") << Reply().info(0, QStringLiteral("Hello.")).rowCount(1) << int(SQL_SUCCESS_WITH_INFO)
                        << int(SQL_NO_DATA) << QStringLiteral("01000 0 [FreeTDS][SQL Server]Hello.");
  // An error after a first result set surfaces at SQLMoreResults.
  QTest::newRow("error after a result set")
      << Reply().results(ResultSet{Column::integer("n")}.row({1})).error(547, QStringLiteral("The DELETE statement conflicted."))
      << int(SQL_SUCCESS) << int(SQL_ERROR)
      << QStringLiteral("23000 547 [FreeTDS][SQL Server]The DELETE statement conflicted.");
  // tinyint ends at 255. The server replies with an error that names row, column and value, so a
  // mistake in a rule shows up in the client's diagnostics.
  QTest::newRow("value that does not fit its column")
      << Reply(ResultSet{Column::tinyint("t")}.row({256})) << int(SQL_ERROR) << 0
      << QStringLiteral("42000 50000 [FreeTDS][SQL Server]tds test server: row 1, column t: value '256' does not fit tinyint");
}

void TestTdsServer::errorsAndMessages()
{
  QFETCH(Reply, reply);
  QFETCH(int, rc);
  QFETCH(int, lastRc);
  QFETCH(QString, diagnostics);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  server.addRule(Rule::exact("EXEC dbo.work", reply));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  QCOMPARE(int(st.execDirect("EXEC dbo.work")), rc);
  if (SQL_SUCCEEDED(rc)) {
    // Taken before reading on, because the next ODBC calls on this statement discard its
    // diagnostics.
    const QString atExec = diagText(st.diagnostics());
    SQLRETURN last = SQL_SUCCESS;
    st.readAll(&last);
    QCOMPARE(int(last), lastRc);
    // An error that comes up while reading is looked up afterwards; otherwise the texts saved
    // after SQLExecDirect are the ones to compare.
    QCOMPARE(last == SQL_ERROR ? diagText(st.diagnostics()) : atExec, diagnostics);
  } else {
    QCOMPARE(diagText(st.diagnostics()), diagnostics);
  }
  // The session stays usable.
  OdbcStatement next(c);
  QCOMPARE(int(next.execDirect("SELECT @@TRANCOUNT")), int(SQL_SUCCESS));
}

// Three ways to break off a statement. "cancelled" tells whether the server was still busy with
// the request when the attention came.
void TestTdsServer::cancelling_data()
{
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("rc");
  QTest::addColumn<QString>("diagnostics");
  QTest::addColumn<bool>("cancelled");

  QTest::newRow("SQLCancel from another thread") << "cancel" << int(SQL_ERROR)
                                                 << QStringLiteral("HY008 0 [FreeTDS][SQL Server]Operation was cancelled") << true;
  QTest::newRow("query time-out") << "timeout" << int(SQL_ERROR)
                                  << QStringLiteral("HYT00 0 [FreeTDS][SQL Server]Timeout expired\n"
                                                    "HY008 0 [FreeTDS][SQL Server]Operation was cancelled")
                                  << true;
  // Closing a statement with unread rows sends an attention after the answer.
  QTest::newRow("SQLFreeStmt close with unread rows") << "close" << int(SQL_SUCCESS) << QString() << false;
}

// In all three cases the driver sends an attention, and the connection must take another statement
// afterwards. That is checked by the SELECT 1 and by the order of the record.
void TestTdsServer::cancelling()
{
  QFETCH(QString, how);
  QFETCH(int, rc);
  QFETCH(QString, diagnostics);
  QFETCH(bool, cancelled);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  // The integers alone take 8000 bytes, more than one 4096-byte packet, so part of the answer is
  // still unread after the first fetch.
  ResultSet many{Column::integer("n")};
  for (int i = 0; i < 2000; ++i)
    many.row({i});
  // The delay bounds the test if a cancel is lost.
  server.addRule(Rule::exact("WAITFOR DELAY '00:00:30'", Reply().delay(std::chrono::seconds(30)).rowCount(1)));
  server.addRule(Rule::exact("SELECT n FROM many", Reply(many)));
  server.addRule(Rule::exact("SELECT 1", Reply(ResultSet{Column::integer("one")}.row({1}))));
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  {
    OdbcStatement st(c);
    SQLRETURN got = SQL_SUCCESS;
    if (how == QLatin1String("cancel")) {
      // SQLExecDirect blocks until the answer or the cancel, so it needs a thread of its own.
      // "got" is written there and read only after join().
      std::thread worker([&] { got = st.execDirect("WAITFOR DELAY '00:00:30'"); });
      // Waits until the batch has reached the server; an earlier cancel could find nothing to
      // stop. The result is kept and checked after join(), since a failing QVERIFY returns from
      // the function and destroying a running std::thread ends the program.
      const bool arrived = server.waitForRequests(2, 10000);  // the login and the batch
      QCOMPARE(int(st.cancel()), int(SQL_SUCCESS));
      worker.join();
      QVERIFY(arrived);
    } else if (how == QLatin1String("timeout")) {
      // One second, against a delay of 30 in the rule, so the time-out always comes first.
      QCOMPARE(int(SQLSetStmtAttr(st.handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0)), int(SQL_SUCCESS));
      got = st.execDirect("WAITFOR DELAY '00:00:30'");
    } else {
      got = st.execDirect("SELECT n FROM many");
      // One row is fetched so that the result is in use and the rest is left for close() to
      // discard.
      QCOMPARE(int(SQLFetch(st.handle())), int(SQL_SUCCESS));
      QCOMPARE(int(st.close()), int(SQL_SUCCESS));
    }
    QCOMPARE(int(got), rc);
    QCOMPARE(diagText(st.diagnostics()), diagnostics);
  }
  OdbcStatement after(c);
  QCOMPARE(int(after.execDirect("SELECT 1")), int(SQL_SUCCESS));
  QCOMPARE(render(after.readAll()), QStringLiteral("columns: one SQL_INTEGER(10,0)\n1\nrow count 1"));
  const QString sent = how == QLatin1String("close") ? QStringLiteral("SELECT n FROM many")
                                                     : QStringLiteral("WAITFOR DELAY '00:00:30'");
  // The attention is recorded as a request of its own. The batch before it is marked as cancelled
  // only if it was interrupted; in the "close" case the server had finished its answer.
  QCOMPARE(render(server.requests()), QStringLiteral("batch 0->0 -%1: %2\nattention 0->0 -\nbatch 0->0 -: SELECT 1")
                                          .arg(cancelled ? QStringLiteral(" cancelled") : QString(), sent));
}

// Covers the order of the rules, the kinds of rule, and the record across two connections that
// take turns.
void TestTdsServer::rulesAndRecord()
{
  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  const auto one = [](int n) { return Reply(ResultSet{Column::integer("n")}.row({n})); };
  server.addRule(Rule::exact("SELECT 1", one(1)));
  server.addRule(Rule::prefix("SELECT 1", one(2)));  // after the exact rule: first match answers
  // The statement sent below is written in other letter case, which the (?i) in the pattern allows
  // for.
  server.addRule(Rule::regex("(?i)^select\\s+name\\s+from\\s+sys\\.", one(3)));
  // The callback asks the server for its record while a request is being answered, so requests()
  // must be callable at that point.
  server.addRule(Rule::callback([&server](const Request &r) -> std::optional<Reply> {
    if (!r.text.startsWith(QLatin1String("SELECT COUNT")))
      return std::nullopt;
    return Reply(ResultSet{Column::integer("n")}.row({int(server.requests().size())}));
  }));
  OdbcConnection a;
  OdbcConnection b;
  QCOMPARE(int(a.connect(server.connectionString())), int(SQL_SUCCESS));
  QCOMPARE(int(b.connect(server.connectionString())), int(SQL_SUCCESS));
  // Puts the return code in front of the text, so one comparison covers both: 0 is SQL_SUCCESS and
  // 100 is SQL_NO_DATA.
  const auto run = [](OdbcConnection &c, const QString &sql) {
    OdbcStatement st(c);
    const SQLRETURN rc = st.execDirect(sql);
    const QString text = render(st.readAll());
    return QStringLiteral("%1 %2").arg(rc).arg(text);
  };
  QCOMPARE(run(a, "SELECT 1"), QStringLiteral("0 columns: n SQL_INTEGER(10,0)\n1\nrow count 1"));
  // Not equal to "SELECT 1", so the exact rule passes and the prefix rule answers with 2.
  QCOMPARE(run(b, "SELECT 1 + 1"), QStringLiteral("0 columns: n SQL_INTEGER(10,0)\n2\nrow count 1"));
  QCOMPARE(run(a, "Select Name From sys.tables"), QStringLiteral("0 columns: n SQL_INTEGER(10,0)\n3\nrow count 1"));
  // The callback sees the record with its own request already... not yet in it.
  QCOMPARE(run(b, "SELECT COUNT(*) FROM t"), QStringLiteral("0 columns: n SQL_INTEGER(10,0)\n5\nrow count 1"));
  // Unmatched: a plain DONE, which the driver turns into SQL_NO_DATA.
  QCOMPARE(run(a, "DELETE FROM t"), QStringLiteral("100 columns: \nrow count -1"));

  const QList<Request> requests = server.requests();
  QStringList spids;
  for (const Request &r : requests)
    spids.append(QString::number(r.spid));
  // Sessions are numbered from 51 in the order of connecting. The two logins come first, then the
  // five statements of a, b, a, b, a. Together with the three statements before it, the logins
  // make up the 5 that the callback returned.
  QCOMPARE(spids.join(' '), QStringLiteral("51 52 51 52 51 52 51"));
  QCOMPARE(render(requests), QStringLiteral("batch 0->0 -: SELECT 1\n"
                                            "batch 0->0 -: SELECT 1 + 1\n"
                                            "batch 0->0 -: Select Name From sys.tables\n"
                                            "batch 0->0 -: SELECT COUNT(*) FROM t\n"
                                            "batch 0->0 - unmatched: DELETE FROM t"));
  QCOMPARE(render(server.unmatched()), QStringLiteral("batch 0->0 - unmatched: DELETE FROM t"));
  // Only the record is emptied. The rules stay, so the same SELECT 1 gets its answer again.
  server.clearRequests();
  QCOMPARE(run(a, "SELECT 1"), QStringLiteral("0 columns: n SQL_INTEGER(10,0)\n1\nrow count 1"));
  QCOMPARE(render(server.requests()), QStringLiteral("batch 0->0 -: SELECT 1"));
}

// Follows the JSON form of the rules from the text to what the driver returns. Each of the four
// rules is run once, so every kind of reply item that the format has is used.
void TestTdsServer::rulesFile()
{
  // 9007199254740991 is the largest integer below which a double, the usual form of a JSON number,
  // holds every integer exactly. The decimal is given as a string, which keeps its trailing zero.
  const QByteArray json = R"json({"rules": [
    {"exact": "SELECT * FROM t",
     "reply": [{"results": {"columns": [{"name": "id", "type": "int", "nullable": false},
                                         {"name": "name", "type": "nvarchar(20)"},
                                         {"name": "amount", "type": "decimal(10,2)"},
                                         {"name": "at", "type": "datetime"},
                                         {"name": "big", "type": "bigint"}],
                            "rows": [[1, "سلام", "1.50", "2024-01-02T03:04:05.120", 9007199254740991],
                                     [2, null, null, null, null]]}}]},
    {"prefix": "UPDATE", "reply": [{"info": {"number": 0, "text": "Updating."}}, {"rowCount": 3}]},
    {"regex": "(?i)^delete", "reply": [{"error": {"number": 547, "text": "Conflict.", "severity": 16, "state": 0}}]},
    {"exact": "dbo.p", "returnStatus": 3, "outputs": {"1": 42}, "reply": [{"delayMs": 1}]}
  ]})json";
  QList<Rule> rules;
  QString error;
  QVERIFY2(parseRules(json, &rules, &error), qPrintable(error));
  QCOMPARE(rules.size(), 4);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  for (const Rule &r : rules)
    server.addRule(r);
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  {
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("SELECT * FROM t")), int(SQL_SUCCESS));
    QCOMPARE(render(st.readAll()),
             QStringLiteral("columns: id SQL_INTEGER(10,0) not null, name SQL_WVARCHAR(20,0), amount SQL_NUMERIC(10,2), "
                            "at SQL_TYPE_TIMESTAMP(23,3), big SQL_BIGINT(19,0)\n"
                            "1 | \u0633\u0644\u0627\u0645 | 1.50 | 2024-01-02 03:04:05.120 | 9007199254740991\n"
                            "2 | NULL | NULL | NULL | NULL\n"
                            "row count 2"));
  }
  {
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("UPDATE t SET a = 1")), int(SQL_SUCCESS_WITH_INFO));
    QCOMPARE(diagText(st.diagnostics()), QStringLiteral("01000 0 [FreeTDS][SQL Server]Updating."));
  }
  {
    OdbcStatement st(c);
    // The lower-case text is covered by the (?i) of the rule. State 0 in the file does not change
    // the SQLSTATE, which the driver derives from 547.
    QCOMPARE(int(st.execDirect("delete from t")), int(SQL_ERROR));
    QCOMPARE(diagText(st.diagnostics()), QStringLiteral("23000 547 [FreeTDS][SQL Server]Conflict."));
  }
  {
    OdbcStatement st(c);
    QCOMPARE(int(st.bindIntOutput(1, 0)), int(SQL_SUCCESS));
    QCOMPARE(int(st.bindIntOutput(2, 0)), int(SQL_SUCCESS));
    // The reply has neither rows nor a row count, so the call ends with SQL_NO_DATA and the
    // outputs are there without readAll(). "outputs" counts from the procedure's first parameter,
    // so its "1" is marker 2 here.
    QCOMPARE(int(st.execDirect("{? = call dbo.p(?)}")), int(SQL_NO_DATA));
    QCOMPARE(st.outputInt(1), QVariant(3));
    QCOMPARE(st.outputInt(2), QVariant(42));
  }
}

// Rules, reply items and rows are counted from 1 in the messages, so that they can be found in the
// file by counting.
void TestTdsServer::rulesFileErrors_data()
{
  QTest::addColumn<QByteArray>("json");
  QTest::addColumn<QString>("error");

  // Offset 11 is the end of this text: the array is opened by the eleventh character and never
  // closed.
  QTest::newRow("not JSON") << QByteArray("{\"rules\": [") << QStringLiteral("not JSON: unterminated array at offset 11");
  QTest::newRow("no rules array") << QByteArray("{\"rule\": []}") << QStringLiteral("expected an object with a \"rules\" array");
  QTest::newRow("no match kind") << QByteArray(R"({"rules": [{"reply": []}]})")
                                 << QStringLiteral("rule 1: needs \"exact\", \"prefix\" or \"regex\"");
  QTest::newRow("bad regex") << QByteArray(R"({"rules": [{"regex": "(", "reply": []}]})")
                             << QStringLiteral("rule 1: bad regular expression: missing closing parenthesis");
  QTest::newRow("unknown type")
      << QByteArray(R"({"rules": [{"exact": "x", "reply": [{"results": {"columns": [{"name": "a", "type": "money"}]}}]}]})")
      << QStringLiteral("rule 1: reply item 1: column \"a\": unknown type \"money\"");
  // The first item is valid, so the message must name item 2.
  QTest::newRow("short row")
      << QByteArray(R"({"rules": [{"exact": "x", "reply": [{"rowCount": 1}, {"results": {"columns": [{"name": "a", "type": "int"}, {"name": "b", "type": "int"}], "rows": [[1]]}}]}]})")
      << QStringLiteral("rule 1: reply item 2: row 1 has 1 values for 2 columns");
  // A rule without "reply" is accepted, so the error belongs to the second rule.
  QTest::newRow("message without text") << QByteArray(R"({"rules": [{"exact": "x"}, {"exact": "y", "reply": [{"error": {"number": 1}}]}]})")
                                        << QStringLiteral("rule 2: reply item 1: a message needs \"number\" and \"text\"");
  QTest::newRow("unknown item") << QByteArray(R"({"rules": [{"exact": "x", "reply": [{"rows": 1}]}]})")
                                << QStringLiteral("rule 1: reply item 1: expected results, rowCount, error, info or delayMs");
}

void TestTdsServer::rulesFileErrors()
{
  QFETCH(QByteArray, json);
  QFETCH(QString, error);
  QList<Rule> rules;
  QString got;
  QVERIFY(!parseRules(json, &rules, &got));
  QCOMPARE(got, error);
  // A failed parse leaves nothing behind, not even the valid rules before the bad one, as in the
  // "message without text" row.
  QVERIFY(rules.isEmpty());
}

// Each row breaks one thing. Rows for batches, RPCs and transaction requests log in first, because
// without a login the server would end the session for that reason and never look at the damage.
void TestTdsServer::malformedInput_data()
{
  QTest::addColumn<bool>("loginFirst");
  QTest::addColumn<QByteArray>("bytes");

  // The length field says 4, less than the 8 bytes of the header itself.
  QTest::newRow("packet length below the header") << false << QByteArray::fromHex("1201000400000100");
  // The first packet lacks the end-of-message bit, so the message goes on, but the second packet
  // carries another type. Both have the right length of 9.
  QTest::newRow("packet type changes inside a message")
      << false << QByteArray::fromHex("120000090000010000") + QByteArray::fromHex("100100090000010000");
  QByteArray badLogin = login7("zemra", kPassword, "testdb");
  // The offset of the user name stands at bytes 40 and 41: after 36 bytes of numbers and the 4
  // bytes for the host name. F0 FF reads as 65520, while the message is far shorter.
  badLogin[40] = char(0xF0);  // user name offset far outside
  badLogin[41] = char(0xFF);
  QTest::newRow("LOGIN7 string outside the message") << false << packet(0x10, badLogin);
  // 50 bytes end in the middle of the string table, before the 94 bytes of the fixed part are
  // complete.
  QTest::newRow("LOGIN7 cut short") << false << packet(0x10, login7("zemra", kPassword, "testdb").left(50));
  QTest::newRow("batch before login") << false << packet(0x01, allHeaders() + ucs2("SELECT 1"));
  // The headers claim 256 bytes, but the payload has only 8.
  QTest::newRow("ALL_HEADERS longer than the batch") << true << packet(0x01, QByteArray::fromHex("0001000012000000"));
  const QByteArray rpcHead = allHeaders() + QByteArray::fromHex("ffff0a000000");  // sp_executesql
  QTest::newRow("RPC parameter of an unknown type") << true << packet(0x03, rpcHead + QByteArray::fromHex("000099"));
  // The value announces 100 bytes and only the two of "ab" follow.
  QTest::newRow("RPC value cut short") << true << packet(0x03, rpcHead + QByteArray::fromHex("0000e764000904d000346400") + "ab");
  // The precision byte is 255, while the type allows 38 at most.
  QTest::newRow("RPC decimal precision out of range") << true << packet(0x03, rpcHead + QByteArray::fromHex("00006a11ff00"));
  QTest::newRow("RPC PLP chunk beyond the end")
      << true << packet(0x03, rpcHead + QByteArray::fromHex("0000e7ffff0904d00034ffffffffffffffff" "ffffff7f"));
  QTest::newRow("transaction request cut short") << true << packet(0x0E, allHeaders() + QByteArray::fromHex("07"));
  QTest::newRow("unknown packet type") << true << packet(0x55, QByteArray("x"));
}

void TestTdsServer::malformedInput()
{
  QFETCH(bool, loginFirst);
  QFETCH(QByteArray, bytes);

  TdsTestServer server(testConfig());
  QVERIFY(startServer(server));
  {
    RawClient raw(server.port());
    QVERIFY(raw.ok());
    if (loginFirst) {
      raw.send(packet(0x10, login7("zemra", kPassword, "testdb")));
      // Waits for the complete login reply, so the damaged bytes meet a session that is ready for
      // requests.
      QVERIFY(raw.readReply());
    }
    raw.send(bytes);
    QVERIFY(raw.ok());
    // The server ends that session and nothing else.
    QVERIFY(raw.readUntilClosed());
  }
  OdbcConnection c;
  QCOMPARE(int(c.connect(server.connectionString())), int(SQL_SUCCESS));
  OdbcStatement st(c);
  QCOMPARE(int(st.execDirect("SELECT @@SPID")), int(SQL_SUCCESS));
  // The raw connection took number 51, so this one is 52, also in the rows that never logged in: a
  // number is used up by connecting. The answer also shows that the server still takes new
  // sessions.
  QCOMPARE(render(st.readAll()), QStringLiteral("columns:  SQL_SMALLINT(5,0) not null\n52\nrow count 1"));
}

// The first half checks the error for an occupied port, the second what a client sees once the
// server has stopped.
void TestTdsServer::portInUseAndStop()
{
  TdsTestServer first(testConfig());
  QVERIFY(startServer(first));
  QVERIFY(first.port() != 0);
  TdsServerConfig config = testConfig();
  // The first server still listens on this port, so the second cannot bind it.
  config.port = first.port();
  TdsTestServer second(config);
  QString error;
  QVERIFY(!second.start(&error));
  QCOMPARE(error, QStringLiteral("bind 127.0.0.1:%1: Address already in use").arg(first.port()));

  OdbcConnection open;
  QCOMPARE(int(open.connect(first.connectionString())), int(SQL_SUCCESS));
  first.stop();  // also ends the open session
  OdbcStatement st(open);
  // The handle was connected and notices the end only now, when it sends something.
  QCOMPARE(int(st.execDirect("SELECT 1")), int(SQL_ERROR));
  OdbcConnection later;
  // Nothing listens on the port any more, so this fails while connecting and not at the login, and
  // the diagnostics have no message 18456.
  QCOMPARE(int(later.connect(first.connectionString())), int(SQL_ERROR));
  QCOMPARE(diagText(later.diagnostics()),
           QStringLiteral("08S01 20009 [FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist\n"
                          "08001 0 [FreeTDS][SQL Server]Unable to connect to data source"));
}

// Runs the real executable, so its options, its first output line, its way of stopping and its log
// are covered, which the in-process tests cannot do.
void TestTdsServer::standaloneProgram()
{
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Passed in the environment, so it does not appear among the arguments of the process.
  env.insert(QStringLiteral("ZEMRA_TDS_PASSWORD"), kPassword);
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(ZEMRA_BIN_DIR "/zemra-tds-server"),
                {QStringLiteral("--demo"), QStringLiteral("--database"), QStringLiteral("demo")});
  QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
  // Output can arrive in pieces, so the loop goes on until a whole line is there. It also ends
  // when 10 seconds pass without output or the program exits; the check of the line below then
  // fails.
  while (!program.canReadLine() && program.waitForReadyRead(10000)) {
  }
  const QString first = QString::fromUtf8(program.readLine()).trimmed();
  QVERIFY2(first.startsWith(QLatin1String("listening on 127.0.0.1:")), qPrintable(first));
  const QString port = first.section(':', 1);

  {
    OdbcConnection c;
    const QString cs = QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;UID=zemra;PWD={%2};DATABASE=demo;"
                                      "TDS_Version=7.4;ClientCharset=UTF-8")
                           .arg(port, kPassword);
    QCOMPARE(int(c.connect(cs)), int(SQL_SUCCESS));
    OdbcStatement st(c);
    QCOMPARE(int(st.execDirect("SELECT id, name FROM demo")), int(SQL_SUCCESS));
    const QList<OdbcResult> results = st.readAll();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].rows.size(), 2);
    // Column 1 is the name, as the demo reply has its fixed columns in every case. Row 2 holds the
    // Persian text, so the encoding is checked through the program as well.
    QCOMPARE(results[0].rows[1].value(1).toString(), QString::fromUtf8("\u0633\u0644\u0627\u0645"));
  }
  // Sends SIGTERM, which the program takes with sigwait(). A normal exit with code 0 shows that it
  // reached its own end; the default action of the signal would count as a crash.
  program.terminate();
  QVERIFY(program.waitForFinished(10000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  // The log names requests, never the password.
  const QByteArray log = program.readAllStandardError();
  // Checked first so that the next check means something: an empty log would not contain the
  // password either.
  QVERIFY(log.contains("batch: SELECT id, name FROM demo"));
  QVERIFY(!log.contains(kPassword.toUtf8()));
}

// Runs the slots with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestTdsServer)
#include "tst_tdsserver.moc"
