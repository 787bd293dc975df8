// TZemra_ViewerInfo: the model behind the object grid. One master table
// holds a row per object of every loaded tree (objects that several
// databases share occupy one row); each database adds its own group of
// fields. Table i > 0 is a clone of the master restricted to level i + 1.
#pragma once

#include "model/baseitem.h"
#include "viewer/rowtable.h"
#include "viewer/viewerfields.h"
#include "viewer/viewerindex.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zemra::model {
class TZemra_Database;
}

namespace zemra::viewer {

class ItemRowWriter;

// The loaded databases in viewer order; owns them.
class TViewerInfo_Databases
{
public:
    TViewerInfo_Databases();
    ~TViewerInfo_Databases();

    // Appends and answers the position; -1 for an empty argument or when
    // all eleven positions are taken (the database then stays with the caller).
    int AddDatabase(std::unique_ptr<model::TZemra_Database> &&ADatabase);
    // Takes the database out; later databases move down one position.
    std::unique_ptr<model::TZemra_Database> Remove(int AIndex);
    int Count() const { return int(FDatabases.size()); }
    QString PreFix(int AIndex) const;
    model::TZemra_Database *Database(int AIndex) const;

private:
    std::vector<QString> FPreFix;
    std::vector<std::unique_ptr<model::TZemra_Database>> FDatabases;
};

struct TZemra_DataSetInfo
{
    RowTable *DataSet = nullptr;
    // The viewer created the table and owns it (through Owned).
    bool IsInternal = false;
    std::unique_ptr<RowTable> Owned;
};

class TZemra_ViewerInfo
{
public:
    using TEvent = std::function<void()>;
    // Asked before an existing file is replaced; unset answers No.
    using TConfirm = std::function<bool(const QString &AQuestion)>;

    TZemra_ViewerInfo();
    virtual ~TZemra_ViewerInfo();
    TZemra_ViewerInfo(const TZemra_ViewerInfo &) = delete;
    TZemra_ViewerInfo &operator=(const TZemra_ViewerInfo &) = delete;

    // --- Databases -------------------------------------------------------
    // Appends the database (its position becomes its ViewerIndex), defines
    // its fields in table 0 and opens table 0. -1 when refused.
    int AddDatabase(std::unique_ptr<model::TZemra_Database> &&ADatabase);
    // Takes a database out of the viewer; its row fields are left empty of
    // object references, so that no row points at it any more.
    std::unique_ptr<model::TZemra_Database> RemoveDatabase(int AIndex);
    TViewerInfo_Databases &Databases() { return FDatabases; }
    // The first database: the one scripts are written for. Every shown
    // database reaches it through its base-database link.
    model::TZemra_Database *BaseDatabase() const { return FDatabases.Database(0); }
    const TViewerInfo_Databases &Databases() const { return FDatabases; }
    TViewerInfoIndex &Index() { return FIndex; }

    // --- Loading ----------------------------------------------------------
    // Rebuilds table 0 from the base database; false when stopped.
    virtual bool ReLoadBaseDatabase();
    // Adds the rows of a current database and its equality states; false
    // when stopped.
    bool LoadDatabase(model::TZemra_Database *ADatabase);
    // Adds the rows of the items and their subtrees; true when every item
    // got a row.
    bool LoadItemsToDatabase(model::TZemra_Database *ADatabase, const model::TZemra_BaseItemArray &AItemArray);

    // --- Values -----------------------------------------------------------
    // The field of ADatabase in the current row of ADataSet (table 0 when null).
    virtual QVariant GetValueOf(const model::TZemra_Database *ADatabase, int AIndex, RowTable *ADataSet = nullptr) const;
    // Writes it; the table must be editing or inserting.
    virtual bool SetValueOf(const model::TZemra_Database *ADatabase, int AIndex, const QVariant &AValue,
                            RowTable *ADataSet = nullptr);
    // The same by row position, without a cursor.
    QVariant ValueAt(int ARowPos, const model::TZemra_Database *ADatabase, int AIndex) const;
    // The item a database has in a row of table 0; null when none.
    model::TZemra_BaseItem *ObjectAt(int ARowPos, int ADatabaseIndex) const;
    static QVariant ObjectValue(const model::TZemra_BaseItem *AItem);
    static model::TZemra_BaseItem *ObjectFromValue(const QVariant &AValue);

