/*
 * Maintains the glyph, character and pair-adjustment tables of a font asset and places new glyphs
 * in its atlas through FontEngine. The lists hold the glyphs, characters and pairs; PrepareTables
 * derives the lookup dictionaries from them and adds a few synthetic characters. The adding
 * methods turn a code point into a glyph index, ready the texture with PrepareAtlas, then enter
 * glyph and character into list and dictionary together. An asset with a material but no format
 * version first passes through UpgradeLegacyData, which converts its old data and then calls
 * PrepareTables. Batch adding and pair fetching share static scratch storage. The registrations at
 * the end expose the types to the runtime by name.
 */
#include "packages/text/assets/RGX_FontAsset.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextTools.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace Zorva::Text
{
using ZorvaEngine::Material;
using ZorvaEngine::Texture2D;
using ZorvaEngine::TextCore::FaceInfo;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;
using ZorvaEngine::TextCore::LowLevel::FontEngine;
using ZorvaEngine::TextCore::LowLevel::GlyphPackingMode;
using ZorvaEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
using ZorvaEngine::TextCore::LowLevel::GlyphRenderMode;

// Request buffer for UpdatePairAdjustments, shared by all font assets. It is refilled on each use
// and replaced by a larger array when a zero tail would no longer fit.
Tarvik::Array<uint32_t>* RGX_FontAsset::s_glyphIndexScratch = nullptr;
// Carries the code points AddBatch could not place back to the TryAddCharacterBatch overloads. It
// is shared by all font assets, so its content is good only until the next batch call, which
// clears it first.
Tarvik::List<uint32_t>* RGX_FontAsset::s_unaddedCodePoints = nullptr;

namespace
{
constexpr int32_t kWeightCount = 10;
constexpr int32_t kTextureFormatAlpha8 = 1;


Tarvik::String* Text(const std::string& utf8)
{
    return Tarvik::String::New(utf8);
}

// Gives an empty string for an object that is not alive or has no name, so log texts and name
// hashes can be built without further checks.
std::string NameOf(ZorvaEngine::Object* object)
{
    if (!Alive(object))
        return std::string();
    Tarvik::String* name = object->get_name();
    return name != nullptr ? name->ToUtf8() : std::string();
}

// Doubles from 1 until the value is reached: 16 gives 16, 17 gives 32, and zero or less gives 1.
// The stop at 1 << 30 keeps the next shift from overflowing a signed 32-bit integer.
int32_t NextPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// A glyph with index 0 and an empty rectangle, so that only its metrics carry meaning. It serves
// characters that move the pen or do nothing but have no image in the atlas.
Glyph* EmptyGlyph(GlyphMetrics metrics)
{
    return Tarvik::New<Glyph>(0u, metrics, GlyphRect(0, 0, 0, 0), 1.0f, 0);
}

// The settings' flag, or its default when there are no settings.
bool FetchPairAdjustmentsOnAdd()
{
    RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
    return settings == nullptr || settings->fetchPairAdjustmentsOnAdd;
}

// Sorts a copy and then points the caller's reference at a new list, so code still holding the old
// list sees the old order. Entries with equal keys keep their relative order. A null or empty list
// is left as it is.
template <class T, class Key> void StableSortList(Tarvik::List<T>*& list, Key key)
{
    if (list == nullptr || list->Count() == 0)
        return;
    std::vector<T, Tarvik::GcAllocator<T>> items;
    for (T item : *list)
        items.push_back(item);
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    auto* sorted = Tarvik::New<Tarvik::List<T>>(int32_t(items.size()));
    for (T item : items)
        sorted->Add(item);
    list = sorted;
}

// Instance ids of the assets one fallback search has met.
using VisitedSet = std::unordered_set<int32_t>;

// Records the asset and tells whether it was new to the set. Asking is also marking, so a second
// call for the same asset in one search returns false.
bool FirstVisit(VisitedSet& visited, RGX_FontAsset* asset)
{
    return visited.insert(asset->GetInstanceID()).second;
}

// Builds the tables on first use. Callers go on to read m_characterByCodePoint without a null
// check, so they must return when this gives false.
bool LookupReady(RGX_FontAsset* asset)
{
    if (asset->m_characterByCodePoint == nullptr)
        asset->PrepareTables();
    return asset->m_characterByCodePoint != nullptr;
}

// Searches one asset and then, depth first and in list order, its fallbacks. It only looks
// characters up and does not add them, even to a dynamic asset. The caller marks the asset itself
// as visited; this method marks just the fallbacks it descends into.
bool InTree(RGX_FontAsset* asset, uint32_t unicode, bool searchFallbacks, VisitedSet& visited)
{
    if (!LookupReady(asset))
        return false;
    if (asset->m_characterByCodePoint->ContainsKey(unicode))
        return true;
    if (!searchFallbacks || asset->m_fallbackFontAssets == nullptr)
        return false;
    for (RGX_FontAsset* fallback : *asset->m_fallbackFontAssets)
    {
        if (!Alive(fallback))
            return false;
        // Keeps circular fallbacks from recursing without end. If A falls back to B and B to A,
        // the search started at A meets A again under B and skips it.
        if (!FirstVisit(visited, fallback))
            continue;
        if (InTree(fallback, unicode, true, visited))
            return true;
    }
    return false;
}
} // namespace

RGX_FontCharacter::RGX_FontCharacter()
{
    m_ElementType = RGX_ElementKind::Character;
    m_Scale = 1.0f;
}

// Takes the index from the glyph so that the two agree. The null check comes first because the
// index is read through the pointer.
RGX_FontCharacter::RGX_FontCharacter(uint32_t unicode, Glyph* glyph) : RGX_FontCharacter()
{
    if (glyph == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    m_Unicode = unicode;
    m_Glyph = glyph;
    m_GlyphIndex = glyph->m_Index;
}

// Leaves the glyph unlinked. AddBatch uses this form while the glyph is not yet in the atlas and
// sets m_Glyph once it is; BuildLookupTables also links characters by their index.
RGX_FontCharacter::RGX_FontCharacter(uint32_t unicode, uint32_t glyphIndex) : RGX_FontCharacter()
{
    m_Unicode = unicode;
    m_GlyphIndex = glyphIndex;
}

// Both containers start out empty. The lookup is derived from m_records and is refilled by
// BuildLookupTables, so a record added by hand must go into both or wait for the next rebuild.
RGX_PairAdjustmentTable::RGX_PairAdjustmentTable()
    : m_records(Tarvik::New<Tarvik::List<RGX_PairAdjustment*>>()),
      m_recordLookup(Tarvik::New<Tarvik::Dictionary<uint64_t, RGX_PairAdjustment*>>())
{
}

// Orders by first glyph index and then by second: (3, 9) comes before (4, 1), which comes before
// (4, 2). A null record counts as (0, 0) and so moves to the front. The lookup is keyed by pair,
// not by position, and needs no rebuild.
void RGX_PairAdjustmentTable::SortRecords()
{
    StableSortList(m_records,
                   [](const RGX_PairAdjustment* p)
                   {
                       return p == nullptr ? std::pair<uint32_t, uint32_t>(0, 0)
                                           : std::pair(p->m_First.m_GlyphIndex, p->m_Second.m_GlyphIndex);
                   });
}

RGX_LegacyGlyph* RGX_LegacyGlyph::Clone() const
{
    auto* copy = Tarvik::New<RGX_LegacyGlyph>();
    copy->id = id;
    copy->x = x;
    copy->y = y;
    copy->width = width;
    copy->height = height;
    copy->xOffset = xOffset;
    copy->yOffset = yOffset;
    copy->xAdvance = xAdvance;
    copy->scale = scale;
    return copy;
}

// Creates the static scratch storage. TryAddCharacterBatch clears s_unaddedCodePoints without a
// null check and therefore relies on this having run.
void RGX_FontAsset::InitializeClass()
{
    s_glyphIndexScratch = Tarvik::Array<uint32_t>::New(16);
    s_unaddedCodePoints = Tarvik::New<Tarvik::List<uint32_t>>(16);
}

// Gives each working list an object from the start. AddBatch and AddCharacterWithGlyph use
// m_pendingCharacters and m_unrenderedGlyphs without testing them for null.
RGX_FontAsset::RGX_FontAsset()
    : m_glyphs(Tarvik::New<Tarvik::List<Glyph*>>()), m_characters(Tarvik::New<Tarvik::List<RGX_FontCharacter*>>()),
      m_usedAtlasRects(Tarvik::New<Tarvik::List<GlyphRect>>()),
      m_freeAtlasRects(Tarvik::New<Tarvik::List<GlyphRect>>()), m_kerningInfo(Tarvik::New<RGX_LegacyKerningTable>()),
      m_pairAdjustmentTable(Tarvik::New<RGX_PairAdjustmentTable>()),
      m_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>()),
      m_weightTypefaces(Tarvik::Array<RGX_FontWeightPair>::New(kWeightCount)),
      m_unrenderedGlyphs(Tarvik::New<Tarvik::List<Glyph*>>()),
      m_knownGlyphIndices(Tarvik::New<Tarvik::List<uint32_t>>()),
      m_pendingCharacters(Tarvik::New<Tarvik::List<RGX_FontCharacter*>>())
{
    // Makes sure InitializeClass has run before any method of the new asset can touch the static
    // scratch storage.
    Tarvik::EnsureClassInitialized<RGX_FontAsset>();
}

// Uses point size 90, padding 9, a 1024 by 1024 atlas and population mode 1, the mode in which
// characters can be added on demand.
RGX_FontAsset* RGX_FontAsset::CreateFromFont(ZorvaEngine::Font* font)
{
    return CreateFromFont(font, 90, 9, int32_t(GlyphRenderMode::SDFAA), 1024, 1024, 1);
}

// Loads the face, copies its metrics and sets up an atlas with no texels and one free rectangle.
// Nothing is rendered here; PrepareAtlas gives the texture its size when the first glyph is added.
// Returns null if the asset cannot be created.
RGX_FontAsset* RGX_FontAsset::CreateFromFont(ZorvaEngine::Font* font, int32_t samplingPointSize, int32_t padding,
                                             int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight,
                                             int32_t populationMode)
{
    RGX_FontAsset* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    if (asset == nullptr)
        return nullptr;
    // Must be set before PrepareTables runs below. An asset with a live material and an empty
    // version is taken for legacy data, and the upgrade would overwrite the metrics and atlas
    // settings made here.
    asset->m_formatVersion = Tarvik::String::New(kFormatVersion);
    FontEngine::InitializeFontEngine();
    // The face has to be loaded before GetFaceInfo, which reports on the face the engine currently
    // holds.
    FontEngine::LoadFontFace(font, samplingPointSize);
    asset->m_faceMetrics = FontEngine::GetFaceInfo();
    // Only mode 1 keeps the font, since only that mode loads the face again later to add
    // characters by itself.
    if (populationMode == 1)
        asset->m_sourceFont = font;
    asset->m_populationMode = populationMode;
    asset->m_atlasWidth = atlasWidth;
    asset->m_atlasHeight = atlasHeight;
    asset->m_glyphPadding = padding;
    asset->m_renderMode = renderMode;

    Texture2D* texture =
        Tarvik::New<Texture2D>(0, 0, static_cast<ZorvaEngine::TextureFormat>(kTextureFormatAlpha8), false);
    asset->m_atlases = Tarvik::Array<Texture2D*>::New(1);
    (*asset->m_atlases)[0] = texture;

    const bool bitmap = (renderMode & kBitmapRenderBit) != 0;
    RGX_ShaderProps::InitPropertyIds();
    ZorvaEngine::Shader* shader = bitmap ? RGX_ShaderProps::BitmapShader() : RGX_ShaderProps::DistanceFieldShader();
    // Without a live shader the asset is still returned, but with no material made here.
    if (Alive(shader))
    {
        auto* material = Tarvik::New<Material>(shader);
        material->SetTexture(RGX_ShaderProps::PropAtlas, texture);
        material->SetFloat(RGX_ShaderProps::PropAtlasWidth, float(atlasWidth));
        material->SetFloat(RGX_ShaderProps::PropAtlasHeight, float(atlasHeight));
        if (!bitmap)
        {
            // The spread is one more than the padding: padding 9 is stored as 10. PrepareTables
            // reverses this when an asset has no padding of its own, so both places must change
            // together.
            material->SetFloat(RGX_ShaderProps::PropSpread, float(padding + 1));
            material->SetFloat(RGX_ShaderProps::PropWeightRegular, asset->m_regularWeight);
            material->SetFloat(RGX_ShaderProps::PropWeightBold, asset->m_boldWeight);
        }
        asset->m_defaultMaterial = material;
    }
    // PackingMargin reads m_renderMode, so the mode has to be assigned before this point. With a
    // margin of 1, a 1024 by 1024 atlas starts with a free rectangle of 1023 by 1023.
    const int32_t margin = asset->PackingMargin();
    asset->m_freeAtlasRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    asset->m_freeAtlasRects->Add(GlyphRect(0, 0, atlasWidth - margin, atlasHeight - margin));
    asset->m_usedAtlasRects = Tarvik::New<Tarvik::List<GlyphRect>>();
    asset->PrepareTables();
    return asset;
}

// Zero for bitmap modes and 1 for the others. Creating, preparing and clearing an atlas all take
// it off the free rectangle, so the three start from the same packing area.
int32_t RGX_FontAsset::PackingMargin() const
{
    return (m_renderMode & kBitmapRenderBit) != 0 ? 0 : 1;
}

// Upgrades old data as soon as the asset wakes. The test is the one in PrepareTables; whichever
// runs first writes the version and so turns the other into a no-op for the upgrade.
void RGX_FontAsset::Awake()
{
    if (Alive(m_defaultMaterial) && Tarvik::String::IsNullOrEmpty(m_formatVersion))
        UpgradeLegacyData();
}

// Rebuilds everything derived from the stored lists, then fills in metrics that are zero. It can
// be called again at any time after the lists change; ClearDynamicData and UpgradeLegacyData end
// with it.
void RGX_FontAsset::PrepareTables()
{
    if (Alive(m_defaultMaterial) && Tarvik::String::IsNullOrEmpty(m_formatVersion))
    {
        // The upgrade writes the version and prepares the tables itself.
        UpgradeLegacyData();
        return;
    }
    // The order matters: the synthetic characters are added only where the lookup has no entry,
    // and the non-breaking hyphen borrows the glyph of a hyphen already linked to its character.
    BuildLookupTables();
    AddSyntheticCharacters();

    // A missing cap height is taken from the top of the letter H above the baseline. If the font
    // has no H in its tables, the value stays zero.
    if (m_faceMetrics.m_CapLine == 0)
    {
        RGX_FontCharacter* h = nullptr;
        Glyph* glyph = nullptr;
        if (m_characterByCodePoint->TryGetValue(u'H', h) && h != nullptr &&
            m_glyphByIndex->TryGetValue(h->m_GlyphIndex, glyph) && glyph != nullptr)
            m_faceMetrics.m_CapLine = glyph->m_Metrics.m_HorizontalBearingY;
    }
    if (m_faceMetrics.m_Scale == 0)
        m_faceMetrics.m_Scale = 1;
    // Depends on the cap line settled above. With a cap line of 50 the strikethrough sits at 50 /
    // 2.5 = 20.
    if (m_faceMetrics.m_StrikethroughOffset == 0)
        m_faceMetrics.m_StrikethroughOffset = m_faceMetrics.m_CapLine / 2.5f;

    RGX_ShaderProps::InitPropertyIds();
    // Recovers a missing padding from the material, where it is stored plus one: a spread of 10
    // gives padding 9. The property test skips materials whose shader has no spread.
    if (m_glyphPadding == 0 && Alive(m_defaultMaterial) && m_defaultMaterial->HasProperty(RGX_ShaderProps::PropSpread))
        m_glyphPadding = int32_t(m_defaultMaterial->GetFloat(RGX_ShaderProps::PropSpread)) - 1;
    m_nameHash = RGX_TextTools::PlainHash(Text(NameOf(this)));
    m_materialNameHash = RGX_TextTools::PlainHash(Text(NameOf(m_defaultMaterial)));
}

// Fills the dictionaries from the lists in a fixed order: glyphs, then characters, which link to
// glyphs, then kerning, which needs characters, then pair records, which kerning may have just
// replaced. The dictionaries are cleared and reused, so references to them stay valid.
void RGX_FontAsset::BuildLookupTables()
{
    if (m_glyphByIndex == nullptr)
        m_glyphByIndex = Tarvik::New<Tarvik::Dictionary<uint32_t, Glyph*>>();
    m_glyphByIndex->Clear();
    if (m_knownGlyphIndices == nullptr)
        m_knownGlyphIndices = Tarvik::New<Tarvik::List<uint32_t>>();
    m_knownGlyphIndices->Clear();
    // For glyphs sharing an index the first one wins. m_knownGlyphIndices receives the same
    // distinct indices, which is the set UpdatePairAdjustments later asks the engine about.
    if (m_glyphs != nullptr)
        for (Glyph* glyph : *m_glyphs)
            if (glyph != nullptr && !m_glyphByIndex->ContainsKey(glyph->m_Index))
            {
                m_glyphByIndex->Add(glyph->m_Index, glyph);
                m_knownGlyphIndices->Add(glyph->m_Index);
            }

    if (m_characterByCodePoint == nullptr)
        m_characterByCodePoint = Tarvik::New<Tarvik::Dictionary<uint32_t, RGX_FontCharacter*>>();
    m_characterByCodePoint->Clear();
    if (m_characters != nullptr)
        for (RGX_FontCharacter* character : *m_characters)
        {
            if (character == nullptr)
                continue;
            // The first character with a code point wins the lookup entry. A later duplicate stays
            // in m_characters and still gets its glyph linked below.
            if (!m_characterByCodePoint->ContainsKey(character->m_Unicode))
                m_characterByCodePoint->Add(character->m_Unicode, character);
            Glyph* glyph = nullptr;
            // Relinks by index, so characters point at the glyph objects in the current table.
            // When no glyph has that index, m_Glyph keeps its earlier value.
            if (m_glyphByIndex->TryGetValue(character->m_GlyphIndex, glyph))
                character->m_Glyph = glyph;
        }

    // Runs after the character table is filled, because kerning pairs name code points and have to
    // be turned into glyph indices.
    if (m_kerningInfo != nullptr && m_kerningInfo->m_pairs != nullptr && m_kerningInfo->m_pairs->Count() > 0)
        UpgradeKerningToPairAdjustments();

    if (m_pairAdjustmentTable != nullptr)
    {
        if (m_pairAdjustmentTable->m_recordLookup == nullptr)
            m_pairAdjustmentTable->m_recordLookup = Tarvik::New<Tarvik::Dictionary<uint64_t, RGX_PairAdjustment*>>();
        m_pairAdjustmentTable->m_recordLookup->Clear();
        if (m_pairAdjustmentTable->m_records != nullptr)
            for (RGX_PairAdjustment* record : *m_pairAdjustmentTable->m_records)
            {
                if (record == nullptr)
                    continue;
                const uint64_t key = RGX_GlyphPairKey(record).key;
                // Stored records are expected to have distinct keys; a repeat keeps the first.
                if (!m_pairAdjustmentTable->m_recordLookup->ContainsKey(key))
                    m_pairAdjustmentTable->m_recordLookup->Add(key, record);
            }
    }
}

// Adds control and zero-width characters to the lookup only, not to m_characters, so
// GetCharacterString and GetCodePoints do not report them. An entry that came from the stored
// characters is not replaced.
void RGX_FontAsset::AddSyntheticCharacters()
{
    auto add = [&](uint32_t unicode, Glyph* glyph)
    {
        if (!m_characterByCodePoint->ContainsKey(unicode))
            m_characterByCodePoint->Add(unicode, Tarvik::New<RGX_FontCharacter>(unicode, glyph));
    };
    // A tab advances by the tab width times the multiple: width 5 and multiple 10 move the pen by
    // 50. Later changes to either value show up only after the tables are rebuilt.
    add(0x09, EmptyGlyph(GlyphMetrics(0, 0, 0, 0, m_faceMetrics.m_TabWidth * float(m_tabMultiple))));
    // Line feed and carriage return share one glyph without height or advance. Both are added only
    // when the line feed is absent.
    if (!m_characterByCodePoint->ContainsKey(0x0A))
    {
        Glyph* lineFeed = EmptyGlyph(GlyphMetrics(10, 0, 0, 0, 0));
        add(0x0A, lineFeed);
        add(0x0D, lineFeed);
    }
    add(0x200B, EmptyGlyph(GlyphMetrics()));
    add(0x2060, EmptyGlyph(GlyphMetrics()));
    RGX_FontCharacter* hyphen = nullptr;
    // The non-breaking hyphen draws with the ordinary hyphen's glyph and needs no atlas space. It
    // is left out when the hyphen is missing or has no glyph.
    if (m_characterByCodePoint->TryGetValue(0x2D, hyphen) && hyphen != nullptr && hyphen->m_Glyph != nullptr)
        add(0x2011, hyphen->m_Glyph);
}

Tarvik::Dictionary<uint32_t, RGX_FontCharacter*>* RGX_FontAsset::get_characterLookup()
{
    if (m_characterByCodePoint == nullptr)
        PrepareTables();
    return m_characterByCodePoint;
}

Tarvik::Dictionary<uint32_t, Glyph*>* RGX_FontAsset::get_glyphLookup()
{
    if (m_glyphByIndex == nullptr)
        PrepareTables();
    return m_glyphByIndex;
}

// Takes the first atlas again when the cached texture is no longer alive, for instance before
// first use. While the cached one lives, a change to m_atlases is not noticed here.
Texture2D* RGX_FontAsset::get_firstAtlasTexture()
{
    if (!Alive(m_firstAtlasCache) && m_atlases != nullptr && m_atlases->Length() > 0)
        m_firstAtlasCache = (*m_atlases)[0];
    return m_firstAtlasCache;
}

// A plain lookup that neither builds the tables nor adds anything; it answers false while the
// tables have not been built.
bool RGX_FontAsset::ContainsCharacter(uint32_t unicode)
{
    return m_characterByCodePoint != nullptr && m_characterByCodePoint->ContainsKey(unicode);
}

// Searches this asset, its fallbacks, the global fallbacks from the settings and at last the
// default font asset. One visited set covers the whole search, so an asset reachable by several
// routes is examined once.
bool RGX_FontAsset::ContainsCharacter(uint32_t unicode, bool searchFallbacks)
{
    if (!LookupReady(this))
        return false;
    RGX_FontCharacter* added = nullptr;
    // In mode 1 this question can change the asset: a character the source font has is added to
    // the atlas and then counts as contained. Only this asset is extended; the fallbacks are just
    // looked up.
    if (m_characterByCodePoint->ContainsKey(unicode) || (m_populationMode == 1 && TryAddCharacter(unicode, added)))
        return true;
    if (!searchFallbacks)
        return false;

    VisitedSet visited;
    visited.insert(GetInstanceID());
    if (m_fallbackFontAssets != nullptr)
        for (RGX_FontAsset* fallback : *m_fallbackFontAssets)
        {
            // An entry that is not alive ends this list, and the search moves on to the next
            // source.
            if (!Alive(fallback))
                break;
            if (FirstVisit(visited, fallback) && InTree(fallback, unicode, true, visited))
                return true;
        }
    RGX_PackageSettings* settings = RGX_PackageSettings::GetSettings();
    if (settings == nullptr)
        return false;
    if (settings->globalFallbackFontAssets != nullptr)
        for (RGX_FontAsset* fallback : *settings->globalFallbackFontAssets)
        {
            if (!Alive(fallback))
                break;
            if (!LookupReady(fallback) || !FirstVisit(visited, fallback))
                continue;
            if (InTree(fallback, unicode, true, visited))
                return true;
        }
    RGX_FontAsset* defaultAsset = settings->defaultFontAsset;
    if (!Alive(defaultAsset) || !LookupReady(defaultAsset) || !FirstVisit(visited, defaultAsset))
        return false;
    return InTree(defaultAsset, unicode, true, visited);
}

// A lookup-only search that starts at the given asset. Unlike ContainsCharacter, it adds nothing
// and does not consult the settings. The starting asset is marked first so a fallback pointing
// back to it is skipped.
bool RGX_FontAsset::ContainsCharacterInTree(RGX_FontAsset* asset, uint32_t unicode, bool searchFallbacks)
{
    if (!Alive(asset))
        return false;
    VisitedSet visited;
    visited.insert(asset->GetInstanceID());
    return InTree(asset, unicode, searchFallbacks, visited);
}

// Stops at the first UTF-16 unit without an entry. Null or empty text gives true, but unbuilt
// tables give false whatever the text is.
bool RGX_FontAsset::ContainsAllCharacters(Tarvik::String* text)
{
    if (m_characterByCodePoint == nullptr)
        return false;
    if (text != nullptr)
        for (char16_t unit : text->View())
            if (!m_characterByCodePoint->ContainsKey(unit))
                return false;
    return true;
}

// Lists the missing units in text order, repeats included: if x is missing, the text xax yields x
// twice. The list stays null when the tables are not built, so false with a null list differs from
// false with entries.
bool RGX_FontAsset::ContainsAllCharacters(Tarvik::String* text, Tarvik::List<char16_t>*& missing)
{
    missing = nullptr;
    if (m_characterByCodePoint == nullptr)
        return false;
    missing = Tarvik::New<Tarvik::List<char16_t>>();
    if (text != nullptr)
        for (char16_t unit : text->View())
            if (!m_characterByCodePoint->ContainsKey(unit))
                missing->Add(unit);
    return missing->Count() == 0;
}

Tarvik::String* RGX_FontAsset::GetCharacterString()
{
    std::u16string units;
    if (m_characters != nullptr)
        for (RGX_FontCharacter* character : *m_characters)
            if (character != nullptr)
                units.push_back(char16_t(character->m_Unicode));
    return Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
}

// Keeps positions in step with m_characters: a null entry becomes 0 instead of being dropped.
Tarvik::Array<int32_t>* RGX_FontAsset::GetCodePoints()
{
    const int32_t count = m_characters != nullptr ? m_characters->Count() : 0;
    auto* codes = Tarvik::Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        RGX_FontCharacter* character = (*m_characters)[i];
        (*codes)[i] = character != nullptr ? int32_t(character->m_Unicode) : 0;
    }
    return codes;
}

