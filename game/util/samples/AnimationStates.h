#pragma once
// Character animations asked for by state name instead of by animation, with short transition animations
// played between two looping ones. State names hash as the engine animator hashes them, so a relay on an
// animator state hands the handle the very number its table holds.

#include "Platform/Kits/Skeleton/ReferenceAssets.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace Game::Samples
{
class StateAnimationEntry : public Tarvik::Object
{
    TARVIK_CLASS(StateAnimationEntry, Tarvik::Object)

public:
    StateAnimationEntry() = default;

    Tarvik::String* stateName = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* animation = nullptr;
};

class AnimationTransitionEntry : public Tarvik::Object
{
    TARVIK_CLASS(AnimationTransitionEntry, Tarvik::Object)

public:
    AnimationTransitionEntry() = default;

    Zorva::Kits::Skeletons::AnimationReferenceAsset* from = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* to = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* transition = nullptr;
};

class AnimationStateHandle : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(AnimationStateHandle, ZorvaEngine::MonoBehaviour)

public:
    using Animation = Zorva::Kits::Skeletons::Animation;

    AnimationStateHandle();

    // Resolves both tables; an entry without its references stops it there with the missing-reference error.
    void Awake();
    void SetFlip(float horizontal);
    void PlayAnimationForState(Tarvik::String* stateShortName, int32_t layerIndex);
    void PlayAnimationForState(int32_t shortNameHash, int32_t layerIndex);
    Animation* GetAnimationForState(Tarvik::String* stateShortName);
    Animation* GetAnimationForState(int32_t shortNameHash);
    void PlayNewAnimation(Animation* target, int32_t layerIndex);
    // Always on track 0, whatever the layer: the one-shot, its transition back, then the target looping.
    void PlayOneShot(Animation* oneShot, int32_t layerIndex);
    Animation* TryGetTransition(Animation* from, Animation* to);
    Animation* GetCurrentAnimation(int32_t layerIndex);
    static int32_t StringToHash(Tarvik::String* text);

    Animation* get_TargetAnimation() { return m_TargetAnimation; }

    Zorva::Kits::Skeletons::SkeletonAnimation* skeletonAnimation = nullptr;
    Tarvik::List<StateAnimationEntry*>* statesAndAnimations;
    Tarvik::List<AnimationTransitionEntry*>* transitions;

private:
    Zorva::Kits::Skeletons::AnimationState* State();

    Animation* m_TargetAnimation = nullptr;
};

// Sits on animator states and hands every state entry to the handle beside the animator.
class AnimationStateRelay : public ZorvaEngine::StateMachineBehaviour
{
    TARVIK_CLASS(AnimationStateRelay, ZorvaEngine::StateMachineBehaviour)

public:
    AnimationStateRelay() = default;

    using ZorvaEngine::StateMachineBehaviour::OnStateEnter;
    // Plays the entered state's short name on the track of its layer.
    void OnStateEnter(ZorvaEngine::Animator* animator, ZorvaEngine::AnimatorStateInfo stateInfo,
                      int32_t layerIndex) override;

    AnimationStateHandle* handle = nullptr;
    bool initialized = false;
};

struct TransitionRecord
{
    TARVIK_STRUCT(TransitionRecord)

    Zorva::Kits::Skeletons::AnimationReferenceAsset* from = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* to = nullptr;
    Zorva::Kits::Skeletons::AnimationReferenceAsset* transition = nullptr;
};

// Keyed by the two animations' identities (hashed and compared by their addresses).
struct AnimationPair
{
    TARVIK_STRUCT(AnimationPair)

    Zorva::Kits::Skeletons::Animation* from = nullptr;
    Zorva::Kits::Skeletons::Animation* to = nullptr;
};

class TransitionTable : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TransitionTable, ZorvaEngine::MonoBehaviour)

public:
    TransitionTable();

    // Two records for one pair raise the dictionary's duplicate-key error and stop the build there.
    void Awake();
    Zorva::Kits::Skeletons::Animation* GetTransition(Zorva::Kits::Skeletons::Animation* from,
                                                     Zorva::Kits::Skeletons::Animation* to);

    Tarvik::List<TransitionRecord>* transitions;
    Tarvik::Dictionary<AnimationPair, Zorva::Kits::Skeletons::Animation*>* dictionary;
};
} // namespace Game::Samples
