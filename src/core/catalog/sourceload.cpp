// Loading a source: the one path of snapshot files and live databases.
#include "catalog/sourceload.h"

#include "catalog/auxiliary.h"
#include "db/dberror.h"
#include "model/database.h"
#include "model/snapshot.h"
#include "viewer/viewerinfo.h"

namespace zemra::catalog {

using namespace zemra::model;

namespace {

// Creates the database item of a live source, or reads the snapshot file.
std::unique_ptr<TZemra_Database> createItem(const TZemra_Source &ASource, const TZemra_LoadOptions &AOptions,
                                            QString &oError)
{
    if (ASource.IsDatabase)
        return TZemra_SQLServer::CreateFromConnectionString(ASource.Text);
    // Keeps the loader's message for oError as well as passing it on, so the caller learns the
    // reason even without an OnMessage handler.
    QString refusal;
    std::unique_ptr<TZemra_BaseItem> root = LoadFromFile(ASource.Text, [&](const QString &AMessage) {
        refusal = AMessage;
        if (AOptions.OnMessage)
            AOptions.OnMessage(AMessage);
    });
    // root keeps ownership until the cast has succeeded; when the file holds something other than
    // a database, the tree is freed on return.
    auto *db = dynamic_cast<TZemra_Database *>(root.get());
    if (!db) {
        oError = refusal.isEmpty() ? QStringLiteral("holds no database.") : refusal;
        return nullptr;
    }
    root.release();
    return std::unique_ptr<TZemra_Database>(db);
}

// Reads a live database from its catalog (which prepares its auxiliary
// information as its last step), or prepares a snapshot's.
void readItem(TZemra_Database &ADatabase, const TZemra_LoadOptions &AOptions)
{
    // Set before the count and the read; both load functions clear it once the work is over,
    // because the tree outlives the load.
    ADatabase.FFetchMembers_BetweenProcess = AOptions.Progress;
    auto *server = dynamic_cast<TZemra_SQLServer *>(&ADatabase);
    // Runs before MembersCount, so that the count and the read both see the database as the
    // statements leave it.
    if (server && ADatabase.IsDataBase() && AOptions.RunFixUps)
        RunFixUps(*server);
    const int total = MembersCount(ADatabase, AOptions.Confirm);
    if (AOptions.OnStage)
        AOptions.OnStage(TZemra_LoadStage::Reading, ADatabase, total);
    // Both tests must hold for a catalog read; any other item already has its members and only
    // needs its auxiliary lists prepared.
    if (server && ADatabase.IsDataBase())
        FetchMembers(*server);
    else
        InitialFinals(ADatabase.AuxiliaryInfoList());
}

// Runs AWork; false with the message of anything it raised.
template <class F>
bool guarded(F &&AWork, QString &oError)
{
    // oError is written only when something is raised, so a reason that AWork stored itself
    // survives a normal return. Exceptions not derived from std::exception pass through.
    try {
        AWork();
        return true;
    } catch (const std::exception &e) {
        oError = db::ErrorText(e);
    }
    return false;
}

} // namespace

std::unique_ptr<TZemra_Database> LoadSource(const TZemra_Source &ASource, const TZemra_LoadOptions &AOptions,
                                            QString &oError)
{
    std::unique_ptr<TZemra_Database> db;
    const bool ok = guarded(
        [&] {
            db = createItem(ASource, AOptions, oError);
            if (db)
                readItem(*db, AOptions);
        },
        oError);
    // A refused source leaves ok true and db null; a failed read leaves ok false with db set, and
    // the half-read tree is freed here.
    if (!ok || !db)
        return nullptr;
    db->FFetchMembers_BetweenProcess = nullptr;
    return db;
}

TZemra_Database *LoadSourceInto(viewer::TZemra_ViewerInfo &AViewer, const TZemra_Source &ASource,
                                const TZemra_LoadOptions &AOptions, QString &oError)
{
    std::unique_ptr<TZemra_Database> owned;
    if (!guarded([&] { owned = createItem(ASource, AOptions, oError); }, oError) || !owned)
        return nullptr;
    // Taken before the move, which leaves owned empty; from then on the viewer holds the database
    // and this pointer only refers to it.
    TZemra_Database *db = owned.get();
    const int pos = AViewer.AddDatabase(std::move(owned));
    if (pos < 0) {
        oError = QStringLiteral("the viewer takes no further database.");
        return nullptr;
    }
    // A failure does not return at once: it falls through to the shared cleanup below, which takes
    // the database out of the viewer again.
    bool ok = guarded([&] { readItem(*db, AOptions); }, oError);
    if (ok && AOptions.FillViewer) {
        if (AOptions.OnStage)
            AOptions.OnStage(TZemra_LoadStage::Filling, *db, db->Count());
        // Tells a load that was stopped (false without an exception) from one that raised, whose
        // message guarded has already stored.
        bool filled = false;
        ok = guarded([&] { filled = pos == 0 ? AViewer.ReLoadBaseDatabase() : AViewer.LoadDatabase(db); }, oError);
        if (ok && !filled) {
            ok = false;
            oError = QStringLiteral("loading into the viewer was stopped.");
        }
    }
    // Has to come before RemoveDatabase, after which db is not touched again.
    db->FFetchMembers_BetweenProcess = nullptr;
    if (!ok) {
        AViewer.RemoveDatabase(pos);
        return nullptr;
    }
    return db;
}

} // namespace zemra::catalog
