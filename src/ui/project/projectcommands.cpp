/*
 * Adds the Project menu and the status bar counts to the main window, and turns the window's
 * comparison into a project file and back. Saving reads the databases, grid, viewer and compare
 * panel into a ComparisonProject and writes that. Opening is a chain around m_open: openProject
 * reads the file, loadNext takes the sources in order, loadDatabaseSource and loadConnection carry
 * the chain on, sometimes only after a password arrives, and finishOpen applies marks, filters,
 * sort and pin once every source was tried. While m_open is set, the change handlers do not mark
 * the project as modified.
 */
#include "ui/project/projectcommands.h"

#include "ui/compare/comparepanel.h"
#include "ui/grid/objectgrid.h"
#include "ui/prompter.h"
#include "ui/windowsettings.h"
#include "ui/zemra_main.h"

#include "connections/connectionstore.h"
#include "connections/remembered.h"
#include "connections/secretstore.h"
#include "model/database.h"
#include "model/equality.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

namespace zemra::ui {

using namespace zemra::project;

namespace {

const QString kProjectFilter = QStringLiteral("Zemra Comparison Project (*.zmxproj);;All Files (*)");

} // namespace

// An open in progress: the project, where its sources went, and what to say.
struct TZemra_ProjectCommands::Opening
{
    ComparisonProject Project;
    // Absolute path. Snapshot sources are resolved against it, and it becomes m_projectFile only
    // in finishOpen.
    QString File;
    // Index of the source to try next. It moves on whether or not that source loads, so a failed
    // one is not tried again.
    int Next = 0;
    // Project position -> viewer position (-1: not loaded).
    std::vector<int> Positions;
    // Finished sentences about sources that did not load, shown together at the end of the open.
    QStringList Missing;
};

TZemra_ProjectCommands::TZemra_ProjectCommands(TZemra_Main &main) : QObject(&main), FMain(main)
{
    // Each action is also added to the window itself, so its shortcut does not depend on the menu
    // that shows it.
    auto action = [this](const char *name, const QString &text, const QString &tip) {
        auto *a = new QAction(text, &FMain);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        FMain.addAction(a);
        return a;
    };
    OpenProject_A = action("OpenProject_A", QStringLiteral("Open Project\u2026"),
                           QStringLiteral("Loads the sources of a comparison project and restores its settings"));
    OpenProject_A->setShortcut(QKeySequence::Open);
    SaveProject_A = action("SaveProject_A", QStringLiteral("Save Project\u2026"),
                           QStringLiteral("Saves the sources, filter, marks and pin as a comparison project"));
    SaveProject_A->setShortcut(QKeySequence::Save);
    SaveProject_A->setEnabled(false);
    DifferencesOnly_A = action("DifferencesOnly_A", QStringLiteral("Differences Only"),
                               QStringLiteral("Hides the objects that are equal in every database"));
    DifferencesOnly_A->setCheckable(true);
    DifferencesOnly_A->setChecked(true);
    NextDifference_A = action("NextDifference_A", QStringLiteral("Next Difference"),
                              QStringLiteral("Focuses the next object that differs in the focused database (F7)"));
    NextDifference_A->setShortcut(QKeySequence(Qt::Key_F7));
    PreviousDifference_A = action("PreviousDifference_A", QStringLiteral("Previous Difference"),
                                  QStringLiteral("Focuses the previous object that differs in the focused database (Shift+F7)"));
    PreviousDifference_A->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
    // Disabled until onDatabasesChanged sees two databases, because a difference needs a base and
    // something to compare with it.
    for (QAction *a : {NextDifference_A, PreviousDifference_A}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
    }

    m_menu = FMain.menuBar()->addMenu(QStringLiteral("&Project"));
    m_menu->setObjectName(QStringLiteral("Project_M"));
    m_menu->addAction(OpenProject_A);
    m_recentMenu = m_menu->addMenu(QStringLiteral("Recent Projects"));
    m_recentMenu->setObjectName(QStringLiteral("RecentProjects_M"));
    m_menu->addAction(SaveProject_A);
    m_menu->addSeparator();
    m_menu->addAction(DifferencesOnly_A);
    m_menu->addAction(NextDifference_A);
    m_menu->addAction(PreviousDifference_A);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TZemra_ProjectCommands::fillRecentMenu);
    // Filled once now as well: an empty list disables the submenu, and a disabled submenu cannot
    // be opened to refill itself through aboutToShow.
    fillRecentMenu();

