// The viewer: its database list, its tables and their fields, the walks that
// fill the master table, and the before-load script file.
#include "viewer/viewerinfo.h"

#include "model/database.h"
#include "model/equality.h"
#include "viewer/itemrows.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace zemra::viewer {

using namespace zemra::model;

// Holds the loaded databases side by side and fills the row tables that show their objects. Each
// added database gets a position and a group of fields in table 0, and the field indexes kept with
// the database lead from a viewer field to its own column. A base load empties table 0 and writes
// its rows afresh; loading another database then works on the rows already there and marks what
// that database lacks. The further tables are clones over the same rows, one per level, so they
// are set up again after a load. Controls stay disabled during a walk, and the between-process
// handler can stop it.
TZemra_Database *DatabaseOf(const TZemra_BaseItem *AItem)
{
    if (!AItem)
        return nullptr;
    // The shared viewer record names the database without a walk up the tree.
    if (const TZemra_BaseItemDBInfos *info = AItem->DbInfo(); info && info->FDatabase)
        return info->FDatabase;
    return AItem->DataBase();
}

TZemra_ViewerInfo *ViewerInfoOf(const TZemra_BaseItem *AItem)
{
    const TZemra_Database *db = DatabaseOf(AItem);
    return db ? db->ViewerInfo() : nullptr;
}

// --- Database list -------------------------------------------------------------

TViewerInfo_Databases::TViewerInfo_Databases()
{
    for (int i = 0; i <= ViewerInfo_MaxDatabaseCount; ++i)
        FPreFix.push_back(ViewerPreFix(i));
}

TViewerInfo_Databases::~TViewerInfo_Databases() = default;

int TViewerInfo_Databases::AddDatabase(std::unique_ptr<TZemra_Database> &&ADatabase)
{
    // The test is made before the new entry is added, so a list of 10 still takes one more, at
    // position 10, and a list of 11 refuses. A refused database is not moved from and stays with
    // the caller.
    if (!ADatabase || Count() > ViewerInfo_MaxDatabaseCount)
        return -1;
    FDatabases.push_back(std::move(ADatabase));
    return Count() - 1;
}

std::unique_ptr<TZemra_Database> TViewerInfo_Databases::Remove(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    auto r = std::move(FDatabases[size_t(AIndex)]);
    // Later databases move down one place here; their own viewer index is corrected by
    // TZemra_ViewerInfo::RemoveDatabase().
    FDatabases.erase(FDatabases.begin() + AIndex);
    return r;
}

QString TViewerInfo_Databases::PreFix(int AIndex) const
{
    // Answers for each position up to the maximum, whether or not a database is loaded there.
    return AIndex >= 0 && AIndex < int(FPreFix.size()) ? FPreFix[size_t(AIndex)] : QString();
}

TZemra_Database *TViewerInfo_Databases::Database(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FDatabases[size_t(AIndex)].get() : nullptr;
}

// --- Viewer ------------------------------------------------------------------

static std::unique_ptr<RowTable> NewTable(int AIndex)
{
    // Table names count from 1: index 0 becomes ViewerTable1.
    return std::make_unique<RowTable>(QStringLiteral("ViewerTable%1").arg(AIndex + 1));
}

TZemra_ViewerInfo::TZemra_ViewerInfo()
{
    // Table 0 exists from the start, so that the first database added has a table to define its
    // fields in.
    TZemra_DataSetInfo info;
    info.Owned = NewTable(0);
    info.DataSet = info.Owned.get();
    info.IsInternal = true;
    FDataSets.push_back(std::move(info));
}

TZemra_ViewerInfo::~TZemra_ViewerInfo()
{
    // The tables first, then the databases (members are destroyed in reverse
    // order, but clones must not outlive the rows they point into).
    FDataSets.clear();
    for (int i = 0; i < FDatabases.Count(); ++i) {
        // The databases still hold this viewer and a base link that captures it; both are dropped
        // while the databases are alive.
        FDatabases.Database(i)->SetViewerInfo(nullptr);
        FDatabases.Database(i)->SetBaseDatabaseLink(nullptr);
    }
}