// A zero result from LoadFontFace means success. The face is loaded at the asset's own point size
// so that new glyphs match the metrics already stored.
bool RGX_FontAsset::LoadFace()
{
    return FontEngine::LoadFontFace(m_sourceFont, m_faceMetrics.m_PointSize) == 0;
}

// Adds to list and dictionary together, which keeps them in step. Returns false and changes
// nothing when the code point is taken. The tables must have been built before.
bool RGX_FontAsset::EnterCharacter(RGX_FontCharacter* character)
{
    if (m_characterByCodePoint->ContainsKey(character->m_Unicode))
        return false;
    m_characters->Add(character);
    m_characterByCodePoint->Add(character->m_Unicode, character);
    return true;
}

// The glyph counterpart of EnterCharacter, with the glyph index as key. A repeated index is
// ignored, so callers may pass glyphs that are already present.
void RGX_FontAsset::EnterGlyph(Glyph* glyph)
{
    if (m_glyphByIndex->ContainsKey(glyph->m_Index))
        return;
    m_glyphs->Add(glyph);
    m_glyphByIndex->Add(glyph->m_Index, glyph);
}

void RGX_FontAsset::WarnAboutAtlas(Texture2D* texture)
{
    ZorvaEngine::Debug::LogWarning(Text("Font asset [" + NameOf(this) + "] cannot add glyphs: its atlas texture [" +
                                        NameOf(texture) + "] is not readable."),
                                   texture);
}

