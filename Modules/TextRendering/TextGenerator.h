#pragma once
// Text layout in one font: a UTF-16 string becomes one quad (four vertices) per character, one record per
// character (cursor position and advance) and one per line, with word wrap, tab stops, kerning, the rich-text
// tags, alignment per line and truncation at a height. TextLayout is the one layout engine; the script text
// generator (NativeTextGenerator) and the cached text meshes (TextMeshGenerator) both drive it.
//
// Layout coordinates grow downward: y is 0 at the top of the first line. Every length is snapped to the
// layout's unit u, floor(x * u + 0.5) / u, while pixel correction is on.

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

namespace TextRendering
{
class Font;

enum TextAnchor : int32_t
{
    kUpperLeft = 0,
    kUpperCenter = 1,
    kUpperRight = 2,
    kMiddleLeft = 3,
    kMiddleCenter = 4,
    kMiddleRight = 5,
    kLowerLeft = 6,
    kLowerCenter = 7,
    kLowerRight = 8,
    // Cache lookups only: any anchor.
    kAnyAnchor = 9,
};

enum TextAlignment : int32_t
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
    // Cache lookups only: from the anchor.
    kAlignFromAnchor = 3,
};

// Error bits of a populate besides the font's own (kSizeNotHonoured, kStyleNotHonoured).
enum : uint32_t
{
    kTextErrorNoFont = 4,
};

#pragma pack(push, 1)
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
    ColorRGBA32 color;
    Vector2f uv0, uv1, uv2, uv3;
};
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
#pragma pack(pop)
static_assert(sizeof(UIVertex) == 76, "scripts read 76-byte vertices");
static_assert(sizeof(UICharInfo) == 12, "scripts read 12-byte character records");
static_assert(sizeof(UILineInfo) == 16, "scripts read 16-byte line records");

// The layout's vertex and the stream of cached text meshes.
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(TextVertex) == 24, "text meshes are drawn with a 24-byte stride");

struct TextLinkRange
{
    int32_t start;
    int32_t end;
};

constexpr int32_t kMaxTextMaterials = 8;
constexpr int32_t kMaxTextFontSize = 500;

// What a layout is asked for beside its text and font.
struct TextLayoutSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0; // pixels; 0 = the font's size
    float widthLimit = 0;
    float heightLimit = 0;
    bool richText = true;
    uint32_t style = 0;
    float scaleFactor = 1;
    float lineSpacing = 1;
    float unit = 1;
    float sizeRatio = 1;
    int32_t alignment = kAlignLeft;
    int32_t tabSize = 4;
    bool pixelCorrect = true;
    bool keepOverflowingLines = false;
    bool alignToGlyphs = false;
};

class TextLayout
{
public:
    // `vertices` is the caller's output; it is resized by Setup.
    TextLayout(const uint16_t* text, int32_t length, FontImpl& font, const TextLayoutSettings& settings,
               dynamic_array<TextVertex>& vertices, MemLabelId label = kMemTempAlloc);

    bool Setup();
    // True when every line fitted.
    bool LayoutCharacters();
    // LayoutCharacters, then the vertices regrouped by material (blanks and tags dropped), then link rectangles.
    void LayoutForMesh();
    Rectf GetTextRect() const;

    // The font's lookups add kSizeNotHonoured and kStyleNotHonoured here.
    uint32_t GetErrors() const { return m_Errors; }
    int32_t GetCharacterCount() const { return m_CharCount; }
    const Vector2f& GetPosition(int32_t index) const { return m_Positions[index]; }
    float GetWidth(int32_t index) const { return m_Widths[index]; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<int32_t>& GetConsumed() const { return m_Consumed; }
    const dynamic_array<TextFormatChange>& GetFormatChanges() const { return m_Formats; }
    const dynamic_array<Rectf>& GetLinkRects() const { return m_LinkRects; }
    // Quads of each material after LayoutForMesh.
    const std::vector<dynamic_array<int32_t>>& GetMaterialLists() const { return m_MaterialLists; }
    int32_t GetBaseSize() const { return m_BaseSize; }

    static bool ParseColorString(const char* value, ColorRGBA32& out);

private:
    float Snap(float x) const;
    float ScaledMetric(float metric, int32_t size) const;
    void ParseTags();
    bool ValidateTags() const;
    bool ApplyFormatChanges();
    void SetDegenerate(int32_t index);
    void WriteQuad(int32_t index, float x0, float y0, float x1, float y1, const Rectf& uv, bool flipped);
    bool AddGlyph(uint16_t c);
    void AddSpace();
    bool AddTab();
    bool AddNewline();
    bool WrapLine();
    bool FinishLine(int32_t start, int32_t end);
    void AlignLine(int32_t first, int32_t last, int32_t shiftEnd);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void JoinMaterial(int32_t index);
    void SortVerticesByMaterial();
    void MakeLinkRects();
    const TextFormat& Top() const { return m_Stack.back(); }

    FontImpl& m_Font;
    const uint16_t* m_Text;
    int32_t m_Length;
    TextLayoutSettings m_Settings;
    int32_t m_BaseSize;
    int32_t m_TabWidth = 0;
    uint32_t m_Errors = 0;
    dynamic_array<TextVertex>& m_Vertices;

    dynamic_array<TextFormatChange> m_Formats;
    dynamic_array<TextLinkRange> m_Links;
    dynamic_array<Rectf> m_LinkRects;
    std::vector<dynamic_array<int32_t>> m_MaterialLists;
    dynamic_array<Vector2f> m_Positions;
    dynamic_array<float> m_Widths;
    dynamic_array<float> m_Sizes;
    dynamic_array<int32_t> m_Consumed;
    dynamic_array<UILineInfo> m_Lines;
    dynamic_array<TextFormat> m_Stack;

    size_t m_NextFormat = 0;
    int32_t m_Index = 0;
    int32_t m_CharCount = 0;
    int32_t m_PrevChar = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LastKept = 0;
    float m_MinY;
    float m_MaxY = 0;
    float m_PrevDescent = 0;
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    float m_WordStartX = 0;
    int32_t m_Blanks = 0;
    float m_Widest = 0;
    float m_X = 0, m_Y = 0, m_Z = 0;
    float m_LastLineOffset = 0;
    bool m_AllFit = true;
};

// The native half of a script TextGenerator: the outputs of its last successful populate.
class NativeTextGenerator
{
public:
    NativeTextGenerator();

    bool Populate(const uint16_t* text, int32_t length, Font* font, ColorRGBA32 color, int32_t fontSize,
                  uint32_t fontStyle, bool richText, bool bestFit, float scaleFactor, float lineSpacing,
                  int32_t bestFitMinSize, int32_t bestFitMaxSize, int32_t heightMode, int32_t widthMode,
                  bool fitRectToText, int32_t anchor, Vector2f rectSize, Vector2f pivot, bool keepOverflowingLines,
                  bool alignToGlyphs, uint32_t& error);

    bool IsValid() const { return m_Valid; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    int32_t GetFontSizeUsed() const { return m_FontSizeUsed; }

    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;

private:
    bool m_Valid = false;
    float m_Width = 0;
    float m_Height = 0;
    int32_t m_FontSizeUsed = 0;
};

// Where a text of `size` goes inside a rectangle: the offset added to layout coordinates.
Vector2f GetAnchorOffset(Vector2f size, const Rectf& textRect, int32_t anchor, Vector2f pivot);
} // namespace TextRendering
