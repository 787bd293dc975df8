// The attribute text of snapshot elements.
#include "model/xmltext.h"

#include "model/baseitem.h"

namespace zemra::model {

// StrHex's form of AValue appended to AText.
static void appendHex(QString &AText, const QString &AValue)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    const qsizetype at = AText.size();
    AText.resize(at + AValue.size() * 4);
    char16_t *out = reinterpret_cast<char16_t *>(AText.data()) + at;
    for (QChar ch : AValue) {
        const char16_t u = ch.unicode();
        const unsigned lo = u & 0xFF, hi = u >> 8;
        *out++ = char16_t(kHexDigits[lo >> 4]);
        *out++ = char16_t(kHexDigits[lo & 15]);
        *out++ = char16_t(kHexDigits[hi >> 4]);
        *out++ = char16_t(kHexDigits[hi & 15]);
    }
}

QString StrHex(const QString &AValue, bool AToHex)
{
    QString r;
    if (AToHex) {
        appendHex(r, AValue);
        return r;
    }
    const qsizetype n = AValue.size() / 4;
    r = QString(n, Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(AValue.constData());
    for (qsizetype i = 0; i < n; ++i, in += 4) {
        const int lo = HexDigitValue(in[0]) * 16 + HexDigitValue(in[1]);
        const int hi = HexDigitValue(in[2]) * 16 + HexDigitValue(in[3]);
        r[i] = QChar(char16_t(hi << 8 | lo));
    }
    return r;
}

// The reserves as entities; in an attribute value (AInValue) also the
// characters a reader would not give back as written: the quotation mark
// that ends the value, and CR, LF and TAB, which attribute-value
// normalisation turns into blanks.
static void appendEscaped(QString &AOut, const QString &AText, bool AInValue)
{
    for (QChar c : AText) {
        switch (c.unicode()) {
        case u'&': AOut += QLatin1String("&amp;"); continue;
        case u'<': AOut += QLatin1String("&lt;"); continue;
        case u'>': AOut += QLatin1String("&gt;"); continue;
        case u'%': AOut += QLatin1String("&#37;"); continue;
        }
        if (AInValue) {
            switch (c.unicode()) {
            case u'"': AOut += QLatin1String("&quot;"); continue;
            case u'\r': AOut += QLatin1String("&#13;"); continue;
            case u'\n': AOut += QLatin1String("&#10;"); continue;
            case u'\t': AOut += QLatin1String("&#9;"); continue;
            }
        }
        AOut += c;
    }
}

QString ReplaceXMLReserves(const QString &AStr)
{
    QString r;
    r.reserve(AStr.size() + 16);
    appendEscaped(r, AStr, false);
    return r;
}

// A blank when AText is not empty, then AttName=" (the value follows).
static void openAtt(QString &AText, QStringView AttName)
{
    if (!AText.isEmpty())
        AText += u' ';
    AText += AttName;
    AText += QLatin1String("=\"");
}

void AppendAtt(QString &AText, QStringView AttName, const QString &AttValue)
{
    if (AttValue.isEmpty())
        return;
    openAtt(AText, AttName);
    appendEscaped(AText, AttValue, true);
    AText += u'"';
}

void AppendHexAtt(QString &AText, QStringView AttName, const QString &AttValue)
{
    if (AttValue.isEmpty())
        return;
    openAtt(AText, AttName);
    appendHex(AText, AttValue); // hex digits need no escaping
    AText += u'"';
}

void AppendItemAtt(QString &AText, QStringView Key, const TZemra_BaseItem *AItem)
{
    if (AItem)
        AppendAtt(AText, Key, AItem->ClassName() + u',' + AItem->NameFull());
}

QString AddAttToText(const QString &AText, const QString &AttName, const QString &AttValue)
{
    QString r = AText;
    AppendAtt(r, AttName, AttValue);
    return r;
}

QString GetToString_ItemFields(const QString &AText, const QString &Key, const TZemra_BaseItem *AItem)
{
    QString r = AText;
    AppendItemAtt(r, Key, AItem);
    return r;
}

} // namespace zemra::model
