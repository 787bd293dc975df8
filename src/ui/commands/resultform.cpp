// The result window: a label, the message grid and the export button.
#include "ui/commands/resultform.h"

#include "ui/commands/messagesworkbook.h"
#include "ui/prompter.h"

#include "db/sqlsaver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace zemra::ui {

TZemra_LogMessagesModel::TZemra_LogMessagesModel(QList<update::TZemra_LogMessage> AMessages, QObject *parent)
    : QAbstractTableModel(parent), m_messages(std::move(AMessages))
{
}

// A table has no child rows, so a valid parent yields 0; columnCount does the same.
int TZemra_LogMessagesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

int TZemra_LogMessagesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The tooltip repeats the cell's full text. An unknown column or role falls through to an empty
// value, which leaves the choice to the view.
QVariant TZemra_LogMessagesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const update::TZemra_LogMessage &m = m_messages[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case ColType: return update::LogMessageKindText(m.Kind);
        case ColTime: return m.Time;
        case ColDuration: return m.Duration;
        case ColText: return m.Text;
        case ColCommand: return m.Command;
        default: break;
        }
    }
    // Rows can be several lines high, so short cells are aligned with the first line of the text
    // beside them.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

// The captions come from the workbook's list, so window and export name their columns alike. That
// list must keep the order of the Column enum. A section past its end gets an empty value.
QVariant TZemra_LogMessagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QStringList captions = MessagesWorkbookColumns();
    return section >= 0 && section < captions.size() ? captions[section] : QVariant();
}

