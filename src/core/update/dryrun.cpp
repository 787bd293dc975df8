// Listing the steps after the commit without sending them.
#include "update/dryrun.h"

#include "update/auxiliaryrun.h"
#include "update/changescript.h"
#include "update/outoftransaction.h"
#include "update/treeitems.h"
#include "update/updateplan.h"

#include "db/dataset.h"
#include "db/sqlsaver.h"
#include "db/textfile.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/database.h"
#include "model/equality.h"
#include "model/script.h"
#include "model/table.h"
#include "viewer/viewerinfo.h"

namespace zemra::update {

using namespace zemra::model;

namespace {

// Stands in for the base while those steps run: every statement goes into
// the real base's log as not sent; questions to the server get no answer,
// so a free name falls back to the object's own.
class TNotSentBase : public TZemra_SQLServer
{
public:
    explicit TNotSentBase(TZemra_SQLServer &ABase) : FBase(ABase) { SetName(ABase.Name()); }

    int Listed() const { return FListed; }

    using TZemra_SQLServer::DoSQL;
    using TZemra_SQLServer::GetSQLResult;
    bool DoSQL(const QString &SQL) override { return List(SQL); }
    bool DoSQL(const QString &SQL, const QVariantList &) override { return List(SQL); }
    // The query is listed like any other statement, and the null result tells the caller that
    // there is no data to read.
    std::unique_ptr<db::DataSet> GetSQLResult(const QString &SQL, const QVariantList &) override
    {
        List(SQL);
        return nullptr;
    }
    QString GetNewObjectName(const QString &, const QString &) override { return QString(); }

private:
    bool List(const QString &SQL)
    {
        // Blank text counts as done but adds no record, so Listed() equals the number of records
        // added to the log.
        if (SQL.trimmed().isEmpty())
            return true;
        // The header must be the first line of the record, since TakeDryRunResults recognizes
        // these steps by that line and the prepared state.
        FBase.SQLSaver().Add(QStringList{QLatin1String(Zemra_NotSentHeader), SQL}, db::srsPrepared);
        ++FListed;
        return true;
    }

