// JSON rules files.
#include "tdsrulesfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace zemra::tds {

namespace {

// Null and missing values become a null Value, which stands for SQL NULL. The number 5 becomes the
// integer 5, and 2.5 stays a double.
Value jsonValue(const QJsonValue &v)
{
  switch (v.type()) {
  case QJsonValue::Null:
  case QJsonValue::Undefined: return {};
  case QJsonValue::Bool: return v.toBool();
  case QJsonValue::Double: {
    const double d = v.toDouble();
    // Whole numbers up to 2^53 - 1 are exact in JSON; larger ones belong in strings.
    if (std::floor(d) == d && std::fabs(d) <= 9007199254740991.0)
      return qint64(d);
    return d;
  }
  // Strings, arrays and objects are left to Qt's own conversion, so a decimal or a large integer
  // written as a string stays text.
  default: return v.toVariant();
  }
}

bool parseResultSet(const QJsonObject &o, ResultSet *rs, QString *error)
{
  const QJsonArray columns = o.value(QLatin1String("columns")).toArray();
  // toArray() gives an empty array for a missing key or a value of another type, so this one test
  // covers those cases too.
  if (columns.isEmpty()) {
    *error = QStringLiteral("a result set needs \"columns\"");
    return false;
  }
  for (const QJsonValue &cv : columns) {
    const QJsonObject co = cv.toObject();
    Column c;
    c.name = co.value(QLatin1String("name")).toString();
    const QString type = co.value(QLatin1String("type")).toString();
    if (!parseColumnType(type, &c)) {
      *error = QStringLiteral("column \"%1\": unknown type \"%2\"").arg(c.name, type);
      return false;
    }
    c.nullable = co.value(QLatin1String("nullable")).toBool(true);
    rs->column(c);
  }
  int n = 0;
  // Missing "rows" is allowed and gives a result set with columns but no rows. Rows are counted
  // from 1 for the error texts.
  for (const QJsonValue &rv : o.value(QLatin1String("rows")).toArray()) {
    ++n;
    if (!rv.isArray()) {
      *error = QStringLiteral("row %1 is not an array").arg(n);
      return false;
    }
    QList<Value> row;
    for (const QJsonValue &v : rv.toArray())
      row.append(jsonValue(v));
    // Every row must be as wide as the column list: two values for three columns in the second row
    // fail with "row 2 has 2 values for 3 columns".
    if (row.size() != columns.size()) {
      *error = QStringLiteral("row %1 has %2 values for %3 columns").arg(n).arg(row.size()).arg(columns.size());
      return false;
    }
    rs->row(row);
  }
  return true;
}

bool parseMessage(const QJsonObject &o, bool isError, Reply *reply, QString *error)
{
  if (!o.contains(QLatin1String("number")) || !o.contains(QLatin1String("text"))) {
    *error = QStringLiteral("a message needs \"number\" and \"text\"");
    return false;
  }
  ServerMessage m;
  m.number = o.value(QLatin1String("number")).toInt();
  m.text = o.value(QLatin1String("text")).toString();
  // An omitted severity depends on the kind of message: 16 for an error, 0 for an info. State and
  // line fall back to 1.
  m.severity = o.value(QLatin1String("severity")).toInt(isError ? 16 : 0);
  m.state = o.value(QLatin1String("state")).toInt(1);
  m.procedure = o.value(QLatin1String("procedure")).toString();
  m.line = o.value(QLatin1String("line")).toInt(1);
  reply->message(isError, m);
  return true;
}

bool parseReply(const QJsonObject &rule, Reply *reply, QString *error)
{
  int n = 0;
  for (const QJsonValue &iv : rule.value(QLatin1String("reply")).toArray()) {
    ++n;
    const QJsonObject item = iv.toObject();
    QString problem;
    bool ok = true;
    // The keys are tried in this order and the first one present decides, so an item with both
    // "results" and "delayMs" gives only the result set.
    if (item.contains(QLatin1String("results"))) {
      ResultSet rs;
      ok = parseResultSet(item.value(QLatin1String("results")).toObject(), &rs, &problem);
      // Added even when parsing failed, but then false is returned below and parseRules drops the
      // whole reply.
      reply->results(rs);
    } else if (item.contains(QLatin1String("rowCount"))) {
      reply->rowCount(qint64(item.value(QLatin1String("rowCount")).toDouble()));
    } else if (item.contains(QLatin1String("error"))) {
      ok = parseMessage(item.value(QLatin1String("error")).toObject(), true, reply, &problem);
    } else if (item.contains(QLatin1String("info"))) {
      ok = parseMessage(item.value(QLatin1String("info")).toObject(), false, reply, &problem);
    } else if (item.contains(QLatin1String("delayMs"))) {
      reply->delay(std::chrono::milliseconds(item.value(QLatin1String("delayMs")).toInt()));
    } else {
      ok = false;
      problem = QStringLiteral("expected results, rowCount, error, info or delayMs");
    }
    if (!ok) {
      *error = QStringLiteral("reply item %1: %2").arg(n).arg(problem);
      return false;
    }
  }
  if (rule.contains(QLatin1String("returnStatus")))
    reply->returnStatus(rule.value(QLatin1String("returnStatus")).toInt());
  const QJsonObject outputs = rule.value(QLatin1String("outputs")).toObject();
  // A key that reads as an integer is a position, and other keys are names: "2" sets the second
  // output, "@count" the one with that name.
  for (auto it = outputs.begin(); it != outputs.end(); ++it) {
    bool isPosition = false;
    const int position = it.key().toInt(&isPosition);
    if (isPosition)
      reply->output(position, jsonValue(it.value()));
    else
      reply->output(it.key(), jsonValue(it.value()));
  }
  return true;
}

} // namespace

