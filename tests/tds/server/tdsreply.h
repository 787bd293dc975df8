// What the test server sends back for a request: columns, result sets and
// the ordered list of items (result sets, row counts, messages, delays)
// that make one reply.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <variant>

namespace zemra::tds {

// A cell or parameter value. A null QVariant is SQL NULL. Expected kinds:
// text types QString; integer types any integer; bit bool; decimal a
// QString such as "-12.50" (exact) or a number; datetime QDateTime (read
// as wall-clock time, no zone conversion); uniqueidentifier QUuid.
using Value = QVariant;

enum class SqlType {
  NVarChar,
  VarChar,
  Int,
  BigInt,
  SmallInt,
  TinyInt,
  Bit,
  Decimal,
  DateTime,
  UniqueIdentifier,
};

// One result column. For the text types `length` is the declared length
// in characters (0: sized to the longest value, at most 4000 for nvarchar
// and 8000 for varchar).
struct Column {
  QString name;
  SqlType type = SqlType::Int;
  int length = 0;
  int precision = 18;
  int scale = 0;
  bool nullable = true;

  static Column nvarchar(const QString &name, int length = 0);
  static Column varchar(const QString &name, int length = 0);
  static Column integer(const QString &name);
  static Column bigint(const QString &name);
  static Column smallint(const QString &name);
  static Column tinyint(const QString &name);
  static Column bit(const QString &name);
  static Column decimal(const QString &name, int precision, int scale);
  static Column datetime(const QString &name);
  static Column uniqueidentifier(const QString &name);

  // The same column, declared NOT NULL.
  Column notNull() const;
};

class ResultSet {
public:
  ResultSet() = default;
  ResultSet(std::initializer_list<Column> columns);

  ResultSet &column(const Column &column);
  // One value per column, in column order.
  ResultSet &row(const QList<Value> &values);

  const QList<Column> &columns() const { return m_columns; }
  const QList<QList<Value>> &rows() const { return m_rows; }

private:
  QList<Column> m_columns;
  QList<QList<Value>> m_rows;
};

// An INFO or ERROR message as the server sends it.
struct ServerMessage {
  int number = 0;
  QString text;
  int severity = 0;
  int state = 1;
  QString procedure;
  int line = 1;
};

// The items of one answer, sent in the order they were added:
//   results(rs)   a result set and its done token with the row count;
//   rowCount(n)   a done token with a count (what INSERT/UPDATE answer);
//   info(...)     an INFO token (severity 10 or less);
//   error(...)    an ERROR token and a done token with the error bit;
//   delay(ms)     a pause that an attention from the client cuts short.
// An empty reply is a plain DONE. For RPC calls, returnStatus() and
// output() set the RETURNSTATUS and the values of output parameters, by
// declared name ("@P1", "@count") or by 1-based position among the call's
// values (FreeTDS sends the parameters of {call p(?)} without names);
// output parameters not given keep the value the client sent.
class Reply {
public:
  struct RowCount {
    qint64 count = 0;
  };
  struct Delay {
    std::chrono::milliseconds duration{0};
  };
  struct Message {
    bool isError = false;
    ServerMessage message;
  };
  using Item = std::variant<ResultSet, RowCount, Message, Delay>;

  Reply() = default;
  // Shorthand for Reply().results(rs).
  Reply(const ResultSet &rs);

  Reply &results(const ResultSet &rs);
  Reply &rowCount(qint64 count);
  Reply &info(int number, const QString &text, int severity = 0, int state = 1);
  Reply &error(int number, const QString &text, int severity = 16, int state = 1);
  Reply &message(bool isError, const ServerMessage &message);
  Reply &delay(std::chrono::milliseconds duration);
  Reply &returnStatus(int status);
  Reply &output(const QString &name, const Value &value);
  Reply &output(int position, const Value &value);

  const QList<Item> &items() const { return m_items; }
  int status() const { return m_returnStatus; }
  struct Output {
    QString name;      // empty when given by position
    int position = 0;  // 1-based, 0 when given by name
    Value value;
  };
  const QList<Output> &outputs() const { return m_outputs; }

private:
  QList<Item> m_items;
  int m_returnStatus = 0;
  QList<Output> m_outputs;
};

} // namespace zemra::tds
