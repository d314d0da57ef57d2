/*
 * Binds the animation script classes to the engine and describes them to the Tarvik runtime.
 * Method bodies are mostly thin: they convert the receiver and object arguments with
 * ToScriptingObject, call through a file-local InternalCall handle, and turn returned objects back
 * with FromScriptingObject or a cast. Logic on this side is limited to null checks, the shortcut
 * for clip ID 0, the liveness test in FindStateClip and the enumerator's index. The registration
 * blocks at the end publish fields and methods by string name, so a member renamed in C++ keeps
 * its published name until the string changes too.
 */
#include "ScriptAPI/Animation/Animator.h"

#include "Runtime/Export/Animation/AnimationBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Each handle pairs a C++ function type with a signature string of class, method and parameter
// types. The two describe the same call, so a changed parameter has to be changed in both. This
// call takes no receiver, only the name.
InternalCall<Animator_StringToHash_Function> s_StringToHash("ZorvaEngine.Animator::StringToHash(System.String)");
// For an instance method the string lists only the declared parameters, while the call also passes
// the receiver first: two types here, three arguments in SetFloat.
InternalCall<Animator_SetFloatString_Function>
    s_SetFloatString("ZorvaEngine.Animator::SetFloatString(System.String,System.Single)");
InternalCall<Animator_SetBoolString_Function>
    s_SetBoolString("ZorvaEngine.Animator::SetBoolString(System.String,System.Boolean)");
InternalCall<Animator_SetTriggerString_Function> s_SetTriggerString("ZorvaEngine.Animator::SetTriggerString(System.String)");
InternalCall<Animator_ResetTriggerString_Function>
    s_ResetTriggerString("ZorvaEngine.Animator::ResetTriggerString(System.String)");
InternalCall<Animator_get_hasBoundPlayables_Function>
    s_get_hasBoundPlayables("ZorvaEngine.Animator::get_hasBoundPlayables()");
InternalCall<Animator_get_layerCount_Function> s_get_layerCount("ZorvaEngine.Animator::get_layerCount()");
InternalCall<Animator_GetLayerWeight_Function> s_GetLayerWeight("ZorvaEngine.Animator::GetLayerWeight(System.Int32)");
// The trailing & marks a by-reference parameter: the caller supplies the record and the engine
// writes into it, so nothing is returned.
InternalCall<Animator_GetAnimatorStateInfo_Function> s_GetAnimatorStateInfo(
    "ZorvaEngine.Animator::GetAnimatorStateInfo(System.Int32,ZorvaEngine.StateInfoIndex,ZorvaEngine.AnimatorStateInfo&)");
InternalCall<Animator_GetAnimatorClipInfoCount_Function>
    s_GetAnimatorClipInfoCount("ZorvaEngine.Animator::GetAnimatorClipInfoCount(System.Int32,System.Boolean)");
// The list parameter is typed System.Object, so the signature doesn't enforce the element type;
// GetClipInfo's own parameter type does.
InternalCall<Animator_GetAnimatorClipInfoInternal_Function> s_GetAnimatorClipInfoInternal(
    "ZorvaEngine.Animator::GetAnimatorClipInfoInternal(System.Int32,System.Boolean,System.Object)");
InternalCall<Animator_InternalGetBehaviours_Function>
    s_InternalGetBehaviours("ZorvaEngine.Animator::InternalGetBehaviours(System.Type)");
InternalCall<AnimatorClipInfo_InstanceIDToAnimationClipPPtr_Function> s_InstanceIDToAnimationClipPPtr(
    "ZorvaEngine.AnimatorClipInfo::InstanceIDToAnimationClipPPtr(System.Int32)");
InternalCall<Animation_get_clip_Function> s_animation_get_clip("ZorvaEngine.Animation::get_clip()");
InternalCall<Animation_set_clip_Function>
    s_animation_set_clip("ZorvaEngine.Animation::set_clip(ZorvaEngine.AnimationClip)");
