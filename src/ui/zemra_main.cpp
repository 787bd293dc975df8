// The main window: its layout, the action list with its enabling rules and
// the snapshot commands.
#include "ui/zemra_main.h"

#include "db/dberror.h"
#include "ui/actionguard.h"
#include "ui/compare/comparepanel.h"
#include "ui/commands/commandguard.h"
#include "ui/commands/databasecommands.h"
#include "ui/commands/maincommandhost.h"
#include "ui/connection/getconnectionparam.h"
#include "ui/dbinfo.h"
#include "ui/grid/objectgrid.h"
#include "ui/grid/textsearch.h"
#include "ui/progress/progress.h"
#include "ui/project/projectcommands.h"
#include "ui/prompter.h"
#include "report/htmlreport.h"
#include "ui/snapshotoptions.h"
#include "ui/windowsettings.h"

#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/equalitymarks.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zemra::ui {

namespace {

// Group names that newAction stores in the "category" property of an action.
const QString kCategorySelection = QStringLiteral("Selection");
const QString kCategoryDatabase = QStringLiteral("Database");
const QString kCategorySnapshot = QStringLiteral("Snapshot");
const QString kCategoryTypeScripts = QStringLiteral("TypeScripts");
// "Zemra Snapshot|*.zmx|All Files|*.*" in Qt's form.
const QString kSnapshotFilter = QStringLiteral("Zemra Snapshot (*.zmx);;All Files (*)");

// Installs a column layout without margins or gaps on w, which then owns it; w must not have a
// layout yet.
QVBoxLayout *tightColumn(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

} // namespace

// The order of the steps matters. The actions come before the panels whose buttons show them, the
// panels before the connections to the grid and the compare panel, and the command object near the
// end because it takes finished controls. Until m_commands exists, applyEnablingRules works with
// simpler rules of its own.
TZemra_Main::TZemra_Main(bool developerMode, QWidget *parent)
    : QMainWindow(parent), m_prompter(std::make_unique<TZemra_Prompter>()),
      m_developerMode(developerMode), m_viewer(std::make_unique<viewer::TZemra_ViewerInfo>()),
      m_dbInfo(std::make_unique<TDB_Info>(*this))
{
    setObjectName(QStringLiteral("Zemra_Main"));
    m_viewer->On_BetweenProcess = [this](const QString &t, model::TZemra_BaseItem *s, const model::TZemra_ItemClass *c,
                                         const QString &o, const QStringList &n, int k) {
        // The viewer's walks log a stop themselves.
        return BetweenProcess(t, s, c, o, n, k, false);
    };
    // Each ShowSQL restarts this single-shot timer, so a quick run through many rows ends in one
    // sqlDisplayDue, sent SqlDisplayDelay after the last move.
    m_sqlTimer.setSingleShot(true);
    m_sqlTimer.setInterval(SqlDisplayDelay);
    connect(&m_sqlTimer, &QTimer::timeout, this, &TZemra_Main::sqlDisplayDue);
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
    // A splitter's handle 0 is always hidden; handle 1 is the one between the info panel and the
    // log panel.
    Body_S->handle(1)->setObjectName(QStringLiteral("Debug_Splitter"));
    column->addWidget(Body_S, 1);
    setCentralWidget(central);

    // Developer mode shows the developer strip and the log panel with its
    // splitter; the log panel starts collapsed.
    Debuger_P->setVisible(m_developerMode);
    Debug_P->setVisible(m_developerMode);
    Body_S->handle(1)->setVisible(m_developerMode);
    // The log panel gets its minimum of 6 pixels and the rest goes to the info panel.
    if (m_developerMode)
        Body_S->setSizes({height(), 6});

    // A window of its own: disabling this window while work runs must leave
    // the stop button working.
    FProgress = std::make_unique<TProgress>(nullptr);
    FProgress->SetBaseForm(this);
    createGridPopupMenu();
    Grid->setDeveloperMode(m_developerMode);
    Grid->setViewer(m_viewer.get());
    connect(Grid, &TZemra_ObjectGrid::focusedColumnChanged, this,
            [this](int column, int) { onFocusedColumnChanged(column); });
    connect(Grid, &TZemra_ObjectGrid::focusedRowChanged, this, &TZemra_Main::ShowSQL);
    connect(Grid, &TZemra_ObjectGrid::rowsSelectionChanged, this, &TZemra_Main::ShowSQL);
    connect(Grid, &TZemra_ObjectGrid::markPressed, this, &TZemra_Main::markCellPressed);
    connect(Grid, &TZemra_ObjectGrid::bandClicked, this, &TZemra_Main::onBandClicked);
    connect(Grid, &TZemra_ObjectGrid::popupRequested, this, &TZemra_Main::showPopup);
    connect(FixToCurrent_K, &QToolButton::clicked, this, &TZemra_Main::FixToCurrent_KClick);

    // The compare panel shows what the grid has in focus, against the pinned database.
    m_comparePanel->setViewer(m_viewer.get());
    m_comparePanel->setFocusSource([this] {
        return CompareFocus{focusedRow(), Grid->focusedColumn() >= 0, focusedDatabase()};
    });
    m_comparePanel->setBandColor([this](int database) {
        // The colour depends on the position of the band as well as on the database, so the band
        // is looked up first. Bands without a database carry -1, and the test for database >= 0
        // keeps them from matching; the result is then an invalid colour.
        const std::vector<TZemra_GridBand> &bands = Grid->gridModel()->bands();
        for (size_t b = 0; b < bands.size(); ++b)
            if (bands[b].database == database && database >= 0)
                return TZemra_GridModel::BandColor(int(b), database);
        return QColor();
    });
    m_comparePanel->setPinSource([this] { return pinnedDatabaseIndex(); });
    // The panel redraws when the delay has run out, not at every change of focus.
    connect(this, &TZemra_Main::sqlDisplayDue, m_comparePanel, &ComparePanel::ShowSQLNow);
    // Holds back screenshotReady while the compare panel still has something to display, even
    // after the timer has fired.
    addScreenshotGate([this] { return !m_comparePanel->isDisplayPending(); });

    m_commandHost = std::make_unique<TZemra_MainCommandHost>(*this);
    // The pointers are copied from members that createActions and createCommandPanel have filled.
    // The sample button has no member of its own and is found by its object name, so that name
    // must stay as it is.
    TZemra_DatabaseControls controls;
    controls.CreateDatabase_A = CreateDatabase_A;
    controls.UpdateDatabase_A = UpdateDatabase_A;
    controls.UpdateCollation_A = UpdateCollation_A;
    controls.BeforeLoadDatabase_A = BeforeLoadDatabase_A;
    controls.SaveProcessResult_A = SaveProcessResult_A;
    controls.SampleAuxObjects_A = SampleAuxObjects_A;
    controls.BeforeTypeCreate_A = BeforeTypeCreate_A;
    controls.AfterTypeCreate_A = AfterTypeCreate_A;
    controls.SaveType_K = SaveType_K;
    controls.ResultShower_K = ResultShower_K;
    controls.SampleAuxObjects_K = Key_P->findChild<QToolButton *>(QStringLiteral("SampleAuxObjects_K"));
    m_commands = std::make_unique<TZemra_DatabaseCommands>(*m_commandHost, controls);
    m_commands->RuleState = [this](QAction *a) { return ruleState(a); };
    // The update commands follow the pin as well as the focus.
    connect(this, &TZemra_Main::pinChanged, this, [this] {
        // The focus has not moved here, but pinning or releasing can change which database an
        // update would take, so the rules are applied again with the same index.
        const model::TZemra_Database *d = database(m_focusedDatabase);
        applyEnablingRules(m_focusedDatabase, d && d->IsSnapShot());
    });

    // A child of the central widget, not of the search panel, so it can lie over the grid without
    // being cut off at the panel's edge.
    Search_Result_P = new TZemra_SearchResult(centralWidget());
    connect(Search_InText_P, &TZemra_SearchPanel::searchRequested, this, &TZemra_Main::runTextSearch);
    m_project = new TZemra_ProjectCommands(*this);
}

int TZemra_Main::runTextSearch(const QString &text)
{
    // The panel stays disabled during the search, so a second request cannot come from it before
    // this one is done.
    Search_InText_P->setEnabled(false);
    const auto enable = qScopeGuard([this] { Search_InText_P->setEnabled(true); });
    const model::TZemra_Database *db = database(m_focusedDatabase);
    // Without a focused column or database the user gets a message, and the result is 0 just as
    // for a search without matches.
    if (Grid->focusedColumn() < 0 || !db) {
        m_prompter->showMessage(this, QStringLiteral("Please select a database"));
        return 0;
    }
    const int found = Search_Result_P->Search(*db, text);
    if (found == 0) {
        Search_Result_P->hide();
        m_prompter->showMessage(this, QStringLiteral("There not any item that has the text."));
        return 0;
    }
    // Below the search box, reaching 500 pixels further to the left.
    QWidget *host = Search_Result_P->parentWidget();
    QLineEdit *box = Search_InText_P->Search_InText_E;
    const QPoint at = box->mapTo(host, QPoint(0, 0));
    // A box at x 800 that is 280 wide gives a list at x 300 that is 780 wide, so both end at 1080.
    // With the box at x 300 the left edge stops at 0 and the width stays 780.
    Search_Result_P->setGeometry(std::max(0, at.x() - 500), at.y() + box->height(), box->width() + 500, 335);
    // The list is a sibling of the panels it covers and has to be put on top of them before it is
    // shown.
    Search_Result_P->raise();
    Search_Result_P->show();
    Search_Result_P->G_Result->setFocus();
    return found;
}

// Takes down by hand what depends on the window's members: the timer is stopped first, then the
// project commands go while the window they were built on is still whole, and the grid goes before
// the viewer.
TZemra_Main::~TZemra_Main()
{
    m_sqlTimer.stop();
    delete m_project;
    m_project = nullptr;
    // The grid reads the viewer's tables; it goes first.
    delete Grid;
    Grid = nullptr;
}

int TZemra_Main::databaseCount() const
{
    return m_viewer->Databases().Count();
}

model::TZemra_Database *TZemra_Main::database(int index) const
{
    // Callers pass -1 when no database is meant and test the result for null.
    return m_viewer->Databases().Database(index);
}

int TZemra_Main::addDatabase(std::unique_ptr<model::TZemra_Database> db)
{
    // The checks come before BeginUpdate, so a refused database leaves no update open. The
    // parameter owns the database, which is destroyed on return when it was refused.
    if (!db || !m_dbInfo->RoomForAnother())
        return -1;
    m_dbInfo->BeginUpdate();
    return m_dbInfo->EndUpdate(std::move(db));
}

bool TZemra_Main::loadDatabaseFrom(const QString &connectionString)
{
    return m_dbInfo->LoadFromDatabase(connectionString);
}

// Moves the grid's focus to the first column of the database's band, and the grid's signal then
// does the rest in onFocusedColumnChanged. An index without a database looks for the band marked
// -1 instead.
void TZemra_Main::setFocusedDatabase(int index)
{
    const TZemra_GridModel *m = Grid->gridModel();
    int column = -1;
    for (const TZemra_GridBand &b : m->bands())
        if (b.database == (database(index) ? index : -1) && b.columnCount > 0) {
            column = b.firstColumn;
            break;
        }
    // When no band fits, there is no column to focus, so the state for "no database" is set
    // directly.
    if (column >= 0)
        Grid->focusColumn(column);
    else
        onFocusedColumnChanged(-1);
}

// Turns a grid column into the focused database, by way of the band that holds the column.
// m_focusedDatabase becomes -1 when the column lies in no band or the band has no database. The
// commands and their enabling rules depend on this value.
void TZemra_Main::onFocusedColumnChanged(int column)
{
    const TZemra_GridModel *m = Grid->gridModel();
    const int band = m->bandOfColumn(column);
    const int index = band >= 0 ? m->bands()[size_t(band)].database : -1;
    const model::TZemra_Database *d = database(index);
    // Moving between two columns of the same database is no change: the signal is not sent, but
    // the rules and the SQL display are still refreshed.
    const bool changed = m_focusedDatabase != (d ? index : -1);
    m_focusedDatabase = d ? index : -1;
    applyEnablingRules(m_focusedDatabase, d && d->IsSnapShot());
    // Sent after the rules are applied, so that receivers find the actions already in their new
    // state.
    if (changed)
        emit focusedDatabaseChanged(m_focusedDatabase);
    ShowSQL();
}

// Compares addresses only and does not look into m_pinned, which may still hold the address of a
// database that is gone. Other code must ask here instead of using m_pinned directly.
model::TZemra_Database *TZemra_Main::pinnedDatabase() const
{
    // A pinned database that left the viewer pins nothing.
    for (int i = 0; i < databaseCount(); ++i)
        if (database(i) == m_pinned)
            return m_pinned;
    return nullptr;
}

int TZemra_Main::pinnedDatabaseIndex() const
{
    const model::TZemra_Database *d = pinnedDatabase();
    // Gives -1 when nothing is pinned, the same value that stands for "no database" elsewhere in
    // the window.
    return d ? d->ViewerIndex() : -1;
}

void TZemra_Main::pinDatabase(model::TZemra_Database *db)
{
    // A null database is accepted and has the same effect as releasePin.
    m_pinned = db;
    refreshPinButton();
    // The pin is already stored at this point, because receivers such as the enabling rules and
    // the compare panel ask for it again.
    emit pinChanged();
    ShowSQL();
}

void TZemra_Main::releasePin()
{
    m_pinned = nullptr;
    refreshPinButton();
    emit pinChanged();
    ShowSQL();
}

void TZemra_Main::refreshPinButton()
{
    const bool pinned = pinnedDatabase() != nullptr;
    FixToCurrent_K->setText(pinned ? QStringLiteral("Make float") : QStringLiteral("Fix to current"));
    FixToCurrent_K->setCheckable(true);
    // A click has already toggled the checkable button, so its state is set from the real pin.
    // Without this, a click with no database in focus would leave the button pressed.
    FixToCurrent_K->setChecked(pinned);
    // The band caption can have several lines divided by a carriage return, and the tip takes just
    // the first.
    FixToCurrent_K->setToolTip(pinned ? QStringLiteral("Compares with %1; click to follow the focus again")
                                            .arg(TZemra_GridModel::BandCaption(pinnedDatabase()).split(u'\r').first())
                                      : QStringLiteral("Keep comparing with the focused database"));
}

void TZemra_Main::FixToCurrent_KClick()
{
    // Asks for the pinned database, not for the state of the button, so a pin whose database has
    // left the viewer counts as none and the click pins anew.
    if (pinnedDatabase())
        releasePin();
    else
        pinDatabase(database(m_focusedDatabase));
    // The click took the keyboard focus; giving it back lets the user go on moving through the
    // rows.
    Grid->levelView()->setFocus();
}

model::TZemra_Database *TZemra_Main::commandDatabase(bool forUpdate) const
{
    // With database 1 pinned and database 2 in focus, an update command gets database 1 and other
    // commands get database 2. Without a pin both get the focused one.
    if (forUpdate)
        if (model::TZemra_Database *p = pinnedDatabase())
            return p;
    return database(m_focusedDatabase);
}

int TZemra_Main::focusedRow() const
{
    return Grid->focusedPosition();
}

model::TZemra_BaseItem *TZemra_Main::focusedItem(int databaseIndex) const
{
    // The result can be null, because a row of the grid need not have an object in every database.
    return Grid->gridModel()->objectAtPosition(focusedRow(), databaseIndex);
}

// Only asks for a display: the timer is restarted, and the work follows in the receivers of
// sqlDisplayDue. Requests during an operation are dropped, and endOperation makes one for all of
// them.
void TZemra_Main::ShowSQL()
{
    if (m_operationDepth > 0)
        return;
    m_sqlTimer.start();
}

// True when the display timer is idle, no operation is running and every registered gate agrees.
// An empty gate is passed over. The screenshot run asks this again and again while it processes
// events.
bool TZemra_Main::screenshotReady() const
{
    if (isSqlDisplayPending() || m_operationDepth > 0)
        return false;
    for (const auto &gate : m_screenshotGates)
        if (gate && !gate())
            return false;
    return true;
}

// Focuses the first top-level row with the given name, ignoring case. False means that there is no
// table yet, that no row fits, or that the grid did not take the focus.
bool TZemra_Main::focusObject(const QString &ownerDotName)
{
    const TZemra_GridModel *m = Grid->gridModel();
    const viewer::RowTable *t = m_viewer->DataSets(0);
    if (!t)
        return false;
    // The split is at the first dot: "dbo.Orders" gives owner "dbo" and name "Orders", and "a.b.c"
    // gives "a" and "b.c". Without a dot the owner is not compared, and the first row with that
    // name wins.
    const int dot = ownerDotName.indexOf(u'.');
    const QString owner = dot >= 0 ? ownerDotName.left(dot) : QString();
    const QString name = dot >= 0 ? ownerDotName.mid(dot + 1) : ownerDotName;
    for (int pos : m->childPositions(-1)) {
        if (name.compare(t->textValue(pos, viewer::iiName), Qt::CaseInsensitive) != 0)
            continue;
        if (dot >= 0 && owner.compare(t->textValue(pos, viewer::iiOwner), Qt::CaseInsensitive) != 0)
            continue;
        return Grid->focusPosition(pos, true);
    }
    return false;
}

// --- Progress ----------------------------------------------------------------------

bool TZemra_Main::BetweenProcess(const QString &ActionTitle, model::TZemra_BaseItem *Sender,
                                 const model::TZemra_ItemClass *AType, const QString &ASchema,
                                 const QStringList &ANames, int AProcessedCount, bool logStop)
{
    // Working code calls this between its steps. It passes the progress on, lets the user
    // interface run for a moment and returns true when the work should stop; ending it is left to
    // the caller.
    FProgress->BetweenProcess(ActionTitle, Sender, AType, ASchema, ANames, AProcessedCount);
    // The window stays disabled while the operation runs, also after a stop.
    if (isEnabled())
        setEnabled(false);
    // Without this the stop button could not react, since the work runs on the same thread. The
    // main window is disabled beforehand, so the events handled here cannot start another command
    // from it.
    QCoreApplication::processEvents();
    const bool stop = FProgress->StopProcess();
    if (stop) {
        // The events just handled may have enabled the window again.
        if (isEnabled())
            setEnabled(false);
        // Working code may ask several more times while it winds down, so the stop is written once
        // per operation; beginOperation clears the flag.
        if (logStop && !m_stopLogged) {
            m_stopLogged = true;
            if (model::TZemra_Database *db = Sender ? Sender->DataBase() : nullptr)
                db->SQLSaver().Add(QStringLiteral("Process truncated by user!"), db::srsError);
        }
    }
    return stop;
}

void TZemra_Main::ResetGauge(const QString &ActionTitle, int ACount)
{
    FProgress->ResetGauge(ActionTitle, ACount);
}

// Calls may nest, and only the outermost one saves the state. Each call needs its endOperation, or
// the SQL display stays off and screenshotReady stays false.
void TZemra_Main::beginOperation()
{
    if (m_operationDepth++ == 0) {
        m_stopLogged = false;
        m_sqlTimer.stop();
        QWidget *focus = QApplication::focusWidget();
        // The focus is noted because disabling the window takes it away. A widget of another
        // window is not noted, so endOperation does not pull the focus over from there.
        m_focusBeforeOperation = focus && isAncestorOf(focus) ? focus : nullptr;
        m_focusAfterOperation = nullptr;
    }
}

// Undoes beginOperation when the outermost operation ends. At depth 2 the call only counts down to
// 1; the next one reaches 0 and restores the window.
void TZemra_Main::endOperation()
{
    if (--m_operationDepth > 0)
        return;
    // Sets the depth back to 0 should a surplus call have taken it to -1.
    m_operationDepth = 0;
    FProgress->Finish();
    // Has to come before setFocus, because a disabled widget cannot take the focus.
    setEnabled(true);
    // A widget named during the operation goes before the one that had the focus at the start.
    QWidget *focus = m_focusAfterOperation ? m_focusAfterOperation.data() : m_focusBeforeOperation.data();
    m_focusAfterOperation = nullptr;
    m_focusBeforeOperation = nullptr;
    // The widget may have been hidden or disabled in the meantime, and then the focus is left
    // alone.
    if (focus && focus->isVisibleTo(this) && focus->isEnabled())
        focus->setFocus();
    // Makes up for the requests that ShowSQL dropped during the operation.
    ShowSQL();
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
    // A database named Sales saved at 14:07 gives a name that starts with Sales_ and ends in
    // _1407.zmx. There are no seconds, so two saves in the same minute propose the same name.
    return databaseName + QLatin1Char('_') + at.toString(QStringLiteral("yyyyMMdd_HHmm"))
           + QStringLiteral(".zmx");
}

void TZemra_Main::setPrompter(std::unique_ptr<TZemra_Prompter> prompter)
{
    // Null is ignored and the present prompter stays, so m_prompter can be used without a check.
    if (prompter)
        m_prompter = std::move(prompter);
}

// Creates an action owned by the window and enters its starting state in m_ruleStates. Later
// changes must go through applyRule, because a running command's guard restores the state recorded
// there and would undo a plain setEnabled.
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

// Runs before the panels are built, since their buttons take over caption, tip and state from
// these actions. Actions that need a database start disabled, and applyEnablingRules turns on
// those it knows.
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