    m_counts = new QLabel(&FMain);
    m_counts->setObjectName(QStringLiteral("StateCounts_C"));
    FMain.statusBar()->addWidget(m_counts, 1);
    auto *toggle = new QToolButton(&FMain);
    toggle->setObjectName(QStringLiteral("DifferencesOnly_K"));
    // As its default action, DifferencesOnly_A gives the button its text, tip and checked state,
    // so menu and button cannot disagree.
    toggle->setDefaultAction(DifferencesOnly_A);
    toggle->setAutoRaise(true);
    FMain.statusBar()->addPermanentWidget(toggle);

    TZemra_GridModel *model = FMain.grid()->gridModel();
    // The action was checked before its toggled signal is connected below, so the model has to be
    // told of the starting state here.
    model->setDifferencesOnly(true);
    connect(OpenProject_A, &QAction::triggered, this, &TZemra_ProjectCommands::OpenProject_AExecute);
    connect(SaveProject_A, &QAction::triggered, this, &TZemra_ProjectCommands::SaveProject_AExecute);
    connect(DifferencesOnly_A, &QAction::toggled, this, [this, model](bool on) {
        model->setDifferencesOnly(on);
        updateCounts();
    });
    connect(NextDifference_A, &QAction::triggered, this, [this] { moveToDifference(true); });
    connect(PreviousDifference_A, &QAction::triggered, this, [this] { moveToDifference(false); });
    connect(&FMain, &TZemra_Main::databasesChanged, this, &TZemra_ProjectCommands::onDatabasesChanged);
    connect(&FMain, &TZemra_Main::focusedDatabaseChanged, this, &TZemra_ProjectCommands::updateCounts);
    connect(&FMain, &TZemra_Main::pinChanged, this, &TZemra_ProjectCommands::updateCounts);
    // The counts depend on the model's rows, so they are renewed after a new layout or a reset,
    // besides changes of focus, pin and databases.
    connect(model, &QAbstractItemModel::layoutChanged, this, &TZemra_ProjectCommands::updateCounts);
    connect(model, &QAbstractItemModel::modelReset, this, &TZemra_ProjectCommands::updateCounts);
    updateTitle();
}

// Defaulted here and not in the header, because the unique_ptr to Opening needs the complete
// struct to delete it.
TZemra_ProjectCommands::~TZemra_ProjectCommands() = default;

// --- State --------------------------------------------------------------------------

void TZemra_ProjectCommands::onDatabasesChanged()
{
    viewer::TZemra_ViewerInfo *v = FMain.viewerInfo();
    // Marks as a load leaves them are the ones a project leaves out.
    QList<const void *> now;
    // The addresses serve only to recognise databases seen before. A baseline is captured just for
    // new ones: when a second database joins the first, only position 1 is captured, and marks
    // already changed at position 0 still count as changes to save.
    for (int d = 0; d < FMain.databaseCount(); ++d) {
        const void *db = FMain.database(d);
        now << db;
        if (!m_captured.contains(db))
            m_baseline.Capture(*v, d);
    }
    // The lists are compared in order, so a database that moved to another position counts as a
    // change just as an added or removed one does.
    const bool changed = now != m_captured;
    m_captured = now;
    // Connects to the viewer's table once and moves the connection when the viewer has another
    // table. m_watched is a QPointer, so a deleted table reads as null and is not disconnected.
    if (viewer::RowTable *t = v->DataSets(0); t && t != m_watched) {
        if (m_watched)
            disconnect(m_watched, nullptr, this, nullptr);
        m_watched = t;
        connect(t, &viewer::RowTable::valueChanged, this, &TZemra_ProjectCommands::onValueChanged);
    }
    // Differences only is on once a current database is loaded, unless
    // the user turned it off.
    if (!m_differencesDefaulted && FMain.databaseCount() >= 2) {
        // Set once and not cleared here, so later loads leave the model's setting alone.
        m_differencesDefaulted = true;
        FMain.grid()->gridModel()->setDifferencesOnly(DifferencesOnly_A->isChecked());
    }
    SaveProject_A->setEnabled(FMain.databaseCount() > 0);
    // The differences are those of a current database against the base.
    NextDifference_A->setEnabled(FMain.databaseCount() >= 2);
    PreviousDifference_A->setEnabled(FMain.databaseCount() >= 2);
    // Databases loaded by an open are part of the project itself, so they do not mark it as
    // modified. A notification with an unchanged list does not either.
    if (changed && !m_open)
        setModified(true);
    updateCounts();
}

