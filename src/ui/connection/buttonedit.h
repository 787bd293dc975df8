// A text field with small buttons at its right end.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zemra::ui {

class TZemra_ButtonEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TZemra_ButtonEdit(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    // A new button at the right end; its position is the number of buttons before it.
    QToolButton *addButton(const QString &caption, const QString &toolTip);
    QToolButton *button(int index) const { return m_buttons.value(index); }
    int buttonCount() const { return int(m_buttons.size()); }
    void setButtonsEnabled(bool enabled);

    QString text() const;
    void setText(const QString &text);

signals:
    void buttonClicked(int index);

private:
    QLineEdit *m_edit;
    QList<QToolButton *> m_buttons;
};

} // namespace zemra::ui
