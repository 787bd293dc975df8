// The object grid and its fixed left part.
#include "ui/grid/objectgrid.h"

#include "ui/grid/bandheader.h"
#include "ui/grid/filterpopup.h"
#include "ui/grid/griddelegate.h"

#include "viewer/viewerfields.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zemra::ui {

// --- The view ----------------------------------------------------------------------

TZemra_GridView::TZemra_GridView(QWidget *parent) : QTreeView(parent), m_header(new TZemra_BandHeader(this))
{
    setHeader(m_header);
    // The tree view makes its header unclickable while it does not sort
    // itself; the grid sorts on a caption click.
    m_header->setSectionsClickable(true);
    // Widths come from applyColumns or the user. A stretched last section would also report
    // sectionResized, and its width would be kept as one the user had chosen.
    m_header->setStretchLastSection(false);
    // With one height for the rows, the tree view need not measure them one by one, which matters
    // for a long table.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No cell editor opens. A check box changes through markPressed, which leaves the change to
    // whoever handles that signal.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // scrollTo below corrects the scroll bar by a distance in pixels, so the bar has to count
    // pixels and not columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // applyColumns reckons with this value too: the row number column leaves room for three steps,
    // 3 * 14 = 42 pixels.
    setIndentation(14);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Band captions keep to the part in sight, so a scroll redraws the
    // whole header rather than moving its pixels.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header->viewport(), qOverload<>(&QWidget::update));
}

// A plain left press on a mark cell moves the current cell and emits markPressed without reaching
// the tree view, whose own handling would replace the selection. With Ctrl or Shift held the press
// goes to the tree view, so rows can be selected from a mark cell as well. While isMarkCell is
// unset, cells behave as ordinary ones.
void TZemra_GridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && isMarkCell && isMarkCell(index)
        && event->modifiers() == Qt::NoModifier) {
        // The rows stay selected: a mark set on one of them is set on all.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        emit markPressed(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

// Qt delivers the second of two quick clicks as a double click and not as a press, so that flip
// would be lost without this handler. Taking the event also keeps the tree view from expanding the
// row, as setExpandsOnDoubleClick would have it do.
void TZemra_GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && isMarkCell && isMarkCell(index)) {
        // A second click on a box flips it back, as a box does.
        emit markPressed(index);
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TZemra_GridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // Left and right move between cells; + and - expand and collapse.
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // Walks over hidden columns to the next shown one. From column 5 with column 4 hidden,
        // Left lands on column 3.
        for (int c = current.column() + step; c >= 0 && c < model()->columnCount(); c += step) {
            if (isColumnHidden(c))
                continue;
            const QModelIndex next = current.siblingAtColumn(c);
            // NoUpdate moves the current cell and leaves the selected rows as they are.
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
            scrollTo(next);
            return;
        }
        // Right on the last shown column does nothing. Left on the first one finds no cell either,
        // but goes on to the tree view's own handling of the key.
        if (event->key() == Qt::Key_Right)
            return;
    }
    if (current.isValid() && event->key() == Qt::Key_Space && isMarkCell && isMarkCell(current)) {
        emit markPressed(current);
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The indentation left of a row's first cell lies outside the area the delegate paints, so the
// level's colour is filled in here. The fill must come first, or it would cover the branch signs.
void TZemra_GridView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    painter->fillRect(rect, TZemra_GridModel::LevelColor(index.data(TZemra_GridModel::LevelRole).toInt()));
    QTreeView::drawBranches(painter, rect, index);
}

void TZemra_GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    if (!index.isValid() || m_frozenWidth <= 0)
        return;
    // Frozen columns are shown by the fixed view on top, so they need no sideways correction.
    if (index.column() < m_frozenColumns)
        return;
    // A cell under the fixed columns is brought out to their right.
    const QRect r = visualRect(index);
    // With a frozen width of 300 and a cell starting at 250, the bar goes back by 50; the content
    // moves right by as much and the cell starts at 300, just clear of the fixed part.
    if (r.left() < m_frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (m_frozenWidth - r.left()));
}

