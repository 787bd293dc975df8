// The differencing engine. A run trims the common head and tail, sets aside
// the elements that have no equal at all on the other side (they can never
// be part of a common subsequence, so the script stays minimal), and finds a
// shortest edit script of what is left with the linear-space O(ND) search:
// forward and backward searches meet in a middle snake, then both halves
// are solved the same way. Unless the run must be minimal, a search that
// has gone further than a bound without meeting splits at the point that
// got furthest instead: the cost stays bounded, and the script may be
// longer than the shortest. The outcome is one "changed" flag per element;
// the records are built from the flags at the end.
#include "compare/diff.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace zemra::compare {

namespace {

// Below this many elements (both sides, after trimming) setting elements
// aside costs more than it saves.
constexpr int kReduceMin = 256;

// The edit distance a search of a box may reach before a run that need not
// be minimal splits it at its furthest point: about the square root of the
// number of diagonals, and no less than kMinCostBound, so that ordinary
// texts stay exact.
constexpr int kMinCostBound = 4096;
int costBound(int64_t diagonals)
{
    int bound = 1;
    for (; diagonals > 0; diagonals >>= 2)
        bound <<= 1;
    return std::max(bound, kMinCostBound);
}

// Elements present on each side, for setting aside the unmatched ones.
template <typename T>
class Presence;

// Code units: a bit per value and side.
template <>
class Presence<char16_t>
{
public:
    Presence(const char16_t *a, int na, const char16_t *b, int nb)
        : FBits(new uint64_t[2 * 1024]())
    {
        for (int i = 0; i < na; ++i)
            FBits[a[i] >> 6] |= uint64_t(1) << (a[i] & 63);
        for (int i = 0; i < nb; ++i)
            FBits[1024 + (b[i] >> 6)] |= uint64_t(1) << (b[i] & 63);
    }
    bool inA(char16_t v) const { return FBits[v >> 6] >> (v & 63) & 1; }
    bool inB(char16_t v) const { return FBits[1024 + (v >> 6)] >> (v & 63) & 1; }

private:
    std::unique_ptr<uint64_t[]> FBits;
};

// Integers: a table indexed by value when the values are dense (line
// classes numbered from 0), else an open-addressing hash set.
template <>
class Presence<int32_t>
{
public:
    Presence(const int32_t *a, int na, const int32_t *b, int nb)
    {
        int32_t lo = a[0], hi = a[0];
        for (int i = 0; i < na; ++i) {
            lo = std::min(lo, a[i]);
            hi = std::max(hi, a[i]);
        }
        for (int i = 0; i < nb; ++i) {
            lo = std::min(lo, b[i]);
            hi = std::max(hi, b[i]);
        }
        const int64_t range = int64_t(hi) - lo + 1;
        if (range <= 4 * (int64_t(na) + nb) + 1024) {
            FLow = lo;
            FDense.assign(size_t(range), 0);
            for (int i = 0; i < na; ++i)
                FDense[size_t(int64_t(a[i]) - lo)] |= 1;
            for (int i = 0; i < nb; ++i)
                FDense[size_t(int64_t(b[i]) - lo)] |= 2;
            return;
        }
        size_t cap = 16;
        while (cap < 2 * (size_t(na) + nb))
            cap <<= 1;
        FMask = cap - 1;
        FKeys.assign(cap, 0);
        FSides.assign(cap, 0);
        for (int i = 0; i < na; ++i)
            FSides[slot(a[i])] |= 1;
        for (int i = 0; i < nb; ++i)
            FSides[slot(b[i])] |= 2;
    }
    bool inA(int32_t v) const { return sides(v) & 1; }
    bool inB(int32_t v) const { return sides(v) & 2; }

private:
    size_t hash(int32_t v) const { return (uint32_t(v) * 0x9E3779B1u) & FMask; }
    // The slot of v, claimed when v is new (a slot with no side bits is free).
    size_t slot(int32_t v)
    {
        size_t i = hash(v);
        while (FSides[i] && FKeys[i] != v)
            i = (i + 1) & FMask;
        FKeys[i] = v;
        return i;
    }
    uint8_t sides(int32_t v) const
    {
        if (!FDense.empty()) {
            const int64_t k = int64_t(v) - FLow;
            return k >= 0 && k < int64_t(FDense.size()) ? FDense[size_t(k)] : 0;
        }
        size_t i = hash(v);
        while (FSides[i]) {
            if (FKeys[i] == v)
                return FSides[i];
            i = (i + 1) & FMask;
        }
        return 0;
    }

