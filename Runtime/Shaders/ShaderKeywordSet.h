#pragma once
// The keywords a variant, material or pass context has switched on: 320 bits in five 64-bit words, bit i
// for keyword index i (0 to 255 global keywords, 256 to 319 one shader's local keywords). A plain 40-byte
// value that knows nothing of names; copying, comparing and clearing it allocate nothing. Indices outside
// the 320 bits are ignored, so a map resized past its range cannot write beyond the words.

#include <cstdint>
#include <cstring>

class ShaderKeywordSet
{
public:
    static constexpr int kWordCount = 5;
    static constexpr int kMaxKeywords = kWordCount * 64;
    static constexpr int kMaxGlobalKeywords = 256;

    ShaderKeywordSet() = default;

    static bool IsValidIndex(int index) { return (unsigned)index < (unsigned)kMaxKeywords; }

    void Enable(int index)
    {
        if (IsValidIndex(index))
            m_Bits[index >> 6] |= Bit(index);
    }
    void Disable(int index)
    {
        if (IsValidIndex(index))
            m_Bits[index >> 6] &= ~Bit(index);
    }
    bool IsEnabled(int index) const { return IsValidIndex(index) && (m_Bits[index >> 6] & Bit(index)) != 0; }

    void Reset() { memset(m_Bits, 0, sizeof(m_Bits)); }
    bool IsEmpty() const
    {
        uint64_t any = 0;
        for (int i = 0; i < kWordCount; ++i)
            any |= m_Bits[i];
        return any == 0;
    }
    // Joins the keywords of other into this set.
    ShaderKeywordSet& operator|=(const ShaderKeywordSet& other)
    {
        for (int i = 0; i < kWordCount; ++i)
            m_Bits[i] |= other.m_Bits[i];
        return *this;
    }
    bool operator==(const ShaderKeywordSet& other) const { return memcmp(m_Bits, other.m_Bits, sizeof(m_Bits)) == 0; }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

    uint64_t GetWord(int word) const { return m_Bits[word]; }
    void SetWord(int word, uint64_t bits) { m_Bits[word] = bits; }

    // Yields the indices of the set bits in ascending order, from a copy taken when it was made.
    class Iterator
    {
    public:
        explicit Iterator(const ShaderKeywordSet& set) { memcpy(m_Bits, set.m_Bits, sizeof(m_Bits)); }
        // The next index, or -1 when none is left.
        int Next()
        {
            while (m_Word < kWordCount)
            {
                uint64_t& bits = m_Bits[m_Word];
                if (bits != 0)
                {
                    const int bit = __builtin_ctzll(bits);
                    bits &= bits - 1;
                    return m_Word * 64 + bit;
                }
                ++m_Word;
            }
            return -1;
        }

    private:
        uint64_t m_Bits[kWordCount];
        int m_Word = 0;
    };

private:
    static uint64_t Bit(int index) { return uint64_t(1) << (index & 63); }

    uint64_t m_Bits[kWordCount] = {};
};
static_assert(sizeof(ShaderKeywordSet) == 40, "a keyword set is five 64-bit words");