// Takes the width in pixels and the number of columns that the fixed view covers.
// updateFixedGeometry calls it whenever either may have changed; a width of 0 turns off the
// correction in scrollTo.
void TZemra_GridView::setFrozenWidth(int width, int columns)
{
    m_frozenWidth = width;
    m_frozenColumns = columns;
    m_header->setCoveredLeft(width);
}

// --- The grid ----------------------------------------------------------------------

TZemra_ObjectGrid::TZemra_ObjectGrid(QWidget *parent)
    : QWidget(parent), m_model(std::make_unique<TZemra_GridModel>()),
      m_delegate(std::make_unique<TZemra_GridDelegate>())
{
    setObjectName(QStringLiteral("Grid"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_view = new TZemra_GridView(this);
    m_view->setObjectName(QStringLiteral("View_1"));
    m_view->setModel(m_model.get());
    m_view->setItemDelegate(m_delegate.get());
    m_view->bandHeader()->setGridModel(m_model.get());
    column->addWidget(m_view, 1);

    // The fixed view is a child of the scrolling view and in no layout. It lies over the left edge
    // of its parent, and updateFixedGeometry gives it its place and size.
    m_fixed = new TZemra_GridView(m_view);
    m_fixed->setObjectName(QStringLiteral("FixedView"));
    m_fixed->setModel(m_model.get());
    m_fixed->setItemDelegate(m_delegate.get());
    // Both views share one selection model, so the current cell and the selected rows are the same
    // in both, and connecting to it once is enough. This has to follow both setModel calls, since
    // setModel gives a view a new selection model of its own.
    m_fixed->setSelectionModel(m_view->selectionModel());
    m_fixed->bandHeader()->setGridModel(m_model.get());
    m_fixed->setFrameShape(QFrame::NoFrame);
    // The fixed part takes no keyboard focus, so key handling stays with the scrolling view, where
    // the columns of every band are shown.
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A hidden bar still holds a value. The connections below use it to keep the rows of both
    // views level.
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->show();
    // The fixed part never scrolls sideways.
    connect(m_fixed->horizontalScrollBar(), &QScrollBar::valueChanged, m_fixed, [this](int v) {
        if (v != 0)
            m_fixed->horizontalScrollBar()->setValue(0);
    });

    m_filterStrip = new QWidget(this);
    m_filterStrip->setObjectName(QStringLiteral("Filter_P"));
    auto *strip = new QHBoxLayout(m_filterStrip);
    strip->setContentsMargins(4, 2, 4, 2);
    m_filterText = new QLabel(m_filterStrip);
    m_filterText->setObjectName(QStringLiteral("Filter_C"));
    m_clearFilter = new QToolButton(m_filterStrip);
    m_clearFilter->setObjectName(QStringLiteral("ClearFilter_K"));
    m_clearFilter->setText(QStringLiteral("Clear Filter"));
    m_clearFilter->setToolTip(QStringLiteral("Show every row again"));
    strip->addWidget(m_clearFilter);
    strip->addWidget(m_filterText, 1);
    m_filterStrip->hide();
    column->addWidget(m_filterStrip);

    // What happens in one view is repeated in the other. The pairs of connections don't run in
    // circles: expanding an expanded row, collapsing a collapsed one or setting a bar to the value
    // it has emits nothing.
    for (TZemra_GridView *v : {m_view, m_fixed}) {
        TZemra_GridView *other = v == m_view ? m_fixed : m_view;
        connect(v, &QTreeView::expanded, other, [other](const QModelIndex &i) { other->expand(i); });
        connect(v, &QTreeView::collapsed, other, [other](const QModelIndex &i) { other->collapse(i); });
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, other->verticalScrollBar(), &QScrollBar::setValue);
        connect(v, &TZemra_GridView::markPressed, this, &TZemra_ObjectGrid::markPressed);
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint &p) { emit popupRequested(v->viewport()->mapToGlobal(p)); });
        connect(v->bandHeader(), &TZemra_BandHeader::bandClicked, this, &TZemra_ObjectGrid::bandClicked);
        connect(v->bandHeader(), &TZemra_BandHeader::filterRequested, this, &TZemra_ObjectGrid::showFilterPopup);
        connect(v->bandHeader(), &QHeaderView::sectionClicked, this, &TZemra_ObjectGrid::onSectionClicked);
        // A mark cell is a check box in a database's band. A check box among the shared fields has
        // database -1 and is treated as an ordinary cell.
        v->isMarkCell = [this](const QModelIndex &i) {
            const auto &cols = m_model->gridColumns();
            if (!i.isValid() || i.column() >= int(cols.size()))
                return false;
            const TZemra_GridColumn &c = cols[size_t(i.column())];
            return c.checkBox && c.database >= 0;
        };
    }
    connect(m_fixed->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a column of the fixed part reports a size of 0; the other
        // view keeps showing it.
        if (m_syncing || m_fixed->header()->isSectionHidden(logical) || size == 0)
            return;
        // Resizing the other header makes it emit sectionResized as well; the flag stops its
        // handler from sending the size back.
        m_syncing = true;
        m_view->header()->resizeSection(logical, size);
        m_syncing = false;
        // Kept under the column's key and not its number, because numbers can shift when the model
        // builds its columns again.
        m_userWidths[columnKey(logical)] = size;
        updateFixedGeometry();
    });
    connect(m_view->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing)
            return;
        m_syncing = true;
        // A column hidden in the fixed view keeps this size in its header and has it when it is
        // shown there later.
        m_fixed->header()->resizeSection(logical, size);
        m_syncing = false;
        if (size > 0 && !m_view->header()->isSectionHidden(logical))
            m_userWidths[columnKey(logical)] = size;
        updateFixedGeometry();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TZemra_ObjectGrid::onCurrentChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TZemra_ObjectGrid::keepSelectionOnTopLevel);
    // Connected after keepSelectionOnTopLevel on purpose: Qt calls receivers in the order of
    // connection, so by the time this is passed on the detail rows have already dropped out of a
    // multiple selection.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TZemra_ObjectGrid::rowsSelectionChanged);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &TZemra_ObjectGrid::applyColumns);
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, &TZemra_ObjectGrid::keepFocusedColumn);
    // After a reset the strip is refreshed through applyColumns; a layout change doesn't go that
    // way and needs its own connection.
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, &TZemra_ObjectGrid::updateFilterStrip);
    connect(m_clearFilter, &QToolButton::clicked, this, [this] {
        m_model->clearFilters();
        emit filterChanged();
    });
    // The viewport can change size while the grid does not, for instance when a scroll bar or the
    // filter strip appears, so resizeEvent alone would miss it.
    m_view->viewport()->installEventFilter(this);
    m_view->header()->installEventFilter(this);
}

