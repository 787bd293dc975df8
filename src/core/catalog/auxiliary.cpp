// Auxiliary procedures: detection, their lists, resolution and the
// auxiliary table.
#include "catalog/auxiliary.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/database.h"
#include "model/table.h"

#include "db/sqltext.h"

namespace zemra::catalog {

using namespace model;

namespace {

// Finds procedures that steer an update by their name and definition, runs them to read what they
// list, and later ties the listed names to items. DetectAndCreate attaches an information object
// to the procedure and passes it to InitialBases, which sorts it into the database's list and
// fills its entries. InitialFinals comes later, when the trees are complete, because it looks the
// entries up in the database and in its base and marks what it finds. For a snapshot compared with
// a live base, the procedure is also run on the base, inside a transaction that is rolled back.
const QString CRLF = QStringLiteral("\r\n");

// The prefix is held by address, so the string is read only when a name is tested and not while
// globals are still being initialised.
struct KindPrefix
{
    TZemra_AuxiliaryKind Kind;
    const QString *Prefix;
};

// In the order the prefixes are tested.
const KindPrefix kKinds[] = {
    {TZemra_AuxiliaryKind::DoInNewTran, &Zemra_AuxPrefix_DoInNewTran},
    {TZemra_AuxiliaryKind::DoNotUpdate, &Zemra_AuxPrefix_DoNotUpdate},
    {TZemra_AuxiliaryKind::DoBeforeUpdate, &Zemra_AuxPrefix_DoBeforeUpdate},
    {TZemra_AuxiliaryKind::DoAfterUpdate, &Zemra_AuxPrefix_DoAfterUpdate},
};

// A kind missing from the table falls back to the general prefix. The reference is to a global
// string, so callers may keep it.
const QString &PrefixOf(TZemra_AuxiliaryKind AKind)
{
    for (const KindPrefix &k : kKinds)
        if (k.Kind == AKind)
            return *k.Prefix;
    return Zemra_AuxPrefix;
}

// The procedure's result rows; an empty set when the database answers none.
std::unique_ptr<db::DataSet> ResultOf(TZemra_Database &ADatabase, const QString &ASQL)
{
    std::unique_ptr<db::DataSet> ds = ADatabase.GetSQLResult(ASQL);
    if (!ds)
        ds = std::make_unique<db::DataSet>();
    ds->First();
    return ds;
}

// True when the do-not-update list names that object and column already.
bool HasEntry(TZemra_AuxiliaryInfo_DoNotUpdate &AInfo, const QString &AOwner, const QString &AName,
              const QString &AColumn)
{
    for (int i = 0; i < AInfo.Count(); ++i) {
        // All three parts have to agree, so entries for two columns of one table are both kept.
        const TZemra_AuxiliaryEntry &e = AInfo.Entry(i);
        if (SameText(e.Owner, AOwner) && SameText(e.Name, AName) && SameText(e.Column, AColumn))
            return true;
    }
    return false;
}

// Adds the rows of a list procedure's result to the entries; an object the
// list names already (a list asked again) is not added twice.
void AddEntries(TZemra_AuxiliaryInfo &AInfo, db::DataSet &ADs)
{
    for (ADs.First(); !ADs.Eof(); ADs.Next()) {
        // The concrete type of AInfo decides which columns of the result are read; an object that
        // matches none of the casts gains no entries.
        if (auto *n = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(&AInfo)) {
            n->Add(ADs.AsString(QStringLiteral("Owner")), ADs.AsString(QStringLiteral("Name")));
        } else if (auto *u = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(&AInfo)) {
            const QString owner = ADs.AsString(QStringLiteral("Owner")), name = ADs.AsString(QStringLiteral("Name")),
                          column = ADs.AsString(QStringLiteral("Column"));
            if (!HasEntry(*u, owner, name, column))
                u->Add(owner, name, column);
        } else if (auto *a = dynamic_cast<TZemra_AuxiliaryInfo_DoAfterUpdate *>(&AInfo)) {
            a->Add(ADs.AsString(QStringLiteral("SQL")));
        }
    }
}

// Runs the procedure under a free name inside a transaction that is rolled
// back on ABase, and adds its result rows to the entries.
void RunAgainstBase(TZemra_AuxiliaryInfo &AInfo, TZemra_Database &ABase)
{
    const TZemra_BaseItem *p = AInfo.DB_Item();
    // The base may already hold a procedure of the same name, so the copy is created under a name
    // that is free there.
    const QString freeName = ABase.GetNewObjectName(p->Schema(), p->Name());
    if (freeName.isEmpty())
        throw EZemra_Error(QStringLiteral("No free name for \"%1\" on the base database.").arg(p->Name()));
    // The text is taken by value, so the item's own SQL stays as it is. The create and drop texts
    // go through the same replacement and therefore agree on the free name.
    auto renamed = [&](QString AText) { return AText.replace(p->Name(), freeName, Qt::CaseInsensitive); };

    // This stands outside the try block: when opening the transaction fails, the handler's
    // rollback is not wanted.
    ABase.DoSQL(QStringLiteral("SET NOCOUNT ON") + CRLF + QStringLiteral("Begin Tran"), QVariantList());
    try {
        ABase.DoSQL(renamed(p->SQL_Create()), QVariantList());
        std::unique_ptr<db::DataSet> ds = ResultOf(
            ABase, QStringLiteral("Exec ") + sql::BracketTwoPart(p->Schema(), freeName));
        // The rows are copied into the entries before the rollback, so the entries outlive the
        // temporary procedure.
        AddEntries(AInfo, *ds);
        ABase.DoSQL(renamed(p->SQL_Drop()), QVariantList());
    } catch (...) {
        // Leave no transaction open on the base.
        try {
            ABase.DoSQL(QStringLiteral("Rollback Tran"), QVariantList());
        } catch (...) {
        }
        // Passes on the first failure; an error from the rollback was swallowed above so that it
        // cannot take its place.
        throw;
    }
    ABase.DoSQL(QStringLiteral("Rollback Tran"), QVariantList());
}

// The entry's object among ADatabase's top-level items (any kind); for an
// entry with a column, that column of the table.
TZemra_BaseItem *Resolve(const TZemra_Database &ADatabase, const TZemra_AuxiliaryEntry &AEntry)
{
    TZemra_BaseItem *item = ADatabase.FindItem(AEntry.Name, AEntry.Owner, nullptr);
    if (!item || AEntry.Column.isEmpty())
        return item;
    // An entry that names a column resolves to null when its object is not a table, rather than to
    // the object itself.
    auto *table = dynamic_cast<TZemra_Table *>(item);
    TZemra_BaseItem *columns = table ? table->Columns() : nullptr;
    return columns ? columns->FindItem(AEntry.Column, AEntry.Owner, nullptr) : nullptr;
}

// AMark is the setter for the mark of one kind, which lets both kinds share this body. A name that
// is not found leaves a null item and is no error, so the result is true on every path.
template <class Info>
bool ResolveEntries(Info &AInfo, void (TZemra_BaseItem::*AMark)(bool))
{
    TZemra_BaseItem *p = AInfo.DB_Item();
    TZemra_Database *db = p ? p->DataBase() : nullptr;
    if (!db)
        return true;
    for (int i = 0; i < AInfo.Count(); ++i) {
        TZemra_AuxiliaryEntry &e = AInfo.Entry(i);
        e.Item = Resolve(*db, e);
        if (e.Item)
            (e.Item->*AMark)(true);
    }
    TZemra_Database *base = db->BaseDatabase();
    // A database that is its own base has been resolved and marked by the first loop already.
    if (base == db)
        return true;
    // This has to come before the second loop, so that entries added by the run on the base are
    // looked up there too. The first loop is over by then, so such entries get a BaseItem only.
    if (db->IsSnapShot() && base->IsDataBase())
        RunAgainstBase(AInfo, *base);
    for (int i = 0; i < AInfo.Count(); ++i) {
        TZemra_AuxiliaryEntry &e = AInfo.Entry(i);
        e.BaseItem = Resolve(*base, e);
        if (e.BaseItem)
            (e.BaseItem->*AMark)(true);
    }
    return true;
}

} // namespace

// The name and the pattern in the definition must both match, so an ordinary procedure that merely
// has a similar name is not taken. oKind is written only when the answer is true.
bool AuxiliaryKindOf(const QString &AName, const QString &ASQL_Create, TZemra_AuxiliaryKind &oKind)
{
    if (!AName.startsWith(Zemra_AuxPrefix, Qt::CaseInsensitive)
        || !TZemra_AuxiliaryInfo::HasDetectionPattern(ASQL_Create))
        return false;
    for (const KindPrefix &k : kKinds)
        if (AName.startsWith(*k.Prefix, Qt::CaseInsensitive)) {
            oKind = k.Kind;
            return true;
        }
    return false;
}

TZemra_AuxiliaryInfo *DetectAndCreate(TZemra_BaseItem *DB_Item)
{
    // Left unset on purpose of the test below: Create is reached only after AuxiliaryKindOf has
    // answered true and filled it.
    TZemra_AuxiliaryKind kind;
    if (!DB_Item || !AuxiliaryKindOf(DB_Item->Name(), DB_Item->SQL_Create(), kind))
        return nullptr;
    // The object is attached before InitialBases runs, because that reads the procedure back
    // through DB_Item.
    DB_Item->SetAuxiliaryInfo(TZemra_AuxiliaryInfo::Create(kind));
    TZemra_AuxiliaryInfo *info = DB_Item->AuxiliaryInfo();
    if (!InitialBases(*info)) {
        DB_Item->SetAuxiliaryInfo(nullptr); // leaves the list too
        return nullptr;
    }
    return info;
}

bool InitialBases(TZemra_AuxiliaryInfo &AInfo)
{
    TZemra_BaseItem *p = AInfo.DB_Item();
    if (!p)
        return false;
    // The length passed is that of the kind's own prefix, so the search for the number starts
    // behind the whole prefix.
    AInfo.SetOrderNo(TZemra_AuxiliaryInfo::FindOrderNo(p->Name(), int(PrefixOf(AInfo.InfoType()).size())));
    if (AInfo.OrderNo() < 1)
        return false;
    TZemra_Database *db = p->DataBase();
    if (!db)
        return true;
    TZemra_AuxiliaryInfoList &list = db->AuxiliaryInfoList();
    const int current = list.Add(&AInfo);
    // The position is worked out while the object is still in the list. With the object at 1 and a
    // target of 3, taking it out shifts the later members down by one, so it has to go to 2. With
    // the object at 4 and a target of 2 nothing before the target shifts, and 2 stands.
    int target = list.FindPosByOrder(&AInfo);
    if (target > current)
        --target; // the object leaves its own slot first
    if (target >= list.Count())
        target = list.Count() - 1;
    list.Move(current, target);

    // This kind has no list to read, so its procedure is not run here; it only takes its place in
    // the order.
    if (AInfo.InfoType() == TZemra_AuxiliaryKind::DoBeforeUpdate)
        return true;
    // The bracketed name is passed as a string that the server executes as a batch of its own,
    // where a procedure name standing first is a call.
    std::unique_ptr<db::DataSet> ds =
        ResultOf(*db, QStringLiteral("Exec( ") + sql::QuotedLiteral(p->NameFullBracket()) + QStringLiteral(" )"));
    AddEntries(AInfo, *ds);
    return true;
}

bool InitialFinals(TZemra_AuxiliaryInfo &AInfo)
{
    if (auto *n = dynamic_cast<TZemra_AuxiliaryInfo_DoInNewTran *>(&AInfo))
        return ResolveEntries(*n, &TZemra_BaseItem::SetAuxiliary_DoInNewTran);
    if (auto *u = dynamic_cast<TZemra_AuxiliaryInfo_DoNotUpdate *>(&AInfo))
        return ResolveEntries(*u, &TZemra_BaseItem::SetAuxiliary_DoNotUpdate);
    // The remaining kinds have no object names to resolve, and true lets the list go on.
    return true;
}

bool InitialFinals(TZemra_AuxiliaryInfoList &AList)
{
    // A member's set-up may not change the list; walk a copy of its order.
    std::vector<TZemra_AuxiliaryInfo *> members;
    for (int i = 0; i < AList.Count(); ++i)
        if (TZemra_AuxiliaryInfo *m = AList.Items(i))
            members.push_back(m);
    // Membership is checked again for each pointer of the copy, so one that has left the list in
    // the meantime is skipped.
    for (TZemra_AuxiliaryInfo *m : members)
        if (AList.Find(m) >= 0 && !InitialFinals(*m))
            return false;
    return true;
}

} // namespace zemra::catalog
