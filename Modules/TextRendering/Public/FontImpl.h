#pragma once
// Everything of a font beyond its few public fields: the character table and its lookup cache, kerning,
// the dynamic font's data, names, fallback fonts and FreeType faces, and the atlas packer that renders
// missing characters into the font's texture and rebuilds it when it is full.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace TextRendering
{
class Font;
class FontFaceCache;

enum FontStyle : uint32_t
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
    kStyleBoldAndItalic = 3,
};

// Flags of a static lookup that could not honour the request.
enum : uint32_t
{
    kSizeNotHonoured = 1,
    kStyleNotHonoured = 2,
};

struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv{0, 0, 0, 0};
    Rectf vert{0, 0, 0, 0};
    float advance = 0;
    int32_t size = 0;
    int32_t style = 0;
    float scale = 1.0f;
    // Stamped by lookups of records held in the ordered cache.
    mutable int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Index, then size, then style descending, then scale.
struct CharacterInfoOrder
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const;
};

// Flags of a text format change.
enum TextFormatFlags : uint32_t
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 0x10,
    kFormatQuad = 0x20,
    kFormatClosing = 0x8000,
};

// A text format change (a rich-text tag): from `start` (the '<'), `length` characters are the tag itself.
struct TextFormatChange
{
    int32_t start = 0;
    int32_t length = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    Rectf quad{0, 0, 1, 1};
    uint32_t flags = 0;
};

// One entry of the format stack the layout (and the font's character preparation) keeps while it walks
// the format changes.
struct TextFormat
{
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    Rectf quad{0, 0, 1, 1};
};

// A closing change pops (never the base entry); an opening one pushes a copy of the top with its style bits
// added and colour, size and material replaced where flagged.
void PushTextFormat(dynamic_array<TextFormat>& stack, const TextFormatChange& change);

class FontImpl
{
public:
    explicit FontImpl(Font& owner);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    void Reset();

    uint32_t CharacterKey(uint32_t code) const;
    bool HasCharacter(uint32_t code, int32_t size, uint32_t style);
    bool FindCharacter(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale);
    bool GetCharacterGlyph(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale, Rectf& vert,
                           Rectf& uv, bool& flipped);
    float GetCharacterAdvance(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale);
    int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t length, int32_t size, uint32_t style, float width);
    // The kerning of (first, second), or null.
    const float* FindKerning(uint16_t first, uint16_t second) const;

    // Rebuilds the cache from m_CharacterRects (post-load).
    void RebuildCharacterCache();
    // Post-load of a dynamic font: faces, names and metrics (through FreeType).
    void LoadFontData();

    // The dynamic atlas.
    bool PrepareCharacters(const uint16_t* text, int32_t length, int32_t size, uint32_t style,
                           const dynamic_array<TextFormatChange>& formats, float scale);
    bool ResetAtlas();
    void GrowAtlas(int32_t pixelSize);
    bool AddCharacterToAtlas(uint32_t code, int32_t size, uint32_t style, float scale);
    void InvokeTextureRebuiltCallback();
    // 8-bit pixels of one glyph (null for none or an empty bitmap); outputs untouched when no face has it.
    const uint8_t* RenderGlyph(int32_t& width, int32_t& rows, int32_t& pitch, Rectf& quad, float& advance,
                               uint32_t code, int32_t size, float scale, uint32_t style);

    bool IsDynamic() const { return m_ConvertCase == -2; }
    FontFaceCache& GetFaceCache() { return *m_FaceCache; }
    Font& GetOwner() { return m_Owner; }
    const Font& GetOwner() const { return m_Owner; }
    const std::set<CharacterInfo, CharacterInfoOrder>& GetCharacterCache() const { return m_Cache; }

    std::map<std::pair<uint16_t, uint16_t>, float> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    bool m_UseLegacyBoundsCalculation = false;
    bool m_ShouldRoundAdvanceValue = true;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    dynamic_array<CharacterInfo> m_CharacterRects;
    dynamic_array<char> m_FontData;
    dynamic_array<core::string> m_FontNames;
    dynamic_array<PPtr<Font>> m_FallbackFonts;

    // Atlas packing state.
    std::vector<RectInt> m_PlacedRects;
    struct CornerOrder
    {
        bool operator()(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) const
        {
            const int64_t sa = int64_t(a.first) + a.second, sb = int64_t(b.first) + b.second;
            return sa != sb ? sa < sb : a.first < b.first;
        }
    };
    typedef std::set<std::pair<int32_t, int32_t>, CornerOrder> CornerSet;
    CornerSet m_FreeCorners;
    CornerSet::iterator m_Cursor;
    uint32_t m_AtlasWidth = 256;
    uint32_t m_AtlasHeight = 256;
    int32_t m_BlockSide = 1;
    int32_t m_BlockIndex = 0;

    uint32_t m_DefaultStyle = 0;
    float m_Ascent = 0;
    float m_Descent = 0;
    int32_t m_FontRenderingMode = 0;
    int32_t m_RebuildDepth = 0;

private:
    // Normalises a request into the cache key.
    CharacterInfo MakeKey(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale) const;
    const CharacterInfo* Lookup(uint32_t code, int32_t size, uint32_t style, uint32_t* flags, float scale) const;
    void StartBlock(int32_t index);
    bool Fits(int32_t x, int32_t y, int32_t w, int32_t h) const;
    bool PlaceRect(int32_t w, int32_t h, int32_t& x, int32_t& y);

    Font& m_Owner;
    std::set<CharacterInfo, CharacterInfoOrder> m_Cache;
    FontFaceCache* m_FaceCache;
};

// Flushes the generated text meshes through the text-rendering interface when one is published.
void NotifyFontTextureRebuilt();
void ResetAllDynamicFonts();
// The hook the text-rendering module publishes to flush its text meshes; null while none is.
void SetFontTextureRebuiltHandler(void (*handler)());
void (*GetFontTextureRebuiltHandler())();
} // namespace TextRendering
