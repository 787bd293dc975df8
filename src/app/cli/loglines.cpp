// The listed records of an execution log as lines for standard error.
#include "loglines.h"

#include "update/logmessages.h"

namespace zemra::cli {

namespace {

// Turns each record that LogMessages picks from an execution log into one entry with its kind,
// time, duration and text, using the first non-blank line of the command when a record has no
// text.
QString firstLine(const QString &AText)
{
    for (QStringView line : QStringView(AText).split(u'\n')) {
        const QString l = line.trimmed().toString();
        if (!l.isEmpty())
            return l;
    }
    return QString();
}

} // namespace

QString LogLines(const db::TSQLSaver &ALog)
{
    QString r;
    for (const update::TZemra_LogMessage &m : update::LogMessages(ALog)) {
        QString text = m.Text;
        if (text.isEmpty())
            text = QStringLiteral("(no error text) ") + firstLine(m.Command);
        // Pairs go first, or one CR LF would count as two breaks. "a\r\nb" ends up as a, a line
        // feed, four blanks and b, which sets continuation lines apart from new entries.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
        text.replace(QLatin1String("\n"), QLatin1String("\n    "));
        r += update::LogMessageKindText(m.Kind) + QLatin1String(" (Time: ") + m.Time + QLatin1String(", Duration: ")
             + m.Duration + QLatin1String("): ") + text + u'\n';
    }
    return r;
}

} // namespace zemra::cli