// Only mark columns matter here: the changed field is compared with the viewer's field for each
// pair of database and mark kind. Other values may change without the project counting as
// modified.
void TZemra_ProjectCommands::onValueChanged(int, int field)
{
    if (m_open)
        return;
    const viewer::TZemra_ViewerInfo *v = FMain.viewerInfo();
    for (int d = 0; d < FMain.databaseCount(); ++d)
        for (int k : MarkFieldKinds())
            if (v->RedirectField(d, k) == field) {
                setModified(true);
                return;
            }
}

void TZemra_ProjectCommands::setModified(bool on)
{
    m_modified = on;
    updateTitle();
}

void TZemra_ProjectCommands::updateTitle()
{
    // With the file "orders.zmxproj" the title becomes "orders[*] - " and the caption. Qt shows
    // the [*] as an asterisk only while the window is modified. With neither file nor databases
    // the plain caption is used.
    QString title = TZemra_Main::CaptionText();
    if (!m_projectFile.isEmpty())
        title = QFileInfo(m_projectFile).completeBaseName() + QStringLiteral("[*] - ") + title;
    else if (FMain.databaseCount() > 0)
        title = QStringLiteral("[*]") + title;
    // The title goes first, since Qt expects the [*] to be in it when the modified flag is turned
    // on.
    FMain.setWindowTitle(title);
    FMain.setWindowModified(m_modified);
}

int TZemra_ProjectCommands::differenceDatabase() const
{
    // Position 0 is the base, which has no differences against itself, hence the tests for 1 and
    // above. With three databases, focus on 0 and the pin on 2, the result is 2; without a pin it
    // is 1. With the base alone it is -1.
    const int n = FMain.databaseCount();
    if (FMain.focusedDatabase() >= 1 && FMain.focusedDatabase() < n)
        return FMain.focusedDatabase();
    if (FMain.pinnedDatabaseIndex() >= 1)
        return FMain.pinnedDatabaseIndex();
    return n >= 2 ? 1 : -1;
}

QString TZemra_ProjectCommands::stateCountsText(int database) const
{
    // The array is indexed by the compare state. Four of its five entries go into the text.
    const std::array<int, 5> c = FMain.grid()->gridModel()->stateCounts(database);
    return QStringLiteral("%1 changed, %2 only in base, %3 new, %4 equal")
        .arg(c[model::e_IsNotEqual])
        .arg(c[model::e_DeletedFromBase])
        .arg(c[model::e_AddedToBase])
        .arg(c[model::e_Equal]);
}

void TZemra_ProjectCommands::updateCounts()
{
    const int d = differenceDatabase();
    // Without a database to compare with the base there is nothing to count, so an older text is
    // removed.
    if (d < 0) {
        m_counts->clear();
        return;
    }
    const TZemra_GridModel *m = FMain.grid()->gridModel();
    QString text = QStringLiteral("DB %1: ").arg(d) + stateCountsText(d);
    // The addition appears only when rows are really hidden, so that the equal count and the
    // shorter grid do not seem to contradict each other.
    if (m->differencesOnly() && m->hiddenEqualCount() > 0)
        text += QStringLiteral("  \u2014  %1 equal rows hidden").arg(m->hiddenEqualCount());
    m_counts->setText(text);
}

bool TZemra_ProjectCommands::moveToDifference(bool forward)
{
    const int d = differenceDatabase();
    TZemra_ObjectGrid *grid = FMain.grid();
    // The search starts from the focused row. A negative result means that there is no row to move
    // to, and the focus stays where it is.
    const int pos = grid->gridModel()->nextDifference(grid->focusedPosition(), d, forward);
    if (pos < 0)
        return false;
    // Read before the row changes and set again afterwards, so the user stays in the same column
    // while stepping through differences.
    const int column = grid->focusedColumn();
    if (!grid->focusPosition(pos, false))
        return false;
    if (column >= 0)
        grid->focusColumn(column);
    return true;
}

