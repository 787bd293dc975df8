// The column filter popup.
#include "ui/grid/filterpopup.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zemra::ui {

TZemra_FilterPopup::TZemra_FilterPopup(const QString &caption, const QStringList &values,
                                       const TZemra_ColumnFilter &current, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("Filter_P"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(new QLabel(QStringLiteral("Filter \"%1\"").arg(caption), this));
    Text_E = new QLineEdit(current.text, this);
    Text_E->setObjectName(QStringLiteral("FilterText_E"));
    Text_E->setPlaceholderText(QStringLiteral("Contains..."));
    Text_E->setClearButtonEnabled(true);
    column->addWidget(Text_E);
    Values_L = new QListWidget(this);
    Values_L->setObjectName(QStringLiteral("FilterValues_L"));
    for (const QString &v : values) {
        auto *item = new QListWidgetItem(v.isEmpty() ? QStringLiteral("(Blanks)") : v, Values_L);
        item->setData(Qt::UserRole, v);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current.values.contains(v) ? Qt::Checked : Qt::Unchecked);
    }
    Values_L->setMinimumWidth(220);
    Values_L->setMaximumHeight(260);
    column->addWidget(Values_L);
    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TZemra_FilterPopup::apply);
    connect(Text_E, &QLineEdit::returnPressed, this, &TZemra_FilterPopup::apply);
    connect(clear, &QPushButton::clicked, this, [this] {
        emit applied(TZemra_ColumnFilter());
        close();
    });
    Text_E->setFocus();
}

TZemra_ColumnFilter TZemra_FilterPopup::filter() const
{
    TZemra_ColumnFilter f;
    f.text = Text_E->text().trimmed();
    for (int i = 0; i < Values_L->count(); ++i)
        if (Values_L->item(i)->checkState() == Qt::Checked)
            f.values.insert(Values_L->item(i)->data(Qt::UserRole).toString());
    return f;
}

void TZemra_FilterPopup::apply()
{
    emit applied(filter());
    close();
}

} // namespace zemra::ui
