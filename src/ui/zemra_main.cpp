// The main window: its layout, the action list with its enabling rules and
// the snapshot commands.
#include "ui/zemra_main.h"

#include "ui/actionguard.h"
#include "ui/prompter.h"
#include "ui/snapshotoptions.h"

#include "model/database.h"
#include "model/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemra::ui {

namespace {

const QString kCategorySelection = QStringLiteral("Selection");
const QString kCategoryDatabase = QStringLiteral("Database");
const QString kCategorySnapshot = QStringLiteral("Snapshot");
const QString kCategoryTypeScripts = QStringLiteral("TypeScripts");
// "Zemra Snapshot|*.zmx|All Files|*.*" in Qt's form.
const QString kSnapshotFilter = QStringLiteral("Zemra Snapshot (*.zmx);;All Files (*)");

// An empty frame that a later part of the window fills.
QFrame *placeholder(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QVBoxLayout *tightColumn(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

} // namespace

TZemra_Main::TZemra_Main(bool developerMode, QWidget *parent)
    : QMainWindow(parent), m_prompter(std::make_unique<TZemra_Prompter>()),
      m_developerMode(developerMode)
{
    setObjectName(QStringLiteral("Zemra_Main"));
    setWindowTitle(CaptionText());
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(780, 580);
    resize(1095, 659);
    move(0, 0);

    createActions();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Main_P"));
    QVBoxLayout *column = tightColumn(central);
    Key_P = createCommandPanel();
    column->addWidget(Key_P);

    Body_S = new QSplitter(Qt::Vertical, central);
    Body_S->setObjectName(QStringLiteral("Body_S"));
    Body_S->setChildrenCollapsible(false);
    Info_P = createInfoPanel();
    Debug_P = createDebugPanel();
    Body_S->addWidget(Info_P);
    Body_S->addWidget(Debug_P);
    Body_S->setStretchFactor(0, 1);
    Body_S->setStretchFactor(1, 0);
    Body_S->handle(1)->setObjectName(QStringLiteral("Debug_Splitter"));
    column->addWidget(Body_S, 1);
    setCentralWidget(central);

    // Developer mode shows the developer strip and the log panel with its
    // splitter; the log panel starts collapsed.
    Debuger_P->setVisible(m_developerMode);
    Debug_P->setVisible(m_developerMode);
    Body_S->handle(1)->setVisible(m_developerMode);
    if (m_developerMode)
        Body_S->setSizes({height(), 6});
}

TZemra_Main::~TZemra_Main() = default;

model::TZemra_Database *TZemra_Main::database(int index) const
{
    if (index < 0 || index >= databaseCount())
        return nullptr;
    return m_databases[std::size_t(index)].get();
}

int TZemra_Main::addDatabase(std::unique_ptr<model::TZemra_Database> db)
{
    if (!db)
        return -1;
    const int index = databaseCount();
    db->SetViewerIndex(index);
    m_databases.push_back(std::move(db));
    // The new database's band takes the focus.
    setFocusedDatabase(index);
    return index;
}

void TZemra_Main::setFocusedDatabase(int index)
{
    const model::TZemra_Database *d = database(index);
    m_focusedDatabase = d ? index : -1;
    applyEnablingRules(m_focusedDatabase, d && d->IsSnapShot());
}

QString TZemra_Main::GetAppVersion()
{
    return QStringLiteral(ZEMRA_VERSION_TEXT);
}

QString TZemra_Main::CaptionText()
{
    // No contact text follows the version.
    return QStringLiteral("Pelorin database updater") + QStringLiteral(" [") + GetAppVersion()
           + QStringLiteral("]");
}

QString TZemra_Main::SnapshotFileName(const QString &databaseName, const QDateTime &at)
{
    return databaseName + QLatin1Char('_') + at.toString(QStringLiteral("yyyyMMdd_HHmm"))
           + QStringLiteral(".zmx");
}

void TZemra_Main::setPrompter(std::unique_ptr<TZemra_Prompter> prompter)
{
    if (prompter)
        m_prompter = std::move(prompter);
}

QAction *TZemra_Main::newAction(const char *name, const QString &category, const QString &caption,
                                bool enabledAtStart)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", category);
    a->setEnabled(enabledAtStart);
    m_ruleStates.insert(a, enabledAtStart);
    m_actions << a;
    return a;
}

void TZemra_Main::createActions()
{
    MarkSelectedAll_A = newAction("MarkSelectedAll_A", kCategorySelection,
                                  QStringLiteral("Mark Selected All"), true);
    MarkInvertedSelection_A = newAction("MarkInvertedSelection_A", kCategorySelection,
                                        QStringLiteral("Mark Inverted Selection"), true);
    MarkUnselectedAll_A = newAction("MarkUnselectedAll_A", kCategorySelection,
                                    QStringLiteral("Mark Unselected All"), true);
    // These two have no handler, so they show disabled.
    SetAsSelected_A = newAction("SetAsSelected_A", kCategorySelection,
                                QStringLiteral("Set As Selected"), false);
    SetAsUnselected_A = newAction("SetAsUnselected_A", kCategorySelection,
                                  QStringLiteral("Set As Unselected"), false);

    LoadDatabase_A = newAction("LoadDatabase_A", kCategoryDatabase, QStringLiteral("Load Database"),
                               true);
    CreateDatabase_A = newAction("CreateDatabase_A", kCategoryDatabase,
                                 QStringLiteral("Create Database"), false);
    UpdateDatabase_A = newAction("UpdateDatabase_A", kCategoryDatabase,
                                 QStringLiteral("Update DB-Base"), false);
    UpdateCollation_A = newAction("UpdateCollation_A", kCategoryDatabase,
                                  QStringLiteral("Update Collation"), false);
    BeforeLoadDatabase_A = newAction("BeforeLoadDatabase_A", kCategoryDatabase,
                                     QStringLiteral("Before Load Database"), true);
    SaveProcessResult_A = newAction("SaveProcessResult_A", kCategoryDatabase,
                                    QStringLiteral("Save Process Result"), false);
    SaveProcessResult_A->setToolTip(QStringLiteral("Save all process done in last command"));
    SampleAuxObjects_A = newAction("SampleAuxObjects_A", kCategoryDatabase,
                                   QStringLiteral("Sample Aux Objects"), false);
    // Shown checked and never enabled; no command reads it.
    CheckDependenciesFirst_A = newAction("CheckDependenciesFirst_A", kCategoryDatabase,
                                         QStringLiteral("Check Dependencies First"), false);
    CheckDependenciesFirst_A->setCheckable(true);
    CheckDependenciesFirst_A->setChecked(true);

    LoadSnapshot_A = newAction("LoadSnapshot_A", kCategorySnapshot, QStringLiteral("Load Snapshot"),
                               true);
    SaveSnapshot_A = newAction("SaveSnapshot_A", kCategorySnapshot, QStringLiteral("Save Snapshot"),
                               false);

    BeforeTypeCreate_A = newAction("BeforeTypeCreate_A", kCategoryTypeScripts,
                                   QStringLiteral("Before Type Create"), false);
    BeforeTypeCreate_A->setIconText(QStringLiteral("Before Create"));
    AfterTypeCreate_A = newAction("AfterTypeCreate_A", kCategoryTypeScripts,
                                  QStringLiteral("After Type Create"), false);
    AfterTypeCreate_A->setIconText(QStringLiteral("After Create"));
    BeforeTypeDrop_A = newAction("BeforeTypeDrop_A", kCategoryTypeScripts,
                                 QStringLiteral("Before Type Drop"), false);
    AfterTypeDrop_A = newAction("AfterTypeDrop_A", kCategoryTypeScripts,
                                QStringLiteral("After Type Drop"), false);
    BeforeTypeChange_A = newAction("BeforeTypeChange_A", kCategoryTypeScripts,
                                   QStringLiteral("Before Type Change"), false);
    AfterTypeChange_A = newAction("AfterTypeChange_A", kCategoryTypeScripts,
                                  QStringLiteral("After Type Change"), false);

    connect(LoadSnapshot_A, &QAction::triggered, this, &TZemra_Main::LoadSnapshot_AExecute);
    connect(SaveSnapshot_A, &QAction::triggered, this, &TZemra_Main::SaveSnapshot_AExecute);
}

QToolButton *TZemra_Main::addButton(const char *name, QAction *action)
{
    auto *b = new QToolButton(Key_P);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(112);
    if (action)
        b->setDefaultAction(action);
    return b;
}

void TZemra_Main::bindCheckBox(QCheckBox *box, QAction *action)
{
    auto sync = [box, action] {
        box->setText(action->text());
        box->setEnabled(action->isEnabled());
        box->setChecked(action->isChecked());
    };
    sync();
    connect(action, &QAction::changed, box, sync);
    connect(action, &QAction::toggled, box, sync);
    connect(box, &QCheckBox::clicked, action, [action](bool checked) {
        if (action->isEnabled())
            action->setChecked(checked);
        action->trigger();
    });
}

QWidget *TZemra_Main::createCommandPanel()
{
    Key_P = new QWidget(this);
    Key_P->setObjectName(QStringLiteral("Key_P"));
    Key_P->setFixedHeight(81);
    auto *grid = new QGridLayout(Key_P);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);

