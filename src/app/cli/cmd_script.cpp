// zemra-cli script: the change script from the base to a current tree,
// object by object in the order the update handles them.
#include "commands.h"
#include "dropatexit.h"
#include "output.h"
#include "sources.h"

#include "db/dberror.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/database.h"
#include "model/equality.h"
#include "model/table.h"
#include "update/changescript.h"
#include "update/treeitems.h"
#include "update/updateplan.h"
#include "viewer/viewerinfo.h"

#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

namespace zemra::cli {

namespace {

using namespace zemra::model;
using namespace zemra::viewer;

// Loads two sources into a viewer, walks the update steps between them and collects one block per
// differing object: a comment line, the script and a closing Go. StateOf decides whether a step is
// shown, StepChangeScript supplies the SQL, and the remaining helpers word the comment. The text
// is built in memory and written once at the end, so a step that throws leaves no partial output.
const QString CRLF = QStringLiteral("\r\n");

// The first line: what the output is and what it is not.
const QString kReviewOnly = QStringLiteral(
    "-- Change scripts for review, object by object: not a runnable deployment (the keys and indexes of rebuilt "
    "tables and the dropped foreign keys are the update's work); use zemra-cli update to bring a database to the "
    "reference.");

int fail(const QString &message)
{
    QTextStream(stderr) << "zemra-cli script: " << message << Qt::endl;
    return ExitFailure;
}

// The equality state of the current database in the object's row.
int StateOf(const TZemra_ViewerInfo &AViewer, const TZemra_Database &ACurrent, const update::UpdateStep &AStep)
{
    const RowTable *t = AViewer.DataSets(0);
    // At least one side of a step must be set: the current item is preferred, and the base item
    // stands in for an object that exists only there.
    const TZemra_BaseItem *own = AStep.Current ? AStep.Current : AStep.Base;
    const int pos = t && own->DsId() > 0 ? t->positionOfId(own->DsId()) : -1;
    if (pos >= 0) {
        const QVariant v = AViewer.ValueAt(pos, &ACurrent, iiEquality);
        if (!v.isNull())
            return v.toInt();
    }
    // Reached when the object has no row or its row has no state for this database. The sides
    // present then decide, and only a step with both sides costs a comparison.
    if (!AStep.Current)
        return e_DeletedFromBase;
    if (!AStep.Base)
        return e_AddedToBase;
    return AStep.Current->IsEqualTo(AStep.Base) ? e_Equal : e_IsNotEqual;
}

// The base-only columns of a rebuilt table that the new table leaves out.
QStringList DroppedFactoryColumns(const update::UpdateStep &ATable, const TZemra_Table &B, const TZemra_Table &T)
{
    QStringList r;
    for (TZemra_BaseItem *i : update::Members(B.Columns())) {
        auto *c = dynamic_cast<TZemra_Column *>(i);
        // Three conditions must hold: the member is a column, the new table has no column matching
        // it, and its own step is a Drop. A missing column whose step is another action is
        // therefore not listed.
        if (c && !update::Namesake(T.Columns(), *c)
            && update::MemberStepOf(ATable, c, nullptr, update::IsUserAddedColumn(c)).Action
                   == update::UpdateAction::Drop)
            r << c->Name();
    }
    return r;
}

// A line break inside a name would end the comment and turn the rest of
// the name into SQL.
QString OneLine(QString AText)
{
    // Each break becomes one blank, so a CR LF pair leaves two. AText is a copy, and the caller's
    // string keeps its breaks.
    for (QChar &ch : AText)
        if (ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = u' ';
    return AText;
}

QString TypeName(const TZemra_BaseItem &AItem)
{
    // TZemra_Table becomes Table; a class name without the prefix is returned whole.
    QString cls = AItem.ClassName();
    if (cls.startsWith(QLatin1String("TZemra_")))
        cls = cls.mid(7);
    return cls;
}

} // namespace

int cmdScript(const QStringList &args)
{
    const Command &self = *findCommand(QStringLiteral("script"));
    QList<Source> sources;
    if (QString error; !TakeSources(args, sources, error))
        return usageError(self, error);
    if (sources.size() != 2)
        return usageError(self);

    auto viewerOwned = std::make_unique<TZemra_ViewerInfo>();
    const auto drop = qScopeGuard([&] { DropAtExit(std::move(viewerOwned)); });
    TZemra_ViewerInfo &viewer = *viewerOwned;
    QList<TZemra_Database *> dbs;
    // An empty string means success; dbs is indexed only after that check.
    if (const QString error = LoadIntoViewer(viewer, sources, &dbs); !error.isEmpty())
        return fail(error);
    TZemra_Database &B = *dbs[0];
    TZemra_Database &C = *dbs[1];

    QString out = kReviewOnly + CRLF;
    try {
        for (const update::UpdateStep &step : update::UpdateSteps(B, C)) {
            const int state = StateOf(viewer, C, step);
            if (state == e_Equal || state == e_NotExists)
                continue;
            // An object deleted from the base has no current side, so its name and type are taken
            // from the base.
            const TZemra_BaseItem &item = step.Current ? *step.Current : *step.Base;
            update::TZemra_Leakage leakage;
            const bool differs = update::StepChangeScript(step, leakage);
            const QString script = differs ? leakage.Merged() : QString();

            QString comment = QLatin1String("-- ") + TypeName(item) + u' ' + item.NameFull() + QLatin1String(": ")
                              + Zemra_EqualityDesc(state);
            auto *bt = dynamic_cast<TZemra_Table *>(step.Base);
            auto *ct = dynamic_cast<TZemra_Table *>(step.Current);
            if (step.Action == update::UpdateAction::Change && bt && ct) {
                // Dropped columns are looked up only when there is a change script, as without one
                // the comment must not speak of a rebuild.
                const QStringList dropped = leakage.Change.isEmpty() ? QStringList() : DroppedFactoryColumns(step, *bt, *ct);
                if (!dropped.isEmpty())
                    comment += QLatin1String("; rebuilt without the base-only factory column")
                               + (dropped.size() > 1 ? QLatin1String("s ") : QLatin1String(" "))
                               + dropped.join(QLatin1String(", "))
                               + QLatin1String(", whose data goes with the old table");
                // The state says the tables differ while the script step found nothing to change,
                // so the comment explains why the block holds no SQL.
                if (!differs)
                    comment += QLatin1String("; its columns are equal: the update re-creates its keys, indexes and "
                                             "constraints");
            }
            // This test comes first: a KeepBase step that also has DoNotUpdate set is described as
            // not applied, not as kept.
            if (step.Action == update::UpdateAction::Leave || step.DoNotUpdate())
                comment += QLatin1String("; not applied by the update");
            else if (step.Action == update::UpdateAction::KeepBase)
                comment += QLatin1String("; kept by the update");
            // OneLine runs on the finished comment, so the object's name and the joined column
            // names are covered alike.
            out += update::SQLMerge({OneLine(comment), script, QStringLiteral("Go")}) + CRLF;
        }
    } catch (const std::exception &e) {
        return fail(db::ErrorText(e));
    }

    QString error;
    if (!WriteOut(out.toUtf8(), error))
        return fail(QLatin1String("cannot write the output: ") + error);
    return ExitOk;
}

} // namespace zemra::cli