// Returns the current atlas ready for packing, or null when the index is out of range, the texture
// is not alive or it cannot be resized. An atlas that already has texels is returned untouched
// together with its packing lists, so callers still test those lists for null.
Texture2D* RGX_FontAsset::PrepareAtlas(bool checkReadable)
{
    if (m_atlases == nullptr || m_currentAtlasIndex < 0 || m_currentAtlasIndex >= m_atlases->Length())
        return nullptr;
    Texture2D* texture = (*m_atlases)[m_currentAtlasIndex];
    if (!Alive(texture))
        return nullptr;
    if (texture->get_width() == 0 || texture->get_height() == 0)
    {
        // With checkReadable set, an unreadable texture is reported and refused before any attempt
        // to resize it. The batch and quick paths pass false and go straight to the resize.
        if (checkReadable && !texture->get_isReadable())
        {
            WarnAboutAtlas(texture);
            return nullptr;
        }
        if (!texture->Resize(m_atlasWidth, m_atlasHeight))
            return nullptr;
        FontEngine::ResetAtlasTexture(texture);
        // An atlas that had no texels holds no glyph: its packing starts afresh over the whole of it (a stored
        // asset may come without its packing lists).
        const int32_t margin = PackingMargin();
        if (m_freeAtlasRects == nullptr)
            m_freeAtlasRects = Tarvik::New<Tarvik::List<GlyphRect>>();
        if (m_usedAtlasRects == nullptr)
            m_usedAtlasRects = Tarvik::New<Tarvik::List<GlyphRect>>();
        m_freeAtlasRects->Clear();
        m_usedAtlasRects->Clear();
        m_freeAtlasRects->Add(GlyphRect(0, 0, m_atlasWidth - margin, m_atlasHeight - margin));
    }
    return texture;
}