    // Row 1
    grid->addWidget(addButton("LoadDatabase_K", LoadDatabase_A), 0, 0);
    grid->addWidget(addButton("LoadSnapshot_K", LoadSnapshot_A), 0, 1);
    SaveSnapshotOptions_Cb = new TZemra_SnapshotOptions(Key_P);
    SaveSnapshotOptions_Cb->setObjectName(QStringLiteral("SaveSnapshotOptions_Cb"));
    SaveSnapshotOptions_Cb->setEnabled(false);
    // Wide enough for the longest option and its check box.
    SaveSnapshotOptions_Cb->setFixedWidth(
        SaveSnapshotOptions_Cb->sizeHintForColumn(0) + 2 * SaveSnapshotOptions_Cb->frameWidth() + 4);
    grid->addWidget(SaveSnapshotOptions_Cb, 0, 2, 2, 1, Qt::AlignTop);
    cxListBox1 = new QListWidget(Key_P);
    cxListBox1->setObjectName(QStringLiteral("cxListBox1"));
    cxListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    cxListBox1->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = cxListBox1->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        cxListBox1->setPalette(p);
    }
    cxListBox1->setFixedHeight(SaveSnapshotOptions_Cb->height());
    grid->addWidget(cxListBox1, 0, 3, 2, 1, Qt::AlignTop);
    grid->addWidget(addButton("SampleAuxObjects_K", SampleAuxObjects_A), 0, 4);

    // Row 2
    grid->addWidget(addButton("cxButton1", UpdateDatabase_A), 1, 0);
    grid->addWidget(addButton("SaveSnapshot_K", SaveSnapshot_A), 1, 1);
    CheckDependenciesFirst_k = new QCheckBox(Key_P);
    CheckDependenciesFirst_k->setObjectName(QStringLiteral("CheckDependenciesFirst_k"));
    bindCheckBox(CheckDependenciesFirst_k, CheckDependenciesFirst_A);
    grid->addWidget(CheckDependenciesFirst_k, 1, 4);

    // Row 3
    auto *row3 = new QHBoxLayout;
    row3->setSpacing(4);
    row3->addWidget(addButton("UpdateCollation", UpdateCollation_A));
    row3->addWidget(addButton("cxButton5", BeforeLoadDatabase_A));
    row3->addWidget(addButton("cxButton4", BeforeTypeCreate_A));
    row3->addWidget(addButton("AfterTypeCreate_K", AfterTypeCreate_A));
    row3->addWidget(addButton("cxButton3", SaveProcessResult_A));
    SaveType_K = addButton("SaveType_K", nullptr);
    SaveType_K->setText(QStringLiteral("Unicode"));
    SaveType_K->setToolTip(QStringLiteral("Determine \"Save Process Result\" output format"));
    SaveType_K->setMinimumWidth(60);
    SaveType_K->setEnabled(false);
    row3->addWidget(SaveType_K);
    ResultShower_K = addButton("ResultShower_K", nullptr);
    ResultShower_K->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ResultShower_K->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    ResultShower_K->setMinimumWidth(0);
    ResultShower_K->setToolTip(QStringLiteral("Shows Result Form"));
    ResultShower_K->setEnabled(false);
    row3->addWidget(ResultShower_K);
    row3->addStretch(1);
    grid->addLayout(row3, 2, 0, 1, 6);
    grid->setColumnStretch(5, 1);
    return Key_P;
}

