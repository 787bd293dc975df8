// Painting of the grid's cells.
#include "ui/grid/griddelegate.h"

#include "ui/grid/gridmodel.h"

#include <QApplication>
#include <QPainter>

#include <array>

namespace zemra::ui {

QIcon EqualityIcon(int state)
{
    static const std::array<QIcon, 5> icons = [] {
        std::array<QIcon, 5> r;
        for (int i = 0; i < 5; ++i)
            r[size_t(i)] = QIcon(QStringLiteral(":/icons/equality_%1.svg").arg(i));
        return r;
    }();
    return state >= 0 && state < 5 ? icons[size_t(state)] : QIcon();
}

void TZemra_GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    const bool selected = opt.state & QStyle::State_Selected;
    const int level = index.data(TZemra_GridModel::LevelRole).toInt();
    QColor background = index.data(Qt::BackgroundRole).value<QColor>();
    QColor text = opt.palette.color(QPalette::Text);
    if (selected) {
        if (level == 1) {
            background = Qt::red;
            text = Qt::blue;
        } else {
            background = opt.palette.color(QPalette::Highlight);
            text = opt.palette.color(QPalette::HighlightedText);
        }
    }
    painter->save();
    painter->fillRect(opt.rect, background);
    // Thin grid lines.
    painter->setPen(QColor(0xD8, 0xD8, 0xD8));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    painter->restore();

    if (index.data(TZemra_GridModel::BlankRole).toBool())
        return;

    const QVariant check = index.data(Qt::CheckStateRole);
    const QVariant equality = index.data(TZemra_GridModel::EqualityRole);
    if (check.isValid()) {
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled;
        switch (Qt::CheckState(check.toInt())) {
        case Qt::Checked:
            box.state |= QStyle::State_On;
            break;
        case Qt::Unchecked:
            box.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            box.state |= QStyle::State_NoChange;
            break;
        }
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
        box.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2 + 1, w, h);
        box.palette = opt.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else if (equality.isValid()) {
        const int side = std::min(16, opt.rect.height() - 2);
        if (side <= 0)
            return;
        const QRect r(opt.rect.center().x() - side / 2 + 1, opt.rect.center().y() - side / 2 + 1, side, side);
        EqualityIcon(equality.toInt()).paint(painter, r);
    } else if (!opt.text.isEmpty()) {
        painter->save();
        painter->setPen(text);
        painter->setFont(opt.font);
        const QRect r = opt.rect.adjusted(3, 0, -3, 0);
        painter->drawText(r, int(opt.displayAlignment),
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, r.width()));
        painter->restore();
    }
    if ((opt.state & QStyle::State_HasFocus)) {
        painter->save();
        QPen pen(selected && level == 1 ? QColor(Qt::white) : QColor(Qt::black), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QSize TZemra_GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(40, std::max(18, option.fontMetrics.height() + 5));
}

} // namespace zemra::ui
