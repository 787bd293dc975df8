// Line hashes for the line comparison: a CRC-32 over the low byte of every
// UTF-16 code unit, optionally after dropping blanks and folding case.
#pragma once

#include <QStringView>

#include <cstdint>

namespace zemra::compare {

// The standard CRC-32 (reflected polynomial EDB88320, initial value
// FFFFFFFF, final complement) fed with the low 8 bits of each of the
// `length` code units at `p`. A length of 0 gives 0.
uint32_t CalcCRC32(const char16_t *p, qsizetype length);

// The same over single bytes (Latin-1 text): equal to the code-unit form for
// text below U+0100.
uint32_t CalcCRC32(const char *p, qsizetype length);

// CRC-32 of the line after removing tabs and spaces (IgnoreBlanks) and
// lower-casing it by the locale (IgnoreCase).
uint32_t HashLine(QStringView line, bool IgnoreCase, bool IgnoreBlanks);

// The text HashLine hashes: the line with the same options applied.
QString NormalizeLine(QStringView line, bool IgnoreCase, bool IgnoreBlanks);

} // namespace zemra::compare
