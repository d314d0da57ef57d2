/*
 * Maps name hashes to assets through four dictionaries held by one instance, which get_instance
 * creates on first use. The static methods all go through that instance, so no set-up call is
 * needed. Additions keep the first entry for a hash, and lookups give null on a miss. Font and
 * sprite materials share one dictionary, so a hash used by either kind is taken for both.
 */
#include "packages/text/materials/RGX_AssetRegistry.h"

#include "ScriptAPI/Core/Material.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
RGX_AssetRegistry* RGX_AssetRegistry::s_instance = nullptr;

namespace
{
// Clears the output first, so that a miss does not leave the caller's old pointer in it.
template <class T> bool TryGet(Tarvik::Dictionary<int32_t, T*>* map, int32_t hashCode, T*& value)
{
    value = nullptr;
    return map->TryGetValue(hashCode, value);
}

// Keeps the first value for a hash and ignores later ones silently. The value is not checked, so a
// null is stored like any other and blocks the hash.
template <class T> void AddOnce(Tarvik::Dictionary<int32_t, T*>* map, int32_t hashCode, T* value)
{
    if (!map->ContainsKey(hashCode))
        map->Add(hashCode, value);
}

// Hands its argument back so that the check can stand inside an expression.
template <class T> T* Required(T* value)
{
    if (value == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return value;
}
} // namespace

// The dictionaries are made here because the other methods use them without a null check.
RGX_AssetRegistry::RGX_AssetRegistry()
    : m_materials(Tarvik::New<Tarvik::Dictionary<int32_t, ZorvaEngine::Material*>>()),
      m_fontAssets(Tarvik::New<Tarvik::Dictionary<int32_t, RGX_FontAsset*>>()),
      m_spriteAssets(Tarvik::New<Tarvik::Dictionary<int32_t, RGX_SpriteAsset*>>()),
      m_colorGradients(Tarvik::New<Tarvik::Dictionary<int32_t, RGX_ColorGradient*>>())
{
}

RGX_AssetRegistry* RGX_AssetRegistry::get_instance()
{
    if (s_instance == nullptr)
        s_instance = Tarvik::New<RGX_AssetRegistry>();
    return s_instance;
}

void RGX_AssetRegistry::AddFontAsset(RGX_FontAsset* fontAsset)
{
    RGX_AssetRegistry* self = get_instance();
    Required(fontAsset);
    // A known font hash ends the call before the material step, so a second asset with the same
    // hash adds no material either.
    if (self->m_fontAssets->ContainsKey(fontAsset->m_nameHash))
        return;
    self->m_fontAssets->Add(fontAsset->m_nameHash, fontAsset);
    // Fonts with hashes 10 and 11 that share material hash 7 are both entered, while 7 keeps the
    // material of whichever came first.
    AddOnce(self->m_materials, fontAsset->m_materialNameHash, fontAsset->m_defaultMaterial);
}

void RGX_AssetRegistry::AddSpriteAsset(RGX_SpriteAsset* spriteAsset)
{
    RGX_AssetRegistry* self = get_instance();
    Required(spriteAsset);
    if (self->m_spriteAssets->ContainsKey(spriteAsset->m_nameHash))
        return;
    self->m_spriteAssets->Add(spriteAsset->m_nameHash, spriteAsset);
    AddOnce(self->m_materials, spriteAsset->m_nameHash, spriteAsset->m_defaultMaterial);
}

void RGX_AssetRegistry::AddSpriteAsset(int32_t hashCode, RGX_SpriteAsset* spriteAsset)
{
    RGX_AssetRegistry* self = get_instance();
    // Tested before the asset itself: a null asset under a known hash returns quietly, under a new
    // hash it throws.
    if (self->m_spriteAssets->ContainsKey(hashCode))
        return;
    Required(spriteAsset);
    self->m_spriteAssets->Add(hashCode, spriteAsset);
    AddOnce(self->m_materials, hashCode, spriteAsset->m_defaultMaterial);
    // With the hash taken over, ContainsSpriteAsset finds the asset too, since it asks by the
    // asset's own hash. An asset with own hash 5 registered under 9 keeps 5: TryGetSpriteAsset
    // finds it under 9, but ContainsSpriteAsset asks for 5.
    if (spriteAsset->m_nameHash == 0)
        spriteAsset->m_nameHash = hashCode;
}

void RGX_AssetRegistry::AddFontMaterial(int32_t hashCode, ZorvaEngine::Material* material)
{
    AddOnce(get_instance()->m_materials, hashCode, material);
}

void RGX_AssetRegistry::AddColorGradient(int32_t hashCode, RGX_ColorGradient* gradient)
{
    AddOnce(get_instance()->m_colorGradients, hashCode, gradient);
}

bool RGX_AssetRegistry::ContainsFontAsset(RGX_FontAsset* fontAsset)
{
    // Compares hashes, not pointers: a different font asset with the same name hash also gives
    // true.
    return get_instance()->m_fontAssets->ContainsKey(Required(fontAsset)->m_nameHash);
}

bool RGX_AssetRegistry::ContainsSpriteAsset(RGX_SpriteAsset* spriteAsset)
{
    return get_instance()->m_spriteAssets->ContainsKey(Required(spriteAsset)->m_nameHash);
}

bool RGX_AssetRegistry::TryGetFontAsset(int32_t hashCode, RGX_FontAsset*& fontAsset)
{
    return TryGet(get_instance()->m_fontAssets, hashCode, fontAsset);
}

bool RGX_AssetRegistry::TryGetSpriteAsset(int32_t hashCode, RGX_SpriteAsset*& spriteAsset)
{
    return TryGet(get_instance()->m_spriteAssets, hashCode, spriteAsset);
}

bool RGX_AssetRegistry::TryGetColorGradient(int32_t hashCode, RGX_ColorGradient*& gradient)
{
    return TryGet(get_instance()->m_colorGradients, hashCode, gradient);
}

// True means that the hash is present; the material stored under it can still be null.
bool RGX_AssetRegistry::TryGetMaterial(int32_t hashCode, ZorvaEngine::Material*& material)
{
    return TryGet(get_instance()->m_materials, hashCode, material);
}
} // namespace Zorva::Text

using namespace Zorva::Text;

// The two AddSpriteAsset overloads and the TryGet lookups are not in this table.
TARVIK_REGISTER(RGX_AssetRegistry, kTextImage, "Zorva.Text", "RGX_AssetRegistry")
{
    using R = RGX_AssetRegistry;
    r.StaticField("s_instance", &R::s_instance);
    r.Field("m_materials", &R::m_materials);
    r.Field("m_fontAssets", &R::m_fontAssets);
    r.Field("m_spriteAssets", &R::m_spriteAssets);
    r.Field("m_colorGradients", &R::m_colorGradients);
    r.Method("get_instance", &R::get_instance);
    r.Method("AddFontAsset", &R::AddFontAsset);
    r.Method("AddFontMaterial", &R::AddFontMaterial);
    r.Method("AddColorGradient", &R::AddColorGradient);
    r.Method("ContainsFontAsset", &R::ContainsFontAsset);
    r.Method("ContainsSpriteAsset", &R::ContainsSpriteAsset);
}
