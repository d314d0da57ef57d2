/*
 * Resolves a code point to a character and the font asset that supplies it, trying weight or
 * italic typefaces, then the asset itself, then its fallbacks depth first. One search may grow
 * dynamic assets as it goes, while the fallback-only search just reads their lookups. Each public
 * search clears its own static set of visited instance ids before descending through the recursive
 * SearchStep, so searches must not overlap. The source-font functions bypass that walk: they load
 * the asset's face into the shared font engine and then ask it for a glyph.
 */
#include "packages/text/assets/RGX_FontAssetSearch.h"

#include "ScriptAPI/TextCore/FontEngine.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::LowLevel::FontEngine;
using ZorvaEngine::TextCore::LowLevel::GlyphLoadFlags;

std::unordered_set<int32_t> RGX_FontAssetSearch::s_searchedAssetIds;
bool RGX_FontAssetSearch::s_engineReady = false;
std::unordered_set<int32_t> RGX_FallbackCharacterSearch::s_searchedAssetIds;

namespace
{
// Tested as a bit, so combined styles still count as italic: style 3 & 2 gives 2.
constexpr int32_t kItalicStyle = 2;


// The character of the code point in the asset's lookup (prepared when missing), or null.
RGX_FontCharacter* Lookup(RGX_FontAsset* asset, uint32_t unicode)
{
    Tarvik::Dictionary<uint32_t, RGX_FontCharacter*>* lookup = asset->get_characterLookup();
    RGX_FontCharacter* character = nullptr;
    if (lookup != nullptr && lookup->TryGetValue(unicode, character))
        return character;
    return nullptr;
}

// Looking up a character can change the asset: one in population mode 1 gains the missing code
// point. In other modes, or when the addition fails, the result is null and the search moves on.
RGX_FontCharacter* LookupOrAdd(RGX_FontAsset* asset, uint32_t unicode)
{
    if (RGX_FontCharacter* character = Lookup(asset, unicode))
        return character;
    RGX_FontCharacter* added = nullptr;
    if (asset->m_populationMode == 1 && asset->TryAddCharacter(unicode, added))
        return added;
    return nullptr;
}

GlyphLoadFlags LoadFlagsOf(const RGX_FontAsset* asset)
{
    // Example: render mode 4165 is 0x1045, whose 0x08 bit is clear, so it loads with flags 6.
    return (asset->m_renderMode & 0x08) != 0 ? GlyphLoadFlags(4) : GlyphLoadFlags(6);
}

void LoadSourceFace(RGX_FontAsset* asset)
{
    // The flag is set only on a zero result, so a failed start is tried again at the next call.
    if (!RGX_FontAssetSearch::s_engineReady && FontEngine::InitializeFontEngine() == 0)
        RGX_FontAssetSearch::s_engineReady = true;
    // The asset's own point size is used so that loaded glyph metrics match those already in its
    // table.
    FontEngine::LoadFontFace(asset->m_sourceFont, asset->m_faceMetrics.m_PointSize);
}
} // namespace

int32_t RGX_FontAssetSearch::WeightIndex(int32_t weight)
{
    // The result stays within 1 to 9: 700 gives 7, while 450 (not a whole hundred) and 1000 (out
    // of range) both fall back to 4.
    return weight >= 100 && weight <= 900 && weight % 100 == 0 ? weight / 100 : 4;
}

RGX_FontCharacter* RGX_FontAssetSearch::FindCharacter(uint32_t unicode, RGX_FontAsset* asset, bool includeFallbacks,
                                                      int32_t style, int32_t weight, bool& isAlternativeTypeface,
                                                      RGX_FontAsset*& foundAsset)
{
    // The visited set is consulted only while walking fallbacks, so a search without them leaves
    // it alone.
    if (includeFallbacks)
        s_searchedAssetIds.clear();
    isAlternativeTypeface = false;
    foundAsset = nullptr;
    if (!Alive(asset))
        return nullptr;
    return SearchStep(unicode, asset, includeFallbacks, style, weight, isAlternativeTypeface, foundAsset);
}

RGX_FontCharacter* RGX_FontAssetSearch::SearchStep(uint32_t unicode, RGX_FontAsset* asset, bool includeFallbacks,
                                                   int32_t style, int32_t weight, bool& isAlternativeTypeface,
                                                   RGX_FontAsset*& foundAsset)
{
    foundAsset = nullptr;
    isAlternativeTypeface = false;
    const bool italic = (style & kItalicStyle) != 0;
    // Upright 400 is the asset's own face and skips the weight table. Italic 400 does enter it and
    // takes the italic variant of entry 4.
    if (weight != 400 || italic)
    {
        const int32_t index = WeightIndex(weight);
        if (asset->m_weightTypefaces != nullptr && index < asset->m_weightTypefaces->Length())
        {
            const RGX_FontWeightPair& pair = (*asset->m_weightTypefaces)[index];
            RGX_FontAsset* typeface = italic ? pair.italicVariant : pair.regularTypeface;
            // Set before the lookup, so after a miss it may name a typeface although the returned
            // character is null. Callers should judge success by the character.
            foundAsset = typeface;
            if (Alive(typeface))
                if (RGX_FontCharacter* character = LookupOrAdd(typeface, unicode))
                {
                    isAlternativeTypeface = true;
                    return character;
                }
        }
    }
    if (RGX_FontCharacter* character = LookupOrAdd(asset, unicode))
    {
        foundAsset = asset;
        return character;
    }
    if (!includeFallbacks || asset->m_fallbackFontAssets == nullptr)
        return nullptr;
    // Style and weight are passed on, so a fallback's own weight table is tried before its regular
    // characters.
    for (RGX_FontAsset* fallback : *asset->m_fallbackFontAssets)
    {
        // The id is recorded before descending. A fallback reached again by another path or
        // through a cycle fails the insert and is skipped, which ends the recursion.
        if (!Alive(fallback) || !s_searchedAssetIds.insert(fallback->GetInstanceID()).second)
            continue;
        if (RGX_FontCharacter* character =
                SearchStep(unicode, fallback, true, style, weight, isAlternativeTypeface, foundAsset))
            return character;
    }
    return nullptr;
}

