/*
 * Builds a scene with a camera and two characters that share one skeleton asset. Scripts are
 * looked up first, then the camera, the asset and the characters are made in that order, since
 * each character needs the asset and its own script component. Objects for the scene file collect
 * in `objects`, and the clones' sprites also go to `made`. A failure returns false at once and
 * leaves in both lists what was added before it.
 */
#include "Tools/build-player-data/SkinSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/SlotAttachers.h"

#include "Tarvik/String.h"

#include <cstring>

namespace
{
constexpr int32_t kSpriteSide = 8;
constexpr float kSpritePixelsPerUnit = 16.0f;
} // namespace

bool MakeSkinSampleScene(const std::string& content, Shader* spriteShader,
                         const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                         std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    // The three scripts are looked up before anything is created, so a missing one leaves
    // `objects` and `made` as the caller passed them.
    MonoScript* skeletonScript = FindScript(scripts, "Zorva.Kits.Skeletons.SkeletonAnimation");
    MonoScript* mixScript = FindScript(scripts, "Game.MixAndMatchSkin");
    MonoScript* combinerScript = FindScript(scripts, "Game.SkinCombiner");
    if (skeletonScript == nullptr || mixScript == nullptr || combinerScript == nullptr)
    {
        error = "no script for the skin samples (skeleton, mix and match, skin combiner)";
        return false;
    }
    if (!AddSampleCamera("Skins_Camera", skin_sample_scene::kCameraSize, skin_sample_scene::kBackground, objects,
                         error))
        return false;

    // One asset serves both characters. It has to exist before the loop below, which looks for the
    // skeleton's page by name among the objects gathered so far.
    Zorva::Kits::Skeletons::SkeletonDataAsset* asset =
        skeletons.MakeAsset(content, "skins", spriteShader, scripts, objects, error);
    if (asset == nullptr)
        return false;
    // The page is repacked at run time: its pixels stay readable.
    for (Object* object : objects)
        if (Texture2D* page = object_cast<Texture2D>(object);
            page != nullptr && std::strcmp(page->GetName(), "skins.png") == 0)
            page->SetIsReadable(true);

    GameObject* mixed = AddSkeletonCharacter("MixAndMatch", skin_sample_scene::kMixX, skin_sample_scene::kY, asset,
                                             *skeletonScript, objects, error);
    // A character that could not be made gives a null `mix` here, and the single test after the
    // two sprites catches that together with a missing sprite.
    auto* mix = mixed != nullptr ? AddScript<Game::MixAndMatchSkin>(*mixed, *mixScript, objects, error) : nullptr;
    Sprite* visor = AddFlatSprite("skins-visor", skin_sample_scene::kVisorColour, kSpriteSide, kSpritePixelsPerUnit, objects, made);
    Sprite* gun = AddFlatSprite("skins-gun", skin_sample_scene::kGunColour, kSpriteSide, kSpritePixelsPerUnit, objects, made);
    if (mix == nullptr || visor == nullptr || gun == nullptr)
    {
        // A message already set by one of the helpers is more exact and is kept; the general one
        // only fills an empty `error`.
        if (error.empty())
            error = "cannot make the mix-and-match sprites";
        return false;
    }
    mix->sourceMaterial = (*asset->materials)[0];
    mix->visorSprite = ScriptOf<ZorvaEngine::Sprite>(*visor);
    mix->visorSlot = Tarvik::String::New("visor");
    mix->gunSprite = ScriptOf<ZorvaEngine::Sprite>(*gun);
    mix->gunSlot = Tarvik::String::New("hand");

    GameObject* combined =
        AddSkeletonCharacter("SkinCombiner", skin_sample_scene::kCombinedX, skin_sample_scene::kY, asset, *skeletonScript,
                             objects, error);
    auto* combiner =
        combined != nullptr ? AddScript<Game::SkinCombiner>(*combined, *combinerScript, objects, error) : nullptr;
    if (combiner == nullptr)
        return false;
    // The list is added to, not assigned, so the component must already hold one when AddScript
    // returns. "alt" goes in after "base", the order the combined look relies on.
    combiner->skinsToCombine->Add(Tarvik::String::New("base"));
    combiner->skinsToCombine->Add(Tarvik::String::New("alt"));
    return true;
}
