// The hash of the line tables: any hash that is equal for equal lines will
// do, since every hit is confirmed by the texts. Eight characters per
// multiply, fed with the low byte of each code unit so that a Latin-1 line
// and a UTF-16 line of the same characters hash alike. Standard library
// only: the command-line diff uses it without Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zemra::compare {

namespace linehash {

constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

inline uint64_t mixIn(uint64_t h, uint64_t w) { return (h ^ w) * kMix; }

inline uint32_t finish(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return uint32_t(h);
}

} // namespace linehash

inline uint32_t TableHash(const char *p, std::ptrdiff_t n)
{
    using namespace linehash;
    uint64_t h = uint64_t(n) * kMix;
    const bool longLine = n >= 8;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mixIn(h, w);
    }
    if (n > 0 && longLine) {
        // The last eight bytes, shifted down to the ones not yet taken.
        uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        h = mixIn(h, w >> (64 - 8 * n));
    } else if (n > 0) {
        uint64_t w = 0;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            w |= uint64_t(uint8_t(p[i])) << (8 * i);
        h = mixIn(h, w);
    }
    return finish(h);
}

inline uint32_t TableHash(const char16_t *p, std::ptrdiff_t n)
{
    using namespace linehash;
    uint64_t h = uint64_t(n) * kMix;
    while (n > 0) {
        const std::ptrdiff_t k = std::min<std::ptrdiff_t>(n, 8);
        uint64_t w = 0;
        for (std::ptrdiff_t i = 0; i < k; ++i)
            w |= uint64_t(p[i] & 0xFF) << (8 * i);
        h = mixIn(h, w);
        p += k;
        n -= k;
    }
    return finish(h);
}

} // namespace zemra::compare
