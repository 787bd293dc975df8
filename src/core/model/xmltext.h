// The attribute text of snapshot elements: the hex form of SQL texts,
// escaping, and appending Name="Value" pairs.
#pragma once

#include <QString>
#include <QStringView>

namespace zemra::model {

class TZemra_BaseItem;

// Hex form: four upper-case hex digits per UTF-16 code unit, low byte first
// (AToHex); decoding reads groups of four and ignores a shorter rest.
QString StrHex(const QString &AValue, bool AToHex);
// "&" "<" ">" "%" as entities, in that order.
QString ReplaceXMLReserves(const QString &AStr);
// Nothing for an empty AttValue; else a blank (when AText is not empty) and
// AttName="AttValue" appended to AText. The value is written escaped: the
// reserves above and also '"', CR, LF and TAB as character entities.
void AppendAtt(QString &AText, QStringView AttName, const QString &AttValue);
// AppendAtt with StrHex(AttValue, true).
void AppendHexAtt(QString &AText, QStringView AttName, const QString &AttValue);
// The reference attribute Key for AItem (nothing without one): its class
// name, "," and NameFull.
void AppendItemAtt(QString &AText, QStringView Key, const TZemra_BaseItem *AItem);
// The same as new texts.
QString AddAttToText(const QString &AText, const QString &AttName, const QString &AttValue);
QString GetToString_ItemFields(const QString &AText, const QString &Key, const TZemra_BaseItem *AItem);
// The integer as written: decimal, "-" when negative.
inline QString IntText(int AValue) { return QString::number(AValue); }

// The value of one hex digit; 0 for any other character (not rejected).
constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

} // namespace zemra::model
