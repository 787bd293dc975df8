// The developer-mode text search and its result panel.
#include "ui/grid/textsearch.h"

#include "model/baseitems.h"
#include "model/database.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemra::ui {

using namespace zemra::model;

namespace {

// Appended to both script cells, so each script ends with Go on a line of its own, the batch
// separator of SQL Server tools.
const QString kGo = QStringLiteral("\r\nGo\r\n");

// Column indexes of G_Result. The order must match the header labels set in the constructor, and
// cCount must stay last because it gives the table its column count.
enum Column { cRow, cType, cMasterType, cMasterName, cOwner, cName, cCreate, cDrop, cCC, cCount };

} // namespace

// Builds the panel hidden. Search() fills the table but does not show the panel, so the caller has
// to. The close button only hides it, and the rows stay until the next Search().
TZemra_SearchResult::TZemra_SearchResult(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Search_Result_P"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto *title = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Search Result"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    title->addWidget(caption, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("Search_Result_Close_K"));
    close->setText(QStringLiteral("x"));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    title->addWidget(close);
    column->addLayout(title);
    G_Result = new QTableWidget(0, cCount, this);
    G_Result->setObjectName(QStringLiteral("G_Result"));
    G_Result->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Type"), QStringLiteral("Master Type"),
                                         QStringLiteral("Master Name"), QStringLiteral("Owner"), QStringLiteral("Name"),
                                         QStringLiteral("SQL Create"), QStringLiteral("SQL Drop"),
                                         QStringLiteral("CC")});
    G_Result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G_Result->setSelectionMode(QAbstractItemView::ExtendedSelection);
    G_Result->verticalHeader()->hide();
    G_Result->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call above, which sets the mode of all sections and would otherwise put the
    // Row column back to Stretch.
    G_Result->horizontalHeader()->setSectionResizeMode(cRow, QHeaderView::ResizeToContents);
    column->addWidget(G_Result, 1);
    hide();
}

// The count returned is the table's row count, which equals the number of hits because the table
// is emptied first and append() adds one row per hit. An empty AText is contained in every script
// and so lists every item reached.
int TZemra_SearchResult::Search(const TZemra_Database &ADatabase, const QString &AText)
{
    G_Result->setRowCount(0);
    const QString lower = AText.toLower();
    for (int i = 0; i < ADatabase.Count(); ++i)
        if (const TZemra_BaseItem *c = ADatabase.Items(i))
            searchIn(*c, lower);
    return G_Result->rowCount();
}

// Walks the tree depth first. A null item is skipped together with whatever it holds.
void TZemra_SearchResult::searchIn(const TZemra_BaseItem &AItem, const QString &ALowerText)
{
    if (AItem.IsNull())
        return;
    // A group only passes the search on to its items; its own script is not tested. A group of
    // three items with one match therefore adds one row. An item that is not a group is tested
    // itself, and its children are not visited.
    if (dynamic_cast<const TZemra_BaseItems *>(&AItem)) {
        for (int i = 0; i < AItem.Count(); ++i)
            if (const TZemra_BaseItem *c = AItem.Items(i))
                searchIn(*c, ALowerText);
        return;
    }
    // The script is tested without kGo, so searching for "go" does not match every item.
    // ALowerText must already be lower case, since only the script is converted here.
    if (AItem.SQL_Create().toLower().contains(ALowerText))
        append(AItem);
}

void TZemra_SearchResult::append(const TZemra_BaseItem &AItem)
{
    // Taken before the insert, this is the index of the new last row. The third hit gets index 2
    // and shows "3" in the Row column.
    const int row = G_Result->rowCount();
    G_Result->insertRow(row);
    const TZemra_BaseItem *parent = AItem.Parent();
    auto set = [&](int column, const QString &text) {
        auto *cell = new QTableWidgetItem(text);
        if (column == cRow)
            cell->setTextAlignment(Qt::AlignCenter);
        if (column == cType)
            cell->setBackground(Qt::red);
        // The table takes ownership of the cell.
        G_Result->setItem(row, column, cell);
    };
    set(cRow, QString::number(row + 1));
    set(cType, AItem.ObjectTypeFieldValue());
    set(cMasterType, parent ? parent->ObjectTypeFieldValue() : QString());
    set(cMasterName, parent ? parent->Name() : QString());
    set(cOwner, AItem.Schema());
    set(cName, AItem.Name());
    set(cCreate, AItem.SQL_Create() + kGo);
    set(cDrop, AItem.SQL_Drop() + kGo);
    set(cCC, QString());
}

// The panel does no searching itself: the button and the Return key both end in searchRequested.
TZemra_SearchPanel::TZemra_SearchPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Search_InText_P"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    Search_InText_E = new QLineEdit(this);
    Search_InText_E->setObjectName(QStringLiteral("Search_InText_E"));
    Search_InText_E->setPlaceholderText(QStringLiteral("Text in create scripts"));
    Search_InText_E->setClearButtonEnabled(true);
    Search_InText_K = new QPushButton(QStringLiteral("Filter"), this);
    Search_InText_K->setObjectName(QStringLiteral("Search_InText_K"));
    // Starts disabled because textChanged does not fire for the empty text the box begins with.
    Search_InText_K->setEnabled(false);
    Search_InText_K->setToolTip(QStringLiteral("Lists the objects of the focused database whose create script holds the text"));
    row->addWidget(Search_InText_E, 1);
    row->addWidget(Search_InText_K);
    // Blanks alone do not enable the button. The trimming is only for this check: " id" is emitted
    // with its leading space and searched that way.
    connect(Search_InText_E, &QLineEdit::textChanged, this,
            [this](const QString &t) { Search_InText_K->setEnabled(!t.trimmed().isEmpty()); });
    connect(Search_InText_K, &QPushButton::clicked, this, [this] { emit searchRequested(text()); });
    // Return is reported whatever the button's state, so the state is checked here to keep blank
    // text out.
    connect(Search_InText_E, &QLineEdit::returnPressed, this, [this] {
        if (Search_InText_K->isEnabled())
            emit searchRequested(text());
    });
}

QString TZemra_SearchPanel::text() const
{
    return Search_InText_E->text();
}

} // namespace zemra::ui
