#pragma once
// Which font asset supplies a code point in a style and weight: the weight's alternative typeface, the asset
// itself (gaining the character on the fly when dynamic), or its fallbacks, recursively. The simpler fallback
// search only finds the asset of a tree that already holds the code point. Both keep the instance ids of the
// assets they met, so cyclic fallback lists end. Shared static state: the searches are not reentrant.

#include "packages/text/assets/RGX_FontAsset.h"

#include <cstdint>
#include <unordered_set>

namespace Zorva::Text
{
class RGX_FontAssetSearch final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_FontAssetSearch, Tarvik::Object)

public:
    // Style flag 2 is italic; weights 100..900 pick entries 1..9 of the weight table, others entry 4.
    static RGX_FontCharacter* FindCharacter(uint32_t unicode, RGX_FontAsset* asset, bool includeFallbacks,
                                            int32_t style, int32_t weight, bool& isAlternativeTypeface,
                                            RGX_FontAsset*& foundAsset);
    static RGX_FontCharacter* FindCharacterInList(uint32_t unicode, Tarvik::List<RGX_FontAsset*>* assets,
                                                  bool includeFallbacks, int32_t style, int32_t weight,
                                                  bool& isAlternativeTypeface, RGX_FontAsset*& foundAsset);
    static bool TryGetCharacterFromSourceFont(uint32_t unicode, RGX_FontAsset* asset, RGX_FontCharacter*& character);
    static bool TryGetGlyphFromSourceFont(uint32_t glyphIndex, RGX_FontAsset* asset,
                                          ZorvaEngine::TextCore::Glyph*& glyph);
    static int32_t WeightIndex(int32_t weight);

    static std::unordered_set<int32_t> s_searchedAssetIds;
    static bool s_engineReady;

private:
    static RGX_FontCharacter* SearchStep(uint32_t unicode, RGX_FontAsset* asset, bool includeFallbacks, int32_t style,
                                         int32_t weight, bool& isAlternativeTypeface, RGX_FontAsset*& foundAsset);
};

class RGX_FallbackCharacterSearch final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_FallbackCharacterSearch, Tarvik::Object)

public:
    // No character is added to any asset.
    static RGX_FontAsset* FindAssetWithCharacter(RGX_FontAsset* asset, uint32_t unicode, RGX_FontCharacter*& character);
    // Starts from a cleared set, so ids left by an earlier search skip nothing.
    static RGX_FontAsset* FindAssetWithCharacterInList(Tarvik::List<RGX_FontAsset*>* assets, uint32_t unicode,
                                                       RGX_FontCharacter*& character);

    static std::unordered_set<int32_t> s_searchedAssetIds;

private:
    static RGX_FontAsset* SearchStep(RGX_FontAsset* asset, uint32_t unicode, RGX_FontCharacter*& character);
};
} // namespace Zorva::Text
