// Row positions by key hash, for RowTable::lookupByKey().
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace zemra::viewer {

// One slot per distinct hash in a flat open-addressing array; the rows of
// a hash form a chain in position order (through a next and a prior
// position per row), so that many rows of one key cost a look-up no more
// than one row, and appending a row to the end of its chain costs no
// search. A guessed row's chain is found without a probe of the slots.
class RowKeyIndex
{
public:
    void clear();
    void insert(size_t hash, int pos);
    void remove(size_t hash, int pos);

    // The lowest position stored under the hash for which match(pos) holds;
    // -1 when none.
    template <class Match>
    int first(size_t hash, Match match) const
    {
        const Slot *s = find(hash);
        for (qint32 p = s ? s->Head : None; p >= 0; p = FNext[size_t(p)])
            if (match(int(p)))
                return int(p);
        return -1;
    }

    // first(hash, match) for the hash the row at AGuess is stored under,
    // when match(AGuess) holds: only the rows before it in its chain are
    // looked at. -2 when the guess does not serve.
    template <class Match>
    int firstFromGuess(int AGuess, Match match) const
    {
        if (AGuess < 0 || size_t(AGuess) >= FPrior.size() || FPrior[size_t(AGuess)] == NotStored || !match(AGuess))
            return -2;
        int r = AGuess;
        for (qint32 p = FPrior[size_t(AGuess)]; p >= 0; p = FPrior[size_t(p)])
            if (match(int(p)))
                r = int(p);
        return r;
    }

private:
    static constexpr qint32 None = -1;
    // The prior position of a row that is in no chain.
    static constexpr qint32 NotStored = -2;
    // A slot's head: a position when it is live, else one of these.
    static constexpr qint32 Empty = -1;
    static constexpr qint32 Removed = -2;
    struct Slot
    {
        quint64 Hash = 0;
        qint32 Head = Empty;
        qint32 Tail = None;
        bool live() const { return Head >= 0; }
    };
    const Slot *find(size_t hash) const;
    Slot *find(size_t hash) { return const_cast<Slot *>(static_cast<const RowKeyIndex *>(this)->find(hash)); }
    // The live slot of the hash, or a fresh one for it.
    Slot &place(quint64 hash);
    void grow();

    std::vector<Slot> FSlots;
    size_t FMask = 0;
    size_t FUsed = 0; // live and removed slots
    // Per row position: the next and the prior position in its chain.
    std::vector<qint32> FNext;
    std::vector<qint32> FPrior;
};

} // namespace zemra::viewer
