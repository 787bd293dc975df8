// Tables: the five positions and how a snapshot fills them.
#include "model/table.h"

#include "model/baseitems.h"
#include "model/column.h"
#include "model/indexes.h"
#include "model/snapshot.h"

namespace zemra::model {

ZEMRA_DEFINE_ITEM_CLASS(TZemra_Table, TZemra_BaseItem)

TZemra_Table::TZemra_Table() { FItems.resize(Zemra_TableItemCount); }

void TZemra_Table::CreateEmptyGroups()
{
    if (Count() < Zemra_TableItemCount)
        SetCount(Zemra_TableItemCount);
    if (!Items(ColumnsSlot))
        SetItems(ColumnsSlot, TZemra_BaseItems::CreateGroup<TZemra_Columns>(this, &TZemra_Column::StaticClass));
    if (!Items(ConstraintDefaultsSlot))
        SetItems(ConstraintDefaultsSlot, TZemra_BaseItems::CreateGroup<TZemra_ConstraintDefaults>(
                                             this, &TZemra_ConstraintDefault::StaticClass));
    if (!Items(IndexsSlot))
        SetItems(IndexsSlot, TZemra_BaseItems::CreateGroup<TZemra_Indexs>(this, &TZemra_Index::StaticClass));
    if (!Items(ConstraintChecksSlot))
        SetItems(ConstraintChecksSlot, TZemra_BaseItems::CreateGroup<TZemra_ConstraintChecks>(
                                           this, &TZemra_ConstraintCheck::StaticClass));
}

TZemra_Columns *TZemra_Table::Columns() const { return dynamic_cast<TZemra_Columns *>(Items(ColumnsSlot)); }
TZemra_ConstraintDefaults *TZemra_Table::ConstraintDefaults() const
{
    return dynamic_cast<TZemra_ConstraintDefaults *>(Items(ConstraintDefaultsSlot));
}
TZemra_PrimaryKey *TZemra_Table::PrimaryKey() const { return dynamic_cast<TZemra_PrimaryKey *>(Items(PrimaryKeySlot)); }
TZemra_Indexs *TZemra_Table::Indexs() const { return dynamic_cast<TZemra_Indexs *>(Items(IndexsSlot)); }
TZemra_ConstraintChecks *TZemra_Table::ConstraintChecks() const
{
    return dynamic_cast<TZemra_ConstraintChecks *>(Items(ConstraintChecksSlot));
}

int TZemra_Table::SlotOf(const TZemra_ItemClass *AClass)
{
    if (AClass == &TZemra_Columns::StaticClass)
        return ColumnsSlot;
    if (AClass == &TZemra_ConstraintDefaults::StaticClass)
        return ConstraintDefaultsSlot;
    if (AClass == &TZemra_PrimaryKey::StaticClass)
        return PrimaryKeySlot;
    if (AClass == &TZemra_Indexs::StaticClass)
        return IndexsSlot;
    if (AClass == &TZemra_ConstraintChecks::StaticClass)
        return ConstraintChecksSlot;
    return -1;
}

void TZemra_Table::SetFromString_Items(const TZemra_AttNodes &AttNodes)
{
    FItems.clear();
    FItems.resize(Zemra_TableItemCount);
    for (const TZemra_AttNodes &c : AttNodes.Children()) {
        std::unique_ptr<TZemra_BaseItem> item = c.CreateNode(this);
        if (!item)
            continue;
        const int slot = SlotOf(item->ClassType());
        if (slot < 0)
            throw EZemra_Error(item->ClassName() + QLatin1String(" Is Not Defined In Table.SetFromString_Items!"));
        // A second group of one kind would free the first, to which the
        // references read so far point.
        if (FItems[size_t(slot)])
            throw EZemra_Error(QStringLiteral("Table %1 holds more than one %2.").arg(NameFull(), item->ClassName()));
        FItems[size_t(slot)] = std::move(item);
    }
}

QString TableNameFullBracket(const TZemra_BaseItem *AItem)
{
    const TZemra_Table *t = AItem->Table();
    return t ? t->NameFullBracket() : QString();
}

} // namespace zemra::model
