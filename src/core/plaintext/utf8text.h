// Text files as UTF-8 bytes with the standard library alone, for the
// command-line diff. The reading decides as db::DecodeScriptText does for
// the texts it takes and refuses the rest, so that the caller can hand
// those to the full reading.
#pragma once

#include <string>
#include <string_view>

namespace zemra::plaintext {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short (noncharacters are fine).
bool IsUtf8(std::string_view bytes);

// Turns a file's bytes into its text as UTF-8, in place: ASCII and UTF-8
// as they stand (a leading UTF-8 byte-order mark dropped), other bytes
// read in windows-1252 (its five undefined bytes stand for the control
// characters of the same number). False, with the bytes unchanged, for
// what this reading leaves to the full one: another byte-order mark,
// bytes that are not UTF-8 after a UTF-8 mark, a second mark right after
// the first, a NUL byte.
bool ToUtf8Text(std::string &bytes);

} // namespace zemra::plaintext