InternalCall<Animation_get_isPlaying_Function> s_animation_get_isPlaying("ZorvaEngine.Animation::get_isPlaying()");
// Here the Animation appears in the signature as an ordinary parameter, unlike the neighbouring
// instance calls. Stop still passes just one argument, the object itself.
InternalCall<Animation_INTERNAL_CALL_Stop_Function>
    s_animation_Stop("ZorvaEngine.Animation::INTERNAL_CALL_Stop(ZorvaEngine.Animation)");
InternalCall<Animation_PlayDefaultAnimation_Function>
    s_animation_PlayDefaultAnimation("ZorvaEngine.Animation::PlayDefaultAnimation(ZorvaEngine.PlayMode)");
InternalCall<Animation_GetState_Function> s_animation_GetState("ZorvaEngine.Animation::GetState(System.String)");
InternalCall<Animation_Play_Function> s_animation_Play("ZorvaEngine.Animation::Play(System.String,ZorvaEngine.PlayMode)");
InternalCall<Animation_GetStateAtIndex_Function>
    s_animation_GetStateAtIndex("ZorvaEngine.Animation::GetStateAtIndex(System.Int32)");
InternalCall<Animation_GetStateCount_Function> s_animation_GetStateCount("ZorvaEngine.Animation::GetStateCount()");
InternalCall<Animation_GetClipCount_Function> s_animation_GetClipCount("ZorvaEngine.Animation::GetClipCount()");
InternalCall<AnimationState_get_clip_Function> s_state_get_clip("ZorvaEngine.AnimationState::get_clip()");
// The new clip object is itself the argument, and the constructor passes this for it.
InternalCall<AnimationClip_Internal_CreateAnimationClip_Function>
    s_clip_Create("ZorvaEngine.AnimationClip::Internal_CreateAnimationClip(ZorvaEngine.AnimationClip)");
InternalCall<AnimationClip_get_length_Function> s_clip_get_length("ZorvaEngine.AnimationClip::get_length()");
} // namespace

int32_t Animator::StringToHash(Tarvik::String* name)
{
    return s_StringToHash(ToScriptingObject(name));
}

// The four parameter setters pass the name itself to the engine, not a hash from StringToHash, so
// a caller holding only a hash can't use them.
void Animator::SetFloat(Tarvik::String* name, float value)
{
    s_SetFloatString(ToScriptingObject(this), ToScriptingObject(name), value);
}

void Animator::SetBool(Tarvik::String* name, bool value)
{
    s_SetBoolString(ToScriptingObject(this), ToScriptingObject(name), value);
}

void Animator::SetTrigger(Tarvik::String* name)
{
    s_SetTriggerString(ToScriptingObject(this), ToScriptingObject(name));
}

void Animator::ResetTrigger(Tarvik::String* name)
{
    s_ResetTriggerString(ToScriptingObject(this), ToScriptingObject(name));
}

bool Animator::get_hasBoundPlayables()
{
    return s_get_hasBoundPlayables(ToScriptingObject(this));
}

int32_t Animator::get_layerCount()
{
    return s_get_layerCount(ToScriptingObject(this));
}

float Animator::GetLayerWeight(int32_t layerIndex)
{
    return s_GetLayerWeight(ToScriptingObject(this), layerIndex);
}

// Shared body of the two public state queries: which is 0 from GetActiveStateInfo and 1 from
// GetUpcomingStateInfo, and goes to the engine as the StateInfoIndex argument.
AnimatorStateInfo Animator::GetStateInfo(int32_t layerIndex, int32_t which)
{
    // Zeroed first, so the caller gets a record of zeros rather than stack contents if the engine
    // writes nothing.
    AnimatorStateInfo info{};
    // The cast reinterprets this namespace's record as the global engine type of the same name.
    // That works only while both have the same layout: nine 4-byte fields, 36 bytes. Adding or
    // reordering a field on one side alone would put values in the wrong members.
    s_GetAnimatorStateInfo(ToScriptingObject(this), layerIndex, which, reinterpret_cast<::AnimatorStateInfo*>(&info));
    return info;
}

