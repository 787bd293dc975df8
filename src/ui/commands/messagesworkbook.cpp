// The workbook through libxlsxwriter. The file is written to a temporary
// name beside the target and renamed, so a failed export leaves no broken
// workbook under the chosen name.
#include "ui/commands/messagesworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace zemra::ui {

namespace {

// Lengths are counted in UTF-16 units. A text of exactly 32767 units passes whole; a longer one
// keeps its first 32758 units plus the 9 of the cut mark. If unit 32758 is the first half of a
// surrogate pair it is dropped too, giving 32766. Without the cut, libxlsxwriter would refuse the
// string and the whole export would fail.
QByteArray cellText(const QString &AText)
{
    if (AText.size() <= Zemra_CellMaxLength)
        return AText.toUtf8();
    QString cut = AText.left(Zemra_CellMaxLength - int(Zemra_CellCut.size()));
    // Never split a surrogate pair.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return (cut + Zemra_CellCut).toUtf8();
}

QString errorText(lxw_error AError)
{
    return QString::fromUtf8(lxw_strerror(AError));
}

} // namespace

QStringList MessagesWorkbookColumns()
{
    return {QStringLiteral("Type"), QStringLiteral("Time"), QStringLiteral("Duration"), QStringLiteral("Text"),
            QStringLiteral("Command")};
}

bool WriteMessagesWorkbook(const QString &AFileName, const QList<update::TZemra_LogMessage> &AMessages,
                           QString &oError)
{
    oError.clear();
    // For "out.xlsx" the temporary file is ".out.xlsx.part" in the same folder, so the final
    // rename stays within one folder.
    const QFileInfo target(AFileName);
    const QString temporary = target.absoluteDir().filePath(QStringLiteral(".") + target.fileName()
                                                            + QStringLiteral(".part"));
    // Clears what an interrupted export may have left; a missing file is no error here.
    QFile::remove(temporary);
    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        oError = QStringLiteral("The workbook could not be created.");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Messages");
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format *wrapped = workbook_add_format(book);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);

    lxw_error failed = LXW_NO_ERROR;
    // Keeps the first error and turns later calls into no-ops, so the loops below need no checks
    // and the message names the original cause.
    auto put = [&](lxw_row_t ARow, lxw_col_t ACol, const QString &AText, lxw_format *AFormat) {
        if (failed != LXW_NO_ERROR)
            return;
        // An empty text is still a string cell, not a blank one.
        const lxw_error e = worksheet_write_string(sheet, ARow, ACol, cellText(AText).constData(), AFormat);
        if (e != LXW_NO_ERROR)
            failed = e;
    };
    const QStringList columns = MessagesWorkbookColumns();
    for (int c = 0; c < columns.size(); ++c)
        put(0, lxw_col_t(c), columns[c], header);
    // Row 0 holds the captions, so message i lands in row i + 1. The column numbers below must
    // follow the order of MessagesWorkbookColumns.
    lxw_row_t row = 1;
    for (const update::TZemra_LogMessage &m : AMessages) {
        put(row, 0, update::LogMessageKindText(m.Kind), wrapped);
        put(row, 1, m.Time, wrapped);
        put(row, 2, m.Duration, wrapped);
        put(row, 3, m.Text, wrapped);
        put(row, 4, m.Command, wrapped);
        ++row;
    }
    worksheet_set_column(sheet, 0, 0, 18, nullptr);
    worksheet_set_column(sheet, 1, 2, 14, nullptr);
    worksheet_set_column(sheet, 3, 3, 60, nullptr);
    worksheet_set_column(sheet, 4, 4, 80, nullptr);
    // Keeps the caption row in view while the messages scroll.
    worksheet_freeze_panes(sheet, 1, 0);

    // Closing writes the file and frees the book with its sheet and formats, so it must run even
    // after a failed cell. Its own error counts only when no cell failed before.
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR)
        failed = closed;
    if (failed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        oError = errorText(failed);
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first, and only now that
    // the new workbook is complete. If it can't be removed, the old file stays and the temporary
    // one is dropped.
    if (QFileInfo::exists(AFileName) && !QFile::remove(AFileName)) {
        QFile::remove(temporary);
        oError = QStringLiteral("\"") + AFileName + QStringLiteral("\" could not be replaced.");
        return false;
    }
    if (!QFile::rename(temporary, AFileName)) {
        QFile::remove(temporary);
        oError = QStringLiteral("\"") + AFileName + QStringLiteral("\" could not be written.");
        return false;
    }
    return true;
}

} // namespace zemra::ui
