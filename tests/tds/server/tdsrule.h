// Rules that script the test server: which request gets which reply.
#pragma once

#include "tdsreply.h"
#include "tdsrequest.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

namespace zemra::tds {

// A rule looks at batches and RPC calls (Request::text: the batch, the
// statement of sp_executesql/sp_prepexec/sp_execute, or the name of a
// procedure called). exact and prefix compare case-sensitively; regex
// searches anywhere in the text (anchor it, or add (?i), as needed).
// A callback rule answers whatever its function returns; it runs on the
// server's session thread and must not block for long.
class Rule {
public:
  using Callback = std::function<std::optional<Reply>(const Request &)>;

  static Rule exact(const QString &text, const Reply &reply);
  static Rule prefix(const QString &text, const Reply &reply);
  static Rule regex(const QString &pattern, const Reply &reply);
  static Rule callback(Callback function);

  // The reply when the rule matches the request, else nothing.
  std::optional<Reply> answer(const Request &request) const;

  bool isValid() const;  // false for a regex that does not compile

private:
  enum class Kind { Exact, Prefix, Regex, Callback };
  Kind m_kind = Kind::Exact;
  QString m_text;
  QRegularExpression m_regex;
  Reply m_reply;
  Callback m_callback;
};

} // namespace zemra::tds
