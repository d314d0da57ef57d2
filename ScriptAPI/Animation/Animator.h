#pragma once
// The component and asset classes of the animation module ("ZorvaEngine.AnimationModule.dll"): the Animator
// with its parameters set by name in its controllers (one without a controller keeps nothing) and its layer,
// state, clip and behaviour queries; the legacy Animation with a state per clip, by the clip's name; clips,
// clip events, override controllers and the state machine behaviours' base class.

#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
class SystemType;
}

namespace ZorvaEngine
{
constexpr const char* kAnimationModuleImage = "ZorvaEngine.AnimationModule.dll";

// Marks a state-machine behaviour class whose one instance all animators share.
class SharedBetweenAnimatorsAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(SharedBetweenAnimatorsAttribute, Tarvik::Attribute)
};

class AnimationClip final : public Object
{
    TARVIK_CLASS(AnimationClip, Object)

public:
    // A new engine clip whose wrapper this object becomes.
    AnimationClip();

    // Seconds: the end of the clip's time range.
    float get_length();
};

// One state of a layer as the engine fills it; the getters read five of the nine fields.
struct AnimatorStateInfo
{
    TARVIK_STRUCT(AnimatorStateInfo)

    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;

    int32_t get_stateHash() const { return m_Name; }
    int32_t get_fullPathHash() const { return m_FullPath; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_speed() const { return m_Speed; }
    bool get_loop() const { return m_Loop != 0; }
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the engine fills the record in place");

// One clip playing on a layer: the clip's instance ID (0 for none) and its weight.
struct AnimatorClipInfo
{
    TARVIK_STRUCT(AnimatorClipInfo)

    int32_t m_ClipInstanceID;
    float m_Weight;

    // Null for ID 0 without asking the engine.
    AnimationClip* get_clip() const;
    float get_weight() const { return m_Weight; }
};
static_assert(sizeof(AnimatorClipInfo) == 8, "the engine writes the records in place");

class RuntimeAnimatorController : public Object
{
    TARVIK_CLASS(RuntimeAnimatorController, Object)

public:
    RuntimeAnimatorController() = default;
};

// A controller that plays another with some clips replaced.
class AnimatorOverrideController final : public RuntimeAnimatorController
{
    TARVIK_CLASS(AnimatorOverrideController, RuntimeAnimatorController)

public:
    class OnOverrideControllerDirtyCallback;

    AnimatorOverrideController() = default;

    // The engine's entry when the controller's clips changed: calls the dirty handler when one is set;
    // System.NullReferenceException for a null controller.
    static void OnInvalidateOverrideController(AnimatorOverrideController* controller);

    OnOverrideControllerDirtyCallback* m_DirtyHandler = nullptr;
};

class AnimatorOverrideController::OnOverrideControllerDirtyCallback final : public Tarvik::Action<>
{
    TARVIK_CLASS(OnOverrideControllerDirtyCallback, Tarvik::Action<>)
};

class Animator;

// The base of the scripts that a controller's states and state machines run. The engine calls the callbacks
// by name, with or without the controller playable that sent them; the bodies here do nothing.
class StateMachineBehaviour : public ScriptableObject
{
    TARVIK_CLASS(StateMachineBehaviour, ScriptableObject)

public:
    using Controller = Animations::AnimatorControllerPlayable;

    StateMachineBehaviour() = default;

    virtual void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateEnter(Animator*, AnimatorStateInfo, int32_t, Controller) {}
    virtual void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t, Controller) {}
    virtual void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateExit(Animator*, AnimatorStateInfo, int32_t, Controller) {}
    virtual void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateMove(Animator*, AnimatorStateInfo, int32_t, Controller) {}
    virtual void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    virtual void OnStateIK(Animator*, AnimatorStateInfo, int32_t, Controller) {}
    virtual void OnStateMachineEnter(Animator*, int32_t) {}
    virtual void OnStateMachineEnter(Animator*, int32_t, Controller) {}
    virtual void OnStateMachineExit(Animator*, int32_t) {}
    virtual void OnStateMachineExit(Animator*, int32_t, Controller) {}
};

class Animator final : public Behaviour
{
    TARVIK_CLASS(Animator, Behaviour)

public:
    Animator() = default;

    // CRC-32 of the name's UTF-8 bytes as a signed number; 0 for null or empty.
    static int32_t StringToHash(Tarvik::String* name);

    // A name no controller has, or one of another type, changes nothing.
    void SetFloat(Tarvik::String* name, float value);
    void SetBool(Tarvik::String* name, bool value);
    void SetTrigger(Tarvik::String* name);
    void ResetTrigger(Tarvik::String* name);