TZemra_ObjectGrid::~TZemra_ObjectGrid()
{
    // The views go before the model and delegate they use.
    delete m_fixed;
    // The order matters: the fixed view is a child of this one, and deleting the parent first
    // would leave m_fixed pointing at a deleted view. Left to QWidget's destructor, both views
    // would outlive the model and delegate, which are members and go earlier.
    delete m_view;
}

QItemSelectionModel *TZemra_ObjectGrid::selection() const
{
    return m_view->selectionModel();
}

void TZemra_ObjectGrid::setViewer(viewer::TZemra_ViewerInfo *viewer)
{
    m_model->setViewer(viewer);
}

void TZemra_ObjectGrid::setDeveloperMode(bool on)
{
    m_model->setDeveloperMode(on);
}

void TZemra_ObjectGrid::suspend()
{
    m_model->suspend();
}

void TZemra_ObjectGrid::restore()
{
    m_model->rebuild();
}

// Gives both views their widths and hidden columns, then resets the focus marks, the sort signs,
// the fixed part and the filter strip. It runs after each model reset and whenever saved widths or
// a saved sort are handed in, so it must stand being repeated on unchanged columns.
void TZemra_ObjectGrid::applyColumns()
{
    const auto &cols = m_model->gridColumns();
    const int frozen = m_model->frozenColumnCount();
    const QFontMetrics fm(font());
    // Without the flag, each resize below would be recorded as a width the user chose and would
    // lay out the fixed part again in the middle of the loop.
    m_syncing = true;
    for (int c = 0; c < int(cols.size()); ++c) {
        const TZemra_GridColumn &col = cols[size_t(c)];
        // A field is as wide as its character count times the font height, or its caption plus 30
        // pixels if that is more. With a height of 16, 10 characters and a caption of 90 pixels,
        // that is max(160, 120) = 160.
        int w = 0;
        if (col.kind == TZemra_GridColumn::RowNumber)
            w = m_view->indentation() * 3 + fm.horizontalAdvance(QStringLiteral("99999 ")) + 6;
        else
            w = std::max(fm.height() * col.displayWidth, fm.horizontalAdvance(col.caption) + 30);
        // A width the user set earlier wins over the calculated one.
        if (const auto kept = m_userWidths.find(columnKey(c)); kept != m_userWidths.end())
            w = kept->second;
        m_view->setColumnHidden(c, false);
        m_view->header()->resizeSection(c, w);
        m_fixed->setColumnHidden(c, c >= frozen);
        m_fixed->header()->resizeSection(c, w);
        m_fixedCount = frozen;
    }
    m_syncing = false;
    // The focus is forgotten here, so the next current cell counts as a column change even if its
    // number is the same as before.
    m_lastColumn = -1;
    m_view->bandHeader()->setFocusedColumn(-1);
    m_fixed->bandHeader()->setFocusedColumn(-1);
    // A sort the model kept through its rebuild stays shown.
    for (TZemra_GridView *v : {m_view, m_fixed})
        v->bandHeader()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    // Has to wait for the loop to end, as it adds up the section sizes of the scrolling view.
    updateFixedGeometry();
    updateFilterStrip();
    // A saved sort waits until there are rows. Its key is cleared when it is applied, so later
    // resets don't impose it again; if no column matches, it goes on waiting.
    if (!m_pendingSortKey.isEmpty() && m_model->rowCount() > 0) {
        for (int c = 0; c < int(cols.size()); ++c) {
            if (cols[size_t(c)].sortable && columnKey(c) == m_pendingSortKey) {
                m_pendingSortKey.clear();
                m_model->sort(c, m_pendingSortOrder);
                for (TZemra_GridView *v : {m_view, m_fixed})
                    v->bandHeader()->setSortIndicator(c, m_pendingSortOrder);
                break;
            }
        }
    }
}

