#pragma once
// The process-wide registry of the assets that markup names: font assets, sprite assets, colour gradient presets
// and materials by 32-bit name hash, so that a tag naming one finds it without loading it again. A hash met a
// second time keeps the entry already present. Main thread only.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class Material;
}

namespace Zorva::Text
{
class RGX_ColorGradient;
class RGX_FontAsset;
class RGX_SpriteAsset;

class RGX_AssetRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_AssetRegistry, Tarvik::Object)

public:
    RGX_AssetRegistry();

    static RGX_AssetRegistry* get_instance();

    // The asset under its name hash and its material under the material's name hash. A material hash already
    // present keeps its first material; the asset is registered all the same.
    static void AddFontAsset(RGX_FontAsset* fontAsset);
    // The asset and its material under the asset's name hash.
    static void AddSpriteAsset(RGX_SpriteAsset* spriteAsset);
    // Under the given hash; an asset whose own hash is 0 takes it.
    static void AddSpriteAsset(int32_t hashCode, RGX_SpriteAsset* spriteAsset);
    // A hash already present keeps its first material.
    static void AddFontMaterial(int32_t hashCode, ZorvaEngine::Material* material);
    static void AddColorGradient(int32_t hashCode, RGX_ColorGradient* gradient);
    static bool ContainsFontAsset(RGX_FontAsset* fontAsset);
    static bool ContainsSpriteAsset(RGX_SpriteAsset* spriteAsset);
    static bool TryGetFontAsset(int32_t hashCode, RGX_FontAsset*& fontAsset);
    static bool TryGetSpriteAsset(int32_t hashCode, RGX_SpriteAsset*& spriteAsset);
    static bool TryGetColorGradient(int32_t hashCode, RGX_ColorGradient*& gradient);
    static bool TryGetMaterial(int32_t hashCode, ZorvaEngine::Material*& material);

    Tarvik::Dictionary<int32_t, ZorvaEngine::Material*>* m_materials = nullptr;
    Tarvik::Dictionary<int32_t, RGX_FontAsset*>* m_fontAssets = nullptr;
    Tarvik::Dictionary<int32_t, RGX_SpriteAsset*>* m_spriteAssets = nullptr;
    Tarvik::Dictionary<int32_t, RGX_ColorGradient*>* m_colorGradients = nullptr;

    static RGX_AssetRegistry* s_instance;
};
} // namespace Zorva::Text
