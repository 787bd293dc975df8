// Line classes: a hash table over line hashes whose hits are confirmed by
// comparing the texts themselves.
#include "compare/lineclasses.h"

#include "compare/hashunit.h"
#include "compare/linehash.h"
#include "compare/textlines.h"

#include <algorithm>
#include <cstring>

namespace zemra::compare {

// Both sides may differ in encoding, so a Latin-1 "abc" equals a UTF-16 "abc".
bool TLineClasses::Text::operator==(const Text &o) const
{
    // One comparison covers length and encoding, so the raw bytes decide. An empty text never
    // reaches memcmp, whatever its data pointer.
    if (sizeAndKind == o.sizeAndKind) {
        const size_t n = size_t(size()) * (narrow() ? 1 : 2);
        return n == 0 || std::memcmp(data, o.data, n) == 0;
    }
    if (size() != o.size())
        return false;
    // Sizes match but the combined words differ, so exactly one side is narrow; w takes the UTF-16
    // one.
    const Text &w = narrow() ? o : *this, &n = narrow() ? *this : o;
    return QStringView(static_cast<const char16_t *>(w.data), w.size())
           == QLatin1StringView(static_cast<const char *>(n.data), n.size());
}

// A negative expectedLines counts as 0, since the cast to size_t would turn it into a huge table
// size.
TLineClasses::TLineClasses(bool IgnoreCase, bool IgnoreBlanks, qsizetype expectedLines)
    : FIgnoreCase(IgnoreCase), FIgnoreBlanks(IgnoreBlanks), FTable(size_t(std::max<qsizetype>(expectedLines, 0)))
{
}

// When owned is given, text must view its buffer. Only a new class takes the string over; on a hit
// it stays with the caller.
int32_t TLineClasses::insert(uint32_t hash, const Text &text, QString *owned)
{
    bool added;
    const int32_t cls = FTable.Insert(hash, text, added);
    if (added && owned) {
        // QString keeps its buffer when the vector moves it.
        FOwned.push_back(std::move(*owned));
        FTable.ReplaceLastText(
            Text::wide(reinterpret_cast<const char16_t *>(FOwned.back().constData()), FOwned.back().size()));
    }
    return cls;
}

int32_t TLineClasses::addNormalized(const QString &line)
{
    QString s = NormalizeLine(line, FIgnoreCase, FIgnoreBlanks);
    const auto *p = reinterpret_cast<const char16_t *>(s.constData());
    // The hash and the view are taken from s before insert may move it into FOwned.
    return insert(TableHash(p, s.size()), Text::wide(p, s.size()), &s);
}

int32_t TLineClasses::Add(QStringView line)
{
    if (normalizing())
        return addNormalized(line.toString());
    return insert(TableHash(line.utf16(), line.size()), Text::wide(line.utf16(), line.size()), nullptr);
}

int32_t TLineClasses::Add(QLatin1StringView line)
{
    if (normalizing())
        return addNormalized(QString(line));
    // The table compares texts only after their hashes match, so a line shares its class across
    // encodings only if both TableHash forms agree.
    return insert(TableHash(line.data(), line.size()), Text::latin1(line.data(), line.size()), nullptr);
}

void TLineClasses::AddAll(const TTextLines &text, int32_t *classes)
{
    const qsizetype count = text.Count();
    if (normalizing()) {
        for (qsizetype i = 0; i < count; ++i)
            classes[i] = text.IsNarrow() ? Add(text.Narrow(i)) : Add(text.Wide(i));
        return;
    }
    // Hash a block first, then look it up with the slots fetched ahead: the
    // table is too large for the cache.
    constexpr qsizetype kBlock = 256, kAhead = 8;
    uint32_t hashes[kBlock];
    Text texts[kBlock];
    for (qsizetype b = 0; b < count; b += kBlock) {
        // The last block may be short: 600 lines give blocks of 256, 256 and 88.
        const qsizetype n = std::min(kBlock, count - b);
        for (qsizetype i = 0; i < n; ++i) {
            if (text.IsNarrow()) {
                const QLatin1StringView l = text.Narrow(b + i);
                texts[i] = Text::latin1(l.data(), l.size());
                hashes[i] = TableHash(l.data(), l.size());
            } else {
                const QStringView l = text.Wide(b + i);
                texts[i] = Text::wide(l.utf16(), l.size());
                hashes[i] = TableHash(l.utf16(), l.size());
            }
        }
        for (qsizetype i = 0; i < n; ++i) {
            // Hashes past n are not from this block; with n = 256 the last prefetch is at i = 247,
            // for entry 255.
            if (i + kAhead < n)
                FTable.Prefetch(hashes[i + kAhead]);
            // Inserting in line order keeps classes numbered by first appearance.
            classes[b + i] = insert(hashes[i], texts[i], nullptr);
        }
    }
}

} // namespace zemra::compare
