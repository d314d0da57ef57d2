#pragma once
// Helpers of the sub-mesh tests: the users of a fallback copy, static font assets over a given material, parse
// buffers of plain text, and the first quad of a mesh buffer written and uploaded as a text does after its layout.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"

#include <initializer_list>
#include <string>

namespace texttest
{
// -1 for a material that is no fallback copy.
inline int32_t AtlasCopyCount(ZorvaEngine::Material* copy)
{
    using Zorva::Text::RGX_MaterialRegistry;
    uint64_t key = 0;
    Zorva::Text::RGX_AtlasCopyEntry* entry = nullptr;
    if (copy == nullptr || !RGX_MaterialRegistry::s_atlasCopyKeyById->TryGetValue(copy->GetInstanceID(), key) ||
        !RGX_MaterialRegistry::s_atlasCopies->TryGetValue(key, entry))
        return -1;
    return entry->count;
}

// A prepared static font asset with one glyph for each code point, drawn with the material.
inline Zorva::Text::RGX_FontAsset* StaticFont(std::initializer_list<uint32_t> codes, ZorvaEngine::Material* material)
{
    using namespace ZorvaEngine::TextCore;
    using Zorva::Text::RGX_FontAsset;
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
    uint32_t index = 1;
    for (uint32_t code : codes)
    {
        auto* glyph = Tarvik::New<Glyph>(index++, GlyphMetrics(1, 1, 0, 1, 1), GlyphRect(0, 0, 1, 1), 1.0f, 0);
        asset->m_glyphs->Add(glyph);
        asset->m_characters->Add(Tarvik::New<Zorva::Text::RGX_FontCharacter>(code, glyph));
    }
    asset->PrepareTables();
    asset->m_defaultMaterial = material;
    return asset;
}

// One record per unit, each from its own source position, and the terminator.
inline Tarvik::Array<Zorva::Text::RGX_UnicodeChar>* ParseBufferOf(const std::u16string& text)
{
    auto* buffer = Tarvik::Array<Zorva::Text::RGX_UnicodeChar>::New(int32_t(text.size()) + 1);
    for (size_t i = 0; i < text.size(); ++i)
        (*buffer)[int32_t(i)] = Zorva::Text::RGX_UnicodeChar{text[i], int32_t(i), 1};
    return buffer;
}

// The buffer's first quad over (x0, y0) .. (x1, y1), white, mid-texture, uploaded to the buffer's mesh.
inline void UploadFirstQuad(Zorva::Text::RGX_MeshInfo& buffer, float x0, float y0, float x1, float y1)
{
    using ZorvaEngine::Vector3;
    const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        (*buffer.positions)[i] = corners[i];
        (*buffer.texCoords0)[i] = ZorvaEngine::Vector2(0.5f, 0.5f);
        (*buffer.colors)[i] = ZorvaEngine::Color32(255, 255, 255, 255);
    }
    buffer.mesh->set_vertices(buffer.positions);
    buffer.mesh->set_uv(buffer.texCoords0);
    buffer.mesh->set_colors32(buffer.colors);
    buffer.mesh->set_triangles(buffer.indices);
    buffer.mesh->RecalculateBounds();
}
} // namespace texttest
