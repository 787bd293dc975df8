/*
 * Finds the rows stored under a key hash through linearly probed slots and per-row links. Each
 * slot holds the head and tail of one ascending chain, and because a position has a single pair of
 * links it can be in one chain at a time. insert() gets its slot from place(), which may call
 * grow(), and remove() must be given the hash the row was inserted under.
 */
#include "viewer/rowkeyindex.h"

#include <algorithm>

namespace zemra::viewer {

void RowKeyIndex::clear()
{
    FSlots.clear();
    FMask = 0;
    FUsed = 0;
    FNext.clear();
    FPrior.clear();
}

const RowKeyIndex::Slot *RowKeyIndex::find(size_t hash) const
{
    if (FSlots.empty())
        return nullptr;
    // This loop ends because place() keeps at least a quarter of the slots Empty.
    for (size_t i = size_t(hash) & FMask; FSlots[i].Head != Empty; i = (i + 1) & FMask)
        if (FSlots[i].Hash == quint64(hash) && FSlots[i].live())
            return &FSlots[i];
    return nullptr;
}

RowKeyIndex::Slot &RowKeyIndex::place(quint64 hash)
{
    if (Slot *s = find(size_t(hash)))
        return *s;
    // With 64 slots, 48 may be used; the next new hash gives 49 * 4 = 196 > 192 and grows the
    // array. An index without slots gets its first ones here too.
    if ((FUsed + 1) * 4 > FSlots.size() * 3)
        grow();
    size_t i = size_t(hash) & FMask;
    while (FSlots[i].live())
        i = (i + 1) & FMask;
    if (FSlots[i].Head == Empty)
        ++FUsed;
    // Head is set to Removed so that insert() sees no chain yet and starts one. A reused slot is
    // already counted in FUsed.
    FSlots[i] = {hash, Removed, None};
    return FSlots[i];
}

void RowKeyIndex::insert(size_t hash, int pos)
{
    if (size_t(pos) >= FNext.size()) {
        const size_t size = std::max(size_t(pos) + 1, FNext.size() * 2);
        FNext.resize(size, None);
        FPrior.resize(size, NotStored);
    }
    Slot &s = place(quint64(hash));
    const qint32 p = qint32(pos);
    if (!s.live()) {
        s.Head = s.Tail = p;
        FNext[size_t(p)] = None;
        FPrior[size_t(p)] = None;
        return;
    }
    // Rows come in position order, except when a written key moves a row
    // into another chain.
    if (p > s.Tail) {
        FNext[size_t(s.Tail)] = p;
        FNext[size_t(p)] = None;
        FPrior[size_t(p)] = s.Tail;
        s.Tail = p;
        return;
    }
    qint32 prior = None;
    qint32 *link = &s.Head;
    while (*link != None && *link < p) {
        prior = *link;
        link = &FNext[size_t(*link)];
    }
    if (*link == p)
        return;
    // p comes before *link, which is a position since p is below the tail.
    FPrior[size_t(*link)] = p;
    FNext[size_t(p)] = *link;
    FPrior[size_t(p)] = prior;
    *link = p;
}

void RowKeyIndex::remove(size_t hash, int pos)
{
    Slot *s = find(hash);
    if (!s)
        return;
    const qint32 p = qint32(pos);
    qint32 prev = None;
    for (qint32 *link = &s->Head; *link != None; prev = *link, link = &FNext[size_t(*link)]) {
        if (*link != p)
            continue;
        const qint32 next = FNext[size_t(p)];
        *link = next;
        if (next != None)
            FPrior[size_t(next)] = prev;
        FNext[size_t(p)] = None;
        FPrior[size_t(p)] = NotStored;
        if (s->Tail == p)
            s->Tail = prev;
        // An empty chain leaves its slot to the probes that pass it.
        if (s->Head == None)
            s->Head = Removed;
        return;
    }
}

void RowKeyIndex::grow()
{
    std::vector<Slot> old;
    old.swap(FSlots);
    size_t live = 0;
    for (const Slot &s : old)
        live += s.live();
    // Removed slots are dropped and do not count: 31 live ones fit in 64 slots, 32 need 128. The
    // capacity stays a power of two, as FMask requires.
    size_t cap = 64;
    while ((live + 1) * 2 > cap)
        cap *= 2;
    FSlots.assign(cap, Slot());
    FMask = cap - 1;
    FUsed = 0;
    for (const Slot &s : old) {
        if (!s.live())
            continue;
        size_t i = size_t(s.Hash) & FMask;
        while (FSlots[i].Head != Empty)
            i = (i + 1) & FMask;
        FSlots[i] = s;
        ++FUsed;
    }
}

} // namespace zemra::viewer