// Names a column independently of its number, for saved widths and the saved sort. A shared field
// captioned "A/B" gives "Shared.A_B". The database number is not part of the key, so fields with
// the same caption in different bands share one width, and a saved sort goes to the first sortable
// one.
QString TZemra_ObjectGrid::columnKey(int column) const
{
    const auto &cols = m_model->gridColumns();
    if (column < 0 || column >= int(cols.size()))
        return QString();
    const TZemra_GridColumn &c = cols[size_t(column)];
    if (c.kind != TZemra_GridColumn::Field)
        return c.kind == TZemra_GridColumn::RowNumber ? QStringLiteral("Row") : QStringLiteral("RecordIndex");
    QString caption = c.caption;
    // Keys of a settings file take no slashes.
    caption.replace(u'/', u'_').replace(u'\\', u'_');
    return (c.database < 0 ? QStringLiteral("Shared.") : QStringLiteral("Band.")) + caption;
}

void TZemra_ObjectGrid::setColumnWidths(std::map<QString, int> widths)
{
    m_userWidths = std::move(widths);
    applyColumns();
}

// Reports the sort in force, or else the one still waiting for rows, so a saved sort is not lost
// if it is asked for before a load. sortOrder goes by the same rule.
QString TZemra_ObjectGrid::sortKey() const
{
    return m_model->sortColumn() >= 0 ? columnKey(m_model->sortColumn()) : m_pendingSortKey;
}

Qt::SortOrder TZemra_ObjectGrid::sortOrder() const
{
    return m_model->sortColumn() >= 0 ? m_model->sortOrder() : m_pendingSortOrder;
}

// Applied at once if the model already has rows, otherwise by the applyColumns that follows a
// reset.
void TZemra_ObjectGrid::setPendingSort(const QString &key, Qt::SortOrder order)
{
    m_pendingSortKey = key;
    m_pendingSortOrder = order;
    applyColumns();
}

