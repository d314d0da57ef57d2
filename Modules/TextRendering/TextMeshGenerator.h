#pragma once
// The cache of generated text meshes: one entry per distinct text and settings, laid out once and kept while
// it is asked for at least every few frames. An entry draws itself from the dynamic vertex buffer the first
// time and from static buffers of its own from then on; it also answers cursor, selection and link queries
// in GUI coordinates (y downward). Main thread only.

#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class Mesh;

namespace TextRendering
{
class Font;

constexpr int32_t kTextMeshMaxVertices = 65536;
constexpr int32_t kMaxCursorIndex = 16382;

class TextMeshGenerator
{
public:
    // Never null; a null font is the built-in one. Valid until the next GarbageCollect or Flush.
    static TextMeshGenerator* Get(const uint16_t* text, int32_t length, Font* font, int32_t anchor, int32_t alignment,
                                  bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize,
                                  float wrapWidth, float tabSize, float lineSpacing, float unit, int32_t fontStyle,
                                  int32_t maxAge);
    // Deletes the entries not asked for during more than their maximum age.
    static void GarbageCollect();
    static void Flush();
    static size_t GetCacheSize();

    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    // Draws one material's quads with the material set now.
    void DrawSubMesh(GfxDevice& device, uint32_t channelMask, int32_t material);
    // One triangle-list sub-mesh per material into the mesh, its vertices counted from `firstVertex`.
    bool FillMeshIndices(Mesh& mesh, int32_t firstVertex) const;

    Vector2f GetRawTextOffset(const Rectf& rect) const;
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    int32_t GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const;
    core::string GetTextBetween(int32_t start, int32_t end) const;
    dynamic_array<Rectf> GetLinkRects(const Rectf& rect) const;

    const dynamic_array<TextVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<int32_t>& GetQuadsPerMaterial() const { return m_QuadsPerMaterial; }
    int32_t GetQuadCount() const;
    const Rectf& GetTextRect() const { return m_TextRect; }
    const dynamic_array<Vector2f>& GetCharacterPositions() const { return m_Positions; }
    Font* GetFont() const;
    bool HasStaticBuffers() const { return m_VertexBuffer != nullptr; }
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }

private:
    TextMeshGenerator() = default;
    void Generate();
    bool CreateBuffers(GfxDevice& device);
    void ReleaseBuffers();
    float LineHeight() const;

    // Key.
    dynamic_array<uint16_t> m_Text{kMemUTF16String};
    int32_t m_FontID = 0;
    int32_t m_Anchor = 0;
    int32_t m_Alignment = 0;
    float m_WrapWidth = 0;
    float m_TabSize = 4;
    float m_LineSpacing = 1;
    float m_Unit = 1;
    bool m_RichText = true;
    bool m_PixelCorrect = false;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;

    // Results.
    dynamic_array<TextVertex> m_Vertices{kMemDynamicArray};
    dynamic_array<int32_t> m_QuadsPerMaterial{kMemDynamicArray};
    Rectf m_TextRect{0, 0, 0, 0};
    dynamic_array<Vector2f> m_Positions{kMemDynamicArray};
    dynamic_array<int32_t> m_Consumed{kMemDynamicArray};
    dynamic_array<Rectf> m_LinkRects{kMemDynamicArray};

    // The device copy and the device that holds it.
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    GfxDevice* m_BufferDevice = nullptr;
    bool m_DrawnOnce = false;

    int32_t m_LastUsedFrame = 0;
    int32_t m_MaxAge = 5;
};
} // namespace TextRendering