int TZemra_ViewerInfo::AddDatabase(std::unique_ptr<TZemra_Database> &&ADatabase)
{
    // The raw pointer is taken before the move, because ADatabase is empty once the list has
    // accepted it.
    TZemra_Database *db = ADatabase.get();
    const int pos = FDatabases.AddDatabase(std::move(ADatabase));
    if (pos < 0)
        return -1;
    // The position has to be set before SetDefinitionTo(), which reads it to choose the field
    // group whose indexes it stores in the database.
    db->SetViewerIndex(pos);
    db->SetViewerInfo(this, &On_BetweenProcess);
    // The base is looked up at each call rather than captured, so the link follows a change of the
    // database at position 0.
    db->SetBaseDatabaseLink([this] { return BaseDatabase(); });
    if (FDataSets.empty() || !FDataSets[0].DataSet)
        BalanceDataSets();
    RowTable *t0 = DataSets(0);
    SetDefinitionTo(db, t0);
    if (!t0->isActive())
        t0->open();
    return pos;
}

std::unique_ptr<TZemra_Database> TZemra_ViewerInfo::RemoveDatabase(int AIndex)
{
    TZemra_Database *db = FDatabases.Database(AIndex);
    if (!db)
        return nullptr;
    if (RowTable *t0 = DataSets(0)) {
        // Resolved while the database is still in the list: RedirectField() asks the database at
        // this position for its index, and after the removal that would be another one or none.
        const int f = RedirectField(AIndex, iiObject);
        t0->disableControls();
        // The Object field holds raw pointers into the tree that is about to be handed to the
        // caller. They are cleared so that no row points to an object the caller may destroy.
        for (int p = 0; p < t0->rowCount(); ++p)
            if (!t0->isNull(p, f))
                t0->setValue(p, f, QVariant());
        t0->enableControls();
    }
    // The index goes first, while the items are still owned here, because it resets the index
    // position of each item it drops.
    FIndex.RemovePosition(AIndex);
    auto r = FDatabases.Remove(AIndex);
    r->SetViewerIndex(-1);
    r->SetViewerInfo(nullptr);
    r->SetBaseDatabaseLink(nullptr);
    // The databases behind the removed one take over the list positions they now have: with 1
    // removed from 0 to 3, the former 2 and 3 become 1 and 2.
    for (int i = AIndex; i < FDatabases.Count(); ++i)
        FDatabases.Database(i)->SetViewerIndex(i);
    return r;
}

RowTable *TZemra_ViewerInfo::DataSets(int AIndex) const
{
    return AIndex >= 0 && AIndex < DataSetsCount() ? FDataSets[size_t(AIndex)].DataSet : nullptr;
}

void TZemra_ViewerInfo::SetDataSets(int AIndex, RowTable *ADataSet)
{
    if (AIndex < 0)
        return;
    // Skipped indexes get entries without a table. Setting index 3 when only table 0 exists leaves
    // 1 and 2 null until BalanceDataSets() fills them.
    while (DataSetsCount() <= AIndex)
        FDataSets.emplace_back();
    TZemra_DataSetInfo &info = FDataSets[size_t(AIndex)];
    // Destroys an internal table that stood here. The new one is held by plain pointer only, so it
    // belongs to the caller and must outlive its use here.
    info.Owned.reset();
    info.DataSet = ADataSet;
    info.IsInternal = false;
}

void TZemra_ViewerInfo::DisableAllControls()
{
    // Disabling is counted per table, so the set of tables must not change before the matching
    // EnableAllControls(); the loads therefore call BalanceDataSets() first.
    for (const TZemra_DataSetInfo &d : FDataSets)
        if (d.DataSet)
            d.DataSet->disableControls();
}

void TZemra_ViewerInfo::EnableAllControls()
{
    for (const TZemra_DataSetInfo &d : FDataSets)
        if (d.DataSet)
            d.DataSet->enableControls();
}

