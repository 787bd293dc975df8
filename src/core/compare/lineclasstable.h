// The table behind the line classes: open addressing over line hashes,
// every hit confirmed by comparing the texts (Text's ==). Classes are
// numbered from 0 in order of first appearance. Standard library only:
// the command-line diff uses it without Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zemra::compare {

template <class Text>
class LineClassTable
{
public:
    // expectedLines sizes the table up front (it grows as needed).
    explicit LineClassTable(size_t expectedLines)
    {
        size_t cap = 1024;
        while (cap < expectedLines * 2 && cap < (size_t(1) << 31))
            cap <<= 1;
        FSlots.assign(cap, Slot{0, 0});
        FMask = uint32_t(cap - 1);
        FTexts.reserve(std::min<size_t>(expectedLines, size_t(1) << 24));
    }

    // The class of text; a text not seen before gets the next class and
    // added is set, so that the caller may put a lasting copy in its place
    // (ReplaceLastText).
    int32_t Insert(uint32_t hash, const Text &text, bool &added)
    {
        uint32_t i = hash & FMask;
        while (const uint32_t c = FSlots[i].cls) {
            if (FSlots[i].hash == hash && FTexts[c - 1] == text) {
                added = false;
                return int32_t(c - 1);
            }
            i = (i + 1) & FMask;
        }
        const uint32_t k = uint32_t(FTexts.size());
        FSlots[i] = Slot{hash, k + 1};
        FTexts.push_back(text);
        if (FTexts.size() * 2 > FSlots.size())
            grow();
        added = true;
        return int32_t(k);
    }
    int32_t Insert(uint32_t hash, const Text &text)
    {
        bool added;
        return Insert(hash, text, added);
    }
    void ReplaceLastText(const Text &text) { FTexts.back() = text; }

    // The slot a hash looks at first, to fetch ahead of a look-up.
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&FSlots[hash & FMask]); }

    size_t Count() const { return FTexts.size(); }

private:
    struct Slot {
        uint32_t hash;
        uint32_t cls; // class + 1; 0 marks a free slot
    };

    void grow()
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

    std::vector<Slot> FSlots;
    uint32_t FMask = 0;
    std::vector<Text> FTexts; // per class
};

} // namespace zemra::compare
