#pragma once
// Mix and match: the character keeps its skeleton data but wears its own skin, in which the visor's and the
// gun's template attachments are replaced by clones drawing other sprites; optionally the default skin and
// that skin are repacked into one atlas texture and one material. One component drives the scene skeleton,
// its twin the canvas graphic (which then draws from the repacked texture).

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Material;
class Sprite;
class Texture2D;
} // namespace ZorvaEngine

namespace Game
{
namespace Skeletons = Zorva::Kits::Skeletons;

class MixAndMatchSkinBase : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MixAndMatchSkinBase, ZorvaEngine::MonoBehaviour)

public:
    MixAndMatchSkinBase();

    Tarvik::String* baseSkinName = nullptr;
    ZorvaEngine::Material* sourceMaterial = nullptr;
    ZorvaEngine::Sprite* visorSprite = nullptr;
    Tarvik::String* visorSlot = nullptr;
    Tarvik::String* visorKey = nullptr;
    ZorvaEngine::Sprite* gunSprite = nullptr;
    Tarvik::String* gunSlot = nullptr;
    Tarvik::String* gunKey = nullptr;
    bool repack = true;
    ZorvaEngine::Texture2D* runtimeAtlas = nullptr;
    ZorvaEngine::Material* runtimeMaterial = nullptr;
    Skeletons::Skin* customSkin = nullptr;

protected:
    // The skin to wear: `customSkin` with the new visor (and gun, when its template exists), repacked with
    // the default skin when asked. A missing template skin, slot or visor raises before any skin changes.
    Skeletons::Skin* BuildSkin(Skeletons::Skeleton* skeleton);
    // The first atlas material of the data asset, when `sourceMaterial` is not set.
    void FillSourceMaterial(Skeletons::SkeletonDataAsset* asset);
};

class MixAndMatchSkin final : public MixAndMatchSkinBase
{
    TARVIK_CLASS(MixAndMatchSkin, MixAndMatchSkinBase)

public:
    MixAndMatchSkin() = default;

    void OnValidate();
    // Waits one second, then applies.
    Tarvik::Enumerator Start();
    void Apply();
};

class MixAndMatchGraphicSkin final : public MixAndMatchSkinBase
{
    TARVIK_CLASS(MixAndMatchGraphicSkin, MixAndMatchSkinBase)

public:
    MixAndMatchGraphicSkin() = default;

    void OnValidate();
    // Waits one second, then applies.
    Tarvik::Enumerator Start();
    void Apply();
};
} // namespace Game
