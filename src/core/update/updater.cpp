// The update driver: preparation, the phases inside the transaction, and
// the finish that commits or rolls back and then updates the objects that
// want a transaction of their own.
#include "update/updater.h"

#include "update/auxiliaryrun.h"
#include "update/auxiliarytables.h"
#include "update/changescript.h"
#include "update/datachecks.h"
#include "update/dryrun.h"
#include "update/outoftransaction.h"
#include "update/progress.h"
#include "update/relatedchecker.h"
#include "update/treeitems.h"
#include "update/updateplan.h"

#include "model/baseitems.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/indexes.h"
#include "model/script.h"
#include "model/table.h"
#include "model/textitems.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

#include "db/dberror.h"
#include "db/sqltext.h"

#include <exception>

namespace zemra::update {

using namespace zemra::model;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// More attempts than any database has objects of one name.
constexpr int kMaxRenameAttempts = 1000;

bool IsTextItem(const TZemra_BaseItem &AItem) { return dynamic_cast<const TZemra_TextBaseItem *>(&AItem); }

// Each flag switches on one test. The phases that complete tables and add foreign keys pass false
// for ADoNotUpdate, so that a marked object still gets back what the drop phase took from it.
bool Skipped(const TZemra_BaseItem &AItem, bool AAuxiliary, bool AInNewTran, bool ADoNotUpdate)
{
    return (AAuxiliary && AItem.IsAuxiliary()) || (AInNewTran && AItem.Auxiliary_DoInNewTran())
           || (ADoNotUpdate && AItem.Auxiliary_DoNotUpdate());
}

const char *OnOff(bool AValue) { return AValue ? "ON" : "OFF"; }

// The message of an error that a phase shows and goes past: the server's or
// the program's own; any other error ends the run.
const QString *PassedMessage(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const EZemra_Error *>(&AError))
        return &e->Message();
    if (const auto *e = dynamic_cast<const db::EDbError *>(&AError))
        return &e->Message();
    return nullptr;
}

} // namespace

QString UpdatePhaseText(UpdatePhase APhase)
{
    switch (APhase) {
    case UpdatePhase::BeforeLoadDatabase: return QStringLiteral("Before Load Database");
    case UpdatePhase::BeforeAllAction: return QStringLiteral("Before All Action");
    case UpdatePhase::AfterBeforeCreateScript: return QStringLiteral("After Before Create Script");
    case UpdatePhase::DropNonBaseObjects: return QStringLiteral("Drop all nonbase objects");
    case UpdatePhase::RenameNotExistsObjects: return QStringLiteral("Rename Not Exists Objects");
    case UpdatePhase::CreateNotExistsObjects:
    case UpdatePhase::CreateNotExistsMember: return QStringLiteral("Creating Not Exists objects");
    case UpdatePhase::RenameTablesWithDuplicatedNames:
        return QStringLiteral("Renaming Not Exists Tables With Duplicated Names");
    case UpdatePhase::AddObjectsOfNewDatabase: return QStringLiteral("Add Other Objects Of New Database(Updating Tables)");
    case UpdatePhase::CompleteTablesOfNewDatabase: return QStringLiteral("Add After Create Objects Of Tables Database");
    case UpdatePhase::RestoreObjectsNotInNewDatabase:
        return QStringLiteral("Add After Create Objects Of Not exists in new Database");
    case UpdatePhase::AddForeignKeysOfNewDatabase: return QStringLiteral("Add Foreign Keys Of New Database");
    case UpdatePhase::RestoreForeignKeysNotInNewDatabase:
        return QStringLiteral("Add Foreign Keys Of Not Exists Object In New Database");
    case UpdatePhase::RunAfterCreateTypeScript: return QStringLiteral("Run After Create Type Script");
    case UpdatePhase::OutOfTransaction: return QStringLiteral("Add Out of transaction In base");
    }
    return QString();
}

QString UpdatePhaseText(int APart)
{
    // The bounds are checked before the cast, which relies on these two being the lowest and
    // highest values of the enum; a phase added outside them would get an empty text.
    if (APart < int(UpdatePhase::BeforeLoadDatabase) || APart > int(UpdatePhase::OutOfTransaction))
        return QString();
    return UpdatePhaseText(UpdatePhase(APart));
}

// FBase is the tree of the database being changed, and statements go to the server through it;
// FNew is the reference tree. A run can alter the items of both, because new names are written
// back into them.
TZemra_Updater::TZemra_Updater(TZemra_SQLServer &ABase, TZemra_Database &ANewDatabase,
                               TZemra_UpdateCallbacks ACallbacks)
    : FBase(ABase), FNew(ANewDatabase), FCallbacks(std::move(ACallbacks))
{
}

// Searches at any depth, whatever the schema or kind, and placeholders count too. A base object
// can therefore be renamed because a nested item of the reference bears its name.
bool TZemra_Updater::NameUsedIn(const TZemra_BaseItem &ATree, const QString &AName)
{
    for (int i = 0; i < ATree.Count(); ++i) {
        const TZemra_BaseItem *c = ATree.Items(i);
        if (!c)
            continue;
        if (SameText(c->Name(), AName) || NameUsedIn(*c, AName))
            return true;
    }
    return false;
}