// Adds one character, using a glyph already present if the code point maps to one. It does not
// look for an existing entry first; ContainsCharacter does so before calling. On failure the out
// parameter is null, and false can mean an unloadable face, no glyph in the font or no room in the
// atlas.
bool RGX_FontAsset::TryAddCharacter(uint32_t unicode, RGX_FontCharacter*& character)
{
    character = nullptr;
    if (!LookupReady(this) || !LoadFace())
        return false;
    const uint32_t glyphIndex = FontEngine::GetGlyphIndex(unicode);
    if (glyphIndex == 0)
        return false;
    Glyph* glyph = nullptr;
    // Several code points can share a glyph. In that case only a character is added and the atlas
    // is not touched.
    if (m_glyphByIndex->TryGetValue(glyphIndex, glyph) && glyph != nullptr)
    {
        character = Tarvik::New<RGX_FontCharacter>(unicode, glyph);
        EnterCharacter(character);
        if (FetchPairAdjustmentsOnAdd())
            UpdatePairAdjustments();
        return true;
    }
    Texture2D* texture = PrepareAtlas(true);
    if (texture == nullptr || m_freeAtlasRects == nullptr || m_usedAtlasRects == nullptr)
        return false;
    glyph = nullptr;
    if (!FontEngine::TryAddGlyphToTexture(glyphIndex, m_glyphPadding, GlyphPackingMode::BestShortSideFit,
                                          m_freeAtlasRects, m_usedAtlasRects, GlyphRenderMode(m_renderMode), texture,
                                          glyph) ||
        glyph == nullptr)
        return false;
    EnterGlyph(glyph);
    character = Tarvik::New<RGX_FontCharacter>(unicode, glyph);
    EnterCharacter(character);
    // Has to precede the pair update, which asks the engine only about the indices in this list.
    m_knownGlyphIndices->Add(glyph->m_Index);
    if (FetchPairAdjustmentsOnAdd())
        UpdatePairAdjustments();
    return true;
}

bool RGX_FontAsset::TryAddCharacterBatch(Tarvik::Array<uint32_t>* unicodes)
{
    Tarvik::Array<uint32_t>* missing = nullptr;
    return TryAddCharacterBatch(unicodes, missing);
}

