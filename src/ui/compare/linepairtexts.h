// The single-line view: the focused line pair once more as two texts,
// Base over Current, with the differing characters in red and one scroll
// bar that moves both texts sideways.
#pragma once

#include "compare/textcompare.h"

#include <QWidget>

class QScrollBar;

namespace zemra::ui {

class LinePairTexts : public QWidget
{
    Q_OBJECT
public:
    // Open: two text lines and the scroll bar (at least 39 pixels).
    static constexpr int kOpenHeight = 39;
    static constexpr int kClosedHeight = 6;
    int openHeight() const;

    explicit LinePairTexts(QWidget *parent = nullptr);

    // The two texts and their red runs.
    void setView(const compare::LinePairView &view);
    const compare::LinePairView &view() const { return m_view; }
    void clear();
    // The backgrounds of the two texts (the colours of their bands).
    void setColours(const QColor &base, const QColor &current);

    QScrollBar *scrollBar() const { return m_bar; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect textRect(int line) const;
    void updateBar();
    int labelWidth() const;

    compare::LinePairView m_view;
    QColor m_colours[2];
    QScrollBar *m_bar = nullptr;
    bool m_open = true;
};

} // namespace zemra::ui