// Accepts a type name with an optional size and scale, in either case and with spaces between the
// parts. The column may already be changed when this returns false, so use it only on true.
bool parseColumnType(const QString &text, Column *column)
{
  // For "decimal(10, 2)" the captures are decimal, 10 and 2; for "nvarchar(max)" they are
  // nvarchar, max and nothing.
  static const QRegularExpression re(
      QStringLiteral("^\\s*([a-z]+)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch())
    return false;
  const QString name = m.captured(1).toLower();
  const QString size = m.captured(2).toLower();
  const bool hasSize = !size.isEmpty();
  const bool hasScale = !m.captured(3).isEmpty();
  if (name == QLatin1String("nvarchar") || name == QLatin1String("varchar")) {
    if (hasScale)
      return false;
    column->type = name == QLatin1String("nvarchar") ? SqlType::NVarChar : SqlType::VarChar;
    // "varchar" gives 0, "varchar(max)" gives -1 and "varchar(20)" gives 20.
    column->length = !hasSize ? 0 : size == QLatin1String("max") ? -1 : size.toInt();
    return true;
  }
  if (name == QLatin1String("decimal") || name == QLatin1String("numeric")) {
    if (size == QLatin1String("max"))
      return false;
    column->type = SqlType::Decimal;
    column->precision = hasSize ? size.toInt() : 18;
    column->scale = hasScale ? m.captured(3).toInt() : 0;
    // The scale may equal the precision but not exceed it: decimal(5,5) passes, decimal(5,6) and
    // decimal(39) fail.
    return column->precision >= 1 && column->precision <= 38 && column->scale <= column->precision;
  }
  // The remaining types take no size, so "int(4)" is refused.
  if (hasSize)
    return false;
  static const std::pair<const char *, SqlType> plain[] = {
      {"int", SqlType::Int},           {"bigint", SqlType::BigInt},     {"smallint", SqlType::SmallInt},
      {"tinyint", SqlType::TinyInt},   {"bit", SqlType::Bit},           {"datetime", SqlType::DateTime},
      {"uniqueidentifier", SqlType::UniqueIdentifier}};
  for (const auto &[n, t] : plain) {
    if (name == QLatin1String(n)) {
      column->type = t;
      return true;
    }
  }
  return false;
}

// All or nothing: rules are gathered in a local list and appended to the caller's only after the
// last one has parsed, so an error leaves the caller's list as it was.
bool parseRules(const QByteArray &json, QList<Rule> *rules, QString *error)
{
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (doc.isNull()) {
    *error = QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    return false;
  }
  if (!doc.object().value(QLatin1String("rules")).isArray()) {
    *error = QStringLiteral("expected an object with a \"rules\" array");
    return false;
  }
  QList<Rule> out;
  int n = 0;
  for (const QJsonValue &rv : doc.object().value(QLatin1String("rules")).toArray()) {
    ++n;
    const QJsonObject o = rv.toObject();
    Reply reply;
    QString problem;
    // The reply is parsed before the match key is looked at, so a rule with faults in both reports
    // the reply first.
    if (!parseReply(o, &reply, &problem)) {
      *error = QStringLiteral("rule %1: %2").arg(n).arg(problem);
      return false;
    }
    // If a rule has several match keys, "exact" wins over "prefix", and "prefix" over "regex".
    // Callback rules cannot come from a file.
    if (o.contains(QLatin1String("exact"))) {
      out.append(Rule::exact(o.value(QLatin1String("exact")).toString(), reply));
    } else if (o.contains(QLatin1String("prefix"))) {
      out.append(Rule::prefix(o.value(QLatin1String("prefix")).toString(), reply));
    } else if (o.contains(QLatin1String("regex"))) {
      const QString pattern = o.value(QLatin1String("regex")).toString();
      // Compiled here only to check the pattern and get its error text; Rule::regex compiles it
      // again for matching.
      const QRegularExpression re(pattern);
      if (!re.isValid()) {
        *error = QStringLiteral("rule %1: bad regular expression: %2").arg(n).arg(re.errorString());
        return false;
      }
      out.append(Rule::regex(pattern, reply));
    } else {
      *error = QStringLiteral("rule %1: needs \"exact\", \"prefix\" or \"regex\"").arg(n);
      return false;
    }
  }
  rules->append(out);
  return true;
}

bool loadRulesFile(const QString &path, QList<Rule> *rules, QString *error)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    return false;
  }
  QString problem;
  // Each level puts its own place in front of the error, so the text can read "path: rule 2: reply
  // item 1: row 3 is not an array".
  if (!parseRules(f.readAll(), rules, &problem)) {
    *error = QStringLiteral("%1: %2").arg(path, problem);
    return false;
  }
  return true;
}

} // namespace zemra::tds
