// TZemra_Column: one column of a table.
#pragma once

#include "model/constraints.h"
#include "model/datatype.h"

namespace zemra::model {

class TZemra_UserDefinedDataType;
class TZemra_Rule;
class TZemra_Default;

class TZemra_Column : public TZemra_TableRelated
{
    ZEMRA_ITEM_CLASS
public:
    TZemra_Column() = default;
    explicit TZemra_Column(const QString &AName) { FName = AName; }

    int IdentitySeed() const { return FIdentitySeed; }
    void SetIdentitySeed(int AValue) { FIdentitySeed = AValue; }
    int IdentityIncrement() const { return FIdentityIncrement; }
    void SetIdentityIncrement(int AValue) { FIdentityIncrement = AValue; }
    bool IsIdentity() const { return FIdentityIncrement != 0; }
    bool IsRowGuid() const { return FIsRowGuid; }
    void SetIsRowGuid(bool AValue) { FIsRowGuid = AValue; }
    TZemra_DataType Type() const { return FType; }
    void SetType(TZemra_DataType AValue) { FType = AValue; }
    int Len() const { return FLen; }
    void SetLen(int AValue) { FLen = AValue; }
    int Scale() const { return FScale; }
    void SetScale(int AValue) { FScale = AValue; }
    const QString &Collation() const { return FCollation; }
    void SetCollation(const QString &AValue) { FCollation = AValue; }
    bool Nullable() const { return FNullable; }
    void SetNullable(bool AValue) { FNullable = AValue; }
    TZemra_UserDefinedDataType *UDDataType() const { return FUDDataType; }
    void SetUDDataType(TZemra_UserDefinedDataType *AValue) { FUDDataType = AValue; }
    bool NotForReplication() const { return FNotForReplication; }
    void SetNotForReplication(bool AValue) { FNotForReplication = AValue; }
    TZemra_Rule *Rule() const { return FRule; }
    void SetRule(TZemra_Rule *AValue) { FRule = AValue; }
    const QString &Formula() const { return FFormula; }
    void SetFormula(const QString &AValue) { FFormula = AValue; }
    TZemra_Default *Default() const { return FDefault; }
    void SetDefault(TZemra_Default *AValue) { FDefault = AValue; }

    // Formula when set; else the user type's name; else TypeAsText of the own type.
    QString DataType() const;

    // Statements (sql_tables.cpp). The definition as written after ADD and
    // inside CREATE TABLE; ANewDataType is the other side's type text.
    QString GetSQL_AddBase(const QString &ANewDataType) const;
    QString GetSQL_Add() const override;
    QString GetSQL_Create() const override;
    QString GetSQL_Drop() const override;
    QString GetSQL_AfterAdd() const override;
    QString GetSQL_AfterCreate() const override;
    QString GetSQL_AddForUpdate() const override { return QString(); }
    QString GetSQL_DropForUpdate() const override { return QString(); }
    void SetLenTo(int ANewLen) { FLen = ANewLen; }

    QString GetToString_FixedFields() const override;
    void SetFromString_FixedFields(const TZemra_AttNodes &AttNodes) override;

private:
    int FIdentitySeed = 0;
    int FIdentityIncrement = 0;
    bool FIsRowGuid = false;
    TZemra_DataType FType = s_dt_None;
    int FLen = 0;
    int FScale = 0;
    QString FCollation;
    bool FNullable = true;
    TZemra_UserDefinedDataType *FUDDataType = nullptr;
    bool FNotForReplication = false;
    TZemra_Rule *FRule = nullptr;
    QString FFormula;
    TZemra_Default *FDefault = nullptr;
};

using TZemra_ColumnArray = std::vector<TZemra_Column *>;

// The column references ACount named APrefix0... of a snapshot element;
// entries that are not columns stay empty.
TZemra_ColumnArray ColumnRefs(const TZemra_AttNodes &AttNodes, const char *APrefix, int ACount,
                              const TZemra_BaseItem *AScope);

// The two columns whose type follows the longer side of a comparison
// (their copy never shortens the text).
bool IsWideningColumn(const QString &ATable, const QString &AColumn);
// The length of an nVarChar(n) type text: the part between its first nine
// characters and its last one. A maximum length is the largest; any other
// text gives false.
bool TypeTextLength(const QString &AType, qint64 &oLen);

} // namespace zemra::model
