// Splitting and numbering of UTF-8 lines: a hash table over line hashes
// whose hits are confirmed by comparing the bytes, which for UTF-8 is
// comparing the characters.
#include "plaintext/utf8lines.h"

#include "compare/linehash.h"

#include <algorithm>
#include <cstring>

namespace zemra::plaintext {

Utf8Lines::Utf8Lines(std::string text) : FText(std::move(text))
{
    const size_t n = FText.size();
    FStarts.reserve(n / 40 + 16);
    size_t start = 0;
    while (start < n) {
        FStarts.push_back(start);
        const void *nl = std::memchr(FText.data() + start, '\n', n - start);
        start = nl ? size_t(static_cast<const char *>(nl) - FText.data()) + 1 : n + 1;
    }
    // The end of the last line, as if a line break followed it.
    FStarts.push_back(start);
}

Utf8LineClasses::Utf8LineClasses(bool IgnoreBlanks, size_t expectedLines)
    : FIgnoreBlanks(IgnoreBlanks), FTable(expectedLines)
{
}

int32_t Utf8LineClasses::Add(std::string_view line)
{
    if (!FIgnoreBlanks)
        return FTable.Insert(compare::TableHash(line.data(), std::ptrdiff_t(line.size())), line);
    std::string s;
    s.reserve(line.size());
    for (const char c : line)
        if (c != '\t' && c != ' ')
            s += c;
    const uint32_t hash = compare::TableHash(s.data(), std::ptrdiff_t(s.size()));
    bool added;
    const int32_t cls = FTable.Insert(hash, s, added);
    if (added) // a new class: keep its text
        FTable.ReplaceLastText(FOwned.emplace_back(std::move(s)));
    return cls;
}

void Utf8LineClasses::AddAll(const Utf8Lines &lines, int32_t *classes)
{
    const size_t count = lines.Count();
    if (FIgnoreBlanks) {
        for (size_t i = 0; i < count; ++i)
            classes[i] = Add(lines.Line(i));
        return;
    }
    // Hash a block first, then look it up with the slots fetched ahead: the
    // table is too large for the cache.
    constexpr size_t kBlock = 256, kAhead = 8;
    uint32_t hashes[kBlock];
    std::string_view texts[kBlock];
    for (size_t b = 0; b < count; b += kBlock) {
        const size_t n = std::min(kBlock, count - b);
        for (size_t i = 0; i < n; ++i) {
            texts[i] = lines.Line(b + i);
            hashes[i] = compare::TableHash(texts[i].data(), std::ptrdiff_t(texts[i].size()));
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                FTable.Prefetch(hashes[i + kAhead]);
            classes[b + i] = FTable.Insert(hashes[i], texts[i]);
        }
    }
}

} // namespace zemra::plaintext
