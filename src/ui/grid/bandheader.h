// The grid's two-row header: band captions above the column captions, the
// focused band and column in their colours, a filter button per column.
#pragma once

#include <QHeaderView>

namespace zemra::ui {

class TZemra_GridModel;

class TZemra_BandHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TZemra_BandHeader(QWidget *parent = nullptr);

    void setGridModel(TZemra_GridModel *model);
    // The column whose header and band show as focused; -1 for none.
    void setFocusedColumn(int column);
    int focusedColumn() const { return m_focusedColumn; }
    // The width at the left that the frozen columns cover; band captions
    // are centred in what stays in sight.
    void setCoveredLeft(int width);

    int bandRowHeight() const;
    QSize sizeHint() const override;
    // The band under a point of the header; -1 below the band row.
    int bandAt(const QPoint &pos) const;
    // Whether a point hits a column's filter button.
    bool isFilterButtonAt(const QPoint &pos, int *column = nullptr) const;
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void bandClicked(int band);
    void filterRequested(int column, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A band's rectangle in the viewport; empty when none of it is shown.
    QRect bandRect(int band) const;
    QRect captionRectOf(const QRect &band) const;

    TZemra_GridModel *m_model = nullptr;
    int m_focusedColumn = -1;
    int m_coveredLeft = 0;
    bool m_ownPress = false;
};

} // namespace zemra::ui
