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

namespace animator_dummy_source
{
// The logic controller over no clips, with a relay of its own on every state of its layer.
AnimatorController* MakeLogicController(const std::vector<std::pair<int64_t, Object*>>& scripts,
                                        std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    const controllerwriter::ControllerDescription description =
        animator_dummy_sample_scene::DummyControllerDescription();
    MonoScript* relayScript = FindScript(scripts, "Game.Samples.AnimationStateRelay");
    if (relayScript == nullptr)
    {
        error = "the state relay's script is not listed";
        return nullptr;
    }
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName("DummyLogic");
    made.push_back(controller);
    AnimatorController::TOSMap names;
    kestrane::ControllerConstant* constant =
        controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    if (constant == nullptr)
    {
        error = "cannot write the dummy's logic controller";
        return nullptr;
    }
    controller->SetControllerData(constant, 0, RuntimeAnimatorController::AnimationClipVector(kMemAnimation), names);
    dynamic_array<PPtr<MonoBehaviour>> relays(kMemAnimation);
    StateMachineBehaviourVectorDescription ranges;
    const controllerwriter::LayerDescription& layer = description.layers[0];
    for (const controllerwriter::StateDescription& state : layer.states)
    {
        const std::string name = layer.name + "." + state.name;
        if (AddScriptableObject<Game::Samples::AnimationStateRelay>(*relayScript, (name + " relay").c_str(), objects,
                                                                     made, error) == nullptr)
            return nullptr;
        std::pair<StateKey, StateRange> range;
        range.first.m_StateID = controllerwriter::HashName(name);
        range.first.m_LayerIndex = 0;
        range.second.m_StartIndex = uint32_t(relays.size());
        range.second.m_Count = 1;
        ranges.m_StateMachineBehaviourRanges.push_back(range);
        ranges.m_StateMachineBehaviourIndices.push_back(uint32_t(relays.size()));
        relays.push_back(PPtr<MonoBehaviour>(static_cast<MonoBehaviour*>(objects.back())));
    }
    controller->SetStateMachineBehaviours(relays, ranges);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    objects.push_back(controller);
    return controller;
}
} // namespace animator_dummy_source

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
    objects.push_back(animator);
    AnimatorController* controller = animator_dummy_source::MakeLogicController(scripts, objects, made, error);
    auto* handle = controller != nullptr ? AddScript<Samples::AnimationStateHandle>(*go, *handleScript, objects, error)
                                         : nullptr;
    auto* dummy = handle != nullptr ? AddScript<Samples::AnimatorDrivenDummy>(*go, *dummyScript, objects, error)
                                    : nullptr;
    if (dummy == nullptr)
        return false;
    animator->SetRuntimeAnimatorController(controller);
    // Each state of the logic controller plays the dummy animation of its name.
    const std::vector<std::pair<std::string, const char*>> table = {
        {"Idle", "idle"}, {"Walk", "walk"}, {"Run", "run"}, {"Rise", "rise"}, {"Fall", "fall"}};
    if (!AddStateAnimations(*go, *handle, "animatordummy", table, scripts, objects, made, error))
        return false;
    dummy->animationHandle = handle;
    // Found by the serialized reference: the dummy's own Animator.
    dummy->logicAnimator = ScriptOf<ZorvaEngine::Animator>(*animator);
    return dummy->logicAnimator != nullptr;
}
