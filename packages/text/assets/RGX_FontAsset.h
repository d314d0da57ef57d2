#pragma once
// The text package's font: one typeface's face metrics, its glyph table (each glyph with its place in the
// atlas texture), its character table (code point to glyph), the atlas with its packing state, kerning pairs,
// fallbacks and per-weight typefaces. A dynamic asset keeps its source font and fills its atlas at run time
// through the glyph engine when a text meets a code point it lacks; a static one was made ahead of time.
// Old-format assets are upgraded once, the first time they are prepared with a material. Main thread only:
// the addition scratch lists make the additions non-reentrant.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/TextCore/GlyphRecords.h"
#include "packages/text/assets/RGX_LegacyKerningTable.h"
#include "packages/text/core/RGX_SmallRecords.h"
#include "packages/text/core/RGX_TextElement.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>
#include <vector>

namespace ZorvaEngine
{
class Font;
class Material;
class Texture2D;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_FontAsset;

// The base of font and sprite assets: the name hashes that the registries look assets up by.
class RGX_AssetBase : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RGX_AssetBase, ZorvaEngine::ScriptableObject)

public:
    int32_t m_nameHash = 0;
    ZorvaEngine::Material* m_defaultMaterial = nullptr;
    int32_t m_materialNameHash = 0;
};

class RGX_FontCharacter final : public RGX_TextElement
{
    TARVIK_CLASS(RGX_FontCharacter, RGX_TextElement)

public:
    RGX_FontCharacter();
    // The glyph index is the glyph's. System.NullReferenceException for no glyph.
    RGX_FontCharacter(uint32_t unicode, ZorvaEngine::TextCore::Glyph* glyph);
    // The glyph stays empty until the asset resolves it.
    RGX_FontCharacter(uint32_t unicode, uint32_t glyphIndex);
};

struct RGX_FontWeightPair
{
    TARVIK_STRUCT(RGX_FontWeightPair)

    RGX_FontAsset* regularTypeface = nullptr;
    RGX_FontAsset* italicVariant = nullptr;
};

class RGX_PairAdjustmentTable final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_PairAdjustmentTable, Tarvik::Object)

public:
    RGX_PairAdjustmentTable();
    // Stable: by first glyph index, then second.
    void SortRecords();

    Tarvik::List<RGX_PairAdjustment*>* m_records = nullptr;
    Tarvik::Dictionary<uint64_t, RGX_PairAdjustment*>* m_recordLookup = nullptr;
};

// Old-format glyph: y is measured from the top of the atlas.
class RGX_LegacyGlyph final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LegacyGlyph, Tarvik::Object)

public:
    RGX_LegacyGlyph* Clone() const;

    int32_t id = 0;
    float x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0, scale = 0;
};

class RGX_LegacyFaceInfo final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LegacyFaceInfo, Tarvik::Object)

public:
    Tarvik::String* Name = nullptr;
    float PointSize = 0, Scale = 0, LineHeight = 0, Baseline = 0, Ascender = 0, CapHeight = 0, Descender = 0,
          CenterLine = 0, SuperscriptOffset = 0, SubscriptOffset = 0, SubSize = 0, Underline = 0,
          UnderlineThickness = 0, strikethrough = 0, strikethroughThickness = 0, TabWidth = 0, Padding = 0,
          AtlasWidth = 0, AtlasHeight = 0;
};

class RGX_FontAsset final : public RGX_AssetBase
{
    TARVIK_CLASS(RGX_FontAsset, RGX_AssetBase)

public:
    // Written by creation and by the upgrade; an empty version marks the old format.
    static constexpr const char* kFormatVersion = "1.1.0";
    // The render-mode bit that selects bitmap rendering (bitmap shader, no packing margin).
    static constexpr int32_t kBitmapRenderBit = 0x10;

    RGX_FontAsset();

    // Sampling size 90, padding 9, render mode 4165, a 1024 x 1024 atlas, dynamic.
    static RGX_FontAsset* CreateFromFont(ZorvaEngine::Font* font);
    static RGX_FontAsset* CreateFromFont(ZorvaEngine::Font* font, int32_t samplingPointSize, int32_t padding,
                                         int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
                                         int32_t populationMode);

