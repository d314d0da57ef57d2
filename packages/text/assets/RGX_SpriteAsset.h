#pragma once
// A sheet of small images (icons, emoji) that rich text places inline, each found by code point or by name
// hash: the images are glyphs on the sheet, the entries name them and give their code points. A code point an
// asset lacks is searched in its fallbacks, or, for an asset without any, in the package settings' default sprite
// asset. Old-format assets convert once, the first time they are used with a material. Main thread only: the
// searches share one visited set.

#include "ScriptAPI/TextCore/GlyphRecords.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/core/RGX_TextElement.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
class Sprite;
class Texture;
} // namespace ZorvaEngine

namespace Zorva::Text
{
// A glyph on the sprite sheet and the engine sprite it was made from.
class RGX_SpriteImage final : public ZorvaEngine::TextCore::Glyph
{
    TARVIK_CLASS(RGX_SpriteImage, ZorvaEngine::TextCore::Glyph)

public:
    RGX_SpriteImage() = default;
    RGX_SpriteImage(uint32_t index, ZorvaEngine::TextCore::GlyphMetrics metrics,
                    ZorvaEngine::TextCore::GlyphRect glyphRect, float scale, int32_t atlasIndex);
    RGX_SpriteImage(uint32_t index, ZorvaEngine::TextCore::GlyphMetrics metrics,
                    ZorvaEngine::TextCore::GlyphRect glyphRect, float scale, int32_t atlasIndex,
                    ZorvaEngine::Sprite* sprite);

    ZorvaEngine::Sprite* sprite = nullptr;
};

class RGX_SpriteEntry final : public RGX_TextElement
{
    TARVIK_CLASS(RGX_SpriteEntry, RGX_TextElement)

public:
    RGX_SpriteEntry();
    // The glyph index is the glyph's, the scale 1. System.NullReferenceException for no glyph.
    RGX_SpriteEntry(uint32_t unicode, RGX_SpriteImage* glyph);

    Tarvik::String* get_name() const { return m_Name; }
    // A new name is hashed as asset names are.
    void set_name(Tarvik::String* value);
    int32_t get_hashCode() const { return m_HashCode; }

    Tarvik::String* m_Name = nullptr;
    int32_t m_HashCode = 0;
};

// One sprite of the old format.
class RGX_LegacySpriteInfo final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_LegacySpriteInfo, Tarvik::Object)

public:
    float x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0, scale = 0;
    Tarvik::String* name = nullptr;
    int32_t unicode = 0;
    ZorvaEngine::Sprite* sprite = nullptr;
};

class RGX_SpriteAsset final : public RGX_AssetBase
{
    TARVIK_CLASS(RGX_SpriteAsset, RGX_AssetBase)

public:
    // Written by the upgrade; an empty version marks the old format.
    static constexpr const char* kFormatVersion = "1.1.0";
    // The sprite shader the default material draws with.
    static constexpr const char* kShaderName = "Zorva Text/Sprite";

    RGX_SpriteAsset();

    // The load-time check: an old-format asset with a material converts.
    void Awake();
    void BuildLookups();
    int32_t FindIndexByHash(int32_t hashCode);
    int32_t FindIndexByCodePoint(uint32_t unicode);
    int32_t FindIndexByName(Tarvik::String* name);
    // The asset holding the code point: this one, then its fallbacks depth first, or, when it has none, the
    // settings' default sprite asset and its fallbacks. Assets met again are skipped. Null and -1 when none.
    static RGX_SpriteAsset* FindSpriteByCodePoint(RGX_SpriteAsset* asset, uint32_t unicode, bool includeFallbacks,
                                                  int32_t& index);
    static RGX_SpriteAsset* FindSpriteByHash(RGX_SpriteAsset* asset, int32_t hashCode, bool includeFallbacks,
                                             int32_t& index);
    ZorvaEngine::Material* CreateDefaultMaterial();
    void UpgradeLegacyData();
    void SortGlyphTable();
    void SortCharacterTable();
    void SortTables();

    Tarvik::String* get_version() const { return m_formatVersion; }
    void set_version(Tarvik::String* value) { m_formatVersion = value; }
    Tarvik::List<RGX_SpriteEntry*>* get_spriteCharacterTable();
    void set_spriteCharacterTable(Tarvik::List<RGX_SpriteEntry*>* value) { m_spriteEntries = value; }
    Tarvik::List<RGX_SpriteImage*>* get_spriteGlyphTable() const { return m_spriteImages; }
    void set_spriteGlyphTable(Tarvik::List<RGX_SpriteImage*>* value) { m_spriteImages = value; }

    Tarvik::Dictionary<uint32_t, int32_t>* m_unicodeLookup = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* m_nameLookup = nullptr;
    Tarvik::Dictionary<uint32_t, int32_t>* m_glyphIndexLookup = nullptr;
    Tarvik::String* m_formatVersion = nullptr;
    ZorvaEngine::Texture* m_spriteSheet = nullptr;
    Tarvik::List<RGX_SpriteEntry*>* m_spriteEntries = nullptr;
    Tarvik::List<RGX_SpriteImage*>* m_spriteImages = nullptr;
    Tarvik::List<RGX_LegacySpriteInfo*>* m_legacySpriteInfo = nullptr;
    Tarvik::List<RGX_SpriteAsset*>* m_fallbackSpriteAssets = nullptr;
    bool m_lookupsDirty = false;

private:
    bool NeedsUpgrade();
};
} // namespace Zorva::Text
