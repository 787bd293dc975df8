// TZemra_Null: the placeholder for an object that one side lacks.
#pragma once

#include "model/baseitem.h"

namespace zemra::model {

class TZemra_Null : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Null() = default;
    explicit TZemra_Null(const TZemra_ItemClass *AObjType) : FObjType(AObjType) {}

    const TZemra_ItemClass *ObjType() const { return FObjType; }
    void SetObjType(const TZemra_ItemClass *AValue) { FObjType = AValue; }

    bool GetIsNull() const override { return true; }
    bool GetExists() const override { return false; }
    // The class the placeholder stands for.
    const TZemra_ItemClass *GetItemType() const override { return FObjType; }
    bool IsEqualTo(const TZemra_BaseItem *AItem) const override;
    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

private:
    const TZemra_ItemClass *FObjType = nullptr;
};

} // namespace zemra::model
