// The text field with buttons.
#include "ui/connection/buttonedit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace zemra::ui {

TZemra_ButtonEdit::TZemra_ButtonEdit(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
}

QToolButton *TZemra_ButtonEdit::addButton(const QString &caption, const QString &toolTip)
{
    auto *b = new QToolButton(this);
    b->setText(caption);
    b->setToolTip(toolTip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setFixedHeight(m_edit->sizeHint().height());
    const int index = int(m_buttons.size());
    connect(b, &QToolButton::clicked, this, [this, index] { emit buttonClicked(index); });
    m_buttons << b;
    layout()->addWidget(b);
    return b;
}

void TZemra_ButtonEdit::setButtonsEnabled(bool enabled)
{
    for (QToolButton *b : m_buttons)
        b->setEnabled(enabled);
}

QString TZemra_ButtonEdit::text() const { return m_edit->text(); }
void TZemra_ButtonEdit::setText(const QString &text) { m_edit->setText(text); }

} // namespace zemra::ui
