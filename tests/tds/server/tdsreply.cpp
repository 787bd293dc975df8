// Builders for the test server's replies.
#include "tdsreply.h"

namespace zemra::tds {

namespace {
// Leaves precision, scale and nullable at the defaults of Column: 18, 0 and true. Types without a
// length keep 0.
Column make(const QString &name, SqlType type, int length = 0)
{
  Column c;
  c.name = name;
  c.type = type;
  c.length = length;
  return c;
}
} // namespace

Column Column::nvarchar(const QString &name, int length) { return make(name, SqlType::NVarChar, length); }
Column Column::varchar(const QString &name, int length) { return make(name, SqlType::VarChar, length); }
Column Column::integer(const QString &name) { return make(name, SqlType::Int); }
Column Column::bigint(const QString &name) { return make(name, SqlType::BigInt); }
Column Column::smallint(const QString &name) { return make(name, SqlType::SmallInt); }
Column Column::tinyint(const QString &name) { return make(name, SqlType::TinyInt); }
Column Column::bit(const QString &name) { return make(name, SqlType::Bit); }
Column Column::datetime(const QString &name) { return make(name, SqlType::DateTime); }
Column Column::uniqueidentifier(const QString &name) { return make(name, SqlType::UniqueIdentifier); }

Column Column::decimal(const QString &name, int precision, int scale)
{
  Column c = make(name, SqlType::Decimal);
  c.precision = precision;
  c.scale = scale;
  return c;
}

// Works on a copy, so the column it is called on stays nullable; use the result, as in
// Column::integer("id").notNull().
Column Column::notNull() const
{
  Column c = *this;
  c.nullable = false;
  return c;
}

ResultSet::ResultSet(std::initializer_list<Column> columns) : m_columns(columns) {}

ResultSet &ResultSet::column(const Column &column)
{
  m_columns.append(column);
  return *this;
}

// The number of values is not compared with the columns here; parseResultSet does that itself
// before it calls this.
ResultSet &ResultSet::row(const QList<Value> &values)
{
  m_rows.append(values);
  return *this;
}

// Not explicit, so a ResultSet can be passed wherever a Reply is expected, for example to
// Rule::exact.
Reply::Reply(const ResultSet &rs) { results(rs); }

Reply &Reply::results(const ResultSet &rs)
{
  m_items.append(rs);
  return *this;
}

Reply &Reply::rowCount(qint64 count)
{
  m_items.append(RowCount{count});
  return *this;
}

Reply &Reply::info(int number, const QString &text, int severity, int state)
{
  // Procedure stays empty and line is 1; call message() directly to set either of them.
  return message(false, ServerMessage{number, text, severity, state, {}, 1});
}

Reply &Reply::error(int number, const QString &text, int severity, int state)
{
  return message(true, ServerMessage{number, text, severity, state, {}, 1});
}

Reply &Reply::message(bool isError, const ServerMessage &message)
{
  m_items.append(Message{isError, message});
  return *this;
}

Reply &Reply::delay(std::chrono::milliseconds duration)
{
  m_items.append(Delay{duration});
  return *this;
}

Reply &Reply::returnStatus(int status)
{
  // Kept apart from the ordered items, so its place in a chain of calls does not matter and the
  // last call wins.
  m_returnStatus = status;
  return *this;
}

Reply &Reply::output(const QString &name, const Value &value)
{
  // Position 0 marks an output given by name, while the overload below leaves the name empty
  // instead. Entries are appended without looking for duplicates, so naming a parameter twice
  // keeps both.
  m_outputs.append({name, 0, value});
  return *this;
}

Reply &Reply::output(int position, const Value &value)
{
  m_outputs.append({QString(), position, value});
  return *this;
}

} // namespace zemra::tds