// Brings the number of tables to the last level of the base. With a last level of 4 and only table
// 0 present, ViewerTable2 to ViewerTable4 are added. New tables have no rows or fields until
// ReCloneDataset() attaches them to table 0.
void TZemra_ViewerInfo::BalanceDataSets()
{
    auto fill = [](TZemra_DataSetInfo &info, int i) {
        info.Owned = NewTable(i);
        info.DataSet = info.Owned.get();
        info.IsInternal = true;
    };
    if (FDataSets.empty())
        FDataSets.emplace_back();
    if (!FDataSets[0].DataSet)
        fill(FDataSets[0], 0);
    // Without a base the wanted depth is unknown, so only table 0 is ensured.
    const TZemra_Database *base = FDatabases.Database(0);
    if (!base)
        return;
    // At least one, so that the loop below cannot drop table 0, whose rows the clones share.
    const int want = std::max(1, base->LastLevel());
    while (DataSetsCount() > want)
        FDataSets.pop_back();
    while (DataSetsCount() < want) {
        FDataSets.emplace_back();
        fill(FDataSets.back(), DataSetsCount() - 1);
    }
    // Fills the gaps that SetDataSets() may have left between the tables.
    for (int i = 1; i < DataSetsCount(); ++i)
        if (!FDataSets[size_t(i)].DataSet)
            fill(FDataSets[size_t(i)], i);
}

void TZemra_ViewerInfo::SetTableFilter(int AIndex, bool ANoData)
{
    // Table 0 shows level 1, table 1 level 2, and so on; 0 = 1 compares two constants and holds
    // for no row. This sets only the text: the filter takes effect once setFiltered(true) is
    // called.
    if (RowTable *t = DataSets(AIndex))
        t->setFilter(ANoData ? QStringLiteral("0 = 1") : QStringLiteral("Level = %1").arg(AIndex + 1));
}

void TZemra_ViewerInfo::ChangeFiltersTo(bool ANoData)
{
    for (int i = 0; i < DataSetsCount(); ++i)
        SetTableFilter(i, ANoData);
}

// Makes each further table a cursor over the rows of table 0, showing its own level. It can be
// repeated: tables that are already clones are only reopened.
void TZemra_ViewerInfo::ReCloneDataset()
{
    ChangeFiltersTo(false);
    RowTable *t0 = DataSets(0);
    if (!t0)
        return;
    for (int i = 1; i < DataSetsCount(); ++i) {
        RowTable *t = DataSets(i);
        if (!t)
            continue;
        // Closing and opening keeps the shared rows, so a cursor that is already attached need not
        // be cloned again.
        if (t->isClone() && t->sharesRowsWith(*t0)) {
            t->close();
            t->open();
        } else {
            t->cloneCursor(*t0);
        }
        // Each cursor has its own display copy, and a reopened clone would keep the old captions,
        // widths and visibility after a database was added.
        for (int f = 0; f < t0->fieldCount(); ++f)
            t->setDisplay(f, t0->field(f).Display);
        // Set again although ChangeFiltersTo() did so above, because cloneCursor() clears the
        // filter.
        SetTableFilter(i, false);
        t->setFiltered(true);
    }
}

// The fixed fields are the first seven of table 0, at their viewer indexes.
void TZemra_ViewerInfo::SetUpTable0()
{
    RowTable *t = DataSets(0);
    // Setting the key again would hash every row again.
    if (!t || FKeyedTable == t)
        return;
    FKeyedTable = t;
    t->setParentField(ParentFieldName);
    // The fields named here must cover the ones the hash reads. A value that is hashed but not
    // named could change without its row being hashed again, and the look-up would then miss the
    // row.
    t->setLookupKey({ParentFieldName, ObjectTypeFieldName, ObjectOwnerFieldName, ObjectNameFieldName},
                    [](const RowTable &tb, int pos) {
                        return RowKeyHash(tb.intValue(pos, iiParent), tb.textView(pos, iiType),
                                          tb.textView(pos, iiOwner), tb.textView(pos, iiName));
                    });
}

