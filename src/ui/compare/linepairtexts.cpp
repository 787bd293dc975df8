// Single-line view painting: each text in the fixed-pitch font, its runs
// of differing characters drawn over it in red.
#include "ui/compare/linepairtexts.h"

#include "ui/compare/comparefont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace zemra::ui {

namespace {

// Tabs take one cell like every other character, so the texts line up.
QString cells(const QString &text)
{
    QString r = text;
    r.replace(u'\t', u' ');
    return r;
}

} // namespace

LinePairTexts::LinePairTexts(QWidget *parent) : QWidget(parent)
{
    setFont(CompareFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::AlternateBase));
    setPalette(pal);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setEnabled(false);
    connect(m_bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedHeight(sizeHint().height());
    setToolTip(tr("Double-click to open or close the single-line view"));
}

int LinePairTexts::labelWidth() const
{
    const QFontMetrics fm(QWidget::font());
    return std::max(fm.horizontalAdvance(tr("Base")), fm.horizontalAdvance(tr("Current"))) + 10;
}

int LinePairTexts::openHeight() const
{
    const int line = QFontMetrics(font()).height() + 2;
    return std::max(kOpenHeight, 2 * line + m_bar->sizeHint().height() + 4);
}

QSize LinePairTexts::sizeHint() const { return QSize(200, m_open ? openHeight() : kClosedHeight); }

QSize LinePairTexts::minimumSizeHint() const { return QSize(50, sizeHint().height()); }

void LinePairTexts::setOpen(bool open)
{
    m_open = open;
    m_bar->setVisible(open);
    setFixedHeight(sizeHint().height());
    update();
}

QRect LinePairTexts::textRect(int line) const
{
    const int h = QFontMetrics(font()).height() + 2;
    const int left = labelWidth();
    return QRect(left, 1 + line * h, width() - left - 2, h);
}

void LinePairTexts::setView(const compare::LinePairView &view)
{
    m_view = view;
    updateBar();
    update();
}

void LinePairTexts::clear() { setView(compare::LinePairView()); }

void LinePairTexts::setColours(const QColor &base, const QColor &current)
{
    if (m_colours[0] == base && m_colours[1] == current)
        return;
    m_colours[0] = base;
    m_colours[1] = current;
    update();
}

void LinePairTexts::updateBar()
{
    const QFontMetrics fm(font());
    const int w = std::max(fm.horizontalAdvance(cells(m_view.Text1)), fm.horizontalAdvance(cells(m_view.Text2))) + 6;
    const int visible = textRect(0).width();
    m_bar->setRange(0, std::max(0, w - visible));
    m_bar->setPageStep(std::max(1, visible));
    m_bar->setSingleStep(fm.horizontalAdvance(QLatin1Char('x')));
    m_bar->setEnabled(w > visible);
    if (w <= visible)
        m_bar->setValue(0);
}

void LinePairTexts::resizeEvent(QResizeEvent *)
{
    const QRect r = textRect(2);
    m_bar->setGeometry(r.left(), r.top() + 1, r.width(), m_bar->sizeHint().height());
    updateBar();
}

void LinePairTexts::paintEvent(QPaintEvent *)
{
    if (!m_open)
        return;
    QPainter p(this);
    const QFontMetrics fm(font());
    const QString labels[2] = {tr("Base"), tr("Current")};
    const QString texts[2] = {cells(m_view.Text1), cells(m_view.Text2)};
    const std::vector<compare::CharRun> *runs[2] = {&m_view.Runs1, &m_view.Runs2};
    for (int line = 0; line < 2; ++line) {
        const QRect r = textRect(line);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(4, r.top(), labelWidth() - 6, r.height()), Qt::AlignLeft | Qt::AlignVCenter, labels[line]);
        p.fillRect(r, m_colours[line].isValid() ? m_colours[line] : palette().color(QPalette::Base));
        p.save();
        p.setClipRect(r.adjusted(1, 0, -1, 0));
        const int x0 = r.left() + 3 - m_bar->value();
        const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
        // Black and red pieces in turn; the runs are in order and apart.
        const QString &t = texts[line];
        int at = 0;
        auto piece = [&](int from, int to, const QColor &colour) {
            if (to <= from)
                return;
            p.setPen(colour);
            p.drawText(x0 + fm.horizontalAdvance(t.left(from)), baseline, t.mid(from, to - from));
        };
        for (const compare::CharRun &run : *runs[line]) {
            const int from = std::clamp(run.Start, at, int(t.size()));
            const int to = std::clamp(run.Start + run.Length, from, int(t.size()));
            piece(at, from, Qt::black);
            piece(from, to, Qt::red);
            at = to;
        }
        piece(at, int(t.size()), Qt::black);
        p.restore();
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void LinePairTexts::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
        && event->buttons() == Qt::LeftButton) {
        setOpen(!m_open);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace zemra::ui
