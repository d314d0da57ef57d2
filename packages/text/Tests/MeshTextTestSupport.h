#pragma once
// A font asset for the 3D text's tests whose metrics make positions easy to follow: point size 10, scale 1,
// ascent 8, descent -2, line height 12; every glyph 8 wide and 10 high, bearing (1, 8), advance 10, the whole
// atlas rectangle (0, 0, 8, 10). It draws with the material given.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/assets/RGX_FontAsset.h"

#include <string>

namespace texttest
{
inline Zorva::Text::RGX_FontAsset* MetricFont(const std::u16string& codes, ZorvaEngine::Material* material)
{
    using namespace ZorvaEngine::TextCore;
    using Zorva::Text::RGX_FontAsset;
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
    FaceInfo& face = asset->m_faceMetrics;
    face.m_PointSize = 10;
    face.m_Scale = 1;
    face.m_LineHeight = 12;
    face.m_AscentLine = 8;
    face.m_CapLine = 7;
    face.m_Baseline = 0;
    face.m_DescentLine = -2;
    face.m_TabWidth = 5;
    uint32_t index = 1;
    for (char16_t code : codes)
    {
        auto* glyph = Tarvik::New<Glyph>(index++, GlyphMetrics(8, 10, 1, 8, 10), GlyphRect(0, 0, 8, 10), 1.0f, 0);
        asset->m_glyphs->Add(glyph);
        asset->m_characters->Add(Tarvik::New<Zorva::Text::RGX_FontCharacter>(code, glyph));
    }
    // No style padding: the quads are the glyphs' boxes whatever the material.
    asset->m_regularWeight = 0;
    asset->m_boldWeight = 0;
    asset->PrepareTables();
    asset->m_defaultMaterial = material;
    return asset;
}
} // namespace texttest