    TZemra_SQLServer &FBase;
    int FListed = 0;
};

bool IsGroup(const TZemra_BaseItem *AItem) { return dynamic_cast<const TZemra_BaseItems *>(AItem); }

// A missing side is not skipped, so a row with only one object is judged by that object alone.
bool Skipped(const TZemra_BaseItem *AItem)
{
    return AItem && (AItem->Auxiliary_DoNotUpdate() || AItem->Auxiliary_DoInNewTran());
}

// A name inside a comment line: a line break would end the comment.
QString OneLine(QString AText)
{
    // Each break character becomes one space, so a CR LF pair leaves two.
    for (QChar &ch : AText)
        if (ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = u' ';
    return AText;
}

} // namespace

// Walks the rows of the viewer's table 0 and pairs the base object in column 0 with the one in
// ANewDatabase's column. Objects that have an update step of their own are counted by that step;
// other members, such as columns and keys, count only as drops, judged through their table's step.
// Only the row counts of rebuilt tables are asked of the server.
TZemra_DryRunSummary PlanDryRun(const viewer::TZemra_ViewerInfo &AViewer, TZemra_SQLServer &ABase,
                                TZemra_Database &ANewDatabase)
{
    TZemra_DryRunSummary r;
    const viewer::RowTable *t = AViewer.DataSets(0);
    int current = -1;
    for (int d = 0; d < AViewer.Databases().Count(); ++d)
        if (AViewer.Databases().Database(d) == &ANewDatabase)
            current = d;
    // Column 0 is the base, so the current database must be found at 1 or higher. Otherwise the
    // summary stays at its zero defaults.
    if (!t || current < 1)
        return r;
    for (int p = 0; p < t->rowCount(); ++p) {
        TZemra_BaseItem *b = Present(AViewer.ObjectAt(p, 0));
        TZemra_BaseItem *c = Present(AViewer.ObjectAt(p, current));
        const TZemra_BaseItem *any = c ? c : b;
        // Groups and scripts are not counted. Items flagged on either side as not to be updated,
        // or as done in a new transaction, are left out too.
        if (!any || IsGroup(any) || dynamic_cast<const TZemra_Script *>(any) || Skipped(b) || Skipped(c))
            continue;
        const QVariant v = AViewer.ValueAt(p, &ANewDatabase, viewer::iiEquality);
        // A row without an equality value is treated as not existing.
        const int state = v.isNull() ? e_NotExists : v.toInt();
        if (IsUpdateObject(*any)) {
            const UpdateStep step = StepOf(b, c);
            // A Change step alone is not enough: the viewer must also mark the row as not equal,
            // so equal objects with that step are not counted.
            if (step.Action == UpdateAction::Create)
                ++r.Created;
            else if (step.Action == UpdateAction::Change && state == e_IsNotEqual)
                ++r.Changed;
            else if (step.Action == UpdateAction::KeepBase && !step.Current)
                ++r.KeptBaseOnly;
            auto *bt = dynamic_cast<TZemra_Table *>(b);
            auto *ct = dynamic_cast<TZemra_Table *>(c);
            TZemra_Leakage leakage;
            // A table counts as rebuilt only when it is on both sides and its script has a change
            // part. This is separate from the Changed count, so one table can appear in both.
            if (bt && ct && StepChangeScript(step, leakage) && !leakage.Change.isEmpty()) {
                // Rows starts at -1 and keeps it when the count raises, returns no row or is null.
                // The table is added to the list in each case.
                TZemra_RebuiltTable rebuilt{bt->NameFullBracket(), -1};
                try {
                    const QVariantList n = ABase.GetSQLResult(QStringList{QStringLiteral("RowCnt")},
                                                              QLatin1String("SELECT RowCnt = COUNT_BIG(*) FROM ")
                                                                  + bt->NameFullBracket());
                    if (!n.isEmpty() && !n[0].isNull())
                        rebuilt.Rows = n[0].toLongLong();
                } catch (const std::exception &) {
                    // The count is for the reader; the rehearsal goes on without it.
                }
                r.Rebuilt.push_back(rebuilt);
            }
        } else if (state == e_DeletedFromBase && b && b->Table()) {
            // Gone for good only when the update changes the table.
            TZemra_Table *table = b->Table();
            // The member's fate depends on what happens to its table, so the table's step is
            // worked out first, against the table of the same name in ANewDatabase.
            const UpdateStep tableStep = StepOf(table, Namesake(&ANewDatabase, *table));
            auto *column = dynamic_cast<TZemra_Column *>(b);
            if (MemberStepOf(tableStep, b, nullptr, column && IsUserAddedColumn(column)).Action == UpdateAction::Drop)
                ++r.Dropped;
        }
    }
    return r;
}

// Resets only the fields it fills, so the counts from PlanDryRun stay and a second call does not
// add up twice. It reads the log from its first record, so whatever the log already held is
// examined as well.
void TakeDryRunResults(TZemra_DryRunSummary &ASummary, const db::TSQLSaver &ALog, bool AWouldCommit)
{
    ASummary.WouldCommit = AWouldCommit;
    ASummary.SkippedKeys.clear();
    ASummary.NotSent = 0;
    for (int i = 0; i < ALog.Count(); ++i) {
        const db::TSQLSaverRec *rec = ALog.Items(i);
        const QStringList lines = db::SplitLines(rec->CommandText());
        if (lines.isEmpty())
            continue;
        // Both conditions are needed: a prepared record without the header is not counted as a
        // step after the commit.
        if (rec->State() == db::srsPrepared && lines.first() == QLatin1String(Zemra_NotSentHeader))
            ++ASummary.NotSent;
        // A message block: its header, then the framed message and statement.
        else if (!rec->Error().isEmpty() && lines.size() > 1
                 && lines[1].startsWith(QLatin1String("/*")))
            ASummary.SkippedKeys << OneLine(rec->Error());
    }
}

// Every line goes through the lambda, which puts the comment mark in front. Table names are
// flattened here, while the skipped key messages were already flattened by TakeDryRunResults.
QString TZemra_DryRunSummary::Text() const
{
    const QString CRLF = QStringLiteral("\r\n");
    QString r = QLatin1String("-- Dry run: rolled back, nothing committed.") + CRLF;
    auto line = [&](const QString &AText) { r += QLatin1String("--   ") + AText + CRLF; };
    line(QStringLiteral("Objects created: %1").arg(Created));
    line(QStringLiteral("Objects changed: %1").arg(Changed));
    line(QStringLiteral("Objects dropped: %1 (columns, keys, indexes and constraints the source lacks)").arg(Dropped));
    line(QStringLiteral("Objects only the base has, kept: %1").arg(KeptBaseOnly));
    line(QStringLiteral("Tables rebuilt: %1").arg(Rebuilt.size()));
    // A table [dbo].[T] with Rows = 12 ends in "[dbo].[T]: 12 rows". An empty table shows "0
    // rows", and only a negative value reads as unknown.
    for (const TZemra_RebuiltTable &t : Rebuilt)
        line(QLatin1String("  ") + OneLine(t.Name) + QLatin1String(": ")
             + (t.Rows < 0 ? QStringLiteral("row count unknown") : QStringLiteral("%1 rows").arg(t.Rows)));
    line(QStringLiteral("Data checks that would skip a key: %1").arg(SkippedKeys.size()));
    for (const QString &s : SkippedKeys)
        line(QLatin1String("  ") + s);
    line(QStringLiteral("Steps after the commit, listed and not sent: %1").arg(NotSent));
    line(WouldCommit ? QStringLiteral("The update would have committed.")
                     : QStringLiteral("The update would have failed."));
    return r;
}

int ListOutOfTransactionSteps(TZemra_SQLServer &ABase, TZemra_Database &ANewDatabase, int AProcessedCount)
{
    TNotSentBase standIn(ABase);
    DoBeforeUpdateObjects(standIn, ANewDatabase, AProcessedCount, false);
    CreateOutOfTransactionObjects(standIn, ANewDatabase, AProcessedCount);
    DoAfterUpdateObjects(standIn, ANewDatabase, AProcessedCount, false);
    return standIn.Listed();
}

} // namespace zemra::update