    // The field index in the tables: fixed fields as given, per-database
    // fields from the database's record; -1 when unknown.
    int RedirectField(int ADatabaseIndex, int AFieldIndex) const;
    QString RedirectFieldName(int ADatabaseIndex, int AFieldIndex) const;
    RowTable *RedirectDataSet(RowTable *ADataSet) const { return ADataSet ? ADataSet : DataSets(0); }
    static bool IsFixedField(int AIndex) { return viewer::IsFixedField(AIndex); }
    static bool IsFixedField(const QString &AFieldName) { return viewer::IsFixedField(AFieldName); }

    // --- Tables -----------------------------------------------------------
    // "0 = 1" (nothing shown) or "Level = " + (i + 1) on every table i.
    void ChangeFiltersTo(bool ANoData);
    void ReCloneDataset();
    // As many tables as the base's LastLevel (at least one).
    void BalanceDataSets();
    RowTable *DataSets(int AIndex) const;
    // A table supplied by the window; the viewer does not own it.
    void SetDataSets(int AIndex, RowTable *ADataSet);
    int DataSetsCount() const { return int(FDataSets.size()); }
    void DisableAllControls();
    void EnableAllControls();

    // Defines ADatabase's fields in ADataSet (see the .cpp).
    void SetDefinitionTo(model::TZemra_Database *ADatabase, RowTable *ADataSet);

    // --- Fixed field names ------------------------------------------------
    QString IdFieldName = QStringLiteral("Id");
    QString ParentFieldName = QStringLiteral("Parent");
    QString RowChildCountFieldName = QStringLiteral("RowChildCount");
    QString ObjectTypeFieldName = QStringLiteral("Type");
    QString ObjectLevelFieldName = QStringLiteral("Level");
    QString ObjectNameFieldName = QStringLiteral("Name");
    QString ObjectOwnerFieldName = QStringLiteral("Owner");

    // --- Progress ---------------------------------------------------------
    TEvent On_Before;
    TEvent On_After;
    // A true answer asks to stop.
    model::TZemra_FetchMembers_BetweenProcessEvent On_BetweenProcess;
    void Process_Terminate() { FProcess_Terminated = true; }
    bool Process_Terminated() const { return FProcess_Terminated; }
    int ProcessedCount() const { return FProcessedCount; }

    // --- Before-load script -----------------------------------------------
    QString SQL_BeforeLoadDatabase;
    static QString BeforeLoadDatabaseFileName(const QString &ADefaultPath);
    // Clears the script, then reads the file when it exists (by byte-order
    // mark, else the locale's code page). False when it exists but cannot be read.
    bool SQL_BeforeLoadDatabase_Load(const QString &ADefaultPath);
    // Writes UTF-16LE with a byte-order mark. An existing file is replaced
    // only after a Yes to OnConfirmOverwrite. False on No or any failure.
    bool SQL_BeforeLoadDatabase_Save(const QString &ADefaultPath);
    TConfirm OnConfirmOverwrite;

private:
    friend class TViewerInfoIndex;
    bool DoBetweenProcess(const QString &ATitle, model::TZemra_BaseItem *ASender, const QStringList &ANames);
    // DoBetweenProcess for an object below ADatabase, titled "Loading " and
    // the database's name when AWithTitle.
    bool ItemProcessed(model::TZemra_Database *ADatabase, model::TZemra_BaseItem *AItem, bool AWithTitle);
    void LogTruncated(model::TZemra_Database *ADatabase);
    bool WalkBase(ItemRowWriter &AWriter, model::TZemra_BaseItem *AItem, int AParentId);
    bool WalkCurrent(ItemRowWriter &AWriter, model::TZemra_BaseItem *AItem, bool AWithStop);
    void MarkDeleted(model::TZemra_Database *ADatabase);
    // Answers the number of the base's items.
    int ResetRowIds();
    void SetUpTable0();
    void SetTableFilter(int AIndex, bool ANoData);

    TViewerInfoIndex FIndex;
    TViewerInfo_Databases FDatabases;
    std::vector<TZemra_DataSetInfo> FDataSets;
    bool FProcess_Terminated = false;
    int FProcessedCount = 0;
    // The table whose lookup key is set.
    RowTable *FKeyedTable = nullptr;
};

// The item's database (through its viewer record); null without one.
model::TZemra_Database *DatabaseOf(const model::TZemra_BaseItem *AItem);
// The viewer of an item's database; null without one.
TZemra_ViewerInfo *ViewerInfoOf(const model::TZemra_BaseItem *AItem);

} // namespace zemra::viewer
