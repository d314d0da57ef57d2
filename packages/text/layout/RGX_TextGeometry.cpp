// What the vertex pass writes into the mesh buffers: character and sprite quads copied out of their records,
// the three quads of an underline or strikethrough run and the box of a highlight, the packing of the second
// texture coordinate, the word array's growth and the upload of a buffer into a mesh.

#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorva::Text
{
namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

std::string ObjectName(ZorvaEngine::Object* object)
{
    // An object that is null or no longer alive gives an empty name, so a warning can still be put
    // together.
    Tarvik::String* name = ZorvaEngine::Object::op_Implicit(object) ? object->get_name() : nullptr;
    return name == nullptr ? std::string() : name->ToUtf8();
}

Color32 CappedAlpha(Color32 color, Color32 font)
{
    color.a = std::min(color.a, font.a);
    return color;
}

// Buffer 0, grown to hold `needed` vertices; null when the text has none, or when the buffer's cap leaves no room:
// a decoration past the cap is dropped as the characters past it are. Every growth copies and uploads the buffer
// whole, so it at least doubles, and it is not grown at all for a decoration that could not fit: a text of many
// decorations would otherwise pay for the whole buffer once for each.
RGX_MeshInfo* MainBuffer(RGX_TextInfo* info, int32_t needed)
{
    if (info == nullptr || info->meshInfo == nullptr || info->meshInfo->Length() == 0)
        return nullptr;
    RGX_MeshInfo& main = (*info->meshInfo)[0];
    // The cap is tested before any growth, so a decoration that cannot fit costs no copy.
    if (needed > RGX_MeshInfo::kMaxVertices)
        return nullptr;
    // Resize counts quads, four vertices each. With 400 vertices and 412 needed it asks for
    // max(103, 200) = 200 quads, that is 800 vertices.
    if (main.positions == nullptr || main.positions->Length() < needed)
        main.Resize(std::max(needed / 4, main.positions == nullptr ? 0 : main.positions->Length() / 2));
    // The length is checked again because Resize may deliver less than was asked for.
    return main.positions != nullptr && main.positions->Length() >= needed ? &main : nullptr;
}
} // namespace

Vector2 RGX_TextBase::PackUv(float u, float v, float scale)
{
    // Both coordinates are scaled to 0..511 and share one number: u 0.5 and v 1 give 255 * 4096 +
    // 511 = 1044991. For inputs from 0 to 1 the result stays below 2^24, so a float holds it
    // exactly.
    const float x = std::trunc(u * 511.0f) * 4096.0f + std::trunc(v * 511.0f);
    return Vector2{x, scale};
}

float RGX_TextBase::PackUv(float u, float v)
{
    const float pu = u * 511.0f;
    const float pv = v * 511.0f;
    return float(double(std::trunc(pu)) * 4096.0 + double(std::trunc(pv)));
}

void RGX_TextBase::ResizeWordArray(int32_t size)
{
    if (m_textInfo == nullptr)
        return;
    // Below 1025 the length comes from BlockLength, above that 256 spare entries are added: 1100
    // gives 1356. The later maximum guarantees at least `size` entries.
    const int32_t length = size < 1025 ? BlockLength(size) : size + 256;
    Tarvik::Array<RGX_WordInfo>*& words = m_textInfo->wordInfo;
    auto* grown = Tarvik::Array<RGX_WordInfo>::New(std::max(length, size));
    for (int32_t i = 0; words != nullptr && i < words->Length() && i < grown->Length(); ++i)
        (*grown)[i] = (*words)[i];
    // The array is replaced only after the old words are copied, so a reference taken earlier
    // still points at the old array.
    words = grown;
}

void RGX_TextBase::WriteCharacterQuad(int32_t index)
{
    WriteCharacterQuad(index, false);
}

void RGX_TextBase::WriteSpriteQuad(int32_t index)
{
    // Sprites need no path of their own: the record's materialReferenceIndex already leads to the
    // buffer of their sheet.
    WriteCharacterQuad(index, false);
}

