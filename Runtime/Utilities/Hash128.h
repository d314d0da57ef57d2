#pragma once
// A 128-bit hash value (16 bytes), with the folds that hash tables and seed mixing use.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <cstring>

struct Hash128
{
    uint8_t bytes[16] = {};

    static Hash128 FromHalves(uint64_t first, uint64_t second)
    {
        Hash128 hash;
        hash.SetHalf(0, first);
        hash.SetHalf(1, second);
        return hash;
    }

    uint64_t GetHalf(int i) const
    {
        uint64_t half;
        std::memcpy(&half, bytes + 8 * i, sizeof(half));
        return half;
    }
    void SetHalf(int i, uint64_t half) { std::memcpy(bytes + 8 * i, &half, sizeof(half)); }
    uint32_t GetWord(int i) const
    {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, sizeof(word));
        return word;
    }
    // The xor of the two 64-bit halves.
    uint64_t Fold64() const { return GetHalf(0) ^ GetHalf(1); }
    // The xor of the four 32-bit words.
    uint32_t Fold32() const { return GetWord(0) ^ GetWord(1) ^ GetWord(2) ^ GetWord(3); }

    bool operator==(const Hash128& other) const { return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// 32 lowercase hex digits, byte by byte.
core::string Hash128ToString(const Hash128& hash);