    // The upgrade check of a loaded asset.
    void Awake();
    void PrepareTables();
    Tarvik::Dictionary<uint32_t, RGX_FontCharacter*>* get_characterLookup();
    Tarvik::Dictionary<uint32_t, ZorvaEngine::TextCore::Glyph*>* get_glyphLookup();
    ZorvaEngine::Texture2D* get_firstAtlasTexture();

    bool ContainsCharacter(uint32_t unicode);
    // This asset (gaining the character when dynamic), its fallbacks, the global fallbacks and the default font
    // asset of the settings. Assets met a second time are skipped, so a cycle of fallbacks ends.
    bool ContainsCharacter(uint32_t unicode, bool searchFallbacks);
    // Looks at the lookups only; an asset met again on one search is skipped.
    static bool ContainsCharacterInTree(RGX_FontAsset* asset, uint32_t unicode, bool searchFallbacks);
    bool ContainsAllCharacters(Tarvik::String* text);
    bool ContainsAllCharacters(Tarvik::String* text, Tarvik::List<char16_t>*& missing);
    Tarvik::String* GetCharacterString();
    Tarvik::Array<int32_t>* GetCodePoints();

    bool TryAddCharacter(uint32_t unicode, RGX_FontCharacter*& character);
    bool TryAddCharacterBatch(Tarvik::Array<uint32_t>* unicodes);
    bool TryAddCharacterBatch(Tarvik::Array<uint32_t>* unicodes, Tarvik::Array<uint32_t>*& missing);
    bool TryAddCharacterBatch(Tarvik::String* text);
    bool TryAddCharacterBatch(Tarvik::String* text, Tarvik::String*& missing);
    bool TryAddCharacterQuick(uint32_t unicode);
    // The glyph is required: System.NullReferenceException for none.
    RGX_FontCharacter* AddCharacterWithGlyph(uint32_t unicode, ZorvaEngine::TextCore::Glyph* glyph);
    void RenderPendingGlyphs();
    void UpdatePairAdjustments();
    uint32_t GetGlyphIndex(uint32_t unicode);
    void ClearDynamicData(bool shrinkToZero);
    void UpgradeLegacyData();

    void SortGlyphTable();
    void SortCharacterTable();
    void SortAllTables();
    void SortLegacyGlyphs();

    // The version, source font, population mode, face info, tables, atlas state and settings as stored.
    Tarvik::String* get_version() const { return m_formatVersion; }
    ZorvaEngine::Font* get_sourceFont() const { return m_sourceFont; }
    int32_t get_populationMode() const { return m_populationMode; }
    ZorvaEngine::TextCore::FaceInfo get_faceInfo() const { return m_faceMetrics; }
    void set_faceInfo(ZorvaEngine::TextCore::FaceInfo value) { m_faceMetrics = value; }
    Tarvik::List<ZorvaEngine::TextCore::Glyph*>* get_glyphTable() const { return m_glyphs; }
    Tarvik::List<RGX_FontCharacter*>* get_characterTable() const { return m_characters; }
    Tarvik::Array<ZorvaEngine::Texture2D*>* get_atlasTextures() const { return m_atlases; }
    int32_t get_atlasWidth() const { return m_atlasWidth; }
    int32_t get_atlasHeight() const { return m_atlasHeight; }
    int32_t get_atlasPadding() const { return m_glyphPadding; }
    int32_t get_renderMode() const { return m_renderMode; }
    RGX_PairAdjustmentTable* get_pairAdjustmentTable() const { return m_pairAdjustmentTable; }
    Tarvik::List<RGX_FontAsset*>* get_fallbackFontAssets() const { return m_fallbackFontAssets; }
    void set_fallbackFontAssets(Tarvik::List<RGX_FontAsset*>* value) { m_fallbackFontAssets = value; }
    Tarvik::Array<RGX_FontWeightPair>* get_weightTable() const { return m_weightTypefaces; }