    // Whether the animator has an output to evaluate.
    bool get_hasBoundPlayables();
    // 0 without a controller.
    int32_t get_layerCount();
    // -1 without a controller.
    float GetLayerWeight(int32_t layerIndex);
    // A record of zeros when the layer has no such state.
    AnimatorStateInfo GetActiveStateInfo(int32_t layerIndex) { return GetStateInfo(layerIndex, 0); }
    AnimatorStateInfo GetUpcomingStateInfo(int32_t layerIndex) { return GetStateInfo(layerIndex, 1); }
    int32_t GetActiveClipInfoCount(int32_t layerIndex) { return GetClipInfoCount(layerIndex, true); }
    int32_t GetUpcomingClipInfoCount(int32_t layerIndex) { return GetClipInfoCount(layerIndex, false); }
    // A null list raises System.ArgumentNullException before the engine is asked.
    void GetActiveClipInfo(int32_t layerIndex, Tarvik::List<AnimatorClipInfo>* clips)
    {
        GetClipInfo(layerIndex, true, clips);
    }
    void GetUpcomingClipInfo(int32_t layerIndex, Tarvik::List<AnimatorClipInfo>* clips)
    {
        GetClipInfo(layerIndex, false, clips);
    }
    // The controller's behaviours of that script class; System.ArgumentNullException for a null type.
    Tarvik::ArrayBase* InternalGetBehaviours(Tarvik::SystemType* type);

private:
    AnimatorStateInfo GetStateInfo(int32_t layerIndex, int32_t which);
    int32_t GetClipInfoCount(int32_t layerIndex, bool current);
    void GetClipInfo(int32_t layerIndex, bool current, Tarvik::List<AnimatorClipInfo>* clips);
};

// The play head of one clip of a legacy player; gone (null) once its player made its states again.
class AnimationState final : public TrackedReference
{
    TARVIK_CLASS(AnimationState, TrackedReference)

public:
    AnimationState() = default;

    // NullReferenceException for a state that is gone.
    AnimationClip* get_clip();
};

class AnimationStateEnumerator;

// An event a clip sends to its object's scripts; the engine fills every field when it sends one.
class AnimationEvent final : public Tarvik::Object
{
    TARVIK_CLASS(AnimationEvent, Tarvik::Object)

public:
    // Time 0, empty function name and text, no object, zero numbers.
    AnimationEvent();

    float m_Time = 0.0f;
    Tarvik::String* m_FunctionName = nullptr;
    Tarvik::String* m_StringParameter = nullptr;
    Object* m_ObjectReferenceParameter = nullptr;
    float m_FloatParameter = 0.0f;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    // 0 none, 1 a state, 2 a clip of an animator.
    int32_t m_Source = 0;
    Tarvik::Object* m_StateSender = nullptr;
    AnimatorStateInfo m_AnimatorStateInfo{};
    AnimatorClipInfo m_AnimatorClipInfo{};
};

class Animation final : public Behaviour
{
    TARVIK_CLASS(Animation, Behaviour)

public:
    // The play modes: the target's layer, or all layers.
    static constexpr int32_t kStopSameLayer = 0;
    static constexpr int32_t kStopAll = 4;

    Animation() = default;

    // The default clip, or null.
    AnimationClip* get_clip();
    void set_clip(AnimationClip* clip);
    bool get_isPlaying();
    // Plays the default clip; false without one or without its state.
    bool Play() { return PlayDefaultAnimation(kStopSameLayer); }
    bool Play(int32_t mode) { return PlayDefaultAnimation(mode); }
    void Stop();
    // Plays the state of that name; a missing name logs an error and plays nothing.
    bool Play(Tarvik::String* animation) { return Play(animation, kStopSameLayer); }
    bool Play(Tarvik::String* animation, int32_t mode);
    // Attached clips, with or without a state.
    int32_t GetClipCount();
    // The state of that name, or null.
    AnimationState* get_Item(Tarvik::String* name) { return GetState(name); }
    AnimationState* GetState(Tarvik::String* name);
    // ZorvaException "Animation State out of bounds!" outside 0 to count - 1.
    AnimationState* GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
    // The clip of the state of that name; null without a state or once the state is gone.
    AnimationClip* FindStateClip(Tarvik::String* name);
    AnimationStateEnumerator* GetEnumerator();

private:
    bool PlayDefaultAnimation(int32_t mode);
};

// Walks an Animation's states by index, reading the count at each step.
class AnimationStateEnumerator final : public Tarvik::Object, public Tarvik::IEnumerator
{
    TARVIK_CLASS(AnimationStateEnumerator, Tarvik::Object)

public:
    AnimationStateEnumerator() = default;
    explicit AnimationStateEnumerator(Animation* outer) : m_Outer(outer) {}

    Tarvik::Object* get_Current() override;
    bool MoveNext() override;
    void Reset() override { m_CurrentIndex = -1; }

    Animation* m_Outer = nullptr;
    int32_t m_CurrentIndex = -1;
};
} // namespace ZorvaEngine
