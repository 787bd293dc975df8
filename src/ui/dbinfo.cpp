// The load protocol of the main window.
#include "ui/dbinfo.h"

#include "ui/grid/objectgrid.h"
#include "ui/progress/progress.h"
#include "ui/prompter.h"
#include "ui/zemra_main.h"

#include "catalog/auxiliary.h"
#include "catalog/driver.h"
#include "catalog/sourceload.h"
#include "db/connstring.h"
#include "db/dberror.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerinfo.h"

#include <QCoreApplication>
#include <QDir>

namespace zemra::ui {

using namespace zemra::model;

namespace {

// The window stays disabled and the progress shown for the operation's life.
class TOperationScope
{
public:
    explicit TOperationScope(TZemra_Main &AMain) : FMain(AMain) { FMain.beginOperation(); }
    ~TOperationScope() { FMain.endOperation(); }
    TOperationScope(const TOperationScope &) = delete;
    TOperationScope &operator=(const TOperationScope &) = delete;

private:
    TZemra_Main &FMain;
};

// A server's message may quote the connection string; its password stays out.
QString withoutPassword(const QString &text, const QString &connectionString)
{
    return db::HidePassword(text, db::PasswordOf(connectionString));
}

// The placeholders that loads hang into the trees for objects another
// database has; the walks make them again for the databases that stay.
void removePlaceholders(TZemra_BaseItem &AItem)
{
    for (int i = AItem.Count() - 1; i >= 0; --i) {
        TZemra_BaseItem *c = AItem.Items(i);
        if (!c)
            continue;
        if (c->IsNull())
            AItem.RemoveAt(i);
        else
            removePlaceholders(*c);
    }
}

// Takes the current databases out of the viewer, in their order.
std::vector<std::unique_ptr<TZemra_Database>> takeCurrents(viewer::TZemra_ViewerInfo &AViewer)
{
    std::vector<std::unique_ptr<TZemra_Database>> r;
    while (AViewer.Databases().Count() > 1)
        r.insert(r.begin(), AViewer.RemoveDatabase(AViewer.Databases().Count() - 1));
    return r;
}

// Loads the base again and the current databases after it. A restore is no
// load: it runs to its end whatever was asked before. With AResolve, the
// currents' auxiliary lists are resolved anew (their entries pointed into a
// base tree that went).
void reloadRows(viewer::TZemra_ViewerInfo &AViewer, std::vector<std::unique_ptr<TZemra_Database>> &ACurrents,
                bool AResolve)
{
    for (auto &d : ACurrents)
        removePlaceholders(*d);
    auto saved = AViewer.On_BetweenProcess;
    AViewer.On_BetweenProcess = nullptr;
    AViewer.ReLoadBaseDatabase();
    for (auto &d : ACurrents) {
        TZemra_Database *db = d.get();
        if (AViewer.AddDatabase(std::move(d)) < 0)
            continue;
        if (AResolve) {
            try {
                catalog::InitialFinals(db->AuxiliaryInfoList());
            } catch (const std::exception &) {
            }
        }
        AViewer.LoadDatabase(db);
    }
    AViewer.On_BetweenProcess = saved;
}

// The read's progress: a stop ends the read where it is, and the load takes
// the database out again.
TZemra_FetchMembers_BetweenProcessEvent stoppableProgress(TZemra_Main &AMain)
{
    return [&AMain](const QString &t, TZemra_BaseItem *s, const TZemra_ItemClass *c, const QString &o,
                    const QStringList &n, int k) {
        if (AMain.BetweenProcess(t, s, c, o, n, k))
            throw EZemra_Error(QStringLiteral("Process truncated by user!"));
        return false;
    };
}

} // namespace

QString TDB_Info::NoRoomMessage()
{
    return QStringLiteral("The grid shows at most %1 databases: the base and %2 current ones. Nothing loaded.")
        .arg(viewer::ViewerInfo_MaxDatabaseCount + 1)
        .arg(viewer::ViewerInfo_MaxDatabaseCount);
}

bool TDB_Info::RoomForAnother()
{
    if (FMain.databaseCount() <= viewer::ViewerInfo_MaxDatabaseCount)
        return true;
    FMain.prompter().showError(&FMain, NoRoomMessage());
    return false;
}

void TDB_Info::BeginUpdate()
{
    FMain.stopSqlDisplay();
    FMain.m_viewer->SQL_BeforeLoadDatabase_Load(QDir(QCoreApplication::applicationDirPath()).absolutePath()
                                                + QLatin1Char('/'));
}

// The rows of the databases that stay, after one was taken out again: the
// loads are made again in their order, from trees without placeholders.
void TDB_Info::RebuildRows()
{
    viewer::TZemra_ViewerInfo &v = *FMain.m_viewer;
    if (v.Databases().Count() == 0) {
        if (viewer::RowTable *t0 = v.DataSets(0)) {
            t0->disableControls();
            t0->emptyTable();
            t0->enableControls();
        }
        return;
    }
    std::vector<std::unique_ptr<TZemra_Database>> currents = takeCurrents(v);
    removePlaceholders(*v.Databases().Database(0));
    FMain.ResetGauge(QStringLiteral("Restoring the grid"), int(currents.size()) + 1);
    reloadRows(v, currents, false);
}

int TDB_Info::EndUpdate(std::unique_ptr<TZemra_Database> ADatabase)
{
    if (!ADatabase)
        return -1;
    TOperationScope operation(FMain);
    TZemra_Database *db = ADatabase.get();
    FMain.Grid->suspend();
    if (FMain.m_viewer->AddDatabase(std::move(ADatabase)) < 0) {
        // Refused by the viewer; the database went with the argument.
        FMain.Grid->restore();
        FMain.prompter().showError(&FMain, NoRoomMessage());
        return -1;
    }
    return Fill(db);
}

int TDB_Info::Fill(TZemra_Database *db)
{
    viewer::TZemra_ViewerInfo &v = *FMain.m_viewer;
    TZemra_ObjectGrid *grid = FMain.Grid;
    TOperationScope operation(FMain);
    grid->suspend();
    const int pos = db->ViewerIndex();
    db->FFetchMembers_BetweenProcess = [this](const QString &t, TZemra_BaseItem *s, const TZemra_ItemClass *c,
                                              const QString &o, const QStringList &n, int k) {
        return FMain.BetweenProcess(t, s, c, o, n, k);
    };
    FMain.ResetGauge(QStringLiteral("Updating ") + db->Name(), db->Count());
    bool done = false;
    QString error;
    try {
        done = pos == 0 ? v.ReLoadBaseDatabase() : v.LoadDatabase(db);
    } catch (const std::exception &e) {
        error = db::ErrorText(e);
    }
    if (!done) {
        // Out of the viewer before it is freed, then the rows of the others.
        std::unique_ptr<TZemra_Database> gone = v.RemoveDatabase(pos);
        if (FMain.m_pinned == gone.get())
            FMain.m_pinned = nullptr;
        gone.reset();
        RebuildRows();
        grid->restore();
        grid->collapseAll();
        if (FMain.databaseCount() > 0)
            FMain.setFocusedDatabase(FMain.m_pinned ? FMain.m_pinned->ViewerIndex() : FMain.databaseCount() - 1);
        else
            FMain.setFocusedDatabase(-1);
        emit FMain.databasesChanged();
        if (!error.isEmpty())
            FMain.prompter().showError(&FMain, error);
        return -1;
    }
    grid->restore();
    grid->collapseAll();
    grid->focusFirstColumnOfLastBand();
    FMain.focusAfterOperation(grid->levelView());
    // The new database's band is the pinned one until the user says otherwise.
    FMain.pinDatabase(db);
    emit FMain.databasesChanged();
    return pos;
}

bool TDB_Info::Load(const catalog::TZemra_Source &ASource)
{
    if (!RoomForAnother())
        return false;
    BeginUpdate();
    TOperationScope operation(FMain);
    TZemra_ObjectGrid *grid = FMain.Grid;
    FMain.ResetGauge(ASource.IsDatabase ? QStringLiteral("Loading") : QStringLiteral("Loading File ") + ASource.Text,
                     100);
    bool told = false;
    catalog::TZemra_LoadOptions options;
    options.FillViewer = false;
    options.RunFixUps = FMain.m_runFixUps;
    options.OnMessage = [this, &told](const QString &text) {
        told = true;
        FMain.prompter().showMessage(&FMain, text);
    };
    options.Confirm = [this](const QString &q) { return FMain.prompter().confirm(&FMain, q, true); };
    options.OnStage = [this, &ASource](catalog::TZemra_LoadStage, TZemra_Database &db, int total) {
        FMain.ResetGauge(ASource.IsDatabase ? QStringLiteral("Loading ") + db.Name()
                                            : QStringLiteral("Loading snapshot ") + ASource.Text,
                         total);
    };
    options.Progress = stoppableProgress(FMain);
    // The rows stay out of sight until the new database's rows are in.
    grid->suspend();
    QString error;
    TZemra_Database *db = catalog::LoadSourceInto(*FMain.m_viewer, ASource, options, error);
    if (!db) {
        grid->restore();
        if (FMain.databaseCount() > 0)
            FMain.setFocusedDatabase(FMain.m_focusedDatabase);
        if (FMain.FProgress->StopProcess() || told)
            return false;
        if (!ASource.IsDatabase && error == QLatin1String("holds no database."))
            error = QStringLiteral("\"%1\" holds no database. Nothing loaded.").arg(ASource.Text);
        if (ASource.IsDatabase)
            error = withoutPassword(error, ASource.Text);
        FMain.prompter().showError(&FMain, error);
        return false;
    }
    return Fill(db) >= 0;
}

bool TDB_Info::ReloadBase()
{
    viewer::TZemra_ViewerInfo &v = *FMain.m_viewer;
    auto *old = dynamic_cast<TZemra_SQLServer *>(v.Databases().Database(0));
    if (!old || !old->IsDataBase())
        return false;
    const QString connection = old->ConnectionString();
    BeginUpdate();
    TOperationScope operation(FMain);
    FMain.ResetGauge(QStringLiteral("Loading ") + old->Name(), 100);
    catalog::TZemra_LoadOptions options;
    options.FillViewer = false;
    options.RunFixUps = false;
    // The before-load script was answered for this base when it was loaded.
    options.Confirm = [run = old->RunBeforeLoadScript()](const QString &) { return run; };
    options.OnStage = [this, old](catalog::TZemra_LoadStage, TZemra_Database &, int total) {
        FMain.ResetGauge(QStringLiteral("Loading ") + old->Name(), total);
    };
    options.Progress = stoppableProgress(FMain);
    QString error;
    std::unique_ptr<TZemra_Database> fresh = catalog::LoadSource(catalog::TZemra_Source{true, connection}, options, error);
    if (!fresh) {
        if (!FMain.FProgress->StopProcess())
            FMain.prompter().showError(&FMain, withoutPassword(error, connection));
        return false;
    }
    TZemra_ObjectGrid *grid = FMain.Grid;
    grid->suspend();
    std::vector<std::unique_ptr<TZemra_Database>> currents = takeCurrents(v);
    std::unique_ptr<TZemra_Database> gone = v.RemoveDatabase(0);
    if (FMain.m_pinned == gone.get())
        FMain.m_pinned = nullptr;
    TZemra_Database *base = fresh.get();
    v.AddDatabase(std::move(fresh));
    reloadRows(v, currents, true);
    gone.reset();
    grid->restore();
    grid->collapseAll();
    FMain.setFocusedDatabase(FMain.m_pinned ? FMain.m_pinned->ViewerIndex() : base->ViewerIndex());
    emit FMain.databasesChanged();
    return true;
}

bool TDB_Info::LoadFromFile(const QString &AFileName)
{
    return Load(catalog::TZemra_Source{false, AFileName});
}

bool TDB_Info::LoadFromDatabase(const QString &AConnectionString)
{
    return Load(catalog::TZemra_Source{true, AConnectionString});
}

} // namespace zemra::ui
