// Compare panel images: the line values as the grid's equality images, the
// tool bar's own images painted with QPainter on a 16-unit grid (also the
// line values' stand-ins when the image resources are missing).
#include "ui/compare/compareimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <functional>

namespace zemra::ui {

namespace {

void paintImage(QPainter &p, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen;
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    auto stroke = [&](const QColor &c) {
        pen.setColor(c);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    switch (index) {
    case 1: // only in the other text
        stroke(QColor(0xC0, 0x20, 0x20));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        break;
    case 2: // equal
        stroke(QColor(0x20, 0x80, 0x30));
        p.drawLine(QPointF(4, 6), QPointF(12, 6));
        p.drawLine(QPointF(4, 10), QPointF(12, 10));
        break;
    case 3: // only in this text
        stroke(QColor(0x10, 0x60, 0xC0));
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        p.drawLine(QPointF(8, 4), QPointF(8, 12));
        break;
    case 4: // changed
        stroke(QColor(0xD0, 0x60, 0x00));
        p.drawLine(QPointF(4, 6), QPointF(12, 6));
        p.drawLine(QPointF(4, 10), QPointF(12, 10));
        p.drawLine(QPointF(10, 3), QPointF(6, 13));
        break;
    case 5: { // condensed: two lines pushed together
        stroke(QColor(0x30, 0x30, 0x30));
        p.drawLine(QPointF(2, 5), QPointF(14, 5));
        p.drawLine(QPointF(2, 11), QPointF(14, 11));
        stroke(QColor(0xC0, 0x20, 0x20));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 9.5));
        break;
    }
    case 6: // line numbers
        stroke(QColor(0x30, 0x30, 0x30));
        p.drawLine(QPointF(6, 3), QPointF(5, 13));
        p.drawLine(QPointF(11, 3), QPointF(10, 13));
        p.drawLine(QPointF(3, 6), QPointF(13, 6));
        p.drawLine(QPointF(3, 10), QPointF(13, 10));
        break;
    case 7: // previous change: arrow up onto a bar
    case 8: { // next change: arrow down onto a bar
        const bool up = index == 7;
        stroke(QColor(0xD0, 0x60, 0x00));
        p.drawLine(QPointF(3, up ? 3 : 13), QPointF(13, up ? 3 : 13));
        stroke(QColor(0x20, 0x50, 0x90));
        QPainterPath arrow;
        arrow.moveTo(8, up ? 13 : 3);
        arrow.lineTo(8, up ? 6 : 10);
        arrow.moveTo(4.5, up ? 9 : 7);
        arrow.lineTo(8, up ? 5.5 : 10.5);
        arrow.lineTo(11.5, up ? 9 : 7);
        p.drawPath(arrow);
        break;
    }
    default: break;
    }
}

QPixmap draw(int size, qreal dpr, const std::function<void(QPainter &)> &paint)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 16.0, size / 16.0);
    paint(p);
    return pm;
}

QIcon iconOf(const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(draw(size, 1.0, paint));
    return icon;
}

} // namespace

namespace {

// The line values share the grid's equality images.
bool isEqualityImage(int index) { return index >= 1 && index <= 4; }
QIcon equalityIcon(int index) { return QIcon(QStringLiteral(":/icons/equality_%1.svg").arg(index)); }

QPixmap makeImage(int index, int size, qreal dpr)
{
    if (isEqualityImage(index)) {
        const QIcon icon = equalityIcon(index);
        if (!icon.isNull()) {
            QPixmap pm = icon.pixmap(QSize(size, size), dpr);
            if (!pm.isNull())
                return pm;
        }
    }
    return draw(size, dpr, [index](QPainter &p) { paintImage(p, index); });
}

} // namespace

QPixmap CompareImage(int index, int size, qreal dpr)
{
    // Rows paint their images often: each size is made once.
    const QString key = QStringLiteral("zemra-compare-%1-%2-%3").arg(index).arg(size).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QPixmap made = makeImage(index, size, dpr);
    QPixmapCache::insert(key, made);
    return made;
}

QIcon CompareIcon(int index)
{
    if (isEqualityImage(index)) {
        const QIcon icon = equalityIcon(index);
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(16).isNull())
            return icon;
    }
    return iconOf([index](QPainter &p) { paintImage(p, index); });
}

QIcon ShowChangeScriptIcon(int glyph)
{
    return iconOf([glyph](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        if (glyph == 0) {
            p.drawLine(QPointF(8, 3.5), QPointF(8, 12.5));
        } else {
            p.setBrush(QColor(0x20, 0x50, 0x90));
            p.drawRect(QRectF(2.5, 3.5, 5.5, 9));
        }
    });
}

QIcon ChangeScriptHeightIcon(int glyph)
{
    return iconOf([glyph](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x20, 0x50, 0x90), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        // 0: the panel can shrink back (arrow down); 1: it can grow (arrow up).
        const bool up = glyph == 1;
        path.moveTo(4, up ? 10 : 6);
        path.lineTo(8, up ? 6 : 10);
        path.lineTo(12, up ? 10 : 6);
        p.drawPath(path);
        p.drawLine(QPointF(3, up ? 13 : 3), QPointF(13, up ? 13 : 3));
    });
}

} // namespace zemra::ui
