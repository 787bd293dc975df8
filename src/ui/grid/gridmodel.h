// The item model of the object grid: the viewer's master table as a tree
// (a row's children are the rows whose Parent is its Id), one column per
// shown field (the shared fields once, then each database's own fields),
// grouped in bands. Level-1 rows can be filtered per column; every level
// can be sorted within its parent.
#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
}
namespace zemra::viewer {
class RowTable;
class TZemra_ViewerInfo;
}

namespace zemra::ui {

struct TZemra_GridColumn
{
    enum Kind { RowNumber, Field, RecordIndex };
    Kind kind = Field;
    int database = -1;  // viewer position; -1 for the shared fields
    int fieldKind = -1; // TItemDBInfosIndex
    int field = -1;     // field index in the master table
    QString caption;
    int displayWidth = 0; // in characters
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool checkBox = false;
    bool filterable = false;
    bool sortable = true;
};

struct TZemra_GridBand
{
    QString caption;
    int database = -1; // -1 for "Base DB View"
    int firstColumn = 0;
    int columnCount = 0;
};

// What a column filter lets pass: the checked values (none checked: any
// value) and a text the cell must contain (letter case ignored).
struct TZemra_ColumnFilter
{
    QSet<QString> values;
    QString text;
    bool isActive() const { return !values.isEmpty() || !text.isEmpty(); }
};

class TZemra_GridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        EqualityRole = Qt::UserRole + 1, // int state; null when the cell shows none
        LevelRole,                       // the row's Level
        PositionRole,                    // master table position
        BlankRole,                       // true: background only
        FilterTextRole                   // the text filters compare
    };

    explicit TZemra_GridModel(QObject *parent = nullptr);
    ~TZemra_GridModel() override;

    void setViewer(viewer::TZemra_ViewerInfo *viewer);
    viewer::TZemra_ViewerInfo *viewer() const { return m_viewer; }
    // Developer mode shows every field and the "Index" column.
    void setDeveloperMode(bool on);

    // Empties the model while a load changes the tables underneath.
    void suspend();
    bool isSuspended() const { return m_suspended; }
    // Columns, bands and rows again from the viewer; filters of columns
    // that still exist stay, sorting is dropped.
    void rebuild();

    // --- Columns and bands ---------------------------------------------
    const std::vector<TZemra_GridColumn> &gridColumns() const { return m_columns; }
    const std::vector<TZemra_GridBand> &bands() const { return m_bands; }
    int bandOfColumn(int column) const;
    // The column of a database's field kind; -1 when not shown.
    int columnOf(int database, int fieldKind) const;
    // Columns of the bands fixed at the left: "Base DB View" and the base.
    int frozenColumnCount() const;
    // Band caption of a database: DB -Base- [0 - SRV.NAME], a snapshot's
    // name on a second line.
    static QString BandCaption(const model::TZemra_Database *db);

    // --- Rows ------------------------------------------------------------
    int positionOf(const QModelIndex &index) const;
    QModelIndex indexOfPosition(int pos, int column = 0) const;
    int levelOf(const QModelIndex &index) const;
    int childCountOfPosition(int pos) const;
    // Children of a master position in model order (-1: the level-1 rows
    // that pass the filter).
    std::vector<int> childPositions(int pos) const;
    // Every level-1 row, filtered or not, in model order.
    const std::vector<int> &topPositions() const { return m_rootAll; }
    // The item a database has in the row; null when none.
    model::TZemra_BaseItem *objectAt(const QModelIndex &index, int database) const;
    model::TZemra_BaseItem *objectAtPosition(int pos, int database) const;
    // The text a cell shows (check boxes as "True", "False" or "Gray",
    // equality as its description).
    QString cellText(int pos, int column) const;
    // While held (nested), cell changes of the viewer are only noted; the
    // last release repaints once. Bulk marks hold them.
    void holdUpdates();
    void releaseUpdates();
    // Re-reads one row's cells (after a mark changed).
    void refreshPosition(int pos);
    void refreshAll();

    // --- Filter ----------------------------------------------------------
    void setColumnFilter(int column, const TZemra_ColumnFilter &filter);
    TZemra_ColumnFilter columnFilter(int column) const;
    bool isColumnFiltered(int column) const;
    bool isFiltered() const;
    void clearFilters();
    // Distinct texts of a column over the level-1 rows, sorted.
    QStringList distinctValues(int column) const;
    // Level-1 rows shown / all level-1 rows.
    int shownTopCount() const { return int(m_root.size()); }
    int topCount() const { return int(m_rootAll.size()); }

    // --- Differences only --------------------------------------------------
    // Hides the level-1 rows whose object is equal in every current
    // database; has no effect until a current database is loaded.
    void setDifferencesOnly(bool on);
    bool differencesOnly() const { return m_differencesOnly; }
    // A current database is loaded and the row is equal in each one.
    bool isEqualEverywhere(int pos) const;
    // Level-1 rows that pass the column filters but are hidden as equal.
    int hiddenEqualCount() const { return m_hiddenEqual; }
    // Level-1 rows by their state in a database (index: the state 0 to 4).
    std::array<int, 5> stateCounts(int database) const;
    // States that are differences: deleted from, added to, not equal.
    static bool isDifferenceState(int state);
    // The next (or previous) row after fromPos in display order (the shown
    // level-1 rows, each followed by its detail rows, expanded or not)
    // whose state in the database is a difference; -1 when none.
    // fromPos -1 starts before the first row (after the last backwards).
    int nextDifference(int fromPos, int database, bool forward) const;
    // The shown rows in display order, detail rows included.
    std::vector<int> displayOrder() const;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // --- QAbstractItemModel ----------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Colours of the grid.
    static QColor LevelColor(int level);
    static QColor BandColor(int band, int database);

private:
    void buildColumns();
    void buildTree();
    void applyFilter();
    // Orders the rows by a column (load order when it cannot sort) and
    // filters them again; the caller tells the views.
    void sortRows(int column, Qt::SortOrder order);
    void sortRange(std::vector<int>::iterator first, std::vector<int>::iterator last, int column,
                   Qt::SortOrder order, const std::vector<QString> &texts, const std::vector<qint64> &numbers,
                   bool numeric) const;
    bool passes(int pos) const;
    void changeLayout(const std::function<void()> &change);
    void onRowsReset();
    void onValueChanged(int pos, int field);
    QString nameText(int pos) const;
    const viewer::RowTable *table() const;

    viewer::TZemra_ViewerInfo *m_viewer = nullptr;
    bool m_developerMode = false;
    bool m_suspended = true;
    int m_holds = 0;
    bool m_heldChange = false;
    quint64 m_builtVersion = 0;
    int m_builtFieldCount = -1;
    std::vector<TZemra_GridColumn> m_columns;
    std::vector<TZemra_GridBand> m_bands;
    std::vector<int> m_columnOfField; // master field index -> model column
    // The tree over master positions.
    std::vector<int> m_parentPos;  // -1 for level-1 rows
    std::vector<int> m_rowInParent;
    std::vector<int> m_childStart; // children of pos p: m_children[m_childStart[p] .. m_childStart[p+1])
    std::vector<int> m_children;
    std::vector<int> m_rootAll; // level-1 rows in model order
    std::vector<int> m_root;    // those that pass the filter
    std::vector<TZemra_ColumnFilter> m_filters;
    bool m_differencesOnly = false;
    int m_hiddenEqual = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace zemra::ui