// Clears the shared list, then reports what was not added: a copy of the input if the batch could
// not start, otherwise the code points whose glyph was not placed, or null if there are none.
bool RGX_FontAsset::TryAddCharacterBatch(Tarvik::Array<uint32_t>* unicodes, Tarvik::Array<uint32_t>*& missing)
{
    s_unaddedCodePoints->Clear();
    auto copyOfInput = [&]
    {
        // Copies the input so that the caller's result does not share storage with the array
        // passed in.
        if (unicodes == nullptr)
            return static_cast<Tarvik::Array<uint32_t>*>(nullptr);
        auto* copy = Tarvik::Array<uint32_t>::New(unicodes->Length());
        for (int32_t i = 0; i < unicodes->Length(); ++i)
            (*copy)[i] = (*unicodes)[i];
        return copy;
    };
    if (m_populationMode != 1 || unicodes == nullptr || unicodes->Length() == 0)
    {
        WarnAboutBatch(false);
        missing = copyOfInput();
        return false;
    }
    std::vector<uint32_t> codes(unicodes->Length());
    for (int32_t i = 0; i < unicodes->Length(); ++i)
        codes[size_t(i)] = (*unicodes)[i];
    bool wholeInput = false;
    const bool added = AddBatch(codes, wholeInput);
    if (wholeInput)
        missing = copyOfInput();
    else
        missing = s_unaddedCodePoints->Count() > 0 ? s_unaddedCodePoints->ToArray() : nullptr;
    return added;
}

bool RGX_FontAsset::TryAddCharacterBatch(Tarvik::String* text)
{
    Tarvik::String* missing = nullptr;
    return TryAddCharacterBatch(text, missing);
}

// Feeds the UTF-16 units of the text to AddBatch and turns the leftovers back into a string. If
// the batch could not start, the missing text is the very string passed in.
bool RGX_FontAsset::TryAddCharacterBatch(Tarvik::String* text, Tarvik::String*& missing)
{
    s_unaddedCodePoints->Clear();
    if (m_populationMode != 1 || Tarvik::String::IsNullOrEmpty(text))
    {
        WarnAboutBatch(true);
        missing = text;
        return false;
    }
    std::vector<uint32_t> codes(text->View().begin(), text->View().end());
    bool wholeInput = false;
    const bool added = AddBatch(codes, wholeInput);
    if (wholeInput)
    {
        missing = text;
        return false;
    }
    std::u16string units;
    for (uint32_t unit : *s_unaddedCodePoints)
        units.push_back(char16_t(unit));
    missing = Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
    return added;
}

// The mode is tested first, so a static asset gives the static warning even when the input was
// empty too.
void RGX_FontAsset::WarnAboutBatch(bool text)
{
    const std::string name = NameOf(this);
    ZorvaEngine::Debug::LogWarning(
        Text(m_populationMode != 1 ? "Font asset [" + name + "] is static: it cannot add characters."
             : text                ? "Font asset [" + name + "] was asked to add the characters of an empty text."
                                   : "Font asset [" + name + "] was asked to add no characters."),
        this);
}

// Works in two passes: the first sorts out the code points and collects the glyph indices to
// request, the second packs those in one engine call and links the waiting characters. The caller
// clears s_unaddedCodePoints beforehand, because this method only appends to it.
bool RGX_FontAsset::AddBatch(const std::vector<uint32_t>& codes, bool& wholeInputMissing)
{
    // Stays true until the atlas is ready, so each early return tells the caller to report the
    // complete input.
    wholeInputMissing = true;
    if (!LookupReady(this) || !LoadFace())
        return false;
    // From here the list holds just this batch's request instead of the indices collected by
    // BuildLookupTables, since it is passed to the engine below.
    m_knownGlyphIndices->Clear();
    m_pendingCharacters->Clear();
    bool incomplete = false;
    // A code point named twice waits once; code points that share a new glyph ask for it once.
    std::unordered_set<uint32_t> pendingCodes;
    std::unordered_set<uint32_t> requested;
    for (const uint32_t unicode : codes)
    {
        if (m_characterByCodePoint->ContainsKey(unicode) || pendingCodes.count(unicode) != 0)
            continue;
        const uint32_t glyphIndex = FontEngine::GetGlyphIndex(unicode);
        if (glyphIndex == 0)
        {
            // A code point without a glyph in the font makes the final result false but does not
            // stop the others from being added.
            incomplete = true;
            continue;
        }
        auto* character = Tarvik::New<RGX_FontCharacter>(unicode, glyphIndex);
        Glyph* glyph = nullptr;
        if (m_glyphByIndex->TryGetValue(glyphIndex, glyph) && glyph != nullptr)
        {
            character->m_Glyph = glyph;
            EnterCharacter(character);
            continue;
        }
        if (requested.insert(glyphIndex).second)
            m_knownGlyphIndices->Add(glyphIndex);
        pendingCodes.insert(unicode);
        m_pendingCharacters->Add(character);
    }
    if (m_knownGlyphIndices->Count() == 0)
        return false;
    Texture2D* texture = PrepareAtlas(false);
    if (texture == nullptr || m_freeAtlasRects == nullptr || m_usedAtlasRects == nullptr)
        return false;
    wholeInputMissing = false;
    Tarvik::Array<Glyph*>* glyphs = nullptr;
    const bool added = FontEngine::TryAddGlyphsToTexture(
        m_knownGlyphIndices, m_glyphPadding, GlyphPackingMode::BestShortSideFit, m_freeAtlasRects, m_usedAtlasRects,
        GlyphRenderMode(m_renderMode), texture, glyphs);
    // Glyphs are entered even if the engine reported failure, so those that did fit are kept. Null
    // slots in the result are skipped.
    if (glyphs != nullptr)
        for (int32_t i = 0; i < glyphs->Length(); ++i)
            if (Glyph* glyph = (*glyphs)[i]; glyph != nullptr)
                EnterGlyph(glyph);
    // Must follow the glyph entries above, because each waiting character finds its glyph by
    // index. Two characters waiting for index 12 both link to the one new glyph; if it was not
    // placed, both code points are recorded as not added.
    for (RGX_FontCharacter* character : *m_pendingCharacters)
    {
        Glyph* glyph = nullptr;
        if (m_glyphByIndex->TryGetValue(character->m_GlyphIndex, glyph) && glyph != nullptr)
        {
            character->m_Glyph = glyph;
            EnterCharacter(character);
        }
        else
            s_unaddedCodePoints->Add(character->m_Unicode);
    }
    return added && !incomplete;
}

// Adds without loading a face, so the glyph index comes from whatever face the engine holds at
// that moment; the caller has to have loaded the right one. It also skips the pair-adjustment
// update that TryAddCharacter can run.
bool RGX_FontAsset::TryAddCharacterQuick(uint32_t unicode)
{
    if (!LookupReady(this))
        return false;
    if (m_characterByCodePoint->ContainsKey(unicode))
        return true;
    const uint32_t glyphIndex = FontEngine::GetGlyphIndex(unicode);
    if (glyphIndex == 0)
        return false;
    Glyph* glyph = nullptr;
    if (!m_glyphByIndex->TryGetValue(glyphIndex, glyph) || glyph == nullptr)
    {
        Texture2D* texture = PrepareAtlas(false);
        glyph = nullptr;
        if (texture == nullptr || m_freeAtlasRects == nullptr || m_usedAtlasRects == nullptr ||
            !FontEngine::TryAddGlyphToTexture(glyphIndex, m_glyphPadding, GlyphPackingMode::BestShortSideFit,
                                              m_freeAtlasRects, m_usedAtlasRects, GlyphRenderMode(m_renderMode),
                                              texture, glyph) ||
            glyph == nullptr)
            return false;
        EnterGlyph(glyph);
    }
    EnterCharacter(Tarvik::New<RGX_FontCharacter>(unicode, glyph));
    return true;
}

