// The records of an execution log that a command's outcome lists: every
// record that carries an error text or ended in the error state, with its
// kind ("User message", "Programmer message" or "Occurred Error").
#pragma once

#include <QList>
#include <QString>

namespace zemra::db {
class TSQLSaver;
class TSQLSaverRec;
} // namespace zemra::db

namespace zemra::update {

inline const QString Zemra_SomeErrorOccurred = QStringLiteral("Some Error Occurred.");

enum class TZemra_LogMessageKind { UserMessage, ProgrammerMessage, OccurredError };

struct TZemra_LogMessage
{
    TZemra_LogMessageKind Kind = TZemra_LogMessageKind::OccurredError;
    QString Time;
    QString Duration;
    QString Text;    // the error text, empty for a failed record without one
    QString Command; // the record's full rendered text
};

// "User message", "Programmer message", "Occurred Error".
QString LogMessageKindText(TZemra_LogMessageKind AKind);

// True for a record the outcome lists.
bool IsLogMessage(const db::TSQLSaverRec &ARec);
// The kind by the record's command text (without its final line break).
TZemra_LogMessageKind LogMessageKindOf(const db::TSQLSaverRec &ARec);

// The listed records in log order.
QList<TZemra_LogMessage> LogMessages(const db::TSQLSaver &ALog);

// The outcome as one text: AMessage (or "Some Error Occurred." when it is
// empty and something is listed), then, when records are listed, a line of
// 45 hyphens and one line per record: "User message: ", "Programmer message:
// " or "Occurred Error: (TIME) " followed by the error text. Lines are joined
// by CR LF. Empty when there is neither a message nor a record.
QString LogReportText(const QString &AMessage, const db::TSQLSaver &ALog);

} // namespace zemra::update
