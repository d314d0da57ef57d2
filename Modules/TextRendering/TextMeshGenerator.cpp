/*
 * Turns a string and its layout options into cached quads, draws them and answers cursor,
 * selection and link questions about them. Get is the way in: it returns a cached entry whose
 * inputs match, or creates one and runs Generate, which fills the entry's arrays from a
 * TextLayout. Drawing and index filling both rely on those vertices lying grouped by material,
 * four per quad. The queries use positions kept in layout coordinates and add the offset of the
 * caller's rectangle. Entries belong to the cache, so a returned pointer is good only until
 * GarbageCollect or Flush deletes the entry.
 */
#include "Modules/TextRendering/TextMeshGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace TextRendering
{
namespace
{
// DrawSubMesh also hands this mask to each dynamic chunk as the channels present in the data, so
// it must change together with TextVertex.
constexpr uint32_t kTextChannelMask =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
// Position, colour bytes and one uv: the 24-byte TextVertex.
StaticMeshVertexFormat s_TextVertexFormat(kTextChannelMask);
// Kept alive until the chunk is drawn: the recording client draws it later.
DynamicVBOChunkDrawParams s_ChunkParams;

// Creation order; entries are owned here.
std::vector<TextMeshGenerator*>& Cache()
{
    // A function-local static is constructed on first use, so callers do not depend on the
    // initialization order of other globals.
    static std::vector<TextMeshGenerator*> s_Cache;
    return s_Cache;
}

// Without a time manager the frame reads 0, so entries created and used in that state do not age.
int32_t CurrentMeshFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The instance ID is kept instead of the pointer: when the font behind it is gone, the lookup
// fails and the default font is asked for again, where a stored pointer would dangle.
Font* DefaultFont()
{
    // Asked once and kept, as the built-in resources do not change.
    static InstanceID s_Default = kInstanceIDNone;
    if (Object* object = Object::IDToPointer(s_Default); object != nullptr && object->Is<Font>())
        return static_cast<Font*>(object);
    Font* font = Font::GetDefaultFont();
    s_Default = font != nullptr ? font->GetInstanceID() : kInstanceIDNone;
    return font;
}
} // namespace

// Only the GPU buffers are released here. Taking the entry out of the cache list is up to
// GarbageCollect and Flush, which do so before deleting it.
TextMeshGenerator::~TextMeshGenerator()
{
    ReleaseBuffers();
}

// Resolves the stored ID on each call, so an entry that outlives its font gets null here, and
// Generate and LineHeight check for that.
Font* TextMeshGenerator::GetFont() const
{
    Object* object = Object::IDToPointer(m_FontID);
    return object != nullptr && object->Is<Font>() ? static_cast<Font*>(object) : nullptr;
}

// The returned entry is owned by the cache. A hit refreshes its last used frame but keeps the
// maxAge it was created with, as maxAge is not part of the match.
TextMeshGenerator* TextMeshGenerator::Get(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                          int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                          int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                          float unit, int32_t fontStyle, int32_t maxAge)
{
    if (font == nullptr)
        font = DefaultFont();
    length = std::max(length, 0);
    const bool overrides = fontSize != 0 || fontStyle != 0;
    const bool dynamic = font != nullptr && font->IsDynamic();
    // Size and style count only for dynamic fonts. For other fonts both become 0, so requests that
    // differ only in these overrides share one entry. Sizes are capped before the comparison: 600
    // and 500 find the same entry.
    const int32_t keySize = dynamic ? std::min(fontSize, kMaxTextFontSize) : 0;
    const int32_t keyStyle = dynamic ? fontStyle : 0;
    // Anchors run in rows of three, left to right, so the remainder is the column and equals the
    // alignment value: anchor 5 (middle right) gives 2, right. This must happen before the search,
    // because entries store the resolved alignment.
    if (alignment == kAlignFromAnchor && anchor >= 0 && anchor <= 8)
        alignment = anchor % 3;
    const InstanceID fontID = font != nullptr ? font->GetInstanceID() : kInstanceIDNone;

    for (TextMeshGenerator* entry : Cache())
    {
        if (entry->m_FontID != fontID)
            continue;
        // kAnyAnchor skips the alignment test along with the anchor test, so the first entry
        // matching in everything else is taken.
        if (anchor != kAnyAnchor && (entry->m_Anchor != anchor || entry->m_Alignment != alignment))
            continue;
        if (entry->m_WrapWidth != wrapWidth || entry->m_TabSize != tabSize || entry->m_LineSpacing != lineSpacing ||
            entry->m_FontSize != keySize || entry->m_Unit != unit || entry->m_FontStyle != keyStyle ||
            entry->m_RichText != richText || entry->m_PixelCorrect != pixelCorrect || entry->m_Color != color)
            continue;
        // The text is compared last, after the cheap fields have ruled out most entries. The
        // length test keeps memcmp from being called for empty text, whose pointer may be null.
        if (entry->m_Text.size() != size_t(length) ||
            (length != 0 && std::memcmp(entry->m_Text.data(), text, size_t(length) * 2) != 0))
            continue;
        entry->m_LastUsedFrame = CurrentMeshFrame();
        return entry;
    }

    // Reached only on a miss, so text redrawn every frame from its cached entry does not repeat
    // the warning.
    if (overrides && !dynamic)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator* entry = ZORVA_NEW(TextMeshGenerator, kMemFont)();
    entry->m_Text.assign(text, text + length);
    entry->m_FontID = fontID;
    entry->m_Anchor = anchor == kAnyAnchor ? 0 : anchor;
    entry->m_Alignment = alignment;
    entry->m_WrapWidth = wrapWidth;
    entry->m_TabSize = tabSize;
    entry->m_LineSpacing = lineSpacing;
    entry->m_Unit = unit;
    entry->m_RichText = richText;
    entry->m_PixelCorrect = pixelCorrect;
    entry->m_Color = color;
    entry->m_FontSize = keySize;
    entry->m_FontStyle = keyStyle;
    entry->m_MaxAge = maxAge;
    entry->Generate();
    entry->m_LastUsedFrame = CurrentMeshFrame();
    Cache().push_back(entry);
    return entry;
}

// Builds all derived data from the stored inputs. The arrays are cleared first, so when the font
// no longer resolves the entry is left empty: it has no quads to draw and GetCursorPosition falls
// back to the text offset.
void TextMeshGenerator::Generate()
{
    m_Vertices.clear();
    m_QuadsPerMaterial.clear();
    m_Positions.clear();
    m_Consumed.clear();
    m_LinkRects.clear();
    m_TextRect = Rectf(0, 0, 0, 0);
    Font* font = GetFont();
    if (font == nullptr)
        return;
    TextLayoutSettings settings;
    settings.color = m_Color;
    settings.size = m_FontSize;
    settings.widthLimit = m_WrapWidth;
    // No practical height limit: cached text is not truncated at a height, only wrapped at the
    // width.
    settings.heightLimit = FLT_MAX;
    settings.richText = m_RichText;
    settings.style = uint32_t(m_FontStyle);
    settings.scaleFactor = 1;
    settings.lineSpacing = m_LineSpacing;
    settings.unit = m_Unit;
    settings.sizeRatio = 1;
    settings.alignment = m_Alignment;
    // Converting a float outside the integer range is undefined in C++, so infinities and NaN
    // become 0 and the rest is clamped before the cast.
    settings.tabSize = std::isfinite(m_TabSize) ? int32_t(std::clamp(m_TabSize, -1e6f, 1e6f)) : 0;
    settings.pixelCorrect = m_PixelCorrect;
    settings.keepOverflowingLines = false;
    settings.alignToGlyphs = false;
    // The layout writes straight into m_Vertices, so that array must not be touched until the
    // layout is done. Setup has to come first because it sizes this output.
    TextLayout layout(m_Text.data(), int32_t(m_Text.size()), font->GetImpl(), settings, m_Vertices);
    layout.Setup();
    layout.LayoutForMesh();
    m_TextRect = layout.GetTextRect();
    const int32_t count = layout.GetCharacterCount();
    m_Positions.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_Positions[size_t(i)] = layout.GetPosition(i);
    // The counts alone locate each material's quads, since LayoutForMesh has already put the
    // vertices in material order. Empty lists are recorded too, which keeps the index equal to the
    // material number.
    for (const dynamic_array<int32_t>& list : layout.GetMaterialLists())
        m_QuadsPerMaterial.push_back(int32_t(list.size()));
    m_Consumed.assign(layout.GetConsumed().begin(), layout.GetConsumed().end());
    // GetTextBetween runs a binary search on this array, which needs ascending order.
    std::sort(m_Consumed.begin(), m_Consumed.end());
    m_LinkRects.assign(layout.GetLinkRects().begin(), layout.GetLinkRects().end());
}

void TextMeshGenerator::GarbageCollect()
{
    const int32_t frame = CurrentMeshFrame();
    std::vector<TextMeshGenerator*>& cache = Cache();
    // Walking backwards means an erase shifts only entries already visited. With a maximum age of
    // 1, an entry last used in frame 10 survives frame 11 and is deleted in frame 12.
    for (size_t i = cache.size(); i-- > 0;)
    {
        TextMeshGenerator* entry = cache[i];
        if (frame - entry->m_LastUsedFrame > entry->m_MaxAge)
        {
            cache.erase(cache.begin() + long(i));
            ZORVA_DELETE(entry, kMemFont);
        }
    }
}

void TextMeshGenerator::Flush()
{
    // The list is emptied by the swap before the first delete, so the cache holds no pointer to a
    // deleted entry at any point.
    std::vector<TextMeshGenerator*> entries;
    entries.swap(Cache());
    for (TextMeshGenerator* entry : entries)
        ZORVA_DELETE(entry, kMemFont);
}

size_t TextMeshGenerator::GetCacheSize()
{
    return Cache().size();
}

int32_t TextMeshGenerator::GetQuadCount() const
{
    int32_t quads = 0;
    for (int32_t q : m_QuadsPerMaterial)
        quads += q;
    return quads;
}

// ---- Drawing ----------------------------------------------------------------------------------------------

bool TextMeshGenerator::CreateBuffers(GfxDevice& device)
{
    if (m_Vertices.size() > size_t(kTextMeshMaxVertices) || m_Vertices.empty())
        return false;
    GfxBufferDesc vertexDesc;
    vertexDesc.size = uint32_t(m_Vertices.size() * sizeof(TextVertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(TextVertex);
    m_VertexBuffer = device.CreateBuffer(vertexDesc);
    if (m_VertexBuffer == nullptr)
        return false;
    device.InitializeBuffer(m_VertexBuffer, m_Vertices.data(), 0);

    const size_t quads = m_Vertices.size() / 4;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.reserve(quads * 6);
    for (size_t q = 0; q < quads; ++q)
    {
        // Two triangles share corners b and b + 2. For quad 2, b is 8 and the indices are 9, 10, 8
        // and 10, 11, 8. The vertex limit checked above keeps these values within 16 bits.
        const uint16_t b = uint16_t(q * 4);
        const uint16_t quad[6] = {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b};
        for (uint16_t index : quad)
            indices.push_back(index);
    }
    GfxBufferDesc indexDesc;
    indexDesc.size = uint32_t(indices.size() * sizeof(uint16_t));
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    m_IndexBuffer = device.CreateBuffer(indexDesc);
    if (m_IndexBuffer == nullptr)
    {
        // Undoing the vertex buffer keeps the rule DrawSubMesh relies on: a non-null vertex buffer
        // means the index buffer exists as well.
        device.DeleteBuffer(m_VertexBuffer);
        m_VertexBuffer = nullptr;
        return false;
    }
    device.InitializeBuffer(m_IndexBuffer, indices.data(), 0);
    m_BufferDevice = &device;
    return true;
}

// Buffers go back to the device that created them. Resetting the pointers makes a second call
// harmless and lets DrawSubMesh create new buffers; as m_DrawnOnce stays set, it does so on the
// next draw.
void TextMeshGenerator::ReleaseBuffers()
{
    if (m_BufferDevice != nullptr)
    {
        if (m_VertexBuffer != nullptr)
            m_BufferDevice->DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != nullptr)
            m_BufferDevice->DeleteBuffer(m_IndexBuffer);
    }
    m_VertexBuffer = m_IndexBuffer = nullptr;
    m_BufferDevice = nullptr;
}

// The first draw of an entry streams its vertices through the dynamic buffer; later draws use
// static buffers. Text shown once therefore never pays for buffers of its own.
void TextMeshGenerator::DrawSubMesh(GfxDevice& device, uint32_t channelMask, int32_t material)
{
    if (material < 0 || size_t(material) >= m_QuadsPerMaterial.size() || m_QuadsPerMaterial[size_t(material)] == 0)
        return;
    MeshVertexFormat* format = s_TextVertexFormat.GetVertexFormat();
    if (format == nullptr)
        return;
    // Quads of lower materials come first in the vertex array. With counts 3 and 2, material 1
    // starts at quad 3, which is vertex 12 and byte 36 of the index buffer (3 quads of 6 two-byte
    // indices).
    int32_t firstQuad = 0;
    for (int32_t i = 0; i < material; ++i)
        firstQuad += m_QuadsPerMaterial[size_t(i)];
    const uint32_t quads = uint32_t(m_QuadsPerMaterial[size_t(material)]);
    const uint32_t firstVertex = uint32_t(firstQuad) * 4, count = quads * 4;
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, channelMask);

    if (m_DrawnOnce && m_VertexBuffer == nullptr && m_BufferDevice == nullptr)
        CreateBuffers(device);
    // Buffers made by another device cannot be used here, so such a draw takes the dynamic path
    // below and leaves those buffers alone.
    if (m_VertexBuffer != nullptr && m_BufferDevice == &device)
    {
        GfxBuffer* streams[1] = {m_VertexBuffer};
        const uint32_t strides[1] = {sizeof(TextVertex)};
        const DrawRange range = {0, uint32_t(firstQuad) * 6 * 2, quads * 6, 0, firstVertex, count, 0};
        device.DrawBuffers(m_IndexBuffer, 2, streams, strides, 1, &range, 1, declaration);
        return;
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr ||
        !vbo->GetChunkWith16BitIndices(sizeof(TextVertex), count, 0, kDynamicVBOQuads, &memory, &indices) ||
        memory == nullptr)
        return;
    // Only this material's vertices are copied. No indices are written, as the chunk is requested
    // as quads with an index count of 0.
    std::memcpy(memory, m_Vertices.data() + firstVertex, size_t(count) * sizeof(TextVertex));
    vbo->ReleaseChunk(count, 0);
    s_ChunkParams = DynamicVBOChunkDrawParams{declaration, channelMask, kTextChannelMask};
    vbo->DrawChunk(s_ChunkParams);
    // Set only after a chunk was really drawn; the early returns above leave the entry on the
    // dynamic path.
    m_DrawnOnce = true;
}

// Writes one submesh of triangles per material, for vertices the mesh holds from firstVertex on.
// Text without quads succeeds and leaves the mesh untouched. A false return from SetIndices stops
// the loop with the earlier submeshes already written.
bool TextMeshGenerator::FillMeshIndices(Mesh& mesh, int32_t firstVertex) const
{
    const int32_t quads = GetQuadCount();
    if (quads == 0)
        return true;
    // The sum is done in 64 bits so that a large firstVertex cannot overflow before the test.
    // Passing it is what makes the 16-bit casts below lossless.
    if (int64_t(firstVertex) + 4 * int64_t(quads) > kTextMeshMaxVertices)
    {
        ErrorString("Text mesh generation is limited to 64K vertices!");
        return false;
    }
    // The submesh count is only raised, so submeshes beyond this text's materials are kept.
    if (mesh.GetSubMeshCount() < int(m_QuadsPerMaterial.size()))
        mesh.SetSubMeshCount(int(m_QuadsPerMaterial.size()), false);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    int32_t quad = 0;
    for (size_t material = 0; material < m_QuadsPerMaterial.size(); ++material)
    {
        indices.clear();
        // The quad counter is not reset between materials, because the vertices of all materials
        // form one run. With firstVertex 8, the second quad overall starts at vertex 12.
        for (int32_t k = 0; k < m_QuadsPerMaterial[material]; ++k, ++quad)
        {
            const uint16_t c = uint16_t(firstVertex + 4 * quad);
            const uint16_t six[6] = {uint16_t(c + 1), uint16_t(c + 2), c, uint16_t(c + 2), uint16_t(c + 3), c};
            for (uint16_t index : six)
                indices.push_back(index);
        }
        if (!mesh.SetIndices(indices.data(), uint32_t(indices.size()), int(material), kPrimitiveTriangles, 0,
                             Mesh::kIndicesSource16Bit | Mesh::kIndicesDontRecalculateBounds))
            return false;
    }
    return true;
}

// ---- Queries ----------------------------------------------------------------------------------------------

Vector2f TextMeshGenerator::GetRawTextOffset(const Rectf& rect) const
{
    const float H = m_TextRect.height;
    float x = rect.x, y = rect.y;
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0, 0);
    const int32_t column = m_Anchor % 3, row = m_Anchor / 3;
    if (column == 1)
        x += rect.width / 2;
    else if (column == 2)
        x += rect.width;
    if (row == 1)
        y += (rect.height - H) / 2;
    else if (row == 2)
        y += rect.height - H;
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator::GetTextOffset(const Rectf& rect) const
{
    Vector2f o = GetRawTextOffset(rect);
    // Rounds to whole units with halves going up, also below zero: 2.5 becomes 3 and -2.5 becomes
    // -2. Drawing code and queries must use the same rounded offset, or the cursor drifts from the
    // glyphs.
    if (m_PixelCorrect)
        o = Vector2f(std::floor(o.x + 0.5f), std::floor(o.y + 0.5f));
    return o;
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    if (m_Positions.empty())
        return GetTextOffset(rect);
    // An index out of range is pulled to the nearest valid one. The second clamp is needed because
    // the layout's character count sets the number of positions, not the text length.
    index = index < 0 ? 0 : std::min({index, int32_t(m_Text.size()), kMaxCursorIndex});
    index = std::min(index, int32_t(m_Positions.size()) - 1);
    return m_Positions[size_t(index)] + GetTextOffset(rect);
}

// Scales the font's line spacing to the requested size: spacing 20 at font size 16 gives 40 at
// size 32. Size 0 means the font's own size and leaves it unscaled.
float TextMeshGenerator::LineHeight() const
{
    const Font* font = GetFont();
    if (font == nullptr)
        return 0;
    const int32_t size = std::min(m_FontSize, kMaxTextFontSize);
    float h = font->m_LineSpacing;
    if (size != 0 && font->m_FontSize != 0)
        h = h * float(size) / float(font->m_FontSize);
    if (m_PixelCorrect)
        h = float(int32_t(h + 0.5f));
    return h;
}

// Binary search over the cursor positions, first by line and then by x within the line. It relies
// on positions being ordered by line from the top and by x inside each line. Without positions the
// loop does not run and the result is 0.
int32_t TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const
{
    const Vector2f p = point - GetTextOffset(rect);
    const float h = LineHeight();
    const int32_t last = int32_t(m_Positions.size()) - 1;
    int32_t lo = 0, hi = last;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) / 2;
        const Vector2f& at = m_Positions[size_t(mid)];
        // A line covers y from at.y up to, but not including, at.y + h. With h 20 and p.y 25, a
        // position at y 0 lies on an earlier line (0 <= 5), while one at y 20 is on the clicked
        // line.
        if (at.y <= p.y - h)
        {
            lo = mid + 1;
            continue;
        }
        if (at.y > p.y)
        {
            hi = mid - 1;
            continue;
        }
        const Vector2f& next = m_Positions[size_t(mid < last ? mid + 1 : mid)];
        const float nextX = next.y == at.y ? next.x : 10000.0f;
        if (p.x > (at.x + nextX) / 2)
        {
            lo = mid + 1;
            continue;
        }
        const Vector2f& previous = m_Positions[size_t(mid > 0 ? mid - 1 : 0)];
        const float previousX = previous.y == at.y ? previous.x : -10000.0f;
        if (p.x >= (at.x + previousX) / 2)
            return mid;
        hi = mid - 1;
    }
    // When no position matches, hi is the last one before the point, or -1 if the point lies above
    // the text, which becomes 0.
    return std::max(hi, 0);
}

