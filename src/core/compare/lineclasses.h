// Numbers text lines by content, so that the integer differencing engine
// compares lines exactly: equal numbers for equal lines (under the options),
// different numbers otherwise, even where two lines share their hash
// (a collision, or code units with the same low byte).
#pragma once

#include "compare/lineclasstable.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace zemra::compare {

class TTextLines;

class TLineClasses
{
public:
    // expectedLines, the number of distinct lines expected, sizes the table
    // up front (it grows as needed).
    TLineClasses(bool IgnoreCase, bool IgnoreBlanks, qsizetype expectedLines = 0);

    // The class of the line, numbered from 0 in order of first appearance.
    // Without options a class keeps a view of its first line: that text
    // must outlive this object. A Latin-1 line and a UTF-16 line of the
    // same characters are the same line.
    int32_t Add(QStringView line);
    int32_t Add(QLatin1StringView line);

    // The classes of all lines of text, into classes[0 .. text.Count() - 1]
    // (faster than Add line by line).
    void AddAll(const TTextLines &text, int32_t *classes);

    int Count() const { return int(FTable.Count()); }

private:
    // A line as compared: UTF-16 or Latin-1 (the top bit of sizeAndKind).
    struct Text {
        static constexpr quint64 kNarrow = quint64(1) << 63;
        const void *data;
        quint64 sizeAndKind;
        qsizetype size() const { return qsizetype(sizeAndKind & ~kNarrow); }
        bool narrow() const { return sizeAndKind & kNarrow; }
        static Text wide(const char16_t *p, qsizetype n) { return {p, quint64(n)}; }
        static Text latin1(const char *p, qsizetype n) { return {p, quint64(n) | kNarrow}; }
        bool operator==(const Text &o) const;
    };
    bool normalizing() const { return FIgnoreCase || FIgnoreBlanks; }
    int32_t addNormalized(const QString &line);
    int32_t insert(uint32_t hash, const Text &text, QString *owned);

    bool FIgnoreCase, FIgnoreBlanks;
    LineClassTable<Text> FTable;
    std::vector<QString> FOwned; // the normalized texts when normalizing
};

} // namespace zemra::compare
