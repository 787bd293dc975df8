// Compare panel: layout, the delayed display, the lists kept in step, the
// tool bar and the showing and sizing of the areas.
#include "ui/compare/comparepanel.h"

#include "db/dberror.h"
#include "model/baseitem.h"
#include "ui/compare/compareimages.h"
#include "ui/compare/comparelistmodel.h"
#include "ui/compare/comparelistview.h"
#include "ui/compare/databasepin.h"
#include "ui/compare/linepairtexts.h"
#include "update/objecttexts.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDataStream>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace zemra::ui {

namespace {

// Fixes the height of both bars and centres the pin button and the two small buttons vertically,
// so they stay in line.
constexpr int kBarHeight = 31;
constexpr int kCompareMinWidth = 400;
constexpr int kScriptMinWidth = 100;
// Between the two lists: the current list's image column and a gap.
constexpr int kListsGap = 31;
// How often a long comparison lets the window handle its events.
constexpr int kYieldMs = 25;

// The label must fill its own background, because setCaptionColour shows the band colour through
// the palette's Window role.
QLabel *newCaption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAutoFillBackground(true);
    l->setContentsMargins(4, 1, 4, 1);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QWidget *newBar(QWidget *parent, const char *name)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(kBarHeight);
    return bar;
}

} // namespace

ComparePanel::ComparePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SQL_P"));
    setMinimumHeight(kCollapsedHeight);
    m_pin = new DatabasePin(this);
    connect(m_pin, &DatabasePin::changed, this, &ComparePanel::updatePinButton);

    // Single shot, and started again by each ShowSQL, so a quick run of focus changes ends in one
    // display after the last of them.
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(kShowSqlDelayMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &ComparePanel::runDisplay);

    // Runs in the middle of a comparison. Handling events here is what lets Esc, the display timer
    // and repaints through, and it also means that panel methods can be entered while Compare is
    // still on the stack. Stopping goes through Cancel, since this returns false every time.
    m_compare.SetOnYield([this] {
        if (m_yieldClock.elapsed() >= kYieldMs) {
            QCoreApplication::processEvents();
            m_yieldClock.restart();
        }
        return false;
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("Compare_S"));
    m_split->setHandleWidth(3);
    m_split->setChildrenCollapsible(false);
    // The order matters: index 0 is the compare area and index 1 the change script, as the stretch
    // factors and the first sizes in resizeEvent assume.
    m_split->addWidget(createCompareArea());
    m_split->addWidget(createChangeScriptArea());
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 1);
    layout->addWidget(m_split);
    connect(m_split, &QSplitter::splitterMoved, this, &ComparePanel::placeSmallButtons);

    // The two small buttons belong to the panel and to no layout, so they survive the hiding of
    // either area; placeSmallButtons positions them by hand.
    m_showScriptK = new QToolButton(this);
    m_showScriptK->setObjectName(QStringLiteral("ShowChangeScript_K"));
    m_showScriptK->setToolTip(tr("Show Change Script"));
    m_showScriptK->setIcon(ShowChangeScriptIcon(0));
    m_showScriptK->setAutoRaise(true);
    m_showScriptK->setFixedSize(22, 22);
    connect(m_showScriptK, &QToolButton::clicked, this, &ComparePanel::ShowChangeScript_KClick);
    m_heightK = new QToolButton(this);
    m_heightK->setObjectName(QStringLiteral("ChangeScriptHeight_K"));
    m_heightK->setToolTip(tr("Change Script Height"));
    m_heightK->setIcon(ChangeScriptHeightIcon(1));
    m_heightK->setAutoRaise(true);
    m_heightK->setFixedSize(22, 22);
    connect(m_heightK, &QToolButton::clicked, this, &ComparePanel::ChangeScriptHeight_KClick);

    for (QWidget *w : {static_cast<QWidget *>(this), m_compareBar, m_scriptBar, static_cast<QWidget *>(m_baseCaption),
                       static_cast<QWidget *>(m_currentCaption), static_cast<QWidget *>(m_scriptCaption)})
        w->installEventFilter(this);
    // These two are watched for their resizes, which size the base list and move the small
    // buttons. A double click that reaches them still toggles the panel, as eventFilter does not
    // ask which object got it.
    m_lists->installEventFilter(this);
    m_compareArea->installEventFilter(this);
    // Has to wait until both areas exist, because it touches the models, the single line view and
    // the change label.
    Clear();
}

