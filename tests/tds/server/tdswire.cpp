// Byte order helpers, code page 1252 and packet framing.
#include "tdswire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zemra::tds::wire {

// Turns numbers and text into wire bytes and back, and carries whole messages over a socket as
// packets with an 8-byte header. Writer and Reader build their wider integers from u8, and each
// Reader read goes through need, which throws ProtocolError before going out of bounds. Reader
// keeps a reference to its array, so the array must outlive it. Socket::readMessage collects bytes
// through fill into m_in and joins packets in m_partial; both survive a timeout, so a later call
// resumes where the last one stopped.
void Writer::u16(quint32 v)
{
  u8(v);
  u8(v >> 8);
}

void Writer::u16be(quint32 v)
{
  u8(v >> 8);
  u8(v);
}

void Writer::u32(quint32 v)
{
  u16(v);
  u16(v >> 16);
}

void Writer::u32be(quint32 v)
{
  u16be(v >> 16);
  u16be(v);
}

void Writer::u64(quint64 v)
{
  u32(quint32(v));
  u32(quint32(v >> 32));
}

void Writer::ucs2(const QString &s) { m_data.append(toUcs2(s)); }

void Writer::bVarchar(const QString &s)
{
  const QString cut = s.left(255);
  u8(cut.size());
  ucs2(cut);
}

// The count is in UTF-16 units, not bytes: "ab" becomes 02 00 61 00 62 00. The cut keeps the count
// within 16 bits.
void Writer::usVarchar(const QString &s)
{
  const QString cut = s.left(0xFFFF);
  u16(cut.size());
  ucs2(cut);
}

// Overwrites two bytes in little-endian order, for a length known only once the data after it is
// written. Both bytes must already have been appended.
void Writer::patchU16(int at, quint32 v)
{
  m_data[at] = char(v & 0xFF);
  m_data[at + 1] = char((v >> 8) & 0xFF);
}

void Reader::need(qsizetype n) const
{
  if (n < 0 || m_pos + n > m_data.size())
    throw ProtocolError("message ends early");
}

quint8 Reader::peek() const
{
  need(1);
  return quint8(m_data[m_pos]);
}

quint8 Reader::u8()
{
  need(1);
  return quint8(m_data[m_pos++]);
}

quint16 Reader::u16()
{
  // The low byte is read in a statement of its own because C++ does not fix the order in which the
  // operands of | are evaluated.
  const quint16 lo = u8();
  return quint16(lo | (u8() << 8));
}

quint16 Reader::u16be()
{
  const quint16 hi = u8();
  return quint16((hi << 8) | u8());
}

quint32 Reader::u32()
{
  const quint32 lo = u16();
  // Without the cast the 16-bit value would be promoted to a signed int, and the shift could reach
  // its sign bit.
  return lo | (quint32(u16()) << 16);
}

quint64 Reader::u64()
{
  const quint64 lo = u32();
  return lo | (quint64(u32()) << 32);
}

QByteArray Reader::bytes(qsizetype n)
{
  need(n);
  QByteArray b = m_data.mid(m_pos, n);
  m_pos += n;
  return b;
}

QString Reader::ucs2(qsizetype chars) { return fromUcs2(bytes(chars * 2)); }
QString Reader::bVarchar() { return ucs2(u8()); }
QString Reader::usVarchar() { return ucs2(u16()); }

void Reader::seek(qsizetype pos)
{
  // A position equal to the size is allowed: it means the end, and the next non-empty read throws.
  if (pos < 0 || pos > m_data.size())
    throw ProtocolError("offset outside the message");
  m_pos = pos;
}

QString fromUcs2(const QByteArray &bytes)
{
  QString s;
  s.reserve(bytes.size() / 2);
  // An odd last byte is dropped. The quint8 casts keep bytes from 0x80 up from being
  // sign-extended.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
    s.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
  return s;
}

QByteArray toUcs2(const QString &text)
{
  QByteArray b;
  b.reserve(text.size() * 2);
  for (QChar c : text) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

namespace {
// Code points of bytes 0x80..0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Works per UTF-16 unit, so a character outside the BMP, being a surrogate pair, becomes two
// question marks.
QByteArray toCp1252(const QString &text)
{
  QByteArray b;
  b.reserve(text.size());
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      b.append(char(c));
      continue;
    }
    char out = '?';
    for (int i = 0; i < 32; ++i) {
      // The index gives the byte: U+20AC stands at index 0 and becomes 0x80.
      if (kCp1252High[i] == c) {
        out = char(0x80 + i);
        break;
      }
    }
    b.append(out);
  }
  return b;
}

QString fromCp1252(const QByteArray &bytes)
{
  QString s;
  s.reserve(bytes.size());
  for (char ch : bytes) {
    const quint8 c = quint8(ch);
    s.append(QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c)));
  }
  return s;
}

