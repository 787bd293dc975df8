// One list of the compare panel: the lines in the SQL column, the row
// numbers (and in the current list the line images) in a fixed column at
// the left that does not scroll sideways, the line colours, and the
// copy and move keys.
#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace zemra::ui {

class CompareListModel;

// Line colours of the lists.
namespace compare_styles {
inline const QColor AddedLine_S{0xC1, 0xF9, 0xFD};
inline const QColor ChangedLine_S{0xFF, 0xE4, 0xDD};
inline const QColor NoLine_S{0xFF, 0x00, 0xFF}; // hatch of placeholder rows
inline const QColor RowNoCol_S{0xFF, 0xFB, 0xF0};
inline const QColor FocusedLine_S{0x00, 0xFF, 0x00};
inline const QColor InactiveLine_S{0xFF, 0xFF, 0xFF};
} // namespace compare_styles

// The fixed left column: the line image (when shown) and the row number.
class LineNumberHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int kNumberWidth = 40;
    static constexpr int kImageWidth = 30;

    explicit LineNumberHeader(QWidget *parent = nullptr);
    void setShowImage(bool on);
    void setShowNumber(bool on);
    bool showImage() const { return m_image; }
    bool showNumber() const { return m_number; }
    // The width of the column when the number is hidden too (the change
    // script keeps its column).
    void setHiddenWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void relayout();
    bool m_image = false, m_number = true;
    int m_hiddenWidth = 0;
};

// Paints an SQL cell: placeholder hatch, line colours, focused row.
class CompareLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class CompareListView : public QTableView
{
    Q_OBJECT
public:
    explicit CompareListView(QWidget *parent = nullptr);

    void setListModel(CompareListModel *model);
    CompareListModel *listModel() const { return m_model; }
    LineNumberHeader *lineHeader() const { return m_header; }

    // The focused row; -1 when none.
    int focusedRow() const;
    void setFocusedRow(int row, QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);

    // The width the SQL column needs; it is widened to the visible width.
    void setContentWidth(int width);
    // The width the longest line needs in this list's font.
    int bestFitWidth() const;

    // Puts every line but the placeholders on the clipboard.
    void copyLines() const;

signals:
    void focusedRowChanged(int row);
    // Ctrl+Right, Ctrl+Left.
    void moveFocusRight();
    void moveFocusLeft();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyWidth();

    CompareListModel *m_model = nullptr;
    LineNumberHeader *m_header = nullptr;
    int m_contentWidth = 0;
};

} // namespace zemra::ui
