#pragma once
// Value records shared across the text package: glyph value and adjustment records, pair adjustments and
// their lookup key, the extents box of text measurement, the generation settings a font asset keeps, and
// the colour form of the set-if-changed rule.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <initializer_list>

namespace Zorva::Text
{
struct RGX_GlyphValueRecord
{
    TARVIK_STRUCT(RGX_GlyphValueRecord)

    RGX_GlyphValueRecord() = default;
    constexpr RGX_GlyphValueRecord(float xPlacement, float yPlacement, float xAdvance, float yAdvance)
        : m_XPlacement(xPlacement), m_YPlacement(yPlacement), m_XAdvance(xAdvance), m_YAdvance(yAdvance)
    {
    }
    float get_xPlacement() const { return m_XPlacement; }
    float get_yPlacement() const { return m_YPlacement; }
    float get_xAdvance() const { return m_XAdvance; }
    void set_xAdvance(float value) { m_XAdvance = value; }
    float get_yAdvance() const { return m_YAdvance; }
    // "(xPlacement, yPlacement, xAdvance, yAdvance)".
    Tarvik::String* ToString() const;
    friend RGX_GlyphValueRecord operator+(RGX_GlyphValueRecord a, RGX_GlyphValueRecord b)
    {
        return {a.m_XPlacement + b.m_XPlacement, a.m_YPlacement + b.m_YPlacement, a.m_XAdvance + b.m_XAdvance,
                a.m_YAdvance + b.m_YAdvance};
    }

    float m_XPlacement = 0, m_YPlacement = 0, m_XAdvance = 0, m_YAdvance = 0;
};

struct RGX_GlyphAdjustment
{
    TARVIK_STRUCT(RGX_GlyphAdjustment)

    uint32_t get_glyphIndex() const { return m_GlyphIndex; }
    RGX_GlyphValueRecord get_glyphValueRecord() const { return m_GlyphValueRecord; }

    uint32_t m_GlyphIndex = 0;
    RGX_GlyphValueRecord m_GlyphValueRecord{};
};

// One kerning pair of a font asset; `m_Flags` is read by the layout for every pair it applies.
class RGX_PairAdjustment final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_PairAdjustment, Tarvik::Object)

public:
    RGX_PairAdjustment() = default;
    RGX_PairAdjustment(RGX_GlyphAdjustment first, RGX_GlyphAdjustment second) : m_First(first), m_Second(second) {}

    RGX_GlyphAdjustment get_firstAdjustment() const { return m_First; }
    RGX_GlyphAdjustment get_secondAdjustment() const { return m_Second; }
    int32_t get_flags() const { return m_Flags; }

    RGX_GlyphAdjustment m_First{};
    RGX_GlyphAdjustment m_Second{};
    int32_t m_Flags = 0;
};

struct RGX_GlyphPairKey
{
    TARVIK_STRUCT(RGX_GlyphPairKey)

    RGX_GlyphPairKey() = default;
    RGX_GlyphPairKey(uint32_t first, uint32_t second)
        : firstGlyphIndex(first), secondGlyphIndex(second), key((uint64_t(second) << 32) | first)
    {
    }
    // System.NullReferenceException for no pair.
    explicit RGX_GlyphPairKey(RGX_PairAdjustment* pair);

    uint32_t firstGlyphIndex = 0;
    uint32_t secondGlyphIndex = 0;
    uint64_t key = 0;
};

struct RGX_Extents
{
    TARVIK_STRUCT(RGX_Extents)

    RGX_Extents() = default;
    RGX_Extents(ZorvaEngine::Vector2 minimum, ZorvaEngine::Vector2 maximum) : min(minimum), max(maximum) {}
    // "(min x, min y, max x, max y)".
    Tarvik::String* ToString() const;

    ZorvaEngine::Vector2 min{};
    ZorvaEngine::Vector2 max{};
};

// Stored whole in a font asset; the run time reads only the source identifier and the render mode.
struct RGX_GenerationSettings
{
    TARVIK_STRUCT(RGX_GenerationSettings)

    RGX_GenerationSettings() = default;
    // The first two ints swap places in the record.
    RGX_GenerationSettings(Tarvik::String* sourceId, int32_t first, int32_t second, int32_t third, int32_t fourth,
                           int32_t fifth, int32_t sixth, int32_t seventh, Tarvik::String* characterSet,
                           int32_t renderMode);

    Tarvik::String* sourceFontName = nullptr;
    Tarvik::String* sourceFontFileId = nullptr;
    int32_t pointSizeMode = 0;
    int32_t pointSize = 0;
    int32_t padding = 0;
    int32_t packingMode = 0;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    int32_t characterSetMode = 0;
    Tarvik::String* characterSequence = nullptr;
    Tarvik::String* referencedFontAssetId = nullptr;
    Tarvik::String* referencedTextAssetId = nullptr;
    int32_t fontStyle = 0;
    float fontStyleModifier = 0;
    int32_t renderMode = 0;
    bool includeFontFeatures = false;
};

// The progress of a long operation (a kind and how far it is, or colours to show); kept for callers outside the
// package, nothing here makes one.
class RGX_ProgressRecord final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_ProgressRecord, Tarvik::Object)

public:
    RGX_ProgressRecord(int32_t kind, float progress) : m_kind(kind), m_progress(progress) {}
    RGX_ProgressRecord(int32_t kind, Tarvik::Array<ZorvaEngine::Color>* colors) : m_kind(kind), m_colors(colors) {}

    int32_t m_kind = 0;
    float m_progress = 0;
    Tarvik::Array<ZorvaEngine::Color>* m_colors = nullptr;
};

// The value event of a colour tween of the package's controls.
class RGX_ColorTweenEvent final : public ZorvaEngine::Events::ZorvaEventOf<ZorvaEngine::Color>
{
    TARVIK_CLASS(RGX_ColorTweenEvent, ZorvaEngine::Events::ZorvaEventOf<ZorvaEngine::Color>)

public:
    RGX_ColorTweenEvent() = default;
};

// Every component of the text forms in one format, between fixed separators.
Tarvik::String* FormatComponents(std::initializer_list<float> components);

class RGX_SetPropertyUtility final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_SetPropertyUtility, Tarvik::Object)

public:
    // False when all four components are equal as floats; else stores the colour.
    static bool SetColorIfChanged(ZorvaEngine::Color& stored, ZorvaEngine::Color value);
};
} // namespace Zorva::Text