void TZemra_ObjectGrid::updateFixedGeometry()
{
    // "Base DB View", then the base's band, as long as they leave most of
    // the width to the bands that scroll.
    const int room = m_view->viewport()->width() * 3 / 4;
    int fixed = 0, w = 0;
    // A band is fixed whole or not at all. With a viewport of 1000 pixels there is room for 750:
    // bands of 300 and 400 both fit, while with 300 and 500 just the first is fixed.
    for (const TZemra_GridBand &b : m_model->bands()) {
        if (b.database > 0)
            break;
        int bw = 0;
        // Measured in the scrolling view, because a column hidden in the fixed view has size 0
        // there.
        for (int c = b.firstColumn; c < b.firstColumn + b.columnCount; ++c)
            bw += m_view->header()->sectionSize(c);
        if (w + bw > room)
            break;
        w += bw;
        fixed = b.firstColumn + b.columnCount;
    }
    // This runs on every resize, so the columns are hidden or shown again only if the number of
    // fixed ones has changed.
    if (fixed != m_fixedCount) {
        m_fixedCount = fixed;
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_fixed->setColumnHidden(c, c >= fixed);
    }
    m_fixed->setVisible(w > 0);
    m_view->setFrozenWidth(w, fixed);
    const int f = m_view->frameWidth();
    // The fixed view has no frame and starts inside its parent's. Taking the same header height
    // and the same total height puts its rows exactly beside those of the scrolling view.
    m_fixed->setGeometry(f, f, w, m_view->viewport()->height() + m_view->header()->height());
    m_fixed->header()->setFixedHeight(m_view->header()->height());
    m_fixed->horizontalScrollBar()->setValue(0);
    m_fixed->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

void TZemra_ObjectGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFixedGeometry();
}

bool TZemra_ObjectGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_view->viewport() || watched == m_view->header()))
        updateFixedGeometry();
    return QWidget::eventFilter(watched, event);
}

// Moving within a row reports just the column. When both change, focusedColumnChanged comes before
// focusedRowChanged.
void TZemra_ObjectGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const bool rowMoved = m_model->positionOf(current) != m_model->positionOf(previous);
    markFocusedColumn(current.isValid() ? current.column() : -1);
    if (rowMoved)
        emit focusedRowChanged();
}

void TZemra_ObjectGrid::markFocusedColumn(int column)
{
    if (column == m_lastColumn)
        return;
    const int before = m_lastColumn;
    // Stored before the signal goes out, so a receiver that causes another focus change starts
    // from the new column. Going from 4 to 7 emits (7, 4).
    m_lastColumn = column;
    m_view->bandHeader()->setFocusedColumn(column);
    m_fixed->bandHeader()->setFocusedColumn(column);
    emit focusedColumnChanged(column, before);
}

void TZemra_ObjectGrid::keepFocusedColumn()
{
    // A filter hid the focused row: the first row left takes the focus in
    // the same column, so the focused band stays.
    if (focusedIndex().isValid() || m_lastColumn < 0 || m_lastColumn >= m_model->columnCount())
        return;
    // If the filter leaves no rows there is nothing to focus. m_lastColumn stays, so a later
    // layout change that brings rows back restores the focus in that column.
    const QModelIndex i = m_model->index(0, m_lastColumn);
    if (!i.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i);
}

QModelIndex TZemra_ObjectGrid::focusedIndex() const
{
    return m_view->selectionModel()->currentIndex();
}

int TZemra_ObjectGrid::focusedColumn() const
{
    const QModelIndex i = focusedIndex();
    return i.isValid() ? i.column() : -1;
}

int TZemra_ObjectGrid::focusedPosition() const
{
    return m_model->positionOf(focusedIndex());
}

// Returns -1 when no band has the focus, but also for the shared band, whose database is -1.
int TZemra_ObjectGrid::focusedDatabase() const
{
    const int b = m_model->bandOfColumn(focusedColumn());
    return b >= 0 ? m_model->bands()[size_t(b)].database : -1;
}

int TZemra_ObjectGrid::focusedLevel() const
{
    return m_model->levelOf(focusedIndex());
}

