/*
 * Dresses a skeleton in a skin built at run time, whose visor and optional gun are clones of
 * template attachments showing other sprites. OnValidate fills in the source material, Start waits
 * and calls Apply, and Apply gets the skin from the shared BuildSkin, resets the pose and applies
 * the animation again. The scene and canvas components differ in where they find the skeleton and
 * in the texture override that the canvas one needs. The custom skin, atlas and material stay in
 * fields of the base class between calls.
 */
#include "game/util/samples/MixAndMatchSkin.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SkinSampleHelpers.h"

#include "Platform/Kits/Skeleton/AttachmentImages.h"
#include "Platform/Kits/Skeleton/SkinRepack.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using SkinSamples::Missing;
using SkinSamples::Text;

namespace
{
// These are only defaults: the constructor copies them into registered fields, and BuildSkin reads
// the fields.
constexpr const char* kBaseSkinName = "base";
constexpr const char* kVisorKey = "visor";
constexpr const char* kGunKey = "gun";
constexpr const char* kCustomSkinName = "custom";
constexpr float kApplyDelaySeconds = 1.0f;

} // namespace

MixAndMatchSkinBase::MixAndMatchSkinBase()
    : baseSkinName(Tarvik::String::New(kBaseSkinName)), visorKey(Tarvik::String::New(kVisorKey)),
      gunKey(Tarvik::String::New(kGunKey))
{
}

// A material that is already set is kept, and a missing asset or empty material list leaves the
// field null. Only the OnValidate methods call this; BuildSkin uses sourceMaterial as it finds it.
void MixAndMatchSkinBase::FillSourceMaterial(Skeletons::SkeletonDataAsset* asset)
{
    if (sourceMaterial == nullptr && asset != nullptr && asset->materials != nullptr && asset->materials->Length() > 0)
        sourceMaterial = (*asset->materials)[0];
}

// The template skin only supplies attachments to clone. Its other attachments are not copied, so
// the result holds the visor and gun, plus the default skin's attachments when repacking.
Skeletons::Skin* MixAndMatchSkinBase::BuildSkin(Skeletons::Skeleton* skeleton)
{
    Skeletons::SkeletonData* data = skeleton->get_Data();
    Skeletons::Skin* templateSkin = data->FindSkin(Text(baseSkinName));
    if (templateSkin == nullptr)
        Missing("The skeleton has no skin '" + Text(baseSkinName) + "'.");
    const int32_t visorIndex = data->FindSlot(Text(visorSlot));
    if (visorIndex < 0)
        Missing("The skeleton has no slot '" + Text(visorSlot) + "'.");
    Skeletons::Attachment* visor = Skeletons::GetRemappedClone(templateSkin->GetAttachment(visorIndex, Text(visorKey)),
                                                               visorSprite, sourceMaterial, true, false);
    if (visor == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(
            ("Skin '" + Text(baseSkinName) + "' has no visor '" + Text(visorKey) + "' to replace.").c_str(),
            "visorKey");
    // Created once and reused, so another Apply replaces the entries in the same skin. This comes
    // after the visor checks, so a failure there leaves the existing skin untouched.
    if (customSkin == nullptr)
    {
        customSkin = Tarvik::New<Skeletons::Skin>();
        customSkin->name = Skeletons::GcString(kCustomSkinName);
    }
    // Stored under the template's own slot and key, so a lookup of that name in this skin finds
    // the clone.
    customSkin->SetAttachment(visorIndex, Text(visorKey), visor);
    const int32_t gunIndex = data->FindSlot(Text(gunSlot));
    // The gun is optional: without its template or its sprite no clone is made and the data's gun stays.
    Skeletons::Attachment* gunTemplate = templateSkin->GetAttachment(gunIndex, Text(gunKey));
    if (gunTemplate != nullptr && gunSprite != nullptr)
        if (Skeletons::Attachment* gun =
                Skeletons::GetRemappedClone(gunTemplate, gunSprite, sourceMaterial, true, false))
            customSkin->SetAttachment(gunIndex, Text(gunKey), gun);
    if (!repack)
        return customSkin;
    // A fresh skin gathers the input for the repack, which keeps customSkin itself free of the
    // default skin's entries on later calls.
    auto* collected = Tarvik::New<Skeletons::Skin>();
    collected->name = Skeletons::GcString(SkinSamples::kRepackedSkinName);
    collected->CopySkin(data->defaultSkin);
    // Copied after the default skin; the order matters where both hold the same slot and key.
    collected->CopySkin(customSkin);
    return Skeletons::GetRepackedSkin(collected, SkinSamples::kRepackedSkinName, sourceMaterial, runtimeMaterial,
                                      runtimeAtlas, SkinSamples::RepackSettings());
}

void MixAndMatchSkin::OnValidate()
{
    if (auto* animation = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>())
        FillSourceMaterial(animation->skeletonDataAsset);
}

// A coroutine, so the skeleton shows its original skin until the wait is over.
Tarvik::Enumerator MixAndMatchSkin::Start()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kApplyDelaySeconds);
    Apply();
}

