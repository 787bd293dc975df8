// Quoting of names and literals for generated SQL.
#include "db/sqltext.h"

namespace zemra::sql {

QString BracketName(const QString &name)
{
    QString r;
    r.reserve(name.size() + 2);
    r += QLatin1Char('[');
    for (QChar c : name) {
        r += c;
        if (c == QLatin1Char(']'))
            r += c;
    }
    r += QLatin1Char(']');
    return r;
}

static QString quoted(const QString &text, const char *prefix)
{
    QString r = QLatin1String(prefix);
    r.reserve(text.size() + 3);
    r += QLatin1Char('\'');
    for (QChar c : text) {
        r += c;
        if (c == QLatin1Char('\''))
            r += c;
    }
    r += QLatin1Char('\'');
    return r;
}

QString QuotedLiteral(const QString &text) { return quoted(text, ""); }
QString QuotedNLiteral(const QString &text) { return quoted(text, "N"); }

bool IsRegularIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    auto first = [](QChar c) {
        return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
    };
    if (!first(name.front()))
        return false;
    for (QChar c : name)
        if (!(first(c) || c.isDigit() || c == QLatin1Char('$')))
            return false;
    return true;
}

QString BareOrBracketed(const QString &name)
{
    return IsRegularIdentifier(name) ? name : BracketName(name);
}

} // namespace zemra::sql
