// TZemra_Table: a user table with its five fixed child positions.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Columns;
class TZemra_ConstraintDefaults;
class TZemra_PrimaryKey;
class TZemra_Indexs;
class TZemra_ConstraintChecks;
class TZemra_ForeignKey;

constexpr int Zemra_TableItemCount = 5;

class TZemra_Table : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    // The positions of a table's children.
    enum Slot { ColumnsSlot = 0, ConstraintDefaultsSlot = 1, PrimaryKeySlot = 2, IndexsSlot = 3,
                ConstraintChecksSlot = 4 };

    TZemra_Table(); // five empty positions

    // Fills the four group positions that are empty with empty groups that
    // take this table as parent and its schema.
    void CreateEmptyGroups();

    TZemra_Columns *Columns() const;
    TZemra_ConstraintDefaults *ConstraintDefaults() const;
    TZemra_PrimaryKey *PrimaryKey() const;
    TZemra_Indexs *Indexs() const;
    TZemra_ConstraintChecks *ConstraintChecks() const;
    // The position of a child of class AClass, -1 for any other class.
    static int SlotOf(const TZemra_ItemClass *AClass);

    // Statements (sql_tables.cpp).
    QString GetSQL_Create() const override;
    QString GetSQL_AfterCreate() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_DropForUpdate() const override;
    QString GetSQL_AddForUpdate() const override;
    // The foreign keys among the database's children whose P_Table (with
    // AGetP_Table) or F_Table (without) is this table, in child order.
    std::vector<TZemra_ForeignKey *> GetForeignKeys(bool AGetP_Table) const;

    // Children go to the position of their class.
    void SetFromString_Items(const TZemra_AttNodes &AttNodes) override;
    bool IsEqualTo(const TZemra_BaseItem *AItem) const override;
};

// The NameFullBracket of AItem's table; empty when it is in none.
QString TableNameFullBracket(const TZemra_BaseItem *AItem);

} // namespace zemra::model
