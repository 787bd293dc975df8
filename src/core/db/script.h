// Walking a script: batches separated by "Go" lines, with command lines
// ("--<Command> ...") handed to a processor that may insert lines.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace zemra::db {

// Runs one batch; false stops the script.
using BatchRunner = std::function<bool(const QString &batch)>;
// Receives the collected command lines, the pending batch and the script's
// lines with the position of the next line; it must empty `commands`, may
// insert lines at `index`, and answers whether the commands were processed
// (false stops the script).
using CommandProcessor =
    std::function<bool(QString &commands, QString &batch, int &index, QStringList &lines)>;

// Splits at lines that read "Go" (any letter case, blanks around ignored);
// a "Go" line is never sent and a batch of blanks is not run. Lines whose
// trimmed text starts with "--<Command>" (any letter case) are collected
// and handed to the processor before the next line. True when every batch
// ran; true for an empty script.
bool RunScript(const QString &script, const BatchRunner &runBatch, const CommandProcessor &processCommand);

// True for a line that separates batches.
bool IsGoLine(const QString &line);

} // namespace zemra::db
