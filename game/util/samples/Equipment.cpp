/*
 * Dresses a skeleton with items chosen by button. A click on an EquipButton passes its asset to
 * EquipSystem, which finds the hook for the asset's kind, makes an attachment with the item's
 * sprite from a template, caches it and hands it to EquipVisuals. EquipVisuals gathers what is
 * worn in equipsSkin and shows it, and Done has it repack the result into one skin. EquipVisuals
 * must have run Start before the first Equip. The code after a call to Missing relies on that call
 * not returning.
 */
#include "game/util/samples/Equipment.h"

#include "game/util/GameImage.h"
#include "game/util/samples/SkinSampleHelpers.h"

#include "Platform/Kits/Skeleton/AttachmentImages.h"
#include "Platform/Kits/Skeleton/SkinRepack.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using SkinSamples::Missing;
using SkinSamples::Text;

namespace
{
constexpr const char* kEquipsSkinName = "equips";
constexpr const char* kCollectedSkinName = "collected";

} // namespace

// Callers use the result without a null check, and some go on to use skeletonAnimation directly,
// which this check has also covered.
Skeletons::Skeleton* EquipVisuals::CheckedSkeleton()
{
    Skeletons::Skeleton* skeleton = skeletonAnimation != nullptr ? skeletonAnimation->get_Skeleton() : nullptr;
    if (skeleton == nullptr)
        Missing("EquipVisuals has no skeleton to dress.");
    return skeleton;
}

void EquipVisuals::Start()
{
    Skeletons::Skeleton* skeleton = CheckedSkeleton();
    // The skin begins as a copy of the template skin, so places without an item keep the
    // template's look. If no skin has that name, it begins empty.
    equipsSkin = Tarvik::New<Skeletons::Skin>();
    equipsSkin->name = Skeletons::GcString(kEquipsSkinName);
    if (Skeletons::Skin* templateSkin = skeleton->get_Data()->FindSkin(Text(templateSkinName)))
        equipsSkin->CopySkin(templateSkin);
    // Assigned directly: the refresh below puts the setup attachments back from the new skin.
    skeleton->skin = equipsSkin;
    RefreshSkeletonAttachments();
}

// The attachment is stored under its slot and the template's name, so a new item for the same hook
// takes the place of the old one.
void EquipVisuals::Equip(int32_t slotIndex, Tarvik::String* attachmentName, Skeletons::Attachment* attachment)
{
    Skeletons::Skeleton* skeleton = CheckedSkeleton();
    if (equipsSkin == nullptr)
        Missing("EquipVisuals has not started.");
    equipsSkin->SetAttachment(slotIndex, Text(attachmentName), attachment);
    // After OptimizeSkin the skeleton wears the repacked skin, so equipsSkin has to be put back on
    // for the change to show.
    skeleton->SetSkin(equipsSkin);
    RefreshSkeletonAttachments();
}

// The setup pose makes the slots fetch their attachments from the current skin. Applying the
// animation state straight afterwards restores the animated pose, so the setup pose is not left on
// the skeleton.
void EquipVisuals::RefreshSkeletonAttachments()
{
    Skeletons::Skeleton* skeleton = CheckedSkeleton();
    skeleton->SetSlotsToSetupPose();
    skeletonAnimation->get_AnimationState()->Apply(skeleton);
}

// Merges the default skin and the worn items and has them repacked with the first atlas material
// as the source. equipsSkin itself is only read, so items can still be changed later.
void EquipVisuals::OptimizeSkin()
{
    Skeletons::Skeleton* skeleton = CheckedSkeleton();
    Skeletons::SkeletonDataAsset* dataAsset = skeletonAnimation->skeletonDataAsset;
    ZorvaEngine::Material* source =
        dataAsset != nullptr && dataAsset->materials != nullptr && dataAsset->materials->Length() > 0
            ? (*dataAsset->materials)[0]
            : nullptr;
    if (source == nullptr)
        Missing("The character's skeleton data asset has no atlas material.");
    // The collecting skin is made on first use and kept, so it has to be emptied before each
    // filling.
    if (collectedSkin == nullptr)
    {
        collectedSkin = Tarvik::New<Skeletons::Skin>();
        collectedSkin->name = Skeletons::GcString(kCollectedSkinName);
    }
    collectedSkin->Clear();
    // The order matters: the worn items are copied last and so replace default attachments with
    // the same slot and name.
    collectedSkin->CopySkin(skeleton->get_Data()->defaultSkin);
    collectedSkin->CopySkin(equipsSkin);
    Skeletons::Skin* repacked =
        Skeletons::GetRepackedSkin(collectedSkin, SkinSamples::kRepackedSkinName, source, runtimeMaterial, runtimeAtlas,
                                   SkinSamples::RepackSettings());
    // The collecting skin was only input for the repacking, so its attachments are let go again.
    collectedSkin->Clear();
    skeleton->skin = repacked;
    RefreshSkeletonAttachments();
}