    int32_t FLow = 0;
    std::vector<uint8_t> FDense;
    size_t FMask = 0;
    std::vector<int32_t> FKeys;
    std::vector<uint8_t> FSides;
};

} // namespace

// One comparison: marks the changed elements of both sequences.
template <typename T>
class DiffRun
{
public:
    DiffRun(TDiff &owner, const T *s1, const T *s2, int len1, int len2, const char *what)
        : FOwner(owner), FS1(s1), FS2(s2), FLen1(len1), FLen2(len2), FWhat(what),
          FCostBound(owner.Minimal() ? INT_MAX : costBound(int64_t(len1) + len2 + 3))
    {
        Changed1.assign(size_t(len1), 0);
        Changed2.assign(size_t(len2), 0);
    }

    // False when the run was stopped.
    bool run()
    {
        int head = 0;
        int n1 = FLen1, n2 = FLen2;
        while (n1 > 0 && n2 > 0 && FS1[n1 - 1] == FS2[n2 - 1])
            --n1, --n2;
        while (head < n1 && head < n2 && FS1[head] == FS2[head])
            ++head;
        n1 -= head;
        n2 -= head;
        if (n1 == 0 && n2 == 0)
            return true;
        if (n1 == 0 || n2 == 0) {
            std::fill_n(Changed1.begin() + head, n1, 1);
            std::fill_n(Changed2.begin() + head, n2, 1);
            return true;
        }
        setWorking(head, n1, n2);
        // Diagonals of the searches run from -(NB + 1) to NA + 1.
        FDiagBuffer.reset(new int[size_t(FNA) + FNB + 3]);
        BDiagBuffer.reset(new int[size_t(FNA) + FNB + 3]);
        FDiag = FDiagBuffer.get() + FNB + 1;
        BDiag = BDiagBuffer.get() + FNB + 1;
        compareseq(0, FNA, 0, FNB);
        FDiagBuffer.reset();
        BDiagBuffer.reset();
        if (FStopped)
            return false;
        if (FMapped) {
            // The kept elements are those not yet marked, in order.
            unmap(Changed1, head, n1, FRedChanged1);
            unmap(Changed2, head, n2, FRedChanged2);
        }
        return true;
    }

    std::vector<uint8_t> Changed1, Changed2;

private:
    // The sequences the search works on: the middle part after trimming,
    // without the elements that have no equal on the other side.
    void setWorking(int head, int n1, int n2)
    {
        const T *a = FS1 + head, *b = FS2 + head;
        FA = a;
        FB = b;
        FNA = n1;
        FNB = n2;
        FBase = head;
        if (n1 + n2 < kReduceMin)
            return;
        const Presence<T> seen(a, n1, b, n2);
        // The kept elements in order; the others are marked changed.
        FRedA.resize(size_t(n1));
        int keepA = 0, keepB = 0;
        for (int i = 0; i < n1; ++i) {
            const bool keep = seen.inB(a[i]);
            FRedA[size_t(keepA)] = a[i];
            keepA += keep;
            Changed1[size_t(head + i)] = !keep;
        }
        FRedB.resize(size_t(n2));
        for (int i = 0; i < n2; ++i) {
            const bool keep = seen.inA(b[i]);
            FRedB[size_t(keepB)] = b[i];
            keepB += keep;
            Changed2[size_t(head + i)] = !keep;
        }
        if (keepA == n1 && keepB == n2) {
            FRedA = {};
            FRedB = {};
            return;
        }
        FRedA.resize(size_t(keepA));
        FRedB.resize(size_t(keepB));
        FRedChanged1.assign(size_t(keepA), 0);
        FRedChanged2.assign(size_t(keepB), 0);
        FA = FRedA.data();
        FB = FRedB.data();
        FNA = keepA;
        FNB = keepB;
        FMapped = true;
    }