// Changes the column and keeps the row and the selection; without a focused row the first one is
// used.
void TZemra_ObjectGrid::focusColumn(int column)
{
    QModelIndex i = focusedIndex();
    if (!i.isValid())
        i = m_model->index(0, 0);
    if (column < 0 || column >= m_model->columnCount())
        return;
    if (!i.isValid()) {
        // No rows: the header still shows which column and band have the focus.
        markFocusedColumn(column);
        return;
    }
    const QModelIndex next = i.siblingAtColumn(column);
    m_view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    m_view->scrollTo(next);
}

// Focuses and selects a row by its master table position, in the column that has the focus now or
// else the first. Returns false and changes nothing if the model has no index for the position.
bool TZemra_ObjectGrid::focusPosition(int pos, bool expand)
{
    const int column = std::max(0, focusedColumn());
    const QModelIndex i = m_model->indexOfPosition(pos, column);
    if (!i.isValid())
        return false;
    // Opens the rows above from the inside out. Column 0 is used because a tree view keeps the
    // expanded state there; the connections in the constructor repeat it in the fixed view.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        m_view->expand(p.siblingAtColumn(0));
    if (expand)
        m_view->expand(i.siblingAtColumn(0));
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i, QAbstractItemView::PositionAtTop);
    return true;
}

void TZemra_ObjectGrid::focusFirstColumnOfLastBand()
{
    const auto &bands = m_model->bands();
    if (bands.empty())
        return;
    QModelIndex i = m_model->index(0, bands.back().firstColumn);
    if (!i.isValid()) {
        focusColumn(bands.back().firstColumn);
        return;
    }
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i);
}

std::vector<int> TZemra_ObjectGrid::selectedPositions() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows(0);
    // View order: compare the rows' paths from the top.
    auto path = [](QModelIndex i) {
        std::vector<int> r;
        for (; i.isValid(); i = i.parent())
            r.push_back(i.row());
        std::reverse(r.begin(), r.end());
        return r;
    };
    // Paths compare element by element, so a parent comes before its children and they come before
    // the next row: {2}, {2, 0}, {10}.
    std::vector<std::pair<std::vector<int>, int>> keyed;
    keyed.reserve(size_t(rows.size()));
    for (const QModelIndex &i : rows)
        keyed.emplace_back(path(i), m_model->positionOf(i));
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> r;
    r.reserve(keyed.size());
    for (auto &k : keyed)
        r.push_back(k.second);
    return r;
}

// Replaces the selection in one step, so one change is reported instead of one per row. Positions
// without an index are skipped, and the current cell stays where it is.
void TZemra_ObjectGrid::selectPositions(const std::vector<int> &positions)
{
    QItemSelection s;
    for (int p : positions) {
        const QModelIndex i = m_model->indexOfPosition(p, 0);
        // no
        if (i.isValid())
            s.select(i, i.siblingAtColumn(m_model->columnCount() - 1));
    }
    m_view->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
}

