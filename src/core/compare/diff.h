// Differencing engine: a shortest edit script between two sequences of
// 32-bit integers (one hash or class per text line) or of UTF-16 code units
// (the characters of one line), as a list of aligned positions.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zemra::compare {

// Kind of one aligned position.
enum TChangeKind : uint8_t {
    ckNone,   // both elements equal
    ckAdd,    // element only in the second sequence
    ckDelete, // element only in the first sequence
    ckModify, // an element of the first sequence replaced by one of the second
};

// One aligned position. For ckAdd oldIndex1 is the last position of the
// first sequence before the addition (-1 at the very start); for ckDelete
// oldIndex2 likewise for the second sequence. The elements are copies; the
// missing side holds 0.
struct TCompareRec {
    TChangeKind Kind = ckNone;
    int oldIndex1 = -1;
    int oldIndex2 = -1;
    int32_t int1 = 0;
    int32_t int2 = 0;

    // The character form reads the same storage.
    char16_t chr1() const { return char16_t(int1); }
    char16_t chr2() const { return char16_t(int2); }

    bool operator==(const TCompareRec &) const = default;
};

// Number of records of each kind in the current result.
struct TDiffStats {
    int matches = 0;
    int adds = 0;
    int deletes = 0;
    int modifies = 0;

    bool operator==(const TDiffStats &) const = default;
};

// An internal inconsistency of a run, or sequences too long to align.
class EDiffError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One instance serves many comparisons; each run replaces the previous
// result. A run calls the yield callback at the start of every recursive
// step and at every 200th edit distance of a search, so that the caller can
// keep its window alive and ask for a stop.
class TDiff
{
public:
    // Returns true to stop the run (as Cancel does).
    using TYield = std::function<bool()>;

    TDiff() = default;
    TDiff(const TDiff &) = delete;
    TDiff &operator=(const TDiff &) = delete;
    ~TDiff();

    // Compare two integer or character sequences of len1 and len2 elements.
    // False when a run is already under way on this instance (nothing
    // changes then) or when the run was cancelled (the result is then empty).
    bool Execute(const int32_t *pints1, const int32_t *pints2, int len1, int len2);
    bool Execute(const char16_t *pchrs1, const char16_t *pchrs2, int len1, int len2);
    bool Execute(std::u16string_view s1, std::u16string_view s2);

    // A running Execute stops at its next yielding point.
    void Cancel() { fCancelled = true; }
    // Empties the result and zeroes the counts.
    void Clear();

    void SetOnYield(TYield onYield) { FOnYield = std::move(onYield); }
    // A minimal run always finds a shortest edit script, at a cost that
    // grows with the product of the length and the distance. Otherwise (the
    // default) a search that gets expensive settles for a split point that
    // may make the script longer; texts that differ little stay exact.
    void SetMinimal(bool minimal) { fMinimal = minimal; }
    bool Minimal() const { return fMinimal; }

    bool Cancelled() const { return fCancelled; }
    bool Executing() const { return fExecuting; }
    int Count() const { return int(fCompareList.size()); }
    const TDiffStats &DiffStats() const { return fDiffStats; }
    // A copy of record index; std::out_of_range outside 0 .. Count() - 1.
    TCompareRec GetCompare(int index) const { return fCompareList.at(size_t(index)); }
    const std::vector<TCompareRec> &CompareList() const { return fCompareList; }

private:
    template <typename T> friend class DiffRun;
    template <typename T> bool run(const T *s1, const T *s2, int len1, int len2, const char *what);
    bool yieldStop();

    std::vector<TCompareRec> fCompareList;
    bool fCancelled = false;
    bool fExecuting = false;
    bool fMinimal = false;
    TDiffStats fDiffStats;
    TYield FOnYield;
};

} // namespace zemra::compare
