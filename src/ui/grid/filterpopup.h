// The filter of one grid column: a text to match and the column's distinct
// values as a check list.
#pragma once

#include "ui/grid/gridmodel.h"

#include <QFrame>

class QLineEdit;
class QListWidget;

namespace zemra::ui {

class TZemra_FilterPopup : public QFrame
{
    Q_OBJECT
public:
    TZemra_FilterPopup(const QString &caption, const QStringList &values, const TZemra_ColumnFilter &current,
                       QWidget *parent = nullptr);

    TZemra_ColumnFilter filter() const;

    QLineEdit *Text_E = nullptr;
    QListWidget *Values_L = nullptr;

signals:
    void applied(const zemra::ui::TZemra_ColumnFilter &filter);

private:
    void apply();
};

} // namespace zemra::ui