void RGX_TextBase::WriteCharacterQuad(int32_t index, bool volumetric)
{
    RGX_CharacterInfo& r = (*m_textInfo->characterInfo)[index];
    Tarvik::Array<RGX_MeshInfo>* buffers = m_textInfo->meshInfo;
    const int32_t m = r.materialReferenceIndex;
    if (buffers == nullptr || m < 0 || m >= buffers->Length())
        return;
    RGX_MeshInfo& buffer = (*buffers)[m];
    const int32_t v = buffer.usedVertexCount;
    // The set-up sizes every buffer for its characters; a buffer it left short takes nothing rather than
    // writing past its arrays.
    if (buffer.positions == nullptr || buffer.positions->Length() < v + (volumetric ? 8 : 4))
        return;
    // The index is stored only once there is room, so a quad that is dropped keeps its old
    // vertexIndex.
    r.vertexIndex = v;
    const RGX_Vertex* corners[4] = {&r.vertexBottomLeft, &r.vertexTopLeft, &r.vertexTopRight, &r.vertexBottomRight};
    for (int32_t k = 0; k < 4; ++k)
    {
        (*buffer.positions)[v + k] = corners[k]->position;
        (*buffer.texCoords0)[v + k] = corners[k]->uv;
        (*buffer.texCoords1)[v + k] = corners[k]->uv2;
        (*buffer.colors)[v + k] = corners[k]->color;
    }
    if (!volumetric)
    {
        // usedVertexCount is the buffer's write position: the next quad of the same material
        // starts there, whatever other buffers hold.
        buffer.usedVertexCount = v + 4;
        return;
    }
    // The second face repeats the four corners, shifted along z by the scaled font size, and has a
    // fixed colour instead of the record's.
    const Vector3 depth{0.0f, 0.0f, m_fontSize * m_fontScale};
    for (int32_t k = 0; k < 4; ++k)
    {
        (*buffer.positions)[v + 4 + k] = corners[k]->position + depth;
        (*buffer.texCoords0)[v + 4 + k] = corners[k]->uv;
        (*buffer.texCoords1)[v + 4 + k] = corners[k]->uv2;
        (*buffer.colors)[v + 4 + k] = Color32{255, 255, 128, 255};
    }
    buffer.usedVertexCount = v + 8;
}

void RGX_TextBase::BuildUnderlineGeometry(Vector3 start, Vector3 end, int32_t& index, float startScale,
                                          float endScale, float maxScale, float sdfScale, Color32 color)
{
    if (m_underlineCharacter == nullptr || m_underlineCharacter->get_glyph() == nullptr ||
        !ZorvaEngine::Object::op_Implicit(m_fontAsset))
    {
        RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
        if (settings == nullptr || !settings->suppressWarnings)
            ZorvaEngine::Debug::LogWarning(
                Tarvik::String::New("The text " + ObjectName(this) +
                                    " has no underline character (U+005F) in its font asset: its underline, "
                                    "strikethrough and highlight are not drawn."),
                this);
        // `index` is not advanced on this path or when the buffer has no room, so the next
        // decoration takes the same place.
        return;
    }
    RGX_MeshInfo* main = MainBuffer(m_textInfo, index + 12);
    if (main == nullptr)
        return;
    // Both ends take the lower y, so a run whose start and end heights differ is still drawn
    // level: 4 and -2 give -2.
    start.y = end.y = std::min(start.y, end.y);
    const ZorvaEngine::TextCore::Glyph& glyph = *m_underlineCharacter->get_glyph();
    const float g = glyph.m_Metrics.m_Width;
    const float p = m_padding;
    const float thickness = m_fontAsset->m_faceMetrics.m_UnderlineThickness;
    const float length = end.x - start.x;
    // The end caps are half a glyph wide each, or half the run if it is shorter than the glyph.
    // With g 10 and maxScale 2, a length of 30 gives caps of 10 and a middle of 10, and a length
    // of 12 gives caps of 6 and an empty middle.
    const float w = length < g * maxScale ? length * 0.5f : g * 0.5f * maxScale;
    const float top = p * maxScale;
    // `y` is the upper edge of the line itself: the padding extends above it, and the thickness
    // plus the padding below it.
    const float bottom = -(thickness + p) * maxScale;
    const float y = start.y;
    const Vector3 at[12] = {
        {start.x, y + bottom, start.z},   {start.x, y + top, start.z},    {start.x + w, y + top, start.z},
        {start.x + w, y + bottom, start.z}, {start.x + w, y + bottom, start.z}, {start.x + w, y + top, start.z},
        {end.x - w, y + top, end.z},      {end.x - w, y + bottom, end.z}, {end.x - w, y + bottom, end.z},
        {end.x - w, y + top, end.z},      {end.x, y + top, end.z},        {end.x, y + bottom, end.z},
    };
    const float W = float(m_fontAsset->m_atlasWidth);
    const float H = float(m_fontAsset->m_atlasHeight);
    const ZorvaEngine::TextCore::GlyphRect& rect = glyph.m_GlyphRect;
    const float gx = float(rect.m_X);
    const float gy = float(rect.m_Y);
    const float gw = float(rect.m_Width);
    const float gh = float(rect.m_Height);
    // The padding sampled at each end follows that end's own scale: padding 9 with startScale 0.5
    // and maxScale 1 samples 4.5 texels.
    const float a = maxScale == 0.0f ? 0.0f : p * startScale / maxScale;
    const float b = maxScale == 0.0f ? 0.0f : p * endScale / maxScale;
    auto over = [](float n, float d) { return d == 0.0f ? 0.0f : n / d; };
    const float vBot = over(gy - p, H);
    const float vTop = over(gy + gh + p, H);
    // The left cap samples the left half of the glyph and the right cap the right half. With gx
    // 100, gw 20 and a = b = 5 the texel columns are 95, 105, 115 and 125.
    const float uS = over(gx - a, W);
    const float uM = over(gx - a + gw * 0.5f, W);
    const float uE = over(gx + b + gw * 0.5f, W);
    const float uR = over(gx + b + gw, W);
    // The middle quad samples a strip of 0.1% to either side of uM, so it can be stretched to the
    // run's length without showing the glyph's shape.
    const Vector2 uv[12] = {
        {uS, vBot}, {uS, vTop}, {uM, vTop}, {uM, vBot}, {uM - 0.001f * uM, vBot}, {uM - 0.001f * uM, vTop},
        {uM + 0.001f * uM, vTop}, {uM + 0.001f * uM, vBot}, {uE, vBot}, {uE, vTop}, {uR, vTop}, {uR, vBot},
    };
    // A run of no length has nowhere to measure along; its inner vertices take u = 0.
    auto along = [&](int32_t k) { return length == 0.0f ? 0.0f : (at[k].x - start.x) / length; };
    // The second coordinates run once over the whole decoration and not once per quad: with length
    // 40 and caps of 10, u2 and u4 are 0.25 and u6 and u8 are 0.75.
    const float u2 = along(2), u4 = along(4), u6 = along(6), u8 = along(8);
    const float packed[12] = {
        PackUv(0, 0),  PackUv(0, 1),  PackUv(u2, 1), PackUv(u2, 0), PackUv(u4, 0), PackUv(u4, 1),
        PackUv(u6, 1), PackUv(u6, 0), PackUv(u8, 0), PackUv(u8, 1), PackUv(1, 1),  PackUv(1, 0),
    };
    const Color32 capped = CappedAlpha(color, m_fontColor32);
    // The sign of the scale is dropped, so a mirrored text stores the same value as an upright
    // one.
    const float scale = std::fabs(sdfScale);
    for (int32_t k = 0; k < 12; ++k)
    {
        (*main->positions)[index + k] = at[k];
        (*main->texCoords0)[index + k] = uv[k];
        (*main->texCoords1)[index + k] = Vector2{packed[k], scale};
        (*main->colors)[index + k] = capped;
    }
    // The caller's index moves past the twelve vertices; usedVertexCount is not touched here.
    index += 12;
}