ComparePanel::~ComparePanel()
{
    // A comparison under way stops at its next yield; nothing may run after.
    m_compare.Cancel();
    // The callback captures this panel, so it is taken away before the members it uses are
    // destroyed.
    m_compare.SetOnYield({});
    // The models read the comparison, which goes before the child widgets.
    m_baseModel->clear();
    m_currentModel->clear();
}

QWidget *ComparePanel::createCompareArea()
{
    m_compareArea = new QWidget;
    m_compareArea->setObjectName(QStringLiteral("Compare_P"));
    m_compareArea->setMinimumWidth(kCompareMinWidth);
    auto *column = new QVBoxLayout(m_compareArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    m_compareBar = newBar(m_compareArea, "CompareCtrl_P");
    m_toolBar = new QToolBar(m_compareBar);
    m_toolBar->setObjectName(QStringLiteral("Compare_TBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *barRow = new QHBoxLayout(m_compareBar);
    barRow->setContentsMargins(2, 0, 2, 0);
    barRow->addWidget(m_toolBar);
    m_changeLabel = new QLabel(m_compareBar);
    m_changeLabel->setObjectName(QStringLiteral("ChangeCount_C"));
    barRow->addWidget(m_changeLabel);
    barRow->addStretch();

    auto action = [this](const char *name, const QString &text, const QString &tip, int image) {
        auto *a = new QAction(CompareIcon(image), text, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context covers the widget that holds the action and its children. Adding
        // the action to the panel, not just to the tool bar, makes the keys work while a list has
        // the focus.
        addAction(a);
        m_toolBar->addAction(a);
        return a;
    };
    m_condensedA = action("Condenced_Tb", tr("Condenced"), tr("Toggle show as condenced in single line view"), 5);
    m_condensedA->setCheckable(true);
    m_condensedA->setChecked(m_condensed);
    // Uses triggered, not toggled: setCondensed calls setChecked, which emits toggled but not
    // triggered, so setting the state from code does not come back here.
    connect(m_condensedA, &QAction::triggered, this, [this](bool on) { setCondensed(on); });
    m_lineNumberA = action("LineNumber_Tb", tr("Line number"), tr("Toggle showing line number"), 6);
    m_lineNumberA->setCheckable(true);
    m_lineNumberA->setChecked(true);
    connect(m_lineNumberA, &QAction::triggered, this, [this](bool on) { setLineNumbersVisible(on); });
    // F7 and Shift+F7 belong to the window (the next differing object).
    m_previousA = action("PreviousChange_Tb", tr("Previous change"), tr("Previous change (Alt+Up)"), 7);
    m_previousA->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    connect(m_previousA, &QAction::triggered, this, &ComparePanel::PreviousChange);
    m_nextA = action("NextChange_Tb", tr("Next change"), tr("Next change (Alt+Down)"), 8);
    m_nextA->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    connect(m_nextA, &QAction::triggered, this, &ComparePanel::NextChange);
    m_cancelA = action("CancelComparing_Tb", tr("Cancel comparing"), tr("Cancel comparing (Esc)"), 1);
    m_cancelA->setShortcut(QKeySequence(Qt::Key_Escape));
    // An invisible action does not answer to its shortcut, so Esc stays free for others until
    // compareWith shows the action during a comparison.
    m_cancelA->setVisible(false);
    connect(m_cancelA, &QAction::triggered, this, &ComparePanel::CancelComparing);

    m_pinButton = new QToolButton(m_compareBar);
    m_pinButton->setObjectName(QStringLiteral("FixToCurrent_K"));
    m_pinButton->setText(tr("Fix to current"));
    m_pinButton->setToolTip(tr("Keep comparing with this database while another band is focused"));
    m_pinButton->setFixedSize(77, 23);
    m_pinButton->setCheckable(true);
    m_pinButton->setEnabled(false);
    m_pinButton->setAutoFillBackground(true);
    connect(m_pinButton, &QToolButton::clicked, this, [this] {
        // With an outer pin source the panel's own pin has no say in pinnedDatabase, so the click
        // leaves it alone.
        if (!m_pinSource)
            FixToCurrent_KClick();
    });
    m_compareBar->installEventFilter(this);
    column->addWidget(m_compareBar);

    m_lists = new QWidget(m_compareArea);
    m_lists->setObjectName(QStringLiteral("CompareLists_P"));
    auto *row = new QHBoxLayout(m_lists);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Builds one side and hands back its label, view and model through the reference parameters,
    // so both sides get the same structure and differ just in the settings made afterwards.
    auto listBox = [this](const char *name, const QString &caption, QLabel *&label, CompareListView *&view,
                          CompareListModel *&model) {
        auto *box = new QWidget(m_lists);
        box->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        label = newCaption(caption, box);
        view = new CompareListView(box);
        model = new CompareListModel(this);
        view->setListModel(model);
        l->addWidget(label);
        l->addWidget(view, 1);
        return box;
    };
    m_baseBox = listBox("clList_P", tr("Base"), m_baseCaption, m_baseList, m_baseModel);
    QWidget *currentBox = listBox("crList_P", tr("Current"), m_currentCaption, m_currentList, m_currentModel);
    m_baseList->setObjectName(QStringLiteral("clList_G"));
    m_currentList->setObjectName(QStringLiteral("crList_G"));
    m_currentList->lineHeader()->setShowImage(true);
    row->addWidget(m_baseBox);
    row->addWidget(currentBox, 1);
    column->addWidget(m_lists, 1);

    m_singleLine = new LinePairTexts(m_compareArea);
    m_singleLine->setObjectName(QStringLiteral("CompareTexts_P"));
    column->addWidget(m_singleLine);

    // The two lists move as one.
    for (auto [a, b] : {std::pair{m_baseList, m_currentList}, std::pair{m_currentList, m_baseList}}) {
        // Connected both ways without looping, because a scroll bar that is set to the value it
        // already has emits nothing. The lists line up as long as their ranges agree, which is why
        // compareWith gives both the same content width.
        connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(), &QScrollBar::setValue);
        connect(a->horizontalScrollBar(), &QScrollBar::valueChanged, b->horizontalScrollBar(), &QScrollBar::setValue);
        connect(a, &CompareListView::focusedRowChanged, this, [this, a, b](int r) { syncRow(a, b, r); });
    }
    connect(m_baseList, &CompareListView::moveFocusRight, m_currentList, [this] { m_currentList->setFocus(); });
    connect(m_currentList, &CompareListView::moveFocusLeft, m_baseList, [this] { m_baseList->setFocus(); });
    return m_compareArea;
}

QWidget *ComparePanel::createChangeScriptArea()
{
    m_scriptArea = new QWidget;
    m_scriptArea->setObjectName(QStringLiteral("Change_P"));
    m_scriptArea->setMinimumWidth(kScriptMinWidth);
    auto *column = new QVBoxLayout(m_scriptArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scriptBar = newBar(m_scriptArea, "cTop_P");
    column->addWidget(m_scriptBar);
    m_scriptCaption = newCaption(tr("Base to current"), m_scriptArea);
    m_scriptCaption->setObjectName(QStringLiteral("cCaption_P"));
    column->addWidget(m_scriptCaption);
    m_scriptList = new CompareListView(m_scriptArea);
    m_scriptList->setObjectName(QStringLiteral("cList_G"));
    m_scriptModel = new CompareListModel(this);
    m_scriptList->setListModel(m_scriptModel);
    // Keeps a column of 40 pixels at the left even when neither number nor image is shown;
    // otherwise the header would vanish.
    m_scriptList->lineHeader()->setHiddenWidth(LineNumberHeader::kNumberWidth);
    column->addWidget(m_scriptList, 1);
    return m_scriptArea;
}

// --- Display -------------------------------------------------------------------

void ComparePanel::ShowSQL()
{
    // Starting a running timer begins the delay anew, so the display waits until the calls pause.
    m_waitTimer.start();
}

void ComparePanel::ShowSQLNow()
{
    // Drops the pending delayed display, which would otherwise repeat this one. During a
    // comparison this does not display at once: runDisplay cancels that one and queues another.
    m_waitTimer.stop();
    runDisplay();
}

bool ComparePanel::isDisplayPending() const
{
    return m_waitTimer.isActive() || m_compare.Executing() || m_rerun;
}

void ComparePanel::setPinSource(PinSource source)
{
    m_pinSource = std::move(source);
    // The panel's own pin is released with every change of source, so that an old pin does not
    // come back into force when the source is removed.
    m_pin->release();
}

int ComparePanel::pinnedDatabase()
{
    // The outer source, when set, decides alone. A negative result means nothing is pinned, and
    // runDisplay then follows the focused database.
    if (m_pinSource)
        return m_pinSource();
    return m_viewer ? m_pin->resolve(*m_viewer) : -1;
}

void ComparePanel::setCaptionColour(QLabel *caption, const QColor &colour)
{
    QPalette pal = caption->palette();
    // Leaves an unchanged palette alone, which spares the caption a needless repaint on each
    // display.
    if (pal.color(QPalette::Window) == colour)
        return;
    pal.setColor(QPalette::Window, colour);
    caption->setPalette(pal);
}

void ComparePanel::runDisplay()
{
    m_waitTimer.stop();
    // Reached again from inside a comparison, since its yield handles events and so can fire the
    // timer. Starting a second run would pull the data from under the first, so a flag is left for
    // the outer call to find.
    if (m_compare.Executing()) {
        // A display asked for while one compares: that one stops, this one follows.
        m_rerun = true;
        m_compare.Cancel();
        return;
    }
    const CompareFocus focus = m_focus ? m_focus() : CompareFocus();
    const int pinned = pinnedDatabase();
    // A pin outranks the focus: pinned 2 with database 1 focused compares with 2, while pinned -1
    // compares with 1.
    const int current = pinned >= 0 ? pinned : focus.Database;
    update::ObjectTexts texts;
    QString error;
    // Without a viewer, a row or a column the texts stay empty, and the comparison still runs on
    // them, which empties the lists of the previous object. An exception ends the same way, with
    // its message kept for the change script.
    if (m_viewer && focus.Row >= 0 && focus.HasColumn) {
        try {
            texts = update::ObjectTextsOf(*m_viewer, focus.Row, current);
        } catch (const std::exception &e) {
            error = db::ErrorText(e);
        }
    }
    auto colourOf = [this](int database) {
        const QColor c = m_bandColor ? m_bandColor(database) : QColor();
        return c.isValid() ? c : palette().color(QPalette::Base);
    };
    setCaptionColour(m_baseCaption, colourOf(0));
    const QColor currentColour = colourOf(current);
    setCaptionColour(m_currentCaption, currentColour);
    m_singleLine->setColours(colourOf(0), currentColour);

    const bool compared = CompareTexts(texts.Base, texts.Current);
    // Events were handled during the comparison, so a new request may have come in by now; then
    // moving the focus would be wasted.
    if (compared && !m_rerun) {
        // The display opens at the first differing line, else at the top.
        int first = 0;
        // Line values of 0, 0, 3 stop at row 2. If all are 0 the loop runs off the end and row 0
        // is taken. Setting the base list is enough, as syncRow brings the current list along.
        while (first < m_baseModel->rowCount() && m_baseModel->lineValue(first) == 0)
            ++first;
        // In the middle, with the lines around it.
        m_baseList->setFocusedRow(first < m_baseModel->rowCount() ? first : 0, QAbstractItemView::PositionAtCenter);
    }
    if (m_rerun) {
        m_rerun = false;
        // Goes through the event loop instead of calling directly, so that this call unwinds
        // first. The dropped display sets no change script and does not emit sqlDisplayed.
        QTimer::singleShot(0, this, &ComparePanel::runDisplay);
        return;
    }
    setCaptionColour(m_scriptCaption, currentColour);
    QStringList script = compare::SplitLines(texts.ChangeScript);
    // The error goes in as an SQL comment, so the script stays valid SQL text with the message as
    // its last line.
    if (!error.isEmpty())
        script << QLatin1String("-- ") + error;
    setChangeScript(script);
    emit sqlDisplayed();
}

bool ComparePanel::Compare(const QStringList &St1, const QStringList &St2)
{
    return compareWith([&] { return m_compare.Compare(St1, St2); });
}

bool ComparePanel::CompareTexts(const QString &S1, const QString &S2)
{
    return compareWith([&] { return m_compare.CompareTexts(S1, S2); });
}

bool ComparePanel::compareWith(const std::function<bool()> &run)
{
    // A nested call, possible through the yield, is refused before Clear, which would wipe the
    // comparison still being computed.
    if (m_compare.Executing())
        return false;
    Clear();
    m_cancelA->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_yieldClock.start();
    bool done = false;
    // Exceptions end here as a failed comparison, so the wait cursor and the cancel action are put
    // back on every path below.
    try {
        done = run();
    } catch (const std::exception &) {
        done = false;
    }
    QApplication::restoreOverrideCursor();
    m_cancelA->setVisible(false);
    // After a cancel or a failure the models stay as Clear left them, empty, and do not get to see
    // a half finished result.
    if (!done)
        return false;
    // The number names the side: the base list reads the first text, the current list the second,
    // from the one comparison they share.
    m_baseModel->setCompare(&m_compare, 1);
    m_currentModel->setCompare(&m_compare, 2);
    // Both SQL columns take the larger width, so that both lists scroll alike.
    const int w = std::max(m_baseList->bestFitWidth(), m_currentList->bestFitWidth());
    m_baseList->setContentWidth(w);
    m_currentList->setContentWidth(w);
    ShowSingleRows();
    updateChangeLabel();
    return true;
}

void ComparePanel::Clear()
{
    // The models let go first, because they read their rows out of the comparison that is cleared
    // next.
    m_baseModel->clear();
    m_currentModel->clear();
    m_compare.Clear();
    m_singleLine->clear();
    updateChangeLabel();
}

int ComparePanel::changeCount() const
{
    int n = 0;
    int previous = 0;
    for (int r = 0; r < m_baseModel->rowCount(); ++r) {
        const int v = m_baseModel->lineValue(r);
        // A change is a run of equal values other than 0, and a switch from one such value to
        // another starts a new one: 0, 3, 3, 4, 0, 4 counts 3 changes.
        if (v != 0 && v != previous)
            ++n;
        previous = v;
    }
    return n;
}

int ComparePanel::currentChange() const
{
    const int focused = m_baseList->focusedRow();
    // An unchanged row belongs to no change and gives 0, which makes changeText fall back to the
    // total.
    if (focused < 0 || focused >= m_baseModel->rowCount() || m_baseModel->lineValue(focused) == 0)
        return 0;
    int k = 0;
    int previous = 0;
    for (int r = 0; r <= focused; ++r) {
        const int v = m_baseModel->lineValue(r);
        // Counts runs by the same rule as changeCount, but stops at the focused row: in 0, 3, 3,
        // 4, 0, 4 row 3 is change 2. The two rules must stay alike, or the label could read
        // "change 4 of 3".
        if (v != 0 && v != previous)
            ++k;
        previous = v;
    }
    return k;
}

QString ComparePanel::changeText() const
{
    const int n = changeCount();
    const int k = currentChange();
    if (k > 0)
        return tr("change %1 of %2").arg(k).arg(n);
    return n == 1 ? tr("1 change") : tr("%1 changes").arg(n);
}

void ComparePanel::updateChangeLabel()
{
    // Blank without rows; equal texts that do have rows read "0 changes".
    if (m_changeLabel)
        m_changeLabel->setText(m_baseModel->rowCount() > 0 ? changeText() : QString());
}

void ComparePanel::setChangeScript(const QStringList &lines)
{
    m_scriptModel->setLines(lines);
    // The best fit is taken from the model's widest line, so the lines have to be set first.
    m_scriptList->setContentWidth(m_scriptList->bestFitWidth());
}

void ComparePanel::syncRow(CompareListView *from, CompareListView *to, int row)
{
    // Focusing the row in the other list makes that list signal too and call this again with the
    // roles swapped. The guard ends that echo, so the single line view and the label are updated
    // once, when both lists stand on the row.
    if (m_syncing)
        return;
    m_syncing = true;
    to->setFocusedRow(row);
    m_syncing = false;
    ShowSingleRows();
    updateChangeLabel();
    Q_UNUSED(from);
}

void ComparePanel::ShowSingleRows()
{
    const int row = m_baseList->focusedRow();
    // One row number serves both models, because placeholders keep the two lists aligned line by
    // line.
    ShowSingleRows(m_baseModel->lineText(row), m_currentModel->lineText(row), m_condensed);
}

void ComparePanel::ShowSingleRows(const QString &S1, const QString &S2, bool Condensed)
{
    // Two long lines with little in common can take long to align; past
    // the limit both are shown as they are, wholly marked.
    QElapsedTimer clock;
    clock.start();
    compare::LinePairView view;
    bool done = false;
    try {
        done = compare::CompareLinePair(S1, S2, Condensed, view,
                                        [&clock] { return clock.elapsed() > kLinePairLimitMs; });
    } catch (const std::exception &) {
        done = false;
    }
    if (!done) {
        // Replaces whatever the aborted run had put into the view. Equal lines get no marks, and
        // an empty line gets none either: "abc" against "" marks the first from 0 to 3 and leaves
        // the second bare.
        view = compare::LinePairView{S1, S2, {}, {}};
        if (S1 != S2 && !S1.isEmpty())
            view.Runs1.push_back({0, int(S1.size())});
        if (S1 != S2 && !S2.isEmpty())
            view.Runs2.push_back({0, int(S2.size())});
    }
    m_singleLine->setView(view);
}

// --- Tool bar ----------------------------------------------------------------------

void ComparePanel::setCondensed(bool on)
{
    m_condensed = on;
    m_condensedA->setChecked(on);
    ShowSingleRows();
}

// Both headers are switched together in setLineNumbersVisible, so the base list answers for the
// pair.
bool ComparePanel::lineNumbersVisible() const { return m_baseList->lineHeader()->showNumber(); }

void ComparePanel::setLineNumbersVisible(bool on)
{
    m_lineNumberA->setChecked(on);
    m_baseList->lineHeader()->setShowNumber(on);
    m_currentList->lineHeader()->setShowNumber(on);
}

void ComparePanel::focusRow(int row)
{
    // Moving the base list is enough: its signal reaches syncRow, which takes the current list,
    // the single line view and the label along.
    m_baseList->setFocusedRow(row);
}

void ComparePanel::NextChange()
{
    const int n = m_baseModel->rowCount();
    int v = std::max(0, m_baseList->focusedRow());
    if (v >= n - 1)
        return;
    const int start = m_baseModel->lineValue(v);
    // First leaves the run the focus is in, then skips equal lines. With values 0, 3, 3, 0, 4, row
    // 1 leads past row 3 to row 4. Two different changes that touch need no gap, as the first loop
    // stops at the new value.
    if (start != 0)
        while (v < n - 1 && m_baseModel->lineValue(v) == start)
            ++v;
    while (v < n - 1 && m_baseModel->lineValue(v) == 0)
        ++v;
    if (m_baseModel->lineValue(v) != 0)
        focusRow(v);
}

void ComparePanel::PreviousChange()
{
    const int n = m_baseModel->rowCount();
    int v = m_baseList->focusedRow();
    // With no focused row the search starts from the last one.
    if (v < 0)
        v = n - 1;
    if (v <= 0)
        return;
    const int start = m_baseModel->lineValue(v);
    // The mirror of NextChange, which means it stops on the last line of the earlier change, not
    // its first: with values 0, 3, 3, 0, 4, row 4 leads to row 2.
    if (start != 0)
        while (v > 0 && m_baseModel->lineValue(v) == start)
            --v;
    while (v > 0 && m_baseModel->lineValue(v) == 0)
        --v;
    if (m_baseModel->lineValue(v) != 0)
        focusRow(v);
}

void ComparePanel::CancelComparing() { m_compare.Cancel(); }

void ComparePanel::FixToCurrent_KClick()
{
    if (m_pin->isPinned()) {
        m_pin->release();
    } else if (m_viewer) {
        const CompareFocus focus = m_focus ? m_focus() : CompareFocus();
        // The pin gets the database itself, not its number; pinnedDatabase later has the pin look
        // up the number in the viewer.
        m_pin->pin(m_viewer->Databases().Database(focus.Database));
    }
    // A click flips the checkable button by itself, even when nothing could be pinned, so it is
    // set again from the pin's real state.
    updatePinButton(m_pin->isPinned());
    ShowSQL();
    emit gridFocusWanted();
}

void ComparePanel::updatePinButton(bool pinned)
{
    m_pinButton->setChecked(pinned);
    m_pinButton->setText(pinned ? tr("Make float") : tr("Fix to current"));
    QPalette pal = m_pinButton->palette();
    // Unpinned, the colour is read from the panel's palette and not the button's, whose own entry
    // has been overwritten by the pinned colour.
    pal.setColor(QPalette::Button, pinned ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
    m_pinButton->setPalette(pal);
}

// --- Areas ---------------------------------------------------------------------------

bool ComparePanel::compareAreaVisible() const { return !m_compareArea->isHidden(); }
// Asks for the area's own hidden flag. Collapsing hides the splitter around the areas and leaves
// this answer as it was.
bool ComparePanel::changeScriptAreaVisible() const { return !m_scriptArea->isHidden(); }

void ComparePanel::placeSmallButtons()
{
    const int y = (kBarHeight - m_showScriptK->height()) / 2;
    if (m_compareArea->isHidden()) {
        m_heightK->move(0, y);
        m_showScriptK->move(m_heightK->width() - 1, y);
    } else {
        // The pair sits at the right end of the compare bar, sharing one pixel of border: an area
        // 700 wide puts the script button at 700 - 22 - 1 = 677 and the height button at 677 - 22
        // + 1 = 656.
        const int x = m_compareArea->width() - m_showScriptK->width() - 1;
        m_showScriptK->move(x, y);
        m_heightK->move(x - m_heightK->width() + 1, y);
    }
    m_showScriptK->setVisible(!m_collapsed);
    m_heightK->setVisible(!m_collapsed);
    // The buttons lie over the splitter, their sibling, and would be covered if they were not
    // raised.
    m_showScriptK->raise();
    m_heightK->raise();
}

void ComparePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Happens once, so that later resizes keep the split the user made or restoreState brought
    // back. The second size is the remainder, which loses no pixel to rounding: 999 gives 719 and
    // 280.
    if (!m_splitPlaced && width() > 0) {
        // The compare area takes about three quarters at first.
        m_splitPlaced = true;
        const int w = m_split->width();
        m_split->setSizes({w * 72 / 100, w - w * 72 / 100});
    }
    placeSmallButtons();
}

QSplitter *ComparePanel::heightSplitter(QWidget **item) const
{
    QWidget *w = const_cast<ComparePanel *>(this);
    while (w->parentWidget() && !w->isWindow()) {
        // The splitter knows just its direct children, so the ancestor that sits in it is handed
        // back for indexOf and sizes. With no vertical splitter up to the window, item stays as
        // the caller set it, which is why callers start it at null.
        if (auto *s = qobject_cast<QSplitter *>(w->parentWidget()); s && s->orientation() == Qt::Vertical) {
            *item = w;
            return s;
        }
        w = w->parentWidget();
    }
    return nullptr;
}

int ComparePanel::panelHeight() const
{
    QWidget *item = nullptr;
    heightSplitter(&item);
    return item ? item->height() : height();
}

void ComparePanel::setPanelHeight(int height)
{
    QWidget *item = nullptr;
    if (QSplitter *s = heightSplitter(&item)) {
        // A handle shown or hidden just now must count.
        s->refresh();
        QList<int> sizes = s->sizes();
        const int i = s->indexOf(item);
        // Trades height with one neighbour, the one above or, for the first item, the one below;
        // other items keep theirs. Neighbour 300 and panel 100 with 250 asked for become 150 and
        // 250, and a larger wish is capped at their total of 400.
        const int j = i > 0 ? i - 1 : i + 1;
        if (i >= 0 && j < sizes.size()) {
            const int total = sizes[i] + sizes[j];
            sizes[i] = std::min(height, total);
            sizes[j] = total - sizes[i];
            s->setSizes(sizes);
            return;
        }
    }
    resize(width(), height);
}

void ComparePanel::setAreasShown(bool shown)
{
    m_collapsed = !shown;
    m_split->setVisible(shown);
    // Collapsed, the panel keeps its thin height: the splitter above cannot move it.
    QWidget *item = nullptr;
    QSplitter *s = heightSplitter(&item);
    (item ? item : this)->setMaximumHeight(shown ? QWIDGETSIZE_MAX : kCollapsedHeight);
    if (s) {
        const int i = s->indexOf(item);
        // Handle i lies in front of item i, so the first item has none to lock.
        if (i > 0)
            s->handle(i)->setEnabled(shown);
    }
    placeSmallButtons();
}

void ComparePanel::toggleCollapsed()
{
    if (!m_collapsed) {
        // The height is recorded before the areas are hidden, as it could not be read back
        // afterwards. On the way up the areas are shown first, since that lifts the height limit
        // which would hold the panel down.
        m_expandedHeight = panelHeight();
        setAreasShown(false);
        setPanelHeight(kCollapsedHeight);
    } else {
        setAreasShown(true);
        setPanelHeight(m_expandedHeight);
    }
}

void ComparePanel::ShowChangeScript_KClick()
{
    // Cycles through four states: 1 shows the compare area alone, 3 the change script alone, 2 and
    // 0 both. At least one area is therefore shown in each state.
    m_showState = (m_showState + 1) % 4;
    m_compareArea->setVisible(m_showState != 3);
    m_scriptArea->setVisible(m_showState != 1);
    m_showScriptK->setIcon(ShowChangeScriptIcon(m_showState % 2));
    placeSmallButtons();
}

void ComparePanel::ChangeScriptHeight_KClick()
{
    switch (m_heightState) {
    case 1: {
        m_heightBeforeGrow = panelHeight();
        QWidget *item = nullptr;
        QSplitter *info = heightSplitter(&item);
        // Grows to the splitter's height less 100, which leaves the rest of the window in view:
        // 800 gives 700. In a low splitter the collapsed height is the lower bound.
        setPanelHeight(std::max(kCollapsedHeight, (info ? info->height() : panelHeight()) - 100));
        m_heightK->setIcon(ChangeScriptHeightIcon(0));
        m_heightState = 2;
        break;
    }
    // Returns to the height noted before growing, so this step relies on state 1 having run.
    case 2:
        setPanelHeight(m_heightBeforeGrow);
        m_heightState = 3;
        break;
    case 3:
        // Kept in the same field toggleCollapsed uses, so either way of expanding finds the
        // height.
        m_expandedHeight = panelHeight();
        setAreasShown(false);
        setPanelHeight(kCollapsedHeight);
        m_heightK->setIcon(ChangeScriptHeightIcon(1));
        m_heightState = 0;
        break;
    default:
        setAreasShown(true);
        setPanelHeight(m_expandedHeight);
        m_heightState = 1;
        break;
    }
    m_heightK->setToolTip(QString::number(m_heightState));
}

bool ComparePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *e = static_cast<QMouseEvent *>(event);
        // Asks for a plain left double click with no other button held and no modifier; others go
        // on to the usual handling.
        if (e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
            toggleCollapsed();
            return true;
        }
    } else if (event->type() == QEvent::Resize) {
        // Placed by hand just right of the middle of the compare area: a width of 800 gives x =
        // 401.
        if (watched == m_compareBar)
            m_pinButton->move(m_compareArea->width() - m_compareArea->width() / 2 + 1,
                              (kBarHeight - m_pinButton->height()) / 2);
        // The current list takes what is left, which makes room for its image column: of 831 the
        // base box gets (831 - 31) / 2 = 400, and 429 remain after the spacing of 2. Below 31 the
        // width would turn negative, hence the floor of 0.
        if (watched == m_lists)
            m_baseBox->setFixedWidth(std::max(0, (m_lists->width() - kListsGap) / 2));
        if (watched == m_compareArea)
            placeSmallButtons();
    }
    return QWidget::eventFilter(watched, event);
}

QByteArray ComparePanel::saveState() const
{
    QByteArray r;
    QDataStream out(&r, QIODevice::WriteOnly);
    // The leading 1 is the format version. Order and types must match the reads in restoreState,
    // so a change here needs a new number there as well.
    out << qint32(1) << m_split->saveState() << m_condensed << lineNumbersVisible() << m_singleLine->isOpen();
    return r;
}

void ComparePanel::restoreState(const QByteArray &state)
{
    QDataStream in(state);
    qint32 version = 0;
    QByteArray split;
    bool condensed = true, numbers = true, single = true;
    in >> version >> split >> condensed >> numbers >> single;
    // Checked once after all reads and before anything is applied, so an empty, short or
    // differently versioned state leaves the panel as it was.
    if (in.status() != QDataStream::Ok || version != 1)
        return;
    // A restored split counts as placed, so the first resize does not overwrite it; a failed
    // restore keeps the earlier answer.
    m_splitPlaced = m_split->restoreState(split) || m_splitPlaced;
    setCondensed(condensed);
    setLineNumbersVisible(numbers);
    m_singleLine->setOpen(single);
}

} // namespace zemra::ui
