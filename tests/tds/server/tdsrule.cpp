// Rule matching and the request record's helpers.
#include "tdsrule.h"

namespace zemra::tds {

QString kindName(RequestKind kind)
{
  switch (kind) {
  case RequestKind::Login: return QStringLiteral("login");
  case RequestKind::Batch: return QStringLiteral("batch");
  case RequestKind::Rpc: return QStringLiteral("rpc");
  case RequestKind::TmBegin: return QStringLiteral("tm-begin");
  case RequestKind::TmCommit: return QStringLiteral("tm-commit");
  case RequestKind::TmRollback: return QStringLiteral("tm-rollback");
  case RequestKind::Attention: return QStringLiteral("attention");
  }
  // Reached only for a value outside the enumerators, which gives an empty string.
  return {};
}

Value Request::parameter(const QString &name) const
{
  // The first match wins and case is ignored, so "@p1" finds "@P1". A null result can mean either
  // an absent parameter or one whose value is NULL.
  for (const Parameter &p : parameters) {
    if (p.name.compare(name, Qt::CaseInsensitive) == 0)
      return p.value;
  }
  return {};
}

Rule Rule::exact(const QString &text, const Reply &reply)
{
  Rule r;
  r.m_kind = Kind::Exact;
  r.m_text = text;
  r.m_reply = reply;
  return r;
}

Rule Rule::prefix(const QString &text, const Reply &reply)
{
  Rule r = exact(text, reply);
  r.m_kind = Kind::Prefix;
  return r;
}

Rule Rule::regex(const QString &pattern, const Reply &reply)
{
  Rule r = exact(pattern, reply);
  r.m_kind = Kind::Regex;
  r.m_regex = QRegularExpression(pattern);
  return r;
}

Rule Rule::callback(Callback function)
{
  Rule r;
  r.m_kind = Kind::Callback;
  r.m_callback = std::move(function);
  return r;
}

bool Rule::isValid() const
{
  return m_kind != Kind::Regex || m_regex.isValid();
}

std::optional<Reply> Rule::answer(const Request &request) const
{
  // Logins, transaction requests and attentions are turned away before the switch, so even a
  // callback rule never sees them.
  if (request.kind != RequestKind::Batch && request.kind != RequestKind::Rpc)
    return std::nullopt;
  bool hit = false;
  switch (m_kind) {
  case Kind::Exact: hit = request.text == m_text; break;
  case Kind::Prefix: hit = request.text.startsWith(m_text); break;
  // A pattern that does not compile matches nothing; isValid() is how a caller can tell that from
  // a plain miss.
  case Kind::Regex: hit = m_regex.isValid() && m_regex.match(request.text).hasMatch(); break;
  // A callback's result is returned as it is, bypassing m_reply, and an empty function counts as
  // no match.
  case Kind::Callback: return m_callback ? m_callback(request) : std::nullopt;
  }
  if (!hit)
    return std::nullopt;
  return m_reply;
}

} // namespace zemra::tds
