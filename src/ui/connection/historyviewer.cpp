// The history list window.
#include "ui/connection/historyviewer.h"

#include "ui/prompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace zemra::ui {

using namespace zemra::connections;

namespace {

// Widths in pixels. fill() applies them to the columns and wantedSize() sums the same constants,
// so the size asked for fits the columns as they are set up.
constexpr int kRowNumberWidth = 28;
constexpr int kTextWidth = 140;

// The viewer whose DoActivateForm() is currently waiting. It is set just before the wait and
// cleared after it; the destructor clears it too, so Active() does not hand out a destroyed
// viewer.
THistoryViewer *g_active = nullptr;

} // namespace

// --- THistoryModel -------------------------------------------------------------

THistoryModel::THistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

// Refills the model inside a reset, so views drop their old indexes. The item pointers are
// borrowed from the history and stay in its order. The column count follows the longest row: items
// with 2 texts and 3 current strings give 3 text columns, plus the number column.
void THistoryModel::setHistory(THistory *history, const QStringList &currentStrings, const QStringList &captions)
{
    beginResetModel();
    m_rows.clear();
    m_numbers.clear();
    m_current.clear();
    m_captions = captions;
    m_texts = 0;
    if (history)
        for (int i = 0; i < history->Count(); ++i) {
            m_rows << history->Items(i);
            m_texts = std::max(m_texts, history->Items(i)->Count());
        }
    // The current row exists if at least one string holds more than blanks. A list such as "" and
    // "  " adds no row, but with one filled string the blank ones are kept too, so text i still
    // lands in column i + 1.
    m_hasCurrent = false;
    for (const QString &s : currentStrings)
        m_hasCurrent = m_hasCurrent || !s.trimmed().isEmpty();
    if (m_hasCurrent) {
        for (const QString &s : currentStrings)
            m_current << s.trimmed();
        m_texts = std::max(m_texts, int(m_current.size()));
    }
    // Must follow m_rows and m_hasCurrent, since rowCount() is computed from both. The numbers are
    // stored rather than derived from the row, so they survive deletions.
    for (int i = 0; i < rowCount(); ++i)
        m_numbers << i + 1;
    endResetModel();
}

// Translates a grid row into an index of m_rows, which leaves out the current row. With a current
// row, grid row 0 gives -1 and so null, and grid row 1 gives m_rows[0]. Callers must expect null
// for the current row as well as for a row out of range.
THistoryItem *THistoryModel::itemAt(int row) const
{
    const int r = row - (m_hasCurrent ? 1 : 0);
    return r >= 0 && r < m_rows.size() ? m_rows[r] : nullptr;
}

// Takes a source row, not a row of the sorted view. With a current row and three items the numbers
// are 1, 2, 3, 4; removing row 1 drops m_rows[0] and leaves 1, 3, 4. Removing the current row just
// clears the flag, after which grid rows and m_rows have the same indexes.
void THistoryModel::removeGridRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    if (m_hasCurrent && row == 0)
        m_hasCurrent = false;
    else
        m_rows.removeAt(row - (m_hasCurrent ? 1 : 0));
    m_numbers.removeAt(row);
    endRemoveRows();
}

int THistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_hasCurrent ? 1 : 0);
}

int THistoryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_texts + 1; }

QVariant THistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Answered before any look at the column, so each cell of a row yields the row's item. It
    // travels as void*, and the reader has to cast it back to THistoryItem*.
    if (role == ItemRole)
        return QVariant::fromValue(static_cast<void *>(itemAt(index.row())));
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(m_numbers.value(index.row())) : QVariant();
    // Rows may have fewer texts than the widest one; for the current row value() then gives an
    // empty string.
    const int text = index.column() - 1;
    if (m_hasCurrent && index.row() == 0)
        return m_current.value(text);
    const THistoryItem *item = itemAt(index.row());
    return item ? item->Text(text) : QString();
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("Row");
    return m_captions.value(section - 1);
}

// --- THistoryFilter ------------------------------------------------------------

void THistoryFilter::setShown(const QList<bool> &shown)
{
    m_shown = shown;
    invalidateFilter();
}

void THistoryFilter::setFilterText(const QString &text)
{
    m_text = text.trimmed();
    invalidateFilter();
}