RGX_FontCharacter* RGX_FontAssetSearch::FindCharacterInList(uint32_t unicode, Tarvik::List<RGX_FontAsset*>* assets,
                                                            bool includeFallbacks, int32_t style, int32_t weight,
                                                            bool& isAlternativeTypeface, RGX_FontAsset*& foundAsset)
{
    isAlternativeTypeface = false;
    foundAsset = nullptr;
    if (assets == nullptr || assets->Count() == 0)
        return nullptr;
    // Cleared once for the whole list, so a fallback already walked for one listed asset is not
    // walked again for a later one.
    if (includeFallbacks)
        s_searchedAssetIds.clear();
    for (RGX_FontAsset* asset : *assets)
    {
        if (!Alive(asset))
            continue;
        if (RGX_FontCharacter* character =
                SearchStep(unicode, asset, includeFallbacks, style, weight, isAlternativeTypeface, foundAsset))
            return character;
    }
    // Drops a weight typeface that the last failed step may have left here.
    foundAsset = nullptr;
    return nullptr;
}

bool RGX_FontAssetSearch::TryGetCharacterFromSourceFont(uint32_t unicode, RGX_FontAsset* asset,
                                                        RGX_FontCharacter*& character)
{
    character = nullptr;
    if (!Alive(asset))
        return false;
    // The engine calls below take no font and work on the current face, so this load must come
    // first.
    LoadSourceFace(asset);
    const uint32_t glyphIndex = FontEngine::GetGlyphIndex(unicode);
    Glyph* glyph = nullptr;
    Tarvik::Dictionary<uint32_t, Glyph*>* glyphs = asset->get_glyphLookup();
    // A glyph the asset already holds is reused, so two code points mapping to one glyph index
    // share it. Otherwise the engine loads it, and a null glyph stops here because
    // AddCharacterWithGlyph throws on null.
    if (glyphs == nullptr || !glyphs->TryGetValue(glyphIndex, glyph) || glyph == nullptr)
        if (!FontEngine::TryGetGlyphWithUnicodeValue(unicode, LoadFlagsOf(asset), glyph) || glyph == nullptr)
            return false;
    character = asset->AddCharacterWithGlyph(unicode, glyph);
    return true;
}

bool RGX_FontAssetSearch::TryGetGlyphFromSourceFont(uint32_t glyphIndex, RGX_FontAsset* asset, Glyph*& glyph)
{
    glyph = nullptr;
    if (!Alive(asset))
        return false;
    LoadSourceFace(asset);
    // The glyph is only handed back; unlike the character variant above, nothing is entered into
    // the asset.
    return FontEngine::TryGetGlyphWithIndexValue(glyphIndex, LoadFlagsOf(asset), glyph);
}

RGX_FontAsset* RGX_FallbackCharacterSearch::FindAssetWithCharacter(RGX_FontAsset* asset, uint32_t unicode,
                                                                   RGX_FontCharacter*& character)
{
    s_searchedAssetIds.clear();
    return SearchStep(asset, unicode, character);
}

// Uses the plain lookup, so a dynamic asset lacking the character is passed over rather than
// extended. Weight typefaces are not considered. On a miss both the result and the character are
// null.
RGX_FontAsset* RGX_FallbackCharacterSearch::SearchStep(RGX_FontAsset* asset, uint32_t unicode,
                                                       RGX_FontCharacter*& character)
{
    character = nullptr;
    if (!Alive(asset))
        return nullptr;
    if ((character = Lookup(asset, unicode)) != nullptr)
        return asset;
    if (asset->m_fallbackFontAssets == nullptr)
        return nullptr;
    for (RGX_FontAsset* fallback : *asset->m_fallbackFontAssets)
    {
        if (!Alive(fallback) || !s_searchedAssetIds.insert(fallback->GetInstanceID()).second)
            continue;
        if (RGX_FontAsset* found = SearchStep(fallback, unicode, character))
            return found;
    }
    return nullptr;
}

RGX_FontAsset* RGX_FallbackCharacterSearch::FindAssetWithCharacterInList(Tarvik::List<RGX_FontAsset*>* assets,
                                                                         uint32_t unicode,
                                                                         RGX_FontCharacter*& character)
{
    character = nullptr;
    if (assets == nullptr || assets->Count() == 0)
        return nullptr;
    s_searchedAssetIds.clear();
    // Null or destroyed entries need no check here, since SearchStep returns null for them.
    for (RGX_FontAsset* asset : *assets)
        if (RGX_FontAsset* found = SearchStep(asset, unicode, character))
            return found;
    return nullptr;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_FontAssetSearch, kTextImage, "Zorva.Text", "RGX_FontAssetSearch")
{
    r.Method("TryGetCharacterFromSourceFont", &RGX_FontAssetSearch::TryGetCharacterFromSourceFont);
    r.Method("TryGetGlyphFromSourceFont", &RGX_FontAssetSearch::TryGetGlyphFromSourceFont);
}

TARVIK_REGISTER(RGX_FallbackCharacterSearch, kTextImage, "Zorva.Text", "RGX_FallbackCharacterSearch")
{
    r.Method("FindAssetWithCharacter", &RGX_FallbackCharacterSearch::FindAssetWithCharacter);
    r.Method("FindAssetWithCharacterInList", &RGX_FallbackCharacterSearch::FindAssetWithCharacterInList);
}