// Narrower than NameUsedIn: it compares the schema as well and looks at the top-level items and,
// for a table, at its primary key, defaults and checks. Columns and indexes are left out, because
// SQL Server needs their names to be unique only within the table. Placeholders and AExcept do not
// count.
bool TZemra_Updater::ObjectNameUsedIn(const TZemra_BaseItem &ATree, const QString &ASchema, const QString &AName,
                                      const TZemra_BaseItem *AExcept)
{
    auto same = [&](const TZemra_BaseItem *AItem) {
        return AItem && AItem != AExcept && !AItem->IsNull() && SameText(AItem->Name(), AName)
               && SameText(AItem->Schema(), ASchema);
    };
    for (int i = 0; i < ATree.Count(); ++i) {
        const TZemra_BaseItem *c = ATree.Items(i);
        if (same(c))
            return true;
        const auto *t = dynamic_cast<const TZemra_Table *>(c);
        if (!t)
            continue;
        if (same(t->PrimaryKey()))
            return true;
        for (const TZemra_BaseItem *group :
             {static_cast<const TZemra_BaseItem *>(t->ConstraintDefaults()),
              static_cast<const TZemra_BaseItem *>(t->ConstraintChecks())})
            for (int k = 0; group && k < group->Count(); ++k)
                if (same(group->Items(k)))
                    return true;
    }
    return false;
}

// Records where the run stands. Finish writes these three values to the log when the run fails, so
// a loop that calls this for each item lets the log give the item's index as well as the phase.
void TZemra_Updater::SetJTo(int AIdx, UpdatePhase APhase)
{
    FJ_Idx = AIdx;
    FPart = int(APhase);
    FDesc = UpdatePhaseText(APhase);
}

// True means that the user asked to stop. PrepareBeforeAllAction acts on it; the later phases call
// this for the display and ignore the answer.
bool TZemra_Updater::Report(TZemra_BaseItem *AItem) { return ReportProgress(FBase, UpdatingTitle(FBase), AItem, FProcessedCount); }

// Runs one script in a nested transaction. In SQL Server the inner COMMIT merely lowers
// @@TRANCOUNT, say from 2 to 1, so nothing is final before Finish commits the outer one. When the
// script stops, the inner BEGIN stays open; the callers then return false and the run is rolled
// back. Empty text counts as success.
bool TZemra_Updater::Wrapped(const QString &ASQL)
{
    if (ASQL.isEmpty())
        return true;
    FBase.DoSQL(QStringLiteral("BEGIN TRANSACTION"), QVariantList());
    if (!FBase.DoSQL(ASQL))
        return false;
    return FBase.DoSQL(QStringLiteral("COMMIT"), QVariantList());
}

// Form A runs each setting as one batch and sets ARITHABORT with the
// quoted-identifier setting; form B runs every step as a script.
bool TZemra_Updater::RunWithSettings(TZemra_BaseItem &AItem, const QString &ASQL, bool AFormA)
{
    // SQL Server stores QUOTED_IDENTIFIER and ANSI_NULLS with a procedure, view, function or
    // trigger when it is created, so both must be set to the item's values before its text runs.
    // An item of another kind gets just the transaction around its script.
    auto *t = dynamic_cast<TZemra_TextBaseItem *>(&AItem);
    bool ok = true;
    auto run = [&](const QString &s) {
        if (ok)
            ok = AFormA ? FBase.DoSQL(s, QVariantList()) : FBase.DoSQL(s);
    };
    run(QStringLiteral("Begin Transaction "));
    if (t) {
        run((AFormA ? QLatin1String(" SET ARITHABORT ON") + CRLF : QString()) + QLatin1String(" SET QUOTED_IDENTIFIER ")
            + QLatin1String(OnOff(t->QuotedIdentifier())));
        run(QLatin1String("SET ANSI_NULLS ") + QLatin1String(OnOff(t->AnsiNulls())));
    }
    if (ok && !FBase.DoSQL(ASQL))
        return false;
    if (t) {
        run(QLatin1String("SET QUOTED_IDENTIFIER ") + QLatin1String(OnOff(!t->QuotedIdentifier())));
        run(QLatin1String("SET ANSI_NULLS ") + QLatin1String(OnOff(!t->AnsiNulls())));
    }
    run(QStringLiteral("Commit Transaction"));
    return ok;
}

// --- Free names -----------------------------------------------------------

