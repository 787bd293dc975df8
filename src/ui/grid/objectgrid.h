// The object grid: a tree view over the grid model with the two-row band
// header, and a second view over the same model and selection that keeps
// "Base DB View" and the base's band fixed at the left while the other
// bands scroll. Below it, the filter strip with its "Clear Filter" button.
#pragma once

#include "ui/grid/gridmodel.h"

#include <QTreeView>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace zemra::ui {

class TZemra_BandHeader;
class TZemra_GridDelegate;

class TZemra_GridView : public QTreeView
{
    Q_OBJECT
public:
    explicit TZemra_GridView(QWidget *parent = nullptr);

    TZemra_BandHeader *bandHeader() const { return m_header; }
    // Whether a press on the cell sets a mark instead of selecting rows.
    std::function<bool(const QModelIndex &)> isMarkCell;
    // Width hidden under the fixed columns at the left (of the other view).
    void setFrozenWidth(int width, int columns);
    // Expanding or collapsing many rows then costs one layout.
    void deferLayout() { scheduleDelayedItemsLayout(); }
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void markPressed(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    TZemra_BandHeader *m_header;
    int m_frozenWidth = 0;
    int m_frozenColumns = 0;
};

class TZemra_ObjectGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TZemra_ObjectGrid(QWidget *parent = nullptr);
    ~TZemra_ObjectGrid() override;

    TZemra_GridModel *gridModel() const { return m_model.get(); }
    TZemra_GridView *levelView() const { return m_view; }
    TZemra_GridView *fixedView() const { return m_fixed; }
    QItemSelectionModel *selection() const;

    void setViewer(viewer::TZemra_ViewerInfo *viewer);
    void setDeveloperMode(bool on);
    // Empties the grid while a load runs; restore() shows the viewer again.
    void suspend();
    void restore();

    // --- Focus ------------------------------------------------------------
    QModelIndex focusedIndex() const;
    int focusedColumn() const;
    int focusedPosition() const;
    // The viewer position of the band that holds the focused column; -1
    // for "Base DB View" or no focus.
    int focusedDatabase() const;
    int focusedLevel() const;
    void focusColumn(int column);
    // Focuses a master row (its ancestors expanded), optionally expanded too.
    bool focusPosition(int pos, bool expand);
    void focusFirstColumnOfLastBand();
    // Selected rows in view order.
    std::vector<int> selectedPositions() const;
    void selectPositions(const std::vector<int> &positions);

    // --- Expanding ------------------------------------------------------
    void setTopLevelExpanded(bool expanded);
    void collapseAll();

    // --- Filter ---------------------------------------------------------
    void showFilterPopup(int column, const QPoint &globalPos);
    // Sorts by a column (-1 or a column that does not sort: the load order)
    // and shows it in the headers.
    void sortBy(int column, Qt::SortOrder order);
    QString filterDescription() const;
    // Columns kept at the left: "Base DB View" and the base's band, or
    // fewer when they would take most of the width.
    int fixedColumnCount() const { return m_fixedCount; }

    // --- Kept between runs ----------------------------------------------
    // A column's key: "Row", "Shared.<caption>" for the shared band, and
    // "Band.<caption>" for a database band's column (one width for that
    // column in every band, whatever the number of databases).
    QString columnKey(int column) const;
    // Widths the user gave columns, by key; the others keep their default.
    std::map<QString, int> columnWidths() const { return m_userWidths; }
    void setColumnWidths(std::map<QString, int> widths);
    // The sort column's key (empty: load order) and order.
    QString sortKey() const;
    Qt::SortOrder sortOrder() const;
    // A sort to apply once, at the first fill that has the column.
    void setPendingSort(const QString &key, Qt::SortOrder order);

signals:
    void focusedColumnChanged(int column, int previous);
    void focusedRowChanged();
    void markPressed(const QModelIndex &index);
    void rowsSelectionChanged();
    void bandClicked(int band);
    void popupRequested(const QPoint &globalPos);
    void filterChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void updateFixedGeometry();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    // The focused column as both headers show it; says so when it changed.
    void markFocusedColumn(int column);
    void onSectionClicked(int column);
    void updateFilterStrip();
    void keepFocusedColumn();
    void keepSelectionOnTopLevel();

    std::unique_ptr<TZemra_GridModel> m_model;
    std::unique_ptr<TZemra_GridDelegate> m_delegate;
    TZemra_GridView *m_view = nullptr;
    TZemra_GridView *m_fixed = nullptr;
    QWidget *m_filterStrip = nullptr;
    QLabel *m_filterText = nullptr;
    QToolButton *m_clearFilter = nullptr;
    int m_lastColumn = -1;
    int m_fixedCount = 0;
    bool m_syncing = false;
    std::map<QString, int> m_userWidths;
    QString m_pendingSortKey;
    Qt::SortOrder m_pendingSortOrder = Qt::AscendingOrder;
};

} // namespace zemra::ui