void RGX_TextBase::BuildHighlightGeometry(Vector3 start, Vector3 end, int32_t& index, Color32 color)
{
    if (m_underlineCharacter == nullptr || m_underlineCharacter->get_glyph() == nullptr ||
        !ZorvaEngine::Object::op_Implicit(m_fontAsset))
    {
        RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
        if (settings == nullptr || !settings->suppressWarnings)
            ZorvaEngine::Debug::LogWarning(
                Tarvik::String::New("The text " + ObjectName(this) +
                                    " has no underline character (U+005F) in its font asset: its underline, "
                                    "strikethrough and highlight are not drawn."),
                this);
        return;
    }
    RGX_MeshInfo* main = MainBuffer(m_textInfo, index + 4);
    if (main == nullptr)
        return;
    // `start` and `end` are opposite corners, and the order around the box is the one
    // WriteCharacterQuad uses. The two derived corners lie at z = 0.
    const Vector3 at[4] = {start, {start.x, end.y, 0}, end, {end.x, start.y, 0}};
    const ZorvaEngine::TextCore::GlyphRect& rect = m_underlineCharacter->get_glyph()->m_GlyphRect;
    const float W = float(m_fontAsset->m_atlasWidth);
    const float H = float(m_fontAsset->m_atlasHeight);
    // All four vertices sample the same point in the middle of the underline glyph, so the box is
    // filled evenly. The x half is an integer division: a width of 15 adds 7, while a height of 15
    // adds 7.5.
    const Vector2 centre{W == 0 ? 0.0f : float(rect.m_X + rect.m_Width / 2) / W,
                         H == 0 ? 0.0f : (float(rect.m_Y) + float(rect.m_Height) * 0.5f) / H};
    const Color32 capped = CappedAlpha(color, m_fontColor32);
    for (int32_t k = 0; k < 4; ++k)
    {
        (*main->positions)[index + k] = at[k];
        (*main->texCoords0)[index + k] = centre;
        (*main->texCoords1)[index + k] = Vector2{0, 1};
        (*main->colors)[index + k] = capped;
    }
    index += 4;
}

void RGX_TextBase::UploadBuffer(ZorvaEngine::Mesh* mesh, const RGX_MeshInfo& buffer)
{
    // The arrays are handed over at full length, including entries past usedVertexCount. The
    // bounds are computed last because they depend on the vertices just set.
    mesh->set_vertices(buffer.positions);
    mesh->set_uv(buffer.texCoords0);
    mesh->set_uv2(buffer.texCoords1);
    mesh->set_colors32(buffer.colors);
    mesh->RecalculateBounds();
}
} // namespace Zorva::Text
