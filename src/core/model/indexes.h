// Index-like items: TZemra_BaseIndex and its TZemra_Index and TZemra_PrimaryKey.
#pragma once

#include "model/column.h"
#include "model/constraints.h"

namespace zemra::model {

class TZemra_BaseIndex : public TZemra_Constraint
{
    ZEMRA_ITEM_CLASS
public:
    // Key columns in key order; not owned.
    const TZemra_ColumnArray &Columns() const { return FColumns; }
    TZemra_ColumnArray &Columns() { return FColumns; }
    void SetColumns(TZemra_ColumnArray AValue) { FColumns = std::move(AValue); }
    bool Unique() const { return FUnique; }
    void SetUnique(bool AValue) { FUnique = AValue; }
    bool Clustered() const { return FClustered; }
    void SetClustered(bool AValue) { FClustered = AValue; }
    bool Constraint() const { return FConstraint; }
    void SetConstraint(bool AValue) { FConstraint = AValue; }
    int FillFact() const { return FFillFact; }
    void SetFillFact(int AValue) { FFillFact = AValue; }
    // One character per key column: "1" descending, "0" ascending.
    const QString &Desc() const { return FDesc; }
    void SetDesc(const QString &AValue) { FDesc = AValue; }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

private:
    TZemra_ColumnArray FColumns;
    bool FUnique = true;
    bool FClustered = true;
    bool FConstraint = true;
    int FFillFact = 0;
    QString FDesc;
};

class TZemra_Index : public TZemra_BaseIndex
{
    ZEMRA_ITEM_CLASS
public:
    // The stored create text is added as it is; the stored drop text drops
    // it for an update (sql_keys.cpp).
    QString GetSQL_AddForUpdate() const override { return GetSQL_Create(); }
    QString GetSQL_DropForUpdate() const override { return FSQL_Drop; }
};

class TZemra_PrimaryKey : public TZemra_BaseIndex
{
    ZEMRA_ITEM_CLASS
public:
    // Built from the key's fields (sql_keys.cpp).
    QString GetSQL_Create() const override;
};

} // namespace zemra::model