// Start and end may come in either order and are clamped to the text, so a selection dragged
// backwards gives the same string.
core::string TextMeshGenerator::GetTextBetween(int32_t start, int32_t end) const
{
    const int32_t length = int32_t(m_Text.size());
    const int32_t first = std::clamp(std::min(start, end), 0, length);
    const int32_t last = std::clamp(std::max(start, end), 0, length);
    // The selected units without those of tags, then UTF-8 (a surrogate pair is one character).
    dynamic_array<uint16_t> units(kMemTempAlloc);
    for (int32_t i = first; i < last; ++i)
        if (!std::binary_search(m_Consumed.begin(), m_Consumed.end(), i))
            units.push_back(m_Text[size_t(i)]);
    // One UTF-16 unit needs at most 3 bytes in UTF-8; a surrogate pair takes 4 bytes for its two
    // units. The extra byte keeps the buffer non-empty when nothing is selected.
    dynamic_array<char> bytes(units.size() * 3 + 1, kMemTempAlloc);
    size_t written = 0;
    if (!units.empty())
        ConvertUTF16ToUTF8(units.data(), units.size(), bytes.data(), written);
    return core::string(bytes.data(), written);
}

// Returns moved copies. The stored rectangles stay in layout coordinates, so one cached entry can
// serve the same text drawn in several places.
dynamic_array<Rectf> TextMeshGenerator::GetLinkRects(const Rectf& rect) const
{
    const Vector2f o = GetTextOffset(rect);
    dynamic_array<Rectf> result(kMemDynamicArray);
    for (const Rectf& r : m_LinkRects)
        result.push_back(Rectf(r.x + o.x, r.y + o.y, r.width, r.height));
    return result;
}
} // namespace TextRendering
