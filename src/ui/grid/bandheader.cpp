// Painting and clicks of the two-row header.
#include "ui/grid/bandheader.h"

#include "ui/grid/gridmodel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace zemra::ui {

namespace {

// Draws a grid header in two rows, band captions above column titles, and turns presses on bands
// and filter buttons into signals. paintEvent first lets QHeaderView paint the sections, which
// paintSection confines to the lower row, and then draws the bands across their columns. Painting
// and hit testing both split the height at bandRowHeight, so they have to change together. Bands,
// titles and filter states are read from the grid model, which may be unset.
const QColor kSelectedBand(0x44, 0x76, 0xF9);
const QColor kSelectedColumn(0x8F, 0xAD, 0xFC);
constexpr int kFilterButton = 12;

} // namespace

TZemra_BandHeader::TZemra_BandHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignCenter);
    setSortIndicatorShown(true);
    // No column carries the sort arrow until one is set.
    setSortIndicator(-1, Qt::AscendingOrder);
}

void TZemra_BandHeader::setGridModel(TZemra_GridModel *model)
{
    m_model = model;
}

void TZemra_BandHeader::setFocusedColumn(int column)
{
    if (m_focusedColumn == column)
        return;
    m_focusedColumn = column;
    // Everything is repainted because the old and the new column change colour, and possibly their
    // bands as well.
    viewport()->update();
}

int TZemra_BandHeader::bandRowHeight() const
{
    // Two lines: a snapshot's name follows its band caption.
    return 2 * fontMetrics().height() + 6;
}

QSize TZemra_BandHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // With a font 16 pixels high the band row takes 2 * 16 + 6 = 38 and the whole header 38 + 16 +
    // 8 = 62.
    s.setHeight(bandRowHeight() + fontMetrics().height() + 8);
    return s;
}

int TZemra_BandHeader::bandAt(const QPoint &pos) const
{
    if (!m_model || pos.y() >= bandRowHeight())
        return -1;
    const int column = logicalIndexAt(pos.x());
    // A position beyond the last column gives -1, the same answer as for the lower row or a
    // missing model.
    return column >= 0 ? m_model->bandOfColumn(column) : -1;
}

QRect TZemra_BandHeader::filterButtonRect(int logicalIndex) const
{
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    const int top = bandRowHeight();
    // Sits 2 pixels from the section's right edge, centred in the lower row. A section at 100 that
    // is 80 wide, in a header 62 high with a band row of 38, has its button at x = 166, y = 44.
    return QRect(x + w - kFilterButton - 2, top + (height() - top - kFilterButton) / 2, kFilterButton, kFilterButton);
}

bool TZemra_BandHeader::isFilterButtonAt(const QPoint &pos, int *column) const
{
    if (!m_model || pos.y() < bandRowHeight())
        return false;
    const int c = logicalIndexAt(pos.x());
    if (c < 0 || c >= int(m_model->gridColumns().size()) || !m_model->gridColumns()[size_t(c)].filterable)
        return false;
    // The clickable area is 2 pixels larger on each side than the drawn button, 16 x 16 instead of
    // 12 x 12.
    if (!filterButtonRect(c).adjusted(-2, -2, 2, 2).contains(pos))
        return false;
    // Written only on a hit; the caller may pass null when the column does not matter.
    if (column)
        *column = c;
    return true;
}

void TZemra_BandHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QRect lower = rect.adjusted(0, bandRowHeight(), 0, 0);
    if (lower.width() <= 0 || lower.height() <= 0)
        return;
    const bool focused = logicalIndex == m_focusedColumn;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = lower;
    opt.section = logicalIndex;
    opt.text = m_model ? m_model->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    // Follows QHeaderView's own mapping, in which ascending order is drawn as SortDown.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                      : QStyleOptionHeader::SortUp;
    if (focused) {
        opt.palette.setColor(QPalette::Button, kSelectedColumn);
        opt.palette.setColor(QPalette::Window, kSelectedColumn);
        opt.palette.setColor(QPalette::ButtonText, Qt::white);
    }
    // The same painter goes on to the next section, so the pen, brush and antialiasing set below
    // must not stay behind.
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // Filled by hand as well, since a style may draw the section without using the palette colours
    // set above.
    if (focused)
        painter->fillRect(lower.adjusted(1, 1, -1, -1), kSelectedColumn);
    QStyleOptionHeader label = opt;
    // Leaves 14 pixels free at the right, so a long title does not run under the filter button.
    label.rect = lower.adjusted(2, 0, -(kFilterButton + 2), 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    if (opt.sortIndicator != QStyleOptionHeader::None) {
        QStyleOptionHeader arrow = opt;
        // The arrow is 10 pixels wide and ends just left of the filter button.
        arrow.rect = QRect(lower.right() - kFilterButton - 12, lower.top(), 10, lower.height());
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    // The filter button: a small funnel, filled while the column filters.
    if (m_model && logicalIndex < int(m_model->gridColumns().size())
        && m_model->gridColumns()[size_t(logicalIndex)].filterable) {
        const QRect b = filterButtonRect(logicalIndex).translated(0, rect.top());
        const bool active = m_model->isColumnFiltered(logicalIndex);
        QPolygonF funnel;
        funnel << QPointF(b.left() + 1, b.top() + 2) << QPointF(b.right(), b.top() + 2)
               << QPointF(b.center().x() + 1.5, b.center().y() + 1) << QPointF(b.center().x() + 1.5, b.bottom())
               << QPointF(b.center().x() - 1, b.bottom() - 1.5) << QPointF(b.center().x() - 1, b.center().y() + 1);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(active ? QColor(0x0d, 0x47, 0xa1) : QColor(0x9a, 0x9a, 0x9a), 1));
        painter->setBrush(active ? QColor(0x1a, 0x73, 0xe8) : Qt::NoBrush);
        painter->drawPolygon(funnel);
    }
    painter->restore();
}

