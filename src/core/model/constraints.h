// Table-related items: TZemra_TableRelated and the constraint family
// (TZemra_Constraint, TZemra_ConstraintCheck, TZemra_ConstraintDefault).
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Column;

class TZemra_TableRelated : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
};

class TZemra_Constraint : public TZemra_TableRelated
{
    ZEMRA_ITEM_CLASS
public:
    // Add is the create statement; drop is ALTER TABLE ... DROP CONSTRAINT (sql_keys.cpp).
    QString GetSQL_Add() const override;
    QString GetSQL_Drop() const override;
};

class TZemra_ConstraintCheck : public TZemra_Constraint
{
    ZEMRA_ITEM_CLASS
};

// A DEFAULT constraint on one column; the expression is its SQL_Create.
class TZemra_ConstraintDefault : public TZemra_Constraint
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Column *Column() const { return FColumn; }
    void SetColumn(TZemra_Column *AValue) { FColumn = AValue; }

    // The statement that adds the constraint, built from the stored
    // expression (sql_keys.cpp); the update forms are empty.
    QString GetSQL_Create() const override;
    QString GetSQL_AddForUpdate() const override { return QString(); }
    QString GetSQL_DropForUpdate() const override { return QString(); }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

private:
    TZemra_Column *FColumn = nullptr;
};

} // namespace zemra::model
