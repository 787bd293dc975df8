// Cell painting of the object grid: band and level colours, the red/blue
// selection of level-1 rows, check boxes with a grayed state, equality
// images, and blank cells of a database that lacks the object.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace zemra::ui {

// The image of an equality state (0 to 4); a null icon for other values.
QIcon EqualityIcon(int state);

class TZemra_GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // No editor: marks are set by clicks the grid handles.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

} // namespace zemra::ui