// The flag picks the clip set: true from GetActiveClipInfoCount, false from
// GetUpcomingClipInfoCount. GetClipInfo uses the same meaning, so a count and a fill with equal
// arguments ask about the same set.
int32_t Animator::GetClipInfoCount(int32_t layerIndex, bool current)
{
    return s_GetAnimatorClipInfoCount(ToScriptingObject(this), layerIndex, current);
}

// Hands the caller's own list to the engine to receive the records; nothing is returned. The
// engine writes 8-byte elements in place, which is why AnimatorClipInfo has its size asserted.
void Animator::GetClipInfo(int32_t layerIndex, bool current, Tarvik::List<AnimatorClipInfo>* clips)
{
    // Tested here so that a null list raises an exception naming the parameter and never reaches
    // the engine call.
    if (clips == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("clips"));
    s_GetAnimatorClipInfoInternal(ToScriptingObject(this), layerIndex, current, ToScriptingObject(clips));
}

// The type is not tested in this body, unlike the list in GetClipInfo, so the exception for a null
// type has to come from the calls below.
Tarvik::ArrayBase* Animator::InternalGetBehaviours(Tarvik::SystemType* type)
{
    ScriptingArrayPtr found = s_InternalGetBehaviours(ToScriptingObject(this), ToScriptingObject(type));
    // Only the pointer's type changes: the caller receives the engine's array itself, with no
    // elements copied or checked.
    return reinterpret_cast<Tarvik::ArrayBase*>(found);
}

// The record holds an instance ID, not a pointer, so each call looks the clip up again. The weight
// plays no part.
AnimationClip* AnimatorClipInfo::get_clip() const
{
    if (m_ClipInstanceID == 0)
        return nullptr;
    return FromScriptingObject<AnimationClip>(s_InstanceIDToAnimationClipPPtr(m_ClipInstanceID));
}

