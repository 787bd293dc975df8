// CRC-32 line hashes. The table-driven CRC runs eight units per step
// (slicing by 8) because hashing dominates the reading of large files.
#include "compare/hashunit.h"

#include <QLocale>
#include <QString>

#include <array>

namespace zemra::compare {

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

// Feeds the low byte of every element; U is char16_t or unsigned char.
template <typename U>
uint32_t crc32(const U *p, qsizetype n)
{
    if (n <= 0)
        return 0;
    const auto &t = kTables;
    uint32_t c = 0xFFFFFFFFu;
    while (n >= 8) {
        const uint32_t lo = c ^ (uint32_t(p[0] & 0xFF) | uint32_t(p[1] & 0xFF) << 8
                                 | uint32_t(p[2] & 0xFF) << 16 | uint32_t(p[3] & 0xFF) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][p[4] & 0xFF] ^ t[2][p[5] & 0xFF] ^ t[1][p[6] & 0xFF] ^ t[0][p[7] & 0xFF];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        c = (c >> 8) ^ t[0][(c ^ uint32_t(*p++ & 0xFF)) & 0xFF];
    return ~c;
}

} // namespace

uint32_t CalcCRC32(const char16_t *p, qsizetype length) { return crc32(p, length); }

uint32_t CalcCRC32(const char *p, qsizetype length)
{
    return crc32(reinterpret_cast<const unsigned char *>(p), length);
}

QString NormalizeLine(QStringView line, bool IgnoreCase, bool IgnoreBlanks)
{
    QString s;
    if (IgnoreBlanks) {
        s.reserve(line.size());
        for (QChar c : line)
            if (c != u'\t' && c != u' ')
                s += c;
    } else {
        s = line.toString();
    }
    if (IgnoreCase)
        s = QLocale().toLower(s);
    return s;
}

uint32_t HashLine(QStringView line, bool IgnoreCase, bool IgnoreBlanks)
{
    if (!IgnoreCase && !IgnoreBlanks)
        return CalcCRC32(line.utf16(), line.size());
    const QString s = NormalizeLine(line, IgnoreCase, IgnoreBlanks);
    return CalcCRC32(reinterpret_cast<const char16_t *>(s.constData()), s.size());
}

} // namespace zemra::compare
