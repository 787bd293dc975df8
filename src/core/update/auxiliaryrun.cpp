// Before- and after-update procedures and their wrapper.
#include "update/auxiliaryrun.h"

#include "update/progress.h"

#include "model/auxiliaryinfo.h"
#include "model/database.h"

#include "db/sqltext.h"


namespace zemra::update {

using namespace zemra::model;

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString ReplacedName(const QString &AText, const QString &AOld, const QString &ANew)
{
    // With an empty search text, replace() matches at every position and would scatter the new
    // name through the whole script, so a nameless procedure keeps its text.
    if (AOld.isEmpty())
        return AText;
    QString r = AText;
    return r.replace(AOld, ANew, Qt::CaseInsensitive);
}

// Inside the transaction the marked procedures wait for the run after the
// commit; after the commit only they run.
bool TakesPart(const TZemra_BaseItem &AProc, bool AInTran, bool AAlsoSkipDoNotUpdate)
{
    // The two phases split the procedures by one mark: a procedure marked for a new transaction
    // gives false here and true in the later call, so it runs once. One marked just as not to be
    // updated gives false in both phases when AAlsoSkipDoNotUpdate is set.
    if (AInTran)
        return !AProc.Auxiliary_DoInNewTran() && !(AAlsoSkipDoNotUpdate && AProc.Auxiliary_DoNotUpdate());
    return AProc.Auxiliary_DoInNewTran();
}

bool RunWrapped(TZemra_SQLServer &ABase, TZemra_BaseItem &AProc, bool AInTran)
{
    // When no free name comes back, the procedure's own name is used and the replacements in the
    // wrapper change nothing.
    const QString freeName = ABase.GetNewObjectName(AProc.Schema(), AProc.Name());
    return ABase.DoSQL(AuxiliaryWrapperSQL(AProc, freeName.isEmpty() ? AProc.Name() : freeName, AInTran));
}

} // namespace

QString AuxiliaryWrapperSQL(const TZemra_BaseItem &AProc, const QString &AFreeName, bool AInTran)
{
    const QString begin = AInTran ? QLatin1String("SAVE TRANSACTION ") + Zemra_AuxiliarySavePoint
                                  : QStringLiteral("Begin Tran");
    const QString rollback = AInTran ? QLatin1String("ROLLBACK TRANSACTION ") + Zemra_AuxiliarySavePoint
                                     : QStringLiteral("Rollback Tran");
    QString r;
    r += QLatin1String("SET NOCOUNT ON") + CRLF;
    r += begin + CRLF;
    r += QLatin1String("Go") + CRLF + CRLF;
    // CREATE PROCEDURE has to be the first statement of its batch, hence the Go before it. The
    // create text, the Exec and the drop text must all carry AFreeName, or the script would run or
    // drop a different procedure.
    r += ReplacedName(AProc.SQL_Create(), AProc.Name(), AFreeName) + CRLF;
    r += QLatin1String("Go") + CRLF + CRLF;
    r += QLatin1String("Exec ") + sql::BracketName(AProc.Schema()) + u'.' + sql::BracketName(AFreeName) + CRLF;
    r += ReplacedName(AProc.SQL_Drop(), AProc.Name(), AFreeName) + CRLF;
    r += rollback + CRLF;
    r += QLatin1String("Go") + CRLF + CRLF;
    return r;
}

bool DoBeforeUpdateObjects(TZemra_SQLServer &ABase, TZemra_Database &ANewDatabase, int AProcessedCount,
                           bool AInTran)
{
    for (TZemra_AuxiliaryInfo *info :
         ANewDatabase.AuxiliaryInfoList().GetItemsByType(TZemra_AuxiliaryKind::DoBeforeUpdate)) {
        TZemra_BaseItem *proc = info->DB_Item();
        // Progress is reported after this test, so skipped procedures are not shown.
        if (!proc || !TakesPart(*proc, AInTran, false))
            continue;
        ReportProgress(ABase, UpdatingTitle(ABase), proc, AProcessedCount);
        if (!RunWrapped(ABase, *proc, AInTran))
            return false;
    }
    return true;
}

bool DoAfterUpdateObjects(TZemra_SQLServer &ABase, TZemra_Database &ANewDatabase, int AProcessedCount,
                          bool AInTran)
{
    for (TZemra_AuxiliaryInfo *info :
         ANewDatabase.AuxiliaryInfoList().GetItemsByType(TZemra_AuxiliaryKind::DoAfterUpdate)) {
        TZemra_BaseItem *proc = info->DB_Item();
        if (!proc || !TakesPart(*proc, AInTran, true))
            continue;
        ReportProgress(ABase, UpdatingTitle(ABase), proc, AProcessedCount);
        auto *after = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(info);
        bool ok;
        // An info of another class, or one with no stored statements, falls back to running the
        // procedure itself.
        if (!after || after->Count() == 0) {
            ok = RunWrapped(ABase, *proc, AInTran);
        } else {
            // Stored statements run as one script without the wrapper, so no rollback is added and
            // their changes stay. If all of them are blank, DoSQL still gets the empty script and
            // its answer decides the result.
            QString script;
            for (int i = 0; i < after->Count(); ++i)
                if (!after->SQL(i).trimmed().isEmpty())
                    script += after->SQL(i) + CRLF;
            ok = ABase.DoSQL(script);
        }
        if (!ok)
            return false;
    }
    return true;
}

} // namespace zemra::update