    // Enabled from the start, because loading is how the first database gets into an empty window.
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
    // Tool buttons show the icon text and menus the full text, so the narrow button reads "Before
    // Create" while the popup menu keeps "Before Type Create".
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

    connect(LoadDatabase_A, &QAction::triggered, this, &TZemra_Main::LoadDatabase_AExecute);
    connect(LoadSnapshot_A, &QAction::triggered, this, &TZemra_Main::LoadSnapshot_AExecute);
    connect(SaveSnapshot_A, &QAction::triggered, this, &TZemra_Main::SaveSnapshot_AExecute);

    SaveReport_A = newAction("SaveReport_A", QStringLiteral("Report"), QStringLiteral("Save Report\u2026"), false);
    SaveReport_A->setToolTip(QStringLiteral("Writes the comparison of the loaded databases as one HTML file"));
    connect(SaveReport_A, &QAction::triggered, this, &TZemra_Main::SaveReport_AExecute);
    // A report compares databases, so two of them must be loaded. It depends on their number and
    // not on the focus, which is why it is not among the rules of applyEnablingRules.
    connect(this, &TZemra_Main::databasesChanged, this,
            [this] { applyRule(SaveReport_A, m_viewer && m_viewer->Databases().Count() >= 2); });
}

// The button becomes a child of Key_P, so the panel must exist by now. With a null action the
// caller sets caption, tip and state itself.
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
    // Copies the action's text and state to the box. setChecked does not send clicked, so this
    // copying does not come back through the handler of clicked below.
    auto sync = [box, action] {
        box->setText(action->text());
        box->setEnabled(action->isEnabled());
        box->setChecked(action->isChecked());
    };
    sync();
    // The box is the receiver, so the connection ends with it and the captured pointer is not used
    // after the box is gone.
    connect(action, &QAction::changed, box, sync);
    connect(action, &QAction::toggled, box, sync);
    connect(box, &QCheckBox::clicked, action, [action](bool checked) {
        if (action->isEnabled())
            action->setChecked(checked);
        action->trigger();
    });
}

