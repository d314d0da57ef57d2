#pragma once
// Bit arrays in 32-bit words: bit i lives in word i / 32 at position i % 32. The operations work on
// whole words.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t BitArrayWordCount(size_t bits)
{
    return (bits + 31) / 32;
}
inline void BitArrayClear(uint32_t* words, size_t bits)
{
    std::memset(words, 0, BitArrayWordCount(bits) * sizeof(uint32_t));
}
inline void BitArrayCopy(const uint32_t* source, size_t bits, uint32_t* destination)
{
    std::memcpy(destination, source, BitArrayWordCount(bits) * sizeof(uint32_t));
}
// destination &= ~source, word by word.
inline void BitArrayAndNot(const uint32_t* source, size_t bits, uint32_t* destination)
{
    const size_t count = BitArrayWordCount(bits);
    for (size_t i = 0; i < count; ++i)
        destination[i] &= ~source[i];
}
inline void BitArrayFillOnes(uint32_t* words, size_t wordCount)
{
    for (size_t i = 0; i < wordCount; ++i)
        words[i] = 0xFFFFFFFFu;
}
inline bool BitArrayTest(const uint32_t* words, size_t bit)
{
    return (words[bit / 32] >> (bit % 32)) & 1u;
}
inline void BitArraySet(uint32_t* words, size_t bit)
{
    words[bit / 32] |= 1u << (bit % 32);
}
inline void BitArrayReset(uint32_t* words, size_t bit)
{
    words[bit / 32] &= ~(1u << (bit % 32));
}
