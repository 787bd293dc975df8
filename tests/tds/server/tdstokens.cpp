// Token encoding and the data of each TDS type.
#include "tdstokens.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

#include <cstring>

namespace zemra::tds::tokens {

using wire::ProtocolError;
using wire::Reader;
using wire::Writer;

namespace {

using u128 = unsigned __int128;

// Type codes as they stand on the wire. TypeNull through TypeInt8 take their size from the code
// alone, so their values carry no length and cannot express NULL. The other codes put a length
// before each value, and a reserved length stands for NULL.
enum : quint8 {
  TypeNull = 0x1F,
  TypeInt1 = 0x30,
  TypeBit = 0x32,
  TypeInt2 = 0x34,
  TypeInt4 = 0x38,
  TypeDateTime4 = 0x3A,
  TypeFloat4 = 0x3B,
  TypeMoney = 0x3C,
  TypeDateTime = 0x3D,
  TypeFloat8 = 0x3E,
  TypeMoney4 = 0x7A,
  TypeInt8 = 0x7F,
  TypeGuid = 0x24,
  TypeIntN = 0x26,
  TypeBitN = 0x68,
  TypeDecimalN = 0x6A,
  TypeNumericN = 0x6C,
  TypeFloatN = 0x6D,
  TypeMoneyN = 0x6E,
  TypeDateTimeN = 0x6F,
  TypeDateN = 0x28,
  TypeTimeN = 0x29,
  TypeDateTime2N = 0x2A,
  TypeDateTimeOffsetN = 0x2B,
  TypeBigVarBinary = 0xA5,
  TypeBigVarChar = 0xA7,
  TypeBigBinary = 0xAD,
  TypeBigChar = 0xAF,
  TypeNVarChar = 0xE7,
  TypeNChar = 0xEF,
  TypeText = 0x23,
  TypeNText = 0x63,
  TypeImage = 0x22,
  TypeXml = 0xF1,
};

// Day zero for datetime and smalldatetime, whose day counts start here. It is also the date given
// to a value that holds only a time. The date, datetime2 and datetimeoffset counts start at
// kDate0001 instead, so the two must not be swapped.
const QDate kDate1900(1900, 1, 1);
const QDate kDate0001(1, 1, 1);

// Tells whether the size follows from the type code, in which case neither the type info nor the
// value has a length field. *size is set only when the answer is true; for other codes it keeps
// the caller's value.
bool isFixed(quint8 code, quint32 *size = nullptr)
{
  quint32 s = 0;
  switch (code) {
  case TypeNull: s = 0; break;
  case TypeInt1:
  case TypeBit: s = 1; break;
  case TypeInt2: s = 2; break;
  case TypeInt4:
  case TypeDateTime4:
  case TypeFloat4:
  case TypeMoney4: s = 4; break;
  case TypeMoney:
  case TypeDateTime:
  case TypeFloat8:
  case TypeInt8: s = 8; break;
  default: return false;
  }
  if (size)
    *size = s;
  return true;
}

// Covers the character types whose values have a two byte length. TypeText and TypeNText are left
// out because their length takes four bytes and is handled separately by the callers.
bool isCharType(quint8 code)
{
  return code == TypeBigVarChar || code == TypeBigChar || code == TypeNVarChar || code == TypeNChar;
}

// Includes TypeNText, unlike isCharType(). TypeXml is not listed, so readValue() decodes XML
// itself instead of going through textValue().
bool isUnicode(quint8 code) { return code == TypeNVarChar || code == TypeNChar || code == TypeNText; }

// Mantissa size without the sign byte. It depends on the declared precision and not on the value,
// so every value of a column has the same size: decimal(10,2) uses 8 bytes even for 1.00.
int decimalBytes(int precision)
{
  if (precision <= 9)
    return 4;
  if (precision <= 19)
    return 8;
  if (precision <= 28)
    return 12;
  return 16;
}

// Bytes needed for a day's worth of ticks of 10^-scale seconds: 3 for scales 0 to 2, 4 for 3 and
// 4, and 5 above that.
int timeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

quint64 pow10(int n)
{
  quint64 v = 1;
  while (n-- > 0)
    v *= 10;
  return v;
}

// Peels off decimal digits from the low end, since QString has no conversion for 128 bit integers.
// Zero is answered up front because the loop would leave the string empty.
QString u128ToString(u128 v)
{
  if (v == 0)
    return QStringLiteral("0");
  QString s;
  while (v) {
    s.prepend(QChar('0' + int(v % 10)));
    v /= 10;
  }
  return s;
}

// Places the decimal point in an unscaled integer. Zeros are put in front until one digit stands
// before the point: mantissa 5 with scale 2 becomes "005" and then "0.05". Zero never gets a minus
// sign, whatever the sign flag says.
QString decimalText(bool negative, u128 mantissa, int scale)
{
  QString digits = u128ToString(mantissa);
  if (scale > 0) {
    if (digits.size() <= scale)
      digits = QString(scale - digits.size() + 1, QChar('0')) + digits;
    digits.insert(digits.size() - scale, QChar('.'));
  }
  return (negative && mantissa != 0 ? QStringLiteral("-") : QString()) + digits;
}

// Parses a decimal value for precision/scale into sign and scaled mantissa.
QString parseDecimal(const Value &value, int precision, int scale, bool &negative, u128 &mantissa)
{
  // Returns an empty string on success, otherwise the message for the caller. For decimal(5,2),
  // "-12.5" gives the whole part "12" and the fraction "50", hence mantissa 1250 with negative
  // set.
  QString text;
  // Doubles are rounded to the scale here, so 1.239 for scale 2 becomes "1.24". Other values are
  // taken as text and are never rounded: surplus decimals are an error below.
  const int id = value.metaType().id();
  if (id == QMetaType::Double || id == QMetaType::Float)
    text = QString::number(value.toDouble(), 'f', scale);
  else
    text = value.toString().trimmed();
  negative = false;
  int at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
    negative = text[at++] == '-';
  QString whole, fraction;
  bool point = false;
  for (; at < text.size(); ++at) {
    const QChar c = text[at];
    if (c == '.' && !point) {
      // Only the first point is accepted; a second one falls through to the error, as does an
      // exponent such as in "1e5". The check against 0x80 is needed because isDigit() also accepts
      // digits of other scripts, which the subtraction of '0' further down would turn into wrong
      // numbers.
      point = true;
    } else if (c.isDigit() && c.unicode() < 0x80) {
      (point ? fraction : whole).append(c);
    } else {
      return QStringLiteral("'%1' is not a decimal number").arg(value.toString());
    }
  }
  if (whole.isEmpty() && fraction.isEmpty())
    return QStringLiteral("'%1' is not a decimal number").arg(value.toString());
  // Trailing zeros beyond the scale do not change the value: "1.2300" fits scale 2, while "1.235"
  // is refused.
  while (fraction.size() > scale && fraction.endsWith('0'))
    fraction.chop(1);
  if (fraction.size() > scale)
    return QStringLiteral("%1 has more than %2 decimals").arg(text).arg(scale);
  fraction = fraction.leftJustified(scale, QChar('0'));
  QString digits = whole + fraction;
  // Leading zeros must go before the digits are counted against the precision. For decimal(5,2),
  // 999.99 has the digits "99999" and fits; 1000 becomes "100000" and does not.
  while (digits.size() > 1 && digits.startsWith('0'))
    digits.remove(0, 1);
  if (digits.size() > precision && digits != QStringLiteral("0"))
    return QStringLiteral("%1 does not fit decimal(%2,%3)").arg(text).arg(precision).arg(scale);
  // Cannot overflow for the precisions in use: at most 38 digits remain, and 10^38 is below 2^128.
  mantissa = 0;
  for (QChar c : digits)
    mantissa = mantissa * 10 + u128(c.unicode() - '0');
  return {};
}

// Splits a value into date and time as its own clock shows them, without converting between time
// zones. A date gets midnight, a time gets 1900-01-01, and anything else is parsed as ISO text. On
// false the outputs may already have been overwritten, so callers must not use them.
bool toDateTime(const Value &value, QDate &date, QTime &time)
{
  if (value.metaType().id() == QMetaType::QDateTime) {
    const QDateTime dt = value.toDateTime();
    date = dt.date();
    time = dt.time();
  } else if (value.metaType().id() == QMetaType::QDate) {
    date = value.toDate();
    time = QTime(0, 0);
  } else if (value.metaType().id() == QMetaType::QTime) {
    date = kDate1900;
    time = value.toTime();
  } else {
    const QDateTime dt = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    date = dt.date();
    time = dt.time();
  }
  return date.isValid() && time.isValid();
}

// The first three fields go out as integers and the last eight bytes as they are, which is the
// mixed byte order SQL Server uses for uniqueidentifier. guidFromBytes() must undo exactly this
// split.
QByteArray guidBytes(const QUuid &u)
{
  Writer w;
  w.u32(u.data1);
  w.u16(u.data2);
  w.u16(u.data3);
  w.bytes(QByteArray(reinterpret_cast<const char *>(u.data4), 8));
  return w.data();
}

// Needs 16 bytes; readValue() checks the length before calling.
QUuid guidFromBytes(const QByteArray &b)
{
  Reader r(b);
  const quint32 d1 = r.u32();
  const quint16 d2 = r.u16();
  const quint16 d3 = r.u16();
  const QByteArray d4 = r.bytes(8);
  return QUuid(d1, d2, d3, quint8(d4[0]), quint8(d4[1]), quint8(d4[2]), quint8(d4[3]), quint8(d4[4]),
               quint8(d4[5]), quint8(d4[6]), quint8(d4[7]));
}

// Reads a value sent in chunks: a total length, then length-prefixed chunks up to a chunk of
// length zero. The total serves only to recognise NULL, which has all bits set; the amount of data
// is decided by the chunks.
QByteArray readPlp(Reader &in, bool &isNull)
{
  const quint64 total = in.u64();
  isNull = total == ~quint64(0);
  QByteArray data;
  if (isNull)
    return data;
  for (;;) {
    const quint32 chunk = in.u32();
    if (chunk == 0)
      break;
    data.append(in.bytes(chunk));
    // Bounds what many chunks can add up to. The check runs after each append, so the last chunk
    // is already in memory when it triggers.
    if (data.size() > (64 << 20))
      throw ProtocolError("PLP value larger than 64 MB");
  }
  return data;
}

// A null pointer means NULL, which ends after the marker with no chunks. Three bytes are sent as
// total 3, chunk length 3, the bytes and a closing 0.
void writePlp(Writer &out, const QByteArray *data)
{
  if (!data) {
    out.u64(~quint64(0));
    return;
  }
  out.u64(quint64(data->size()));
  // An empty value must skip the chunk, because a chunk length of zero is itself the terminator.
  if (!data->isEmpty()) {
    out.u32(quint32(data->size()));
    out.bytes(*data);
  }
  out.u32(0);
}

// The encoding follows from the type code alone. Non-Unicode text is taken as code page 1252,
// whatever collation the client sent with the type.
QString textValue(quint8 code, const QByteArray &bytes)
{
  return isUnicode(code) ? wire::fromUcs2(bytes) : wire::fromCp1252(bytes);
}

// The casts to the signed type of the same width extend the sign; without them the two bytes FF FF
// would read as 65535 instead of -1.
qint64 readSigned(Reader &in, int size)
{
  switch (size) {
  case 1: return in.u8();  // tinyint is unsigned
  case 2: return qint16(in.u16());
  case 4: return qint32(in.u32());
  case 8: return qint64(in.u64());
  }
  throw ProtocolError("bad integer size");
}

// Money is an integer count of ten-thousandths, so 12345 gives "1.2345".
QString moneyText(qint64 v)
{
  const bool neg = v < 0;
  // Negating the smallest qint64 directly would overflow. Adding 1 first, negating, and adding the
  // 1 back in 128 bits gives the right magnitude for that value too.
  const u128 mag = neg ? u128(-(v + 1)) + 1 : u128(v);
  return decimalText(neg, mag, 4);
}

QString fitError(const WireType &type, const Value &value)
{
  return QStringLiteral("value '%1' does not fit %2").arg(value.toString(), typeName(type));
}

} // namespace

// The length of five bytes is a fixed part of the layout: readTypeInfo() skips as many, and
// envCollation() writes 5 as the length.
QByteArray collation() { return QByteArray::fromHex("0904d00034"); }

// A maxLength of 0xFFFF marks the (max) types, whose values are chunked. XML is chunked as well
// but is not covered here, so readValue() tests for it separately.
bool WireType::isPlp() const
{
  return maxLength == 0xFFFF &&
         (code == TypeNVarChar || code == TypeBigVarChar || code == TypeBigVarBinary);
}

QString typeName(const WireType &t)
{
  // maxLength counts bytes, so the callers below halve it for the Unicode types: an nvarchar with
  // maxLength 100 is shown as nvarchar(50).
  const auto sized = [&](const char *name, int units) {
    return t.isPlp() ? QStringLiteral("%1(max)").arg(QLatin1String(name))
                     : QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(units);
  };
  switch (t.code) {
  case TypeNull: return QStringLiteral("null");
  case TypeInt1: return QStringLiteral("tinyint");
  case TypeInt2: return QStringLiteral("smallint");
  case TypeInt4: return QStringLiteral("int");
  case TypeInt8: return QStringLiteral("bigint");
  case TypeIntN:
    switch (t.maxLength) {
    case 1: return QStringLiteral("tinyint");
    case 2: return QStringLiteral("smallint");
    case 8: return QStringLiteral("bigint");
    default: return QStringLiteral("int");
    }
  case TypeBit:
  case TypeBitN: return QStringLiteral("bit");
  case TypeDecimalN: return QStringLiteral("decimal(%1,%2)").arg(t.precision).arg(t.scale);
  case TypeNumericN: return QStringLiteral("numeric(%1,%2)").arg(t.precision).arg(t.scale);
  case TypeFloat4: return QStringLiteral("real");
  case TypeFloat8: return QStringLiteral("float");
  case TypeFloatN: return t.maxLength == 4 ? QStringLiteral("real") : QStringLiteral("float");
  case TypeMoney: return QStringLiteral("money");
  case TypeMoney4: return QStringLiteral("smallmoney");
  case TypeMoneyN: return t.maxLength == 4 ? QStringLiteral("smallmoney") : QStringLiteral("money");
  case TypeDateTime: return QStringLiteral("datetime");
  case TypeDateTime4: return QStringLiteral("smalldatetime");
  case TypeDateTimeN: return t.maxLength == 4 ? QStringLiteral("smalldatetime") : QStringLiteral("datetime");
  case TypeDateN: return QStringLiteral("date");
  case TypeTimeN: return QStringLiteral("time(%1)").arg(t.scale);
  case TypeDateTime2N: return QStringLiteral("datetime2(%1)").arg(t.scale);
  case TypeDateTimeOffsetN: return QStringLiteral("datetimeoffset(%1)").arg(t.scale);
  case TypeGuid: return QStringLiteral("uniqueidentifier");
  case TypeNVarChar: return sized("nvarchar", int(t.maxLength / 2));
  case TypeNChar: return sized("nchar", int(t.maxLength / 2));
  case TypeBigVarChar: return sized("varchar", int(t.maxLength));
  case TypeBigChar: return sized("char", int(t.maxLength));
  case TypeBigVarBinary: return sized("varbinary", int(t.maxLength));
  case TypeBigBinary: return sized("binary", int(t.maxLength));
  case TypeText: return QStringLiteral("text");
  case TypeNText: return QStringLiteral("ntext");
  case TypeImage: return QStringLiteral("image");
  case TypeXml: return QStringLiteral("xml");
  }
  return QStringLiteral("type 0x%1").arg(t.code, 2, 16, QChar('0'));
}

// Reads exactly the bytes that describe the type and leaves the reader at the start of the value.
// An unknown code has to throw, since without its layout the rest of the message cannot be
// located.
WireType readTypeInfo(Reader &in)
{
  WireType t;
  t.code = in.u8();
  quint32 fixed = 0;
  if (isFixed(t.code, &fixed)) {
    // Storing the size here lets later code use maxLength for fixed and nullable types alike.
    t.maxLength = fixed;
    return t;
  }
  switch (t.code) {
  case TypeGuid:
  case TypeIntN:
  case TypeBitN:
  case TypeFloatN:
  case TypeMoneyN:
  case TypeDateTimeN:
    t.maxLength = in.u8();
    break;
  case TypeDecimalN:
  case TypeNumericN:
    t.maxLength = in.u8();
    t.precision = in.u8();
    t.scale = in.u8();
    // Keeps the mantissa within 128 bits and the point within the digits; decimalText() and
    // parseDecimal() rely on both.
    if (t.precision < 1 || t.precision > 38 || t.scale > t.precision)
      throw ProtocolError("bad decimal precision or scale");
    break;
  case TypeDateN:
    break;
  case TypeTimeN:
  case TypeDateTime2N:
  case TypeDateTimeOffsetN:
    t.scale = in.u8();
    // Scale 7, a tick of 100 ns, is the finest there is. The limit also keeps pow10() and the tick
    // arithmetic well inside 64 bits.
    if (t.scale > 7)
      throw ProtocolError("bad time scale");
    break;
  case TypeBigVarBinary:
  case TypeBigBinary:
    t.maxLength = in.u16();
    break;
  case TypeBigVarChar:
  case TypeBigChar:
  case TypeNVarChar:
  case TypeNChar:
    t.maxLength = in.u16();
    in.skip(5);  // collation
    break;
  case TypeText:
  case TypeNText:
    t.maxLength = in.u32();
    in.skip(5);
    break;
  case TypeImage:
    t.maxLength = in.u32();
    break;
  case TypeXml:
    if (in.u8()) {  // schema present
      in.bVarchar();
      in.bVarchar();
      in.usVarchar();
    }
    t.maxLength = 0xFFFF;
    break;
  default:
    throw ProtocolError(QStringLiteral("unsupported parameter type 0x%1")
                            .arg(t.code, 2, 16, QChar('0')).toStdString());
  }
  return t;
}

// Works in two steps: the type decides how the length and NULL are encoded, then the bytes are cut
// out and decoded. NULL becomes a default constructed Value. Decimal and money come back as text
// so that no digits are lost in a double.
Value readValue(Reader &in, const WireType &t)
{
  quint32 fixed = 0;
  qsizetype length = 0;
  QByteArray data;
  if (isFixed(t.code, &fixed)) {
    length = fixed;
    if (t.code == TypeNull)
      return {};
  } else if (t.code == TypeXml || t.isPlp()) {
    bool isNull = false;
    data = readPlp(in, isNull);
    if (isNull)
      return {};
    if (t.code == TypeBigVarBinary)
      return data;
    return t.code == TypeXml ? wire::fromUcs2(data) : textValue(t.code, data);
  } else if (t.code == TypeBigVarBinary || t.code == TypeBigBinary || isCharType(t.code)) {
    length = in.u16();
    if (length == 0xFFFF)
      return {};
  } else if (t.code == TypeText || t.code == TypeNText || t.code == TypeImage) {
    const quint32 l = in.u32();
    if (l == 0xFFFFFFFF)
      return {};
    length = l;
  } else {
    // The remaining types have a one byte length, in which zero means NULL.
    length = in.u8();
    if (length == 0)
      return {};
  }
  data = in.bytes(length);
  // Decoding from a reader over this value alone keeps it from running into the next parameter.
  Reader r(data);
  switch (t.code) {
  case TypeInt1:
  case TypeInt2:
  case TypeInt4:
  case TypeInt8:
  case TypeIntN:
    // Only bigint is answered as a 64 bit value; the shorter integers all become int.
    if (length != 1 && length != 2 && length != 4 && length != 8)
      throw ProtocolError("bad integer length");
    if (length == 8)
      return qint64(readSigned(r, 8));
    return int(readSigned(r, int(length)));
  case TypeBit:
  case TypeBitN:
    return r.u8() != 0;
  case TypeDecimalN:
  case TypeNumericN: {
    // One sign byte plus 1 to 16 mantissa bytes. The mantissa is stored with its lowest byte
    // first, so the loop runs from the last byte down to data[1].
    if (length < 2 || length > 17)
      throw ProtocolError("bad decimal length");
    const bool positive = r.u8() != 0;
    u128 m = 0;
    for (qsizetype i = length - 2; i >= 0; --i)
      m = (m << 8) | quint8(data[1 + i]);
    return decimalText(!positive, m, t.scale);
  }
  case TypeFloat4:
  case TypeFloat8:
  case TypeFloatN:
    if (length == 4) {
      const quint32 bits = r.u32();
      float f;
      std::memcpy(&f, &bits, 4);
      return double(f);
    } else if (length == 8) {
      const quint64 bits = r.u64();
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    throw ProtocolError("bad float length");
  case TypeMoney:
  case TypeMoney4:
  case TypeMoneyN:
    if (length == 4)
      return moneyText(qint32(r.u32()));
    if (length == 8) {
      // The high half comes first here, unlike in a bigint, so u64() cannot be used. The high half
      // carries the sign; joining happens in unsigned arithmetic to keep the shift well defined.
      const qint64 hi = qint32(r.u32());
      const quint64 lo = r.u32();
      return moneyText(qint64(quint64(hi) << 32 | lo));
    }
    throw ProtocolError("bad money length");
  case TypeDateTime:
  case TypeDateTime4:
  case TypeDateTimeN:
    if (length == 8) {
      const qint32 days = qint32(r.u32());
      const quint32 ticks = r.u32();
      // Ticks are 1/300 s, and adding 1 before dividing by 3 rounds to the nearest millisecond: 1,
      // 2 and 3 ticks give 3, 7 and 10 ms. The last tick of a day, 25919999, gives 23:59:59.997.
      const qint64 ms = (qint64(ticks) * 10 + 1) / 3;
      return QDateTime(kDate1900.addDays(days), QTime(0, 0).addMSecs(int(ms % 86400000)), Qt::UTC);
    } else if (length == 4) {
      const quint16 days = r.u16();
      const quint16 minutes = r.u16();
      return QDateTime(kDate1900.addDays(days), QTime(0, 0).addSecs(minutes * 60), Qt::UTC);
    }
    throw ProtocolError("bad datetime length");
  case TypeDateN: {
    if (length != 3)
      throw ProtocolError("bad date length");
    const quint32 days = r.u16() | (quint32(r.u8()) << 16);
    return kDate0001.addDays(days);
  }
  case TypeTimeN:
  case TypeDateTime2N:
  case TypeDateTimeOffsetN: {
    const int tb = timeBytes(t.scale);
    // Time bytes, then three for the date unless the type is time, then two for the offset:
    // time(3) takes 4, datetime2(7) 8 and datetimeoffset(7) 10.
    const int expect = tb + (t.code == TypeTimeN ? 0 : 3) + (t.code == TypeDateTimeOffsetN ? 2 : 0);
    if (length != expect)
      throw ProtocolError("bad time length");
    quint64 ticks = 0;
    for (int i = tb - 1; i >= 0; --i)
      ticks = (ticks << 8) | quint8(data[i]);
    r.skip(tb);
    // QTime holds milliseconds, so finer digits are cut off: 12345678 ticks at scale 7 are
    // 1.2345678 s and give 1234 ms.
    const qint64 ms = qint64(ticks * 1000 / pow10(t.scale));
    const QTime time = QTime(0, 0).addMSecs(int(ms % 86400000));
    if (t.code == TypeTimeN)
      return time;
    const quint32 days = r.u16() | (quint32(r.u8()) << 16);
    const QDate date = kDate0001.addDays(days);
    if (t.code == TypeDateTime2N)
      return QDateTime(date, time, Qt::UTC);
    const qint16 offset = qint16(r.u16());
    // The transmitted date and time are UTC and the offset is in minutes. The conversion changes
    // only the presentation: 10:00 with offset 120 becomes 12:00 at +02:00, the same instant.
    return QDateTime(date, time, Qt::UTC).toOffsetFromUtc(offset * 60);
  }
  case TypeGuid:
    if (length != 16)
      throw ProtocolError("bad uniqueidentifier length");
    return guidFromBytes(data);
  case TypeBigVarBinary:
  case TypeBigBinary:
  case TypeImage:
    return data;
  default:
    return textValue(t.code, data);
  }
}

// Counterpart of readTypeInfo(); field widths and their order must stay the same in both. The
// default case serves the types described by a one byte maximum length, such as TypeIntN and
// TypeGuid.
void writeTypeInfo(Writer &out, const WireType &t)
{
  out.u8(t.code);
  if (isFixed(t.code))
    return;
  switch (t.code) {
  case TypeDecimalN:
  case TypeNumericN:
    out.u8(t.maxLength);
    out.u8(t.precision);
    out.u8(t.scale);
    break;
  case TypeDateN:
    break;
  case TypeTimeN:
  case TypeDateTime2N:
  case TypeDateTimeOffsetN:
    out.u8(t.scale);
    break;
  case TypeBigVarBinary:
  case TypeBigBinary:
    out.u16(t.maxLength);
    break;
  case TypeBigVarChar:
  case TypeBigChar:
  case TypeNVarChar:
  case TypeNChar:
    out.u16(t.maxLength);
    out.bytes(collation());
    break;
  case TypeText:
  case TypeNText:
    out.u32(t.maxLength);
    out.bytes(collation());
    break;
  case TypeImage:
    out.u32(t.maxLength);
    break;
  default:
    out.u8(t.maxLength);
  }
}

// Returns an empty string on success, otherwise a message. Each case checks the value before its
// first write, so nothing has been added to `out` when a problem is returned. The type info must
// have been written from the same WireType, or the client will misread the lengths.
QString writeValue(Writer &out, const WireType &t, const Value &value)
{
  const bool isNull = value.isNull();
  quint32 fixed = 0;
  const bool fixedType = isFixed(t.code, &fixed);
  // The NULL marker has the width of the type's length field and must match what readValue()
  // recognises. Fixed types have no length field and therefore no way to send NULL.
  if (isNull) {
    if (fixedType)
      return QStringLiteral("NULL in a NOT NULL %1").arg(typeName(t));
    if (t.isPlp())
      writePlp(out, nullptr);
    else if (t.code == TypeBigVarBinary || t.code == TypeBigBinary || isCharType(t.code))
      out.u16(0xFFFF);
    else if (t.code == TypeText || t.code == TypeNText || t.code == TypeImage)
      out.u32(0xFFFFFFFF);
    else
      out.u8(0);
    return {};
  }
  switch (t.code) {
  case TypeInt1:
  case TypeInt2:
  case TypeInt4:
  case TypeInt8:
  case TypeIntN: {
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    const int size = t.code == TypeIntN ? int(t.maxLength) : int(fixed);
    // The value is tested against the declared width instead of being truncated. One byte is
    // unsigned, as in readSigned(), so -1 is refused for tinyint and 255 is accepted.
    const bool fits = ok && (size == 8 || (size == 4 && v >= INT32_MIN && v <= INT32_MAX) ||
                             (size == 2 && v >= INT16_MIN && v <= INT16_MAX) ||
                             (size == 1 && v >= 0 && v <= 255));
    if (!fits)
      return fitError(t, value);
    if (!fixedType)
      out.u8(size);
    // Lowest byte first, relying on u8() to keep only the low eight bits: 1000 as smallint gives
    // E8 03, and -2 gives FE FF.
    for (int i = 0; i < size; ++i)
      out.u8(quint64(v) >> (8 * i));
    return {};
  }
  case TypeBit:
  case TypeBitN:
    if (!fixedType)
      out.u8(1);
    out.u8(value.toBool() ? 1 : 0);
    return {};
  case TypeDecimalN:
  case TypeNumericN: {
    bool negative = false;
    u128 m = 0;
    const QString problem = parseDecimal(value, t.precision, t.scale, negative, m);
    if (!problem.isEmpty())
      return problem;
    const int bytes = decimalBytes(t.precision);
    // The length includes the sign byte, in which 1 stands for positive. columnType() announces
    // the same total, 1 + decimalBytes(), as the column's maximum length.
    out.u8(1 + bytes);
    out.u8(negative ? 0 : 1);
    for (int i = 0; i < bytes; ++i)
      out.u8(quint32(m >> (8 * i)) & 0xFF);
    return {};
  }
  case TypeFloat4:
  case TypeFloat8:
  case TypeFloatN: {
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
      return fitError(t, value);
    const quint32 size = fixedType ? fixed : t.maxLength;
    if (!fixedType)
      out.u8(size);
    if (size == 4) {
      const float f = float(d);
      quint32 bits;
      std::memcpy(&bits, &f, 4);
      out.u32(bits);
    } else {
      quint64 bits;
      std::memcpy(&bits, &d, 8);
      out.u64(bits);
    }
    return {};
  }
  case TypeDateTime:
  case TypeDateTimeN: {
    QDate date;
    QTime time;
    // datetime begins with the year 1753. The four byte form has the narrower range of an unsigned
    // 16 bit day count from 1900, which is checked after rounding.
    if (!toDateTime(value, date, time) || date.year() < 1753)
      return fitError(t, value);
    if (t.code == TypeDateTimeN && t.maxLength == 4) {
      // Rounds to the nearest minute. 23:59:30 gives minute 1440, which the next line turns into
      // one more day while the modulo below leaves minute 0.
      qint64 minutes = (time.msecsSinceStartOfDay() + 30000) / 60000;
      qint64 days = kDate1900.daysTo(date) + minutes / 1440;
      if (days < 0 || days > 0xFFFF)
        return fitError(t, value);
      out.u8(4);
      out.u16(quint32(days));
      out.u16(quint32(minutes % 1440));
      return {};
    }
    qint64 days = kDate1900.daysTo(date);
    // Rounds milliseconds to 1/300 s ticks, the reverse of readValue(): 3, 7 and 10 ms give 1, 2
    // and 3 ticks.
    qint64 ticks = (qint64(time.msecsSinceStartOfDay()) * 3 + 5) / 10;
    // 23:59:59.999 rounds up to 25920000 ticks, a full day. It has to be carried into the day
    // count, because a tick count must stay below one day.
    if (ticks >= 300LL * 86400) {
      ticks -= 300LL * 86400;
      ++days;
    }
    if (!fixedType)
      out.u8(8);
    out.u32(quint32(qint32(days)));
    out.u32(quint32(ticks));
    return {};
  }
  case TypeDateN:
  case TypeTimeN:
  case TypeDateTime2N: {
    QDate date;
    QTime time;
    if (!toDateTime(value, date, time))
      return fitError(t, value);
    const int tb = timeBytes(t.scale);
    // The length depends on which parts the type has: 3 for date, 5 for time(7), 8 for
    // datetime2(7). The time part must come before the date part.
    out.u8((t.code != TypeDateN ? tb : 0) + (t.code != TypeTimeN ? 3 : 0));
    if (t.code != TypeDateN) {
      // Digits beyond the scale are cut off, not rounded, so the time can never spill into the
      // next day: 1234 ms is 12340000 ticks at scale 7 and 123 at scale 2.
      const quint64 ticks = quint64(time.msecsSinceStartOfDay()) * pow10(t.scale) / 1000;
      for (int i = 0; i < tb; ++i)
        out.u8(quint32(ticks >> (8 * i)));
    }
    if (t.code != TypeTimeN) {
      const qint64 days = kDate0001.daysTo(date);
      out.u8(quint32(days));
      out.u8(quint32(days >> 8));
      out.u8(quint32(days >> 16));
    }
    return {};
  }
  case TypeGuid: {
    QUuid u;
    if (value.metaType().id() == QMetaType::QUuid) {
      u = value.toUuid();
    } else {
      // fromString() answers a null uuid for bad text as well as for zeros.
      const QString text = value.toString().trimmed();
      u = QUuid::fromString(text);
      static const QRegularExpression zero(QStringLiteral("^\\{?0{8}-0{4}-0{4}-0{4}-0{12}\\}?$"));
      if (u.isNull() && !zero.match(text).hasMatch())
        return fitError(t, value);
    }
    out.u8(16);
    out.bytes(guidBytes(u));
    return {};
  }
  case TypeBigVarChar:
  case TypeBigChar:
  case TypeNVarChar:
  case TypeNChar:
  case TypeBigVarBinary:
  case TypeBigBinary: {
    QByteArray bytes;
    if (t.code == TypeBigVarBinary || t.code == TypeBigBinary)
      bytes = value.toByteArray();
    else
      bytes = isUnicode(t.code) ? wire::toUcs2(value.toString()) : wire::toCp1252(value.toString());
    // The (max) types must branch off before the length check: their maxLength of 0xFFFF is a
    // marker, not a limit.
    if (t.isPlp()) {
      writePlp(out, &bytes);
      return {};
    }
    // Compares encoded bytes with a limit in bytes, so nvarchar(3) with its maxLength of 6 refuses
    // "abcd", which takes 8. The text in the message is cut to 40 characters to keep it readable.
    if (quint32(bytes.size()) > t.maxLength)
      return QStringLiteral("value '%1' is longer than %2").arg(value.toString().left(40), typeName(t));
    out.u16(quint32(bytes.size()));
    out.bytes(bytes);
    return {};
  }
  }
  return QStringLiteral("cannot send values of %1").arg(typeName(t));
}

// The body is built first because its length precedes it. The new value comes before the old one.
// Only string values fit this layout; the collation and transaction changes carry binary data and
// have their own functions.
void envChange(Writer &out, quint8 type, const QString &newValue, const QString &oldValue)
{
  Writer body;
  body.u8(type);
  body.bVarchar(newValue);
  body.bVarchar(oldValue);
  out.u8(TokenEnvChange);
  out.u16(body.size());
  out.bytes(body.data());
}

void envCollation(Writer &out)
{
  out.u8(TokenEnvChange);
  // Counts the bytes after the length field: type, length of the new value, five collation bytes,
  // and the length of the empty old value.
  out.u16(1 + 1 + 5 + 1);
  out.u8(7);
  out.u8(5);
  out.bytes(collation());
  out.u8(0);
}

// The descriptor is sent as the new value and the old value is empty; envEndTransaction() does the
// reverse. The fixed length in each must be kept in step with the bytes written after it.
void envBeginTransaction(Writer &out, quint64 descriptor)
{
  out.u8(TokenEnvChange);
  out.u16(1 + 1 + 8 + 1);
  out.u8(8);
  out.u8(8);
  out.u64(descriptor);
  out.u8(0);
}

// The caller chooses `type`, which tells the client how the transaction ended. The new value is
// empty because no transaction remains, and the old one names the transaction that ended.
void envEndTransaction(Writer &out, quint8 type, quint64 descriptor)
{
  out.u8(TokenEnvChange);
  out.u16(1 + 1 + 1 + 8);
  out.u8(type);
  out.u8(0);
  out.u8(8);
  out.u64(descriptor);
}

// Errors and informational messages share one layout and differ only in the token byte. State goes
// before severity, and the length in front covers the whole body.
void message(Writer &out, bool isError, const ServerMessage &m, const QString &serverName)
{
  Writer body;
  body.u32(quint32(m.number));
  body.u8(quint32(m.state));
  body.u8(quint32(m.severity));
  body.usVarchar(m.text);
  body.bVarchar(serverName);
  body.bVarchar(m.procedure);
  body.u32(quint32(m.line));
  out.u8(isError ? TokenError : TokenInfo);
  out.u16(body.size());
  out.bytes(body.data());
}

void loginAck(Writer &out, const QString &program, int major, int minor, int build)
{
  Writer body;
  body.u8(1);                 // interface: SQL
  body.u32be(0x74000004);     // TDS 7.4
  body.bVarchar(program);
  body.u8(quint32(major));
  body.u8(quint32(minor));
  // The build number goes out high byte first and is limited to 16 bits: 4096 is sent as 10 00.
  body.u8(quint32(build) >> 8);
  body.u8(quint32(build));
  out.u8(TokenLoginAck);
  out.u16(body.size());
  out.bytes(body.data());
}

// One layout serves all the done tokens; the caller picks the token and combines the status flags.
void done(Writer &out, quint8 token, quint16 status, quint16 command, quint64 count)
{
  out.u8(token);
  out.u16(status);
  out.u16(command);
  out.u64(count);
}

void returnStatus(Writer &out, qint32 status)
{
  out.u8(TokenReturnStatus);
  out.u32(quint32(status));
}

// Returns an empty string on success, otherwise the problem from writeValue(). Collecting the
// token in `body` first means that a value that does not fit leaves `out` untouched. Unlike most
// tokens here, this one has no length field after the token byte.
QString returnValue(Writer &out, int ordinal, const QString &name, const WireType &type, const Value &value)
{
  Writer body;
  body.u16(quint32(ordinal));
  body.bVarchar(name);
  body.u8(0x01);  // output parameter
  body.u32(0);    // user type
  body.u16(0);    // flags
  WireType sendType = type;
  quint32 fixed = 0;
  if (isFixed(type.code, &fixed) && type.code != TypeNull) {
    // Output values may be NULL: answer in the nullable form of the type.
    switch (type.code) {
    case TypeBit: sendType = {TypeBitN, 1, 0, 0}; break;
    case TypeFloat4:
    case TypeFloat8: sendType = {TypeFloatN, fixed, 0, 0}; break;
    case TypeDateTime: sendType = {TypeDateTimeN, 8, 0, 0}; break;
    case TypeDateTime4: sendType = {TypeDateTimeN, 4, 0, 0}; break;
    case TypeMoney:
    case TypeMoney4: sendType = {TypeMoneyN, fixed, 0, 0}; break;
    // The integer types remain. Their fixed size becomes the maximum length, so a bigint is
    // answered as an eight byte TypeIntN.
    default: sendType = {TypeIntN, fixed, 0, 0};
    }
  }
  writeTypeInfo(body, sendType);
  const QString problem = writeValue(body, sendType, value);
  if (!problem.isEmpty())
    return problem;
  out.u8(TokenReturnValue);
  out.bytes(body.data());
  return {};
}

namespace {

// Maps a declared column to its wire type. On failure `problem` is set and the returned type is
// incomplete, so the caller has to look at `problem` before using it.
WireType columnType(const Column &c, const QList<QList<Value>> &rows, int index, QString &problem)
{
  WireType t;
  switch (c.type) {
  case SqlType::NVarChar:
  case SqlType::VarChar: {
    const bool unicode = c.type == SqlType::NVarChar;
    const int limit = unicode ? 4000 : 8000;
    t.code = unicode ? TypeNVarChar : TypeBigVarChar;
    // A negative length asks for the (max) form, a length of 0 for a width taken from the data,
    // and a positive one is used as given.
    if (c.length < 0) {
      t.maxLength = 0xFFFF;
      break;
    }
    int length = c.length;
    if (length == 0) {
      // The width is that of the longest value in the column, but at least 1, so a column without
      // rows or with only NULLs still gets a valid type. Values "ab" and "abcd" give nvarchar(4),
      // announced as 8 bytes. The index check is needed because short rows are reported only
      // later, in resultSet().
      length = 1;
      for (const QList<Value> &row : rows) {
        if (index < row.size() && !row[index].isNull())
          length = std::max<int>(length, int(row[index].toString().size()));
      }
    }
    if (length > limit) {
      problem = QStringLiteral("column %1: length %2 exceeds %3").arg(c.name).arg(length).arg(limit);
      return t;
    }
    t.maxLength = quint32(unicode ? 2 * length : length);
    break;
  }
  case SqlType::Int: t = {TypeIntN, 4, 0, 0}; break;
  case SqlType::BigInt: t = {TypeIntN, 8, 0, 0}; break;
  case SqlType::SmallInt: t = {TypeIntN, 2, 0, 0}; break;
  case SqlType::TinyInt: t = {TypeIntN, 1, 0, 0}; break;
  case SqlType::Bit: t = {TypeBitN, 1, 0, 0}; break;
  case SqlType::DateTime: t = {TypeDateTimeN, 8, 0, 0}; break;
  case SqlType::UniqueIdentifier: t = {TypeGuid, 16, 0, 0}; break;
  case SqlType::Decimal:
    if (c.precision < 1 || c.precision > 38 || c.scale < 0 || c.scale > c.precision) {
      problem = QStringLiteral("column %1: bad decimal(%2,%3)").arg(c.name).arg(c.precision).arg(c.scale);
      return t;
    }
    // The maximum length includes the sign byte: decimal(10,2) has 8 mantissa bytes and is
    // announced with 9.
    t = {TypeDecimalN, quint32(1 + decimalBytes(c.precision)), c.precision, c.scale};
    break;
  }
  return t;
}

} // namespace

// Writes the column description and then the rows, using the types settled for the columns. All of
// it is collected in `w` and copied to `out` only at the end, so a bad value in a late row does
// not leave half a result set in the answer.
QString resultSet(Writer &out, const ResultSet &rs)
{
  const QList<Column> &columns = rs.columns();
  if (columns.isEmpty())
    return QStringLiteral("result set without columns");
  QList<WireType> types;
  Writer w;
  w.u8(TokenColMetadata);
  w.u16(quint32(columns.size()));
  for (int i = 0; i < columns.size(); ++i) {
    QString problem;
    types.append(columnType(columns[i], rs.rows(), i, problem));
    if (!problem.isEmpty())
      return problem;
    w.u32(0);                               // user type
    w.u16(columns[i].nullable ? 0x01 : 0);  // flags
    writeTypeInfo(w, types.last());
    w.bVarchar(columns[i].name);
  }
  int rowNumber = 0;
  for (const QList<Value> &row : rs.rows()) {
    ++rowNumber;
    // Must come before the loop over the values, which uses the row's index for `types` and
    // `columns` too.
    if (row.size() != columns.size())
      return QStringLiteral("row %1 has %2 values for %3 columns").arg(rowNumber).arg(row.size()).arg(columns.size());
    w.u8(TokenRow);
    for (int i = 0; i < row.size(); ++i) {
      // The column was announced as NOT NULL in its flags, but its wire type could still encode
      // NULL, so writeValue() would not catch this.
      if (row[i].isNull() && !columns[i].nullable)
        return QStringLiteral("row %1: NULL in NOT NULL column %2").arg(rowNumber).arg(columns[i].name);
      const QString problem = writeValue(w, types[i], row[i]);
      if (!problem.isEmpty())
        return QStringLiteral("row %1, column %2: %3").arg(rowNumber).arg(columns[i].name, problem);
    }
  }
  out.bytes(w.data());
  return {};
}

} // namespace zemra::tds::tokens
