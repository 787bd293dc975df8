// Writing to standard output.
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zemra::cli {

QString SystemMessage(int errorNumber) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

bool WriteOut(QByteArrayView bytes, QString &error)
{
    // Cleared so that a value left by an earlier call can't pass for the reason of this failure.
    errno = 0;
    const size_t n = size_t(bytes.size());
    // fwrite may only fill the buffer, so a full disk can show first at the flush. Empty input
    // skips fwrite but still flushes.
    if ((n > 0 && std::fwrite(bytes.data(), 1, n, stdout) != n) || std::fflush(stdout) != 0) {
        error = errno ? SystemMessage(errno) : QStringLiteral("the output could not be written");
        std::clearerr(stdout);
        return false;
    }
    return true;
}

void WriteErr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace zemra::cli
