// Token stream pieces the test server writes (ENVCHANGE, INFO/ERROR,
// LOGINACK, DONE, COLMETADATA, ROW, RETURNSTATUS, RETURNVALUE) and the
// TYPE_INFO and data of values, in both directions.
#pragma once

#include "tdsreply.h"
#include "tdswire.h"

#include <QByteArray>
#include <QString>

namespace zemra::tds::tokens {

enum : quint8 {
  TokenColMetadata = 0x81,
  TokenRow = 0xD1,
  TokenDone = 0xFD,
  TokenDoneProc = 0xFE,
  TokenDoneInProc = 0xFF,
  TokenEnvChange = 0xE3,
  TokenInfo = 0xAB,
  TokenError = 0xAA,
  TokenLoginAck = 0xAD,
  TokenReturnStatus = 0x79,
  TokenReturnValue = 0xAC,
};

enum : quint16 {
  DoneMore = 0x01,
  DoneError = 0x02,
  DoneInXact = 0x04,
  DoneCount = 0x10,
  DoneAttention = 0x20,
  DoneServerError = 0x100,
};

// The collation the server announces: LCID 0x0409, sort id 52
// (SQL_Latin1_General_CP1_CI_AS, code page 1252).
QByteArray collation();

// A type as it travels: the TYPE_INFO fields that matter here.
struct WireType {
  quint8 code = 0;
  quint32 maxLength = 0;  // bytes; 0xFFFF for the (max) types
  int precision = 0;
  int scale = 0;
  bool isPlp() const;
};

// "int", "nvarchar(20)", "decimal(10,2)", "nvarchar(max)", ...
QString typeName(const WireType &type);

// Reads a TYPE_INFO and a value of it; throws ProtocolError on bad input.
WireType readTypeInfo(wire::Reader &in);
Value readValue(wire::Reader &in, const WireType &type);

void writeTypeInfo(wire::Writer &out, const WireType &type);
// Empty on success, else why the value does not fit the type.
QString writeValue(wire::Writer &out, const WireType &type, const Value &value);

void envChange(wire::Writer &out, quint8 type, const QString &newValue, const QString &oldValue);
void envCollation(wire::Writer &out);
void envBeginTransaction(wire::Writer &out, quint64 descriptor);
// type 9 commit, 10 rollback
void envEndTransaction(wire::Writer &out, quint8 type, quint64 descriptor);
void message(wire::Writer &out, bool isError, const ServerMessage &message, const QString &serverName);
void loginAck(wire::Writer &out, const QString &program, int major, int minor, int build);
void done(wire::Writer &out, quint8 token, quint16 status, quint16 command, quint64 count);
void returnStatus(wire::Writer &out, qint32 status);
// Empty on success, else why the value does not fit.
QString returnValue(wire::Writer &out, int ordinal, const QString &name, const WireType &type,
                    const Value &value);

// COLMETADATA and the ROW tokens of a result set; empty on success, else
// what is wrong with the set (and nothing is written).
QString resultSet(wire::Writer &out, const ResultSet &rs);

} // namespace zemra::tds::tokens