// equippables is a registered field that saved data can replace, so Equip allows for null there;
// the cache stays internal and is used unchecked.
EquipSystem::EquipSystem()
    : equippables(Tarvik::New<Tarvik::List<EquipHook*>>()),
      cachedAttachments(Tarvik::New<Tarvik::Dictionary<EquipAsset*, Skeletons::Attachment*>>())
{
}

// Turns an item into an attachment for the slot its kind belongs to. Each need is checked before
// target is touched, so a failure leaves the character as it was.
void EquipSystem::Equip(EquipAsset* asset)
{
    if (asset == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("asset");
    EquipHook* hook = nullptr;
    // The loop stops at the first hook of the right kind, so a later hook of the same kind is not
    // used. Empty entries are skipped.
    for (int32_t i = 0; equippables != nullptr && i < equippables->Count() && hook == nullptr; ++i)
        if ((*equippables)[i] != nullptr && (*equippables)[i]->type == asset->equipType)
            hook = (*equippables)[i];
    if (hook == nullptr)
        Missing("No equip hook serves the kind of '" + Text(asset->get_name()) + "'.");
    if (target == nullptr)
        Missing("EquipSystem has no target to dress.");
    Skeletons::SkeletonData* data = skeletonDataAsset != nullptr ? skeletonDataAsset->GetSkeletonData(true) : nullptr;
    if (data == nullptr)
        Missing("EquipSystem has no skeleton data.");
    const int32_t slotIndex = data->FindSlot(Text(hook->slot));
    if (slotIndex < 0)
        Missing("The skeleton has no slot '" + Text(hook->slot) + "'.");
    Skeletons::Attachment* attachment =
        GenerateAttachmentFromEquipAsset(asset, slotIndex, hook->templateSkin, hook->templateAttachment);
    // The item goes in under the template attachment's name, so whatever asks the skin for that
    // name now gets the item.
    target->Equip(slotIndex, hook->templateAttachment, attachment);
}

// Returns the asset's cached attachment or makes one by cloning the template and mapping the
// item's sprite onto it. The template itself stays as it is for other items.
Skeletons::Attachment* EquipSystem::GenerateAttachmentFromEquipAsset(EquipAsset* asset, int32_t slotIndex,
                                                                     Tarvik::String* templateSkinName,
                                                                     Tarvik::String* templateAttachmentName)
{
    Skeletons::Attachment* cached = nullptr;
    // The key is the asset alone, so slot and template names count only the first time an asset is
    // equipped.
    if (cachedAttachments->TryGetValue(asset, cached))
        return cached;
    Skeletons::SkeletonData* data = skeletonDataAsset != nullptr ? skeletonDataAsset->GetSkeletonData(true) : nullptr;
    if (data == nullptr)
        Missing("EquipSystem has no skeleton data.");
    Skeletons::Skin* templateSkin = data->FindSkin(Text(templateSkinName));
    if (templateSkin == nullptr)
        Missing("The skeleton has no skin '" + Text(templateSkinName) + "'.");
    Skeletons::Attachment* templateAttachment = templateSkin->GetAttachment(slotIndex, Text(templateAttachmentName));
    if (templateAttachment == nullptr)
        Missing("Skin '" + Text(templateSkinName) + "' has no attachment '" + Text(templateAttachmentName) + "'.");
    Skeletons::Attachment* clone =
        Skeletons::GetRemappedClone(templateAttachment, asset->sprite, sourceMaterial, applyPMA, false);
    cachedAttachments->Add(asset, clone);
    return clone;
}

// Ends the dressing by repacking; a later Equip on the same target still works and goes back to
// the unpacked skin.
void EquipSystem::Done()
{
    if (target == nullptr)
        Missing("EquipSystem has no target to dress.");
    target->OptimizeSkin();
}

void EquipButton::MatchImage()
{
    if (inventoryImage != nullptr && asset != nullptr)
        inventoryImage->set_sprite(asset->sprite);
}

// The image is matched before the search for a button, so an object without one still shows its
// item.
void EquipButton::Start()
{
    MatchImage();
    auto* button = get_gameObject()->GetComponent<ZorvaEngine::UI::Button>();
    if (button == nullptr)
        return;
    // The callback is made once and kept in a field, so a later call would reuse it.
    if (m_Click == nullptr)
        m_Click =
            ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(this, &EquipButton::OnClick);
    button->get_onClick()->AddListener(m_Click);
}

void EquipButton::OnClick()
{
    if (equipSystem == nullptr)
        Missing("EquipButton has no equip system.");
    equipSystem->Equip(asset);
}
} // namespace Game