// Creates or refreshes the fields of one database in a table. The first call lays out the columns
// of all positions; later calls find them by name and only update size, display and default, so
// the field indexes held by other databases stay valid.
void TZemra_ViewerInfo::SetDefinitionTo(TZemra_Database *ADatabase, RowTable *ADataSet)
{
    RowTable *T = RedirectDataSet(ADataSet);
    if (!ADatabase || !T)
        return;
    const bool wasActive = T->isActive();
    T->close();
    // Read before define() runs, since that adds fields and would make a new table look like an
    // old one.
    const bool hadFields = T->fieldCount() > 0;
    auto define = [T](const QString &name, const TItemDBInfosFieldDef &def, const QString &caption, bool visible) {
        int idx = T->fieldIndex(name);
        if (idx < 0) {
            RowField f;
            f.Name = name;
            f.ComponentName = T->tableName() + name;
            f.Kind = def.Kind;
            idx = T->addField(f);
        }
        T->setSize(idx, def.Size);
        T->setDisplay(idx, {caption, def.DisplayWidth, visible});
        // A definition without a default sets a null variant, which also removes a default set
        // earlier.
        T->setDefault(idx, def.Default ? QVariant(QString::fromLatin1(def.Default)) : QVariant());
        return idx;
    };
    for (int i = 0; i < ItemDBInfosFixedCount; ++i) {
        const TItemDBInfosFieldDef &def = ItemDBInfosField(i);
        define(ItemDBInfosBaseFieldName(i), def, ItemDBInfosCaption(i), def.Visible);
    }
    const int own = ADatabase->ViewerIndex();
    auto definePosition = [&](int p, bool shown) {
        for (int i = ItemDBInfosFixedCount; i <= ItemDBInfosHigh; ++i) {
            const TItemDBInfosFieldDef &def = ItemDBInfosField(i);
            const int idx = define(ViewerFieldName(p, i), def, ItemDBInfosCaption(i), def.Visible && shown);
            // Only the database being defined learns its indexes; the groups of other positions
            // are created without touching their databases.
            if (p == own)
                ADatabase->OwnDbInfo()->SetFieldIdx(i, idx);
        }
    };
    if (!hadFields) {
        // In an empty table the 7 fixed fields are followed by 7 per position, 84 in all, so field
        // i of position p lands at 7 * p + i. P_01_Equality, with p = 1 and i = 7, gets index 14.
        // Groups without a database are created hidden.
        for (int p = 0; p <= ViewerInfo_MaxDatabaseCount; ++p)
            definePosition(p, p < FDatabases.Count());
    } else {
        // The group was already laid out by the first call; this makes the columns of the new
        // database visible.
        definePosition(own, true);
    }
    if (T == DataSets(0))
        SetUpTable0();
    // A table that was closed on entry stays closed, and its clones are left alone; AddDatabase()
    // opens it afterwards.
    if (wasActive) {
        T->open();
        ReCloneDataset();
    }
}

int TZemra_ViewerInfo::RedirectField(int ADatabaseIndex, int AFieldIndex) const
{
    // Fixed fields are shared by all databases and sit at the same index in the table. The others
    // go through the indexes stored by SetDefinitionTo(); -1 means there is no database at that
    // position.
    if (viewer::IsFixedField(AFieldIndex))
        return AFieldIndex;
    const TZemra_Database *db = FDatabases.Database(ADatabaseIndex);
    return db ? db->OwnDbInfo()->FieldIdx(AFieldIndex) : -1;
}

QString TZemra_ViewerInfo::RedirectFieldName(int ADatabaseIndex, int AFieldIndex) const
{
    const RowTable *t = DataSets(0);
    const int f = RedirectField(ADatabaseIndex, AFieldIndex);
    return t && f >= 0 ? t->field(f).Name : QString();
}

QVariant TZemra_ViewerInfo::GetValueOf(const TZemra_Database *ADatabase, int AIndex, RowTable *ADataSet) const
{
    const RowTable *T = RedirectDataSet(ADataSet);
    if (!T || !ADatabase)
        return {};
    // Reads through the cursor, so it depends on the current row and edit buffer; ValueAt() reads
    // a given row position of table 0 instead.
    return T->fieldValue(RedirectField(ADatabase->ViewerIndex(), AIndex));
}

