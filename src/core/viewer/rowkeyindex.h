// Row positions by key hash, for RowTable::lookupByKey().
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace zemra::viewer {

// Open addressing over one flat array of 8-byte slots, so that a lookup
// among hundreds of thousands of rows touches one cache line or two and an
// insert allocates nothing but an occasional doubling. Slots keep the hash
// folded to 32 bits; callers confirm every candidate by its key anyway.
class RowKeyIndex
{
public:
    void clear();
    void insert(size_t hash, int pos);
    void remove(size_t hash, int pos);

    // Calls fn(pos) for every position stored under the hash (and perhaps
    // a few whose hash folds alike).
    template <class Fn>
    void forEach(size_t hash, Fn fn) const
    {
        if (FSlots.empty())
            return;
        const quint32 h = Fold(hash);
        for (size_t i = h & FMask; FSlots[i].Pos != Empty; i = (i + 1) & FMask)
            if (FSlots[i].Pos >= 0 && FSlots[i].Hash == h)
                fn(FSlots[i].Pos);
    }

private:
    static constexpr qint32 Empty = -1;
    static constexpr qint32 Removed = -2;
    struct Slot
    {
        quint32 Hash = 0;
        qint32 Pos = Empty;
    };
    static quint32 Fold(size_t hash) { return quint32(quint64(hash) ^ (quint64(hash) >> 32)); }
    void put(quint32 h, int pos);
    void grow();

    std::vector<Slot> FSlots;
    size_t FMask = 0;
    size_t FUsed = 0; // live and removed slots
};

} // namespace zemra::viewer
