#pragma once
// ETC, ETC2 and EAC blocks built field by field for the decoder tests, and random blocks for the decoders
// and for uploads to the graphics driver. Bit positions count from 63, the top bit of the first byte.

#include "Runtime/Graphics/Tests/ImageTestSupport.h"

#include <cstdint>
#include <vector>

namespace etctest
{
inline void PutBits(uint64_t& word, int high, int count, uint32_t value)
{
    const int low = high - count + 1;
    const uint64_t mask = ((uint64_t(1) << count) - 1) << low;
    word = (word & ~mask) | ((uint64_t(value) << low) & mask);
}

inline uint32_t GetBits(uint64_t word, int high, int count)
{
    return uint32_t((word >> (high - count + 1)) & ((uint64_t(1) << count) - 1));
}

inline void StoreBigEndian(uint64_t word, uint8_t* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(word >> (56 - 8 * i));
}

inline uint64_t LoadBigEndian(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// 2-bit indices of pixel (x, y) at index number x * 4 + y: high bit at 16 + n, low bit at n.
inline void PutColorIndex(uint64_t& word, int x, int y, uint32_t index)
{
    const int n = x * 4 + y;
    PutBits(word, 16 + n, 1, index >> 1);
    PutBits(word, n, 1, index & 1);
}

// Individual mode: two 4-bit colours, their tables, the flip bit and one index for every pixel.
inline uint64_t IndividualBlock(const uint32_t c1[3], const uint32_t c2[3], uint32_t table1, uint32_t table2, bool flip,
                                const uint32_t indices[16])
{
    uint64_t w = 0;
    for (int c = 0; c < 3; ++c)
    {
        PutBits(w, 63 - 8 * c, 4, c1[c]);
        PutBits(w, 59 - 8 * c, 4, c2[c]);
    }
    PutBits(w, 39, 3, table1);
    PutBits(w, 36, 3, table2);
    PutBits(w, 33, 1, 0);
    PutBits(w, 32, 1, flip ? 1 : 0);
    for (int i = 0; i < 16; ++i)
        PutColorIndex(w, i / 4, i % 4, indices[i]);
    return w;
}

// Planar mode, whose free bits are set so that red and green stay in range and blue overflows.
inline uint64_t PlanarBlock(const uint32_t o[3], const uint32_t h[3], const uint32_t v[3])
{
    uint64_t w = 0;
    PutBits(w, 62, 6, o[0]);
    PutBits(w, 56, 1, o[1] >> 6);
    PutBits(w, 54, 6, o[1]);
    PutBits(w, 48, 1, o[2] >> 5);
    PutBits(w, 44, 2, o[2] >> 3);
    PutBits(w, 41, 3, o[2]);
    PutBits(w, 38, 5, h[0] >> 1);
    PutBits(w, 32, 1, h[0]);
    PutBits(w, 31, 7, h[1]);
    PutBits(w, 24, 6, h[2]);
    PutBits(w, 18, 6, v[0]);
    PutBits(w, 12, 7, v[1]);
    PutBits(w, 5, 6, v[2]);
    PutBits(w, 33, 1, 1);
    auto inRange = [](uint64_t word, int high)
    {
        const int base = int(GetBits(word, high, 5));
        const int delta = int(GetBits(word, high - 5, 3) ^ 4u) - 4;
        return base + delta >= 0 && base + delta <= 31;
    };
    if (!inRange(w, 63))
        PutBits(w, 63, 1, GetBits(w, 63, 1) ^ 1);
    if (!inRange(w, 55))
        PutBits(w, 55, 1, GetBits(w, 55, 1) ^ 1);
    // Blue: below zero when the low bits allow it, else above 31.
    const uint32_t u = GetBits(w, 44, 2), d = GetBits(w, 41, 2);
    if (u + d < 4)
    {
        PutBits(w, 47, 3, 0);
        PutBits(w, 42, 1, 1);
    }
    else
    {
        PutBits(w, 47, 3, 7);
        PutBits(w, 42, 1, 0);
    }
    return w;
}

// EAC: base, multiplier, table and one 3-bit index for every pixel (x * 4 + y from bit 47 down).
inline uint64_t EACBlock(uint32_t base, uint32_t multiplier, uint32_t table, const uint32_t indices[16])
{
    uint64_t w = 0;
    PutBits(w, 63, 8, base);
    PutBits(w, 55, 4, multiplier);
    PutBits(w, 51, 4, table);
    for (int n = 0; n < 16; ++n)
        PutBits(w, 47 - 3 * n, 3, indices[n]);
    return w;
}

// A differential block whose red, green or blue sum overflows would be read as T, H or planar by ETC2; plain
// ETC has no such modes, so for it such blocks are turned into individual ones.
inline bool DifferentialOverflows(uint64_t w)
{
    if (GetBits(w, 33, 1) == 0)
        return false;
    for (int c = 0; c < 3; ++c)
    {
        const int base = int(GetBits(w, 63 - 8 * c, 5));
        const int delta = int(GetBits(w, 58 - 8 * c, 3) ^ 4u) - 4;
        if (base + delta < 0 || base + delta > 31)
            return true;
    }
    return false;
}

// Random blocks of a legacy texture format: 8 or 16 bytes each.
inline std::vector<uint8_t> RandomBlocks(uint32_t format, int32_t width, int32_t height, uint32_t seed)
{
    const int32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    const int32_t blockBytes = format == 47 || format == 43 ? 16 : 8;
    imagetest::Bytes bytes(seed);
    std::vector<uint8_t> data = bytes.Take(size_t(blocks) * size_t(blockBytes));
    if (format == 34)
        for (int32_t i = 0; i < blocks; ++i)
        {
            uint64_t w = LoadBigEndian(data.data() + 8 * i);
            if (DifferentialOverflows(w))
                PutBits(w, 33, 1, 0);
            StoreBigEndian(w, data.data() + 8 * i);
        }
    return data;
}
} // namespace etctest