// Adds a character for a glyph supplied by the caller. An existing character is returned as it is
// and the given glyph is ignored. A null glyph throws only when the character is absent. Null is
// returned when the glyph finds no room.
RGX_FontCharacter* RGX_FontAsset::AddCharacterWithGlyph(uint32_t unicode, Glyph* glyph)
{
    if (!LookupReady(this))
        return nullptr;
    RGX_FontCharacter* present = nullptr;
    if (m_characterByCodePoint->TryGetValue(unicode, present))
        return present;
    if (glyph == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Called for its effect, not its result: an atlas without texels gets its size, and its
    // packing lists are created before they are used below.
    PrepareAtlas(false);
    if (!m_glyphByIndex->ContainsKey(glyph->m_Index))
    {
        const GlyphRect rect = glyph->m_GlyphRect;
        // Only a glyph with area needs atlas space. It is packed now and queued for
        // RenderPendingGlyphs, which enters it into the glyph tables after drawing.
        if (rect.m_Width != 0 && rect.m_Height != 0)
        {
            if (m_freeAtlasRects == nullptr || m_usedAtlasRects == nullptr ||
                !FontEngine::TryPackGlyphInAtlas(glyph, m_glyphPadding, GlyphPackingMode::ContactPointRule,
                                                 GlyphRenderMode(m_renderMode), m_atlasWidth, m_atlasHeight,
                                                 m_freeAtlasRects, m_usedAtlasRects))
                return nullptr;
            m_unrenderedGlyphs->Add(glyph);
        }
        else
            m_glyphs->Add(glyph);
    }
    auto* character = Tarvik::New<RGX_FontCharacter>(unicode, glyph);
    EnterCharacter(character);
    RenderPendingGlyphs();
    return character;
}

// Draws the queued glyphs in one call, then stamps them with the atlas they went into and enters
// them into the glyph tables. If no atlas can be prepared the queue is kept, so a later call can
// still draw them.
void RGX_FontAsset::RenderPendingGlyphs()
{
    if (m_unrenderedGlyphs == nullptr || m_unrenderedGlyphs->Count() == 0)
        return;
    Texture2D* texture = PrepareAtlas(false);
    if (texture == nullptr)
        return;
    FontEngine::RenderGlyphsToTexture(m_unrenderedGlyphs, m_glyphPadding, GlyphRenderMode(m_renderMode), texture);
    texture->Apply(false, false);
    for (Glyph* glyph : *m_unrenderedGlyphs)
    {
        glyph->m_AtlasIndex = m_currentAtlasIndex;
        EnterGlyph(glyph);
    }
    m_unrenderedGlyphs->Clear();
}

// Asks the engine for the pair adjustments among the known glyph indices and adds the pairs not
// yet present. Existing records are left unchanged, so the call can be repeated.
void RGX_FontAsset::UpdatePairAdjustments()
{
    const int32_t count = m_knownGlyphIndices->Count();
    // The array must be longer than the count so that at least one zero follows the indices. With
    // 15 indices a length of 16 is enough; with 16 it is replaced by NextPowerOfTwo(17) = 32.
    if (s_glyphIndexScratch == nullptr || s_glyphIndexScratch->Length() <= count)
        s_glyphIndexScratch = Tarvik::Array<uint32_t>::New(NextPowerOfTwo(count + 1));
    // Fills the whole array, not just the used part, because indices from a longer earlier request
    // may still be in it.
    for (int32_t i = 0; i < s_glyphIndexScratch->Length(); ++i)
        (*s_glyphIndexScratch)[i] = i < count ? (*m_knownGlyphIndices)[i] : 0u;
    Tarvik::Array<GlyphPairAdjustmentRecord>* records = FontEngine::GetGlyphPairAdjustmentTable(s_glyphIndexScratch);
    if (records == nullptr || records->Length() == 0)
        return;
    if (m_pairAdjustmentTable == nullptr)
        m_pairAdjustmentTable = Tarvik::New<RGX_PairAdjustmentTable>();
    RGX_PairAdjustmentTable& table = *m_pairAdjustmentTable;
    if (table.m_records == nullptr)
        table.m_records = Tarvik::New<Tarvik::List<RGX_PairAdjustment*>>();
    if (table.m_recordLookup == nullptr)
        table.m_recordLookup = Tarvik::New<Tarvik::Dictionary<uint64_t, RGX_PairAdjustment*>>();
    for (int32_t i = 0; i < records->Length(); ++i)
    {
        const GlyphPairAdjustmentRecord& record = (*records)[i];
        // The zero tail of the request.
        if (record.m_FirstAdjustmentRecord.m_GlyphIndex == 0)
            break;
        const uint64_t key =
            RGX_GlyphPairKey(record.m_FirstAdjustmentRecord.m_GlyphIndex, record.m_SecondAdjustmentRecord.m_GlyphIndex)
                .key;
        if (table.m_recordLookup->ContainsKey(key))
            continue;
        // Copies the four placement and advance values from the engine's record type into the
        // asset's own type.
        auto convert = [](const ZorvaEngine::TextCore::GlyphAdjustmentRecord& from)
        {
            const auto& v = from.m_GlyphValueRecord;
            RGX_GlyphAdjustment to;
            to.m_GlyphIndex = from.m_GlyphIndex;
            to.m_GlyphValueRecord = RGX_GlyphValueRecord(v.m_XPlacement, v.m_YPlacement, v.m_XAdvance, v.m_YAdvance);
            return to;
        };
        auto* pair = Tarvik::New<RGX_PairAdjustment>(convert(record.m_FirstAdjustmentRecord),
                                                     convert(record.m_SecondAdjustmentRecord));
        table.m_records->Add(pair);
        table.m_recordLookup->Add(key, pair);
    }
}

// Zero means either that the font has no glyph for the code point or that the face could not be
// loaded.
uint32_t RGX_FontAsset::GetGlyphIndex(uint32_t unicode)
{
    return LoadFace() ? FontEngine::GetGlyphIndex(unicode) : 0;
}

// Empties the stored lists and resets the atlases, then rebuilds the lookups. With shrinkToZero
// the textures lose their texels and PrepareAtlas sizes them again on the next add; otherwise they
// are brought to the asset's atlas size.
void RGX_FontAsset::ClearDynamicData(bool shrinkToZero)
{
    if (m_glyphs != nullptr)
        m_glyphs->Clear();
    if (m_characters != nullptr)
        m_characters->Clear();
    if (m_usedAtlasRects != nullptr)
        m_usedAtlasRects->Clear();
    if (m_freeAtlasRects != nullptr)
    {
        const int32_t margin = PackingMargin();
        // A new list replaces the old one, holding a single rectangle over the whole packing area.
        m_freeAtlasRects = Tarvik::New<Tarvik::List<GlyphRect>>();
        m_freeAtlasRects->Add(GlyphRect(0, 0, m_atlasWidth - margin, m_atlasHeight - margin));
    }
    if (m_pairAdjustmentTable != nullptr && m_pairAdjustmentTable->m_records != nullptr)
        m_pairAdjustmentTable->m_records->Clear();
    m_currentAtlasIndex = 0;
    const auto alpha8 = static_cast<ZorvaEngine::TextureFormat>(kTextureFormatAlpha8);
    if (m_atlases != nullptr)
        for (int32_t i = 0; i < m_atlases->Length(); ++i)
        {
            Texture2D* texture = (*m_atlases)[i];
            if (!Alive(texture))
                continue;
            if (!texture->get_isReadable())
            {
                ZorvaEngine::Debug::LogWarning(Text("Font asset [" + NameOf(this) +
                                                    "] cannot clear its atlas texture [" + NameOf(texture) +
                                                    "]: the texture is not readable."),
                                               texture);
                continue;
            }
            if (shrinkToZero)
                texture->Resize(0, 0, alpha8, false);
            else if (texture->get_width() != m_atlasWidth || texture->get_height() != m_atlasHeight)
                texture->Resize(m_atlasWidth, m_atlasHeight, alpha8, false);
            FontEngine::ResetAtlasTexture(texture);
            texture->Apply(true, false);
            if (i == 0)
                m_firstAtlasCache = texture;
            (*m_atlases)[i] = texture;
        }
    // Runs last so the dictionaries reflect the emptied lists. Afterwards the lookup still holds
    // the synthetic characters, such as tab and line feed.
    PrepareTables();
}

// Converts the old face info, atlas, weights and glyphs into the current fields. The glyph and
// character lists are replaced, not merged.
void RGX_FontAsset::UpgradeLegacyData()
{
    // Written before anything else because PrepareTables, called at the end, starts this upgrade
    // whenever the version is empty; a late write would make the two call each other without end.
    m_formatVersion = Tarvik::String::New(kFormatVersion);
    ZorvaEngine::Debug::Log(
        Text("Upgrading font asset [" + NameOf(this) + "] to version " + std::string(kFormatVersion) + "."), this);

    if (m_legacyFaceInfo == nullptr)
        m_legacyFaceInfo = Tarvik::New<RGX_LegacyFaceInfo>();
    const RGX_LegacyFaceInfo& legacy = *m_legacyFaceInfo;
    FaceInfo face{};
    face.m_FamilyName = legacy.Name;
    face.m_StyleName = Tarvik::String::Empty();
    face.m_PointSize = int32_t(legacy.PointSize);
    face.m_Scale = legacy.Scale;
    face.m_LineHeight = legacy.LineHeight;
    face.m_AscentLine = legacy.Ascender;
    face.m_CapLine = legacy.CapHeight;
    face.m_MeanLine = legacy.CenterLine;
    face.m_Baseline = legacy.Baseline;
    face.m_DescentLine = legacy.Descender;
    face.m_SuperscriptOffset = legacy.SuperscriptOffset;
    // The old format has one size for both scripts, so SubSize fills the superscript and the
    // subscript size.
    face.m_SuperscriptSize = legacy.SubSize;
    face.m_SubscriptOffset = legacy.SubscriptOffset;
    face.m_SubscriptSize = legacy.SubSize;
    face.m_UnderlineOffset = legacy.Underline;
    face.m_UnderlineThickness = legacy.UnderlineThickness;
    face.m_StrikethroughOffset = legacy.strikethrough;
    face.m_StrikethroughThickness = legacy.strikethroughThickness;
    face.m_TabWidth = legacy.TabWidth;
    m_faceMetrics = face;

    if (m_atlases == nullptr || m_atlases->Length() == 0)
        m_atlases = Tarvik::Array<Texture2D*>::New(1);
    (*m_atlases)[0] = m_legacyAtlas;
    // The height must be set before the glyph loop, which uses it to turn the vertical positions
    // over.
    m_atlasWidth = int32_t(legacy.AtlasWidth);
    m_atlasHeight = int32_t(legacy.AtlasHeight);
    m_glyphPadding = int32_t(legacy.Padding);

    static constexpr int32_t kLegacyModes[8] = {4121, 4117, 4122, 4118, -1, -1, 16426, 32810};
    const int32_t index = m_generationSettings.renderMode;
    // Indices outside 0 to 7 and table entries of -1 leave m_renderMode unchanged: index 0 selects
    // 4121, while index 4 selects nothing.
    if (index >= 0 && index < 8 && kLegacyModes[index] >= 0)
        m_renderMode = kLegacyModes[index];

    // Only entries 4 and 7 are carried over, so both arrays need at least 8 elements.
    if (m_legacyFontWeights != nullptr && m_weightTypefaces != nullptr && m_legacyFontWeights->Length() >= 8 &&
        m_weightTypefaces->Length() >= 8)
        for (int32_t i : {4, 7})
            (*m_weightTypefaces)[i] = (*m_legacyFontWeights)[i];
    m_sourceFontFileId = m_generationSettings.sourceFontFileId;

    m_glyphs = Tarvik::New<Tarvik::List<Glyph*>>();
    m_characters = Tarvik::New<Tarvik::List<RGX_FontCharacter*>>();
    if (m_legacyGlyphs != nullptr)
        for (int32_t i = 0; i < m_legacyGlyphs->Count(); ++i)
        {
            const RGX_LegacyGlyph* old = (*m_legacyGlyphs)[i];
            if (old == nullptr)
                continue;
            // The list position becomes the glyph index, so a null entry leaves a gap in the
            // numbering. The old y counts from the opposite edge: with atlas height 512, y 10 and
            // height 20.4, the new y is 512 - int(30.9) = 482 and the height int(20.9) = 20.
            // Adding 0.5 before the cast rounds positive values to the nearest integer.
            auto* glyph = Tarvik::New<Glyph>(
                uint32_t(i), GlyphMetrics(old->width, old->height, old->xOffset, old->yOffset, old->xAdvance),
                GlyphRect(int32_t(old->x), m_atlasHeight - int32_t(old->y + old->height + 0.5f),
                          int32_t(old->width + 0.5f), int32_t(old->height + 0.5f)),
                old->scale, 0);
            m_glyphs->Add(glyph);
            // The old id is the code point, while the glyph index is the new position-based
            // number.
            m_characters->Add(Tarvik::New<RGX_FontCharacter>(uint32_t(old->id), glyph));
        }
    PrepareTables();
}

// Replaces the pair records with ones converted from the old kerning pairs. BuildLookupTables
// fills the record lookup straight afterwards, so only the list is written here.
void RGX_FontAsset::UpgradeKerningToPairAdjustments()
{
    ZorvaEngine::Debug::Log(Text("Upgrading the kerning pairs of font asset [" + NameOf(this) + "]."), this);
    if (m_pairAdjustmentTable == nullptr)
        m_pairAdjustmentTable = Tarvik::New<RGX_PairAdjustmentTable>();
    Tarvik::List<RGX_LegacyKerningPair*>& pairs = *m_kerningInfo->m_pairs;
    m_pairAdjustmentTable->m_records = Tarvik::New<Tarvik::List<RGX_PairAdjustment*>>(pairs.Count());
    // A code point with no character maps to index 0, and its pair is still converted.
    auto indexOf = [&](int32_t unicode)
    {
        RGX_FontCharacter* character = nullptr;
        return m_characterByCodePoint->TryGetValue(uint32_t(unicode), character) && character != nullptr
                   ? character->m_GlyphIndex
                   : 0u;
    };
    for (RGX_LegacyKerningPair* pair : pairs)
    {
        if (pair == nullptr)
            continue;
        RGX_GlyphAdjustment first{indexOf(pair->m_firstCodePoint), pair->m_firstValues};
        RGX_GlyphAdjustment second{indexOf(pair->m_secondCodePoint), pair->m_secondValues};
        m_pairAdjustmentTable->m_records->Add(Tarvik::New<RGX_PairAdjustment>(first, second));
    }
    // Must come after the loop, since pairs refers into this object. Dropping the data also keeps
    // the next table build from converting it again and discarding pairs added since.
    m_kerningInfo->m_pairs = nullptr;
    m_kerningInfo = nullptr;
}

// Reorders only the list. The dictionaries find glyphs by index and stay correct without a
// rebuild.
void RGX_FontAsset::SortGlyphTable()
{
    StableSortList(m_glyphs, [](const Glyph* g) { return g != nullptr ? g->m_Index : 0u; });
}

void RGX_FontAsset::SortCharacterTable()
{
    StableSortList(m_characters, [](const RGX_FontCharacter* c) { return c != nullptr ? c->m_Unicode : 0u; });
}

void RGX_FontAsset::SortAllTables()
{
    SortGlyphTable();
    SortCharacterTable();
}

// The glyph upgrade numbers glyphs by position in this list, so sorting it before the upgrade
// changes the indices they receive.
void RGX_FontAsset::SortLegacyGlyphs()
{
    StableSortList(m_legacyGlyphs, [](const RGX_LegacyGlyph* g) { return g != nullptr ? g->id : 0; });
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_AssetBase, kTextImage, "Zorva.Text", "RGX_AssetBase")
{
    // Only font and sprite assets are made.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("m_nameHash", &RGX_AssetBase::m_nameHash);
    r.Field("m_defaultMaterial", &RGX_AssetBase::m_defaultMaterial);
    r.Field("m_materialNameHash", &RGX_AssetBase::m_materialNameHash);
}

TARVIK_REGISTER(RGX_FontCharacter, kTextImage, "Zorva.Text", "RGX_FontCharacter")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<uint32_t, ZorvaEngine::TextCore::Glyph*>();
    r.Constructor<uint32_t, uint32_t>();
}