// Starts at column 1, so typing "3" does not match row numbers. Hidden columns are skipped,
// because a match there would leave the user with a row that shows no reason for being listed;
// columns beyond the list count as shown. The current row is filtered like the others.
bool THistoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel *m = sourceModel();
    for (int c = 1; c < m->columnCount(sourceParent); ++c) {
        if (!m_shown.value(c, true))
            continue;
        if (m->index(sourceRow, c, sourceParent).data().toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool THistoryFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The number column sorts by source position, which is the order in which the numbers were
    // given.
    if (left.column() == 0)
        return left.row() < right.row();
    const int c = QString::compare(left.data().toString(), right.data().toString(), Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    // For a descending sort the proxy calls this with the two sides swapped, so the tie-break has
    // to be turned round as well. With equal texts in source rows 2 and 5, it asks whether 5 is
    // less than 2; the answer true puts row 2 first, as in an ascending sort.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

// --- placement -----------------------------------------------------------------

QRect HistoryViewerGeometry(const QRect &screen, const QRect &anchor, const QSize &wanted, int limitedWidthExtra)
{
    int width = wanted.width();
    int height = wanted.height();
    // A default-constructed or empty rectangle counts as no anchor.
    if (!anchor.isValid()) {
        height = std::min(height, screen.height() * 4 / 5);
        width = std::min(width, screen.width() * 4 / 5);
        return QRect(screen.left() + (screen.width() - width) / 2, screen.top() + (screen.height() - height) / 2,
                     width, height);
    }
    // QRect::bottom() is the last row inside the rectangle. On a screen 1000 by 800 at the origin,
    // an anchor at top 100 with height 20 has bottom 119: below is 799 - 119 = 680, above is 100,
    // and the window may use 680 * 4 / 5 = 544. Equal room on both sides goes below.
    const int below = screen.bottom() - anchor.bottom();
    const int above = anchor.top() - screen.top();
    const bool goAbove = below < above;
    const int room = (goAbove ? above : below) * 4 / 5;
    // A wanted height of 600 is cut to 544 in that case, and the width grows by limitedWidthExtra.
    // This comes before the width limit, so the extra cannot push the window past four fifths of
    // the screen.
    if (height > room) {
        height = room;
        width += limitedWidthExtra;
    }
    width = std::min(width, screen.width() * 4 / 5);
    int left = anchor.right() < width ? screen.left() : anchor.left();
    // Pulls the window back from the right edge. With the screen's right() at 999, a width of 400
    // and left at 900, left becomes 600. The clamp to the left edge comes last and so wins.
    if (left + width > screen.right() + 1)
        left = screen.right() + 1 - width;
    left = std::max(left, screen.left());
    // Uses the height after cutting, so a window above the anchor ends right against it.
    const int top = goAbove ? anchor.top() - height : anchor.bottom() + 1;
    return QRect(left, top, width, height);
}

// --- THistoryViewer ------------------------------------------------------------

THistoryViewer::THistoryViewer(TZemra_Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_model(new THistoryModel(this)), m_filter(new THistoryFilter(this)),
      Filter_E(new QLineEdit(this)), BaseView(new QTableView(this))
{
    setObjectName(QStringLiteral("HistoryViewer"));
    setWindowTitle(QStringLiteral("History"));
    m_filter->setSourceModel(m_model);
    m_filter->setSortCaseSensitivity(Qt::CaseInsensitive);

    Filter_E->setObjectName(QStringLiteral("Filter_E"));
    Filter_E->setPlaceholderText(QStringLiteral("Filter"));
    Filter_E->setClearButtonEnabled(true);
    Filter_E->setToolTip(QStringLiteral("Shows the rows whose shown texts hold this text"));
    connect(Filter_E, &QLineEdit::textChanged, m_filter, &THistoryFilter::setFilterText);

    BaseView->setObjectName(QStringLiteral("BaseView"));
    BaseView->setModel(m_filter);
    BaseView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BaseView->setSelectionBehavior(QAbstractItemView::SelectRows);
    BaseView->setSelectionMode(QAbstractItemView::SingleSelection);
    BaseView->setSortingEnabled(true);
    BaseView->setWordWrap(false);
    BaseView->verticalHeader()->hide();
    // wantedSize() multiplies this default height by the row count, so rows are expected to keep
    // it.
    BaseView->verticalHeader()->setDefaultSectionSize(BaseView->fontMetrics().height() + 6);
    BaseView->horizontalHeader()->setSectionsMovable(false);
    BaseView->horizontalHeader()->setHighlightSections(false);
    BaseView->horizontalHeader()->setStretchLastSection(true);
    // Both the grid and the filter field send their keys through eventFilter(), which tells them
    // apart by the watched object.
    BaseView->installEventFilter(this);
    connect(BaseView, &QTableView::doubleClicked, this, [this] { choose(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Filter_E);
    layout->addWidget(BaseView, 1);
    Filter_E->installEventFilter(this);
}

THistoryViewer::~THistoryViewer()
{
    if (g_active == this)
        g_active = nullptr;
}

THistoryViewer *THistoryViewer::Active() { return g_active; }

// Fills the grid at once from the current strings, captions and visibilities set so far. Those
// setters only store their values, so they have to be called before this one.
void THistoryViewer::setHistoryKey(const QString &key)
{
    FHistoryKey = key;
    fill();
}

void THistoryViewer::setCaptions(const QStringList &captions, const QList<bool> &visibles)
{
    FCaptions = captions;
    FVisibles = visibles;
}

void THistoryViewer::setSorting(int column, bool descending)
{
    FSortColIndex = column;
    FSortDesc = descending;
}

void THistoryViewer::setRightToLeft(bool rightToLeft)
{
    FRightToLeft = rightToLeft;
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void THistoryViewer::fill()
{
    m_model->setHistory(HistoryOf(FHistoryKey), FCurrentItems, FCaptions);
    // The leading true is the number column, which shifts FVisibles by one to match model columns.
    // Text columns without an entry in FVisibles are shown. The filter and the grid get the same
    // list, so searching and display agree.
    QList<bool> shown{true};
    for (int i = 0; i < m_model->textColumns(); ++i)
        shown << FVisibles.value(i, true);
    m_filter->setShown(shown);
    QHeaderView *header = BaseView->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        BaseView->setColumnHidden(c, !shown.value(c, true));
        header->resizeSection(c, c == 0 ? kRowNumberWidth : kTextWidth);
    }
    header->setSectionResizeMode(0, QHeaderView::Fixed);
}

// Counts the rows that pass the filter and the columns not hidden, so it needs fill() to have run.
// With two shown texts the columns give 2 + 28 + 2 * 140 = 310, before the scroll bar and frame.
QSize THistoryViewer::wantedSize() const
{
    int width = 2;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!BaseView->isColumnHidden(c))
            width += c == 0 ? kRowNumberWidth : kTextWidth;
    const int rows = m_filter->rowCount();
    const int height = BaseView->verticalHeader()->defaultSectionSize() * rows + 24 + Filter_E->sizeHint().height()
                       + BaseView->horizontalHeader()->sizeHint().height();
    const int frame = 2 * BaseView->frameWidth() + 4;
    return QSize(width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frame, height + frame);
}

void THistoryViewer::place()
{
    QWidget *anchor = FEditComntrol.data();
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect anchorRect = anchor ? QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()) : QRect();
    const QRect r = HistoryViewerGeometry(available, anchorRect, wantedSize());
    // The minimum must not exceed the computed size, or resize() would be raised to it and the
    // window would leave its place. A size of 310 by 250 becomes its own minimum, while 700 by 500
    // gets 400 by 300.
    setMinimumSize(r.size().boundedTo(QSize(400, 300)));
    resize(r.size());
    move(r.topLeft());
}

THistoryItem *THistoryViewer::DoActivateForm(QWidget *AEditControl, bool AModal)
{
    FEditComntrol = AEditControl;
    m_chosen = nullptr;
    m_wasActive = false;
    // Sorting column -1 returns the proxy to source order, which is used when no valid column was
    // given.
    if (FSortColIndex >= 0 && FSortColIndex < m_model->columnCount())
        BaseView->sortByColumn(FSortColIndex, FSortDesc ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        m_filter->sort(-1);
    // Done after sorting, so the row on top of the view is the focused one and Enter can choose it
    // at once.
    if (m_filter->rowCount() > 0)
        BaseView->setCurrentIndex(m_filter->index(0, 1));
    place();
    BaseView->setFocus();
    g_active = this;
    if (AModal || !AEditControl) {
        exec();
    } else {
        show();
        raise();
        activateWindow();
        // Keeps the call blocking while other windows remain usable. The loop ends when the dialog
        // is accepted or rejected, and also when the application quits, since nothing else would
        // end it then.
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        loop.exec();
        hide();
    }
    g_active = nullptr;
    return result() == QDialog::Accepted ? m_chosen : nullptr;
}

void THistoryViewer::choose()
{
    const QModelIndex at = BaseView->currentIndex();
    if (!at.isValid())
        return;
    // Reads the item through the proxy, so no mapping to a source row is needed. For the current
    // row it is null: the dialog is accepted, yet the caller gets null just as after a cancel.
    m_chosen = static_cast<THistoryItem *>(at.siblingAtColumn(0).data(THistoryModel::ItemRole).value<void *>());
    accept();
}

void THistoryViewer::DoDelete()
{
    const QModelIndex at = BaseView->currentIndex();
    if (!at.isValid())
        return;
    if (!m_prompter.confirm(this, QStringLiteral("Do you really want to remove this line?"), true))
        return;
    // The view's index is in sorted and filtered order, while the model's methods take source
    // rows.
    const int sourceRow = m_filter->mapToSource(at).row();
    THistoryItem *item = m_model->itemAt(sourceRow);
    // The history is asked first, and if it refuses, the grid row stays. The current row has no
    // item, so it leaves the grid without touching the history.
    if (item) {
        THistory *h = HistoryOf(FHistoryKey);
        if (!h || !h->DeleteByUser(item))
            return;
    }
    m_model->removeGridRow(sourceRow);
}

bool THistoryViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Delete:
            // In the filter field Delete keeps its editing meaning.
            if (watched == BaseView) {
                DoDelete();
                return true;
            }
            break;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
            // Moves the grid's selection while the typing focus stays in the filter field. The
            // event sent passes this filter again with the grid as watched object, falls through
            // the case and reaches the view.
            if (watched == Filter_E) {
                QApplication::sendEvent(BaseView, event);
                return true;
            }
            break;
        default:
            // Typing in the grid filters its rows.
            if (watched == BaseView && !key->text().isEmpty() && key->text().at(0).isPrint()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The focus moves first, then the same key is passed on, so the first character
                // typed is not lost. Returning true keeps the grid from also using it for its own
                // keyboard search.
                Filter_E->setFocus();
                QApplication::sendEvent(Filter_E, event);
                return true;
            }
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void THistoryViewer::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        // Until the window has been active once, losing activation means nothing; this flag marks
        // that point and is reset by each DoActivateForm().
        m_wasActive = true;
    } else if (m_wasActive && !isModal()) {
        // Another window took the focus: the choice is given up.
        QWidget *now = QApplication::activeWindow();
        if (!now || !isAncestorOf(now))
            reject();
    }
}

THistoryItem *HistorySelect(const QString &AHistoryKey, const QStringList &ACurrentStrings,
                            const QStringList &ACaptions, const QList<bool> &AVisibles, bool ARightToLeft,
                            QWidget *AEditControl, bool AModal, Qt::WindowFlags ABorderStyle, int SortColIndex,
                            bool SortDesc, TZemra_Prompter &prompter)
{
    // Without stored data no window opens, even if current strings were given.
    if (!HistoryHasData(AHistoryKey))
        return nullptr;
    THistoryViewer viewer(prompter, AEditControl ? AEditControl->window() : nullptr);
    viewer.setWindowFlags(ABorderStyle | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    viewer.setSorting(SortColIndex, SortDesc);
    QStringList current;
    for (const QString &s : ACurrentStrings)
        current << s.trimmed();
    viewer.setCurrentItems(current);
    viewer.setRightToLeft(ARightToLeft);
    viewer.setCaptions(ACaptions, AVisibles);
    // Comes last of the setters because it fills the grid from what they stored.
    viewer.setHistoryKey(AHistoryKey);
    // The viewer is destroyed on return, but the item belongs to the history and not to the
    // window.
    return viewer.DoActivateForm(AEditControl, AModal);
}

} // namespace zemra::ui
