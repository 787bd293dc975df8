/*
 * Parses a one-comparison filter text and compares two values for it. parse() trims both sides and
 * gives each to parseOperand(), which tries quoted text, then an integer, then a field name. One
 * side that fits none of these makes parse() return null.
 */
#include "viewer/rowfilter.h"

namespace zemra::viewer {

bool RowFilter::parseOperand(const QString &s, Operand &o)
{
    if (s.isEmpty())
        return false;
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
        QString inner = s.mid(1, s.size() - 2);
        // Name = 'it''s' gives the literal it's, while 'a'b' is refused.
        if (inner.contains(QLatin1String("''")) || !inner.contains(QLatin1Char('\''))) {
            o.Literal = inner.replace(QLatin1String("''"), QLatin1String("'"));
            return true;
        }
        return false;
    }
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    if (ok) {
        o.Literal = n;
        return true;
    }
    for (QChar ch : s)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('_'))
            return false;
    o.IsField = true;
    o.FieldName = s;
    return true;
}

std::shared_ptr<RowFilter> RowFilter::parse(const QString &text)
{
    // The first equals sign splits the text, so Code = 'a=b' keeps the second one in its literal.
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return nullptr;
    auto f = std::make_shared<RowFilter>();
    if (!parseOperand(text.left(eq).trimmed(), f->Left) || !parseOperand(text.mid(eq + 1).trimmed(), f->Right))
        return nullptr;
    return f;
}

bool RowFilter::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return false;
    bool ok1 = false, ok2 = false;
    const qint64 x = a.toLongLong(&ok1), y = b.toLongLong(&ok2);
    // The texts '007' and '7' are equal here, both reading as 7.
    if (ok1 && ok2)
        return x == y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace zemra::viewer
