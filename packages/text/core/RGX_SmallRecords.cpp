/*
 * Builds the lookup key of a glyph pair and the generation settings record, formats small float
 * records as text, and registers the package's value records with the Tarvik runtime. Both
 * ToString methods pass their floats to one formatter, so a change of format there shows in both.
 * Each registration pairs a name string with a member pointer, so renaming a C++ member leaves its
 * registered name as it was.
 */
#include "packages/text/core/RGX_SmallRecords.h"

#include "packages/ui/Core/PropertySetters.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cstdio>
#include <string>

namespace Zorva::Text
{
RGX_GlyphPairKey::RGX_GlyphPairKey(RGX_PairAdjustment* pair)
{
    // The test must come before the first read of the pair, which is why the work sits in the
    // body: delegating in the initializer list would dereference the pair first. The two-index
    // constructor puts the second glyph in the high half, so 3 and 5 give (5 << 32) | 3 =
    // 21474836483, and the swapped pair gets another key.
    if (pair == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    *this = RGX_GlyphPairKey(pair->m_First.m_GlyphIndex, pair->m_Second.m_GlyphIndex);
}

// A call starting (id, 90, 1) stores pointSize 90 and pointSizeMode 1. The three strings without
// an argument become empty rather than null, unlike in a default-made record, while fontStyle,
// fontStyleModifier and includeFontFeatures keep their header defaults.
RGX_GenerationSettings::RGX_GenerationSettings(Tarvik::String* sourceId, int32_t first, int32_t second, int32_t third,
                                               int32_t fourth, int32_t fifth, int32_t sixth, int32_t seventh,
                                               Tarvik::String* characterSet, int32_t mode)
    : sourceFontName(Tarvik::String::Empty()), sourceFontFileId(sourceId), pointSizeMode(second), pointSize(first),
      padding(third), packingMode(fourth), atlasWidth(fifth), atlasHeight(sixth), characterSetMode(seventh),
      characterSequence(characterSet), referencedFontAssetId(Tarvik::String::Empty()),
      referencedTextAssetId(Tarvik::String::Empty()), renderMode(mode)
{
}

Tarvik::String* FormatComponents(std::initializer_list<float> components)
{
    std::string text = "(";
    // The longest finite float takes 39 digits before the point, so with sign, decimals and
    // terminator it needs 44 characters and fits.
    char number[64];
    for (float component : components)
    {
        std::snprintf(number, sizeof number, "%.2f", double(component));
        // Only the opening bracket is present before the first number, so a size above 1 means a
        // separator is due. {1, -0.5} gives "(1.00, -0.50)" and an empty list gives "()".
        if (text.size() > 1)
            text += ", ";
        text += number;
    }
    return Tarvik::String::New(text + ")");
}

Tarvik::String* RGX_GlyphValueRecord::ToString() const
{
    return FormatComponents({m_XPlacement, m_YPlacement, m_XAdvance, m_YAdvance});
}

Tarvik::String* RGX_Extents::ToString() const
{
    return FormatComponents({min.x, min.y, max.x, max.y});
}

bool RGX_SetPropertyUtility::SetColorIfChanged(ZorvaEngine::Color& stored, ZorvaEngine::Color value)
{
    // The comparison and the write both belong to the UI helper; this wrapper adds no rule of its
    // own.
    return ZorvaEngine::UI::SetPropertyUtility::SetColor(stored, value);
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_GlyphValueRecord, kTextImage, "Zorva.Text", "RGX_GlyphValueRecord")
{
    r.Field("m_XPlacement", &RGX_GlyphValueRecord::m_XPlacement);
    r.Field("m_YPlacement", &RGX_GlyphValueRecord::m_YPlacement);
    r.Field("m_XAdvance", &RGX_GlyphValueRecord::m_XAdvance);
    r.Field("m_YAdvance", &RGX_GlyphValueRecord::m_YAdvance);
}

TARVIK_REGISTER(RGX_GlyphAdjustment, kTextImage, "Zorva.Text", "RGX_GlyphAdjustment")
{
    r.Field("m_GlyphIndex", &RGX_GlyphAdjustment::m_GlyphIndex);
    r.Field("m_GlyphValueRecord", &RGX_GlyphAdjustment::m_GlyphValueRecord);
}

TARVIK_REGISTER(RGX_PairAdjustment, kTextImage, "Zorva.Text", "RGX_PairAdjustment")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_First", &RGX_PairAdjustment::m_First);
    r.Field("m_Second", &RGX_PairAdjustment::m_Second);
    r.Field("m_Flags", &RGX_PairAdjustment::m_Flags);
    r.Method("get_flags", &RGX_PairAdjustment::get_flags);
}

TARVIK_REGISTER(RGX_GlyphPairKey, kTextImage, "Zorva.Text", "RGX_GlyphPairKey")
{
    r.Field("firstGlyphIndex", &RGX_GlyphPairKey::firstGlyphIndex);
    r.Field("secondGlyphIndex", &RGX_GlyphPairKey::secondGlyphIndex);
    r.Field("key", &RGX_GlyphPairKey::key);
}

TARVIK_REGISTER(RGX_Extents, kTextImage, "Zorva.Text", "RGX_Extents")
{
    r.Field("min", &RGX_Extents::min);
    r.Field("max", &RGX_Extents::max);
}

TARVIK_REGISTER(RGX_GenerationSettings, kTextImage, "Zorva.Text", "RGX_GenerationSettings")
{
    r.Field("sourceFontName", &RGX_GenerationSettings::sourceFontName);
    r.Field("sourceFontFileId", &RGX_GenerationSettings::sourceFontFileId);
    r.Field("pointSizeMode", &RGX_GenerationSettings::pointSizeMode);
    r.Field("pointSize", &RGX_GenerationSettings::pointSize);
    r.Field("padding", &RGX_GenerationSettings::padding);
    r.Field("packingMode", &RGX_GenerationSettings::packingMode);
    r.Field("atlasWidth", &RGX_GenerationSettings::atlasWidth);
    r.Field("atlasHeight", &RGX_GenerationSettings::atlasHeight);
    r.Field("characterSetMode", &RGX_GenerationSettings::characterSetMode);
    r.Field("characterSequence", &RGX_GenerationSettings::characterSequence);
    r.Field("referencedFontAssetId", &RGX_GenerationSettings::referencedFontAssetId);
    r.Field("referencedTextAssetId", &RGX_GenerationSettings::referencedTextAssetId);
    r.Field("fontStyle", &RGX_GenerationSettings::fontStyle);
    r.Field("fontStyleModifier", &RGX_GenerationSettings::fontStyleModifier);
    r.Field("renderMode", &RGX_GenerationSettings::renderMode);
    r.Field("includeFontFeatures", &RGX_GenerationSettings::includeFontFeatures);
}

TARVIK_REGISTER(RGX_ProgressRecord, kTextImage, "Zorva.Text", "RGX_ProgressRecord")
{
    // The two constructors differ only in their second argument. The float form leaves m_colors
    // null and the array form leaves m_progress at 0, so a reader of m_colors must allow for null.
    r.Constructor<int32_t, float>();
    r.Constructor<int32_t, Tarvik::Array<ZorvaEngine::Color>*>();
    r.Field("m_kind", &RGX_ProgressRecord::m_kind);
    r.Field("m_progress", &RGX_ProgressRecord::m_progress);
    r.Field("m_colors", &RGX_ProgressRecord::m_colors);
}

TARVIK_REGISTER(RGX_ColorTweenEvent, kTextImage, "Zorva.Text", "RGX_ColorTweenEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

// The type is registered without members, so SetColorIfChanged is not reachable by name through
// this registration.
TARVIK_REGISTER(RGX_SetPropertyUtility, kTextImage, "Zorva.Text", "RGX_SetPropertyUtility") {}