// Builds the strip above the grid: two rows of buttons with the option list and the connection
// summary beside them, and a third row in a layout of its own. It fills members that the
// constructor then hands to the database commands.
QWidget *TZemra_Main::createCommandPanel()
{
    // The member is set here and not only by the caller, because addButton already needs it as the
    // parent.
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
    // The grid can name a part of the tree, so the user may uncheck "All". The list itself stays
    // disabled until a database has the focus.
    SaveSnapshotOptions_Cb->setPartialSaveAvailable(true);
    // Wide enough for the longest option and its check box.
    SaveSnapshotOptions_Cb->setFixedWidth(
        SaveSnapshotOptions_Cb->sizeHintForColumn(0) + 2 * SaveSnapshotOptions_Cb->frameWidth() + 4);
    // Spans the first two button rows, since three options need more height than one button.
    grid->addWidget(SaveSnapshotOptions_Cb, 0, 2, 2, 1, Qt::AlignTop);
    ConnectionSummary_List = new QListWidget(Key_P);
    ConnectionSummary_List->setObjectName(QStringLiteral("ConnectionSummary_List"));
    ConnectionSummary_List->setSelectionMode(QAbstractItemView::NoSelection);
    ConnectionSummary_List->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = ConnectionSummary_List->palette();
        // The button colour as background makes the list look like part of the panel and not like
        // an input field.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        ConnectionSummary_List->setPalette(p);
    }
    ConnectionSummary_List->setFixedHeight(SaveSnapshotOptions_Cb->height());
    grid->addWidget(ConnectionSummary_List, 0, 3, 2, 1, Qt::AlignTop);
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
    // These two buttons have no action behind them. They start disabled and are passed to
    // TZemra_DatabaseCommands by the constructor.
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
    // Column 5 holds no widget of its own and takes the spare width, so the buttons keep their
    // size on the left when the window grows.
    grid->setColumnStretch(5, 1);
    return Key_P;
}