bool TZemra_ViewerInfo::SetValueOf(const TZemra_Database *ADatabase, int AIndex, const QVariant &AValue,
                                   RowTable *ADataSet)
{
    RowTable *T = RedirectDataSet(ADataSet);
    if (!T || !ADatabase)
        return false;
    // Writes to the edit buffer only: the table must have been put in edit or insert state before,
    // and the value reaches the row with post().
    return T->setFieldValue(RedirectField(ADatabase->ViewerIndex(), AIndex), AValue);
}

QVariant TZemra_ViewerInfo::ValueAt(int ARowPos, const TZemra_Database *ADatabase, int AIndex) const
{
    const RowTable *T = DataSets(0);
    if (!T || !ADatabase)
        return {};
    return T->value(ARowPos, RedirectField(ADatabase->ViewerIndex(), AIndex));
}

TZemra_BaseItem *TZemra_ViewerInfo::ObjectAt(int ARowPos, int ADatabaseIndex) const
{
    const RowTable *T = DataSets(0);
    if (!T)
        return nullptr;
    return ObjectFromValue(T->value(ARowPos, RedirectField(ADatabaseIndex, iiObject)));
}

QVariant TZemra_ViewerInfo::ObjectValue(const TZemra_BaseItem *AItem)
{
    // The address of the item is stored as an integer. The row does not own the item, so the value
    // must be cleared before the item goes away, as RemoveDatabase() does.
    return AItem ? QVariant(qint64(quintptr(AItem))) : QVariant();
}

TZemra_BaseItem *TZemra_ViewerInfo::ObjectFromValue(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return nullptr;
    return reinterpret_cast<TZemra_BaseItem *>(quintptr(AValue.toLongLong()));
}

// --- Walks -------------------------------------------------------------------

bool TZemra_ViewerInfo::DoBetweenProcess(const QString &ATitle, TZemra_BaseItem *ASender, const QStringList &ANames)
{
    // True asks the caller to stop. Nothing is ended here: the walks react to the answer and call
    // LogTruncated().
    bool stop = false;
    if (On_BetweenProcess)
        stop = On_BetweenProcess(ATitle, ASender, ASender ? ASender->ClassType() : nullptr,
                                 ASender ? ASender->Schema() : QString(), ANames, FProcessedCount);
    // A stop asked through Process_Terminate counts as well.
    return stop || FProcess_Terminated;
}

bool TZemra_ViewerInfo::ItemProcessed(TZemra_Database *ADatabase, TZemra_BaseItem *AItem, bool AWithTitle)
{
    // The texts are made only for a listener.
    if (!On_BetweenProcess)
        return FProcess_Terminated;
    return DoBetweenProcess(AWithTitle ? QStringLiteral("Loading ") + ADatabase->Name() : QString(), AItem,
                            {AItem->Name()});
}

void TZemra_ViewerInfo::LogTruncated(TZemra_Database *ADatabase)
{
    FProcess_Terminated = true;
    if (ADatabase)
        ADatabase->SQLSaver().Add(QStringLiteral("Process truncated by user!"), db::srsError);
}

// Row ids and index positions of an earlier fill would point at rows that
// an emptied table no longer has.
int TZemra_ViewerInfo::ResetRowIds()
{
    // Clears the index while its items are alive; the recursion below then also reaches items that
    // never got a record.
    FIndex.Clear();
    int count = 0;
    // Counts the database itself along with each item below it, so the result is slightly more
    // than the rows needed.
    std::function<void(TZemra_BaseItem *)> reset = [&](TZemra_BaseItem *item) {
        item->SetDsId(0);
        item->SetInfoIndex(-1);
        ++count;
        for (int i = 0; i < item->Count(); ++i)
            if (TZemra_BaseItem *c = item->Items(i))
                reset(c);
    };
    int base = 0;
    for (int i = 0; i < FDatabases.Count(); ++i) {
        reset(FDatabases.Database(i));
        // The base walk makes about one record per base item.
        if (i == 0) {
            FIndex.Reserve(count);
            base = count;
        }
    }
    return base;
}