TARVIK_REGISTER_ENUM(Game::EquipType, Game::kGameImage, "Game", "EquipType");

TARVIK_REGISTER(Game::EquipAsset, Game::kGameImage, "Game", "EquipAsset")
{
    using Game::EquipAsset;
    r.Field("equipType", &EquipAsset::equipType);
    r.Field("sprite", &EquipAsset::sprite);
}
TARVIK_REGISTER(Game::EquipHook, Game::kGameImage, "Game", "EquipHook")
{
    using Game::EquipHook;
    // The flag lets hooks be saved inside the equippables list of EquipSystem, since a hook is a
    // plain object and not an asset of its own.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("type", &EquipHook::type);
    r.Field("slot", &EquipHook::slot);
    r.Field("templateSkin", &EquipHook::templateSkin);
    r.Field("templateAttachment", &EquipHook::templateAttachment);
}
// equipsSkin and collectedSkin are left out, because they are built at run time.
TARVIK_REGISTER(Game::EquipVisuals, Game::kGameImage, "Game", "EquipVisuals")
{
    using Game::EquipVisuals;
    r.Field("skeletonAnimation", &EquipVisuals::skeletonAnimation);
    r.Field("templateSkinName", &EquipVisuals::templateSkinName);
    r.Field("runtimeMaterial", &EquipVisuals::runtimeMaterial);
    r.Field("runtimeAtlas", &EquipVisuals::runtimeAtlas);
    r.Method("Start", &EquipVisuals::Start);
    r.Method("OptimizeSkin", &EquipVisuals::OptimizeSkin);
    r.Method("RefreshSkeletonAttachments", &EquipVisuals::RefreshSkeletonAttachments);
}
TARVIK_REGISTER(Game::EquipSystem, Game::kGameImage, "Game", "EquipSystem")
{
    using Game::EquipSystem;
    r.Field("skeletonDataAsset", &EquipSystem::skeletonDataAsset);
    r.Field("sourceMaterial", &EquipSystem::sourceMaterial);
    r.Field("applyPMA", &EquipSystem::applyPMA);
    r.Field("equippables", &EquipSystem::equippables);
    r.Field("target", &EquipSystem::target);
    r.Method("Equip", &EquipSystem::Equip);
    r.Method("Done", &EquipSystem::Done);
}
// OnClick is left out; the click reaches it through the callback that Start makes from the member
// pointer.
TARVIK_REGISTER(Game::EquipButton, Game::kGameImage, "Game", "EquipButton")
{
    using Game::EquipButton;
    r.Field("asset", &EquipButton::asset);
    r.Field("equipSystem", &EquipButton::equipSystem);
    r.Field("inventoryImage", &EquipButton::inventoryImage);
    r.Method("OnValidate", &EquipButton::OnValidate);
    r.Method("Start", &EquipButton::Start);
}
