// Line alignment of two texts over exact line classes, and the character
// view of one line pair.
#include "compare/textcompare.h"

#include "compare/hashunit.h"
#include "compare/lineclasses.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>

namespace zemra::compare {

// Walks the text once and cuts a line at each CR LF, LF or CR. The text "a\r\nb\n" gives {0, 1}
// and {3, 1}; in "a\n\nb" the empty line in the middle is kept as {2, 0}. The spans are offsets,
// not pointers, so they hold for any copy of the same text.
std::vector<LineSpan> LineSpans(QStringView AText)
{
    std::vector<LineSpan> r;
    const char16_t *p = AText.utf16();
    const qsizetype n = AText.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c != u'\n' && c != u'\r')
            continue;
        r.push_back({from, i - from});
        // CR LF is one break: without skipping the LF here it would add an empty line after each
        // such line.
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    // Text after the last break is a line of its own; when the text ends with a break, from equals
    // n and nothing is added.
    if (from < n)
        r.push_back({from, n - from});
    return r;
}

QStringList SplitLines(QStringView AText)
{
    QStringList r;
    const std::vector<LineSpan> spans = LineSpans(AText);
    r.reserve(qsizetype(spans.size()));
    // toString copies each line, so the list does not depend on the memory behind AText.
    for (const LineSpan &s : spans)
        r << AText.mid(s.Start, s.Length).toString();
    return r;
}

LineValue AlignedRow::Value1() const
{
    switch (Kind) {
    case ckAdd: return lvPlaceholder;
    case ckDelete: return lvOwn;
    case ckModify: return lvChanged;
    default: return lvEqual;
    }
}

// The mirror image of Value1: an added line belongs to this side, a deleted one leaves the
// placeholder here.
LineValue AlignedRow::Value2() const
{
    switch (Kind) {
    case ckAdd: return lvOwn;
    case ckDelete: return lvPlaceholder;
    case ckModify: return lvChanged;
    default: return lvEqual;
    }
}