// Can be called again after changing a sprite or key; the skin is rebuilt from the current field
// values.
void MixAndMatchSkin::Apply()
{
    auto* animation = get_gameObject()->GetComponent<Skeletons::SkeletonAnimation>();
    Skeletons::Skeleton* skeleton = animation != nullptr ? animation->get_Skeleton() : nullptr;
    if (skeleton == nullptr)
        Missing("MixAndMatchSkin has no skeleton beside it.");
    skeleton->SetSkin(BuildSkin(skeleton));
    // Changing the skin alone can leave slots showing old attachments. Resetting them picks up the
    // new ones, and advancing by zero then restores the animated pose without moving the
    // animation's time.
    skeleton->SetSlotsToSetupPose();
    animation->AdvanceAndApply(0);
    // Comes last, once the new skin is in place, so that assets it replaced can be released.
    ZorvaEngine::Resources::UnloadUnusedAssets();
}

void MixAndMatchGraphicSkin::OnValidate()
{
    if (auto* graphic = get_gameObject()->GetComponent<Skeletons::SkeletonGraphic>())
        FillSourceMaterial(graphic->skeletonDataAsset);
}

Tarvik::Enumerator MixAndMatchGraphicSkin::Start()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kApplyDelaySeconds);
    Apply();
}

void MixAndMatchGraphicSkin::Apply()
{
    auto* graphic = get_gameObject()->GetComponent<Skeletons::SkeletonGraphic>();
    Skeletons::Skeleton* skeleton = graphic != nullptr ? graphic->get_Skeleton() : nullptr;
    if (skeleton == nullptr)
        Missing("MixAndMatchGraphicSkin has no skeleton graphic beside it.");
    // Without a repack nothing new is drawn from: the graphic keeps its atlas page.
    const bool repacking = repack;
    skeleton->SetSkin(BuildSkin(skeleton));
    // Resets the whole pose here, where the scene version resets only the slots; the zero advance
    // below puts the animation's pose back.
    skeleton->SetToSetupPose();
    graphic->AdvanceAndApply(0);
    // The flag decides, not the pointer, since runtimeAtlas may still hold the texture of an
    // earlier repack. BuildSkin has to run first because the repack is given this field.
    graphic->set_OverrideTexture(repacking ? runtimeAtlas : nullptr);
    ZorvaEngine::Resources::UnloadUnusedAssets();
}
} // namespace Game

// The shared fields are registered once on the abstract base, so the two components below add only
// methods. customSkin is left out, as BuildSkin creates it when needed.
TARVIK_REGISTER(Game::MixAndMatchSkinBase, Game::kGameImage, "Game", "MixAndMatchSkinBase")
{
    using Game::MixAndMatchSkinBase;
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("baseSkinName", &MixAndMatchSkinBase::baseSkinName);
    r.Field("sourceMaterial", &MixAndMatchSkinBase::sourceMaterial);
    r.Field("visorSprite", &MixAndMatchSkinBase::visorSprite);
    r.Field("visorSlot", &MixAndMatchSkinBase::visorSlot);
    r.Field("visorKey", &MixAndMatchSkinBase::visorKey);
    r.Field("gunSprite", &MixAndMatchSkinBase::gunSprite);
    r.Field("gunSlot", &MixAndMatchSkinBase::gunSlot);
    r.Field("gunKey", &MixAndMatchSkinBase::gunKey);
    r.Field("repack", &MixAndMatchSkinBase::repack);
    r.Field("runtimeAtlas", &MixAndMatchSkinBase::runtimeAtlas);
    r.Field("runtimeMaterial", &MixAndMatchSkinBase::runtimeMaterial);
}
TARVIK_REGISTER(Game::MixAndMatchSkin, Game::kGameImage, "Game", "MixAndMatchSkin")
{
    r.Method("OnValidate", &Game::MixAndMatchSkin::OnValidate);
    r.Method("Start", &Game::MixAndMatchSkin::Start);
    r.Method("Apply", &Game::MixAndMatchSkin::Apply);
}
TARVIK_REGISTER(Game::MixAndMatchGraphicSkin, Game::kGameImage, "Game", "MixAndMatchGraphicSkin")
{
    r.Method("OnValidate", &Game::MixAndMatchGraphicSkin::OnValidate);
    r.Method("Start", &Game::MixAndMatchGraphicSkin::Start);
    r.Method("Apply", &Game::MixAndMatchGraphicSkin::Apply);
}
