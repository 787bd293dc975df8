#include "viewer/rowkeyindex.h"

namespace zemra::viewer {

void RowKeyIndex::clear()
{
    FSlots.clear();
    FUsed = 0;
}

void RowKeyIndex::insert(size_t hash, int pos)
{
    if ((FUsed + 1) * 4 > FSlots.size() * 3)
        grow();
    put(Fold(hash), pos);
}

void RowKeyIndex::remove(size_t hash, int pos)
{
    if (FSlots.empty())
        return;
    const quint32 h = Fold(hash);
    for (size_t i = h & FMask; FSlots[i].Pos != Empty; i = (i + 1) & FMask)
        if (FSlots[i].Pos == pos && FSlots[i].Hash == h) {
            FSlots[i].Pos = Removed;
            return;
        }
}

void RowKeyIndex::put(quint32 h, int pos)
{
    size_t i = h & FMask;
    while (FSlots[i].Pos >= 0)
        i = (i + 1) & FMask;
    if (FSlots[i].Pos == Empty)
        ++FUsed;
    FSlots[i] = {h, pos};
}

void RowKeyIndex::grow()
{
    std::vector<Slot> old;
    old.swap(FSlots);
    size_t live = 0;
    for (const Slot &s : old)
        live += s.Pos >= 0;
    size_t cap = 64;
    while ((live + 1) * 2 > cap)
        cap *= 2;
    FSlots.assign(cap, Slot());
    FMask = cap - 1;
    FUsed = 0;
    for (const Slot &s : old)
        if (s.Pos >= 0)
            put(s.Hash, s.Pos);
}

} // namespace zemra::viewer