namespace {

// True when the locale lower-cases the ASCII letters as ASCII does (not so
// in Turkish, where I becomes a dotless i): then ASCII lines can be folded
// without asking the locale.
bool AsciiFoldsPlainly()
{
    // Asked once per process: a default locale set after the first call does not change the
    // answer.
    static const bool plain = QLocale().toLower(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                              == QLatin1String("abcdefghijklmnopqrstuvwxyz");
    return plain;
}

// Writes the line without tabs and spaces, lower-cased, at AOut (room for
// the line's length); answers the end. A line that is not plain ASCII
// takes the locale's way, into *AWide.
char16_t *WriteNormalized(QStringView ALine, bool APlainAscii, char16_t *AOut, QString *AWide)
{
    const char16_t *p = ALine.utf16();
    const char16_t *const e = p + ALine.size();
    char16_t *o = AOut;
    if (APlainAscii) {
        // Stops at the first character beyond ASCII. What was written up to there is dropped,
        // because AOut is returned below and the next line overwrites it.
        for (; p < e; ++p) {
            const char16_t c = *p;
            if (c >= 0x80)
                break;
            if (c == u' ' || c == u'\t')
                continue;
            *o++ = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
        if (p == e)
            return o;
    }
    *AWide = NormalizeLine(ALine, true, true);
    return AOut;
}

} // namespace

namespace {

// The classes of the lines of two sides; ALine(side, i) gives line i.
template <typename LineFn>
void ClassesOf(int ACount1, int ACount2, const LineFn &ALine, std::vector<int32_t> &AClasses1,
               std::vector<int32_t> &AClasses2)
{
    // All normalized lines go into one buffer first, so that the classes
    // can keep views of them. Folding ASCII never lengthens a line; other
    // lines are kept apart.
    const bool plain = AsciiFoldsPlainly();
    // The sum of the raw lengths is an upper bound for the folded text, so the buffer never has to
    // grow while o points into it.
    qsizetype total = 0;
    for (int i = 0; i < ACount1; ++i)
        total += ALine(1, i).size();
    for (int i = 0; i < ACount2; ++i)
        total += ALine(2, i).size();
    const size_t count = size_t(ACount1) + size_t(ACount2);
    std::vector<char16_t> buffer(size_t(total) + 1);
    // The lines of both sides are numbered through, side 2 following side 1. Line k lies from
    // starts[k] to starts[k + 1], hence the one extra element.
    std::vector<qsizetype> starts(count + 1);
    std::vector<std::pair<size_t, QString>> wide;
    char16_t *o = buffer.data();
    size_t k = 0;
    QString w;
    for (int side = 1; side <= 2; ++side)
        for (int i = 0, n = side == 1 ? ACount1 : ACount2; i < n; ++i) {
            starts[k] = o - buffer.data();
            char16_t *end = WriteNormalized(ALine(side, i), plain, o, &w);
            // An unmoved end alone is not enough: a line of blanks also writes nothing. Only the
            // string in w tells a wide line, so w must be null again before the next call.
            if (end == o && !w.isNull()) {
                wide.emplace_back(k, std::move(w));
                w = QString();
            }
            o = end;
            ++k;
        }
    starts[count] = o - buffer.data();
    size_t nextWide = 0;
    TLineClasses classes(false, false, std::max(ACount1, ACount2));
    auto line = [&](size_t i) {
        // The wide lines were stored in rising order, so one cursor finds them. This works only
        // while line() is called once per index, from 0 upwards, as the two loops below do.
        if (nextWide < wide.size() && wide[nextWide].first == i)
            return QStringView(wide[nextWide++].second);
        return QStringView(buffer.data() + starts[i], starts[i + 1] - starts[i]);
    };
    AClasses1.resize(size_t(ACount1));
    AClasses2.resize(size_t(ACount2));
    // Both sides go through the same classes object, which makes the numbers comparable across the
    // sides. With three lines on side 1, the first line of side 2 has index 3.
    for (size_t i = 0; i < AClasses1.size(); ++i)
        AClasses1[i] = classes.Add(line(i));
    for (size_t i = 0; i < AClasses2.size(); ++i)
        AClasses2[i] = classes.Add(line(AClasses1.size() + i));
}

} // namespace

void LineClassesOf(const QStringList &ALines1, const QStringList &ALines2, std::vector<int32_t> &AClasses1,
                   std::vector<int32_t> &AClasses2)
{
    // Each side may have at most 1073741823 lines, so that both counts, and also their sum, fit
    // into an int.
    if (ALines1.size() > INT32_MAX / 2 || ALines2.size() > INT32_MAX / 2)
        throw EDiffError("too many lines to compare");
    ClassesOf(
        int(ALines1.size()), int(ALines2.size()),
        [&](int side, int i) { return QStringView(side == 1 ? ALines1[i] : ALines2[i]); }, AClasses1, AClasses2);
}

// For a side given as text, the first call builds the list and later calls return the same one.
// That call writes to the mutable members although the method is const.
const QStringList &TextCompare::Side::List() const
{
    if (!IsText)
        return Lines;
    if (!IsMade) {
        Made.reserve(qsizetype(Spans.size()));
        for (int i = 0; i < Count(); ++i)
            Made << Line(i).toString();
        IsMade = true;
    }
    return Made;
}

void TextCompare::Clear()
{
    // During a run, for example from the yield callback, the call does nothing.
    if (FDiff.Executing())
        return;
    FDiff.Clear();
    FSides[0] = Side();
    FSides[1] = Side();
    FRows.clear();
    FStats = TDiffStats();
}

bool TextCompare::Compare(QStringList ALines1, QStringList ALines2)
{
    Side a, b;
    a.Lines = std::move(ALines1);
    b.Lines = std::move(ALines2);
    return run(std::move(a), std::move(b));
}

bool TextCompare::CompareTexts(const QString &AText1, const QString &AText2)
{
    Side a, b;
    a.Text = AText1;
    a.Spans = LineSpans(AText1);
    a.IsText = true;
    b.Text = AText2;
    b.Spans = LineSpans(AText2);
    b.IsText = true;
    return run(std::move(a), std::move(b));
}

// Reduces the lines to class numbers, aligns those and turns the records into rows. The old result
// goes first and the sides are stored last, so a stopped or throwing Execute leaves rows, sides
// and statistics empty.
bool TextCompare::run(Side ASide1, Side ASide2)
{
    if (FDiff.Executing())
        return false;
    Clear();
    if (ASide1.Size() > INT32_MAX / 2 || ASide2.Size() > INT32_MAX / 2)
        throw EDiffError("too many lines to compare");
    std::vector<int32_t> c1, c2;
    ClassesOf(
        ASide1.Count(), ASide2.Count(),
        [&](int side, int i) { return side == 1 ? ASide1.Line(i) : ASide2.Line(i); }, c1, c2);
    if (!FDiff.Execute(c1.data(), c2.data(), int(c1.size()), int(c2.size())))
        return false;
    FRows.reserve(FDiff.CompareList().size());
    for (const TCompareRec &r : FDiff.CompareList()) {
        AlignedRow row;
        row.Kind = r.Kind;
        // The record's index on the missing side is replaced by -1, which Line later answers with
        // an empty view.
        row.Line1 = r.Kind == ckAdd ? -1 : r.oldIndex1;
        row.Line2 = r.Kind == ckDelete ? -1 : r.oldIndex2;
        FRows.push_back(row);
    }
    FStats = FDiff.DiffStats();
    FDiff.Clear();
    FSides[0] = std::move(ASide1);
    FSides[1] = std::move(ASide2);
    return true;
}

int TextCompare::LineCount(int ASide) const { return ASide == 1 || ASide == 2 ? FSides[ASide - 1].Count() : 0; }

QStringView TextCompare::Line(int ASide, int AIndex) const
{
    // LineCount is 0 for a side other than 1 or 2, so this test also guards the access to FSides.
    if (AIndex < 0 || AIndex >= LineCount(ASide))
        return QStringView();
    return FSides[ASide - 1].Line(AIndex);
}

QString TextCompare::Text(int ARow, int ASide) const
{
    if (ARow < 0 || size_t(ARow) >= FRows.size())
        return QString();
    const int line = ASide == 1 ? FRows[size_t(ARow)].Line1 : FRows[size_t(ARow)].Line2;
    return Line(ASide, line).toString();
}

bool CompareLinePair(QStringView ALine1, QStringView ALine2, bool ACondensed, LinePairView &AView,
                     const TDiff::TYield &AYield)
{
    // Emptied first, so that a stopped comparison leaves no earlier result behind.
    AView = LinePairView();
    TDiff diff;
    diff.SetOnYield(AYield);
    if (!diff.Execute(std::u16string_view(ALine1.utf16(), size_t(ALine1.size())),
                      std::u16string_view(ALine2.utf16(), size_t(ALine2.size()))))
        return false;
    const std::vector<TCompareRec> &records = diff.CompareList();
    AView.Text1.reserve(ACondensed ? ALine1.size() : qsizetype(records.size()));
    AView.Text2.reserve(ACondensed ? ALine2.size() : qsizetype(records.size()));

    // A run of differing records: per side its first position and length.
    CharRun run1{-1, 0}, run2{-1, 0};
    // Closes the open run of each side. A Start of -1 means that no run is open.
    auto flush = [&] {
        if (run1.Length > 0)
            AView.Runs1.push_back(run1);
        if (run2.Length > 0)
            AView.Runs2.push_back(run2);
        run1 = run2 = CharRun{-1, 0};
    };
    for (const TCompareRec &r : records) {
        const bool has1 = r.Kind != ckAdd, has2 = r.Kind != ckDelete;
        // Only an equal character ends a run, so neighbouring changes, additions and deletions
        // merge into one.
        if (r.Kind == ckNone)
            flush();
        // For "abc" against "ac" the b is deleted. Condensed, Text2 stays "ac" without a run;
        // aligned, it becomes "a c" with the run {1, 1}. Text1 is "abc" with {1, 1} both times.
        auto put = [&](QString &text, bool has, char16_t c, CharRun &run) {
            if (!has && ACondensed)
                return;
            if (r.Kind != ckNone) {
                // Taken before the character is appended, so it is the position of the run's first
                // character.
                if (run.Start < 0)
                    run.Start = int(text.size());
                ++run.Length;
            }
            text += has ? QChar(c) : QChar(u' ');
        };
        put(AView.Text1, has1, r.chr1(), run1);
        put(AView.Text2, has2, r.chr2(), run2);
    }
    // A difference that reaches the end of the line has no equal character after it to close its
    // run.
    flush();
    return true;
}

} // namespace zemra::compare
