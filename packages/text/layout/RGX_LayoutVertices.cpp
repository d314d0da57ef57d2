// What the layout writes into the records besides positions: the four vertices of a drawn element, the move
// of laid-out lines when a line grows, and the clearing of the mesh buffers. The components may replace these
// where their output differs; the bodies here are what both share.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Texture.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <algorithm>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The atlas rectangle grown by `horizontal` and `vertical` texels on each side, in texture coordinates.
void MapRect(RGX_CharacterInfo& record, const ZorvaEngine::TextCore::GlyphRect& rect, float width, float height,
             float horizontal, float vertical)
{
    // Each edge is the padded texel position divided by the atlas size: m_X 10, m_Width 20 and a
    // growth of 5 in an atlas 512 wide give u from 5/512 to 35/512. A size of zero, which both
    // callers pass when the font or sheet is not alive, gives 0 instead of a division by zero.
    const float u0 = width > 0 ? (float(rect.m_X) - horizontal) / width : 0.0f;
    const float u1 = width > 0 ? (float(rect.m_X + rect.m_Width) + horizontal) / width : 0.0f;
    const float v0 = height > 0 ? (float(rect.m_Y) - vertical) / height : 0.0f;
    const float v1 = height > 0 ? (float(rect.m_Y + rect.m_Height) + vertical) / height : 0.0f;
    record.vertexBottomLeft.uv = Vector2{u0, v0};
    record.vertexTopLeft.uv = Vector2{u0, v1};
    record.vertexTopRight.uv = Vector2{u1, v1};
    record.vertexBottomRight.uv = Vector2{u1, v0};
}

void SetCorners(RGX_CharacterInfo& record, ZorvaEngine::Color32 color)
{
    // The vertex positions are copies of the record's corners, so code that moves the corners
    // afterwards, as OffsetLines does, has to move the vertices as well.
    record.vertexBottomLeft.position = record.bottomLeft;
    record.vertexTopLeft.position = record.topLeft;
    record.vertexTopRight.position = record.topRight;
    record.vertexBottomRight.position = record.bottomRight;
    // The second coordinates start from zero in every generation: a mapping that leaves them as they are
    // would otherwise repack the last generation's packed values and grow them without bound.
    for (RGX_Vertex* v :
         {&record.vertexBottomLeft, &record.vertexTopLeft, &record.vertexTopRight, &record.vertexBottomRight})
    {
        v->color = color;
        v->uv2 = Vector2{};
    }
}
} // namespace

void RGX_TextBase::ClearGeometry()
{
    // A text that has not been laid out yet has no buffers, and clearing it is a no-op rather than
    // an error.
    if (m_textInfo != nullptr && m_textInfo->meshInfo != nullptr)
        m_textInfo->ClearMeshInfo(false);
}

float RGX_TextBase::SubMeshPadding(int32_t materialIndex)
{
    // An index outside the reference array falls back to the component's own padding, so a caller
    // may ask about a material that is not registered.
    if (materialIndex < 0 || materialIndex >= m_materialReferences->Length())
        return m_padding;
    return (*m_materialReferences)[materialIndex].padding;
}

void RGX_TextBase::OffsetLines(int32_t first, int32_t last, float delta)
{
    // The range is inclusive at both ends and is clipped to the record array, so callers may pass
    // the index of the element still being laid out as `last`.
    if (m_textInfo == nullptr || m_textInfo->characterInfo == nullptr)
        return;
    Tarvik::Array<RGX_CharacterInfo>& records = *m_textInfo->characterInfo;
    // The vector holds a positive y and is subtracted: a delta of 6 takes a baseline from -40 to
    // -46, and a negative delta raises the lines.
    const Vector3 down{0.0f, delta, 0.0f};
    for (int32_t i = std::max(first, 0); i <= last && i < records.Length(); ++i)
    {
        RGX_CharacterInfo& r = records[i];
        r.topLeft = r.topLeft - down;
        r.bottomLeft = r.bottomLeft - down;
        r.topRight = r.topRight - down;
        r.bottomRight = r.bottomRight - down;
        r.ascender -= delta;
        r.baseLine -= delta;
        r.descender -= delta;
        // Corners and metrics have already moved for the whole range, so later line measurements
        // stay consistent. The vertex copies are moved only for visible records.
        if (!r.visible)
            continue;
        for (RGX_Vertex* v : {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight})
            v->position = v->position - down;
    }
}