QWidget *TZemra_Main::createInfoPanel()
{
    Info_P = new QWidget(this);
    Info_P->setObjectName(QStringLiteral("Info_P"));
    Info_P->setMinimumHeight(6);
    QVBoxLayout *column = tightColumn(Info_P);

    // Developer strip; its right end carries the text search box.
    Debuger_P = new QWidget(Info_P);
    Debuger_P->setObjectName(QStringLiteral("Debuger_P"));
    Debuger_P->setFixedHeight(97);
    auto *strip = new QHBoxLayout(Debuger_P);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    QFrame *search = placeholder("Search_InText_P", Debuger_P);
    search->setFixedWidth(300);
    strip->addWidget(search);
    column->addWidget(Debuger_P);

    auto *infoSplit = new QSplitter(Qt::Vertical, Info_P);
    infoSplit->setObjectName(QStringLiteral("Info_S"));
    infoSplit->setHandleWidth(2);
    infoSplit->setChildrenCollapsible(false);

    Grid_P = new QWidget(infoSplit);
    Grid_P->setObjectName(QStringLiteral("Grid_P"));
    tightColumn(Grid_P)->addWidget(placeholder("Grid", Grid_P));

    SQL_P = new QWidget(infoSplit);
    SQL_P->setObjectName(QStringLiteral("SQL_P"));
    SQL_P->setMinimumHeight(6);
    auto *sqlSplit = new QSplitter(Qt::Horizontal, SQL_P);
    sqlSplit->setObjectName(QStringLiteral("SQL_S"));
    sqlSplit->setHandleWidth(3);
    sqlSplit->setChildrenCollapsible(false);
    QFrame *compare = placeholder("Compare_P", sqlSplit);
    compare->setMinimumWidth(400);
    auto *compareColumn = new QVBoxLayout(compare);
    compareColumn->setContentsMargins(2, 2, 2, 2);
    FixToCurrent_K = new QToolButton(compare);
    FixToCurrent_K->setObjectName(QStringLiteral("FixToCurrent_K"));
    FixToCurrent_K->setText(QStringLiteral("Fix to current"));
    FixToCurrent_K->setFixedSize(77, 23);
    FixToCurrent_K->setEnabled(false);
    compareColumn->addWidget(FixToCurrent_K, 0, Qt::AlignHCenter | Qt::AlignTop);
    compareColumn->addStretch(1);
    QFrame *change = placeholder("Change_P", sqlSplit);
    change->setMinimumWidth(100);
    sqlSplit->addWidget(compare);
    sqlSplit->addWidget(change);
    sqlSplit->handle(1)->setObjectName(QStringLiteral("Compare_S"));
    sqlSplit->setSizes({793, 1095 - 793});
    sqlSplit->setStretchFactor(0, 1);
    tightColumn(SQL_P)->addWidget(sqlSplit);

    infoSplit->addWidget(Grid_P);
    infoSplit->addWidget(SQL_P);
    infoSplit->setStretchFactor(0, 1);
    infoSplit->setStretchFactor(1, 0);
    infoSplit->setSizes({659 - 81 - 253, 253});
    infoSplit->handle(1)->setObjectName(QStringLiteral("Splitter1"));
    // The grid splitter shows the workspace colour.
    infoSplit->setStyleSheet(QStringLiteral("QSplitter#Info_S::handle { background: %1; }")
                                 .arg(QColor(0x80, 0x80, 0x80).name()));
    column->addWidget(infoSplit, 1);
    return Info_P;
}