// --- Saving -----------------------------------------------------------------------

ComparisonProject TZemra_ProjectCommands::currentProject(const QString &fileName) const
{
    ComparisonProject p;
    // Sources are written in the order of the window's databases, because filters, sort, marks and
    // pin name a database by its position.
    for (int d = 0; d < FMain.databaseCount(); ++d) {
        const model::TZemra_Database *db = FMain.database(d);
        if (db->IsSnapShot()) {
            ProjectSource s;
            s.Snapshot = StoredSnapshotPath(db->SnapShotName(), fileName);
            p.Sources << s;
        } else if (const auto *server = dynamic_cast<const model::TZemra_SQLServer *>(db)) {
            // The connection string comes without its password. An open gets the password from the
            // secret store or from the connection dialog.
            p.Sources << SourceOfConnection(server->ConnectionStringWithoutPassword());
        }
    }
    const TZemra_GridModel *m = FMain.grid()->gridModel();
    const auto &cols = m->gridColumns();
    for (int c = 0; c < int(cols.size()); ++c) {
        const TZemra_ColumnFilter f = m->columnFilter(c);
        // Columns with a negative field kind have no field name to store, so their filters are not
        // saved.
        if (!f.isActive() || cols[size_t(c)].fieldKind < 0)
            continue;
        // The values come from a set without a fixed order. Sorting them gives the same list for
        // the same filter at each save.
        QStringList values(f.values.begin(), f.values.end());
        values.sort();
        // Stored by database and field name instead of column number; finishOpen looks the column
        // up again with columnOf.
        p.Filters << ProjectFilter{cols[size_t(c)].database, viewer::ItemDBInfosBaseFieldName(cols[size_t(c)].fieldKind),
                                   values, f.text};
    }
    // Without a sorted field column SortField is not set, and finishOpen skips the sort when that
    // name is empty.
    if (m->sortColumn() >= 0 && cols[size_t(m->sortColumn())].fieldKind >= 0) {
        p.SortDatabase = cols[size_t(m->sortColumn())].database;
        p.SortField = viewer::ItemDBInfosBaseFieldName(cols[size_t(m->sortColumn())].fieldKind);
        p.SortDescending = m->sortOrder() == Qt::DescendingOrder;
    }
    p.DifferencesOnly = DifferencesOnly_A->isChecked();
    // Only marks that differ from the baseline captured after the load are stored.
    p.Marks = m_baseline.Changed(*FMain.viewerInfo());
    p.Pinned = FMain.pinnedDatabaseIndex();
    if (const ComparePanel *panel = FMain.comparePanel()) {
        p.Condensed = panel->isCondensed();
        p.LineNumbers = panel->lineNumbersVisible();
    }
    return p;
}

bool TZemra_ProjectCommands::saveProject(const QString &fileName)
{
    QString error;
    // One absolute name is used for the stored snapshot paths, the written file, m_projectFile and
    // the recent list, so that the same file does not appear there under two spellings.
    const QString file = QFileInfo(fileName).absoluteFilePath();
    // A failed write returns before any state changes: the old project name and the modified mark
    // stay.
    if (!WriteProject(file, currentProject(file), error)) {
        FMain.prompter().showError(&FMain, error);
        return false;
    }
    m_projectFile = file;
    addRecent(file);
    setModified(false);
    return true;
}

void TZemra_ProjectCommands::SaveProject_AExecute()
{
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Save Project");
    // A comparison not saved before is offered the current folder and a default name, otherwise
    // the project's own folder and name.
    options.directory = m_projectFile.isEmpty() ? QStringLiteral(".") : QFileInfo(m_projectFile).absolutePath();
    options.fileName = m_projectFile.isEmpty() ? QStringLiteral("comparison.zmxproj") : QFileInfo(m_projectFile).fileName();
    options.filter = kProjectFilter;
    options.defaultSuffix = QLatin1String(kProjectSuffix);
    const QString fileName = FMain.prompter().saveFileName(&FMain, options);
    if (!fileName.isEmpty())
        saveProject(fileName);
}