// Stacks the developer strip over a splitter with the grid above and the compare panel below. The
// compare panel owns the pin button and the two areas; the window only keeps pointers to them.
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
    // The search box sits on the developer strip, which the constructor hides outside developer
    // mode, so the search box is hidden there too.
    Search_InText_P = new TZemra_SearchPanel(Debuger_P);
    Search_InText_P->setFixedWidth(300);
    strip->addWidget(Search_InText_P, 0, Qt::AlignTop);
    column->addWidget(Debuger_P);

    auto *infoSplit = new QSplitter(Qt::Vertical, Info_P);
    // The style sheet below and both restoreWindowState and saveWindowState find the splitter by
    // this name. If only one place is renamed, the split is silently no longer kept.
    infoSplit->setObjectName(QStringLiteral("Info_S"));
    infoSplit->setHandleWidth(2);
    infoSplit->setChildrenCollapsible(false);

    Grid_P = new QWidget(infoSplit);
    Grid_P->setObjectName(QStringLiteral("Grid_P"));
    Grid = new TZemra_ObjectGrid(Grid_P);
    tightColumn(Grid_P)->addWidget(Grid);

    m_comparePanel = new ComparePanel(infoSplit);
    SQL_P = m_comparePanel;
    Compare_P = m_comparePanel->compareArea();
    Change_P = m_comparePanel->changeScriptArea();
    FixToCurrent_K = m_comparePanel->pinButton();

    infoSplit->addWidget(Grid_P);
    infoSplit->addWidget(SQL_P);
    // Extra height goes to the grid, and the compare panel keeps its size.
    infoSplit->setStretchFactor(0, 1);
    infoSplit->setStretchFactor(1, 0);
    // 659 is the window's height at the start, 81 the fixed height of the command panel and 253
    // the share of the compare panel, which leaves 325 for the grid. The splitter fits these
    // numbers to the real height.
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
    // The panel cannot be dragged below 6 pixels, so a narrow strip of it remains even when it
    // looks collapsed.
    Debug_P->setMinimumHeight(6);
    auto *log = new QPlainTextEdit(Debug_P);
    log->setObjectName(QStringLiteral("Debug_M"));
    log->setReadOnly(true);
    tightColumn(Debug_P)->addWidget(log);
    return Debug_P;
}

