// TZemra_ForeignKey: a FOREIGN KEY constraint; a child of the database.
#pragma once

#include "model/column.h"
#include "model/constraints.h"

namespace zemra::model {

class TZemra_ForeignKey : public TZemra_Constraint
{
    ZEMRA_ITEM_CLASS
public:
    // The referenced (primary-key side) table.
    TZemra_Table *P_Table() const { return FP_Table; }
    void SetP_Table(TZemra_Table *AValue) { FP_Table = AValue; }
    // The key's own columns, which belong to F_Table.
    const TZemra_ColumnArray &P_Columns() const { return FP_Columns; }
    TZemra_ColumnArray &P_Columns() { return FP_Columns; }
    // The table that holds the key.
    TZemra_Table *F_Table() const { return FF_Table; }
    void SetF_Table(TZemra_Table *AValue) { FF_Table = AValue; }
    // The referenced columns, which belong to P_Table.
    const TZemra_ColumnArray &F_Columns() const { return FF_Columns; }
    TZemra_ColumnArray &F_Columns() { return FF_Columns; }

    // The referencing table, F_Table.
    TZemra_Table *GetTable() const override { return FF_Table; }
    // ALTER TABLE F_Table DROP CONSTRAINT name (sql_keys.cpp).
    QString GetSQL_Drop() const override;
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

private:
    TZemra_Table *FP_Table = nullptr;
    TZemra_ColumnArray FP_Columns;
    TZemra_Table *FF_Table = nullptr;
    TZemra_ColumnArray FF_Columns;
};

} // namespace zemra::model