bool TZemra_ProjectCommands::maybeSave()
{
    // Nothing changed, or nothing is loaded that could be saved, so the window may close without a
    // question.
    if (!m_modified || FMain.databaseCount() == 0)
        return true;
    const QString question = m_projectFile.isEmpty()
                                 ? QStringLiteral("Save this comparison as a project before closing?")
                                 : QStringLiteral("The project \"%1\" has changed. Save it before closing?")
                                       .arg(QFileInfo(m_projectFile).fileName());
    switch (FMain.prompter().ask(&FMain, question)) {
    case TZemra_Answer::Cancel:
        return false;
    case TZemra_Answer::No:
        return true;
    case TZemra_Answer::Yes:
        break;
    }
    if (m_projectFile.isEmpty()) {
        // The save command returns no result, so m_modified tells the outcome: saveProject clears
        // it only after a successful write. A cancelled dialog or a failed write leaves it set,
        // and the window stays open.
        SaveProject_AExecute();
        return !m_modified;
    }
    return saveProject(m_projectFile);
}

// --- Recent projects ------------------------------------------------------------

QStringList TZemra_ProjectCommands::recentProjects() const
{
    if (const TZemra_WindowSettings *s = FMain.windowSettings())
        return s->recentProjects();
    return m_recentInMemory;
}

void TZemra_ProjectCommands::addRecent(const QString &fileName)
{
    QStringList list = recentProjects();
    // Removing the name first moves a known project to the front instead of listing it twice. With
    // eight entries, a new project makes nine and the oldest is dropped.
    list.removeAll(fileName);
    list.prepend(fileName);
    while (list.size() > kRecentCount)
        list.removeLast();
    if (TZemra_WindowSettings *s = FMain.windowSettings())
        s->setRecentProjects(list);
    else
        m_recentInMemory = list;
    fillRecentMenu();
}

void TZemra_ProjectCommands::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList list = recentProjects();
    for (int i = 0; i < list.size(); ++i) {
        // The number is the access key: the first entry reads "&1" and the path, so pressing 1 in
        // the menu opens it.
        QAction *a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(list[i])));
        // The action keeps its own copy of the path, because the list is gone by the time the user
        // picks an entry.
        connect(a, &QAction::triggered, this, [this, f = list[i]] { openProject(f); });
    }
    m_recentMenu->setEnabled(!list.isEmpty());
}

// --- Opening ----------------------------------------------------------------------

void TZemra_ProjectCommands::OpenProject_AExecute()
{
    TZemra_FileDialogOptions options;
    options.caption = QStringLiteral("Open Project");
    options.directory = QStringLiteral(".");
    options.filter = kProjectFilter;
    options.defaultSuffix = QLatin1String(kProjectSuffix);
    const QString fileName = FMain.prompter().openFileName(&FMain, options);
    if (!fileName.isEmpty())
        openProject(fileName);
}

bool TZemra_ProjectCommands::openProject(const QString &fileName)
{
    // One open at a time. A second one is refused without a message, since the first may still be
    // waiting for a password.
    if (m_open)
        return false;
    // An open starts from an empty window, so that the first source to load takes position 0, the
    // base.
    if (FMain.databaseCount() > 0) {
        FMain.prompter().showError(&FMain, QStringLiteral("A project opens in a window without loaded databases."));
        return false;
    }
    // Filled in a local object, so a file that cannot be read leaves m_open null and the window as
    // it was.
    auto open = std::make_unique<Opening>();
    open->File = QFileInfo(fileName).absoluteFilePath();
    QString error;
    if (!ReadProject(open->File, open->Project, error)) {
        FMain.prompter().showError(&FMain, error);
        return false;
    }
    open->Positions.assign(size_t(open->Project.Sources.size()), -1);
    m_open = std::move(open);
    addRecent(m_open->File);
    // The sources may still be loading when this returns, so true means that the project was read.
    // projectOpened tells when the open is complete.
    loadNext();
    return true;
}

