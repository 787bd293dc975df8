// The result window's messages as an Excel workbook (.xlsx): one sheet,
// a header row and one row per message, every cell a string cell.
#pragma once

#include "update/logmessages.h"

#include <QList>
#include <QString>

namespace zemra::ui {

// The longest text an Excel cell holds; longer texts are cut and end in
// Zemra_CellCut.
inline constexpr int Zemra_CellMaxLength = 32767;
inline const QString Zemra_CellCut = QStringLiteral(" ...[cut]");

// The column captions, in order: Type, Time, Duration, Text, Command.
QStringList MessagesWorkbookColumns();

// Writes the workbook; false with the reason in oError when it could not
// be written (then no complete file was left under the name).
bool WriteMessagesWorkbook(const QString &AFileName, const QList<update::TZemra_LogMessage> &AMessages,
                           QString &oError);

} // namespace zemra::ui
