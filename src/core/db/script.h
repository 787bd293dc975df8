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

// Where the next line of a script starts: in plain text, or inside a block
// comment (they nest), a string literal, a bracketed or a double-quoted
// name. Only a line that starts in plain text can end a batch or be a
// command line.
class ScriptTextState
{
public:
    bool Plain() const { return FCommentDepth == 0 && FClose.isNull(); }
    // Moves over one line (without its line break).
    void Scan(const QString &line);

private:
    int FCommentDepth = 0;
    QChar FClose; // the character that ends the literal or name
};

// Splits at lines that read "Go" (any letter case, blanks around ignored);
// a "Go" line is never sent and a batch of blanks is not run. With a
// processor, lines whose trimmed text starts with "--<Command>" (any letter
// case) are collected and handed to it before the next line; without one
// they are ordinary text. Lines that start inside a comment, a literal or
// a bracketed name are neither. True when every batch ran; true for an
// empty script.
bool RunScript(const QString &script, const BatchRunner &runBatch, const CommandProcessor &processCommand);

// True for a line that separates batches (when it starts in plain text).
bool IsGoLine(const QString &line);

} // namespace zemra::db
