// Bytes and packets on a TDS connection: little-endian writers and a
// bounds-checked reader, the code page of varchar data, and the socket
// that splits and reassembles packets.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace zemra::tds::wire {

// Malformed input from the client; the session ends.
class ProtocolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Writer {
public:
  void u8(quint32 v) { m_data.append(char(v & 0xFF)); }
  void u16(quint32 v);
  void u16be(quint32 v);
  void u32(quint32 v);
  void u32be(quint32 v);
  void u64(quint64 v);
  void bytes(const QByteArray &b) { m_data.append(b); }
  void ucs2(const QString &s);
  // Count byte (UTF-16 units) then UCS-2; longer texts are cut at 255.
  void bVarchar(const QString &s);
  // USHORT count then UCS-2.
  void usVarchar(const QString &s);
  int size() const { return int(m_data.size()); }
  const QByteArray &data() const { return m_data; }
  void patchU16(int at, quint32 v);

private:
  QByteArray m_data;
};

class Reader {
public:
  explicit Reader(const QByteArray &data, int pos = 0) : m_data(data), m_pos(pos) {}
  quint8 u8();
  quint16 u16();
  quint16 u16be();
  quint32 u32();
  quint64 u64();
  QByteArray bytes(qsizetype n);
  QString ucs2(qsizetype chars);
  QString bVarchar();
  QString usVarchar();
  void skip(qsizetype n) { bytes(n); }
  void seek(qsizetype pos);
  qsizetype pos() const { return m_pos; }
  qsizetype remaining() const { return m_data.size() - m_pos; }
  bool atEnd() const { return m_pos >= m_data.size(); }
  quint8 peek() const;

private:
  void need(qsizetype n) const;
  const QByteArray &m_data;
  qsizetype m_pos;
};

QString fromUcs2(const QByteArray &bytes);
QByteArray toUcs2(const QString &text);

// Windows code page 1252, the code page of the collation the server
// announces; characters it lacks become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);

// Packet types.
enum : quint8 {
  PacketBatch = 0x01,
  PacketRpc = 0x03,
  PacketReply = 0x04,
  PacketAttention = 0x06,
  PacketTransaction = 0x0E,
  PacketLogin7 = 0x10,
  PacketPrelogin = 0x12,
};

struct Message {
  quint8 type = 0;
  quint8 status = 0;  // status of the first packet (reset-connection bits)
  QByteArray payload;
};

// A connected client socket. Reads wait on the socket and on a wake-up
// descriptor that the server signals when it stops.
class Socket {
public:
  enum class Wait { Ready, Timeout, Stopped, Closed };

  Socket(int fd, int wakeFd);
  ~Socket();
  Socket(const Socket &) = delete;
  Socket &operator=(const Socket &) = delete;

  // One whole client message; timeoutMs < 0 waits without limit.
  // Throws ProtocolError on a malformed packet.
  Wait readMessage(Message &out, int timeoutMs);
  // Sends payload as packets of the negotiated size; the last one carries
  // end-of-message when `endOfMessage` is set. False when the peer is gone.
  bool send(quint8 type, const QByteArray &payload, bool endOfMessage = true);

  void setPacketSize(int size) { m_packetSize = size; }
  void setSpid(quint16 spid) { m_spid = spid; }
  // Called by hexdump tracing: every packet in and out.
  void setTrace(std::function<void(bool incoming, const QByteArray &packet)> trace);
  int fd() const { return m_fd; }

private:
  Wait fill(qint64 deadlineMs);
  int m_fd;
  int m_wakeFd;
  int m_packetSize = 4096;
  quint16 m_spid = 0;
  quint8 m_packetId = 1;
  QByteArray m_in;
  Message m_partial;
  bool m_haveFirst = false;
  std::function<void(bool, const QByteArray &)> m_trace;
};

QString hexDump(const QByteArray &bytes);

} // namespace zemra::tds::wire
