// The compare panel: for the object focused in the grid, its SQL in the
// base and in the current database side by side line by line, the focused
// line pair once more character by character, and the change script from
// the base object to the current one. The display runs a short while
// after the last request, so that moving through the grid does not
// compare every row passed.
#pragma once

#include "compare/textcompare.h"
#include "ui/compare/sqldisplaydelay.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QSplitter;
class QToolBar;
class QToolButton;

namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::ui {

class CompareListModel;
class CompareListView;
class DatabasePin;
class LinePairTexts;

// What the grid has in focus: the focused row as a position in the
// viewer's master table (-1 for none), whether a column is focused, and the
// database of the focused column's band (-1 for the shared band).
struct CompareFocus
{
    int Row = -1;
    bool HasColumn = false;
    int Database = -1;
};

class ComparePanel : public QWidget
{
    Q_OBJECT
public:
    // The delay between the last request and the display.
    static constexpr int kShowSqlDelayMs = kSqlDisplayDelayMs;
    static constexpr int kCollapsedHeight = 6;
    // How long the single-line view may take to align its two lines.
    static constexpr int kLinePairLimitMs = 300;

    explicit ComparePanel(QWidget *parent = nullptr);
    ~ComparePanel() override;

    // --- Sources ----------------------------------------------------------
    void setViewer(viewer::TZemra_ViewerInfo *viewer) { m_viewer = viewer; }
    using FocusSource = std::function<CompareFocus()>;
    void setFocusSource(FocusSource source) { m_focus = std::move(source); }
    // The content colour of a database's band; an invalid colour for none.
    using BandColor = std::function<QColor(int databaseIndex)>;
    void setBandColor(BandColor color) { m_bandColor = std::move(color); }

    // The database pinned as the current side; the update commands use it too.
    DatabasePin *pin() const { return m_pin; }
    // Where a window keeps the pin itself: the viewer position of its
    // pinned database (-1: none). The pin button is then the window's to
    // handle; the panel only places it and shows its state.
    using PinSource = std::function<int()>;
    void setPinSource(PinSource source);
    // The viewer position of the pinned database, or -1 (releasing a pin
    // whose database is gone).
    int pinnedDatabase();

    // --- Display ------------------------------------------------------------
    // Schedules the display; every call restarts the delay.
    void ShowSQL();
    // Runs the scheduled display now.
    void ShowSQLNow();
    // A display is scheduled or running.
    bool isDisplayPending() const;

    // Compares two texts line by line and fills both lists. False when the
    // comparison was cancelled (both lists are then empty) or failed.
    bool Compare(const QStringList &St1, const QStringList &St2);
    // The same for two whole texts, split into lines as SplitLines does.
    bool CompareTexts(const QString &S1, const QString &S2);
    // The focused line pair in the single-line view.
    void ShowSingleRows();
    void ShowSingleRows(const QString &S1, const QString &S2, bool Condensed);
    // The change script, one row per line.
    void setChangeScript(const QStringList &lines);
    // Empties both lists and the single-line view.
    void Clear();

    // --- Tool bar -----------------------------------------------------------
    // Alt+Down and Alt+Up: the first line of the next (previous) change.
    void NextChange();
    void PreviousChange();
    // The changes: runs of lines with the same difference; the number of the
    // one holding the focused line (1-based, 0 for none).
    int changeCount() const;
    int currentChange() const;
    // "change k of n", or "n changes" when the focus is on an equal line.
    QString changeText() const;
    void CancelComparing();
    bool isCondensed() const { return m_condensed; }
    void setCondensed(bool on);
    bool lineNumbersVisible() const;
    void setLineNumbersVisible(bool on);
    void FixToCurrent_KClick();

    // --- Areas --------------------------------------------------------------
    // Collapses the panel to a thin bar or restores its height.
    void toggleCollapsed();
    bool isCollapsed() const { return m_collapsed; }
    void ShowChangeScript_KClick();
    void ChangeScriptHeight_KClick();
    bool compareAreaVisible() const;
    bool changeScriptAreaVisible() const;
    int changeScriptHeightState() const { return m_heightState; }

    QByteArray saveState() const;
    void restoreState(const QByteArray &state);

    // --- Parts ----------------------------------------------------------------
    CompareListView *baseList() const { return m_baseList; }
    CompareListView *currentList() const { return m_currentList; }
    CompareListView *scriptList() const { return m_scriptList; }
    LinePairTexts *singleLine() const { return m_singleLine; }
    QToolButton *pinButton() const { return m_pinButton; }
    QLabel *changeLabel() const { return m_changeLabel; }
    QSplitter *splitter() const { return m_split; }
    QWidget *compareArea() const { return m_compareArea; }
    QWidget *changeScriptArea() const { return m_scriptArea; }
    QAction *condensedAction() const { return m_condensedA; }
    QAction *lineNumberAction() const { return m_lineNumberA; }
    QAction *nextChangeAction() const { return m_nextA; }
    QAction *previousChangeAction() const { return m_previousA; }
    QAction *cancelComparingAction() const { return m_cancelA; }
    QToolButton *showChangeScriptButton() const { return m_showScriptK; }
    QToolButton *changeScriptHeightButton() const { return m_heightK; }

signals:
    // A display has finished (also with empty texts).
    void sqlDisplayed();
    // The pin button was used: the grid takes the focus back.
    void gridFocusWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *createCompareArea();
    QWidget *createChangeScriptArea();
    void runDisplay();
    bool compareWith(const std::function<bool()> &run);
    void syncRow(CompareListView *from, CompareListView *to, int row);
    void setCaptionColour(QLabel *caption, const QColor &colour);
    void placeSmallButtons();
    // The height of the panel in the window's splitter (with its frame).
    int panelHeight() const;
    void setPanelHeight(int height);
    // The splitter the panel's height is set through and the child of it
    // that holds the panel; null when there is none.
    QSplitter *heightSplitter(QWidget **item) const;
    void setAreasShown(bool shown);
    void updatePinButton(bool pinned);
    void focusRow(int row);
    void updateChangeLabel();

    viewer::TZemra_ViewerInfo *m_viewer = nullptr;
    FocusSource m_focus;
    BandColor m_bandColor;
    PinSource m_pinSource;
    DatabasePin *m_pin = nullptr;

    compare::TextCompare m_compare;
    QElapsedTimer m_yieldClock;
    QTimer m_waitTimer;
    bool m_rerun = false;
    bool m_condensed = true;
    bool m_syncing = false;

    // Areas
    QSplitter *m_split = nullptr;
    QWidget *m_compareArea = nullptr;
    QWidget *m_scriptArea = nullptr;
    QWidget *m_compareBar = nullptr;
    QWidget *m_lists = nullptr;
    QWidget *m_baseBox = nullptr;
    QToolBar *m_toolBar = nullptr;
    QLabel *m_baseCaption = nullptr;
    QLabel *m_currentCaption = nullptr;
    QLabel *m_scriptCaption = nullptr;
    QLabel *m_changeLabel = nullptr;
    QWidget *m_scriptBar = nullptr;
    CompareListView *m_baseList = nullptr;
    CompareListView *m_currentList = nullptr;
    CompareListView *m_scriptList = nullptr;
    CompareListModel *m_baseModel = nullptr;
    CompareListModel *m_currentModel = nullptr;
    CompareListModel *m_scriptModel = nullptr;
    LinePairTexts *m_singleLine = nullptr;
    QToolButton *m_pinButton = nullptr;
    QToolButton *m_showScriptK = nullptr;
    QToolButton *m_heightK = nullptr;
    QAction *m_condensedA = nullptr;
    QAction *m_lineNumberA = nullptr;
    QAction *m_nextA = nullptr;
    QAction *m_previousA = nullptr;
    QAction *m_cancelA = nullptr;

    bool m_collapsed = false;
    bool m_splitPlaced = false;
    int m_expandedHeight = 0;   // height before collapsing
    int m_showState = 0;        // 0 both, 1 compare only, 2 both, 3 script only
    int m_heightState = 1;      // the change-script height button's state
    int m_heightBeforeGrow = 0; // height before state 2
};

} // namespace zemra::ui
