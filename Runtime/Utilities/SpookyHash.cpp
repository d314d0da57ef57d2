/*
 * Computes a 128-bit SpookyHash of a byte range, with the two seed words serving as both input and
 * result. Fewer than 192 bytes go through Short and its four-word state; longer input is mixed in
 * 96-byte blocks into twelve words, and End folds in the tail. Because the result replaces the
 * seeds, one call can continue from another, but hashing two pieces in turn is not the same as
 * hashing them joined. Words are read in the machine's byte order.
 */
#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace
{
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8;
const size_t kBufSize = 2 * kBlockSize;
const uint64_t kConst = 0xdeadbeefdeadbeefULL;

// k must lie between 1 and 63: a shift by 64 is undefined. The counts used here run from 5 to 63.
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Copies instead of casting, since p may have any alignment.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One 96-byte block into the twelve-word state.
void Mix(const uint64_t* data, uint64_t* s)
{
    // Each row: add a word, mix a far word in, rotate; the rotation counts are the published ones.
    static const int kRot[kNumVars] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    // Row 0, for example: s[0] takes data[0], s[2] ^= s[10], s[11] ^= s[0], s[0] rotates by 11,
    // s[11] += s[1]. Each row uses what earlier rows left, so the rows cannot be reordered.
    for (size_t i = 0; i < kNumVars; ++i)
    {
        s[i] += data[i];
        s[(i + 2) % kNumVars] ^= s[(i + 10) % kNumVars];
        s[(i + 11) % kNumVars] ^= s[i];
        s[i] = Rot64(s[i], kRot[i]);
        s[(i + 11) % kNumVars] += s[(i + 1) % kNumVars];
    }
}

void EndPartial(uint64_t* h)
{
    static const int kRot[kNumVars] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (size_t i = 0; i < kNumVars; ++i)
    {
        // Row i: h[i-1] += h[i+1]; h[i+2] ^= h[i-1]; h[i+1] = rot(h[i+1]).
        uint64_t& sum = h[(i + 11) % kNumVars];
        uint64_t& rotated = h[(i + 1) % kNumVars];
        sum += rotated;
        h[(i + 2) % kNumVars] ^= sum;
        rotated = Rot64(rotated, kRot[i]);
    }
}

void End(const uint64_t* data, uint64_t* h)
{
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += data[i];
    // One pass does not spread the last block over the two words that are returned, hence three.
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5);  h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9);  h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

// Messages under two blocks: four words of state, cheaper than the long form.
void Short(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // A length of 50 gives one 32-byte round and a remainder of 18; the 16-byte step below takes
    // that to 2, which the switch finishes.
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConst;
    uint64_t d = kConst;
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }
    // The length fills the top byte of d, which the tail bytes never reach (p[14] ends at bit 55).
    // It fits, being under 192, and tells apart inputs that differ only in trailing zero bytes.
    d += (uint64_t)length << 56;
    switch (remainder)
    {
    case 15: d += (uint64_t)p[14] << 48; [[fallthrough]];
    case 14: d += (uint64_t)p[13] << 40; [[fallthrough]];
    case 13: d += (uint64_t)p[12] << 32; [[fallthrough]];
    // Four bytes go to d and eight to c at once, so the chain stops here rather than falling into
    // the cases for shorter tails.
    case 12: d += Load32(p + 8); c += Load64(p); break;
    case 11: d += (uint64_t)p[10] << 16; [[fallthrough]];
    case 10: d += (uint64_t)p[9] << 8; [[fallthrough]];
    case 9: d += (uint64_t)p[8]; [[fallthrough]];
    case 8: c += Load64(p); break;
    case 7: c += (uint64_t)p[6] << 48; [[fallthrough]];
    case 6: c += (uint64_t)p[5] << 40; [[fallthrough]];
    case 5: c += (uint64_t)p[4] << 32; [[fallthrough]];
    case 4: c += Load32(p); break;
    case 3: c += (uint64_t)p[2] << 16; [[fallthrough]];
    case 2: c += (uint64_t)p[1] << 8; [[fallthrough]];
    case 1: c += (uint64_t)p[0]; break;
    // Also reached by empty input, which reads no byte, and by a 16-byte key once the step above
    // has used it up.
    case 0: c += kConst; d += kConst; break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
} // namespace

void SpookyHash128(const void* bytes, size_t length, uint64_t* seed1, uint64_t* seed2)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (length < kBufSize)
    {
        Short(p, length, seed1, seed2);
        return;
    }
    uint64_t h[kNumVars];
    for (size_t i = 0; i < kNumVars; i += 3)
    {
        h[i] = *seed1;
        h[i + 1] = *seed2;
        h[i + 2] = kConst;
    }
    uint64_t block[kNumVars];
    // For 200 bytes this is 192: two blocks are mixed and 8 bytes are left for the tail.
    const size_t whole = (length / kBlockSize) * kBlockSize;
    for (size_t offset = 0; offset < whole; offset += kBlockSize)
    {
        std::memcpy(block, p + offset, kBlockSize);
        Mix(block, h);
    }
    // The tail, zero-padded, with its length in the block's last byte.
    const size_t remainder = length - whole;
    // The remainder is at most 95, so the last byte is free for the count. An exact multiple of 96
    // still passes through End, with a count of 0.
    std::memset(block, 0, kBlockSize);
    std::memcpy(block, p + whole, remainder);
    reinterpret_cast<uint8_t*>(block)[kBlockSize - 1] = (uint8_t)remainder;
    End(block, h);
    *seed1 = h[0];
    *seed2 = h[1];
}

void SpookyHash128(const void* bytes, size_t length, Hash128& running)
{
    uint64_t first = running.GetHalf(0), second = running.GetHalf(1);
    SpookyHash128(bytes, length, &first, &second);
    running = Hash128::FromHalves(first, second);
}