void TZemra_ProjectCommands::loadNext()
{
    while (m_open && m_open->Next < m_open->Project.Sources.size()) {
        const int i = m_open->Next;
        const ProjectSource &s = m_open->Project.Sources[i];
        // Next is not advanced for a database source; loadConnection does that once it has a
        // connection string or needs the dialog, and then calls loadNext for the rest.
        if (s.IsDatabase) {
            // The load may wait for the secret store; it calls loadNext again.
            loadDatabaseSource(s);
            return;
        }
        ++m_open->Next;
        const QString file = SnapshotFileOf(s, m_open->File);
        if (!QFileInfo(file).isFile()) {
            m_open->Missing << QStringLiteral("The snapshot \"%1\" is missing.").arg(QDir::toNativeSeparators(file));
            continue;
        }
        // A new database is appended, so its position is the new count less one, and a count that
        // did not grow leaves -1. If source 0 is missing and source 1 loads, Positions is {-1, 0}.
        const int before = FMain.databaseCount();
        if (FMain.loadSnapshotFile(file) && FMain.databaseCount() > before)
            m_open->Positions[size_t(i)] = FMain.databaseCount() - 1;
    }
    finishOpen();
}

void TZemra_ProjectCommands::loadDatabaseSource(const ProjectSource &s)
{
    connections::ConnectionStore store;
    const int n = FindConnectionEntry(store, s);
    if (n < 0) {
        // Not remembered: the connection dialog, filled in but for the password.
        FMain.ConnectionParam.Initial(s.WinNT, s.Server, s.Database, s.User, QString(), s.Provider);
        // An empty string makes loadConnection show the dialog, which starts with the parameters
        // set above.
        loadConnection(QString());
        return;
    }
    const connections::ConnectionEntry e = store.ReadIndex(n);
    // Such an entry needs no stored password, so the load goes on at once.
    if (e.WinNT) {
        loadConnection(connections::ConnectionStringOfEntry(e, QString()));
        return;
    }
    // The answer may come after the window is gone, so the object is held by a QPointer. The entry
    // and the source are captured as copies, as the locals and m_open may not live that long.
    QPointer<TZemra_ProjectCommands> self(this);
    connections::ReadEntryPassword(connections::DefaultSecretStore(), e, [self, e, s](const connections::SecretResult &r) {
        if (!self || !self->m_open)
            return;
        // An empty password is treated like a failed read: the user is asked in the dialog.
        if (r.status == connections::SecretResult::Ok && !r.password.isEmpty()) {
            self->loadConnection(connections::ConnectionStringOfEntry(e, r.password));
        } else {
            self->FMain.ConnectionParam.Initial(s.WinNT, s.Server, s.Database, s.User, QString(), s.Provider);
            self->loadConnection(QString());
        }
    });
}

void TZemra_ProjectCommands::loadConnection(const QString &connectionString)
{
    if (!m_open)
        return;
    // Advanced before the load, whatever its outcome, so that the loadNext call below goes on with
    // the following source.
    const int i = m_open->Next++;
    const int before = FMain.databaseCount();
    bool loaded = false;
    if (!connectionString.isEmpty())
        loaded = FMain.loadDatabaseFrom(connectionString);
    else if (FMain.GetConnectionParam(true))
        loaded = FMain.loadDatabaseFrom(FMain.ConnectionParam.ConnectionString);
    else
        m_open->Missing << QStringLiteral("The database %1 was not loaded.").arg(m_open->Project.Sources[i].Label());
    if (loaded && FMain.databaseCount() > before)
        m_open->Positions[size_t(i)] = FMain.databaseCount() - 1;
    loadNext();
}