// One assignment per Select where one depends on the other: the server
// does not promise their order within one Select.
QString TZemra_Updater::Create_fnUpdater_GetNewName()
{
    // The batch first looks for a free name: if fnUpdater_GetNewName and fnUpdater_GetNewName_1
    // are taken, @Idx goes 0, 1, 2 and the function becomes fnUpdater_GetNewName_2. The function
    // searches the same way for the name it is given. Its quotes are doubled because its text is a
    // literal inside Exec, and @@Error is read straight after the Exec because the next statement
    // resets it.
    const QString batch =
        QStringLiteral(" Declare @FnName sysname, @Idx int") + CRLF
        + QStringLiteral(" Select @FnName = 'fnUpdater_GetNewName', @Idx = 0") + CRLF
        + QStringLiteral(" While Exists(Select * From dbo.sysobjects Where name = @FnName And uid = User_Id('dbo'))") + CRLF
        + QStringLiteral(" Begin") + CRLF + QStringLiteral("   Select @Idx = @Idx + 1") + CRLF
        + QStringLiteral("   Select @FnName = 'fnUpdater_GetNewName' + '_' + Cast(@Idx As varchar(20))") + CRLF
        + QStringLiteral(" End") + CRLF
        + QStringLiteral(" Exec('Create Function [dbo].[' + @FnName + '] (@Owner sysname, @Name sysname) Returns sysname"
                         " As Begin"
                         " Declare @Res sysname, @Idx int"
                         " Select @Res = @Name, @Idx = 0"
                         " While Exists(Select * From dbo.sysobjects Where name = @Res"
                         " And uid = (Select uid From dbo.sysusers Where name = @Owner))"
                         " Begin Select @Idx = @Idx + 1"
                         " Select @Res = @Name + ''_'' + Cast(@Idx As varchar(20)) End"
                         " Return @Res"
                         " End')")
        + CRLF + QStringLiteral(" Select Err = @@Error, Name = @FnName") + CRLF;
    const QVariantList v = FBase.GetSQLResult(QStringList{QStringLiteral("Err"), QStringLiteral("Name")}, batch);
    QString name;
    // The values come in the order of the field list: Err, then Name. An error, a null or a short
    // answer leaves the name empty, which makes CreateNameFunction end the run and
    // Drop_fnUpdater_GetNewName do nothing.
    if (v.size() == 2 && !v[0].isNull() && v[0].toInt() == 0 && !v[1].isNull())
        name = v[1].toString();
    FBase.SetfnUpdater_GetNewName_Name(name);
    FFunctionCreated = !name.isEmpty();
    return name;
}

void TZemra_Updater::Drop_fnUpdater_GetNewName()
{
    if (!FFunctionCreated)
        return;
    const QString name = QLatin1String("[dbo].") + sql::BracketName(FBase.fnUpdater_GetNewName_Name());
    FFunctionCreated = false;
    FBase.SetfnUpdater_GetNewName_Name(QString());
    FBase.DoSQL(QLatin1String("IF  EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'") + sql::InLiteral(name)
                + QLatin1String("') AND xtype in (N'FN', N'IF', N'TF'))") + CRLF + QLatin1String("  DROP FUNCTION ")
                + name + CRLF + QLatin1String("GO"));
}

// With DF_A taken and DF_A_1 free in the item's schema, the server function answers DF_A_1.
// Without the function, or with a null or empty answer, the item's own name comes back, so a
// caller sees by comparison whether to rename.
QString TZemra_Updater::ProposedName(const TZemra_BaseItem &AItem)
{
    const QString fn = FBase.fnUpdater_GetNewName_Name();
    if (fn.isEmpty())
        return AItem.Name();
    const QVariantList v = FBase.GetSQLResult(
        QStringList{QStringLiteral("Name")}, QLatin1String(" Select Name = [dbo].") + sql::BracketName(fn) + u'('
                                                 + sql::QuotedNLiteral(AItem.Schema()) + QLatin1String(", ")
                                                 + sql::QuotedNLiteral(AItem.Name()) + u')' + CRLF);
    return v.isEmpty() || v[0].isNull() || v[0].toString().isEmpty() ? AItem.Name() : v[0].toString();
}

bool TZemra_Updater::RenameItem(TZemra_BaseItem &AItem)
{
    // A name free on the server that the current tree does not use either.
    QString candidate = AItem.Name();
    // The server and the reference tree must both accept the name. If the server proposes DF_A_1
    // and the tree offers DF_A_2 instead, DF_A_2 becomes the next candidate for the server, until
    // the two agree. An empty proposal or 1000 rounds without agreement gives false, with nothing
    // renamed.
    QString newName;
    for (int attempt = 0; attempt < kMaxRenameAttempts && newName.isEmpty(); ++attempt) {
        const QString proposal = FBase.GetNewObjectName(AItem.Schema(), candidate);
        if (proposal.isEmpty())
            return false;
        const QString free = TZemra_BaseItem::GetNewTempName(&FNew, FNewTempName_LastIndex, proposal, true);
        if (free == proposal)
            newName = proposal;
        else
            candidate = free;
    }
    if (newName.isEmpty())
        return false;

    const bool isType = dynamic_cast<const TZemra_UserDefinedDataType *>(&AItem) != nullptr;
    try {
        FBase.DoSQL(QLatin1String("EXEC sp_rename N'") + sql::InLiteral(AItem.NameFullBracket()) + QLatin1String("', N'")
                        + sql::InLiteral(newName) + QLatin1String("', N'")
                        + (isType ? QLatin1String("userdatatype'") : QLatin1String("object'")),
                    QVariantList());
    } catch (const db::EDbError &) {
        return false;
    }

    // A bound default or rule names itself in its text before the first AS.
    if (dynamic_cast<const TZemra_Default *>(&AItem) || dynamic_cast<const TZemra_Rule *>(&AItem)) {
        const QString text = AItem.StoredSQL(TZemra_SQLField::Create);
        const qsizetype as = text.indexOf(QLatin1String("AS"), 0, Qt::CaseInsensitive);
        if (as >= 0) {
            // For the text CREATE DEFAULT D1 AS 1 and the new name D1_1, the head is the first 18
            // characters and becomes CREATE DEFAULT D1_1. The part from AS on is joined again
            // unchanged, so a value that equals the old name is not touched.
            QString head = text.left(as);
            head.replace(AItem.Name(), newName, Qt::CaseInsensitive);
            AItem.SetSQL_Create(head + text.mid(as));
        }
    }
    // The name is set last, as the replacement above searches for the old one. From now on
    // Namesake does not find the item under its former name, so CreateNotExistsObjects sees the
    // reference's object as missing and creates it.
    AItem.SetName(newName);
    return true;
}

