// The script walk.
#include "db/script.h"

#include "db/textfile.h"

namespace zemra::db {

bool IsGoLine(const QString &line)
{
    return line.trimmed().compare(QLatin1String("Go"), Qt::CaseInsensitive) == 0;
}

bool RunScript(const QString &script, const BatchRunner &runBatch, const CommandProcessor &processCommand)
{
    QStringList lines = SplitLines(script);
    QString batch, commands;
    const QString crlf = QStringLiteral("\r\n");
    auto append = [&crlf](QString &to, const QString &line) {
        if (!to.isEmpty())
            to += crlf;
        to += line;
    };
    auto runPending = [&]() {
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
        if (i >= lines.size()) {
            if (!commands.isEmpty()) {
                if (!process(i))
                    return false;
                continue;
            }
            return runPending();
        }
        const QString s = lines[i].trimmed();
        if (s.left(11).compare(QLatin1String("--<Command>"), Qt::CaseInsensitive) == 0) {
            append(commands, lines[i]);
            ++i;
        } else if (!commands.isEmpty()) {
            if (!process(i))
                return false;
        } else if (!IsGoLine(s)) {
            append(batch, lines[i]);
            ++i;
        } else {
            if (!runPending())
                return false;
            ++i;
        }
    }
}

} // namespace zemra::db
