// Raw unixODBC calls for the TDS server tests.
#include "odbcclient.h"

#include <cstring>

namespace zemra::tdstest {

namespace {

// Wraps ODBC handles, parameter binding and result reading, and leaves judging the return codes to
// the caller. Text crosses as UTF-16: wide adds the terminator that SQL_NTS relies on, and
// fromWide copies a counted run back. An OdbcConnection has to be connected before an
// OdbcStatement is made on it, and has to outlive that statement. Bound values live in m_bound,
// because the driver keeps their addresses from the bind call until execution; readAll then drains
// the results.
QByteArray wide(const QString &s)
{
  static_assert(sizeof(SQLWCHAR) == 2, "unixODBC's SQLWCHAR is UTF-16");
  QByteArray b(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
  b.append(2, '\0');
  return b;
}

SQLWCHAR *wptr(QByteArray &b) { return reinterpret_cast<SQLWCHAR *>(b.data()); }

QString fromWide(const SQLWCHAR *p, qsizetype chars)
{
  return QString(reinterpret_cast<const QChar *>(p), chars);
}

} // namespace

QList<OdbcDiag> odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
  QList<OdbcDiag> out;
  // Diagnostic records are numbered from 1, and the call stops succeeding once there are no more.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[2048];
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
    if (!SQL_SUCCEEDED(rc))
      break;
    // For a cut message, length reports the full text, so it is limited to the 2047 units that fit
    // before the terminator. The state is always five characters.
    out.append({fromWide(state, 5), int(native), fromWide(text, std::min<qsizetype>(length, std::size(text) - 1))});
  }
  return out;
}

OdbcConnection::OdbcConnection()
{
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
  // The version has to be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
  // Bounded waits if the server never answers.
  SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), 0);
}

OdbcConnection::~OdbcConnection()
{
  // A connection must be closed before its handle is freed, and that handle must go before the
  // environment it came from.
  if (m_connected)
    SQLDisconnect(m_dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

SQLRETURN OdbcConnection::connect(const QString &connectionString)
{
  QByteArray in = wide(connectionString);
  SQLWCHAR out[1024];
  SQLSMALLINT outLength = 0;
  // The completed connection string in `out` is not used. SQL_DRIVER_NOPROMPT makes missing
  // details an error rather than a dialog, which would hang an unattended test.
  const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, wptr(in), SQL_NTS, out, SQLSMALLINT(std::size(out)),
                                         &outLength, SQL_DRIVER_NOPROMPT);
  m_connected = SQL_SUCCEEDED(rc);
  return rc;
}

// With autocommit off, the work stays in an open transaction until endTransaction is called.
SQLRETURN OdbcConnection::setAutocommit(bool on)
{
  return SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                           reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
}

SQLRETURN OdbcConnection::endTransaction(bool commit)
{
  return SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
}

OdbcStatement::OdbcStatement(const OdbcConnection &connection)
{
  SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &m_stmt);
}

OdbcStatement::~OdbcStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

SQLRETURN OdbcStatement::execDirect(const QString &sql)
{
  QByteArray text = wide(sql);
  return SQLExecDirectW(m_stmt, wptr(text), SQL_NTS);
}

SQLRETURN OdbcStatement::prepare(const QString &sql)
{
  QByteArray text = wide(sql);
  return SQLPrepareW(m_stmt, wptr(text), SQL_NTS);
}

// The driver reads the bound buffers during this call, so a prepared statement can run again with
// new values after setInt.
SQLRETURN OdbcStatement::execute() { return SQLExecute(m_stmt); }

// Stores a parameter's value and indicator for the driver to point at. Elements of m_bound must
// therefore keep their addresses when more are added. The indicator starts as the length in bytes,
// or SQL_NULL_DATA.
OdbcStatement::Bound &OdbcStatement::buffer(int number, const QByteArray &data, bool isNull)
{
  m_bound.push_back({number, data, isNull ? SQLLEN(SQL_NULL_DATA) : SQLLEN(data.size())});
  return m_bound.back();
}

SQLRETURN OdbcStatement::bindWText(int number, const QVariant &value, SQLULEN columnSize)
{
  const QString s = value.toString();
  // "abc" gives a buffer and an indicator of 6 bytes but a column size of 3 characters. An empty
  // or null value gets column size 1, not 0, unless the caller passes one.
  Bound &b = buffer(number, QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2), value.isNull());
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                          columnSize ? columnSize : std::max<SQLULEN>(1, s.size()), 0, b.data.data(), b.data.size(),
                          &b.indicator);
}

SQLRETURN OdbcStatement::bindText(int number, const QVariant &value, SQLULEN columnSize)
{
  const QByteArray s = value.toString().toUtf8();
  Bound &b = buffer(number, s, value.isNull());
  // The size counts UTF-8 bytes here, so a lone "é" gives 2. The non-const data() also detaches
  // the stored array from `s`, leaving the driver a buffer of its own.
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                          columnSize ? columnSize : std::max<SQLULEN>(1, s.size()), 0, b.data.data(), b.data.size(),
                          &b.indicator);
}

SQLRETURN OdbcStatement::bindInt(int number, const QVariant &value)
{
  const SQLINTEGER v = value.toInt();
  Bound &b = buffer(number, QByteArray(reinterpret_cast<const char *>(&v), sizeof v), value.isNull());
  // The length in an indicator has no meaning for a fixed-size C type; only SQL_NULL_DATA matters.
  b.indicator = value.isNull() ? SQL_NULL_DATA : 0;
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                          b.data.data(), 0, &b.indicator);
}

