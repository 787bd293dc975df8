// Hex and short hex forms.
#include "connections/hexcodec.h"

#include "model/snapshot.h"

#include <QVersionNumber>

namespace zemra::connections {

// Converts the text of stored entry values to and from two hex forms, and judges by an entry's
// version which form it was written in. A reader passes the result of IsOldEntryVersion to
// DecodeEntryValue, which then picks the decoder.
QString HexEncode(const QString &text) { return model::StrHex(text, true); }
QString HexDecode(const QString &hex) { return model::StrHex(hex, false); }

QString ShortHexEncode(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString r;
    r.reserve(text.size() * 2);
    for (QChar ch : text) {
        // Only the low byte survives: "A" becomes "41", but U+20AC becomes "AC" and decodes as
        // U+00AC.
        const unsigned b = ch.unicode() & 0xFF;
        r += QLatin1Char(digits[b >> 4]);
        r += QLatin1Char(digits[b & 15]);
    }
    return r;
}

QString ShortHexDecode(const QString &hex)
{
    QString r;
    r.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const uint b = hex.mid(i, 2).toUInt(&ok, 16);
        // An unreadable pair becomes a null character, so later characters keep their positions.
        r += QChar(char16_t(ok ? b : 0));
    }
    return r;
}

bool IsOldEntryVersion(const QString &version)
{
    qsizetype suffix = 0;
    const QVersionNumber v = QVersionNumber::fromString(version.trimmed(), &suffix);
    if (v.isNull())
        return true;
    return QVersionNumber::compare(v, QVersionNumber::fromString(QLatin1String(kFirstHexVersion))) < 0;
}

QString DecodeEntryValue(const QString &stored, bool oldEntry)
{
    return oldEntry ? ShortHexDecode(stored) : HexDecode(stored);
}

} // namespace zemra::connections
