// Compare list rows over a comparison or a list of lines.
#include "ui/compare/comparelistmodel.h"

#include "compare/textcompare.h"

#include <algorithm>

namespace zemra::ui {

using compare::AlignedRow;
using compare::TextCompare;

CompareListModel::CompareListModel(QObject *parent) : QAbstractTableModel(parent) {}

// The comparison is not owned. The lines are measured after the source is set but inside the
// reset, so views that react to its end already get the new widestLine. A null comparison gives an
// empty list, as m_lines is cleared too.
void CompareListModel::setCompare(const TextCompare *compare, int side)
{
    beginResetModel();
    m_compare = compare;
    m_side = side;
    m_lines.clear();
    measure();
    endResetModel();
}

void CompareListModel::setLines(QStringList lines)
{
    beginResetModel();
    // The other methods test m_compare to tell the two sources apart, so it must be null for
    // m_lines to be used.
    m_compare = nullptr;
    m_side = 0;
    m_lines = std::move(lines);
    measure();
    endResetModel();
}

// Drops the pointer to the comparison, after which its owner may change or destroy it.
void CompareListModel::clear()
{
    beginResetModel();
    m_compare = nullptr;
    m_side = 0;
    m_lines.clear();
    m_widest = 0;
    endResetModel();
}

namespace {

// A tab moves to the next multiple of kTabWidth: in "a", tab, "b" the count goes 1, 4, 5. It must
// agree with expandTabs, or widestLine would not match the displayed text.
int expandedLength(QStringView line)
{
    int n = 0;
    for (QChar c : line)
        n = c == u'\t' ? (n / CompareListModel::kTabWidth + 1) * CompareListModel::kTabWidth : n + 1;
    return n;
}

} // namespace

void CompareListModel::measure()
{
    m_widest = 0;
    const int n = m_compare ? m_compare->LineCount(m_side) : int(m_lines.size());
    for (int i = 0; i < n; ++i) {
        const QStringView l = m_compare ? m_compare->Line(m_side, i) : QStringView(m_lines[i]);
        // A line without tabs is as wide as its size, so one no longer than the maximum can be
        // skipped. Tabs break that: three tabs and a letter have size 4 but width 13, so such
        // lines are always measured.
        if (l.size() > m_widest || l.contains(u'\t'))
            m_widest = std::max(m_widest, expandedLength(l));
    }
}

// The length built so far is the current column: after "ab" a tab adds 4 - 2 = 2 spaces, and at
// column 4 it adds a full 4.
QString CompareListModel::expandTabs(const QString &line)
{
    if (!line.contains(u'\t'))
        return line;
    QString r;
    r.reserve(line.size() + 8);
    for (QChar c : line) {
        if (c == u'\t')
            r += QString(kTabWidth - r.size() % kTabWidth, u' ');
        else
            r += c;
    }
    return r;
}

// Counts aligned rows, not lines, so both sides of a comparison have the same number of rows and
// row n of one faces row n of the other.
int CompareListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_compare ? int(m_compare->Rows().size()) : int(m_lines.size());
}

int CompareListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

// Turns a row into an index into its side's lines. A negative result means there is no line, and
// callers must check for it. The range test comes first because a negative row cast to size_t
// would become a huge index.
int CompareListModel::lineIndex(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (!m_compare)
        return row;
    const AlignedRow &r = m_compare->Rows()[size_t(row)];
    return m_side == 1 ? r.Line1 : r.Line2;
}

int CompareListModel::lineValue(int row) const
{
    if (!m_compare || row < 0 || row >= rowCount())
        return 0;
    const AlignedRow &r = m_compare->Rows()[size_t(row)];
    return m_side == 1 ? r.Value1() : r.Value2();
}

QString CompareListModel::lineText(int row) const
{
    const int line = lineIndex(row);
    if (line < 0)
        return QString();
    if (m_compare)
        return m_compare->Line(m_side, line).toString();
    return line < m_lines.size() ? m_lines[line] : QString();
}

// Line index 0 is shown as "1" in a comparison and as "0" in a plain list.
QString CompareListModel::lineNumber(int row) const
{
    const int line = lineIndex(row);
    if (line < 0)
        return QString();
    // Compared lines count from 1, the change script's from 0.
    return QString::number(m_compare ? line + 1 : line);
}

// Display text has its tabs expanded; LineTextRole gives the raw line, for callers that need the
// real characters.
QVariant CompareListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return expandTabs(lineText(index.row()));
    case LineTextRole: return lineText(index.row());
    case LineValueRole: return lineValue(index.row());
    default: return {};
    }
}

// Rows are the vertical sections, so the section number serves as the row. Horizontal headers get
// nothing.
QVariant CompareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Vertical || section < 0 || section >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return lineNumber(section);
    case LineValueRole: return lineValue(section);
    default: return {};
    }
}

Qt::ItemFlags CompareListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// Uses the raw lines, so tabs survive the copy. Rows "a", placeholder, "b" give "a" and "b", each
// with its line end, the last one included.
QString CompareListModel::copyText() const
{
    QString r;
    const int n = rowCount();
    for (int row = 0; row < n; ++row) {
        // Tests the index and not the text: a real blank line is empty as well, but has to be
        // copied.
        if (lineIndex(row) < 0)
            continue;
        r += lineText(row);
        r += QLatin1String("\r\n");
    }
    return r;
}

} // namespace zemra::ui
