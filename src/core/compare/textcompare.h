// Side-by-side comparison of two texts: the lines of both aligned row by
// row (lines that differ only in blanks or letter case count as equal, all
// other lines are compared exactly), and for one pair of lines the
// characters that differ.
#pragma once

#include "compare/diff.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace zemra::compare {

// Splits a text into lines at CR LF, LF or CR; a final line break adds no
// empty line, an empty text has no lines.
QStringList SplitLines(QStringView AText);

// Where each line of a text lies (start, length), by the same rule.
struct LineSpan {
    qsizetype Start = 0;
    qsizetype Length = 0;
};
std::vector<LineSpan> LineSpans(QStringView AText);

// The value a compare list shows for its side of a row.
enum LineValue : uint8_t {
    lvEqual = 0,       // the line is equal in both texts
    lvPlaceholder = 1, // the line exists only in the other text: no number, no text
    lvOwn = 3,         // the line exists only in the text of this side
    lvChanged = 4,     // a pair of differing lines
};

// One aligned row. Line1 and Line2 are 0-based lines of the two texts, -1 on
// the side that has no line (the placeholder side).
struct AlignedRow {
    TChangeKind Kind = ckNone; // ckAdd: only in the second text; ckDelete: only in the first
    int32_t Line1 = -1;
    int32_t Line2 = -1;

    LineValue Value1() const;
    LineValue Value2() const;
    bool operator==(const AlignedRow &) const = default;
};

// A run of characters: Start is 0-based, in the text the run belongs to.
struct CharRun {
    int Start = 0;
    int Length = 0;
    bool operator==(const CharRun &) const = default;
};

// Two lines aligned character by character. Condensed: the texts are the
// two lines themselves. Aligned: where one side has a character the other
// lacks, the other side has a blank, so that the two texts line up. The
// runs are the maximal stretches of differing characters of each text.
struct LinePairView {
    QString Text1, Text2;
    std::vector<CharRun> Runs1, Runs2;
    bool operator==(const LinePairView &) const = default;
};

// Compares one pair of lines. False when AYield asked to stop (AView is
// then empty). Raises EDiffError as TDiff does.
bool CompareLinePair(QStringView ALine1, QStringView ALine2, bool ACondensed, LinePairView &AView,
                     const TDiff::TYield &AYield = {});

// Line-by-line comparison of two texts, reused for many comparisons.
class TextCompare
{
public:
    // Called at the yielding points of the line engine; true stops the run.
    void SetOnYield(TDiff::TYield AYield) { FDiff.SetOnYield(std::move(AYield)); }

    // Aligns the two texts' lines. False when the run was stopped (by
    // Cancel or the yield callback) or another run is under way on this
    // object; the rows are then empty. Raises EDiffError as TDiff does.
    bool Compare(QStringList ALines1, QStringList ALines2);
    // The same for two whole texts, split as SplitLines does (without
    // making a string per line).
    bool CompareTexts(const QString &AText1, const QString &AText2);
    // A running Compare stops at its next yielding point.
    void Cancel() { FDiff.Cancel(); }
    bool Executing() const { return FDiff.Executing(); }
    void Clear();

    // The lines of side 1 or 2.
    int LineCount(int ASide) const;
    QStringView Line(int ASide, int AIndex) const;
    // All lines of a side as a list (made on first use after CompareTexts).
    const QStringList &Lines1() const { return FSides[0].List(); }
    const QStringList &Lines2() const { return FSides[1].List(); }
    const std::vector<AlignedRow> &Rows() const { return FRows; }
    const TDiffStats &Stats() const { return FStats; }

    // The text of a row on side 1 or 2; empty on the placeholder side.
    QString Text(int ARow, int ASide) const;

private:
    // One side: a list of lines, or a whole text and its line spans.
    struct Side {
        QStringList Lines;
        QString Text;
        std::vector<LineSpan> Spans;
        bool IsText = false;
        mutable QStringList Made;
        mutable bool IsMade = false;
        qsizetype Size() const { return IsText ? qsizetype(Spans.size()) : Lines.size(); }
        int Count() const { return int(Size()); }
        QStringView Line(int i) const
        {
            return IsText ? QStringView(Text).mid(Spans[size_t(i)].Start, Spans[size_t(i)].Length)
                          : QStringView(Lines[i]);
        }
        const QStringList &List() const;
    };
    bool run(Side ASide1, Side ASide2);

    TDiff FDiff;
    Side FSides[2];
    std::vector<AlignedRow> FRows;
    TDiffStats FStats;
};

// The line classes of two texts for the compare panel's rule: blanks
// (tabs and spaces) and letter case do not count, everything else does.
// Equal numbers exactly for lines equal under that rule.
void LineClassesOf(const QStringList &ALines1, const QStringList &ALines2, std::vector<int32_t> &AClasses1,
                   std::vector<int32_t> &AClasses2);

} // namespace zemra::compare
