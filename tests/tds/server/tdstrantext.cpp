// A small T-SQL scanner that finds the transaction statements of a batch.
#include "tdstrantext.h"

#include <QSet>

#include <optional>

namespace zemra::tds {

namespace {

// Works out how many transactions a batch leaves open from its text alone, without parsing T-SQL
// as a whole. tokenize makes a flat list in which comments vanish and quoted text leaves only an
// empty placeholder, so a word inside them cannot pass for a statement. Scanner walks that list
// from left to right, moves m_count at the transaction statements and appends the matching
// TranChange to the caller's list. Conditions are judged against m_count as it stands at that
// point of the walk, so statements must be handled in text order.
struct Token {
  enum Kind { Word, Number, Symbol, Other } kind;
  QString text;  // words upper-cased
};

QList<Token> tokenize(const QString &sql)
{
  QList<Token> out;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  const auto isWordStart = [](QChar c) { return c.isLetter() || c == '_' || c == '@' || c == '#'; };
  const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '@' || c == '#' || c == '$'; };
  while (i < n) {
    const QChar c = sql[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n')
        ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      int depth = 0;
      while (i < n) {
        if (sql[i] == '/' && i + 1 < n && sql[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (sql[i] == '*' && i + 1 < n && sql[i + 1] == '/') {
          i += 2;
          if (--depth == 0)
            break;
        } else {
          ++i;
        }
      }
    } else if (c == '\'' || c == '"' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      ++i;
      while (i < n) {
        if (sql[i] == close) {
          if (i + 1 < n && sql[i + 1] == close) {
            i += 2;  // doubled quote inside
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      // The token carries no text, so [COMMIT] or 'COMMIT' matches no keyword, yet it still keeps
      // its neighbours apart.
      out.append(Token{Token::Other, {}});
    } else if (isWordStart(c)) {
      const qsizetype start = i;
      while (i < n && isWordChar(sql[i]))
        ++i;
      out.append(Token{Token::Word, sql.mid(start, i - start).toUpper()});
    } else if (c.isDigit()) {
      const qsizetype start = i;
      // Dots are taken in, so 1.5 stays one token; toInt in condition then fails on it and the
      // condition counts as unreadable.
      while (i < n && (sql[i].isDigit() || sql[i] == '.'))
        ++i;
      out.append(Token{Token::Number, sql.mid(start, i - start)});
    } else {
      QString sym(c);
      if (i + 1 < n) {
        const QString two = sql.mid(i, 2);
        if (two == "<>" || two == "!=" || two == ">=" || two == "<=")
          sym = two;
      }
      i += sym.size();
      out.append(Token{Token::Symbol, sym});
    }
  }
  return out;
}

class Scanner {
public:
  Scanner(QList<Token> tokens, int count, QList<TranChange> *changes)
      : m_t(std::move(tokens)), m_count(count), m_changes(changes) {}

  int run()
  {
    scan(0, m_t.size());
    return m_count;
  }

private:
  bool word(qsizetype i, const char *w) const
  {
    // An index past the end gives false, which lets callers look ahead without checking the size
    // first.
    return i < m_t.size() && m_t[i].kind == Token::Word && m_t[i].text == QLatin1String(w);
  }
  bool symbol(qsizetype i, const char *s) const
  {
    return i < m_t.size() && m_t[i].kind == Token::Symbol && m_t[i].text == QLatin1String(s);
  }
  bool tranWord(qsizetype i) const { return word(i, "TRAN") || word(i, "TRANSACTION"); }

  // Index after BEGIN [DISTRIBUTED] TRAN at i, or -1.
  qsizetype beginTran(qsizetype i) const
  {
    if (!word(i, "BEGIN"))
      return -1;
    if (tranWord(i + 1))
      return i + 2;
    if (word(i + 1, "DISTRIBUTED") && tranWord(i + 2))
      return i + 3;
    return -1;
  }

  // A BEGIN that is closed by END. The transaction, dialog and conversation forms have no such
  // END, and counting them would upset the depth in statementEnd.
  bool blockBegin(qsizetype i) const
  {
    return word(i, "BEGIN") && beginTran(i) < 0 && !word(i + 1, "DIALOG") && !word(i + 1, "CONVERSATION");
  }

  // A condition this scanner can evaluate: [(] @@TRANCOUNT|@@ERROR op number [)].
  std::optional<bool> condition(qsizetype i, qsizetype &end) const
  {
    qsizetype j = i;
    const bool paren = symbol(j, "(");
    if (paren)
      ++j;
    int left = 0;
    if (word(j, "@@TRANCOUNT"))
      left = m_count;
    else if (word(j, "@@ERROR"))
      left = 0;
    else
      return std::nullopt;
    ++j;
    if (j >= m_t.size() || m_t[j].kind != Token::Symbol)
      return std::nullopt;
    const QString op = m_t[j].text;
    ++j;
    if (j >= m_t.size() || m_t[j].kind != Token::Number)
      return std::nullopt;
    bool ok = false;
    const int right = m_t[j].text.toInt(&ok);
    if (!ok)
      return std::nullopt;
    ++j;
    if (paren) {
      if (!symbol(j, ")"))
        return std::nullopt;
      ++j;
    }
    // With m_count at 1, "(@@TRANCOUNT > 0)" gives true and end is the index after the closing
    // parenthesis. Callers use end only when a value comes back.
    end = j;
    if (op == "=")
      return left == right;
    if (op == "<>" || op == "!=")
      return left != right;
    if (op == ">")
      return left > right;
    if (op == "<")
      return left < right;
    if (op == ">=")
      return left >= right;
    if (op == "<=")
      return left <= right;
    return std::nullopt;
  }

  // End of the statement an IF controls when that statement matters here
  // (a transaction statement, a BEGIN ... END block or a nested IF).
  qsizetype statementEnd(qsizetype i) const
  {
    if (const qsizetype e = beginTran(i); e >= 0)
      return e;
    if (word(i, "COMMIT") || word(i, "ROLLBACK"))
      return tranWord(i + 1) || word(i + 1, "WORK") ? i + 2 : i + 1;
    if (blockBegin(i)) {
      int depth = 0;
      for (qsizetype j = i; j < m_t.size(); ++j) {
        // CASE is closed by END too; left uncounted, its END would be taken for the end of the
        // block.
        if (blockBegin(j) || word(j, "CASE"))
          ++depth;
        else if (word(j, "END") && --depth == 0)
          return j + 1;
      }
      return m_t.size();
    }
    if (word(i, "IF")) {
      qsizetype condEnd = 0;
      if (!condition(i + 1, condEnd))
        return i + 1;
      qsizetype e = statementEnd(condEnd);
      // An ELSE belongs to the nearest IF, so a nested IF claims it here before the outer one
      // looks.
      if (word(e, "ELSE"))
        e = statementEnd(e + 1);
      return e;
    }
    return i;
  }

  // Handles the tokens from `from` up to but not including `to`, calling itself for the branch of
  // an IF that is taken. Only the loop is bound by `to`; look-ahead may read beyond it, as for the
  // name after ROLLBACK TRAN.
  void scan(qsizetype from, qsizetype to)
  {
    qsizetype i = from;
    while (i < to) {
      if (word(i, "IF")) {
        qsizetype condEnd = 0;
        const std::optional<bool> cond = condition(i + 1, condEnd);
        if (!cond) {
          // Only the word IF is passed over, so the statements of both branches are then scanned
          // as ordinary text.
          ++i;
          continue;
        }
        const qsizetype thenEnd = std::min(statementEnd(condEnd), to);
        if (*cond)
          scan(condEnd, thenEnd);
        i = thenEnd;
        if (word(i, "ELSE")) {
          const qsizetype elseEnd = std::min(statementEnd(i + 1), to);
          if (!*cond)
            scan(i + 1, elseEnd);
          // elseEnd is capped at `to`; the max makes sure that the walk moves past the ELSE even
          // then.
          i = std::max(elseEnd, i + 1);
        }
        continue;
      }
      if (const qsizetype e = beginTran(i); e >= 0) {
        // Only the outermost BEGIN and COMMIT are reported: from 0, BEGIN TRAN twice and COMMIT
        // twice gives Began, Committed and a count of 0.
        if (m_count++ == 0)
          m_changes->append(TranChange::Began);
        i = e;
        continue;
      }
      // SAVE TRAN name marks a savepoint; ROLLBACK TRAN of that name goes
      // back to it and leaves the transaction open.
      if (word(i, "SAVE") && tranWord(i + 1) && i + 2 < m_t.size() && m_t[i + 2].kind == Token::Word) {
        m_savepoints.insert(m_t[i + 2].text);
        i += 3;
        continue;
      }
      // Names were upper-cased by tokenize, so case does not matter here. A name not saved earlier
      // in the same batch falls through to the full ROLLBACK below.
      if (word(i, "ROLLBACK") && tranWord(i + 1) && i + 2 < m_t.size() && m_t[i + 2].kind == Token::Word
          && m_savepoints.contains(m_t[i + 2].text) && m_count > 0) {
        i += 3;
        continue;
      }
      if (word(i, "COMMIT")) {
        if (m_count == 0)
          m_changes->append(TranChange::CommitWithoutBegin);
        else if (--m_count == 0)
          m_changes->append(TranChange::Committed);
      } else if (word(i, "ROLLBACK")) {
        if (m_count == 0)
          m_changes->append(TranChange::RollbackWithoutBegin);
        else
          m_changes->append(TranChange::RolledBack);
        // A full ROLLBACK ends all nesting levels at once, so a count of 3 also drops straight to
        // 0.
        m_count = 0;
      }
      ++i;
    }
  }

  QList<Token> m_t;
  QSet<QString> m_savepoints;
  int m_count;
  QList<TranChange> *m_changes;
};

} // namespace

int applyTransactionText(const QString &sql, int tranCount, QList<TranChange> *changes)
{
  // Stands in for a null `changes`, so that Scanner can append without testing the pointer.
  QList<TranChange> ignored;
  return Scanner(tokenize(sql), tranCount, changes ? changes : &ignored).run();
}

} // namespace zemra::tds