// Writes the base tree depth first, parent before children, since a child needs the row id of its
// parent and the index finds records through the parent's index position. False means the walk was
// stopped; an item without a row still gives true.
bool TZemra_ViewerInfo::WalkBase(ItemRowWriter &AWriter, TZemra_BaseItem *AItem, int AParentId)
{
    TZemra_Database *base = FDatabases.Database(0);
    // Progress is reported and a stop is possible only at objects directly below the database, not
    // for each column or other part of them.
    if (AItem->Parent() == base) {
        if (ItemProcessed(base, AItem, true)) {
            LogTruncated(base);
            return false;
        }
        ++FProcessedCount;
    }
    FIndex.Add(AItem, *this);
    int rowId = AParentId;
    // The database gets no row of its own; its direct children keep the parent id 0 passed in by
    // ReLoadBaseDatabase().
    if (AItem != base) {
        rowId = AWriter.AddBase(AItem, AParentId);
        // Without a row there is no parent id for the children, so the subtree is left out and the
        // walk goes on with the next sibling.
        if (rowId == 0)
            return true;
        // Setting the id on the record gives it to each item aligned there, and
        // TViewerInfoIndex::Add() hands it to items that join later.
        if (AItem->InfoIndex() >= 0)
            FIndex.Items(AItem->InfoIndex()).SetDsId(rowId);
        else
            AItem->SetDsId(rowId);
    }
    for (int i = 0; i < AItem->Count(); ++i)
        if (TZemra_BaseItem *child = AItem->Items(i))
            if (!WalkBase(AWriter, child, rowId))
                return false;
    return true;
}

bool TZemra_ViewerInfo::ReLoadBaseDatabase()
{
    TZemra_Database *base = FDatabases.Database(0);
    FProcessedCount = 0;
    FProcess_Terminated = false;
    if (On_Before)
        On_Before();
    if (!base)
        return false;
    // Done before the controls are disabled, so that each table gets as many enables as disables.
    BalanceDataSets();
    DisableAllControls();
    const int items = ResetRowIds();
    RowTable *t0 = DataSets(0);
    // This also removes what other loaded databases had entered in the rows, so they have to be
    // loaded again afterwards.
    t0->emptyTable();
    // About one row per base item.
    t0->reserveRows(items);
    t0->close();
    t0->open();
    // The walk has to work on the rows of all levels; the filter for level 1 comes back on after
    // it.
    t0->setFiltered(false);
    ItemRowWriter writer(*this, *base, *t0);
    const bool done = WalkBase(writer, base, 0) && !FProcess_Terminated;
    // The closing report carries the database itself and no names. Its answer is not used, as
    // nothing is left to stop.
    if (done)
        DoBetweenProcess(QStringLiteral("Loading ") + base->Name(), base, {});
    // Also after a stop: controls left disabled would keep the grid dead
    // for every later load.
    SetTableFilter(0, false);
    t0->setFiltered(true);
    EnableAllControls();
    // After a stop the clones are not set up again and On_After is not called; LoadDatabase() does
    // both either way.
    if (!done)
        return false;
    ReCloneDataset();
    if (On_After)
        On_After();
    return true;
}

// The counterpart of WalkBase() for any loaded database, also used for single subtrees by
// LoadItemsToDatabase(). With AWithStop false the progress is still reported, but a request to
// stop is ignored.
bool TZemra_ViewerInfo::WalkCurrent(ItemRowWriter &AWriter, TZemra_BaseItem *AItem, bool AWithStop)
{
    TZemra_Database *db = DatabaseOf(AItem);
    if (AItem != db) {
        if (db && AItem->Parent() == db) {
            if (AWithStop) {
                if (ItemProcessed(db, AItem, true)) {
                    LogTruncated(db);
                    return false;
                }
            } else {
                ItemProcessed(db, AItem, false);
            }
            ++FProcessedCount;
        }
    }
    // No tree changes during the walk: a subtree compared for its parent's
    // row keeps its answers for its own rows. The answers of one object
    // below the database serve only its own subtree, so they are kept that
    // long (and stay few).
    std::optional<TZemra_EqualityCache> answers;
    if (db && AItem->Parent() == db)
        answers.emplace();
    // An item that got no row takes its whole subtree with it, while the walk continues with its
    // siblings.
    if (AItem != db && AWriter.Add(AItem) < 1)
        return true;
    for (int i = 0; i < AItem->Count(); ++i)
        if (TZemra_BaseItem *child = AItem->Items(i))
            if (!WalkCurrent(AWriter, child, AWithStop))
                return false;
    return true;
}