    void markA(int from, int to)
    {
        uint8_t *c = FMapped ? FRedChanged1.data() : Changed1.data() + FBase;
        std::fill(c + from, c + to, 1);
    }
    void markB(int from, int to)
    {
        uint8_t *c = FMapped ? FRedChanged2.data() : Changed2.data() + FBase;
        std::fill(c + from, c + to, 1);
    }
    static void unmap(std::vector<uint8_t> &changed, int head, int n, const std::vector<uint8_t> &reduced)
    {
        size_t j = 0;
        for (int i = head; i < head + n; ++i)
            if (!changed[size_t(i)])
                changed[size_t(i)] = reduced[j++];
    }

    bool stop()
    {
        if (!FStopped && FOwner.yieldStop())
            FStopped = true;
        return FStopped;
    }

    // A[xoff, xlim) against B[yoff, ylim); the left part is always solved
    // before the right part.
    void compareseq(int xoff, int xlim, int yoff, int ylim)
    {
        if (stop())
            return;
        const T *A = FA, *B = FB;
        while (xoff < xlim && yoff < ylim && A[xoff] == B[yoff])
            ++xoff, ++yoff;
        while (xoff < xlim && yoff < ylim && A[xlim - 1] == B[ylim - 1])
            --xlim, --ylim;
        if (xoff == xlim) {
            markB(yoff, ylim);
        } else if (yoff == ylim) {
            markA(xoff, xlim);
        } else if (xlim - xoff == 1 && ylim - yoff == 1) {
            markA(xoff, xlim);
            markB(yoff, ylim);
        } else {
            int xmid = 0, ymid = 0;
            if (!midsnake(xoff, xlim, yoff, ylim, xmid, ymid))
                return;
            if (xmid < xoff || xmid > xlim || ymid < yoff || ymid > ylim)
                throw EDiffError(FWhat);
            compareseq(xoff, xmid, yoff, ymid);
            compareseq(xmid, xlim, ymid, ylim);
        }
    }

    // Finds a point (xmid, ymid) on a shortest path through the box. Diagonal
    // d holds the points with x - y = d; FDiag[d] is the furthest x reached on
    // d from the top left, BDiag[d] the smallest x reached from the bottom
    // right. False when the run was stopped.
    bool midsnake(int xoff, int xlim, int yoff, int ylim, int &xmid, int &ymid)
    {
        int *fd = FDiag, *bd = BDiag;
        const int dmin = xoff - ylim, dmax = xlim - yoff;
        const int fmid = xoff - yoff, bmid = xlim - ylim;
        const bool odd = (fmid - bmid) & 1;
        int fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        fd[fmid] = xoff;
        bd[bmid] = xlim;
        // The searches meet by half the largest possible distance.
        const int limit = (xlim - xoff + ylim - yoff) / 2 + 1;
        for (int c = 1;; ++c) {
            if (c % 200 == 0 && stop())
                return false;
            if (c > limit)
                throw EDiffError(FWhat);
            if (c > FCostBound) {
                furthestPoint(xoff, xlim, yoff, ylim, fmin, fmax, bmin, bmax, xmid, ymid);
                return true;
            }
            // Widen the forward range by one diagonal at each end, with a
            // sentinel beyond it, or narrow it where it hits the box.
            if (fmin > dmin)
                fd[--fmin - 1] = -1;
            else
                ++fmin;
            if (fmax < dmax)
                fd[++fmax + 1] = -1;
            else
                --fmax;
            // In the odd case a forward point that reaches the backward one
            // on a diagonal both searches cover is the middle: those
            // diagonals, from fmax down, are the only ones that check.
            const int fcheckHi = odd ? std::max(std::min(fmax, bmax), fmin - 1) : fmin - 1;
            const int fcheckLo = odd ? std::max(fmin, bmin) : fmin;
            bool met = false;
            int d = forwardSteps<false>(fmax, fcheckHi, xlim, ylim, met);
            d = forwardSteps<true>(d, fcheckLo - 1, xlim, ylim, met);
            if (met) {
                xmid = fd[d];
                ymid = xmid - d;
                return true;
            }
            forwardSteps<false>(d, fmin - 1, xlim, ylim, met);

            if (bmin > dmin)
                bd[--bmin - 1] = INT_MAX;
            else
                ++bmin;
            if (bmax < dmax)
                bd[++bmax + 1] = INT_MAX;
            else
                --bmax;
            // In the even case the backward points check against the forward ones.
            const int bcheckHi = odd ? bmin - 1 : std::max(std::min(bmax, fmax), bmin - 1);
            const int bcheckLo = odd ? bmin : std::max(bmin, fmin);
            d = backwardSteps<false>(bmax, bcheckHi, xoff, yoff, met);
            d = backwardSteps<true>(d, bcheckLo - 1, xoff, yoff, met);
            if (met) {
                xmid = bd[d];
                ymid = xmid - d;
                return true;
            }
            backwardSteps<false>(d, bmin - 1, xoff, yoff, met);
        }
    }