// Static, with the controller as an argument, so there is no receiver for the runtime to check and
// the null test has to be explicit.
void AnimatorOverrideController::OnInvalidateOverrideController(AnimatorOverrideController* controller)
{
    if (controller == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Reading the field into a local means the pointer tested is the pointer invoked. With no
    // handler set, the notification ends quietly here.
    if (OnOverrideControllerDirtyCallback* handler = controller->m_DirtyHandler)
        handler->Invoke();
}

// These initialisers replace the null defaults declared for the two strings, so a fresh event has
// empty text instead of null. The other members keep their declared zero or null defaults.
AnimationEvent::AnimationEvent()
    : m_FunctionName(Tarvik::String::Empty()), m_StringParameter(Tarvik::String::Empty())
{
}

// The wrapper exists before the engine clip does. The create call receives this object and
// attaches the new clip to it, so it has to run before another method, such as get_length, uses
// the wrapper.
AnimationClip::AnimationClip()
{
    s_clip_Create(ToScriptingObject(this));
}

float AnimationClip::get_length()
{
    return s_clip_get_length(ToScriptingObject(this));
}

AnimationClip* Animation::get_clip()
{
    return FromScriptingObject<AnimationClip>(s_animation_get_clip(ToScriptingObject(this)));
}

bool Animation::get_isPlaying()
{
    return s_animation_get_isPlaying(ToScriptingObject(this));
}

void Animation::set_clip(AnimationClip* clip)
{
    s_animation_set_clip(ToScriptingObject(this), ToScriptingObject(clip));
}

void Animation::Stop()
{
    s_animation_Stop(ToScriptingObject(this));
}

// Both Play overloads without a name end here. Play() passes kStopSameLayer, 0, while Play(mode)
// passes its argument on; the mode is not checked against the two constants on this side.
bool Animation::PlayDefaultAnimation(int32_t mode)
{
    return s_animation_PlayDefaultAnimation(ToScriptingObject(this), mode);
}

// Also serves get_Item and FindStateClip, so a change to the lookup reaches all three.
AnimationState* Animation::GetState(Tarvik::String* name)
{
    return FromScriptingObject<AnimationState>(s_animation_GetState(ToScriptingObject(this), ToScriptingObject(name)));
}

// Play(name) forwards here with mode 0. The result is the engine's own answer, passed back
// unchanged.
bool Animation::Play(Tarvik::String* animation, int32_t mode)
{
    return s_animation_Play(ToScriptingObject(this), ToScriptingObject(animation), mode);
}

int32_t Animation::GetClipCount()
{
    return s_animation_GetClipCount(ToScriptingObject(this));
}

// The index goes to the engine without a range check on this side. AnimationStateEnumerator relies
// on the engine's exception when its position is outside the states.
AnimationState* Animation::GetStateAtIndex(int32_t index)
{
    return FromScriptingObject<AnimationState>(s_animation_GetStateAtIndex(ToScriptingObject(this), index));
}

int32_t Animation::GetStateCount()
{
    return s_animation_GetStateCount(ToScriptingObject(this));
}

// Looks up the state and then its clip, so it takes up to two engine calls, and reports a miss as
// null instead of an exception.
AnimationClip* Animation::FindStateClip(Tarvik::String* name)
{
    AnimationState* state = GetState(name);
    // A plain null test would not be enough: a state object can outlive the state it tracks, and
    // get_clip raises NullReferenceException on one that is gone. The TrackedReference conversion
    // covers both cases.
    if (!TrackedReference::op_Implicit(state))
        return nullptr;
    return state->get_clip();
}

AnimationStateEnumerator* Animation::GetEnumerator()
{
    // Each call makes a new enumerator that starts at index -1, so nested loops over the same
    // Animation keep separate positions.
    return Tarvik::New<AnimationStateEnumerator>(this);
}

// Fetches the state from the engine on each read and doesn't move the index. Before the first
// MoveNext the index is -1, and after the end it is at least the count; both make GetStateAtIndex
// raise its out-of-bounds exception.
Tarvik::Object* AnimationStateEnumerator::get_Current()
{
    // The default constructor leaves m_Outer null, so an enumerator not made by GetEnumerator can
    // get here without a player.
    if (m_Outer == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

bool AnimationStateEnumerator::MoveNext()
{
    if (m_Outer == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Read again at each step rather than stored, so states added or removed during the walk move
    // its end. The walk goes by position, so a removal can also shift a state past the index and
    // leave it unvisited.
    const int32_t count = m_Outer->GetStateCount();
    // Increments before comparing. With two states the index goes from -1 to 0 (true), 1 (true),
    // then 2 (false). The index advances on a false result as well, so only Reset brings it back
    // to -1.
    return ++m_CurrentIndex < count;
}

// Doesn't test whether the state still exists; callers that can't be sure do so first, as
// FindStateClip does.
AnimationClip* AnimationState::get_clip()
{
    return FromScriptingObject<AnimationClip>(s_state_get_clip(ToScriptingObject(this)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::SharedBetweenAnimatorsAttribute, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "SharedBetweenAnimatorsAttribute")
{
    // Limits the attribute to class declarations. The unary plus turns the captureless lambda into
    // a plain function pointer, and the usage object is created when that function is called.
    r.Attribute<Tarvik::AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<Tarvik::AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}

TARVIK_REGISTER(ZorvaEngine::AnimationClip, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationClip")
{
    // Publishes the parameterless constructor, the one that creates the engine clip.
    r.Constructor<>();
    r.Method("get_length", &ZorvaEngine::AnimationClip::get_length);
}

TARVIK_REGISTER(ZorvaEngine::Animator, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "Animator")
{
    using ZorvaEngine::Animator;
    // Only the public methods are published. GetStateInfo, GetClipInfoCount and GetClipInfo stay
    // internal and are reached through the Active and Upcoming pairs, which fix their selector
    // argument.
    r.Method("StringToHash", &Animator::StringToHash);
    r.Method("SetFloat", &Animator::SetFloat);
    r.Method("SetBool", &Animator::SetBool);
    r.Method("SetTrigger", &Animator::SetTrigger);
    r.Method("ResetTrigger", &Animator::ResetTrigger);
    r.Method("get_hasBoundPlayables", &Animator::get_hasBoundPlayables);
    r.Method("get_layerCount", &Animator::get_layerCount);
    r.Method("GetLayerWeight", &Animator::GetLayerWeight);
    r.Method("GetActiveStateInfo", &Animator::GetActiveStateInfo);
    r.Method("GetUpcomingStateInfo", &Animator::GetUpcomingStateInfo);
    r.Method("GetActiveClipInfoCount", &Animator::GetActiveClipInfoCount);
    r.Method("GetUpcomingClipInfoCount", &Animator::GetUpcomingClipInfoCount);
    r.Method("GetActiveClipInfo", &Animator::GetActiveClipInfo);
    r.Method("GetUpcomingClipInfo", &Animator::GetUpcomingClipInfo);
    r.Method("InternalGetBehaviours", &Animator::InternalGetBehaviours);
}

// The empty body publishes the class itself without members; AnimatorOverrideController derives
// from it.
TARVIK_REGISTER(ZorvaEngine::RuntimeAnimatorController, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "RuntimeAnimatorController")
{
}

TARVIK_REGISTER(ZorvaEngine::AnimatorOverrideController, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "AnimatorOverrideController")
{
    using ZorvaEngine::AnimatorOverrideController;
    // The Private flag describes the field to the runtime only. In C++ the member is public, which
    // lets this block take its address.
    r.Field("m_DirtyHandler", &AnimatorOverrideController::m_DirtyHandler).Flags(Tarvik::FieldAttributes::Private);
    r.Method("OnInvalidateOverrideController", &AnimatorOverrideController::OnInvalidateOverrideController);
}

// Registered as nested, with the outer class as second argument, because the delegate type is
// declared inside AnimatorOverrideController. It adds no members to its Action base.
TARVIK_REGISTER_NESTED(ZorvaEngine::AnimatorOverrideController::OnOverrideControllerDirtyCallback,
                       ZorvaEngine::AnimatorOverrideController, ZorvaEngine::kAnimationModuleImage,
                       "OnOverrideControllerDirtyCallback")
{
}

// Each callback has two overloads under one published name, with and without the Controller
// argument. The address of an overloaded member is ambiguous, so the four aliases select one by
// its exact signature. State callbacks also take an AnimatorStateInfo, which the machine callbacks
// lack.
TARVIK_REGISTER(ZorvaEngine::StateMachineBehaviour, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "StateMachineBehaviour")
{
    using ZorvaEngine::Animator;
    using ZorvaEngine::AnimatorStateInfo;
    using ZorvaEngine::StateMachineBehaviour;
    using Controller = StateMachineBehaviour::Controller;
    using StateShort = void (StateMachineBehaviour::*)(Animator*, AnimatorStateInfo, int32_t);
    using StateLong = void (StateMachineBehaviour::*)(Animator*, AnimatorStateInfo, int32_t, Controller);
    using MachineShort = void (StateMachineBehaviour::*)(Animator*, int32_t);
    using MachineLong = void (StateMachineBehaviour::*)(Animator*, int32_t, Controller);
    r.Method("OnStateEnter", static_cast<StateShort>(&StateMachineBehaviour::OnStateEnter));
    r.Method("OnStateEnter", static_cast<StateLong>(&StateMachineBehaviour::OnStateEnter));
    r.Method("OnStateUpdate", static_cast<StateShort>(&StateMachineBehaviour::OnStateUpdate));
    r.Method("OnStateUpdate", static_cast<StateLong>(&StateMachineBehaviour::OnStateUpdate));
    r.Method("OnStateExit", static_cast<StateShort>(&StateMachineBehaviour::OnStateExit));
    r.Method("OnStateExit", static_cast<StateLong>(&StateMachineBehaviour::OnStateExit));
    r.Method("OnStateMove", static_cast<StateShort>(&StateMachineBehaviour::OnStateMove));
    r.Method("OnStateMove", static_cast<StateLong>(&StateMachineBehaviour::OnStateMove));
    r.Method("OnStateIK", static_cast<StateShort>(&StateMachineBehaviour::OnStateIK));
    r.Method("OnStateIK", static_cast<StateLong>(&StateMachineBehaviour::OnStateIK));
    // The machine callbacks need their own aliases: the int32_t follows the Animator directly, so
    // the state aliases would match no overload.
    r.Method("OnStateMachineEnter", static_cast<MachineShort>(&StateMachineBehaviour::OnStateMachineEnter));
    r.Method("OnStateMachineEnter", static_cast<MachineLong>(&StateMachineBehaviour::OnStateMachineEnter));
    r.Method("OnStateMachineExit", static_cast<MachineShort>(&StateMachineBehaviour::OnStateMachineExit));
    r.Method("OnStateMachineExit", static_cast<MachineLong>(&StateMachineBehaviour::OnStateMachineExit));
}

TARVIK_REGISTER(ZorvaEngine::AnimatorStateInfo, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimatorStateInfo")
{
    using ZorvaEngine::AnimatorStateInfo;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // All nine fields are published in declaration order, including the four that no getter reads,
    // so the runtime's description covers the full 36-byte record.
    r.Field("m_Name", &AnimatorStateInfo::m_Name).Flags(kPrivate);
    r.Field("m_Path", &AnimatorStateInfo::m_Path).Flags(kPrivate);
    r.Field("m_FullPath", &AnimatorStateInfo::m_FullPath).Flags(kPrivate);
    r.Field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime).Flags(kPrivate);
    r.Field("m_Length", &AnimatorStateInfo::m_Length).Flags(kPrivate);
    r.Field("m_Speed", &AnimatorStateInfo::m_Speed).Flags(kPrivate);
    r.Field("m_SpeedMultiplier", &AnimatorStateInfo::m_SpeedMultiplier).Flags(kPrivate);
    r.Field("m_Tag", &AnimatorStateInfo::m_Tag).Flags(kPrivate);
    r.Field("m_Loop", &AnimatorStateInfo::m_Loop).Flags(kPrivate);
    r.Method("get_stateHash", &AnimatorStateInfo::get_stateHash);
    r.Method("get_fullPathHash", &AnimatorStateInfo::get_fullPathHash);
    r.Method("get_normalizedTime", &AnimatorStateInfo::get_normalizedTime);
    r.Method("get_speed", &AnimatorStateInfo::get_speed);
    // The stored m_Loop is an int32_t; the getter turns a nonzero value into true, so the
    // published method and field differ in type.
    r.Method("get_loop", &AnimatorStateInfo::get_loop);
}

TARVIK_REGISTER(ZorvaEngine::AnimatorClipInfo, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimatorClipInfo")
{
    using ZorvaEngine::AnimatorClipInfo;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // Two 4-byte fields make up the 8-byte record that the engine writes into the caller's list; a
    // further field would break the size assertion.
    r.Field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID).Flags(kPrivate);
    r.Field("m_Weight", &AnimatorClipInfo::m_Weight).Flags(kPrivate);
    r.Method("get_clip", &AnimatorClipInfo::get_clip);
    r.Method("get_weight", &AnimatorClipInfo::get_weight);
}

TARVIK_REGISTER(ZorvaEngine::Animation, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "Animation")
{
    using ZorvaEngine::Animation;
    r.Method("get_clip", &Animation::get_clip);
    r.Method("set_clip", &Animation::set_clip);
    r.Method("get_isPlaying", &Animation::get_isPlaying);
    // The casts pick each of the four Play overloads by signature. The two without a name lead to
    // PlayDefaultAnimation, which is private and not published itself.
    r.Method("Play", static_cast<bool (Animation::*)()>(&Animation::Play));
    r.Method("Play", static_cast<bool (Animation::*)(int32_t)>(&Animation::Play));
    r.Method("Play", static_cast<bool (Animation::*)(Tarvik::String*)>(&Animation::Play));
    r.Method("Play", static_cast<bool (Animation::*)(Tarvik::String*, int32_t)>(&Animation::Play));
    r.Method("GetClipCount", &Animation::GetClipCount);
    r.Method("GetState", &Animation::GetState);
    r.Method("GetStateAtIndex", &Animation::GetStateAtIndex);
    r.Method("GetStateCount", &Animation::GetStateCount);
    r.Method("FindStateClip", &Animation::FindStateClip);
    r.Method("GetEnumerator", &Animation::GetEnumerator);
    r.Method("Stop", &Animation::Stop);
    // get_Item is the .NET accessor name for an indexer, so lookup by name in brackets gives the
    // same result as GetState.
    r.Method("get_Item", &Animation::get_Item);
}

TARVIK_REGISTER(ZorvaEngine::AnimationEvent, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationEvent")
{
    using ZorvaEngine::AnimationEvent;
    constexpr uint32_t kInternal = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Field("m_Time", &AnimationEvent::m_Time).Flags(kInternal);
    r.Field("m_FunctionName", &AnimationEvent::m_FunctionName).Flags(kInternal);
    r.Field("m_StringParameter", &AnimationEvent::m_StringParameter).Flags(kInternal);
    r.Field("m_ObjectReferenceParameter", &AnimationEvent::m_ObjectReferenceParameter).Flags(kInternal);
    r.Field("m_FloatParameter", &AnimationEvent::m_FloatParameter).Flags(kInternal);
    r.Field("m_IntParameter", &AnimationEvent::m_IntParameter).Flags(kInternal);
    r.Field("m_MessageOptions", &AnimationEvent::m_MessageOptions).Flags(kInternal);
    r.Field("m_Source", &AnimationEvent::m_Source).Flags(kInternal);
    r.Field("m_StateSender", &AnimationEvent::m_StateSender).Flags(kInternal);
    // This record and the clip record below are embedded by value, so an event carries its own
    // copies and a change to either struct's size changes the event's layout too.
    r.Field("m_AnimatorStateInfo", &AnimationEvent::m_AnimatorStateInfo).Flags(kInternal);
    r.Field("m_AnimatorClipInfo", &AnimationEvent::m_AnimatorClipInfo).Flags(kInternal);
}

TARVIK_REGISTER(ZorvaEngine::AnimationStateEnumerator, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "AnimationStateEnumerator")
{
    using ZorvaEngine::AnimationStateEnumerator;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // Declares the interface whose three operations are the methods published below, so that a
    // caller holding only an IEnumerator can drive the walk.
    r.Implements<Tarvik::IEnumerator>();
    r.Field("m_Outer", &AnimationStateEnumerator::m_Outer).Flags(kPrivate);
    r.Field("m_CurrentIndex", &AnimationStateEnumerator::m_CurrentIndex).Flags(kPrivate);
    r.Method("get_Current", &AnimationStateEnumerator::get_Current);
    r.Method("MoveNext", &AnimationStateEnumerator::MoveNext);
    r.Method("Reset", &AnimationStateEnumerator::Reset);
}

TARVIK_REGISTER(ZorvaEngine::AnimationState, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationState")
{
    r.Method("get_clip", &ZorvaEngine::AnimationState::get_clip);
}