void TZemra_BandHeader::setCoveredLeft(int width)
{
    if (m_coveredLeft == width)
        return;
    m_coveredLeft = width;
    viewport()->update();
}

QRect TZemra_BandHeader::bandRect(int band) const
{
    const TZemra_GridBand &b = m_model->bands()[size_t(band)];
    // The bounds start out reversed: if every column of the band is hidden they stay so, and the
    // empty rectangle makes paintEvent skip the band.
    int left = INT_MAX, right = INT_MIN;
    for (int c = b.firstColumn; c < b.firstColumn + b.columnCount; ++c) {
        if (isSectionHidden(c))
            continue;
        const int x = sectionViewportPosition(c);
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(c));
    }
    if (left >= right || bandRowHeight() <= 0)
        return {};
    return QRect(left, 0, right - left, bandRowHeight());
}

QRect TZemra_BandHeader::captionRectOf(const QRect &band) const
{
    QRect inSight = viewport()->rect();
    // The caption is centred in the part of the band that can be seen. For a band from -200 to 400
    // with 120 pixels covered, that is 120 to 400, less 3 at each side.
    inSight.setLeft(std::max(inSight.left(), m_coveredLeft));
    return band.intersected(inSight).adjusted(3, 1, -3, -1);
}

void TZemra_BandHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    if (!m_model)
        return;
    // Created after the base class has finished, as only one painter may be active on the viewport
    // at a time.
    QPainter p(viewport());
    const int focusedBand = m_focusedColumn >= 0 ? m_model->bandOfColumn(m_focusedColumn) : -1;
    const auto &bands = m_model->bands();
    for (int b = 0; b < int(bands.size()); ++b) {
        const TZemra_GridBand &band = bands[size_t(b)];
        const QRect r = bandRect(b);
        if (r.isEmpty())
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.position = QStyleOptionHeader::Middle;
        opt.text = QString();
        const bool focused = b == focusedBand;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        if (focused)
            p.fillRect(r.adjusted(1, 1, -1, -1), kSelectedBand);
        p.setPen(focused ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
        QString text = band.caption;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QRect textRect = captionRectOf(r);
        // A band scrolled out of sight or covered keeps its box but gets no caption.
        if (textRect.width() <= 0)
            continue;
        // Elision works on single lines, so the caption is split first and each line is shortened
        // on its own, keeping its beginning and end.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &l : lines)
            l = fontMetrics().elidedText(l, Qt::ElideMiddle, textRect.width());
        p.drawText(textRect, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    }
}

void TZemra_BandHeader::mousePressEvent(QMouseEvent *event)
{
    m_ownPress = false;
    const QPoint pos = event->position().toPoint();
    int column = -1;
    if (event->button() == Qt::LeftButton && isFilterButtonAt(pos, &column)) {
        // Set before the signal, in case a slot runs an event loop of its own, such as a popup's,
        // and the release arrives before emit returns.
        m_ownPress = true;
        emit filterRequested(column, mapToGlobal(pos));
        return;
    }
    const int band = bandAt(pos);
    if (band >= 0 && event->button() == Qt::LeftButton) {
        m_ownPress = true;
        emit bandClicked(band);
        return;
    }
    // Other presses, such as those that sort or resize a column, keep QHeaderView's behaviour.
    QHeaderView::mousePressEvent(event);
}

void TZemra_BandHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // QHeaderView did not see this press, so its release is withheld too and cannot be taken for a
    // click on a section.
    if (m_ownPress) {
        m_ownPress = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace zemra::ui
