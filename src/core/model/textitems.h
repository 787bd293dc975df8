// Objects defined by SQL text: TZemra_TextBaseItem and its views,
// triggers, functions and procedures. The definition is SQL_Create.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_TextBaseItem : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    bool QuotedIdentifier() const { return FQuotedIdentifier; }
    void SetQuotedIdentifier(bool AValue) { FQuotedIdentifier = AValue; }
    bool AnsiNulls() const { return FAnsiNulls; }
    void SetAnsiNulls(bool AValue) { FAnsiNulls = AValue; }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;
    // The stored definition (sql_programmables.cpp).
    QString GetSQL_Add() const override;

private:
    bool FQuotedIdentifier = false;
    bool FAnsiNulls = false;
};

class TZemra_View : public TZemra_TextBaseItem
{
    ZEMRA_ITEM_CLASS
public:
    // The drop text the reader stores with the view (sql_programmables.cpp).
    static QString DropText(const QString &ANameFullBracket);
    // Asks the view's database whether the view exists.
    bool GetExists() const override;
};

class TZemra_Trigger : public TZemra_TextBaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Table *ParentTable() const { return FParentTable; }
    void SetParentTable(TZemra_Table *AValue) { FParentTable = AValue; }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;
    QString GetSQL_Drop() const override;

private:
    TZemra_Table *FParentTable = nullptr;
};

class TZemra_Function : public TZemra_TextBaseItem
{
    ZEMRA_ITEM_CLASS
public:
    QString GetSQL_Drop() const override;
};

class TZemra_Procedure : public TZemra_TextBaseItem
{
    ZEMRA_ITEM_CLASS
public:
    QString GetSQL_Drop() const override;
};

} // namespace zemra::model
