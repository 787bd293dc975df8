// zemra-cli connections: the remembered connections of the desktop
// program, one a line; never a password.
#include "commands.h"
#include "output.h"

#include "connections/connectionstore.h"
#include "connections/history.h"

#include <QDateTime>
#include <QTextStream>

namespace zemra::cli {

using namespace zemra::connections;

namespace {

// ISO 8601; an older entry's time in its own form becomes its date.
QString IsoTime(const QString &time)
{
    if (QDateTime::fromString(time.trimmed(), Qt::ISODate).isValid())
        return time.trimmed();
    const QDate d = HistoryTimeDate(time);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Tabs and line breaks inside a value would break the columns.
QString Cell(const QString &text)
{
    QString r = text;
    for (QChar &c : r)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return r;
}

} // namespace

int cmdConnections(const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(*findCommand(QStringLiteral("connections")));
    const ConnectionStore store;
    QString text;
    QTextStream out(&text);
    for (const ConnectionEntry &e : store.ReadAll()) {
        if (e.Server.trimmed().isEmpty())
            continue;
        out << e.Number << u'\t' << Cell(e.Server) << u'\t' << Cell(e.Database) << u'\t'
            << (e.WinNT ? QString() : Cell(e.UserId)) << u'\t' << Cell(e.Provider) << u'\t' << IsoTime(e.Time)
            << u'\n';
    }
    out.flush();
    QString error;
    if (!WriteOut(text.toUtf8(), error)) {
        QTextStream(stderr) << "zemra-cli connections: cannot write the output: " << error << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace zemra::cli