// AFI is the base's item and ATI its namesake in the reference. An equal member stays; a different
// one must give up its name to the reference's version, so a failed rename ends the run. A member
// that the reference lacks is renamed when its name is used elsewhere in FNew, and a failure there
// is passed over.
bool TZemra_Updater::ChangeExistedNotEqualNames(TZemra_BaseItem &AFI, TZemra_BaseItem &ATI)
{
    for (TZemra_BaseItem *m : Members(&AFI)) {
        TZemra_BaseItem *found = Namesake(&ATI, *m);
        if (found) {
            if (!found->IsEqualTo(m) && !RenameItem(*m))
                return false;
        } else if (NameUsedIn(FNew, m->Name())) {
            RenameItem(*m);
        }
    }
    return true;
}

void TZemra_Updater::RenameCollidingDefaults(TZemra_Table &ATable)
{
    const auto *namesake = dynamic_cast<const TZemra_Table *>(Namesake(&FNew, ATable));
    for (TZemra_BaseItem *d : Members(ATable.ConstraintDefaults())) {
        // The same table keeping its constraint: no collision.
        const TZemra_BaseItem *group = namesake ? namesake->ConstraintDefaults() : nullptr;
        const TZemra_BaseItem *kept = group ? group->FindItem(d->Name(), d->Schema(), d->ItemType()) : nullptr;
        // Example: the base has DF_X on T1 and the reference has DF_X on T2 in the same schema.
        // Then kept is null and the name is in use, so T1's constraint is renamed before the
        // reference's one is created. With DF_X on T1 in both trees, kept is set and nothing
        // happens.
        if ((kept && !kept->IsNull()) || !ObjectNameUsedIn(FNew, d->Schema(), d->Name()))
            continue;
        RenameItem(*d);
    }
}

// --- Completing a table -----------------------------------------------------

void TZemra_Updater::DoAfterCreateForTable(TZemra_Table &ATable)
{
    // With ACreate false the text holds just the SQL_AfterCreate part, which is how columns and
    // defaults are handled. An empty body is returned before the SET lines are added, so a member
    // with nothing to do does not send settings alone.
    auto createSQL = [](const TZemra_BaseItem &M, bool ACreate) {
        const QString body = SQLMerge({ACreate ? M.SQL_Create() : QString(), M.SQL_AfterCreate()});
        if (body.isEmpty())
            return body;
        const bool isIndex = dynamic_cast<const TZemra_Index *>(&M) != nullptr;
        return SQLMerge({isIndex ? QStringLiteral(" SET ARITHABORT OFF") : QStringLiteral(" SET ARITHABORT ON"),
                         QStringLiteral(" SET QUOTED_IDENTIFIER ON"), QStringLiteral(" SET ANSI_NULLS ON"), body});
    };
    // False with the server's message when M could not be created.
    auto doForItem = [&](TZemra_BaseItem &M, bool ACreate, QString &oError) {
        // The free name is set before createSQL builds the text, so the statement is asked for
        // after the rename. Constraint names are unique per schema in SQL Server, so a name still
        // held by another object would make the creation fail.
        if (dynamic_cast<TZemra_Default *>(&M) || dynamic_cast<TZemra_Constraint *>(&M)) {
            const QString free = ProposedName(M);
            if (free != M.Name())
                M.SetName(free);
        }
        const QString sql = createSQL(M, ACreate);
        // A key or index that fails the uniqueness test is logged with its statement and counted
        // as done, so the other parts of the table still follow.
        if (auto *k = dynamic_cast<TZemra_BaseIndex *>(&M); k && !IsDataUnique(*k, FBase)) {
            FBase.SQLSaver().AddMessage(db::TSQLSaver::MessageBlock(Zemra_DuplicateKeyMessage, sql),
                                        Zemra_DuplicateKeyMessage);
            return true;
        }
        if (sql.isEmpty())
            return true;
        try {
            if (!FBase.DoSQL(sql)) {
                oError = Zemra_ScriptStopped;
                return false;
            }
        } catch (const db::EDbError &e) {
            // A message that begins with Warning counts as success, provided the transaction is
            // still open; otherwise CheckTransactionAlive throws.
            if (e.Message().startsWith(QLatin1String("Warning"), Qt::CaseInsensitive)) {
                CheckTransactionAlive(e.Message());
                return true;
            }
            oError = e.Message();
            return false;
        }
        return true;
    };

    struct PartOfTable
    {
        TZemra_BaseItem *Item;
        bool IsGroup;
        bool Create;
    };
    const PartOfTable parts[] = {{ATable.Columns(), true, false},
                                 {ATable.ConstraintDefaults(), true, false},
                                 {ATable.PrimaryKey(), false, true},
                                 {ATable.Indexs(), true, true},
                                 {ATable.ConstraintChecks(), true, true}};
    for (const PartOfTable &p : parts) {
        std::vector<TZemra_BaseItem *> members =
            p.IsGroup ? Members(p.Item) : (Present(p.Item) ? std::vector<TZemra_BaseItem *>{p.Item}
                                                           : std::vector<TZemra_BaseItem *>{});
        for (TZemra_BaseItem *m : members) {
            QString error;
            // The first failure leaves the rest of the table undone. CompleteTablesOfNewDatabase
            // shows the message and goes on with the next table; RestoreObjectsNotInNewDatabase
            // lets the error through, which ends the run with a rollback.
            if (!doForItem(*m, p.Create, error))
                throw EZemra_Error(error);
        }
    }
}

