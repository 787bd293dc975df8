// Compare list view, its fixed number column and its cell painting.
#include "ui/compare/comparelistview.h"

#include "ui/compare/comparefont.h"
#include "ui/compare/compareimages.h"
#include "ui/compare/comparelistmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace zemra::ui {

using namespace compare_styles;

// --- LineNumberHeader -------------------------------------------------------

LineNumberHeader::LineNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    setFocusPolicy(Qt::NoFocus);
    setFont(CompareFont());
    // Lowers the floor under section heights, so that the style's minimum cannot push rows above
    // the height the list view derives from its font.
    setMinimumSectionSize(1);
}

void LineNumberHeader::setShowImage(bool on)
{
    m_image = on;
    relayout();
}

void LineNumberHeader::setShowNumber(bool on)
{
    m_number = on;
    relayout();
}

void LineNumberHeader::setHiddenWidth(int width)
{
    m_hiddenWidth = width;
    relayout();
}

void LineNumberHeader::relayout()
{
    // All three setters change what sizeHint computes, so each ends here. With image and number
    // off and no hidden width the hint is 0, and the header is hidden.
    setVisible(sizeHint().width() > 0);
    updateGeometry();
    viewport()->update();
    // The table lays its header out again from the new hint.
    emit geometriesChanged();
}

QSize LineNumberHeader::sizeHint() const
{
    // The parts add up: image and number give 30 + 40 = 70, the number alone 40. The hidden width
    // stands in when both are off and is not added to them.
    int w = (m_image ? kImageWidth : 0) + (m_number ? kNumberWidth : 0);
    if (w == 0)
        w = m_hiddenWidth;
    return QSize(w, defaultSectionSize());
}

void LineNumberHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    painter->save();
    QRect r = rect;
    if (m_image) {
        const QRect img(r.left(), r.top(), kImageWidth, r.height());
        painter->fillRect(img, palette().button());
        const int value = model()->headerData(logicalIndex, Qt::Vertical, CompareListModel::LineValueRole).toInt();
        if (value > 0) {
            // Keeps a pixel free above and below and caps the image at 14: a row 18 high gives
            // min(16, 14) = 14, a row 12 high gives 10.
            const int s = std::min(img.height() - 2, 14);
            const QPixmap pm = CompareImage(value, s, devicePixelRatioF());
            painter->drawPixmap(img.left() + (img.width() - s) / 2, img.top() + (img.height() - s) / 2, pm);
        }
        // right() is the last pixel inside a QRect, hence the + 1: an image cell covering 0 to 29
        // leaves the number part starting at 30.
        r.setLeft(img.right() + 1);
    }
    painter->fillRect(r, RowNoCol_S);
    if (m_number) {
        painter->setPen(palette().color(QPalette::WindowText));
        const QString n = model()->headerData(logicalIndex, Qt::Vertical, Qt::DisplayRole).toString();
        painter->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, n);
    }
    // Uses the whole section rect and comes after the fills, which would otherwise paint over the
    // separator.
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->restore();
}

// --- CompareLineDelegate -----------------------------------------------------

void CompareLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int value = index.data(CompareListModel::LineValueRole).toInt();
    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.widget && option.widget->hasFocus();
    QColor back = option.palette.color(QPalette::Base);
    QColor text = option.palette.color(QPalette::Text);
    // Selection outranks the line value, so an added or changed line gives up its own colour while
    // it is selected.
    if (selected && active) {
        back = FocusedLine_S;
        text = Qt::black;
    } else if (selected) {
        back = InactiveLine_S;
    } else if (value == 3) {
        back = AddedLine_S;
    } else if (value == 4) {
        back = ChangedLine_S;
    }
    painter->save();
    painter->fillRect(option.rect, back);
    // The pattern brush leaves the gaps between its strokes unpainted, so the background filled
    // above shows through and a focused placeholder still looks focused.
    if (value == 1) {
        // A placeholder: no text, a hatch.
        painter->fillRect(option.rect, QBrush(NoLine_S, Qt::BDiagPattern));
    } else {
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }
    if (selected && !active) {
        // The focused row stays visible while the list has no focus.
        painter->setPen(QPen(option.palette.color(QPalette::Mid), 1, Qt::DotLine));
        // A one pixel outline reaches one pixel past the rect's width and height, so both shrink
        // by 1 to keep it inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// --- CompareListView ---------------------------------------------------------

CompareListView::CompareListView(QWidget *parent) : QTableView(parent)
{
    m_header = new LineNumberHeader(this);
    setVerticalHeader(m_header);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    setFont(CompareFont());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Scrolling by item makes the bar's value a row position instead of a pixel offset.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new CompareLineDelegate(this));
    // Measured from the view's own font, so setFont must come first; a font height of 15 gives
    // rows of 17.
    const int rowHeight = QFontMetrics(font()).height() + 2;
    m_header->setDefaultSectionSize(rowHeight);
}

void CompareListView::setListModel(CompareListModel *model)
{
    m_model = model;
    setModel(model);
    // setModel gives the view a new selection model, so this connection has to follow it; made
    // earlier, it would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit focusedRowChanged(current.isValid() ? current.row() : -1); });
    connect(model, &QAbstractItemModel::modelReset, this, &CompareListView::applyWidth);
}

int CompareListView::focusedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void CompareListView::setFocusedRow(int row, QAbstractItemView::ScrollHint hint)
{
    // Asking for the row that is already focused does nothing at all: no signal and no scrolling
    // to the hint.
    if (!m_model || row == focusedRow())
        return;
    // A row outside the model clears both selection and current index, which reports -1 through
    // focusedRowChanged.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex i = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A row is the whole width: only the vertical position follows it.
    const int left = horizontalScrollBar()->value();
    scrollTo(i, hint);
    horizontalScrollBar()->setValue(left);
}

int CompareListView::bestFitWidth() const
{
    if (!m_model)
        return 0;
    // Multiplies the width of one x instead of measuring each line: an x of 7 pixels and a widest
    // line of 100 give 7 * 100 + 8 = 708.
    return QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) * m_model->widestLine() + 8;
}

void CompareListView::setContentWidth(int width)
{
    m_contentWidth = width;
    applyWidth();
}

void CompareListView::applyWidth()
{
    // The column fills the view even when its lines are short: content 300 in a viewport of 500
    // gives 500. A resize or a model reset therefore has to compute it again.
    if (model() && model()->columnCount() > 0)
        setColumnWidth(0, std::max(m_contentWidth, viewport()->width()));
}

void CompareListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    applyWidth();
}

void CompareListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The delegate picks the selected row's colour by the view's focus, so a change of focus needs
    // a repaint.
    viewport()->update();
}

void CompareListView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void CompareListView::copyLines() const
{
    if (m_model)
        QApplication::clipboard()->setText(m_model->copyText());
}

void CompareListView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+C and Ctrl+Insert, with no other modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is already masked off, so Insert on the keypad counts too. Ctrl+Shift+C does
    // not match and goes on to the table.
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        copyLines();
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Right) {
        emit moveFocusRight();
        event->accept();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Left) {
        emit moveFocusLeft();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace zemra::ui
