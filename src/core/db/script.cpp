// The script walk.
#include "db/script.h"

#include "db/textfile.h"

namespace zemra::db {

// Walks the script line by line, gathering text into a pending batch and command lines into a
// separate block, and hands each to its callback; a false answer from either ends the walk. The
// scanner carries open comments and quotes from one line to the next, which decides whether a line
// may act as a separator or command.
bool IsGoLine(const QString &line)
{
    return line.trimmed().compare(QLatin1String("Go"), Qt::CaseInsensitive) == 0;
}

void ScriptTextState::Scan(const QString &line)
{
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < n ? line[i + 1] : QChar();
        if (FCommentDepth > 0) {
            if (c == u'/' && next == u'*') {
                ++FCommentDepth;
                ++i;
            } else if (c == u'*' && next == u'/') {
                --FCommentDepth;
                ++i;
            }
        } else if (!FClose.isNull()) {
            if (c == FClose) {
                if (next == FClose)
                    ++i; // doubled: part of the text
                else
                    FClose = QChar();
            }
        } else if (c == u'-' && next == u'-') {
            // An apostrophe in the comment, as in "-- don't", must not open a literal.
            return; // the rest of the line is a comment
        } else if (c == u'/' && next == u'*') {
            FCommentDepth = 1;
            ++i;
        } else if (c == u'\'') {
            FClose = u'\'';
        } else if (c == u'[') {
            FClose = u']';
        } else if (c == u'"') {
            FClose = u'"';
        }
    }
}

bool RunScript(const QString &script, const BatchRunner &runBatch, const CommandProcessor &processCommand)
{
    ScriptTextState state;
    QStringList lines = SplitLines(script);
    QString batch, commands;
    const QString crlf = QStringLiteral("\r\n");
    auto append = [&crlf](QString &to, const QString &line) {
        if (!to.isEmpty())
            to += crlf;
        to += line;
    };
    auto runPending = [&]() {
        // A failed batch stays uncleared, but the walk ends there.
        if (!batch.trimmed().isEmpty() && !runBatch(batch))
            return false;
        batch.clear();
        return true;
    };
    auto process = [&](int &i) {
        if (!processCommand) {
            commands.clear();
            return false;
        }
        const bool ok = processCommand(commands, batch, i, lines);
        commands.clear(); // a processor that forgets this must not loop forever
        return ok;
    };
    int i = 0;
    for (;;) {
        // The size is read anew each turn because a processor can add lines, even after the last
        // one; hence the walk continues once trailing commands are processed.
        if (i >= lines.size()) {
            if (!commands.isEmpty()) {
                if (!process(i))
                    return false;
                continue;
            }
            return runPending();
        }
        const QString s = lines[i].trimmed();
        const bool plain = state.Plain();
        // Command lines skip the scan, which is harmless: they begin with "--" and would leave the
        // state plain.
        if (plain && processCommand && s.left(11).compare(QLatin1String("--<Command>"), Qt::CaseInsensitive) == 0) {
            append(commands, lines[i]);
            ++i;
        } else if (!commands.isEmpty()) {
            // The index is not advanced here, so inserted lines are read first and the current
            // line is examined again after them.
            if (!process(i))
                return false;
        } else if (!plain || !IsGoLine(s)) {
            state.Scan(lines[i]);
            append(batch, lines[i]);
            ++i;
        } else {
            // The scan state needs no reset, as a separator is accepted only when it is plain.
            if (!runPending())
                return false;
            ++i;
        }
    }
}

} // namespace zemra::db
