// A UTF-8 text split into lines, and numbers for its lines by content for
// the integer differencing engine. Standard library only.
#pragma once

#include "compare/lineclasstable.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zemra::plaintext {

class Utf8Lines
{
public:
    // Lines end at LF or CR LF; a final line break adds no empty line.
    explicit Utf8Lines(std::string text);

    size_t Count() const { return FStarts.size() - 1; }
    std::string_view Line(size_t index) const
    {
        const size_t b = FStarts[index];
        size_t e = FStarts[index + 1] - 1;
        if (e > b && FText[e - 1] == '\r')
            --e;
        return std::string_view(FText).substr(b, e - b);
    }

private:
    std::string FText;
    // Where each line starts, and one past the end of the text plus one.
    std::vector<size_t> FStarts;
};

// Equal numbers exactly for lines equal under the option, numbered from 0
// in order of first appearance. A class keeps a view of its first line:
// the lines must outlive this object.
class Utf8LineClasses
{
public:
    // IgnoreBlanks compares the lines without their tabs and spaces.
    // expectedLines sizes the table up front (it grows as needed).
    Utf8LineClasses(bool IgnoreBlanks, size_t expectedLines);

    int32_t Add(std::string_view line);
    // The classes of all lines, into classes[0 .. lines.Count() - 1].
    void AddAll(const Utf8Lines &lines, int32_t *classes);

private:
    bool FIgnoreBlanks;
    compare::LineClassTable<std::string_view> FTable;
    std::deque<std::string> FOwned; // the lines without blanks (a deque keeps them in place)
};

} // namespace zemra::plaintext
