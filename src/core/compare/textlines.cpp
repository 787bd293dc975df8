// Reading and splitting of text files. ASCII text is used as it stands:
// large files are compared in the time it takes to hash them, so every pass
// over the bytes counts.
#include "compare/textlines.h"

#include "db/textfile.h"

#include <QFile>

#include <cstring>

namespace zemra::compare {

namespace {

bool isAscii(const char *p, qsizetype n)
{
    uint64_t any = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i)
        any |= uint8_t(p[i]);
    return (any & 0x8080808080808080ull) == 0;
}

} // namespace

TTextLines::TTextLines() = default;
TTextLines::~TTextLines() = default;

bool TTextLines::Load(const QString &fileName, QString *error)
{
    FNarrow = nullptr;
    FBytes.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    // Read, not mapped: a mapped file that someone truncates meanwhile
    // kills the process on the next touch of a vanished page.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    const bool ok = SetData(data, error);
    if (!ok)
        *error = QStringLiteral("\"%1\": %2").arg(fileName, *error);
    return ok;
}

bool TTextLines::SetData(const QByteArray &data, QString *error)
{
    FBytes = data;
    return setBytes(FBytes.constData(), FBytes.size(), error);
}

bool TTextLines::setBytes(const char *data, qsizetype size, QString *error)
{
    FNarrow = nullptr;
    FWide.clear();
    FStarts.assign(1, 1);
    // ASCII text without a mark (or after a UTF-8 one) is used as it stands.
    const qsizetype skip = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    if (isAscii(data + skip, size - skip) && !std::memchr(data + skip, 0, size_t(size - skip))) {
        FNarrow = data + skip;
        split(FNarrow, size - skip);
        return true;
    }
    if (!db::DecodeScriptText(QByteArrayView(data, size), FWide, error)) {
        FWide.clear();
        return false;
    }
    split(reinterpret_cast<const char16_t *>(FWide.constData()), FWide.size());
    return true;
}

template <typename C>
void TTextLines::split(const C *text, qsizetype n)
{
    FStarts.clear();
    FStarts.reserve(size_t(n / 40 + 16));
    qsizetype start = 0;
    while (start < n) {
        FStarts.push_back(start);
        const C *nl;
        if constexpr (sizeof(C) == 1)
            nl = static_cast<const C *>(std::memchr(text + start, '\n', size_t(n - start)));
        else {
            const qsizetype i = QStringView(text + start, n - start).indexOf(u'\n');
            nl = i < 0 ? nullptr : text + start + i;
        }
        start = nl ? nl - text + 1 : n + 1;
    }
    // The end of the last line, as if a line break followed it.
    FStarts.push_back(start);
}

} // namespace zemra::compare
