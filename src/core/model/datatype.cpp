// Type names and conversions of the system data types.
#include "model/datatype.h"

namespace zemra::model {

// Converts system data types between one-byte codes, names and script text, with this table as the
// shared source. An entry's position is its code, so the order must match TZemra_DataType; a name
// out of place would mislabel types in both directions.
static const char *const kTypeNames[Zemra_HighDataType + 1] = {
    "Image",     "Sql_Variant", "SmallDateTime", "Bit",          "Int",           "BigInt",    "SmallInt",
    "Text",      "DateTime",    "nText",         "TinyInt",      "UniqueIdentifier", "Real",   "Money",
    "Decimal",   "Numeric",     "VarBinary",     "Binary",       "Char",          "nChar",     "nVarChar",
    "VarChar",   "Float",       "SmallMoney",    "Date",         "DateTimeOffset", "DateTime2", "Time",
    "TimeStamp", "RowVersion",  "Xml",           "HierarchyId",  "geography",     "geometry"};

QString Zemra_DataTypes(int AType)
{
    // Covers s_dt_None too: 255 lies past the table's end and gives an empty string.
    if (AType < 0 || AType > Zemra_HighDataType)
        return QString();
    return QLatin1String(kTypeNames[AType]);
}

TZemra_DataType DataTypeOf(const QString &ADBDataType)
{
    // The whole name must match, so "nvarchar" finds s_dt_nVarChar while "nvarchar(50)" ends as
    // s_dt_None.
    for (int i = 0; i <= Zemra_HighDataType; ++i)
        if (ADBDataType.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0)
            return TZemra_DataType(i);
    return s_dt_None;
}

QString TypeAsText(int AType, int ADataLen, int ADataScale)
{
    if (AType < 0 || AType > Zemra_HighDataType)
        return QString();
    const QString name = QLatin1String(kTypeNames[AType]);
    const QString len = QString::number(ADataLen);
    const QString scale = QString::number(ADataScale);
    switch (AType) {
    case s_dt_Decimal:
    case s_dt_Numeric:
        return name + u'(' + len + u',' + scale + u')';
    case s_dt_VarBinary:
    case s_dt_nVarChar:
    case s_dt_VarChar:
        // A length of zero or below selects the unbounded form: VarChar with -1 becomes
        // "VarChar(Max)", with 50 "VarChar(50)".
        return ADataLen > 0 ? name + u'(' + len + u')' : name + QLatin1String("(Max)");
    case s_dt_Binary:
    case s_dt_Char:
    case s_dt_nChar:
        return name + u'(' + len + u')';
    case s_dt_DateTimeOffset:
    case s_dt_DateTime2:
    case s_dt_Time:
        return ADataLen > 0 ? name + u'(' + len + u',' + scale + u')' : name;
    default:
        // Length and scale are ignored here: Int with length 4 stays "Int".
        return name;
    }
}

} // namespace zemra::model
