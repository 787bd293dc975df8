// UTF-8 checking and the windows-1252 reading. The check runs over every
// byte of large files, so ASCII goes a word or two at a time.
#include "plaintext/utf8text.h"

#include <cstdint>
#include <cstring>

namespace zemra::plaintext {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr uint64_t kHighBits = 0x8080808080808080ull;

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string fromWindows1252(std::string_view bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char b : bytes) {
        const auto c = uint8_t(b);
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char32_t(c));
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

bool IsUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const uint8_t *const end = p + bytes.size();
    while (p < end) {
        // ASCII sixteen bytes a step, up to the word with a high bit.
        for (uint64_t w[2]; end - p >= 16; p += 16) {
            std::memcpy(w, p, 16);
            if ((w[0] | w[1]) & kHighBits)
                break;
        }
        for (uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            if (w & kHighBits)
                break;
        }
        if (p == end)
            break;
        const uint8_t c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The length of the sequence and the range of its second byte,
        // which rules out overlong forms, surrogates and values past U+10FFFF.
        int n;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else
            return false;
        if (end - p < n || p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += n;
    }
    return true;
}

bool ToUtf8Text(std::string &bytes)
{
    // UTF-16 and UTF-32 marks (UTF-32LE's begins with UTF-16LE's).
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")
        || startsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)))
        return false;
    if (std::memchr(bytes.data(), 0, bytes.size()))
        return false;
    const bool marked = startsWith(bytes, kUtf8Mark);
    const std::string_view text = std::string_view(bytes).substr(marked ? kUtf8Mark.size() : 0);
    if (IsUtf8(text)) {
        // The UTF-8 decoder drops a mark at the start of what it decodes.
        if (marked && startsWith(text, kUtf8Mark))
            return false;
        if (marked)
            bytes.erase(0, kUtf8Mark.size());
        return true;
    }
    if (marked)
        return false;
    bytes = fromWindows1252(bytes);
    return true;
}

} // namespace zemra::plaintext
