#pragma once
// One material of one laid-out text: its font or sprite asset, whether it is the asset's own material, the
// fallback copy used in its place and the padding it needs, and how many characters of the layout use it. A text
// keeps an array of these with a lookup from material instance id to array index.

#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
}

namespace Zorva::Text
{
class RGX_FontAsset;
class RGX_SpriteAsset;

struct MaterialReference
{
    TARVIK_STRUCT(MaterialReference)

    MaterialReference() = default;
    // The material and the font asset must exist (System.NullReferenceException otherwise).
    MaterialReference(int32_t index, RGX_FontAsset* fontAsset, RGX_SpriteAsset* spriteAsset,
                      ZorvaEngine::Material* material, float padding);

    using Lookup = Tarvik::Dictionary<int32_t, int32_t>;

    // False at the first record without a live font asset, even when a later record holds the asset.
    static bool Contains(Tarvik::Array<MaterialReference>* materialReferences, RGX_FontAsset* fontAsset);
    // The index of the material's record, entered at the next free index when the lookup lacks it; a material
    // already entered changes nothing. System.IndexOutOfRangeException when the array is too short.
    static int32_t AddMaterialReference(ZorvaEngine::Material* material, RGX_FontAsset* fontAsset,
                                        Tarvik::Array<MaterialReference>* materialReferences, Lookup* lookup);
    // A sprite material takes the font asset of record 0, whatever that holds.
    static int32_t AddMaterialReference(ZorvaEngine::Material* material, RGX_SpriteAsset* spriteAsset,
                                        Tarvik::Array<MaterialReference>* materialReferences, Lookup* lookup);

    int32_t index = 0;
    RGX_FontAsset* fontAsset = nullptr;
    RGX_SpriteAsset* spriteAsset = nullptr;
    ZorvaEngine::Material* material = nullptr;
    bool isDefaultMaterial = false;
    bool isFallbackMaterial = false;
    ZorvaEngine::Material* fallbackMaterial = nullptr;
    float padding = 0;
    int32_t referenceCount = 0;
};
} // namespace Zorva::Text