TARVIK_REGISTER(RGX_FontWeightPair, kTextImage, "Zorva.Text", "RGX_FontWeightPair")
{
    r.Field("regularTypeface", &RGX_FontWeightPair::regularTypeface);
    r.Field("italicVariant", &RGX_FontWeightPair::italicVariant);
}

// m_recordLookup is not registered; BuildLookupTables creates it when null and fills it from
// m_records.
TARVIK_REGISTER(RGX_PairAdjustmentTable, kTextImage, "Zorva.Text", "RGX_PairAdjustmentTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_records", &RGX_PairAdjustmentTable::m_records);
    r.Method("SortRecords", &RGX_PairAdjustmentTable::SortRecords);
}

// Old glyph data, read by UpgradeLegacyData and otherwise only sorted and cloned here.
TARVIK_REGISTER(RGX_LegacyGlyph, kTextImage, "Zorva.Text", "RGX_LegacyGlyph")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("id", &RGX_LegacyGlyph::id);
    r.Field("x", &RGX_LegacyGlyph::x);
    r.Field("y", &RGX_LegacyGlyph::y);
    r.Field("width", &RGX_LegacyGlyph::width);
    r.Field("height", &RGX_LegacyGlyph::height);
    r.Field("xOffset", &RGX_LegacyGlyph::xOffset);
    r.Field("yOffset", &RGX_LegacyGlyph::yOffset);
    r.Field("xAdvance", &RGX_LegacyGlyph::xAdvance);
    r.Field("scale", &RGX_LegacyGlyph::scale);
    r.Method("Clone", &RGX_LegacyGlyph::Clone);
}

