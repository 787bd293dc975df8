// The text forms of the stored connection history: the hex form (four
// upper-case hex digits per 16-bit unit, low byte first), the short hex
// form of entries written by older versions (two digits per character, its
// low byte only), and the version rule that tells the two apart. Neither
// form protects anything: passwords go to the secret store.
#pragma once

#include <QString>

namespace zemra::connections {

QString HexEncode(const QString &text);
QString HexDecode(const QString &hex);
QString ShortHexEncode(const QString &text);
// Pairs of digits, each one character; a trailing odd digit is ignored.
QString ShortHexDecode(const QString &hex);

// The first version that writes the hex form.
inline constexpr const char *kFirstHexVersion = "2.0.0.1";
// True for a version before kFirstHexVersion, compared number by number;
// an empty or unreadable version is old.
bool IsOldEntryVersion(const QString &version);
// Decodes a value of an entry of that version.
QString DecodeEntryValue(const QString &stored, bool oldEntry);

} // namespace zemra::connections
