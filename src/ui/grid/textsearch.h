// The text search of developer mode: a box and a "Filter" button that look
// for a text in the create scripts of the focused band's database, and the
// floating "Search Result" panel that lists what was found.
#pragma once

#include <QFrame>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
}

namespace zemra::ui {

class TZemra_SearchResult : public QFrame
{
    Q_OBJECT
public:
    explicit TZemra_SearchResult(QWidget *parent = nullptr);

    // Empties the list, then appends every item of the database whose
    // create script holds the text (letter case ignored). Groups are
    // searched through their items. The number found.
    int Search(const model::TZemra_Database &ADatabase, const QString &AText);

    QTableWidget *G_Result = nullptr;

private:
    void searchIn(const model::TZemra_BaseItem &AItem, const QString &ALowerText);
    void append(const model::TZemra_BaseItem &AItem);
};

class TZemra_SearchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TZemra_SearchPanel(QWidget *parent = nullptr);

    QString text() const;
    QLineEdit *Search_InText_E = nullptr;
    QPushButton *Search_InText_K = nullptr;

signals:
    void searchRequested(const QString &text);
};

} // namespace zemra::ui
