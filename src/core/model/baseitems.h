// Groups: TZemra_BaseItems and its subclasses, items whose children are the
// members of one class (defaults, rules, types, a table's parts, scripts).
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Column;

class TZemra_BaseItems : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_BaseItems();

    // A group of class G: parent AParent (whose schema it copies) and member
    // class AMemberType. The group is not added to the parent.
    template <class G>
    static std::unique_ptr<G> CreateGroup(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMemberType)
    {
        auto r = std::make_unique<G>();
        r->InitGroup(AParent, AMemberType);
        return r;
    }

    const TZemra_ItemClass *MemberType() const { return FMemberType; }
    void SetMemberType(const TZemra_ItemClass *AValue) { FMemberType = AValue; }

    // The name without its first and last characters, then "[]".
    QString GetViewName() const override;
    // The members' statements joined with CR LF (Add: with a blank) (sql_tables.cpp).
    QString GetSQL_Add() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_Create() const override;
    QString GetSQL_DropForUpdate() const override;
    QString GetSQL_AddForUpdate() const override;
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;
    bool IsEqualTo(const TZemra_BaseItem *AItem) const override;

protected:
    // Named "^" + class name without "TZemra_" + "^", schema "dbo".
    explicit TZemra_BaseItems(const TZemra_ItemClass *AClass);
    void InitGroup(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMemberType);

    const TZemra_ItemClass *FMemberType = nullptr;
};

#define ZEMRA_GROUP_CLASS(Cls, Base)        \
    class Cls : public Base                 \
    {                                       \
        ZEMRA_ITEM_CLASS                    \
    public:                                 \
        Cls() : Base(&StaticClass) {}       \
    };

ZEMRA_GROUP_CLASS(TZemra_Defaults, TZemra_BaseItems)
ZEMRA_GROUP_CLASS(TZemra_Rules, TZemra_BaseItems)
ZEMRA_GROUP_CLASS(TZemra_UserDefinedDataTypes, TZemra_BaseItems)
ZEMRA_GROUP_CLASS(TZemra_Indexs, TZemra_BaseItems)
ZEMRA_GROUP_CLASS(TZemra_ConstraintChecks, TZemra_BaseItems)
ZEMRA_GROUP_CLASS(TZemra_ConstraintDefaults, TZemra_BaseItems)

class TZemra_Columns : public TZemra_BaseItems
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Columns() : TZemra_BaseItems(&StaticClass) {}
    // The first member that is an identity column, or none.
    TZemra_Column *IdentityColumn() const;
    bool HasIdentity() const { return IdentityColumn() != nullptr; }
    // The members' texts concatenated as they are (sql_tables.cpp).
    QString GetSQL_AfterCreate() const override;
    QString GetSQL_BeforeDrop() const override;
    bool IsEqualTo(const TZemra_BaseItem *AItem) const override;
};

// Script groups have no schema; CreateIn appends the new group to its parent.
class TZemra_Scripts : public TZemra_BaseItems
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Scripts() : TZemra_Scripts(&StaticClass) {}
    QString GetSchema() const override { return QString(); }
    template <class G = TZemra_Scripts>
    static G *CreateIn(TZemra_BaseItem *AParent, const TZemra_ItemClass *AMemberType)
    {
        auto g = CreateGroup<G>(AParent, AMemberType);
        G *r = g.get();
        if (AParent)
            AParent->Add(std::move(g));
        else
            return nullptr;
        return r;
    }

protected:
    explicit TZemra_Scripts(const TZemra_ItemClass *AClass);
};

class TZemra_TypeScripts : public TZemra_Scripts
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_TypeScripts() : TZemra_Scripts(&StaticClass) {}
};

} // namespace zemra::model
