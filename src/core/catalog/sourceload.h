// Loading a source into a database item: a snapshot file, or a live
// database read from its catalog. Both ways end with the auxiliary
// information prepared (InitialFinals), so that the lists of a snapshot
// steer an update exactly as those of a live database do.
#pragma once

#include "catalog/driver.h"
#include "model/baseitem.h"

#include <QString>

#include <functional>
#include <memory>

namespace zemra::model {
class TZemra_Database;
}
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::catalog {

struct TZemra_Source
{
    bool IsDatabase = false; // Text is a connection string, else a file name
    QString Text;
};

// The stages a load reports before it works through them.
enum class TZemra_LoadStage {
    Reading, // ATotal: the progress steps of the read (MembersCount)
    Filling, // ATotal: the items the viewer's tables take in
};

struct TZemra_LoadOptions
{
    // Set as the database's FFetchMembers_BetweenProcess for the read.
    model::TZemra_FetchMembers_BetweenProcessEvent Progress;
    // Told before each stage.
    std::function<void(TZemra_LoadStage AStage, model::TZemra_Database &ADatabase, int ATotal)> OnStage;
    // Asked whether the viewer's before-load script runs on a live database.
    TZemra_Confirm Confirm;
    // Receives a snapshot's version refusal.
    std::function<void(const QString &AMessage)> OnMessage;
    // Runs FixUpStatements on a live database before it is read; they stay
    // in the database, so only when the user asks for them.
    bool RunFixUps = false;
    // With a viewer: also fill its tables (the base walk at position 0, the
    // current-database load with its equality states after it).
    bool FillViewer = true;
};

// A source read into a new tree that no viewer shows; its auxiliary lists
// resolve within itself. Null with the reason in oError.
std::unique_ptr<model::TZemra_Database> LoadSource(const TZemra_Source &ASource, const TZemra_LoadOptions &AOptions,
                                                   QString &oError);

// A source read into AViewer at its next position. The database joins the
// viewer before the read, so that a current database's auxiliary lists also
// mark the base's items (and a snapshot's lists are refreshed on a live
// base). On failure, or when the viewer's load is stopped, the database
// leaves the viewer again and the answer is null with the reason in oError.
model::TZemra_Database *LoadSourceInto(viewer::TZemra_ViewerInfo &AViewer, const TZemra_Source &ASource,
                                       const TZemra_LoadOptions &AOptions, QString &oError);

} // namespace zemra::catalog
