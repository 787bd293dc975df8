// The rehearsal of an update: what the update would send after its commit,
// listed in the execution log instead of sent.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zemra::db {
class TSQLSaver;
}
namespace zemra::model {
class TZemra_Database;
class TZemra_SQLServer;
} // namespace zemra::model
namespace zemra::viewer {
class TZemra_ViewerInfo;
}

namespace zemra::update {

// The first line of every step the rehearsal lists without sending it.
inline constexpr const char *Zemra_NotSentHeader = "-- Not sent by the dry run: the update runs this after its commit";

// Goes through the steps that follow the commit (before-update procedures
// marked for their own transaction, the objects updated in a transaction of
// their own, the after-update procedures outside the transaction) exactly
// as the update would, and adds each of their statements to ABase's log as
// a prepared record that never reaches the server. Answers the number of
// records added.
int ListOutOfTransactionSteps(model::TZemra_SQLServer &ABase, model::TZemra_Database &ANewDatabase,
                              int AProcessedCount);

struct TZemra_RebuiltTable
{
    QString Name;   // the bracketed two-part name
    qint64 Rows = -1; // -1 when the base did not answer
};

// What a rehearsed update would do, for the user to read before the real one.
struct TZemra_DryRunSummary
{
    int Created = 0;      // objects only the source has, which the update creates
    int Changed = 0;      // objects on both sides that differ
    int Dropped = 0;      // columns, keys, indexes and constraints of tables on both sides that the source lacks
    int KeptBaseOnly = 0; // objects only the base has, which the update keeps
    std::vector<TZemra_RebuiltTable> Rebuilt;
    QStringList SkippedKeys; // the data checks' messages: keys and indexes not created
    int NotSent = 0;
    bool WouldCommit = false;

    // SQL comment lines ("-- "), one item a line, CR LF.
    QString Text() const;
};

// Before the run: the counts from the viewer's rows of the current database
// ANewDatabase against the base, and the tables whose columns differ, with
// their row counts read from ABase.
TZemra_DryRunSummary PlanDryRun(const viewer::TZemra_ViewerInfo &AViewer, model::TZemra_SQLServer &ABase,
                                model::TZemra_Database &ANewDatabase);

// After the run: the data checks and the steps listed without sending from
// the run's log, and its outcome.
void TakeDryRunResults(TZemra_DryRunSummary &ASummary, const db::TSQLSaver &ALog, bool AWouldCommit);

} // namespace zemra::update