TZemra_ActionGuard TZemra_Main::guardCommand(QAction *action)
{
    // The guard asks ruleState when the command ends, not now, so a rule that changes while the
    // command runs still takes effect.
    return TZemra_ActionGuard(action, [this, action] { return ruleState(action); });
}

void TZemra_Main::LoadDatabase_AExecute()
{
    // One command at a time, whichever it is.
    const TZemra_CommandGuard guard({LoadDatabase_A}, {}, [this](QAction *a) { return ruleState(a); });
    if (!guard.acquired())
        return;
    // False means that the user is asked for the connection first.
    LoadDatabase(false);
}

// Lets the user edit ConnectionParam and then shows it in the summary list. When the dialog is
// cancelled the result is false and the summary keeps its former lines.
bool TZemra_Main::GetConnectionParam(bool AForceExisting)
{
    if (!TZemra_GetConnectionParam::Get(ConnectionParam, AForceExisting, ConnectionParam.ConnectionString,
                                        *m_prompter, this))
        return false;
    QStringList lines;
    ConnectionParam.InitialList(lines, false);
    ConnectionSummary_List->clear();
    ConnectionSummary_List->addItems(lines);
    // The list is small: the whole summary in its tip.
    ConnectionSummary_List->setToolTip(lines.join(u'\n'));
    return true;
}

// With AJustLoad the connection of the last call is used again without a question. A cancelled
// dialog ends the load before anything is read.
bool TZemra_Main::LoadDatabase(bool AJustLoad)
{
    if (!AJustLoad && !GetConnectionParam(true))
        return false;
    return loadDatabaseFrom(ConnectionParam.ConnectionString);
}

void TZemra_Main::LoadSnapshot_AExecute()
{
    // One command at a time, whichever it is.
    const TZemra_CommandGuard guard({LoadSnapshot_A}, {}, [this](QAction *a) { return ruleState(a); });
    if (!guard.acquired())
        return;
    TZemra_FileDialogOptions options;
    options.caption = LoadSnapshot_A->text();
    options.directory = QStringLiteral(".");
    options.fileName = QStringLiteral("*.zmx");
    options.filter = kSnapshotFilter;
    options.defaultSuffix = QStringLiteral("zmx");
    const QString fileName = m_prompter->openFileName(this, options);
    // An empty name means that the user cancelled, which is no error and gets no message.
    if (fileName.isEmpty())
        return;
    loadSnapshotFile(fileName);
}

bool TZemra_Main::loadSnapshotFile(const QString &fileName)
{
    return m_dbInfo->LoadFromFile(fileName);
}

// Returns how many files were loaded. A file that fails does not end the loop: of three files with
// a bad one in the middle, the result is 2.
int TZemra_Main::loadSnapshotFiles(const QStringList &fileNames)
{
    int added = 0;
    for (const QString &f : fileNames)
        added += loadSnapshotFile(f) ? 1 : 0;
    return added;
}

