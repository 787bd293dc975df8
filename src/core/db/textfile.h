// Text files of scripts and logs: reading by byte-order mark, writing as
// UTF-16LE or UTF-8, and splitting texts into lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zemra::db {

enum class TextEncoding { Utf16LE, Utf16BE, Utf8 };

// Decodes by the byte-order mark (UTF-16LE, UTF-16BE, UTF-8); without one the
// bytes are UTF-8. The mark itself is not part of the text.
QString DecodeText(const QByteArray &bytes, TextEncoding *found = nullptr);

QByteArray EncodeText(const QString &text, TextEncoding encoding, bool withBom);

// Raise EDbError with the file's name when it cannot be read or written.
QString ReadTextFile(const QString &fileName, TextEncoding *found = nullptr);
void WriteTextFile(const QString &fileName, const QString &text, TextEncoding encoding,
                   bool withBom = true);

// Lines at CR LF, LF or CR; a final line break does not start another line,
// so "" gives no lines and "a\r\n" gives one.
QStringList SplitLines(const QString &text);

} // namespace zemra::db
