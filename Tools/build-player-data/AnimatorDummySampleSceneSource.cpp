/*
 * Builds a scene in which an Animator runs only the logic and a skeleton shows the result. The
 * controller's states are driven by parameters, a relay on the states passes on the state's name,
 * and the handle's table turns that name into a skeleton animation. For a horizontal speed of 0.5,
 * Idle fails the test for Run (above 0.6), passes the one for Walk (above 0.01), and "Walk" plays
 * "walk". The character comes first, then the controller, then the scripts that refer to them.
 */
#include "Tools/build-player-data/AnimatorDummySampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"
#include "Tools/build-player-data/SkeletonCharacterScenesSource.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptAPI/Animation/Animator.h"
#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/AnimatorDrivenDummy.h"


bool MakeAnimatorDummySampleScene(const std::string& content, Shader* spriteShader,
                                  const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                                  std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    using namespace skeleton_character_source;
    namespace scene = animator_dummy_sample_scene;
    namespace Samples = Game::Samples;
    if (!AddSampleCamera("AnimatorDummy_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    if (AddGround("animatordummy", scene::kGroundTop, spriteShader, objects, made) == nullptr)
    {
        error = "cannot make the animator dummy sample's ground";
        return false;
    }
    // The dummy's root is placed at the height of the ground's top, so it stands on it.
    GameObject* go = AddCharacter(content, "dummy", "Dummy", scene::kDummyX, scene::kGroundTop, spriteShader, scripts,
                                  skeletons, objects, error);
    auto* animator = go != nullptr ? static_cast<Animator*>(AddComponent(*go, TypeOf<Animator>(), nullptr, nullptr))
                                   : nullptr;
    MonoScript* handleScript = FindScript(scripts, "Game.Samples.AnimationStateHandle");
    MonoScript* dummyScript = FindScript(scripts, "Game.Samples.AnimatorDrivenDummy");
    if (animator == nullptr || handleScript == nullptr || dummyScript == nullptr)
    {
        if (error.empty())
            error = "cannot make the animator dummy sample's character";
        return false;
    }
    // AddComponent does not list what it adds, so the Animator is appended here.
    objects.push_back(animator);
    AnimatorController* controller = MakeRelayController(animator_dummy_sample_scene::DummyControllerDescription(),
                                                         "DummyLogic", scripts, objects, made, error);
    auto* handle = controller != nullptr ? AddScript<Samples::AnimationStateHandle>(*go, *handleScript, objects, error)
                                         : nullptr;
    auto* dummy = handle != nullptr ? AddScript<Samples::AnimatorDrivenDummy>(*go, *dummyScript, objects, error)
                                    : nullptr;
    // Null if the controller, the handle or the dummy script failed, as each step needs the one
    // before.
    if (dummy == nullptr)
        return false;
    animator->SetRuntimeAnimatorController(controller);
    // Each state of the logic controller plays the dummy animation of its name.
    const std::vector<std::pair<std::string, const char*>> table = {
        {"Idle", "idle"}, {"Walk", "walk"}, {"Run", "run"}, {"Rise", "rise"}, {"Fall", "fall"}};
    if (!AddStateAnimations(*go, *handle, "animatordummy", table, scripts, objects, made, error))
        return false;
    // The dummy needs both links: the Animator to feed with parameters and the handle that plays
    // the animations.
    dummy->animationHandle = handle;
    // Found by the serialized reference: the dummy's own Animator.
    dummy->logicAnimator = ScriptOf<ZorvaEngine::Animator>(*animator);
    return dummy->logicAnimator != nullptr;
}