void OdbcStatement::setInt(int number, int value)
{
  // Searched from the back, so the latest binding of a number is the one changed. The bytes are
  // overwritten in place, which keeps the address the driver holds; resetting the indicator also
  // turns an earlier null into a value. Without a match nothing happens.
  for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it) {
    if (it->number == number && it->data.size() == sizeof(SQLINTEGER)) {
      const SQLINTEGER v = value;
      std::memcpy(it->data.data(), &v, sizeof v);
      it->indicator = 0;
      return;
    }
  }
}

SQLRETURN OdbcStatement::bindBit(int number, const QVariant &value)
{
  const unsigned char v = value.toBool() ? 1 : 0;
  Bound &b = buffer(number, QByteArray(reinterpret_cast<const char *>(&v), 1), value.isNull());
  b.indicator = value.isNull() ? SQL_NULL_DATA : 0;
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 0, 0, b.data.data(),
                          0, &b.indicator);
}

// The general form for other types: data must already have the memory layout of cType, as its
// bytes are handed over unchanged.
SQLRETURN OdbcStatement::bind(int number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize,
                               SQLSMALLINT digits, const QByteArray &data, bool isNull)
{
  Bound &b = buffer(number, data, isNull);
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT, cType, sqlType, columnSize, digits,
                          b.data.data(), b.data.size(), &b.indicator);
}

SQLRETURN OdbcStatement::bindIntOutput(int number, int initial)
{
  const SQLINTEGER v = initial;
  Bound &b = buffer(number, QByteArray(reinterpret_cast<const char *>(&v), sizeof v), false);
  b.indicator = 0;
  // The driver reads the initial value from this buffer and later writes the result and its
  // indicator to the same place, where outputInt finds them.
  return SQLBindParameter(m_stmt, SQLUSMALLINT(number), SQL_PARAM_INPUT_OUTPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                          b.data.data(), 0, &b.indicator);
}

// Call it after readAll, as the driver may fill output values only once all results are consumed.
// A NULL and a number that was never bound both give a null QVariant.
QVariant OdbcStatement::outputInt(int number) const
{
  for (const Bound &b : m_bound) {
    if (b.number == number) {
      if (b.indicator == SQL_NULL_DATA)
        return {};
      SQLINTEGER v;
      std::memcpy(&v, b.data.constData(), sizeof v);
      return int(v);
    }
  }
  return {};
}

QList<OdbcResult> OdbcStatement::readAll(SQLRETURN *lastRc)
{
  QList<OdbcResult> results;
  SQLRETURN rc = SQL_SUCCESS;
  for (;;) {
    OdbcResult result;
    SQLSMALLINT count = 0;
    // A statement without a result set has 0 columns; it still yields an entry, with its row count
    // and no rows.
    rc = SQLNumResultCols(m_stmt, &count);
    if (!SQL_SUCCEEDED(rc))
      break;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
      SQLWCHAR name[256];
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits, &nullable);
      result.columns.append({fromWide(name, nameLength), type, size, digits, nullable});
    }
    while (count > 0) {
      rc = SQLFetch(m_stmt);
      if (rc == SQL_NO_DATA)
        break;
      if (!SQL_SUCCEEDED(rc))
        break;
      QList<QVariant> row;
      for (SQLUSMALLINT i = 1; i <= count; ++i) {
        QString value;
        bool isNull = false;
        for (;;) {
          SQLWCHAR buf[1024];
          SQLLEN indicator = 0;
          const SQLRETURN g = SQLGetData(m_stmt, i, SQL_C_WCHAR, buf, sizeof buf, &indicator);
          if (g == SQL_NO_DATA || !SQL_SUCCEEDED(g))
            break;
          if (indicator == SQL_NULL_DATA) {
            isNull = true;
            break;
          }
          const qsizetype room = qsizetype(std::size(buf)) - 1;
          // The indicator is the number of bytes left before this call, and a buffer holds 1023
          // units plus the terminator. A text of 3000 units reports 6000, 3954 and 1908 bytes, and
          // 1023, 1023 and 954 units are taken. SQL_NO_TOTAL means that the driver does not know
          // the length, so a full buffer is assumed.
          const qsizetype got = indicator == SQL_NO_TOTAL || indicator / 2 > room ? room : indicator / 2;
          value += fromWide(buf, got);
          if (g == SQL_SUCCESS)
            break;
        }
        row.append(isNull ? QVariant() : QVariant(value));
      }
      result.rows.append(row);
    }
    // A failed fetch ends the reading, and the rows already read from this result set are not
    // returned. SQL_NO_DATA is the normal end of the rows.
    if (count > 0 && rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
      break;
    SQLLEN rows = -1;
    SQLRowCount(m_stmt, &rows);
    result.rowCount = rows;
    results.append(result);
    rc = SQLMoreResults(m_stmt);
    if (!SQL_SUCCEEDED(rc))
      break;
  }
  // SQL_NO_DATA here means that everything was read; an error code belongs to the step that
  // stopped the loop, and odbcDiagnostics on the statement handle can explain it.
  if (lastRc)
    *lastRc = rc;
  return results;
}

} // namespace zemra::tdstest