void TZemra_Main::SaveSnapshot_AExecute()
{
    // One command at a time, whichever it is.
    const TZemra_CommandGuard guard({SaveSnapshot_A}, {}, [this](QAction *a) { return ruleState(a); });
    if (!guard.acquired())
        return;
    // A snapshot is taken of the focused database, also while another one is pinned.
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

void TZemra_Main::SaveReport_AExecute()
{
    const TZemra_ActionGuard guard = guardCommand(SaveReport_A);
    // The rule already disables the action below two databases; this test covers a direct call of
    // the method.
    if (!m_viewer || m_viewer->Databases().Count() < 2)
        return;
    // Read once, so that the proposed file name and the subtitle show the same minute even if the
    // dialog stays open for long.
    const QDateTime now = QDateTime::currentDateTime();
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Save Report");
    options.fileName = QStringLiteral("Report_") + now.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".html");
    options.filter = QStringLiteral("HTML Report (*.html);;All Files (*)");
    options.defaultSuffix = QStringLiteral("html");
    const QString fileName = m_prompter->saveFileName(this, options);
    if (fileName.isEmpty())
        return;
    report::HtmlReportOptions report;
    report.Subtitle = QStringLiteral("Written on ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    report::HtmlReportFigures figures;
    QString error;
    // A failure can come back as false with a text or as an exception, and the user sees an error
    // box in both cases.
    try {
        if (!report::SaveHtmlReport(*m_viewer, fileName, report, figures, error))
            m_prompter->showError(this, error);
    } catch (const std::exception &e) {
        m_prompter->showError(this, db::ErrorText(e));
    }
}

// Clears the filtered-out mark of a row's object and its parent, and walks
// every detail row by the same rules. False when the row was left out.
bool TZemra_Main::saveWalk(model::TZemra_Database *db, int position, bool onlySelected, int &saved)
{
    // Expects that saveSnapshotFile has marked the whole tree as filtered out; the walk then takes
    // the mark off what is to be saved.
    const TZemra_GridModel *m = Grid->gridModel();
    model::TZemra_BaseItem *item = m->objectAtPosition(position, db->ViewerIndex());
    // A row without an object in this database ends the branch, and its detail rows are not
    // visited.
    if (!item || item->IsNull())
        return false;
    // An unselected row also takes its details with it, so a selected detail below an unselected
    // parent is not saved.
    if (onlySelected && item->Selected() != model::Zemra_True)
        return false;
    item->SetFiltered(false);
    // The parent's mark is cleared as well, so that the object is not kept while the one it
    // belongs to is left out.
    if (model::TZemra_BaseItem *parent = item->Parent())
        parent->SetFiltered(false);
    ++saved;
    // The result for a detail row is not used: one that is left out does not affect its parent or
    // its siblings.
    for (int child : m->childPositions(position))
        saveWalk(db, child, onlySelected, saved);
    return true;
}

// Writes the focused database, whole or in part. The choice travels through the filtered-out marks
// on the objects: they are set before SaveToFile and cleared on the paths that follow, whether the
// save worked or not.
bool TZemra_Main::saveSnapshotFile(const QString &fileName)
{
    model::TZemra_Database *db = database(m_focusedDatabase);
    if (!db)
        return false;
    const bool all = SaveSnapshotOptions_Cb->isChecked(TZemra_SnapshotOptions::All);
    const bool onlyFiltered = SaveSnapshotOptions_Cb->isChecked(TZemra_SnapshotOptions::Filtered);
    const bool onlySelected = SaveSnapshotOptions_Cb->isChecked(TZemra_SnapshotOptions::Selected);
    try {
        if (all) {
            db->SetAllFilteredTo(false);
        } else {
            // Everything is marked as left out first, and saveWalk lets single rows back in. Marks
            // from an earlier walk therefore cannot decide what is saved.
            db->SetAllFilteredTo(true);
            const TZemra_GridModel *m = Grid->gridModel();
            // Filtered starts from the rows that the grid shows at the top level, otherwise from
            // all top rows. With Filtered and Selected both checked, a row must pass the filter
            // and be selected.
            const std::vector<int> rows = onlyFiltered ? m->childPositions(-1) : m->topPositions();
            int saved = 0;
            int top = 0;
            for (int pos : rows)
                top += saveWalk(db, pos, onlySelected, saved) ? 1 : 0;
            // Counts top-level rows only; details are reached only through a top row that was
            // kept, so zero here means that nothing was let in.
            if (top < 1) {
                // Nothing is written, and the tree keeps no filtered-out marks.
                db->SetAllFilteredTo(false);
                m_prompter->showMessage(this, QStringLiteral("There is no item to save!"));
                return false;
            }
        }
        db->SaveToFile(fileName);
        db->SetAllFilteredTo(false);
    } catch (const std::exception &e) {
        // The exception may have come in the middle of the walk or the writing, so the marks are
        // cleared here too.
        db->SetAllFilteredTo(false);
        m_prompter->showError(this, db::ErrorText(e));
        return false;
    }
    return true;
}

// --- Marks -------------------------------------------------------------------------

void TZemra_Main::SetCheckTo(int position, int databaseIndex, int fieldKind, bool value)
{
    // Sets one mark on the row's object in one database and then on everything below it. A refused
    // change throws, and the callers catch it; rows already changed keep their new value.
    const TZemra_GridModel *m = Grid->gridModel();
    model::TZemra_BaseItem *item = m->objectAtPosition(position, databaseIndex);
    if (item && !item->IsNull()) {
        viewer::ChangeValueOf(item, fieldKind, value ? model::Zemra_True : model::Zemra_False);
        // Setting marks suggests a partial save, so "All" is unchecked, which makes the option
        // list check Filtered and Selected. The test keeps the following rows from touching the
        // options again.
        if (SaveSnapshotOptions_Cb->isChecked(TZemra_SnapshotOptions::All))
            SaveSnapshotOptions_Cb->setChecked(TZemra_SnapshotOptions::All, false);
    }
    // Every detail row follows, shown or not.
    for (int child : m->childPositions(position))
        SetCheckTo(child, databaseIndex, fieldKind, value);
}

// Handles a press on a mark cell of database 0. The selection mark of a level-1 row can apply to
// several rows at once, while the factory mark changes one object. Other cells only lead to a
// refreshed SQL display.
void TZemra_Main::markCellPressed(const QModelIndex &index)
{
    TZemra_GridModel *m = Grid->gridModel();
    const auto &cols = m->gridColumns();
    if (!index.isValid() || index.column() >= int(cols.size()))
        return;
    const TZemra_GridColumn &c = cols[size_t(index.column())];
    const int pos = m->positionOf(index);
    if (c.database == 0 && c.fieldKind == viewer::iiSelected && m->levelOf(index) == 1) {
        // The mark of the clicked row, set the other way on every selected
        // level-1 row when the clicked row is one of them; the rows stay selected.
        std::vector<int> rows = Grid->selectedPositions();
        // A click outside the selected rows makes the clicked row the only selected one, as in an
        // ordinary list.
        if (std::find(rows.begin(), rows.end(), pos) == rows.end()) {
            rows = {pos};
            Grid->selectPositions(rows);
        }
        const model::TZemra_BaseItem *item = m->objectAtPosition(pos, 0);
        if (!item || item->IsNull())
            return;
        // The clicked row alone decides the new value. If it is unmarked and two other selected
        // rows are marked, all three end up marked; they are not inverted one by one.
        const bool value = item->Selected() != model::Zemra_True;
        m->holdUpdates();
        // Releases the grid on every way out. It is declared before the batch, so the batch ends
        // first and the grid updates with the final states.
        const auto release = qScopeGuard([m] { m->releaseUpdates(); });
        // Each table's state once, after all its members changed.
        const viewer::TZemra_EqualityBatch checks;
        try {
            for (int r : rows)
                if (m->objectAtPosition(r, 0) && m->levelOf(m->indexOfPosition(r)) == 1)
                    SetCheckTo(r, 0, viewer::iiSelected, value);
        } catch (const model::EZemra_Error &e) {
            m_prompter->showError(this, e.Message());
        }
    } else if (c.database == 0 && c.fieldKind == viewer::iiIsFactory) {
        model::TZemra_BaseItem *item = m->objectAtPosition(pos, 0);
        if (item && !item->IsNull()) {
            // Only False turns into True; a value that is neither becomes False with the first
            // press.
            const QString next = item->IsFactory() == model::Zemra_False ? model::Zemra_True : model::Zemra_False;
            try {
                viewer::ChangeValueOf(item, viewer::iiIsFactory, next);
            } catch (const model::EZemra_Error &e) {
                m_prompter->showError(this, e.Message());
            }
        }
    }
    ShowSQL();
}

// Sets, clears or inverts the focused mark column for all top rows that pass the filter, with
// their details. It does nothing unless a level-1 cell has the focus and its column is a check box
// column of a database.
void TZemra_Main::CheckAllRecords(TCheckFun AFun)
{
    TZemra_GridModel *m = Grid->gridModel();
    const QModelIndex focus = Grid->focusedIndex();
    if (!focus.isValid() || m->levelOf(focus) != 1)
        return;
    const auto &cols = m->gridColumns();
    const TZemra_GridColumn &c = cols[size_t(focus.column())];
    if (!c.checkBox || c.database < 0)
        return;
    // One repaint at the end rather than one per cell.
    m->holdUpdates();
    const auto release = qScopeGuard([m] { m->releaseUpdates(); });
    {
        // Each table's state once, after all its members changed.
        const viewer::TZemra_EqualityBatch checks;
        try {
            for (int pos : m->childPositions(-1)) {
                const model::TZemra_BaseItem *item = m->objectAtPosition(pos, c.database);
                // The object may be missing in the database of this column, and then there is no
                // mark to set.
                if (!item || item->IsNull())
                    continue;
                // True for cfSelect and false for cfUnSelect; cfToggle replaces it below.
                bool value = AFun == cfSelect;
                if (AFun == cfToggle)
                    value = m->cellText(pos, focus.column()) != model::Zemra_True;
                // When inverting, a row that shows True gets False and the next may get True. The
                // details take the new value of their top row and are not inverted by themselves.
                SetCheckTo(pos, c.database, c.fieldKind, value);
            }
        } catch (const model::EZemra_Error &e) {
            // The first error ends the loop; rows before it keep their new marks.
            m_prompter->showError(this, e.Message());
        }
    }
    // The batch has ended with the inner block, so the repaint is asked for after the equality
    // states are settled.
    Grid->levelView()->viewport()->update();
    ShowSQL();
}

// --- Grid events -------------------------------------------------------------------

void TZemra_Main::onBandClicked(int band)
{
    const TZemra_GridModel *m = Grid->gridModel();
    // A click on the band that already has the focus is ignored, so the focused column and the
    // selected rows stay as they are.
    if (band < 0 || band >= int(m->bands().size()) || band == m->bandOfColumn(Grid->focusedColumn()))
        return;
    const TZemra_GridBand &b = m->bands()[size_t(band)];
    int column = -1;
    if (b.database >= 0) {
        // Goes to the equality column of the database or, when the band has none, to its factory
        // column. A band without a database uses its first column.
        column = m->columnOf(b.database, viewer::iiEquality);
        if (column < 0)
            column = m->columnOf(b.database, viewer::iiIsFactory);
    } else if (b.columnCount > 0) {
        column = b.firstColumn;
    }
    if (column < 0)
        return;
    Grid->focusColumn(column);
    const int pos = Grid->focusedPosition();
    // Several selected rows are reduced to the focused one.
    if (pos >= 0)
        Grid->selectPositions({pos});
}

// Builds the popup menu from shared actions, so an entry follows the same enabling rules as the
// button with the same action. The first three entries are separate, because they also depend on
// the focused level.
void TZemra_Main::createGridPopupMenu()
{
    PopupMenu_Main = new QMenu(this);
    PopupMenu_Main->setObjectName(QStringLiteral("PopupMenu_Main"));
    PopupMenu_Main->setToolTipsVisible(true);
    auto *inverted = PopupMenu_Main->addAction(QStringLiteral("Inverted All"));
    auto *selectAll = PopupMenu_Main->addAction(QStringLiteral("Select All"));
    auto *unselectAll = PopupMenu_Main->addAction(QStringLiteral("Unselect All"));
    inverted->setObjectName(QStringLiteral("InvertedAll_M"));
    selectAll->setObjectName(QStringLiteral("SelectAll_M"));
    unselectAll->setObjectName(QStringLiteral("UnselectAll_M"));
    inverted->setToolTip(QStringLiteral("Inverts the focused mark column of every row that passes the filter"));
    selectAll->setToolTip(QStringLiteral("Sets the focused mark column of every row that passes the filter"));
    unselectAll->setToolTip(QStringLiteral("Clears the focused mark column of every row that passes the filter"));
    // The entry triggers the window's action rather than the handler, so both ways run the same
    // code.
    connect(inverted, &QAction::triggered, MarkInvertedSelection_A, &QAction::trigger);
    connect(selectAll, &QAction::triggered, MarkSelectedAll_A, &QAction::trigger);
    connect(unselectAll, &QAction::triggered, MarkUnselectedAll_A, &QAction::trigger);
    PopupMenu_Main->addAction(SetAsSelected_A);
    PopupMenu_Main->addAction(SetAsUnselected_A);
    PopupMenu_Main->addSeparator();
    PopupMenu_Main->addAction(LoadDatabase_A);
    PopupMenu_Main->addAction(CreateDatabase_A);
    PopupMenu_Main->addSeparator();
    QMenu *types = PopupMenu_Main->addMenu(QStringLiteral("Type Scripts"));
    types->setObjectName(QStringLiteral("TypeScripts_M"));
    types->setToolTipsVisible(true);
    types->addAction(BeforeTypeDrop_A);
    types->addAction(AfterTypeDrop_A);
    types->addSeparator();
    types->addAction(BeforeTypeCreate_A);
    types->addAction(AfterTypeCreate_A);
    types->addSeparator();
    types->addAction(BeforeTypeChange_A);
    types->addAction(AfterTypeChange_A);
    PopupMenu_Main->addSeparator();
    PopupMenu_Main->addAction(SaveReport_A);
    // Checked at each opening, because the level in focus changes between two openings.
    // CheckAllRecords makes the same test, since its actions themselves stay enabled.
    connect(PopupMenu_Main, &QMenu::aboutToShow, this, [this, inverted, selectAll, unselectAll] {
        const bool level1 = Grid->focusedLevel() == 1;
        inverted->setEnabled(level1);
        selectAll->setEnabled(level1);
        unselectAll->setEnabled(level1);
    });
    connect(MarkSelectedAll_A, &QAction::triggered, this, [this] { CheckAllRecords(cfSelect); });
    connect(MarkUnselectedAll_A, &QAction::triggered, this, [this] { CheckAllRecords(cfUnSelect); });
    connect(MarkInvertedSelection_A, &QAction::triggered, this, [this] { CheckAllRecords(cfToggle); });
}

void TZemra_Main::showPopup(const QPoint &globalPos)
{
    // Returns at once; the chosen entry arrives later through its signal.
    PopupMenu_Main->popup(globalPos);
}

bool TZemra_Main::ruleState(const QAction *action) const
{
    // An action that was not made by newAction has no entry and counts as enabled.
    return m_ruleStates.value(action, true);
}

void TZemra_Main::applyRule(QAction *action, bool enabled)
{
    // Recorded before the test below, so that a running command's guard finds the new state when
    // it ends.
    m_ruleStates.insert(action, enabled);
    // A running command keeps its action disabled; its guard applies the
    // rule on the way out.
    if (!TZemra_ActionGuard::isRunning(action))
        action->setEnabled(enabled);
}

// Sets what can be used for the given database, where -1 means none. It runs when the focused
// column changes and when the pin changes.
void TZemra_Main::applyEnablingRules(int viewerIndex, bool isSnapshot)
{
    const bool present = viewerIndex >= 0;
    // The sample procedures go to the database the update commands take.
    applyRule(SampleAuxObjects_A, m_commands ? m_commands->sampleAuxEnabled() : present && !isSnapshot);
    FixToCurrent_K->setEnabled(present);
    SaveSnapshotOptions_Cb->setEnabled(present);
    applyRule(SaveSnapshot_A, present);
    applyRule(CreateDatabase_A, present);
    applyRule(BeforeTypeCreate_A, present);
    applyRule(AfterTypeCreate_A, present);
    // Only a current database can be the source of an update: the pinned
    // one when a column is pinned, else the focused one, as the commands take it.
    const bool updatable = m_commands ? m_commands->updateEnabled() : viewerIndex > 0;
    applyRule(UpdateDatabase_A, updatable);
    applyRule(UpdateCollation_A, updatable);
}

void TZemra_Main::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
}