    // One step of the forward search on diagonals d, d - 2, ... while
    // d > stop: each takes the further point of its two neighbours and
    // follows the snake from there. With Meet, a point that reaches the
    // backward one on its diagonal ends the pass: met is set and that
    // diagonal returned. Otherwise the next diagonal is returned. Kept out
    // of line, so that the loop has the registers to itself.
    template <bool Meet>
    [[gnu::noinline]] int forwardSteps(int d, int stop, int xlim, int ylim, bool &met)
    {
        const T *A = FA, *B = FB;
        int *fd = FDiag;
        const int *bd = BDiag;
        int above = fd[d + 1]; // diagonal d + 1: the one below the previous
        for (; d > stop; d -= 2) {
            const int below = fd[d - 1];
            int x = below >= above ? below + 1 : above;
            above = below;
            const int end = std::min(xlim, ylim + d); // where diagonal d leaves the box
            while (x < end && A[x] == B[x - d])
                ++x;
            fd[d] = x;
            if (Meet && bd[d] <= x) {
                met = true;
                return d;
            }
        }
        return d;
    }

    // The same for the backward search, towards the top left.
    template <bool Meet>
    [[gnu::noinline]] int backwardSteps(int d, int stop, int xoff, int yoff, bool &met)
    {
        const T *A = FA, *B = FB;
        int *bd = BDiag;
        const int *fd = FDiag;
        int above = bd[d + 1];
        for (; d > stop; d -= 2) {
            const int below = bd[d - 1];
            int x = below < above ? below : above - 1;
            above = below;
            const int start = std::max(xoff, yoff + d); // where diagonal d enters the box
            while (x > start && A[x - 1] == B[x - 1 - d])
                --x;
            bd[d] = x;
            if (Meet && x <= fd[d]) {
                met = true;
                return d;
            }
        }
        return d;
    }

    // The split of a search given up: the forward point with the largest
    // x + y or the backward one with the smallest, whichever has come
    // further from its corner. Both lie inside the box and off its corners.
    void furthestPoint(int xoff, int xlim, int yoff, int ylim, int fmin, int fmax, int bmin, int bmax, int &xmid,
                       int &ymid) const
    {
        int64_t fbest = -1, bbest = INT64_MAX;
        int fx = xoff, fy = yoff, bx = xlim, by = ylim;
        for (int d = fmax; d >= fmin; d -= 2) {
            int x = std::min(FDiag[d], xlim), y = x - d;
            if (y > ylim)
                x = ylim + d, y = ylim;
            if (int64_t(x) + y > fbest)
                fbest = int64_t(x) + y, fx = x, fy = y;
        }
        for (int d = bmax; d >= bmin; d -= 2) {
            int x = std::max(BDiag[d], xoff), y = x - d;
            if (y < yoff)
                x = yoff + d, y = yoff;
            if (int64_t(x) + y < bbest)
                bbest = int64_t(x) + y, bx = x, by = y;
        }
        if (fbest - (int64_t(xoff) + yoff) >= (int64_t(xlim) + ylim) - bbest)
            xmid = fx, ymid = fy;
        else
            xmid = bx, ymid = by;
    }

    TDiff &FOwner;
    const T *FS1, *FS2;
    int FLen1, FLen2;
    const char *FWhat;
    const int FCostBound;
    bool FStopped = false;

    const T *FA = nullptr, *FB = nullptr;
    int FNA = 0, FNB = 0, FBase = 0;
    bool FMapped = false;
    std::vector<T> FRedA, FRedB;
    std::vector<uint8_t> FRedChanged1, FRedChanged2; // flags of the reduced sequences

    std::unique_ptr<int[]> FDiagBuffer, BDiagBuffer;
    int *FDiag = nullptr, *BDiag = nullptr;
};

TDiff::~TDiff() = default;