// --- The run ----------------------------------------------------------------

// The phases inside the transaction, in the order they run. Every phase
// but the first advances the progress count; the member step of phase 5
// and the phase after the commit have no entry of their own.
const TZemra_Updater::PhaseStep TZemra_Updater::kPhases[] = {
    {UpdatePhase::BeforeLoadDatabase, false, &TZemra_Updater::RunBeforeLoadScript},
    {UpdatePhase::BeforeAllAction, true, &TZemra_Updater::PrepareBeforeAllAction},
    {UpdatePhase::AfterBeforeCreateScript, true, &TZemra_Updater::CreateNameFunction},
    {UpdatePhase::DropNonBaseObjects, true, &TZemra_Updater::DropNonBaseObjects},
    {UpdatePhase::RenameNotExistsObjects, true, &TZemra_Updater::RenameNotExistsObjects},
    {UpdatePhase::CreateNotExistsObjects, true, &TZemra_Updater::CreateNotExistsObjects},
    {UpdatePhase::RenameTablesWithDuplicatedNames, true, &TZemra_Updater::RenameTablesWithDuplicatedNames},
    {UpdatePhase::AddObjectsOfNewDatabase, true, &TZemra_Updater::AddObjectsOfNewDatabase},
    {UpdatePhase::CompleteTablesOfNewDatabase, true, &TZemra_Updater::CompleteTablesOfNewDatabase},
    {UpdatePhase::RestoreObjectsNotInNewDatabase, true, &TZemra_Updater::RestoreObjectsNotInNewDatabase},
    {UpdatePhase::AddForeignKeysOfNewDatabase, true, &TZemra_Updater::AddForeignKeysOfNewDatabase},
    {UpdatePhase::RestoreForeignKeysNotInNewDatabase, true, &TZemra_Updater::RestoreForeignKeysNotInNewDatabase},
    {UpdatePhase::RunAfterCreateTypeScript, true, &TZemra_Updater::RunAfterCreateTypeScript},
};

// The position is set before a phase runs, so a phase that fails before setting its own index is
// still logged under its name. The first false ends the sequence, and Update passes it to Finish
// for the rollback.
bool TZemra_Updater::RunPhases()
{
    for (const PhaseStep &p : kPhases) {
        SetJTo(0, p.Phase);
        if (p.Counted)
            ++FProcessedCount;
        if (!(this->*p.Run)())
            return false;
    }
    return true;
}

bool TZemra_Updater::RunBeforeLoadScript()
{
    viewer::TZemra_ViewerInfo *viewer = FBase.ViewerInfo();
    if (!FBase.RunBeforeLoadScript() || !viewer || viewer->SQL_BeforeLoadDatabase.isEmpty())
        return true;
    TZemra_Script script;
    script.SetSQL_Create(viewer->SQL_BeforeLoadDatabase);
    script.SetParent(&FBase);
    return script.Run(&FBase, FProcessedCount);
}

bool TZemra_Updater::PrepareBeforeAllAction()
{
    // The only point where the user's stop is honoured: nothing is changed yet.
    if (Report(nullptr))
        return false;
    // The auxiliary table is made before the other work of this phase, and Finish reads the user
    // messages from it. FTypeScripts is filled from the reference here and used again by
    // RunAfterCreateTypeScript.
    AuxiliaryTable_Create(&FBase);
    FTypeScripts = TZemra_TypeScript::Scripts(&FNew);
    if (!DoBeforeUpdateObjects(FBase, FNew, FProcessedCount, true))
        return false;
    TZemra_TypeScript *s = FTypeScripts[sctBeforeCreate];
    return !s || s->Run(&FBase, FProcessedCount);
}

bool TZemra_Updater::CreateNameFunction()
{
    Report(nullptr);
    return !Create_fnUpdater_GetNewName().isEmpty();
}

bool TZemra_Updater::DropNonBaseObjects()
{
    // Goes from the last item to the first, so an object is dropped before those listed ahead of
    // it. The items stay in the tree, because later phases compare with them and restore from
    // their definitions.
    for (int i = FBase.Count() - 1; i >= 0; --i) {
        TZemra_BaseItem *item = Present(FBase.Items(i));
        if (!item)
            continue;
        SetJTo(i, UpdatePhase::DropNonBaseObjects);
        Report(item);
        // An item with a drop text that is not blank, tables excepted, is remembered in FDropped.
        // The rename phases use the set to leave out objects that are no longer on the server, and
        // the restore phase to see which object gave way to another of its name.
        const QString drop = item->SQL_DropForUpdate();
        if (!Wrapped(drop))
            return false;
        // A table loses only its keys and constraints here.
        if (!drop.trimmed().isEmpty() && !dynamic_cast<TZemra_Table *>(item))
            FDropped.insert(item);
    }
    return true;
}

