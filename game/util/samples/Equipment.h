#pragma once
// The equipment sample: inventory buttons show item sprites; pressing one dresses the character by cloning a
// template attachment of its skeleton with the item's sprite as the image, kept in the character's own
// equipment skin; `Done` repacks everything the character wears into one atlas texture and one material.
// A clone is made once per item and reused, whatever changed since.

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Material;
class Sprite;
class Texture2D;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Game
{
namespace Skeletons = Zorva::Kits::Skeletons;

// The kinds of equipment; each is served by one hook.
enum class EquipType : int32_t
{
    Weapon,
    Armour,
};

class EquipAsset final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(EquipAsset, ZorvaEngine::ScriptableObject)

public:
    EquipAsset() = default;

    EquipType equipType = EquipType::Weapon;
    ZorvaEngine::Sprite* sprite = nullptr;
};

// Where a kind goes: the slot, and the template skin and attachment whose clone carries the item (the clone
// is stored under the template attachment's name).
class EquipHook final : public Tarvik::Object
{
    TARVIK_CLASS(EquipHook, Tarvik::Object)

public:
    EquipHook() = default;

    EquipType type = EquipType::Weapon;
    Tarvik::String* slot = nullptr;
    Tarvik::String* templateSkin = nullptr;
    Tarvik::String* templateAttachment = nullptr;
};

class EquipVisuals final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EquipVisuals, ZorvaEngine::MonoBehaviour)

public:
    EquipVisuals() = default;

    void Start();
    void Equip(int32_t slotIndex, Tarvik::String* attachmentName, Skeletons::Attachment* attachment);
    // The default skin and the equipment into one repacked skin: one texture, one material.
    void OptimizeSkin();
    // Slots back to their setup attachments, then the animations once, so that their attachment keys win.
    void RefreshSkeletonAttachments();

    Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Tarvik::String* templateSkinName = nullptr;
    Skeletons::Skin* equipsSkin = nullptr;
    Skeletons::Skin* collectedSkin = nullptr;
    ZorvaEngine::Material* runtimeMaterial = nullptr;
    ZorvaEngine::Texture2D* runtimeAtlas = nullptr;

private:
    Skeletons::Skeleton* CheckedSkeleton();
};

class EquipSystem final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EquipSystem, ZorvaEngine::MonoBehaviour)

public:
    EquipSystem();

    // A kind without a hook, a missing template skin or attachment, or no target raise a null-reference
    // error naming what is missing; nothing is equipped then.
    void Equip(EquipAsset* asset);
    Skeletons::Attachment* GenerateAttachmentFromEquipAsset(EquipAsset* asset, int32_t slotIndex,
                                                            Tarvik::String* templateSkinName,
                                                            Tarvik::String* templateAttachmentName);
    void Done();

    Skeletons::SkeletonDataAsset* skeletonDataAsset = nullptr;
    ZorvaEngine::Material* sourceMaterial = nullptr;
    bool applyPMA = true;
    Tarvik::List<EquipHook*>* equippables = nullptr;
    EquipVisuals* target = nullptr;
    Tarvik::Dictionary<EquipAsset*, Skeletons::Attachment*>* cachedAttachments = nullptr;
};

class EquipButton final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EquipButton, ZorvaEngine::MonoBehaviour)

public:
    EquipButton() = default;

    void OnValidate() { MatchImage(); }
    void Start();
    void MatchImage();

    EquipAsset* asset = nullptr;
    EquipSystem* equipSystem = nullptr;
    ZorvaEngine::UI::Image* inventoryImage = nullptr;

private:
    void OnClick();
    ZorvaEngine::Events::EventCallback* m_Click = nullptr;
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::EquipType)
