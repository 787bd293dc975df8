// Line alignment of two texts over exact line classes, and the character
// view of one line pair.
#include "compare/textcompare.h"

#include "compare/hashunit.h"
#include "compare/lineclasses.h"

#include <QLocale>

#include <algorithm>

namespace zemra::compare {

QStringList SplitLines(QStringView AText)
{
    QStringList r;
    const qsizetype n = AText.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        if (c != u'\n' && c != u'\r')
            continue;
        r << AText.mid(from, i - from).toString();
        if (c == u'\r' && i + 1 < n && AText[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    if (from < n)
        r << AText.mid(from).toString();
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
    static const bool plain = QLocale().toLower(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                              == QLatin1String("abcdefghijklmnopqrstuvwxyz");
    return plain;
}

// Writes the line without tabs and spaces, lower-cased, at AOut (room for
// the line's length); answers the end. A line that is not plain ASCII
// takes the locale's way, into *AWide.
char16_t *WriteNormalized(const QString &ALine, bool APlainAscii, char16_t *AOut, QString *AWide)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(ALine.constData());
    const char16_t *const e = p + ALine.size();
    char16_t *o = AOut;
    if (APlainAscii) {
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

void LineClassesOf(const QStringList &ALines1, const QStringList &ALines2, std::vector<int32_t> &AClasses1,
                   std::vector<int32_t> &AClasses2)
{
    // All normalized lines go into one buffer first, so that the classes
    // can keep views of them. Folding ASCII never lengthens a line; other
    // lines are kept apart.
    const bool plain = AsciiFoldsPlainly();
    qsizetype total = 0;
    for (const QStringList *lines : {&ALines1, &ALines2})
        for (const QString &l : *lines)
            total += l.size();
    const size_t count = size_t(ALines1.size() + ALines2.size());
    std::vector<char16_t> buffer(size_t(total) + 1);
    std::vector<qsizetype> starts(count + 1);
    std::vector<std::pair<size_t, QString>> wide;
    char16_t *o = buffer.data();
    size_t k = 0;
    QString w;
    for (const QStringList *lines : {&ALines1, &ALines2})
        for (const QString &l : *lines) {
            starts[k] = o - buffer.data();
            char16_t *end = WriteNormalized(l, plain, o, &w);
            if (end == o && !w.isNull()) {
                wide.emplace_back(k, std::move(w));
                w = QString();
            }
            o = end;
            ++k;
        }
    starts[count] = o - buffer.data();
    size_t nextWide = 0;
    TLineClasses classes(false, false, std::max(ALines1.size(), ALines2.size()));
    auto line = [&](size_t i) {
        if (nextWide < wide.size() && wide[nextWide].first == i)
            return QStringView(wide[nextWide++].second);
        return QStringView(buffer.data() + starts[i], starts[i + 1] - starts[i]);
    };
    AClasses1.resize(size_t(ALines1.size()));
    AClasses2.resize(size_t(ALines2.size()));
    for (size_t i = 0; i < AClasses1.size(); ++i)
        AClasses1[i] = classes.Add(line(i));
    for (size_t i = 0; i < AClasses2.size(); ++i)
        AClasses2[i] = classes.Add(line(AClasses1.size() + i));
}

void TextCompare::Clear()
{
    if (FDiff.Executing())
        return;
    FDiff.Clear();
    FLines1.clear();
    FLines2.clear();
    FRows.clear();
    FStats = TDiffStats();
}

bool TextCompare::Compare(QStringList ALines1, QStringList ALines2)
{
    if (FDiff.Executing())
        return false;
    Clear();
    if (ALines1.size() > INT32_MAX / 2 || ALines2.size() > INT32_MAX / 2)
        throw EDiffError("too many lines to compare");
    std::vector<int32_t> c1, c2;
    LineClassesOf(ALines1, ALines2, c1, c2);
    if (!FDiff.Execute(c1.data(), c2.data(), int(c1.size()), int(c2.size())))
        return false;
    FRows.reserve(FDiff.CompareList().size());
    for (const TCompareRec &r : FDiff.CompareList()) {
        AlignedRow row;
        row.Kind = r.Kind;
        row.Line1 = r.Kind == ckAdd ? -1 : r.oldIndex1;
        row.Line2 = r.Kind == ckDelete ? -1 : r.oldIndex2;
        FRows.push_back(row);
    }
    FStats = FDiff.DiffStats();
    FDiff.Clear();
    FLines1 = std::move(ALines1);
    FLines2 = std::move(ALines2);
    return true;
}

QString TextCompare::Text(int ARow, int ASide) const
{
    if (ARow < 0 || size_t(ARow) >= FRows.size())
        return QString();
    const int line = ASide == 1 ? FRows[size_t(ARow)].Line1 : FRows[size_t(ARow)].Line2;
    const QStringList &lines = ASide == 1 ? FLines1 : FLines2;
    return line >= 0 && line < lines.size() ? lines[line] : QString();
}

bool CompareLinePair(QStringView ALine1, QStringView ALine2, bool ACondensed, LinePairView &AView,
                     const TDiff::TYield &AYield)
{
    AView = LinePairView();
    TDiff diff;
    diff.SetOnYield(AYield);
    if (!diff.Execute(ALine1, ALine2))
        return false;
    const std::vector<TCompareRec> &records = diff.CompareList();
    AView.Text1.reserve(ACondensed ? ALine1.size() : qsizetype(records.size()));
    AView.Text2.reserve(ACondensed ? ALine2.size() : qsizetype(records.size()));

    // A run of differing records: per side its first position and length.
    CharRun run1{-1, 0}, run2{-1, 0};
    auto flush = [&] {
        if (run1.Length > 0)
            AView.Runs1.push_back(run1);
        if (run2.Length > 0)
            AView.Runs2.push_back(run2);
        run1 = run2 = CharRun{-1, 0};
    };
    for (const TCompareRec &r : records) {
        const bool has1 = r.Kind != ckAdd, has2 = r.Kind != ckDelete;
        if (r.Kind == ckNone)
            flush();
        auto put = [&](QString &text, bool has, char16_t c, CharRun &run) {
            if (!has && ACondensed)
                return;
            if (r.Kind != ckNone) {
                if (run.Start < 0)
                    run.Start = int(text.size());
                ++run.Length;
            }
            text += has ? QChar(c) : QChar(u' ');
        };
        put(AView.Text1, has1, r.chr1(), run1);
        put(AView.Text2, has2, r.chr2(), run2);
    }
    flush();
    return true;
}

} // namespace zemra::compare