bool TZemra_Updater::RenameNotExistsObjects()
{
    for (int i = 0; i < FBase.Count(); ++i) {
        TZemra_BaseItem *item = Present(FBase.Items(i));
        if (!item)
            continue;
        SetJTo(i, UpdatePhase::RenameNotExistsObjects);
        Report(item);
        if (!IsLeadingGroup(*item) && !dynamic_cast<TZemra_Constraint *>(item))
            continue;
        if (TZemra_BaseItem *cur = Namesake(&FNew, *item)) {
            if (!cur->IsEqualTo(item) && !ChangeExistedNotEqualNames(*item, *cur))
                return false;
        } else if (!FDropped.count(item) && NameUsedIn(FNew, item->Name())) {
            RenameItem(*item);
        }
    }
    return true;
}

bool TZemra_Updater::CreateNotExistsObjects()
{
    for (int i = 0; i < FNew.Count(); ++i) {
        TZemra_BaseItem *group = Present(FNew.Items(i));
        if (!group || !IsLeadingGroup(*group) || Skipped(*group, true, true, true))
            continue;
        SetJTo(i, UpdatePhase::CreateNotExistsObjects);
        Report(group);
        TZemra_BaseItem *baseGroup = Namesake(&FBase, *group);
        if (baseGroup && group->IsEqualTo(baseGroup))
            continue;
        for (TZemra_BaseItem *m : Members(group)) {
            // A member that differs between the trees shows up as Create here, because the
            // previous phase renamed the base's version and Namesake no longer finds it. Members
            // marked for their own transaction wait until after the commit.
            const UpdateStep step = StepOf(Namesake(baseGroup, *m), m);
            if (step.Action != UpdateAction::Create || step.OwnTransaction)
                continue;
            SetJTo(i, UpdatePhase::CreateNotExistsMember);
            if (!Wrapped(SQLMerge({m->SQL_Create(), m->SQL_AfterCreate()})))
                return false;
        }
    }
    return true;
}

bool TZemra_Updater::RenameTablesWithDuplicatedNames()
{
    for (int i = 0; i < FBase.Count(); ++i) {
        TZemra_BaseItem *item = Present(FBase.Items(i));
        if (!item)
            continue;
        SetJTo(i, UpdatePhase::RenameTablesWithDuplicatedNames);
        Report(item);
        // A view was dropped in phase 3: there is nothing left to rename.
        if ((dynamic_cast<TZemra_Table *>(item) || dynamic_cast<TZemra_View *>(item)) && !FDropped.count(item)
            && !Namesake(&FNew, *item) && NameUsedIn(FNew, item->Name()))
            RenameItem(*item);
        if (auto *t = dynamic_cast<TZemra_Table *>(item))
            RenameCollidingDefaults(*t);
    }
    return true;
}

bool TZemra_Updater::AddObjectsOfNewDatabase()
{
    for (int i = 0; i < FNew.Count(); ++i) {
        TZemra_BaseItem *item = Present(FNew.Items(i));
        if (!item || IsForeignKey(*item) || item->Auxiliary_DoInNewTran())
            continue;
        const UpdateStep step = StepOf(Namesake(&FBase, *item), item);
        // Marked in the reference and missing in the base: nothing to keep.
        if (step.Action == UpdateAction::Leave && step.DoNotUpdate())
            continue;
        SetJTo(i, UpdatePhase::AddObjectsOfNewDatabase);
        Report(item);
        // For a kept object this is the base's version, so the statement below puts back the
        // definition that the drop phase took. An auxiliary object that the base lacks has no
        // target and is passed over.
        TZemra_BaseItem *taken = step.Target();
        if (!taken)
            continue;
        QString sql;
        if (dynamic_cast<TZemra_Table *>(item)) {
            // A kept table is only completed again.
            if (step.Action == UpdateAction::KeepBase)
                continue;
            // The drop phase left the table itself on the server, so a changed one gets the script
            // from its base to its reference version instead of being created again.
            if (step.Action == UpdateAction::Change) {
                TZemra_Leakage l;
                if (!StepChangeScript(step, l))
                    continue;
                sql = l.Merged();
            } else {
                sql = item->SQL_Create();
            }
        } else {
            sql = taken->SQL_AddForUpdate();
        }
        if (sql.isEmpty())
            continue;
        if (!(IsTextItem(*taken) ? RunWithSettings(*taken, sql, true) : FBase.DoSQL(sql)))
            return false;
    }
    return true;
}

bool TZemra_Updater::CompleteTablesOfNewDatabase()
{
    for (int i = 0; i < FNew.Count(); ++i) {
        auto *t = dynamic_cast<TZemra_Table *>(Present(FNew.Items(i)));
        if (!t || Skipped(*t, true, true, false))
            continue;
        // A kept table gets its own keys, indexes and constraints back.
        auto *completed = dynamic_cast<TZemra_Table *>(StepOf(Namesake(&FBase, *t), t).Target());
        if (!completed)
            continue;
        SetJTo(i, UpdatePhase::CompleteTablesOfNewDatabase);
        Report(t);
        // A table that cannot be completed is shown to the user; the next one follows.
        try {
            DoAfterCreateForTable(*completed);
        } catch (const std::exception &e) {
            const QString *message = PassedMessage(e);
            if (!message)
                throw;
            if (FCallbacks.ShowMessage)
                FCallbacks.ShowMessage(*message);
            // The server may have ended the transaction because of the error. The next tables
            // would then be changed outside it, beyond the reach of the rollback, so the check
            // throws out of this handler and ends the run.
            CheckTransactionAlive(*message);
        }
    }
    return true;
}

