// The yes/no question of the commands that change a server, asked on the
// terminal: only "y" or "yes" (any case) answers Yes.
#pragma once

#include <QString>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zemra::cli {

inline bool StdinIsTerminal()
{
    return isatty(fileno(stdin)) == 1;
}

inline bool ConfirmOnTerminal(const QString &AQuestion)
{
    const QByteArray q = (AQuestion + QStringLiteral(" [y/N] ")).toLocal8Bit();
    std::fwrite(q.constData(), 1, size_t(q.size()), stderr);
    std::fflush(stderr);
    std::string line;
    int ch;
    while ((ch = std::fgetc(stdin)) != EOF && ch != '\n')
        line += char(ch);
    const QString answer = QString::fromLocal8Bit(line.c_str()).trimmed();
    return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0
           || answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

} // namespace zemra::cli