void TZemra_ProjectCommands::finishOpen()
{
    if (!m_open)
        return;
    // From here isOpening() is false and onValueChanged no longer ignores changes. Marks set below
    // may therefore raise the modified flag, which is cleared once everything is applied.
    std::unique_ptr<Opening> open = std::move(m_open);
    const ComparisonProject &p = open->Project;
    // Translates a position in the project into one in the window. With Positions {-1, 0}, 1 gives
    // 0, while 0 and any number out of range give -1.
    auto position = [&](int projectPos) {
        return projectPos >= 0 && projectPos < int(open->Positions.size()) ? open->Positions[size_t(projectPos)] : -1;
    };
    TZemra_ObjectGrid *grid = FMain.grid();
    TZemra_GridModel *m = grid->gridModel();

    // Marks first: they do not move rows; filters then see them.
    ComparisonProject mapped;
    // Marks of a database that did not load are dropped here; ResolveMarks gets only window
    // positions and adds to notFound what it cannot place.
    for (ProjectMark mark : p.Marks) {
        mark.Database = position(mark.Database);
        if (mark.Database >= 0)
            mapped.Marks << mark;
    }
    QStringList notFound;
    const std::vector<MarkTarget> targets = ResolveMarks(*FMain.viewerInfo(), mapped.Marks, notFound);
    // The hold covers the whole loop and must be released after it, so no return may be put in
    // between.
    m->holdUpdates();
    for (const MarkTarget &t : targets)
        FMain.SetCheckTo(t.Position, t.Database, t.FieldKind, t.Value);
    m->releaseUpdates();

    DifferencesOnly_A->setChecked(p.DifferencesOnly);
    // Set directly too, because setChecked sends toggled only when the state changes.
    m->setDifferencesOnly(p.DifferencesOnly);
    for (const ProjectFilter &f : p.Filters) {
        int fieldKind = -1;
        for (int k = 0; k <= viewer::ItemDBInfosHigh; ++k)
            if (viewer::ItemDBInfosBaseFieldName(k) == f.Field)
                fieldKind = k;
        // A filter without a database keeps -1, but so does one whose database did not load. The
        // condition on the next line tells them apart, so a filter saved for database 1 does not
        // land on a column that belongs to no database.
        const int db = f.Database < 0 ? -1 : position(f.Database);
        const int column = fieldKind >= 0 && (f.Database < 0 || db >= 0) ? m->columnOf(db, fieldKind) : -1;
        if (column < 0) {
            notFound << QStringLiteral("filter on %1").arg(f.Field);
            continue;
        }
        TZemra_ColumnFilter filter;
        filter.values = QSet<QString>(f.Values.begin(), f.Values.end());
        filter.text = f.Text;
        m->setColumnFilter(column, filter);
    }
    // A sort whose column is not found leaves the grid's order alone and adds nothing to the
    // report.
    if (!p.SortField.isEmpty()) {
        int fieldKind = -1;
        for (int k = 0; k <= viewer::ItemDBInfosHigh; ++k)
            if (viewer::ItemDBInfosBaseFieldName(k) == p.SortField)
                fieldKind = k;
        const int db = p.SortDatabase < 0 ? -1 : position(p.SortDatabase);
        const int column = fieldKind >= 0 ? m->columnOf(db, fieldKind) : -1;
        if (column >= 0)
            grid->sortBy(column, p.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // A pin whose database did not load leaves the pin of the loads.
    if (p.Pinned < 0)
        FMain.releasePin();
    else if (model::TZemra_Database *pinned = FMain.database(position(p.Pinned)))
        FMain.pinDatabase(pinned);
    if (ComparePanel *panel = FMain.comparePanel()) {
        // The panel and its two actions are both set, so the buttons show the restored state.
        panel->setCondensed(p.Condensed);
        panel->setLineNumbersVisible(p.LineNumbers);
        panel->condensedAction()->setChecked(p.Condensed);
        panel->lineNumberAction()->setChecked(p.LineNumbers);
    }
    // The filters went straight to the model, so the grid's signal is sent here for its listeners.
    emit grid->filterChanged();

    // Set before setModified, which rebuilds the title from this name.
    m_projectFile = open->File;
    // A project that lost a source or an object differs from its file.
    setModified(false);
    updateCounts();
    QStringList report = open->Missing;
    if (!notFound.isEmpty())
        report << QStringLiteral("Not found now, left as they are:\n  ") + notFound.join(QStringLiteral("\n  "));
    // Both texts go into one arg call, so a "%2" within the file name is not taken for a
    // placeholder.
    if (!report.isEmpty())
        FMain.prompter().showMessage(&FMain, QStringLiteral("The project \"%1\" opened with these differences:\n%2")
                                                 .arg(QFileInfo(open->File).fileName(), report.join(u'\n')));
    emit projectOpened();
}

} // namespace zemra::ui