bool TZemra_Updater::RestoreObjectsNotInNewDatabase()
{
    for (int i = 0; i < FBase.Count(); ++i) {
        TZemra_BaseItem *item = Present(FBase.Items(i));
        if (!item || item->Auxiliary_DoInNewTran() || IsForeignKey(*item))
            continue;
        SetJTo(i, UpdatePhase::RestoreObjectsNotInNewDatabase);
        Report(item);
        if (Namesake(&FNew, *item))
            continue;
        // The current tree gives its name to an object of another kind,
        // created in phase 8: this one gave way to it.
        if (FDropped.count(item) && ObjectNameUsedIn(FNew, item->Schema(), item->Name()))
            continue;
        // An object of the user's own that the reference does not know.
        if (auto *t = dynamic_cast<TZemra_Table *>(item)) {
            // The table itself was not dropped, so it only needs its parts completed. An error
            // here is not caught and ends the run.
            DoAfterCreateForTable(*t);
            continue;
        }
        const QString sql = item->SQL_AddForUpdate();
        if (sql.isEmpty())
            continue;
        if (!(IsTextItem(*item) ? RunWithSettings(*item, sql, false) : FBase.DoSQL(sql)))
            return false;
    }
    return true;
}

bool TZemra_Updater::AddForeignKeysOfNewDatabase()
{
    for (int i = 0; i < FNew.Count(); ++i) {
        auto *fk = dynamic_cast<TZemra_ForeignKey *>(Present(FNew.Items(i)));
        if (!fk || Skipped(*fk, true, true, false))
            continue;
        auto *taken = dynamic_cast<TZemra_ForeignKey *>(StepOf(Namesake(&FBase, *fk), fk).Target());
        if (!taken)
            continue;
        SetJTo(i, UpdatePhase::AddForeignKeysOfNewDatabase);
        Report(fk);
        // A key for which either check answers true is left out and the run goes on, whereas a
        // stopped statement below would end it.
        if (NotExistsRelatedsDB_Exists(*taken, FBase) || ErrorInExistingData(*taken, FBase))
            continue;
        if (!FBase.DoSQL(taken->SQL_AddForUpdate()))
            return false;
    }
    return true;
}

bool TZemra_Updater::RestoreForeignKeysNotInNewDatabase()
{
    for (int i = 0; i < FBase.Count(); ++i) {
        // A foreign key marked do-not-update was dropped too: it is restored.
        auto *fk = dynamic_cast<TZemra_ForeignKey *>(Present(FBase.Items(i)));
        if (!fk || Skipped(*fk, true, true, false) || Present(FNew.FindItem(fk->Name(), QString(), nullptr)))
            continue;
        SetJTo(i, UpdatePhase::RestoreForeignKeysNotInNewDatabase);
        Report(fk);
        if (NotExistsRelateds_Exists(*fk, FBase) || ErrorInExistingData(*fk, FBase))
            continue;
        if (!FBase.DoSQL(fk->SQL_AddForUpdate()))
            return false;
    }
    return true;
}

bool TZemra_Updater::RunAfterCreateTypeScript()
{
    Report(nullptr);
    // DoAfterUpdateObjects comes before the reference's after-create script, and a false from
    // either ends the run with a rollback of all the phases.
    if (!DoAfterUpdateObjects(FBase, FNew, FProcessedCount, true))
        return false;
    if (TZemra_TypeScript *s = FTypeScripts[sctAfterCreate])
        if (!s->Run(&FBase, FProcessedCount))
            return false;
    Report(nullptr);
    return true;
}

// Guards against a server error that rolled the whole transaction back. @@TRANCOUNT is then 0 and
// later statements would commit by themselves, so the run is stopped with the text of the error
// that led here.
void TZemra_Updater::CheckTransactionAlive(const QString &AError)
{
    // Only a clear 0 counts: an answer without the field leaves it open.
    const QVariantList v = FBase.GetSQLResult(QStringList{QStringLiteral("TranCount")},
                                              QStringLiteral("Select TranCount = @@TRANCOUNT"));
    if (!v.isEmpty() && !v[0].isNull() && v[0].toInt() == 0)
        throw EZemra_Error(Zemra_TransactionEnded + QLatin1String(" ") + AError);
}