// The log is read once, in the initialiser list, and ASQLSaver is not kept. The prompter is kept
// by reference and must outlive the window. The model exists before the body runs, because the
// grid is attached to it there.
TResultForm::TResultForm(const QString &AProcessResult, const db::TSQLSaver &ASQLSaver, TZemra_Prompter &APrompter,
                         QWidget *parent)
    : QDialog(parent), m_prompter(APrompter),
      m_model(std::make_unique<TZemra_LogMessagesModel>(update::LogMessages(ASQLSaver)))
{
    setObjectName(QStringLiteral("ResultForm"));
    setWindowTitle(QStringLiteral("ResultForm"));
    setMinimumSize(600, 300);
    resize(760, 420);
    setSizeGripEnabled(true);

    auto *column = new QVBoxLayout(this);
    Result_C = new QLabel(AProcessResult.isEmpty() ? update::Zemra_SomeErrorOccurred : AProcessResult, this);
    Result_C->setObjectName(QStringLiteral("Result_C"));
    Result_C->setWordWrap(true);
    Result_C->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shows the message literally; Qt's automatic format could take text with tags in it for rich
    // text.
    Result_C->setTextFormat(Qt::PlainText);
    QFont bold = Result_C->font();
    bold.setBold(true);
    Result_C->setFont(bold);
    column->addWidget(Result_C);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    Msg_V = new QTableView(this);
    Msg_V->setObjectName(QStringLiteral("Msg_V"));
    // The model must be set before the column calls below: hiding a column or giving it a resize
    // mode needs the header section to exist.
    Msg_V->setModel(m_model.get());
    Msg_V->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Msg_V->setSelectionBehavior(QAbstractItemView::SelectRows);
    Msg_V->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Msg_V->setWordWrap(true);
    Msg_V->setAlternatingRowColors(true);
    Msg_V->verticalHeader()->setVisible(false);
    Msg_V->setColumnHidden(TZemra_LogMessagesModel::ColCommand, true);
    QHeaderView *h = Msg_V->horizontalHeader();
    h->setSectionResizeMode(TZemra_LogMessagesModel::ColType, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(TZemra_LogMessagesModel::ColTime, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(TZemra_LogMessagesModel::ColDuration, QHeaderView::ResizeToContents);
    // The text column takes the width the others leave, so resizing the window rewraps the
    // messages.
    h->setSectionResizeMode(TZemra_LogMessagesModel::ColText, QHeaderView::Stretch);
    // Cells grow to their text: rows follow the width of the text column.
    Msg_V->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(Msg_V, 1);

    auto *copy = new QAction(tr("Copy"), Msg_V);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the grid itself has the focus, which leaves the copy key free
    // for text selected in the label above.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &TResultForm::copySelection);
    // Adding the action to the grid makes the shortcut work and, with the policy below, also puts
    // it in the context menu.
    Msg_V->addAction(copy);
    Msg_V->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Save_K = new QPushButton(QStringLiteral("Save"), this);
    Save_K->setObjectName(QStringLiteral("Save_K"));
    Save_K->setToolTip(QStringLiteral("Save all process done in last command"));
    // Push buttons in a dialog are auto-default; without this, Enter could start an export.
    Save_K->setAutoDefault(false);
    connect(Save_K, &QPushButton::clicked, this, &TResultForm::Save_KClick);
    buttons->addWidget(Save_K);
    column->addLayout(buttons);
}

// Members are destroyed before the QDialog base deletes its child widgets, so m_model would be
// gone while the grid still pointed to it. Deleting the grid here also takes it off the child
// list, so it isn't deleted twice.
TResultForm::~TResultForm()
{
    // The view goes before the model it shows.
    delete Msg_V;
    Msg_V = nullptr;
}

// The returned pointer owns the window even when a parent is given, so it must be released before
// that parent is destroyed.
std::unique_ptr<TResultForm> TResultForm::Show(const QString &AProcessResult, const db::TSQLSaver &ASQLSaver,
                                               TZemra_Prompter &APrompter, QWidget *parent)
{
    auto r = std::make_unique<TResultForm>(AProcessResult, ASQLSaver, APrompter, parent);
    r->Show();
    return r;
}

void TResultForm::Show()
{
    m_prompter.showModal(*this);
}

// Seconds are left out, so two exports within the same minute propose the same name.
QString TResultForm::MessagesFileName(const QDateTime &AAt)
{
    return QStringLiteral("Messages_") + AAt.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".xlsx");
}

QString TResultForm::resultText() const
{
    return Result_C->text();
}

void TResultForm::Save_KClick()
{
    Save_K->setEnabled(false);
    // Re-enables the button on every return below: cancelled, failed or saved.
    const auto enable = qScopeGuard([this] { Save_K->setEnabled(true); });

    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Save");
    options.fileName = MessagesFileName(Now());
    options.filter = QStringLiteral("Excel Files (*.xlsx);;All Files (*)");
    options.defaultSuffix = QStringLiteral("xlsx");
    const QString fileName = m_prompter.saveFileName(this, options);
    // An empty name means the dialog was cancelled, which ends the export without a message.
    if (fileName.isEmpty())
        return;
    QString error;
    // Exports all records, whatever is selected in the grid, and includes the column hidden there.
    if (!WriteMessagesWorkbook(fileName, m_model->messages(), error)) {
        m_prompter.showError(this, QStringLiteral("Result messages not saved as \"") + fileName
                                       + QStringLiteral("\": ") + error);
        return;
    }
    m_prompter.showMessage(this, QStringLiteral("Result messages saved as \"") + fileName + u'"');
}

void TResultForm::copySelection()
{
    // The selection lists cells, so one row turns up several times. The set keeps each row once
    // and in ascending order: selecting row 5 and then row 2 copies row 2 first.
    std::set<int> rows;
    for (const QModelIndex &i : Msg_V->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        // Stops before ColCommand, so just the four visible columns are copied. This relies on
        // ColCommand following them in the enum.
        for (int c = 0; c < TZemra_LogMessagesModel::ColCommand; ++c)
            cells << m_model->index(r, c).data().toString();
        lines << cells.join(u'\t');
    }
    // With nothing selected the clipboard keeps its content.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n'));
}

} // namespace zemra::ui
