// The system data types as one-byte codes, their script names and the two
// conversions between names and codes.
#pragma once

#include <QString>

#include <cstdint>

namespace zemra::model {

enum TZemra_DataType : std::uint8_t {
    s_dt_Image,
    s_dt_Sql_Variant,
    s_dt_SmallDateTime,
    s_dt_Bit,
    s_dt_Int,
    s_dt_BigInt,
    s_dt_SmallInt,
    s_dt_Text,
    s_dt_DateTime,
    s_dt_nText,
    s_dt_TinyInt,
    s_dt_UniqueIdentifier,
    s_dt_Real,
    s_dt_Money,
    s_dt_Decimal,
    s_dt_Numeric,
    s_dt_VarBinary,
    s_dt_Binary,
    s_dt_Char,
    s_dt_nChar,
    s_dt_nVarChar,
    s_dt_VarChar,
    s_dt_Float,
    s_dt_SmallMoney,
    s_dt_Date,
    s_dt_DateTimeOffset,
    s_dt_DateTime2,
    s_dt_Time,
    s_dt_TimeStamp,
    s_dt_RowVersion,
    s_dt_Xml,
    s_dt_HierarchyId,
    s_dt_geography,
    s_dt_geometry,
    // Outside the enumeration: no system type.
    s_dt_None = 255
};

constexpr int Zemra_HighDataType = 33;

// The type name of a code (empty above 33).
QString Zemra_DataTypes(int AType);
// The code whose type name equals ADBDataType ignoring case; s_dt_None when none.
TZemra_DataType DataTypeOf(const QString &ADBDataType);
// The type as written in scripts, e.g. "nVarChar(50)", "Decimal(18,4)";
// empty for a code above 33.
QString TypeAsText(int AType, int ADataLen, int ADataScale);

} // namespace zemra::model