// AFailed tells that the caller has already dealt with an error, so a failing rollback is not
// reported on top of it. The order matters: the helper procedures and function are removed before
// the commit, or they would stay in the user's database, and the messages are read while the
// transaction is open. A stored error is thrown at the very end, after the log is written and the
// connection closed.
void TZemra_Updater::Finish(bool AResult, bool AFailed)
{
    std::exception_ptr pending;
    // Cleaning up after a failure must not hide the failure or stop the rollback.
    auto step = [&](const std::function<void()> &AStep) {
        try {
            AStep();
        } catch (...) {
            // The first error while the result is still good turns it into a failure, which
            // replaces the commit below with a rollback, and is kept for the end. Later ones are
            // dropped, so the caller sees the first cause.
            if (AResult) {
                AResult = false;
                pending = std::current_exception();
            }
        }
    };
    step([&] { RemoveCreatedRelatedCheckers(FBase); });
    step([&] { Drop_fnUpdater_GetNewName(); });

    QStringList messages;
    if (AResult)
        step([&] {
            // When the table does not exist, the batch answers with an empty set that still has a
            // Value column, so no message is read. Otherwise the messages come in the order of
            // their Id.
            const QString table = GetAuxiliaryTable_Name();
            const std::unique_ptr<db::DataSet> ds = FBase.GetSQLResult(
                QLatin1String(" if Exists(Select * From tempdb.dbo.sysobjects where Name = '") + table
                + QLatin1String("')") + CRLF + QLatin1String("   Select * From ") + table
                + QLatin1String(" Where [IsUser] = 1 And [Type] = 'Message' Order By [Id]")
                + QLatin1String(" else Select Value = NULL Where 1 = 2") + CRLF);
            const int f = ds ? ds->FindField(QStringLiteral("Value")) : -1;
            if (f >= 0)
                for (ds->First(); !ds->Eof(); ds->Next())
                    messages << ds->Value(f).toString();
        });

    db::Connection &c = FBase.Connection();
    if (c.InTransaction()) {
        if (AResult && !FDryRun)
            step([&] { c.CommitTrans(); });
        // InTransaction is asked again because the commit may have just ended the transaction. A
        // failed commit has set AResult to false and so leads here; a dry run comes here with
        // AResult still true, so its changes are undone and it still reports success.
        if ((!AResult || FDryRun) && c.InTransaction())
            try {
                c.RollbackTrans();
            } catch (...) {
                if (!pending && !AFailed)
                    pending = std::current_exception();
            }
    }
    if (!AResult || FDryRun) {
        // The rollback took back the checkers the run made, also those
        // whose drop failed above; a later run makes them again.
        TZemra_RelatedChecker &checkers = RelatedCheckerOf(FBase);
        for (int i = 0; i < checkers.Count(); ++i)
            checkers.Items(i)->SetCreated(false);
    }

    if (AResult) {
        // After the commit: an error here leaves the committed changes.
        SetJTo(0, UpdatePhase::OutOfTransaction);
        // An error from here on does not change AResult: the phases are committed, so FResult
        // becomes true although the stored error is thrown. A plain false from one of the three
        // calls is turned into an error with the phase's text, as the caller would otherwise not
        // learn of it.
        try {
            if (FDryRun)
                ListOutOfTransactionSteps(FBase, FNew, FProcessedCount);
            else if (!DoBeforeUpdateObjects(FBase, FNew, FProcessedCount, false)
                || !CreateOutOfTransactionObjects(FBase, FNew, FProcessedCount)
                || !DoAfterUpdateObjects(FBase, FNew, FProcessedCount, false))
                throw EZemra_Error(UpdatePhaseText(UpdatePhase::OutOfTransaction) + QLatin1String(": ") + Zemra_ScriptStopped);
        } catch (...) {
            pending = std::current_exception();
        }
    }

    db::TSQLSaver &log = FBase.SQLSaver();
    if (!messages.isEmpty())
        log.Items(log.Add(QStringLiteral("-- User Message ..."), db::srsNone))->SetError(messages.join(CRLF));
    // A phase that stopped at index 12 is logged as J_Idx = 12 with the phase's number as Part,
    // followed by its text.
    if (!AResult)
        log.Items(log.Add(QStringLiteral("-- Programmer Message ..."), db::srsNone))
            ->SetError(QStringLiteral("(J_Idx = %1)And(Part = %2) %3").arg(FJ_Idx).arg(FPart).arg(FDesc));

    if (viewer::TZemra_ViewerInfo *v = FBase.ViewerInfo(); v && v->On_After)
        v->On_After();
    FBase.CloseConnection();
    // The item's later work (a reload, another command) opens it as usual.
    c.SetExclusive(false);
    c.SetIsolation(db::IsolationLevel::Unspecified);
    c.SetConnectionTimeout(0);
    c.SetCommandTimeout(0);
    FResult = AResult;
    if (pending)
        std::rethrow_exception(pending);
}

bool TZemra_Updater::Update()
{
    SetJTo(0, UpdatePhase::BeforeLoadDatabase);
    if (viewer::TZemra_ViewerInfo *v = FBase.ViewerInfo(); v && v->On_Before)
        v->On_Before();
    FBase.SQLSaver().Clear();
    // The connection is closed before it is configured, so that exclusive access, isolation and
    // timeouts apply to the one opened below. Finish sets these back.
    FBase.CloseConnection();
    db::Connection &c = FBase.Connection();
    c.SetIsolation(db::IsolationLevel::Serializable);
    c.SetExclusive(true);
    c.SetConnectionTimeout(db::Connection::kLongTimeout);
    c.SetCommandTimeout(db::Connection::kLongTimeout);
    c.SetKeepConnection(true);
    FBase.InstallWillExecute();
    try {
        c.Open();
        c.BeginTrans();
    } catch (const std::exception &) {
        // A refused open and a failed BeginTrans both end here: the user sees the message and the
        // caller gets false, not an exception. Finish still runs, because it puts the connection
        // settings back and calls On_After.
        if (FCallbacks.ShowMessage)
            FCallbacks.ShowMessage(Zemra_ExclusiveOpenFailed);
        Finish(false, true);
        return false;
    }

    bool result = false;
    try {
        result = RunPhases();
    } catch (...) {
        // With these arguments Finish rolls back and stores no error of its own, so the throw
        // below passes on the original one.
        Finish(false, true);
        throw;
    }
    Finish(result, false);
    return FResult;
}

bool Update(TZemra_SQLServer &ABase, TZemra_Database &ANewDatabase, TZemra_UpdateCallbacks ACallbacks)
{
    return TZemra_Updater(ABase, ANewDatabase, std::move(ACallbacks)).Update();
}

} // namespace zemra::update