void RGX_TextBase::StoreGlyphVertices(float padding, float stylePadding, Color32 color)
{
    // The record written is the one at m_laidOutCount, so this has to run before the count moves
    // on to the next element.
    RGX_CharacterInfo& record = (*m_textInfo->characterInfo)[m_laidOutCount];
    // The component's alpha is an upper limit: a tag colour with alpha 255 on a text with alpha
    // 128 is drawn at 128, while a lower tag alpha is kept.
    color.a = std::min(color.a, m_fontColor32.a);
    SetCorners(record, color);
    RGX_Vertex* corners[4] = {&record.vertexBottomLeft, &record.vertexTopLeft, &record.vertexTopRight,
                              &record.vertexBottomRight};
    // A colour tag in force wins over the gradient unless the text overrides markup colours.
    if (m_enableVertexGradient && !(!m_overrideHtmlColors && m_markupColorStack.index > 1))
    {
        // A live preset replaces the component's own four gradient colours as a whole; the two are
        // not mixed.
        const bool preset = ZorvaEngine::Object::op_Implicit(m_fontColorGradientPreset);
        const ZorvaEngine::Color gradient[4] = {
            preset ? m_fontColorGradientPreset->bottomLeft : m_fontColorGradient.bottomLeft,
            preset ? m_fontColorGradientPreset->topLeft : m_fontColorGradient.topLeft,
            preset ? m_fontColorGradientPreset->topRight : m_fontColorGradient.topRight,
            preset ? m_fontColorGradientPreset->bottomRight : m_fontColorGradient.bottomRight,
        };
        // The gradient multiplies the element's colour, alpha included, so white corners leave the
        // colour as it was. The array order must match `corners`: bottom left, top left, top
        // right, bottom right.
        for (int32_t k = 0; k < 4; ++k)
            corners[k]->color = Color32::ImplicitFromColor(gradient[k] * ZorvaEngine::Color(color));
    }
    if (ZorvaEngine::Object::op_Implicit(m_colorGradientTagPreset))
    {
        // The tag's gradient multiplies whatever the corners hold by now, so it combines with the
        // component's gradient instead of replacing it.
        const ZorvaEngine::Color tag[4] = {m_colorGradientTagPreset->bottomLeft, m_colorGradientTagPreset->topLeft,
                                           m_colorGradientTagPreset->topRight, m_colorGradientTagPreset->bottomRight};
        for (int32_t k = 0; k < 4; ++k)
            corners[k]->color = Color32::ImplicitFromColor(ZorvaEngine::Color(corners[k]->color) * tag[k]);
    }
    if (!m_isSDFShader)
        stylePadding = 0.0f;
    const ZorvaEngine::TextCore::Glyph* glyph =
        record.textElement == nullptr ? nullptr : record.textElement->get_glyph();
    // Without a glyph there is no atlas rectangle to map. Positions and colours are already
    // written by this point, and the first texture coordinates keep their previous values.
    if (glyph == nullptr)
        return;
    RGX_FontAsset* font = record.fontAsset;
    // The padding widens the rectangle in the atlas by the same number of texels on all four
    // sides. A font that is no longer alive gives a size of 0, which MapRect turns into zero
    // coordinates.
    const bool alive = ZorvaEngine::Object::op_Implicit(font);
    MapRect(record, glyph->m_GlyphRect, alive ? float(font->m_atlasWidth) : 0.0f,
            alive ? float(font->m_atlasHeight) : 0.0f, padding + stylePadding, padding + stylePadding);
}

void RGX_TextBase::StoreSpriteVertices(Color32 color)
{
    RGX_CharacterInfo& record = (*m_textInfo->characterInfo)[m_laidOutCount];
    // The colour goes in as the caller passed it: unlike StoreGlyphVertices, this path neither
    // caps its alpha nor applies gradients.
    SetCorners(record, color);
    const ZorvaEngine::TextCore::Glyph* glyph = m_lastTextElement == nullptr ? nullptr : m_lastTextElement->get_glyph();
    if (glyph == nullptr)
        return;
    ZorvaEngine::Texture* sheet =
        ZorvaEngine::Object::op_Implicit(record.spriteAsset) ? record.spriteAsset->m_spriteSheet : nullptr;
    const bool alive = ZorvaEngine::Object::op_Implicit(sheet);
    // Sprites are mapped to their exact rectangle, without padding, and the size comes from the
    // sheet texture and not from the asset.
    MapRect(record, glyph->m_GlyphRect, alive ? float(sheet->get_width()) : 0.0f,
            alive ? float(sheet->get_height()) : 0.0f, 0.0f, 0.0f);
}
} // namespace Zorva::Text
