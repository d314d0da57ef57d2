#pragma once
// Changing what single slots wear at run time, without new skeleton data: several skins of the data combined
// into one (`SkinCombiner`), a sprite put into a slot as a region attachment and kept there against the
// animations' attachment keys (`SpriteSlotAttacher`, over the free operations of `SpriteAttachmentTools`),
// and slots given regions of another atlas (`AtlasRegionAttacher`).

#include "Platform/Kits/Skeleton/AtlasAsset.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Shader;
class Sprite;
class Texture;
} // namespace ZorvaEngine

namespace Game
{
namespace Skeletons = Zorva::Kits::Skeletons;

class SkinCombiner final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SkinCombiner, ZorvaEngine::MonoBehaviour)

public:
    SkinCombiner();

    // The listed skins in order into `combinedSkin` (names that are no skin are skipped; later skins win at
    // the same slot and name), worn at once in the setup pose under the current animations.
    void Start();

    Tarvik::List<Tarvik::String*>* skinsToCombine = nullptr;
    Skeletons::Skin* combinedSkin = nullptr;
};

class SpriteSlotAttacher final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SpriteSlotAttacher, ZorvaEngine::MonoBehaviour)

public:
    SpriteSlotAttacher() = default;

    void Start();
    void Initialize(bool overwrite);
    void Attach();
    void OnDestroy();

    bool attachOnStart = true;
    bool overrideAnimation = true;
    ZorvaEngine::Sprite* sprite = nullptr;
    Tarvik::String* slot = nullptr;
    Skeletons::Attachment* attachment = nullptr;
    Skeletons::Slot* runtimeSlot = nullptr;
    bool applyPMA = false;

    // The atlas page of the texture for straight-alpha sprites, made on first use with that shader and
    // shared by every attacher for the rest of the run (later shaders are not compared).
    static Skeletons::AtlasPage* GetPageFor(ZorvaEngine::Texture* texture, ZorvaEngine::Shader* shader);

private:
    void HandleUpdateComplete(Skeletons::SkeletonAnimation* animation);
    Skeletons::SkeletonAnimation::SkeletonHandler* m_Handler = nullptr;
    static Tarvik::Dictionary<ZorvaEngine::Texture*, Skeletons::AtlasPage*>* s_Pages;
};

class SpriteAttachmentTools final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteAttachmentTools, Tarvik::Object)

public:
    // The sprite as a region attachment (premultiplied into a texture copy, or on a new material of the
    // shader) worn by the skeleton's slot of that name; a missing slot raises a null-reference error.
    static Skeletons::Attachment* AttachSprite(Skeletons::Skeleton* skeleton, Tarvik::String* slotName,
                                               ZorvaEngine::Sprite* sprite, ZorvaEngine::Shader* shader, bool applyPMA,
                                               float rotation);
    static Skeletons::Attachment* AttachSprite(Skeletons::Skeleton* skeleton, Tarvik::String* slotName,
                                               ZorvaEngine::Sprite* sprite, Tarvik::String* shaderName, bool applyPMA,
                                               float rotation);
    // The same attachment stored under its own name for the slot in the named skin (the default skin for an
    // empty name).
    static Skeletons::Attachment* AddSpriteToSkin(Skeletons::SkeletonData* data, Tarvik::String* slotName,
                                                  ZorvaEngine::Sprite* sprite, Tarvik::String* skinName,
                                                  ZorvaEngine::Shader* shader, bool applyPMA, float rotation);
    static Skeletons::Attachment* AddSpriteToSkin(Skeletons::SkeletonData* data, Tarvik::String* slotName,
                                                  ZorvaEngine::Sprite* sprite, Tarvik::String* skinName,
                                                  Tarvik::String* shaderName, bool applyPMA, float rotation);
};

class SlotRegionPair final : public Tarvik::Object
{
    TARVIK_CLASS(SlotRegionPair, Tarvik::Object)

public:
    SlotRegionPair() = default;

    Tarvik::String* slot = nullptr;
    Tarvik::String* region = nullptr;
};

class AtlasRegionAttacher final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AtlasRegionAttacher, ZorvaEngine::MonoBehaviour)

public:
    AtlasRegionAttacher();

    void Start();
    // Each pair's slot wears its region: a clone of its current attachment on the region (with
    // `inheritProperties`), else a new region attachment; a region the atlas lacks empties the slot.
    void Apply(Skeletons::SkeletonAnimation* renderer);

    Skeletons::AtlasAsset* atlasAsset = nullptr;
    bool inheritProperties = true;
    Tarvik::List<SlotRegionPair*>* attachments = nullptr;

private:
    Skeletons::SkeletonAnimation::SkeletonHandler* m_Handler = nullptr;
};
} // namespace Game
