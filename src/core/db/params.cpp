// Parameter markers of statement texts.
#include "db/params.h"

#include <QDateTime>

namespace zemra::db {

// One left-to-right pass copies the statement and swaps a marker for "?" only outside quoted runs
// and comments, so the names list follows the order of the question marks written. The log line
// runs the same pass again over the statement and pairs names with values by position alone.
// Nothing is kept between calls.
static bool NameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
static bool NameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
           || c == QLatin1Char('$');
}

ParsedParameters ParseParameters(const QString &sql)
{
    ParsedParameters r;
    r.Text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Copies a quoted run that ends at `close`, a doubled `close` staying inside.
    auto copyQuoted = [&](QChar close) {
        // The index stands on the opening character. Copying it first keeps an opening quote from
        // being taken for its own closing one.
        r.Text += sql[i++];
        while (i < n) {
            const QChar c = sql[i++];
            r.Text += c;
            if (c == close) {
                // In 'it''s' the second inner quote is copied here and the run goes on. A run that
                // is not closed takes the rest of the statement.
                if (i < n && sql[i] == close) {
                    r.Text += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        // Past the end this is a null character, which matches no test below, so a final ":" is
        // copied as text.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            copyQuoted(QLatin1Char('\''));
        } else if (c == QLatin1Char('"')) {
            copyQuoted(QLatin1Char('"'));
        } else if (c == QLatin1Char('[')) {
            copyQuoted(QLatin1Char(']'));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n') && sql[i] != QLatin1Char('\r'))
                r.Text += sql[i++];
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Block comments nest.
            int depth = 0;
            while (i < n) {
                if (sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    r.Text += sql.mid(i, 2);
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && i + 1 < n && sql[i + 1] == QLatin1Char('/')) {
                    r.Text += sql.mid(i, 2);
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    r.Text += sql[i++];
                }
            }
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            // Both colons go at once; taken singly, the second one in "a::b" would start a marker.
            r.Text += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && NameStart(next)) {
            qsizetype j = i + 1;
            while (j < n && NameChar(sql[j]))
                ++j;
            // For "a=:Id+1" i is 2 and j stops at 5, so two characters from 3 give "Id" and the
            // walk resumes at "+".
            r.Names << sql.mid(i + 1, j - i - 1);
            r.Text += QLatin1Char('?');
            i = j;
        } else {
            r.Text += c;
            ++i;
        }
    }
    return r;
}

QString ParameterValueText(const QVariant &value)
{
    // Tested before the types, since a null Bool would otherwise read "False".
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return value.toString();
}

QString ParameterLogLine(const QString &sql, const QVariantList &values)
{
    const QStringList names = ParseParameters(sql).Names;
    QString line = QStringLiteral("-- Parameters: ");
    // Names or values beyond the shorter list are left out.
    const qsizetype n = qMin(names.size(), values.size());
    if (n == 0)
        return {};
    for (qsizetype i = 0; i < n; ++i)
        line += QStringLiteral(" :") + names[i] + QStringLiteral("=[") + ParameterValueText(values[i])
                + QStringLiteral("],");
    line.chop(1);
    return line;
}

} // namespace zemra::db