    Tarvik::String* m_formatVersion = nullptr;
    Tarvik::String* m_sourceFontFileId = nullptr;
    ZorvaEngine::Font* m_sourceFont = nullptr;
    int32_t m_populationMode = 0;
    ZorvaEngine::TextCore::FaceInfo m_faceMetrics{};
    Tarvik::List<ZorvaEngine::TextCore::Glyph*>* m_glyphs = nullptr;
    Tarvik::Dictionary<uint32_t, ZorvaEngine::TextCore::Glyph*>* m_glyphByIndex = nullptr;
    Tarvik::List<RGX_FontCharacter*>* m_characters = nullptr;
    Tarvik::Dictionary<uint32_t, RGX_FontCharacter*>* m_characterByCodePoint = nullptr;
    ZorvaEngine::Texture2D* m_firstAtlasCache = nullptr;
    Tarvik::Array<ZorvaEngine::Texture2D*>* m_atlases = nullptr;
    int32_t m_currentAtlasIndex = 0;
    Tarvik::List<ZorvaEngine::TextCore::GlyphRect>* m_usedAtlasRects = nullptr;
    Tarvik::List<ZorvaEngine::TextCore::GlyphRect>* m_freeAtlasRects = nullptr;
    RGX_LegacyFaceInfo* m_legacyFaceInfo = nullptr;
    ZorvaEngine::Texture2D* m_legacyAtlas = nullptr;
    int32_t m_atlasWidth = 0;
    int32_t m_atlasHeight = 0;
    int32_t m_glyphPadding = 0;
    int32_t m_renderMode = 0;
    Tarvik::List<RGX_LegacyGlyph*>* m_legacyGlyphs = nullptr;
    RGX_LegacyKerningTable* m_kerningInfo = nullptr;
    RGX_PairAdjustmentTable* m_pairAdjustmentTable = nullptr;
    Tarvik::List<RGX_FontAsset*>* m_fallbackFontAssets = nullptr;
    RGX_GenerationSettings m_generationSettings{};
    Tarvik::Array<RGX_FontWeightPair>* m_weightTypefaces = nullptr;
    Tarvik::Array<RGX_FontWeightPair>* m_legacyFontWeights = nullptr;
    float m_regularWeight = 0;
    float m_regularSpacingOffset = 0;
    float m_boldWeight = 0.75f;
    float m_boldSpacing = 7;
    uint8_t m_italicSlant = 35;
    uint8_t m_tabMultiple = 10;
    Tarvik::List<ZorvaEngine::TextCore::Glyph*>* m_unrenderedGlyphs = nullptr;
    Tarvik::List<uint32_t>* m_knownGlyphIndices = nullptr;
    Tarvik::List<RGX_FontCharacter*>* m_pendingCharacters = nullptr;

    static Tarvik::Array<uint32_t>* s_glyphIndexScratch;
    static Tarvik::List<uint32_t>* s_unaddedCodePoints;
    static void InitializeClass();

private:
    void BuildLookupTables();
    void AddSyntheticCharacters();
    void UpgradeKerningToPairAdjustments();
    int32_t PackingMargin() const;
    // The texture being filled, resized and reset first when it has no texels yet; null (with a warning
    // when asked to check) when it is missing or cannot be resized.
    ZorvaEngine::Texture2D* PrepareAtlas(bool checkReadable);
    bool LoadFace();
    // Enters a character once: a code point already in the lookup keeps its first entry.
    bool EnterCharacter(RGX_FontCharacter* character);
    void EnterGlyph(ZorvaEngine::TextCore::Glyph* glyph);
    void WarnAboutAtlas(ZorvaEngine::Texture2D* texture);
    void WarnAboutBatch(bool text);
    // The shared steps of the batch additions; the code points whose glyphs were not added go to
    // s_unaddedCodePoints. `wholeInputMissing` is set when nothing could be tried.
    bool AddBatch(const std::vector<uint32_t>& codes, bool& wholeInputMissing);
};
} // namespace Zorva::Text
