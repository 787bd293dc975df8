// Numbers text lines by content, so that the integer differencing engine
// compares lines exactly: equal numbers for equal lines (under the options),
// different numbers otherwise, even where two lines share their HashLine
// value (a CRC collision, or code units with the same low byte).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace zemra::compare {

class TLineClasses
{
public:
    // expectedLines sizes the table up front (it grows as needed).
    TLineClasses(bool IgnoreCase, bool IgnoreBlanks, qsizetype expectedLines = 0);

    // The class of the line, numbered from 0 in order of first appearance.
    // Without options the class keeps a view of its first line: that text
    // must outlive this object.
    int32_t Add(QStringView line);

    // Classes of many lines at once (faster than Add one by one).
    void AddAll(const QStringView *lines, qsizetype count, int32_t *classes);

    int Count() const { return int(FHashes.size()); }

private:
    bool normalizing() const { return FIgnoreCase || FIgnoreBlanks; }
    int32_t insert(uint32_t hash, QStringView key, QString *normalized);
    void grow();

    bool FIgnoreCase, FIgnoreBlanks;
    // Open addressing: each slot holds a class number + 1 (0 is free).
    std::vector<uint32_t> FSlots;
    uint32_t FMask = 0;
    std::vector<uint32_t> FHashes;    // per class
    std::vector<QStringView> FTexts;  // per class, the line as compared
    std::vector<QString> FOwned;      // per class, the normalized text when normalizing
};

} // namespace zemra::compare
