// Line classes: a hash table over line hashes whose hits are confirmed by
// comparing the texts themselves.
#include "compare/lineclasses.h"

#include "compare/hashunit.h"
#include "compare/linehash.h"
#include "compare/textlines.h"

#include <algorithm>
#include <cstring>

namespace zemra::compare {

bool TLineClasses::Text::operator==(const Text &o) const
{
    if (sizeAndKind == o.sizeAndKind) {
        const size_t n = size_t(size()) * (narrow() ? 1 : 2);
        return n == 0 || std::memcmp(data, o.data, n) == 0;
    }
    if (size() != o.size())
        return false;
    const Text &w = narrow() ? o : *this, &n = narrow() ? *this : o;
    return QStringView(static_cast<const char16_t *>(w.data), w.size())
           == QLatin1StringView(static_cast<const char *>(n.data), n.size());
}

TLineClasses::TLineClasses(bool IgnoreCase, bool IgnoreBlanks, qsizetype expectedLines)
    : FIgnoreCase(IgnoreCase), FIgnoreBlanks(IgnoreBlanks)
{
    size_t cap = 1024;
    while (cap < size_t(expectedLines) * 2 && cap < (size_t(1) << 31))
        cap <<= 1;
    FSlots.assign(cap, Slot{0, 0});
    FMask = uint32_t(cap - 1);
    FTexts.reserve(size_t(std::min<qsizetype>(expectedLines, qsizetype(1) << 24)));
}

void TLineClasses::grow()
{
    std::vector<Slot> table(FSlots.size() * 2, Slot{0, 0});
    const uint32_t mask = uint32_t(table.size() - 1);
    for (const Slot &s : FSlots) {
        if (!s.cls)
            continue;
        uint32_t i = s.hash & mask;
        while (table[i].cls)
            i = (i + 1) & mask;
        table[i] = s;
    }
    FSlots.swap(table);
    FMask = mask;
}

int32_t TLineClasses::insert(uint32_t hash, const Text &text, QString *owned)
{
    uint32_t i = hash & FMask;
    while (const uint32_t c = FSlots[i].cls) {
        if (FSlots[i].hash == hash && FTexts[c - 1] == text)
            return int32_t(c - 1);
        i = (i + 1) & FMask;
    }
    const uint32_t k = uint32_t(FTexts.size());
    FSlots[i] = Slot{hash, k + 1};
    if (owned) {
        // QString keeps its buffer when the vector moves it.
        FOwned.push_back(std::move(*owned));
        FTexts.push_back(Text::wide(reinterpret_cast<const char16_t *>(FOwned.back().constData()), FOwned.back().size()));
    } else {
        FTexts.push_back(text);
    }
    if (FTexts.size() * 2 > FSlots.size())
        grow();
    return int32_t(k);
}

int32_t TLineClasses::addNormalized(const QString &line)
{
    QString s = NormalizeLine(line, FIgnoreCase, FIgnoreBlanks);
    const auto *p = reinterpret_cast<const char16_t *>(s.constData());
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
            if (i + kAhead < n)
                __builtin_prefetch(&FSlots[hashes[i + kAhead] & FMask]);
            classes[b + i] = insert(hashes[i], texts[i], nullptr);
        }
    }
}

} // namespace zemra::compare