QWidget *TZemra_Main::createDebugPanel()
{
    Debug_P = new QWidget(this);
    Debug_P->setObjectName(QStringLiteral("Debug_P"));
    Debug_P->setMinimumHeight(6);
    auto *log = new QPlainTextEdit(Debug_P);
    log->setObjectName(QStringLiteral("Debug_M"));
    log->setReadOnly(true);
    tightColumn(Debug_P)->addWidget(log);
    return Debug_P;
}

TZemra_ActionGuard TZemra_Main::guardCommand(QAction *action)
{
    return TZemra_ActionGuard(action, [this, action] { return ruleState(action); });
}

void TZemra_Main::LoadSnapshot_AExecute()
{
    const TZemra_ActionGuard guard = guardCommand(LoadSnapshot_A);
    TZemra_FileDialogOptions options;
    options.caption = LoadSnapshot_A->text();
    options.directory = QStringLiteral(".");
    options.fileName = QStringLiteral("*.zmx");
    options.filter = kSnapshotFilter;
    options.defaultSuffix = QStringLiteral("zmx");
    const QString fileName = m_prompter->openFileName(this, options);
    if (fileName.isEmpty())
        return;
    loadSnapshotFile(fileName);
}

bool TZemra_Main::loadSnapshotFile(const QString &fileName)
{
    // The progress window reports the load once it exists; the read itself
    // runs in one piece.
    bool told = false;
    const auto onMessage = [this, &told](const QString &text) {
        told = true;
        m_prompter->showMessage(this, text);
    };
    std::unique_ptr<model::TZemra_BaseItem> root;
    try {
        root = model::LoadFromFile(fileName, onMessage);
    } catch (const model::EZemra_Error &e) {
        m_prompter->showError(this, e.Message());
        return false;
    } catch (const std::exception &e) {
        m_prompter->showError(this, QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!root || !root->ClassType()->InheritsFrom(&model::TZemra_Database::StaticClass)) {
        // A refused version has been reported already; anything else that
        // yields no database would otherwise pass without a word.
        if (!told)
            m_prompter->showError(this, QStringLiteral("\"%1\" holds no database. Nothing loaded.")
                                            .arg(fileName));
        return false;
    }
    std::unique_ptr<model::TZemra_Database> db(static_cast<model::TZemra_Database *>(root.release()));
    addDatabase(std::move(db));
    return true;
}

int TZemra_Main::loadSnapshotFiles(const QStringList &fileNames)
{
    int added = 0;
    for (const QString &f : fileNames)
        added += loadSnapshotFile(f) ? 1 : 0;
    return added;
}

void TZemra_Main::SaveSnapshot_AExecute()
{
    const TZemra_ActionGuard guard = guardCommand(SaveSnapshot_A);
    const model::TZemra_Database *db = database(m_focusedDatabase);
    if (!db)
        return;
    TZemra_FileDialogOptions options;
    options.caption = SaveSnapshot_A->text();
    options.fileName = SnapshotFileName(db->Name(), QDateTime::currentDateTime());
    options.filter = kSnapshotFilter;
    options.defaultSuffix = QStringLiteral("zmx");
    const QString fileName = m_prompter->saveFileName(this, options);
    if (fileName.isEmpty())
        return;
    saveSnapshotFile(fileName);
}

bool TZemra_Main::saveSnapshotFile(const QString &fileName)
{
    model::TZemra_Database *db = database(m_focusedDatabase);
    if (!db)
        return false;
    // Saving the filtered or selected rows walks the object grid; until the
    // grid exists the option list keeps "All" checked, so only the whole
    // tree can be asked for.
    if (!SaveSnapshotOptions_Cb->isChecked(TZemra_SnapshotOptions::All))
        return false;
    try {
        db->SetAllFilteredTo(false);
        db->SaveToFile(fileName);
    } catch (const model::EZemra_Error &e) {
        m_prompter->showError(this, e.Message());
        return false;
    } catch (const std::exception &e) {
        m_prompter->showError(this, QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

bool TZemra_Main::ruleState(const QAction *action) const
{
    return m_ruleStates.value(action, true);
}

void TZemra_Main::applyRule(QAction *action, bool enabled)
{
    m_ruleStates.insert(action, enabled);
    // A running command keeps its action disabled; its guard applies the
    // rule on the way out.
    if (!TZemra_ActionGuard::isRunning(action))
        action->setEnabled(enabled);
}

void TZemra_Main::applyEnablingRules(int viewerIndex, bool isSnapshot)
{
    const bool present = viewerIndex >= 0;
    applyRule(SampleAuxObjects_A, present && !isSnapshot);
    FixToCurrent_K->setEnabled(present);
    SaveSnapshotOptions_Cb->setEnabled(present);
    applyRule(SaveSnapshot_A, present);
    applyRule(CreateDatabase_A, present);
    applyRule(BeforeTypeCreate_A, present);
    applyRule(AfterTypeCreate_A, present);
    // Only a current database can be the source of an update.
    applyRule(UpdateDatabase_A, viewerIndex > 0);
    applyRule(UpdateCollation_A, viewerIndex > 0);
}

void TZemra_Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (!(windowState() & Qt::WindowMaximized))
            setWindowState(windowState() | Qt::WindowMaximized);
        if (!m_activatedOnce) {
            m_activatedOnce = true;
            // The viewer model and the compare area's first layout go here.
        }
    }
}

} // namespace zemra::ui
