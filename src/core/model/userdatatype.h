// TZemra_UserDefinedDataType: a user-defined data type over a system type.
#pragma once

#include "model/baseitem.h"
#include "model/datatype.h"

namespace zemra::model {

class TZemra_Default;
class TZemra_Rule;
class TZemra_Database;

class TZemra_UserDefinedDataType : public TZemra_BaseItem
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_DataType DataType() const { return FDataType; }
    void SetDataType(TZemra_DataType AValue) { FDataType = AValue; }
    int DataLen() const { return FDataLen; }
    void SetDataLen(int AValue) { FDataLen = AValue; }
    int DataScale() const { return FDataScale; }
    void SetDataScale(int AValue) { FDataScale = AValue; }
    bool AllowNull() const { return FAllowNull; }
    void SetAllowNull(bool AValue) { FAllowNull = AValue; }
    TZemra_Default *Default() const { return FDefault; }
    void SetDefault(TZemra_Default *AValue) { FDefault = AValue; }
    TZemra_Rule *Rule() const { return FRule; }
    void SetRule(TZemra_Rule *AValue) { FRule = AValue; }

    static TZemra_DataType DataTypeOf(const QString &ADBDataType) { return model::DataTypeOf(ADBDataType); }

    // Statements (sql_types.cpp).
    using TZemra_BaseItem::Create;
    static std::unique_ptr<TZemra_UserDefinedDataType> Create(const QString &AName, const QString &ASchema,
                                                              TZemra_DataType ADataType, int ADataLen,
                                                              int ADataScale, bool AAllowNull,
                                                              TZemra_Default *ADefault, TZemra_Rule *ARule);
    // The major version of the server of the base database
    // (TZemra_Database::BaseDatabase) as an integer, 0 when it is not a number.
    int TargetDBVersion() const;
    QString GetSQL_Create() const override;
    QString GetSQL_Add() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_DropForUpdate() const override;
    QString GetSQL_AddForUpdate() const override;

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;
    bool IsEqualTo(const TZemra_BaseItem *AItem) const override;

private:
    TZemra_DataType FDataType = s_dt_Image;
    int FDataLen = 0;
    int FDataScale = 0;
    bool FAllowNull = true;
    TZemra_Default *FDefault = nullptr;
    TZemra_Rule *FRule = nullptr;
};

} // namespace zemra::model
