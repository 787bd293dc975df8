// The update: brings a base database to the schema of a current tree in one
// long transaction, phase by phase, and the routines its phases share:
// moving colliding objects out of the way under free names, the server
// function that proposes those names, and completing a table with its
// keys, indexes and constraints.
#pragma once

#include "model/script.h"

#include <QString>

#include <functional>
#include <unordered_set>

namespace zemra::model {
class TZemra_BaseItem;
class TZemra_Database;
class TZemra_SQLServer;
class TZemra_Table;
} // namespace zemra::model

namespace zemra::update {

// What the update asks of the window.
struct TZemra_UpdateCallbacks
{
    // Shows a message to the user (a message box in the window); unset: nothing is shown.
    std::function<void(const QString &AMessage)> ShowMessage;
};

inline const QString Zemra_ExclusiveOpenFailed =
    QStringLiteral("Can't open database Exclusively. Close other connections please.");

// A script that stopped at a command line other than an include: the
// rest of it was not sent.
inline const QString Zemra_ScriptStopped =
    QStringLiteral("A script stopped at a command line that is neither Include nor AddToSnapshot.");

// An error the update lets pass ended its transaction on the server.
inline const QString Zemra_TransactionEnded =
    QStringLiteral("The server ended the update's transaction after an error; nothing more is sent.");

// The phases of an update by their numbers. 0 to 13 run inside the
// transaction; 6 is the step of 5 that creates one member of a group and
// shares its text; 14 follows the commit.
enum class UpdatePhase : int {
    BeforeLoadDatabase = 0,
    BeforeAllAction = 1,
    AfterBeforeCreateScript = 2,
    DropNonBaseObjects = 3,
    RenameNotExistsObjects = 4,
    CreateNotExistsObjects = 5,
    CreateNotExistsMember = 6,
    RenameTablesWithDuplicatedNames = 7,
    AddObjectsOfNewDatabase = 8,
    CompleteTablesOfNewDatabase = 9,
    RestoreObjectsNotInNewDatabase = 10,
    AddForeignKeysOfNewDatabase = 11,
    RestoreForeignKeysNotInNewDatabase = 12,
    RunAfterCreateTypeScript = 13,
    OutOfTransaction = 14,
};

// The phase's text, as logged when a run fails in it.
QString UpdatePhaseText(UpdatePhase APhase);
// The same by phase number; empty outside 0 to 14.
QString UpdatePhaseText(int APart);

class TZemra_Updater
{
public:
    TZemra_Updater(model::TZemra_SQLServer &ABase, model::TZemra_Database &ANewDatabase,
                   TZemra_UpdateCallbacks ACallbacks = {});

    // Runs every phase and commits; true when all succeeded. A server error
    // rolls everything back, is logged with the phase it happened in and
    // reaches the caller.
    bool Update();

    // A rehearsal: where the run would commit it rolls back, and the steps
    // that follow the commit are listed in the log instead of sent. Update
    // then answers whether the run would have committed.
    void SetDryRun(bool AValue) { FDryRun = AValue; }
    bool DryRun() const { return FDryRun; }

    // --- Steps the phases use (public for their tests) ------------------
    // Moves a base item out of the way: a name that neither the server nor
    // the current tree uses, sp_rename, and the item takes the name. False
    // when the server gave no name or the rename failed.
    bool RenameItem(model::TZemra_BaseItem &AItem);
    // Renames the members of the base group AFI that differ from their
    // namesakes in the current group ATI, or that are missing there while
    // their name is used in the current tree.
    bool ChangeExistedNotEqualNames(model::TZemra_BaseItem &AFI, model::TZemra_BaseItem &ATI);
    // Creates the name-proposal function on the base; its name, or empty.
    QString Create_fnUpdater_GetNewName();
    // Drops it again when it was created.
    void Drop_fnUpdater_GetNewName();
    // A free name for AItem from the name-proposal function; AItem's own
    // name without one.
    QString ProposedName(const model::TZemra_BaseItem &AItem);
    // Creates ATable's keys, indexes and constraints (and the bindings of
    // its columns and defaults) on the base. Raises with the server's
    // message of the first member that failed.
    void DoAfterCreateForTable(model::TZemra_Table &ATable);

    // True when an item anywhere in ATree (below it) is named AName (ignoring case).
    static bool NameUsedIn(const model::TZemra_BaseItem &ATree, const QString &AName);
    // True when ATree holds a schema object of that schema and name (ignoring
    // case): a top-level item, or a table's primary key, check or default
    // constraint; AExcept does not count.
    static bool ObjectNameUsedIn(const model::TZemra_BaseItem &ATree, const QString &ASchema, const QString &AName,
                                 const model::TZemra_BaseItem *AExcept = nullptr);

    int J_Idx() const { return FJ_Idx; }
    int Part() const { return FPart; }
    const QString &Desc() const { return FDesc; }

private:
    // One phase of the run: false ends the run as failed.
    struct PhaseStep
    {
        UpdatePhase Phase;
        bool Counted; // advances the progress count
        bool (TZemra_Updater::*Run)();
    };
    static const PhaseStep kPhases[];

    void SetJTo(int AIdx, UpdatePhase APhase);
    bool Report(model::TZemra_BaseItem *AItem);
    bool Wrapped(const QString &ASQL);
    bool RunWithSettings(model::TZemra_BaseItem &AItem, const QString &ASQL, bool AFormA);
    bool RunPhases();

    // The phases, in the order of kPhases; each answers false to end the
    // run as failed.
    bool RunBeforeLoadScript();
    bool PrepareBeforeAllAction();
    bool CreateNameFunction();
    bool DropNonBaseObjects();
    bool RenameNotExistsObjects();
    bool CreateNotExistsObjects();
    bool RenameTablesWithDuplicatedNames();
    bool AddObjectsOfNewDatabase();
    bool CompleteTablesOfNewDatabase();
    bool RestoreObjectsNotInNewDatabase();
    bool AddForeignKeysOfNewDatabase();
    bool RestoreForeignKeysNotInNewDatabase();
    bool RunAfterCreateTypeScript();

    // After an error that the update lets pass: raises when the server has
    // ended the update's transaction with it, since what followed would
    // run, and stay, outside any transaction.
    void CheckTransactionAlive(const QString &AError);
    // Moves the default constraints of a base table out of the way whose
    // names the current tree gives to other objects.
    void RenameCollidingDefaults(model::TZemra_Table &ATable);
    void Finish(bool AResult, bool AFailed);

    model::TZemra_SQLServer &FBase;
    model::TZemra_Database &FNew;
    TZemra_UpdateCallbacks FCallbacks;
    int FJ_Idx = 0;
    int FPart = 0;
    QString FDesc;
    int FProcessedCount = 0;
    int FNewTempName_LastIndex = 0;
    bool FFunctionCreated = false;
    bool FResult = false;
    bool FDryRun = false;
    model::TTypeScripts FTypeScripts{};
    // Base items that phase 3 dropped: nothing renames them afterwards.
    std::unordered_set<const model::TZemra_BaseItem *> FDropped;
};

// TZemra_SQLServer.Update: the update of ABase to ANewDatabase.
bool Update(model::TZemra_SQLServer &ABase, model::TZemra_Database &ANewDatabase,
            TZemra_UpdateCallbacks ACallbacks = {});

} // namespace zemra::update