void TDiff::Clear()
{
    fCompareList.clear();
    fCompareList.shrink_to_fit();
    fDiffStats = {};
}

bool TDiff::yieldStop()
{
    if (FOnYield && FOnYield())
        fCancelled = true;
    return fCancelled;
}

bool TDiff::Execute(const int32_t *pints1, const int32_t *pints2, int len1, int len2)
{
    return run(pints1, pints2, len1, len2, "oops - error in RecursiveDiffInt()");
}

bool TDiff::Execute(const char16_t *pchrs1, const char16_t *pchrs2, int len1, int len2)
{
    return run(pchrs1, pchrs2, len1, len2, "oops - error in RecursiveDiffChr()");
}

bool TDiff::Execute(std::u16string_view s1, std::u16string_view s2)
{
    if (s1.size() > INT_MAX || s2.size() > INT_MAX)
        throw EDiffError("sequences too long to compare");
    return Execute(s1.data(), s2.data(), int(s1.size()), int(s2.size()));
}

template <typename T>
bool TDiff::run(const T *s1, const T *s2, int len1, int len2, const char *what)
{
    if (fExecuting)
        return false;
    if (len1 < 0 || len2 < 0 || (len1 > 0 && !s1) || (len2 > 0 && !s2))
        throw std::invalid_argument("TDiff::Execute: bad sequence");
    // The records and the diagonals are counted in int.
    if (int64_t(len1) + len2 > INT_MAX - 8)
        throw EDiffError("sequences too long to compare");

    struct Running {
        bool &flag;
        explicit Running(bool &f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(fExecuting);
    fCancelled = false;
    Clear();

    DiffRun<T> r(*this, s1, s2, len1, len2, what);
    if (!r.run() || fCancelled) {
        Clear();
        return false;
    }

    // Between two matches the changed elements of both sides form one gap;
    // the i-th deleted element pairs with the i-th added one as a
    // modification, the rest stay deletions or additions.
    const std::vector<uint8_t> &c1 = r.Changed1, &c2 = r.Changed2;
    size_t count = 0;
    for (int i = 0, j = 0; i < len1 || j < len2;) {
        for (; i < len1 && j < len2 && !c1[size_t(i)] && !c2[size_t(j)]; ++i, ++j)
            ++count; // a run of matches
        const int i0 = i, j0 = j;
        while (i < len1 && c1[size_t(i)])
            ++i;
        while (j < len2 && c2[size_t(j)])
            ++j;
        count += size_t(std::max(i - i0, j - j0));
        if (i < len1 && j < len2) {
            ++count;
            ++i;
            ++j;
        } else if (i < len1 || j < len2) {
            throw EDiffError(what); // unequal numbers of unchanged elements
        }
    }
    fCompareList.reserve(count);
    TDiffStats st;
    for (int i = 0, j = 0; i < len1 || j < len2;) {
        for (; i < len1 && j < len2 && !c1[size_t(i)] && !c2[size_t(j)]; ++i, ++j) {
            fCompareList.push_back({ckNone, i, j, int32_t(s1[i]), int32_t(s2[j])});
            ++st.matches;
        }
        const int i0 = i, j0 = j;
        while (i < len1 && c1[size_t(i)])
            ++i;
        while (j < len2 && c2[size_t(j)])
            ++j;
        const int pairs = std::min(i - i0, j - j0);
        for (int k = 0; k < pairs; ++k)
            fCompareList.push_back({ckModify, i0 + k, j0 + k, int32_t(s1[i0 + k]), int32_t(s2[j0 + k])});
        for (int k = i0 + pairs; k < i; ++k)
            fCompareList.push_back({ckDelete, k, j0 + pairs - 1, int32_t(s1[k]), 0});
        for (int k = j0 + pairs; k < j; ++k)
            fCompareList.push_back({ckAdd, i0 + pairs - 1, k, 0, int32_t(s2[k])});
        st.modifies += pairs;
        st.deletes += i - i0 - pairs;
        st.adds += j - j0 - pairs;
        if (i < len1 && j < len2) {
            fCompareList.push_back({ckNone, i, j, int32_t(s1[i]), int32_t(s2[j])});
            ++st.matches;
            ++i;
            ++j;
        }
    }
    fDiffStats = st;
    return true;
}

} // namespace zemra::compare