QString hexDump(const QByteArray &bytes)
{
  QString out;
  for (qsizetype i = 0; i < bytes.size(); i += 16) {
    const QByteArray line = bytes.mid(i, 16);
    QString hex = QString::fromLatin1(line.toHex(' '));
    QString text;
    for (char c : line)
      text.append(c >= 0x20 && c < 0x7F ? QChar(c) : QChar('.'));
    // Sixteen bytes take 32 hex digits and 15 spaces, hence 47; the padding keeps the text column
    // aligned on a short last line. The text is inserted last, so a percent sign in it is not
    // taken for a placeholder.
    out += QStringLiteral("%1  %2  %3\n").arg(i, 4, 16, QChar('0')).arg(hex, -47).arg(text);
  }
  return out;
}

namespace {
// A steady clock, so that setting the system time neither shortens nor stretches a wait.
qint64 nowMs()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Socket::Socket(int fd, int wakeFd) : m_fd(fd), m_wakeFd(wakeFd) {}

// The server closes the descriptor after the session's thread ends, so
// that stopping can shut it down without racing a reuse of the number.
Socket::~Socket() = default;

void Socket::setTrace(std::function<void(bool, const QByteArray &)> trace)
{
  m_trace = std::move(trace);
}

Socket::Wait Socket::fill(qint64 deadlineMs)
{
  for (;;) {
    int timeout = -1;
    if (deadlineMs >= 0) {
      // Worked out anew on each pass, so a poll interrupted by a signal does not restart the full
      // timeout.
      const qint64 left = deadlineMs - nowMs();
      if (left <= 0)
        return Wait::Timeout;
      timeout = int(std::min<qint64>(left, 1 << 30));
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Wait::Closed;
    }
    if (n == 0)
      return Wait::Timeout;
    // Tested before the client socket, so a stop wins over waiting data. The descriptor is not
    // read here and stays signalled.
    if (fds[1].revents)
      return Wait::Stopped;
    if (fds[0].revents) {
      char buf[8192];
      const ssize_t got = ::recv(m_fd, buf, sizeof buf, 0);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return Wait::Closed;
      m_in.append(buf, got);
      return Wait::Ready;
    }
  }
}

Socket::Wait Socket::readMessage(Message &out, int timeoutMs)
{
  const qint64 deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  for (;;) {
    while (m_in.size() >= 8) {
      const quint8 type = quint8(m_in[0]);
      const quint8 status = quint8(m_in[1]);
      // The length is big-endian and includes the header, so 8 means an empty payload.
      const int length = (quint8(m_in[2]) << 8) | quint8(m_in[3]);
      if (length < 8)
        throw ProtocolError("packet length below the header size");
      if (m_in.size() < length)
        break;
      const QByteArray packet = m_in.left(length);
      m_in.remove(0, length);
      if (m_trace)
        m_trace(true, packet);
      // The first packet fixes type and status for the whole message; later ones add only their
      // payload.
      if (!m_haveFirst) {
        m_partial = Message{type, status, {}};
        m_haveFirst = true;
      } else if (type != m_partial.type && type != PacketAttention) {
        throw ProtocolError("packet type changes inside a message");
      }
      if (type == PacketAttention && m_partial.type != PacketAttention) {
        // A cancel may cut a message short: the partial request is dropped.
        m_partial = Message{type, status, {}};
      }
      m_partial.payload.append(packet.mid(8));
      if (status & 0x01) {
        m_haveFirst = false;
        const bool ignore = status & 0x02;  // the client abandoned the message
        out = std::move(m_partial);
        m_partial = Message{};
        if (ignore)
          continue;
        return Wait::Ready;
      }
      // Tested only while the message is unfinished, to bound what a client can make the server
      // hold.
      if (m_partial.payload.size() > (64 << 20))
        throw ProtocolError("message larger than 64 MB");
    }
    const Wait w = fill(deadline);
    if (w != Wait::Ready)
      return w;
  }
}

bool Socket::send(quint8 type, const QByteArray &payload, bool endOfMessage)
{
  const int room = m_packetSize - 8;
  qsizetype at = 0;
  // The body runs at least once, so an empty payload still sends a bare header. With the default
  // size of 4096, a payload of 5000 goes out as packets of 4096 and 920 bytes. The packet size
  // must be above 8, or `at` would never advance.
  do {
    const qsizetype chunk = std::min<qsizetype>(room, payload.size() - at);
    const bool last = at + chunk >= payload.size();
    Writer h;
    h.u8(type);
    h.u8(last && endOfMessage ? 0x01 : 0x00);
    h.u16be(quint32(chunk + 8));
    h.u16be(m_spid);
    h.u8(m_packetId++);
    h.u8(0);
    QByteArray packet = h.data() + payload.mid(at, chunk);
    if (m_trace)
      m_trace(false, packet);
    qsizetype sent = 0;
    while (sent < packet.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of SIGPIPE.
      // The call may take only part of the packet, hence the loop.
      const ssize_t n = ::send(m_fd, packet.constData() + sent, size_t(packet.size() - sent), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      sent += n;
    }
    at += chunk;
  } while (at < payload.size());
  return true;
}

} // namespace zemra::tds::wire