void TZemra_ObjectGrid::keepSelectionOnTopLevel()
{
    if (m_syncing)
        return;
    const QModelIndexList rows = m_view->selectionModel()->selectedRows(0);
    // A single selected row may be of any level.
    if (rows.size() < 2)
        return;
    // Several rows at once only on the top level: detail rows drop out of a
    // selection of more than one row, and when only detail rows were
    // selected the focused one stays.
    QItemSelection drop;
    int kept = 0;
    for (const QModelIndex &i : rows) {
        if (m_model->levelOf(i) == 1)
            ++kept;
        else
            drop.select(i, i.siblingAtColumn(m_model->columnCount() - 1));
    }
    if (drop.isEmpty())
        return;
    // The select calls below emit selectionChanged and would enter this method again; the flag
    // ends that at the top.
    m_syncing = true;
    if (kept > 0) {
        m_view->selectionModel()->select(drop, QItemSelectionModel::Deselect);
    } else {
        const QModelIndex current = focusedIndex();
        m_view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

void TZemra_ObjectGrid::setTopLevelExpanded(bool expanded)
{
    // With a layout pending, each call only records the row; the layout
    // then runs once.
    m_view->deferLayout();
    m_fixed->deferLayout();
    const int n = m_model->rowCount();
    for (int r = 0; r < n; ++r) {
        const QModelIndex i = m_model->index(r, 0);
        // Opening or closing in one view is enough, since the other follows through the expanded
        // and collapsed signals. Deeper levels keep their state.
        if (m_model->hasChildren(i))
            m_view->setExpanded(i, expanded);
    }
}

void TZemra_ObjectGrid::collapseAll()
{
    m_view->collapseAll();
    m_fixed->collapseAll();
}

// The first click on a column sorts it ascending and further clicks turn the order round. A click
// on a column that cannot sort brings back the load order.
void TZemra_ObjectGrid::onSectionClicked(int column)
{
    const auto &cols = m_model->gridColumns();
    if (column < 0 || column >= int(cols.size()))
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (!cols[size_t(column)].sortable) {
        column = -1; // back to the load order
    } else if (m_model->sortColumn() == column) {
        order = m_model->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    sortBy(column, order);
}

void TZemra_ObjectGrid::sortBy(int column, Qt::SortOrder order)
{
    const auto &cols = m_model->gridColumns();
    if (column >= int(cols.size()) || (column >= 0 && !cols[size_t(column)].sortable))
        column = -1;
    m_model->sort(column, order);
    // The model's sort does not touch the headers, so both get the sign here; column -1 removes
    // it.
    for (TZemra_GridView *v : {m_view, m_fixed})
        v->bandHeader()->setSortIndicator(column, order);
}

void TZemra_ObjectGrid::showFilterPopup(int column, const QPoint &globalPos)
{
    const auto &cols = m_model->gridColumns();
    if (column < 0 || column >= int(cols.size()))
        return;
    // The popup gets the values and the filter as they are when it opens. Its choice comes back
    // through the applied signal, and filterChanged is emitted once the model has the new filter.
    auto *popup = new TZemra_FilterPopup(cols[size_t(column)].caption, m_model->distinctValues(column),
                                         m_model->columnFilter(column), this);
    connect(popup, &TZemra_FilterPopup::applied, this, [this, column](const TZemra_ColumnFilter &f) {
        m_model->setColumnFilter(column, f);
        emit filterChanged();
    });
    popup->move(globalPos);
    popup->show();
}

// Puts the column filters into words, such as: Name in (a, B); DB 1 Size contains "x". Columns of
// the first band go without a database number.
QString TZemra_ObjectGrid::filterDescription() const
{
    QStringList parts;
    const auto &cols = m_model->gridColumns();
    const auto &bands = m_model->bands();
    for (int c = 0; c < int(cols.size()); ++c) {
        const TZemra_ColumnFilter f = m_model->columnFilter(c);
        if (!f.isActive())
            continue;
        QString name = cols[size_t(c)].caption;
        const int b = m_model->bandOfColumn(c);
        if (b > 0)
            name = QStringLiteral("DB %1 %2").arg(bands[size_t(b)].database).arg(name);
        QStringList conds;
        if (!f.values.isEmpty()) {
            // A QSet has no fixed order; sorting keeps the text the same from one call to the
            // next.
            QStringList v(f.values.begin(), f.values.end());
            v.sort(Qt::CaseInsensitive);
            conds << QStringLiteral("in (%1)").arg(v.join(QStringLiteral(", ")));
        }
        if (!f.text.isEmpty())
            conds << QStringLiteral("contains \"%1\"").arg(f.text);
        parts << name + QLatin1Char(' ') + conds.join(QStringLiteral(" and "));
    }
    return parts.join(QStringLiteral("; "));
}

// Shows the strip while the model is filtered, for example "12 of 340 rows:" and the conditions.
// Showing or hiding it changes the height of the view above, which reaches the fixed part through
// eventFilter.
void TZemra_ObjectGrid::updateFilterStrip()
{
    const bool on = m_model->isFiltered();
    m_filterStrip->setVisible(on);
    if (on)
        m_filterText->setText(QStringLiteral("%1 of %2 rows: %3")
                                  .arg(m_model->shownTopCount())
                                  .arg(m_model->topCount())
                                  .arg(filterDescription()));
    // Done when the filter has ended as well, so the headers are redrawn in both cases.
    for (TZemra_GridView *v : {m_view, m_fixed})
        v->header()->viewport()->update();
}

} // namespace zemra::ui