// Marks the rows whose object exists in the base but not in this database. It relies on a finished
// walk: until then an empty Object field may only mean that the object has not been reached yet.
void TZemra_ViewerInfo::MarkDeleted(TZemra_Database *ADatabase)
{
    RowTable *t0 = DataSets(0);
    const int pos = ADatabase->ViewerIndex();
    // Position 0 is the base itself, which cannot lack its own objects; -1 is a database outside
    // the list.
    if (!t0 || pos <= 0)
        return;
    const int baseObj = RedirectField(0, iiObject);
    const int obj = RedirectField(pos, iiObject);
    const int eq = RedirectField(pos, iiEquality);
    const int sel = RedirectField(pos, iiSelected);
    const int fact = RedirectField(pos, iiIsFactory);
    for (int p = 0; p < t0->rowCount(); ++p) {
        // Most rows hold the database's object: that test comes first.
        if (!t0->isNull(p, obj) || t0->isNull(p, baseObj) || t0->intValue(p, eq, e_NotExists) != e_NotExists)
            continue;
        // A placeholder in the base row means the base lacks the object too.
        const TZemra_BaseItem *baseItem = ObjectFromValue(t0->value(p, baseObj));
        if (baseItem->IsNull())
            continue;
        t0->setValue(p, eq, e_DeletedFromBase);
        t0->setValue(p, sel, Zemra_False);
        t0->setValue(p, fact, Zemra_False);
    }
}

bool TZemra_ViewerInfo::LoadDatabase(TZemra_Database *ADatabase)
{
    // The database must sit in this viewer at the position it claims, because its field indexes
    // and rows are found by that position.
    if (!ADatabase || ADatabase->ViewerInfo() != this || FDatabases.Database(ADatabase->ViewerIndex()) != ADatabase)
        return false;
    FProcessedCount = 0;
    FProcess_Terminated = false;
    if (On_Before)
        On_Before();
    BalanceDataSets();
    DisableAllControls();
    // The clones share the rows that are about to change, so their cursors are closed and an edit
    // begun in one is abandoned. Table 0 itself is not emptied: the base rows are needed for
    // MarkDeleted().
    for (int i = 1; i < DataSetsCount(); ++i)
        if (RowTable *t = DataSets(i))
            t->close();
    RowTable *t0 = DataSets(0);
    if (!t0->isActive())
        t0->open();
    t0->setFiltered(false);
    ItemRowWriter writer(*this, *ADatabase, *t0);
    const bool done = WalkCurrent(writer, ADatabase, true) && !FProcess_Terminated;
    // After a stop the objects not yet reached would look like deleted ones, so the marking is
    // left out. The rows written so far remain.
    if (done) {
        DoBetweenProcess(QStringLiteral("Loading ") + ADatabase->Name(), ADatabase, {});
        MarkDeleted(ADatabase);
    }
    SetTableFilter(0, false);
    t0->setFiltered(true);
    for (int i = 1; i < DataSetsCount(); ++i)
        if (RowTable *t = DataSets(i))
            t->open();
    EnableAllControls();
    ReCloneDataset();
    if (On_After)
        On_After();
    return done;
}

