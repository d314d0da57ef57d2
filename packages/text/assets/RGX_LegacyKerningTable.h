#pragma once
// The kerning of old-format font assets: code-point pairs with an offset and, in later files of that format,
// value records for both glyphs. A font asset converts them into its pair-adjustment table when it upgrades.

#include "packages/text/core/RGX_SmallRecords.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_LegacyKerningPair final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LegacyKerningPair, Tarvik::Object)

public:
    RGX_LegacyKerningPair() = default;
    RGX_LegacyKerningPair(int32_t first, int32_t second, float xOffset)
        : m_firstCodePoint(first), m_secondCodePoint(second), m_xOffset(xOffset)
    {
    }
    RGX_LegacyKerningPair(int32_t first, RGX_GlyphValueRecord firstValues, int32_t second,
                          RGX_GlyphValueRecord secondValues)
        : m_firstCodePoint(first), m_firstValues(firstValues), m_secondCodePoint(second), m_secondValues(secondValues)
    {
    }

    int32_t get_firstCodePoint() const { return m_firstCodePoint; }
    void set_firstCodePoint(int32_t value) { m_firstCodePoint = value; }
    RGX_GlyphValueRecord get_firstValues() const { return m_firstValues; }
    int32_t get_secondCodePoint() const { return m_secondCodePoint; }
    void set_secondCodePoint(int32_t value) { m_secondCodePoint = value; }
    RGX_GlyphValueRecord get_secondValues() const { return m_secondValues; }
    bool get_pairFlag() const { return m_pairFlag; }
    // Pairs that carry only an offset keep it as the first glyph's advance.
    void MoveOffsetToAdvance() { m_firstValues.m_XAdvance = m_xOffset; }

    int32_t m_firstCodePoint = 0;
    RGX_GlyphValueRecord m_firstValues{};
    int32_t m_secondCodePoint = 0;
    RGX_GlyphValueRecord m_secondValues{};
    float m_xOffset = 0;
    bool m_pairFlag = false;

    static RGX_LegacyKerningPair* s_emptyPair;
    static void InitializeClass();
};

class RGX_LegacyKerningTable final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LegacyKerningTable, Tarvik::Object)

public:
    RGX_LegacyKerningTable();

    // A copy of the last pair's code points and offset, or (0, 0, 0) for an empty table.
    void AddEmptyPair();
    // -1 when the two code points already have a pair, else 0 with the pair appended.
    int32_t AddPair(int32_t first, int32_t second, float xOffset);
    int32_t AddPairWithValues(int32_t first, RGX_GlyphValueRecord firstValues, int32_t second,
                              RGX_GlyphValueRecord secondValues);
    void RemovePair(int32_t first, int32_t second);
    // System.ArgumentOutOfRangeException outside the list.
    void RemovePairAt(int32_t index);
    // Stable: by first code point, then second.
    void SortPairs();

    Tarvik::List<RGX_LegacyKerningPair*>* m_pairs = nullptr;

private:
    int32_t IndexOf(int32_t first, int32_t second) const;
};
} // namespace Zorva::Text