void TZemra_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The state the user left it in, else maximised; only when first
    // shown, later the user decides.
    if (!m_shownOnce) {
        // Set before the state is restored, so that a show event caused by the restore does not
        // start it again.
        m_shownOnce = true;
        // Only a restored geometry counts as placed. Splitters and columns are restored in any
        // case, and the window is still maximised when no geometry was saved.
        const bool placed = restoreWindowState();
        if (!placed && m_maximizeOnFirstShow)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// The question about the project comes first, because it can keep the window open; a cancelled
// close must not save the layout.
void TZemra_Main::closeEvent(QCloseEvent *event)
{
    // A changed project is offered for saving first.
    if (m_project && !m_project->maybeSave()) {
        event->ignore();
        return;
    }
    // A window that was not shown has only its built-in sizes, and saving those would replace the
    // user's layout.
    if (m_shownOnce)
        saveWindowState();
    QMainWindow::closeEvent(event);
}

// Null switches off both restoring and saving, which the screenshot run uses. Call it before the
// window is first shown, since the state is restored only then. The recent menu is filled again
// because its list may come from the new settings.
void TZemra_Main::setWindowSettings(std::unique_ptr<TZemra_WindowSettings> settings)
{
    m_windowSettings = std::move(settings);
    if (m_project)
        m_project->fillRecentMenu();
}

// Restores the parts one by one and returns true only when the window's geometry was restored.
bool TZemra_Main::restoreWindowState()
{
    if (!m_windowSettings)
        return false;
    const TZemra_WindowSettings &s = *m_windowSettings;
    // A value that does not restore leaves that part as built.
    if (auto *gridSplit = findChild<QSplitter *>(QStringLiteral("Info_S")))
        gridSplit->restoreState(s.gridSplit());
    // Outside developer mode the log panel is hidden, and its saved split is left untouched.
    if (m_developerMode)
        Body_S->restoreState(s.logSplit());
    m_comparePanel->restoreState(s.comparePanel());
    Grid->setColumnWidths(s.gridColumnWidths());
    Grid->setPendingSort(s.gridSortColumn(), s.gridSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    const QByteArray geometry = s.geometry();
    return !geometry.isEmpty() && restoreGeometry(geometry);
}

// The counterpart of restoreWindowState; a part added to one belongs in the other.
void TZemra_Main::saveWindowState()
{
    if (!m_windowSettings)
        return;
    TZemra_WindowSettings &s = *m_windowSettings;
    s.setGeometry(saveGeometry());
    if (auto *gridSplit = findChild<QSplitter *>(QStringLiteral("Info_S")))
        s.setGridSplit(gridSplit->saveState());
    // Written only in developer mode, so a normal run does not replace the split that was set
    // there.
    if (m_developerMode)
        s.setLogSplit(Body_S->saveState());
    s.setComparePanel(m_comparePanel->saveState());
    s.setGridColumnWidths(Grid->columnWidths());
    s.setGridSort(Grid->sortKey(), Grid->sortOrder() == Qt::DescendingOrder);
    // Writes the file now, while the window is closing, and does not wait for the settings object
    // to be destroyed.
    s.sync();
}

} // namespace zemra::ui
