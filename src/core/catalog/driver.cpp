// The load driver and the counting of a load's progress steps.
#include "catalog/driver.h"

#include "catalog/auxiliary.h"
#include "catalog/ordering.h"
#include "catalog/reader.h"
#include "catalog/readerhelpers.h"
#include "db/dberror.h"
#include "db/sqltext.h"
#include "model/baseitems.h"
#include "model/database.h"
#include "model/defaultrule.h"
#include "model/foreignkey.h"
#include "model/script.h"
#include "model/table.h"
#include "model/userdatatype.h"
#include "viewer/viewerinfo.h"

namespace zemra::catalog {

using namespace zemra::model;

// The list is built on the first call and shared afterwards. Order matters to RunFixUps, which
// runs the statements from first to last.
const QStringList &FixUpStatements()
{
    // Each statement tests for the old name before it acts, so a second run finds nothing to do:
    // once FK_FactorRows_Factor has become FK_FactorRows_Factor1, the Exists test on the exact old
    // name fails.
    static const QStringList r{
        QStringLiteral(" if Exists (Select * from sysobjects where id = object_id(N'[dbo].[spCheckIdent]')"
                       " and OBJECTPROPERTY(id, N'IsProcedure') = 1)"
                       " drop procedure [dbo].[spCheckIdent]"),
        QStringLiteral(" if Exists(Select * from sysobjects where name = N'FK_FactorRows_Factor')"
                       "   exec sp_rename 'FK_FactorRows_Factor', 'FK_FactorRows_Factor1', 'OBJECT'"),
        QStringLiteral(" if Exists(Select * from sysobjects where name = N'FK_ReturnFactor_ReturnFactor')"
                       "   exec sp_rename 'FK_ReturnFactor_ReturnFactor', 'FK_ReturnFactor_ReturnFactor1', 'OBJECT'"),
    };
    return r;
}

// Builds a batch that counts in two passes through @C. The first pass counts views, procedures,
// triggers and functions once; the second adds the tables twice, because a load reports a table
// once with its batch and once more for its foreign keys. With 5 views and 10 tables ObjCount is 5
// + 2*10 = 25.
QString SQL_ObjectCount()
{
    // The opening shared by both passes. It starts with an unfinished IsNull(( so that it can
    // follow either "Select @C =" or "@C + 2*"; each pass must close it with " ), 0)".
    const char *const head[] = {" IsNull(( Select Count(*)", "   From sysobjects o",
                                "   Where ObjectProperty( o.id, 'IsMSShipped' ) = 0"};
    QStringList l{QStringLiteral(" Declare @C int"), QStringLiteral(" Select @C =")};
    for (const char *s : head)
        l << QLatin1String(s);
    for (const char *s : {"     And ( ObjectProperty( o.id, 'IsView' ) = 1",
                          "           Or ObjectProperty( o.id, 'IsProcedure' ) = 1",
                          "           Or ObjectProperty( o.id, 'IsTrigger' ) = 1",
                          "           Or ObjectProperty( o.id, 'IsInlineFunction' ) = 1",
                          "           Or ObjectProperty( o.id, 'IsScalarFunction' ) = 1",
                          "           Or ObjectProperty( o.id, 'IsTableFunction' ) = 1", "         )",
                          "   And o.Name <> 'sysconstraints'", " ), 0)", " Select @C = @C + 2*"})
        l << QLatin1String(s);
    for (const char *s : head)
        l << QLatin1String(s);
    for (const char *s : {"     And ( ObjectProperty( o.id, 'IsTable' ) = 1", "         )", " ), 0)",
                          " Select ObjCount = IsNull( @C, 0 )"})
        l << QLatin1String(s);
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// An empty name list asks the reader for all members, and the group itself is the parent it reads
// for. A member type without a reader, or whose reader has no FetchAll, leaves the group as it
// was.
void FetchMembers(TZemra_BaseItems &AGroup)
{
    const TZemra_ClassReader *reader = ReaderOf(AGroup.MemberType());
    if (!reader || !reader->FetchAll)
        return;
    AGroup.Add(reader->FetchAll(QStringList(), &AGroup));
}

namespace {

// The viewer's before-load script of the database, empty without a viewer.
QString beforeLoadScript(const TZemra_Database &ADatabase)
{
    const viewer::TZemra_ViewerInfo *v = ADatabase.ViewerInfo();
    return v ? v->SQL_BeforeLoadDatabase : QString();
}

// Runs the before-load script (when there is one) inside the open transaction.
void prepareTransaction(TZemra_SQLServer &ADatabase, const TZemra_Script *AScript)
{
    // A null script means there is nothing to run. The caller must have begun a transaction
    // already, or the script's changes would not be undone by the later rollback.
    if (AScript)
        AScript->Run(&ADatabase, ADatabase.MembersFetchedCount());
}

// Does nothing when no transaction is open, so the normal path can roll back early and the guard
// can still call it again at the end.
void rollbackIfOpen(TZemra_SQLServer &ADatabase)
{
    db::Connection &c = ADatabase.Connection();
    if (c.InTransaction())
        c.RollbackTrans();
}

// Rolls back and closes the connection on every way out of a load or count.
class TConnectionGuard
{
public:
    explicit TConnectionGuard(TZemra_SQLServer &ADatabase) : FDatabase(ADatabase) {}
    // The two steps have separate try blocks so that a failed rollback does not keep the
    // connection from being closed. Nothing may leave the destructor: it also runs while a load's
    // own error is on its way up, and a second exception would end the program.
    ~TConnectionGuard()
    {
        try {
            rollbackIfOpen(FDatabase);
        } catch (...) {
        }
        try {
            FDatabase.CloseConnection();
        } catch (...) {
        }
    }
    // A copy would roll back and close the same connection a second time.
    TConnectionGuard(const TConnectionGuard &) = delete;
    TConnectionGuard &operator=(const TConnectionGuard &) = delete;

private:
    // Held by reference, so the database must outlive the guard.
    TZemra_SQLServer &FDatabase;
};

// Runs a reader's read of AWhat. A field its rows lack is no server error:
// it is reported as the answer of that query, with the field named.
template <class F>
auto readingOf(const QString &AWhat, F &&ARead)
{
    try {
        return ARead();
    } catch (const db::EDbError &e) {
        // A missing field is recognised by three signs together: no native error number, no SQL
        // state and a message that begins with "Field '". The test depends on that wording; if the
        // message text changes, such errors pass through unconverted. Real server errors are
        // thrown on unchanged.
        if (e.NativeError() != 0 || !e.SqlState().isEmpty() || !e.Message().startsWith(QLatin1String("Field '")))
            throw;
        throw EZemra_Error(QStringLiteral("The server's answer to the query for %1 lacks a field: %2 The load is "
                                          "stopped.")
                               .arg(AWhat, e.Message()));
    }
}

// Reads one of the three fixed groups into its slot. Progress is reported before the read, with
// the count reached so far, and the count then grows by the number of members the group holds.
template <class G>
void createGroup(TZemra_SQLServer &ADatabase, const TZemra_ItemClass *AMemberType, int ASlot)
{
    ADatabase.DoFetchMembers_BetweenProcess(&ADatabase, AMemberType, QString(), QStringList(),
                                            ADatabase.MembersFetchedCount());
    std::unique_ptr<G> g = TZemra_BaseItems::CreateGroup<G>(&ADatabase, AMemberType);
    G *group = g.get();
    // The tree takes ownership before the members are read, so a failing read leaves the group in
    // its slot. From here on g is empty and the plain pointer is the way to reach the group.
    ADatabase.SetItems(ASlot, std::move(g));
    readingOf(AMemberType->Name(), [&] { FetchMembers(*group); });
    ADatabase.SetMembersFetchedCount(ADatabase.MembersFetchedCount() + group->Count());
}

// What the last read covered. The load keeps it for the next progress report; a default one, with
// no class and no names, stands for "nothing read yet".
struct TBatch
{
    const TZemra_ItemClass *Class = nullptr;
    QString Owner;
    QStringList Names;
};

// Reads the run of rows of one kind and owner at the cursor and appends
// their items. Rows of other owners that a reader answers are left out: an
// object must not appear twice among the children.
TBatch readBatch(TZemra_SQLServer &ADatabase, db::DataSet &AOrders)
{
    TBatch b;
    const qint64 kind = AOrders.AsInteger(QStringLiteral("oType"));
    b.Owner = AOrders.AsString(QStringLiteral("oOwner"));
    // A batch ends where kind or owner changes, even if the same pair returns later. Tables A and
    // B, view V, table C, all of one owner, give three batches: A and B, then V, then C. Merging
    // the two table batches would break the dependency order.
    while (!AOrders.Eof() && AOrders.AsInteger(QStringLiteral("oType")) == kind
           && SameText(AOrders.AsString(QStringLiteral("oOwner")), b.Owner)) {
        b.Names << AOrders.AsString(QStringLiteral("oObjName"));
        // The cursor is left on the first row of the next batch. As at least one row is consumed
        // per call, the caller's loop comes to an end.
        AOrders.Next();
    }
    // Rows of a kind without a class or reader are still consumed and their names returned, so
    // they count as progress although no item is added.
    b.Class = GetObjType(int(kind));
    const TZemra_ClassReader *reader = b.Class ? ReaderOf(b.Class) : nullptr;
    if (!reader || !reader->FetchAll)
        return b;
    TZemra_ItemList items;
    {
        // The reader is handed names but no owner, so the owner is set through this guard, which
        // lasts just for the read.
        TSchemaGuard schema(ADatabase, b.Owner);
        items = readingOf(b.Class->Name() + QStringLiteral(" of ") + b.Owner,
                          [&] { return reader->FetchAll(b.Names, &ADatabase); });
    }
    for (auto &item : items)
        if (item && SameText(item->Schema(), b.Owner))
            ADatabase.Add(std::move(item));
    return b;
}

} // namespace

void FetchMembers(TZemra_SQLServer &ADatabase)
{
    // Declared first and so destroyed last: the script and the ordered rows are gone before the
    // connection is closed.
    TConnectionGuard guard(ADatabase);
    ADatabase.SetMembersFetchedCount(0);
    ADatabase.SetLastLevel(0);
    ADatabase.DoFetchMembers_Before();
    // Makes the slots 0 to 2 that createGroup fills below. Objects are appended after them.
    ADatabase.SetCount(3);

    const QVariantList collation = ADatabase.GetSQLResult(
        QStringList{QStringLiteral("Collation")},
        QStringLiteral("exec sp_MSdbuseraccess N'db', N") + sql::QuotedLiteral(ADatabase.Name()));
    // No answer or a null collation falls back to the default one.
    ADatabase.SetCollation(collation.isEmpty() || collation[0].isNull() ? TZemra_SQLServer::GetDefaultCollation()
                                                                        : collation[0].toString());

    createGroup<TZemra_Defaults>(ADatabase, &TZemra_Default::StaticClass, 0);
    createGroup<TZemra_Rules>(ADatabase, &TZemra_Rule::StaticClass, 1);
    createGroup<TZemra_UserDefinedDataTypes>(ADatabase, &TZemra_UserDefinedDataType::StaticClass, 2);

    db::Connection &connection = ADatabase.Connection();
    std::unique_ptr<TZemra_Script> script;
    const QString scriptText = beforeLoadScript(ADatabase);
    // The flag carries the answer to the question that MembersCount asks, so a caller who wants
    // the user's choice respected calls MembersCount before the load.
    if (ADatabase.RunBeforeLoadScript() && !scriptText.isEmpty()) {
        script = std::make_unique<TZemra_Script>();
        script->SetParent(&ADatabase);
        script->SetSQL_Create(scriptText);
    }

    std::unique_ptr<db::DataSet> orders;
    // The first transaction serves just to work out the object order. Its rollback also undoes the
    // before-load script, which is why the script runs again in the second transaction, where the
    // objects are read.
    connection.BeginTrans();
    prepareTransaction(ADatabase, script.get());
    orders = GetObjectOrders(ADatabase);
    rollbackIfOpen(ADatabase);

    connection.BeginTrans();
    if (!orders)
        return; // the guard rolls back and closes
    prepareTransaction(ADatabase, script.get());

    // An answer without any columns skips the check; otherwise the fields used below must all be
    // there before the first row is read.
    if (orders->FieldCount() > 0)
        RequireFields(*orders,
                      {QStringLiteral("oType"), QStringLiteral("oObjName"), QStringLiteral("oOwner"),
                       QStringLiteral("oSequence"), QStringLiteral("oId")},
                      QStringLiteral("the order of objects"));
    // oSequence gives the dependency order and oId settles ties. readBatch relies on this order,
    // since it groups neighbouring rows only.
    orders->Sort(QStringLiteral("oSequence, oId"));
    TBatch last;
    while (!orders->Eof()) {
        // Reports the batch already read, not the one about to be read; the first report therefore
        // carries no class and no names.
        ADatabase.DoFetchMembers_BetweenProcess(&ADatabase, last.Class, last.Owner, last.Names,
                                                ADatabase.MembersFetchedCount());
        last = readBatch(ADatabase, *orders);
        ADatabase.SetMembersFetchedCount(ADatabase.MembersFetchedCount() + int(last.Names.size()));
    }

    const TZemra_ClassReader *fkReader = ReaderOf(&TZemra_ForeignKey::StaticClass);
    // Runs backwards from the count taken at the start. Foreign keys are appended behind the
    // current position, so the tables still to come keep their indexes and the new keys are not
    // visited.
    for (int i = ADatabase.Count() - 1; i >= 0; --i) {
        TZemra_BaseItem *child = ADatabase.Items(i);
        if (!child || child->ItemType() != &TZemra_Table::StaticClass)
            continue;
        ADatabase.DoFetchMembers_BetweenProcess(&ADatabase, &TZemra_ForeignKey::StaticClass, last.Owner,
                                                last.Names, ADatabase.MembersFetchedCount());
        if (fkReader && fkReader->FetchAll)
            ADatabase.Add(readingOf(QStringLiteral("the foreign keys of ") + child->NameFull(),
                                    [&] { return fkReader->FetchAll(QStringList(), child); }));
        // One step per table, whatever its number of keys. This is the second of the two steps
        // that MembersCount allows for a table.
        ADatabase.SetMembersFetchedCount(ADatabase.MembersFetchedCount() + 1);
    }

    InitialFinals(ADatabase.AuxiliaryInfoList());
    ADatabase.SetLastLevel();
    ADatabase.DoFetchMembers_BetweenProcess(&ADatabase, nullptr, QString(), QStringList(),
                                            ADatabase.MembersFetchedCount());
    // The second transaction gets no rollback here; the guard ends it once this call has returned.
    ADatabase.DoFetchMembers_After();
}

// The casts pick the overload by the item's real type. Passing AItem on uncast would call this
// function again.
void FetchMembers(TZemra_BaseItem &AItem)
{
    if (auto *server = dynamic_cast<TZemra_SQLServer *>(&AItem))
        FetchMembers(*server);
    else if (auto *group = dynamic_cast<TZemra_BaseItems *>(&AItem))
        FetchMembers(*group);
}

void RunFixUps(TZemra_SQLServer &ADatabase)
{
    TConnectionGuard guard(ADatabase);
    // A statement that fails stops the loop; those before it have already taken effect.
    for (const QString &s : FixUpStatements())
        ADatabase.DoSQL(s);
}

int MembersCount(TZemra_Database &ADatabase, const TZemra_Confirm &AConfirm)
{
    auto *server = dynamic_cast<TZemra_SQLServer *>(&ADatabase);
    // Counted from the tree without using the connection. Groups holding 2, 0 and 1 members, 3
    // tables and 4 views give 3 + 6 + 4 = 13 steps.
    if (ADatabase.IsSnapShot() || !server) {
        int r = 0;
        for (int i = 0; i < ADatabase.Count(); ++i) {
            const TZemra_BaseItem *c = ADatabase.Items(i);
            if (!c)
                continue;
            const TZemra_ItemClass *t = c->ClassType();
            if (t == &TZemra_Defaults::StaticClass || t == &TZemra_Rules::StaticClass
                || t == &TZemra_UserDefinedDataTypes::StaticClass)
                r += c->Count();
            else if (c->ItemType() == &TZemra_Table::StaticClass)
                r += 2;
            else
                r += 1;
        }
        return r;
    }

    TConnectionGuard guard(*server);
    // Each part is at most kMaxCatalogCount, so the sum cannot overflow.
    qint64 r = 0;
    for (const TZemra_ItemClass *cls :
         {&TZemra_Default::StaticClass, &TZemra_Rule::StaticClass, &TZemra_UserDefinedDataType::StaticClass}) {
        const TZemra_ClassReader *reader = ReaderOf(cls);
        if (!reader)
            continue;
        // A reader's own counting function takes precedence over the general one. The groups are
        // counted before the before-load script runs, just as the load reads them before it.
        r += reader->Count_FetchAll ? reader->Count_FetchAll(QStringList(), server, QString())
                                    : Count_FetchAll(*reader, QStringList(), server, QString());
    }

    const QString scriptText = beforeLoadScript(ADatabase);
    // The answer replaces the earlier flag, also when it is No. Without a script nothing is asked
    // and the flag keeps its value, hence the second test of the text below.
    if (!scriptText.isEmpty())
        ADatabase.SetRunBeforeLoadScript(
            AConfirm && AConfirm(QStringLiteral("Run Before Load Script On ") + ADatabase.Server()
                                 + QStringLiteral(".") + ADatabase.Name() + QStringLiteral("?")));

    std::unique_ptr<TZemra_Script> script;
    if (ADatabase.RunBeforeLoadScript() && !scriptText.isEmpty()) {
        script = std::make_unique<TZemra_Script>();
        script->SetParent(server);
        script->SetSQL_Create(scriptText);
    }
    // The script runs before the count so that objects it creates or drops are counted as the load
    // will find them; the rollback then undoes it.
    server->Connection().BeginTrans();
    prepareTransaction(*server, script.get());
    const std::unique_ptr<db::DataSet> objects = server->GetSQLResult(SQL_ObjectCount());
    r += CatalogCount(objects.get(), QStringLiteral("ObjCount"), QStringLiteral("objects"));
    rollbackIfOpen(*server);
    return int(r);
}

} // namespace zemra::catalog