// Enters chosen items and their subtrees without reloading the database. One that fails does not
// end the loop: the others are still entered and the result becomes false. MarkDeleted() is not
// run, since a partial load says nothing about missing objects.
bool TZemra_ViewerInfo::LoadItemsToDatabase(TZemra_Database *ADatabase, const TZemra_BaseItemArray &AItemArray)
{
    FProcessedCount = 0;
    DisableAllControls();
    RowTable *t0 = DataSets(0);
    if (!t0->isActive())
        t0->open();
    t0->setFiltered(false);
    bool all = true;
    // Stays empty when there is no database or it has no viewer; each item is then refused below.
    std::optional<ItemRowWriter> writer;
    if (TZemra_ViewerInfo *viewer = ADatabase ? ADatabase->ViewerInfo() : nullptr)
        writer.emplace(*viewer, *ADatabase, *t0);
    for (TZemra_BaseItem *item : AItemArray) {
        // Lives for one pass of the loop, so the answers kept for one item and its subtree do not
        // carry over to the next.
        TZemra_EqualityCache answers;
        if (!item || DatabaseOf(item) != ADatabase) {
            all = false;
            continue;
        }
        // The first test matters when ADatabase is null: an item without a parent would otherwise
        // count as lying directly below it.
        if (item->Parent() && item->Parent() == ADatabase) {
            DoBetweenProcess(QString(), item, {item->Name()});
            ++FProcessedCount;
        }
        if (!writer || writer->Add(item) < 1) {
            all = false;
            continue;
        }
        for (int i = 0; i < item->Count(); ++i)
            if (TZemra_BaseItem *child = item->Items(i))
                WalkCurrent(*writer, child, false);
    }
    SetTableFilter(0, false);
    t0->setFiltered(true);
    EnableAllControls();
    ReCloneDataset();
    if (On_After)
        On_After();
    return all;
}

// --- Before-load script ----------------------------------------------------------

QString TZemra_ViewerInfo::BeforeLoadDatabaseFileName(const QString &ADefaultPath)
{
    // The path is joined as it stands, so ADefaultPath must end with a separator.
    return ADefaultPath + QStringLiteral("BeforeLoadDatabase.SQL");
}

bool TZemra_ViewerInfo::SQL_BeforeLoadDatabase_Load(const QString &ADefaultPath)
{
    // Cleared first, so a missing file means an empty script and success, while a file that cannot
    // be opened or read leaves the script empty and gives false.
    SQL_BeforeLoadDatabase.clear();
    QFile f(BeforeLoadDatabaseFileName(ADefaultPath));
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    auto decode = [&](QStringConverter::Encoding e, int skip) {
        QStringDecoder d(e);
        // Converted to QString right here, because the decoder's result is evaluated lazily and
        // refers to the decoder and to the temporary bytes.
        return QString(d(bytes.mid(skip)));
    };
    // The byte order mark chooses the encoding and is skipped, 2 bytes for UTF-16 and 3 for UTF-8.
    // Text without a mark is read in the system encoding. Files written by the save below start
    // with FF FE and take the first branch.
    if (bytes.startsWith("\xFF\xFE"))
        SQL_BeforeLoadDatabase = decode(QStringConverter::Utf16LE, 2);
    else if (bytes.startsWith("\xFE\xFF"))
        SQL_BeforeLoadDatabase = decode(QStringConverter::Utf16BE, 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        SQL_BeforeLoadDatabase = decode(QStringConverter::Utf8, 3);
    else
        SQL_BeforeLoadDatabase = decode(QStringConverter::System, 0);
    return true;
}

bool TZemra_ViewerInfo::SQL_BeforeLoadDatabase_Save(const QString &ADefaultPath)
{
    const QString name = BeforeLoadDatabaseFileName(ADefaultPath);
    if (QFileInfo::exists(name)) {
        const QString question = QStringLiteral("File \"") + name + QStringLiteral("\" exists. Overwrite it?");
        // Without a handler to ask, an existing file is not overwritten.
        if (!OnConfirmOverwrite || !OnConfirmOverwrite(question))
            return false;
    }
    // The mark is written by hand because the encoder does not add one by default; without it the
    // load would read the file in the system encoding.
    QByteArray bytes("\xFF\xFE", 2);
    QStringEncoder enc(QStringConverter::Utf16LE);
    bytes += enc(SQL_BeforeLoadDatabase);
    // The old file stays whole until the new text is written completely.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    // Only the commit replaces the old file, so its failure has to be reported as a failed save.
    return f.commit();
}

} // namespace zemra::viewer
