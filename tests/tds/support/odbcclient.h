// A small client over the raw unixODBC API for tests that talk to the TDS
// test server through the FreeTDS driver: connect, bind parameters, run
// statements and read every result set as text.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <deque>

namespace zemra::tdstest {

struct OdbcDiag {
  QString state;
  int native = 0;
  QString text;
};

struct OdbcColumn {
  QString name;
  int sqlType = 0;     // SQLDescribeCol's data type
  qulonglong size = 0; // column size
  int digits = 0;
  int nullable = 0;
};

struct OdbcResult {
  QList<OdbcColumn> columns;
  QList<QList<QVariant>> rows;  // every value as QString, NULL as a null QVariant
  qint64 rowCount = -1;         // SQLRowCount
};

// Every diagnostic record of a handle.
QList<OdbcDiag> odbcDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

class OdbcConnection {
public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection &) = delete;
  OdbcConnection &operator=(const OdbcConnection &) = delete;

  SQLRETURN connect(const QString &connectionString);
  SQLRETURN setAutocommit(bool on);
  SQLRETURN endTransaction(bool commit);
  QList<OdbcDiag> diagnostics() const { return odbcDiagnostics(SQL_HANDLE_DBC, m_dbc); }
  SQLHDBC handle() const { return m_dbc; }

private:
  SQLHENV m_env = SQL_NULL_HENV;
  SQLHDBC m_dbc = SQL_NULL_HDBC;
  bool m_connected = false;
};

class OdbcStatement {
public:
  explicit OdbcStatement(const OdbcConnection &connection);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement &) = delete;
  OdbcStatement &operator=(const OdbcStatement &) = delete;

  SQLRETURN execDirect(const QString &sql);
  SQLRETURN prepare(const QString &sql);
  SQLRETURN execute();
  SQLRETURN cancel() { return SQLCancel(m_stmt); }
  SQLRETURN close() { return SQLFreeStmt(m_stmt, SQL_CLOSE); }

  // Input parameters; the buffers live as long as the statement.
  // A null QVariant binds NULL.
  SQLRETURN bindWText(int number, const QVariant &value, SQLULEN columnSize = 0);
  SQLRETURN bindText(int number, const QVariant &value, SQLULEN columnSize = 0);  // SQL_C_CHAR, UTF-8 -> SQL_VARCHAR
  SQLRETURN bindInt(int number, const QVariant &value);
  // Changes the value in the buffer bound last for `number` by bindInt(),
  // without binding again.
  void setInt(int number, int value);
  SQLRETURN bindBit(int number, const QVariant &value);
  // Any input parameter: `data` is the C value's bytes (for SQL_C_CHAR the
  // text without terminator).
  SQLRETURN bind(int number, SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits,
                 const QByteArray &data, bool isNull = false);
  // An input/output SQL_INTEGER parameter; its value is read by outputInt().
  SQLRETURN bindIntOutput(int number, int initial);
  QVariant outputInt(int number) const;

  // Every result set from the current one on: rows (all columns fetched
  // as SQL_C_WCHAR text), SQLRowCount, then SQLMoreResults until
  // SQL_NO_DATA. `lastRc` gets the first failing return code, else SQL_NO_DATA.
  QList<OdbcResult> readAll(SQLRETURN *lastRc = nullptr);

  QList<OdbcDiag> diagnostics() const { return odbcDiagnostics(SQL_HANDLE_STMT, m_stmt); }
  SQLHSTMT handle() const { return m_stmt; }

private:
  struct Bound {
    int number = 0;
    QByteArray data;
    SQLLEN indicator = 0;
  };
  Bound &buffer(int number, const QByteArray &data, bool isNull);
  SQLHSTMT m_stmt = SQL_NULL_HSTMT;
  std::deque<Bound> m_bound;  // stable addresses for the driver
};

} // namespace zemra::tdstest