// Input for UpgradeLegacyData, which copies these values into m_faceMetrics and the atlas size and
// padding.
TARVIK_REGISTER(RGX_LegacyFaceInfo, kTextImage, "Zorva.Text", "RGX_LegacyFaceInfo")
{
    using F = RGX_LegacyFaceInfo;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Name", &F::Name);
    r.Field("PointSize", &F::PointSize);
    r.Field("Scale", &F::Scale);
    r.Field("LineHeight", &F::LineHeight);
    r.Field("Baseline", &F::Baseline);
    r.Field("Ascender", &F::Ascender);
    r.Field("CapHeight", &F::CapHeight);
    r.Field("Descender", &F::Descender);
    r.Field("CenterLine", &F::CenterLine);
    r.Field("SuperscriptOffset", &F::SuperscriptOffset);
    r.Field("SubscriptOffset", &F::SubscriptOffset);
    r.Field("SubSize", &F::SubSize);
    r.Field("Underline", &F::Underline);
    r.Field("UnderlineThickness", &F::UnderlineThickness);
    r.Field("strikethrough", &F::strikethrough);
    r.Field("strikethroughThickness", &F::strikethroughThickness);
    r.Field("TabWidth", &F::TabWidth);
    r.Field("Padding", &F::Padding);
    r.Field("AtlasWidth", &F::AtlasWidth);
    r.Field("AtlasHeight", &F::AtlasHeight);
}

// The lookups, the working lists and the first-atlas cache are not among the registered fields:
// the lookups are rebuilt by PrepareTables, and the cache is refilled from m_atlases.
TARVIK_REGISTER(RGX_FontAsset, kTextImage, "Zorva.Text", "RGX_FontAsset")
{
    using A = RGX_FontAsset;
    // Ties InitializeClass to the type, so that the EnsureClassInitialized call in the constructor
    // has something to run.
    r.StaticConstructor(&A::InitializeClass);
    r.StaticField("s_glyphIndexScratch", &A::s_glyphIndexScratch);
    r.StaticField("s_unaddedCodePoints", &A::s_unaddedCodePoints);
    r.Field("m_formatVersion", &A::m_formatVersion);
    r.Field("m_sourceFontFileId", &A::m_sourceFontFileId);
    r.Field("m_sourceFont", &A::m_sourceFont);
    r.Field("m_populationMode", &A::m_populationMode);
    r.Field("m_faceMetrics", &A::m_faceMetrics);
    r.Field("m_glyphs", &A::m_glyphs);
    r.Field("m_characters", &A::m_characters);
    r.Field("m_atlases", &A::m_atlases);
    r.Field("m_currentAtlasIndex", &A::m_currentAtlasIndex);
    r.Field("m_usedAtlasRects", &A::m_usedAtlasRects);
    r.Field("m_freeAtlasRects", &A::m_freeAtlasRects);
    r.Field("m_legacyFaceInfo", &A::m_legacyFaceInfo);
    r.Field("m_legacyAtlas", &A::m_legacyAtlas);
    r.Field("m_atlasWidth", &A::m_atlasWidth);
    r.Field("m_atlasHeight", &A::m_atlasHeight);
    r.Field("m_glyphPadding", &A::m_glyphPadding);
    r.Field("m_renderMode", &A::m_renderMode);
    r.Field("m_legacyGlyphs", &A::m_legacyGlyphs);
    r.Field("m_kerningInfo", &A::m_kerningInfo);
    r.Field("m_pairAdjustmentTable", &A::m_pairAdjustmentTable);
    r.Field("m_fallbackFontAssets", &A::m_fallbackFontAssets);
    r.Field("m_generationSettings", &A::m_generationSettings);
    r.Field("m_weightTypefaces", &A::m_weightTypefaces);
    r.Field("m_legacyFontWeights", &A::m_legacyFontWeights);
    r.Field("m_regularWeight", &A::m_regularWeight);
    r.Field("m_regularSpacingOffset", &A::m_regularSpacingOffset);
    r.Field("m_boldWeight", &A::m_boldWeight);
    r.Field("m_boldSpacing", &A::m_boldSpacing);
    r.Field("m_italicSlant", &A::m_italicSlant);
    r.Field("m_tabMultiple", &A::m_tabMultiple);
    r.Method("Awake", &A::Awake);
    // The name is overloaded, so a cast has to pick one signature; this exposes the version with
    // default settings. The casts on ContainsCharacter and ContainsAllCharacters below do the
    // same.
    r.Method("CreateFromFont", static_cast<A* (*)(ZorvaEngine::Font*)>(&A::CreateFromFont));
    r.Method("PrepareTables", &A::PrepareTables);
    r.Method("get_characterLookup", &A::get_characterLookup);
    r.Method("get_firstAtlasTexture", &A::get_firstAtlasTexture);
    r.Method("ContainsCharacter", static_cast<bool (A::*)(uint32_t, bool)>(&A::ContainsCharacter));
    r.Method("ContainsAllCharacters", static_cast<bool (A::*)(Tarvik::String*)>(&A::ContainsAllCharacters));
    r.Method("GetCharacterString", &A::GetCharacterString);
    r.Method("GetCodePoints", &A::GetCodePoints);
    r.Method("TryAddCharacterQuick", &A::TryAddCharacterQuick);
    r.Method("AddCharacterWithGlyph", &A::AddCharacterWithGlyph);
    r.Method("RenderPendingGlyphs", &A::RenderPendingGlyphs);
    r.Method("UpdatePairAdjustments", &A::UpdatePairAdjustments);
    r.Method("GetGlyphIndex", &A::GetGlyphIndex);
    r.Method("ClearDynamicData", &A::ClearDynamicData);
    r.Method("UpgradeLegacyData", &A::UpgradeLegacyData);
    r.Method("SortGlyphTable", &A::SortGlyphTable);
    r.Method("SortCharacterTable", &A::SortCharacterTable);
    r.Method("SortAllTables", &A::SortAllTables);
    r.Method("SortLegacyGlyphs", &A::SortLegacyGlyphs);
}
