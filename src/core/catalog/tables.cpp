// Tables: a table per name of a batch, read with all its parts.
#include "catalog/tables.h"

#include "catalog/columns.h"
#include "catalog/constraints.h"
#include "catalog/keys.h"
#include "model/baseitems.h"
#include "model/column.h"
#include "model/constraints.h"
#include "model/database.h"
#include "model/indexes.h"
#include "model/table.h"

namespace zemra::catalog {

using namespace model;

// Builds table items from names and fills their part slots from the catalog. TableReader leads to
// FetchTables, which calls ReadTable once per name; ReadTable puts an empty group into its slot
// and FetchGroupMembers then fills it through the reader registered for the group's member class.
// TableOf and DatabaseGroup work the other way, leading from an item to its table or to a group of
// its database.
TZemra_Table *TableOf(const TZemra_BaseItem *AParent)
{
    TZemra_Table *t = AParent ? AParent->Table() : nullptr;
    if (!t)
        throw EZemra_Error(QStringLiteral("Table parts are read for a table."));
    return t;
}

TZemra_BaseItem *DatabaseGroup(const TZemra_BaseItem *AItem, const TZemra_ItemClass *AClass)
{
    const TZemra_Database *db = AItem ? AItem->DataBase() : nullptr;
    if (!db)
        return nullptr;
    // Empty slots are passed over, and the class must be exactly AClass: a group of a derived
    // class does not match.
    for (int i = 0; i < db->Count(); ++i)
        if (TZemra_BaseItem *c = db->Items(i); c && c->ClassType() == AClass)
            return c;
    return nullptr;
}

void FetchGroupMembers(TZemra_BaseItem *AGroup)
{
    const auto *g = dynamic_cast<const TZemra_BaseItems *>(AGroup);
    // A null item, an item that is no group and a member class without a reader all end here
    // quietly, with nothing added.
    const TZemra_ClassReader *r = g ? ReaderOf(g->MemberType()) : nullptr;
    if (r && r->FetchAll)
        AGroup->Add(r->FetchAll(QStringList(), AGroup));
}

std::unique_ptr<TZemra_Table> ReadTable(const QString &AName, const QString &ASchema, TZemra_BaseItem *AParent)
{
    auto t = TZemra_BaseItem::Create<TZemra_Table>(AName, ASchema);
    // The parent comes before any part is read: the part queries need a database, and a new table
    // reaches one only through its parent.
    t->SetParent(AParent);

    // Columns first: the other parts refer to the column items.
    t->SetItems(TZemra_Table::ColumnsSlot,
                TZemra_BaseItems::CreateGroup<TZemra_Columns>(t.get(), &TZemra_Column::StaticClass));
    FetchGroupMembers(t->Items(TZemra_Table::ColumnsSlot));

    t->SetItems(TZemra_Table::ConstraintDefaultsSlot, TZemra_BaseItems::CreateGroup<TZemra_ConstraintDefaults>(
                                                          t.get(), &TZemra_ConstraintDefault::StaticClass));
    FetchGroupMembers(t->Items(TZemra_Table::ConstraintDefaultsSlot));

    // The primary key is a single item and not a group, so its reader is called directly. Only the
    // first key is taken, and without one the slot is left unset.
    TZemra_ItemList keys = PrimaryKeyReader.FetchAll(QStringList(), t.get());
    if (!keys.empty())
        t->SetItems(TZemra_Table::PrimaryKeySlot, std::move(keys.front()));

    t->SetItems(TZemra_Table::IndexsSlot,
                TZemra_BaseItems::CreateGroup<TZemra_Indexs>(t.get(), &TZemra_Index::StaticClass));
    FetchGroupMembers(t->Items(TZemra_Table::IndexsSlot));

    t->SetItems(TZemra_Table::ConstraintChecksSlot, TZemra_BaseItems::CreateGroup<TZemra_ConstraintChecks>(
                                                        t.get(), &TZemra_ConstraintCheck::StaticClass));
    FetchGroupMembers(t->Items(TZemra_Table::ConstraintChecksSlot));
    return t;
}

static TZemra_ItemList FetchTables(const QStringList &AItemNames, TZemra_BaseItem *AParent)
{
    TZemra_ItemList r;
    const QString schema = AParent ? AParent->Schema() : QString();
    // Here an empty name list gives no tables, whereas for the readers that filter rows with
    // SkipName it means all of them.
    for (const QString &name : AItemNames)
        r.push_back(ReadTable(name, schema, AParent));
    return r;
}

// Without an SQL_FetchAll entry, Count_FetchAll answers 0 for this reader.
const TZemra_ClassReader TableReader{&TZemra_Table::StaticClass, &FetchTables};

} // namespace zemra::catalog
