// Line classes: a hash table over HashLine values whose hits are confirmed
// by comparing the texts themselves.
#include "compare/lineclasses.h"

#include "compare/hashunit.h"

#include <algorithm>

namespace zemra::compare {

TLineClasses::TLineClasses(bool IgnoreCase, bool IgnoreBlanks, qsizetype expectedLines)
    : FIgnoreCase(IgnoreCase), FIgnoreBlanks(IgnoreBlanks)
{
    size_t cap = 1024;
    while (cap < size_t(expectedLines) * 2 && cap < (size_t(1) << 31))
        cap <<= 1;
    FSlots.assign(cap, 0);
    FMask = uint32_t(cap - 1);
}

void TLineClasses::grow()
{
    std::vector<uint32_t> table(FSlots.size() * 2, 0);
    const uint32_t mask = uint32_t(table.size() - 1);
    for (uint32_t k = 0; k < FHashes.size(); ++k) {
        uint32_t i = FHashes[k] & mask;
        while (table[i])
            i = (i + 1) & mask;
        table[i] = k + 1;
    }
    FSlots.swap(table);
    FMask = mask;
}

int32_t TLineClasses::insert(uint32_t hash, QStringView key, QString *normalized)
{
    uint32_t i = hash & FMask;
    while (const uint32_t s = FSlots[i]) {
        if (FHashes[s - 1] == hash && FTexts[s - 1] == key)
            return int32_t(s - 1);
        i = (i + 1) & FMask;
    }
    const uint32_t k = uint32_t(FHashes.size());
    FSlots[i] = k + 1;
    FHashes.push_back(hash);
    if (normalized) {
        // The views point into FOwned's strings, which keep their buffers
        // when the vector moves them.
        FOwned.push_back(std::move(*normalized));
        FTexts.push_back(FOwned.back());
    } else {
        FTexts.push_back(key);
    }
    if (FHashes.size() * 2 > FSlots.size())
        grow();
    return int32_t(k);
}

int32_t TLineClasses::Add(QStringView line)
{
    if (!normalizing())
        return insert(CalcCRC32(line.utf16(), line.size()), line, nullptr);
    QString s = NormalizeLine(line, FIgnoreCase, FIgnoreBlanks);
    const uint32_t h = CalcCRC32(reinterpret_cast<const char16_t *>(s.constData()), s.size());
    return insert(h, s, &s);
}

void TLineClasses::AddAll(const QStringView *lines, qsizetype count, int32_t *classes)
{
    if (normalizing()) {
        for (qsizetype i = 0; i < count; ++i)
            classes[i] = Add(lines[i]);
        return;
    }
    // Hash a block first, then look the block up with the table fetched
    // ahead: the table is too large for the cache.
    constexpr qsizetype kBlock = 256, kAhead = 8;
    uint32_t hashes[kBlock];
    for (qsizetype b = 0; b < count; b += kBlock) {
        const qsizetype n = std::min(kBlock, count - b);
        for (qsizetype i = 0; i < n; ++i)
            hashes[i] = CalcCRC32(lines[b + i].utf16(), lines[b + i].size());
        for (qsizetype i = 0; i < n; ++i) {
            if (i + kAhead < n)
                __builtin_prefetch(&FSlots[hashes[i + kAhead] & FMask]);
            classes[b + i] = insert(hashes[i], lines[b + i], nullptr);
        }
    }
}

} // namespace zemra::compare
