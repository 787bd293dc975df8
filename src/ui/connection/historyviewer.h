// The list window of a history: its rows in a sortable, filterable grid
// from which the user chooses one or deletes rows.
#pragma once

#include "connections/history.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QSortFilterProxyModel>

class QLineEdit;
class QTableView;

namespace zemra::ui {

class TZemra_Prompter;

// The rows of one history: column 0 the row's number (given when filled,
// kept when rows leave), text i in column i + 1;
// current strings, when given, as a first row without an item.
class THistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ItemRole = Qt::UserRole + 1;

    explicit THistoryModel(QObject *parent = nullptr);

    // The history may be null (no rows).
    void setHistory(connections::THistory *history, const QStringList &currentStrings, const QStringList &captions);
    connections::THistoryItem *itemAt(int row) const;
    bool hasCurrentRow() const { return m_hasCurrent; }
    int textColumns() const { return m_texts; }
    // Drops a row from the grid (the history is not touched).
    void removeGridRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_current;
    QStringList m_captions;
    QList<connections::THistoryItem *> m_rows; // grid order, without the current row
    QList<int> m_numbers;                      // each row's number from the filling
    bool m_hasCurrent = false;
    int m_texts = 0;
};

// Filters on the shown text columns.
class THistoryFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setShown(const QList<bool> &shown);
    void setFilterText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // Equal texts keep the history's order (newest first) either way.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QList<bool> m_shown;
    QString m_text;
};

// The window's place: below the anchor or, with more room there, above it,
// at most four fifths of the room and of the screen's width; centred
// without an anchor. `wanted` is the size the rows ask for.
QRect HistoryViewerGeometry(const QRect &screen, const QRect &anchor, const QSize &wanted, int limitedWidthExtra = 17);

class THistoryViewer : public QDialog
{
    Q_OBJECT
public:
    THistoryViewer(TZemra_Prompter &prompter, QWidget *parent = nullptr);
    ~THistoryViewer() override;

    // The viewer now open, if any.
    static THistoryViewer *Active();

    void setHistoryKey(const QString &key);
    QString HistoryKey() const { return FHistoryKey; }
    void setCurrentItems(const QStringList &items) { FCurrentItems = items; }
    void setCaptions(const QStringList &captions, const QList<bool> &visibles);
    void setSorting(int column, bool descending);
    void setRightToLeft(bool rightToLeft);

    // Shows the window and returns the chosen row's item (none for the
    // current strings, Esc or a click elsewhere). Modal when asked or
    // without an anchor; otherwise it waits handling events.
    connections::THistoryItem *DoActivateForm(QWidget *AEditControl, bool AModal);
    // Asks, then deletes the focused row from the history and the grid.
    void DoDelete();

    QTableView *grid() const { return BaseView; }
    QLineEdit *filterEdit() const { return Filter_E; }
    // Chooses the focused row.
    void choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fill();
    void place();
    QSize wantedSize() const;

    TZemra_Prompter &m_prompter;
    QString FHistoryKey;
    QStringList FCurrentItems;
    QPointer<QWidget> FEditComntrol;
    bool FRightToLeft = true;
    QStringList FCaptions;
    QList<bool> FVisibles;
    int FSortColIndex = -1;
    bool FSortDesc = false;
    bool m_wasActive = false;
    connections::THistoryItem *m_chosen = nullptr;

    THistoryModel *m_model;
    THistoryFilter *m_filter;
    QLineEdit *Filter_E;
    QTableView *BaseView;
};

// Opens the list window of the history; the chosen row's item, or none.
connections::THistoryItem *HistorySelect(const QString &AHistoryKey, const QStringList &ACurrentStrings,
                                         const QStringList &ACaptions, const QList<bool> &AVisibles,
                                         bool ARightToLeft, QWidget *AEditControl, bool AModal,
                                         Qt::WindowFlags ABorderStyle, int SortColIndex, bool SortDesc,
                                         TZemra_Prompter &prompter);

} // namespace zemra::ui
