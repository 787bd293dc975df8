// Listing the error and message records of an execution log.
#include "update/logmessages.h"

#include "db/sqlsaver.h"

namespace zemra::update {

// Turns an execution log into the messages listed for a command's outcome. Each record passes
// through IsLogMessage, which keeps failures and records with an error text, and then
// LogMessageKindOf, which tells user and programmer messages from errors by a marker in the
// command text. LogMessages collects the results in log order, and LogReportText sets them out
// under the caller's message. LogMessageKindText gives the same kinds as words and stands apart
// from that path.
QString LogMessageKindText(TZemra_LogMessageKind AKind)
{
    switch (AKind) {
    case TZemra_LogMessageKind::UserMessage: return QStringLiteral("User message");
    case TZemra_LogMessageKind::ProgrammerMessage: return QStringLiteral("Programmer message");
    case TZemra_LogMessageKind::OccurredError: break;
    }
    return QStringLiteral("Occurred Error");
}

bool IsLogMessage(const db::TSQLSaverRec &ARec)
{
    // A failed statement whose server gave no text is still a failure.
    return !ARec.Error().isEmpty() || ARec.State() == db::srsError;
}

TZemra_LogMessageKind LogMessageKindOf(const db::TSQLSaverRec &ARec)
{
    QString command = ARec.GetTextParts({db::srtpCommand});
    // The line break at the end has to go because the whole text is compared with the marker, not
    // just its start. A text of two characters or fewer becomes empty here and so counts as an
    // occurred error.
    command.chop(2);
    if (command.compare(QLatin1String("-- User Message ..."), Qt::CaseInsensitive) == 0)
        return TZemra_LogMessageKind::UserMessage;
    if (command.compare(QLatin1String("-- Programmer Message ..."), Qt::CaseInsensitive) == 0)
        return TZemra_LogMessageKind::ProgrammerMessage;
    return TZemra_LogMessageKind::OccurredError;
}

QList<TZemra_LogMessage> LogMessages(const db::TSQLSaver &ALog)
{
    QList<TZemra_LogMessage> r;
    for (int i = 0; i < ALog.Count(); ++i) {
        const db::TSQLSaverRec *rec = ALog.Items(i);
        if (!rec || !IsLogMessage(*rec))
            continue;
        TZemra_LogMessage m;
        m.Kind = LogMessageKindOf(*rec);
        m.Time = rec->Time();
        m.Duration = rec->DurationTime();
        m.Text = rec->Error();
        m.Command = rec->Text();
        r << m;
    }
    return r;
}

QString LogReportText(const QString &AMessage, const db::TSQLSaver &ALog)
{
    QStringList lines;
    for (const TZemra_LogMessage &m : LogMessages(ALog)) {
        switch (m.Kind) {
        case TZemra_LogMessageKind::UserMessage: lines << QStringLiteral("User message: ") + m.Text; break;
        case TZemra_LogMessageKind::ProgrammerMessage:
            lines << QStringLiteral("Programmer message: ") + m.Text;
            break;
        case TZemra_LogMessageKind::OccurredError:
            lines << QStringLiteral("Occurred Error: (") + m.Time + QStringLiteral(") ") + m.Text;
            break;
        }
    }
    QString message = AMessage;
    if (!lines.isEmpty()) {
        if (message.isEmpty())
            message = Zemra_SomeErrorOccurred;
        // The prepends work backwards: the hyphens go in first, so the message put in after them
        // ends up above them.
        lines.prepend(QString(45, u'-'));
    }
    if (!message.isEmpty())
        lines.prepend(message);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace zemra::update
