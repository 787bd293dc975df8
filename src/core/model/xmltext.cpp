// The attribute text of snapshot elements.
#include "model/xmltext.h"

#include "model/baseitem.h"

namespace zemra::model {

static const char kHexDigits[] = "0123456789ABCDEF";

QString StrHex(const QString &AValue, bool AToHex)
{
    QString r;
    if (AToHex) {
        r.resize(AValue.size() * 4);
        QChar *out = r.data();
        for (QChar ch : AValue) {
            const char16_t u = ch.unicode();
            const unsigned lo = u & 0xFF, hi = u >> 8;
            *out++ = QLatin1Char(kHexDigits[lo >> 4]);
            *out++ = QLatin1Char(kHexDigits[lo & 15]);
            *out++ = QLatin1Char(kHexDigits[hi >> 4]);
            *out++ = QLatin1Char(kHexDigits[hi & 15]);
        }
        return r;
    }
    const qsizetype n = AValue.size() / 4;
    r.resize(n);
    const char16_t *in = reinterpret_cast<const char16_t *>(AValue.constData());
    for (qsizetype i = 0; i < n; ++i, in += 4) {
        const int lo = HexDigitValue(in[0]) * 16 + HexDigitValue(in[1]);
        const int hi = HexDigitValue(in[2]) * 16 + HexDigitValue(in[3]);
        r[i] = QChar(char16_t(hi << 8 | lo));
    }
    return r;
}

QString ReplaceXMLReserves(const QString &AStr)
{
    QString r;
    r.reserve(AStr.size() + 16);
    for (QChar c : AStr) {
        switch (c.unicode()) {
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        case u'%': r += QLatin1String("&#37;"); break;
        default: r += c;
        }
    }
    return r;
}

// The reserves, and the characters a reader would not give back as
// written: the quotation mark that ends the value, and CR, LF and TAB,
// which attribute-value normalisation turns into blanks.
static void appendEscapedValue(QString &AOut, const QString &AValue)
{
    for (QChar c : AValue) {
        switch (c.unicode()) {
        case u'&': AOut += QLatin1String("&amp;"); break;
        case u'<': AOut += QLatin1String("&lt;"); break;
        case u'>': AOut += QLatin1String("&gt;"); break;
        case u'%': AOut += QLatin1String("&#37;"); break;
        case u'"': AOut += QLatin1String("&quot;"); break;
        case u'\r': AOut += QLatin1String("&#13;"); break;
        case u'\n': AOut += QLatin1String("&#10;"); break;
        case u'\t': AOut += QLatin1String("&#9;"); break;
        default: AOut += c;
        }
    }
}

void AppendAtt(QString &AText, QStringView AttName, const QString &AttValue)
{
    if (AttValue.isEmpty())
        return;
    if (!AText.isEmpty())
        AText += u' ';
    AText += AttName;
    AText += QLatin1String("=\"");
    appendEscapedValue(AText, AttValue);
    AText += u'"';
}

void AppendHexAtt(QString &AText, QStringView AttName, const QString &AttValue)
{
    if (AttValue.isEmpty())
        return;
    if (!AText.isEmpty())
        AText += u' ';
    AText += AttName;
    AText += QLatin1String("=\"");
    // Hex digits need no escaping.
    const qsizetype at = AText.size();
    AText.resize(at + AttValue.size() * 4);
    char16_t *out = reinterpret_cast<char16_t *>(AText.data()) + at;
    for (QChar ch : AttValue) {
        const char16_t u = ch.unicode();
        const unsigned lo = u & 0xFF, hi = u >> 8;
        *out++ = char16_t(kHexDigits[lo >> 4]);
        *out++ = char16_t(kHexDigits[lo & 15]);
        *out++ = char16_t(kHexDigits[hi >> 4]);
        *out++ = char16_t(kHexDigits[hi & 15]);
    }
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
