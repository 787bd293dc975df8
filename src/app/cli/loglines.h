// The records of a command's execution log that its outcome lists on
// standard error, one line each.
#pragma once

#include <QString>

namespace zemra::db {
class TSQLSaver;
}

namespace zemra::cli {

// For every record that carries an error text or ended in the error state
// (update::LogMessages): "KIND (Time: T, Duration: D): TEXT" and a line
// end; the lines of a longer text are indented by four spaces. A failed
// record without a text names its statement's first line instead.
QString LogLines(const db::TSQLSaver &ALog);

} // namespace zemra::cli
