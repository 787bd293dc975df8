// Standard output of the commands: every byte written or a clear failure.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace zemra::cli {

// Writes all of `bytes` to standard output and flushes it; false with the
// system's reason ("No space left on device", "Broken pipe") in `error`.
bool WriteOut(QByteArrayView bytes, QString &error);

// Writes the text as UTF-8 to standard error and flushes it.
void WriteErr(const QString &text);

// The system's text for an errno value.
QString SystemMessage(int errorNumber);

} // namespace zemra::cli
