#include "ScriptAPI/Animation/Animator.h"

#include "Runtime/Export/Animation/AnimationBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Animator_StringToHash_Function> s_StringToHash("ZorvaEngine.Animator::StringToHash(System.String)");
InternalCall<Animator_SetBoolID_Function> s_SetBoolID("ZorvaEngine.Animator::SetBoolID(System.Int32,System.Boolean)");
InternalCall<Animator_GetBoolID_Function> s_GetBoolID("ZorvaEngine.Animator::GetBoolID(System.Int32)");
InternalCall<Animator_SetTriggerID_Function> s_SetTriggerID("ZorvaEngine.Animator::SetTriggerID(System.Int32)");
InternalCall<Animator_ResetTriggerID_Function> s_ResetTriggerID("ZorvaEngine.Animator::ResetTriggerID(System.Int32)");
InternalCall<Animator_GetTriggerID_Function> s_GetTriggerID("ZorvaEngine.Animator::GetTriggerID(System.Int32)");
InternalCall<Animation_get_clip_Function> s_animation_get_clip("ZorvaEngine.Animation::get_clip()");
InternalCall<Animation_set_clip_Function>
    s_animation_set_clip("ZorvaEngine.Animation::set_clip(ZorvaEngine.AnimationClip)");
InternalCall<Animation_get_isPlaying_Function> s_animation_get_isPlaying("ZorvaEngine.Animation::get_isPlaying()");
InternalCall<Animation_INTERNAL_CALL_Stop_Function>
    s_animation_Stop("ZorvaEngine.Animation::INTERNAL_CALL_Stop(ZorvaEngine.Animation)");
InternalCall<Animation_PlayDefaultAnimation_Function>
    s_animation_PlayDefaultAnimation("ZorvaEngine.Animation::PlayDefaultAnimation(ZorvaEngine.PlayMode)");
InternalCall<Animation_GetState_Function> s_animation_GetState("ZorvaEngine.Animation::GetState(System.String)");
InternalCall<AnimationState_get_clip_Function> s_state_get_clip("ZorvaEngine.AnimationState::get_clip()");
InternalCall<AnimationClip_get_length_Function> s_clip_get_length("ZorvaEngine.AnimationClip::get_length()");
} // namespace

int32_t Animator::StringToHash(Tarvik::String* name)
{
    return s_StringToHash(ToScriptingObject(name));
}

void Animator::SetBoolID(int32_t id, bool value)
{
    s_SetBoolID(ToScriptingObject(this), id, value);
}

bool Animator::GetBoolID(int32_t id)
{
    return s_GetBoolID(ToScriptingObject(this), id);
}

void Animator::SetTriggerID(int32_t id)
{
    s_SetTriggerID(ToScriptingObject(this), id);
}

void Animator::ResetTriggerID(int32_t id)
{
    s_ResetTriggerID(ToScriptingObject(this), id);
}

bool Animator::GetTriggerID(int32_t id)
{
    return s_GetTriggerID(ToScriptingObject(this), id);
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

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    return s_animation_PlayDefaultAnimation(ToScriptingObject(this), mode);
}

AnimationState* Animation::GetState(Tarvik::String* name)
{
    return FromScriptingObject<AnimationState>(s_animation_GetState(ToScriptingObject(this), ToScriptingObject(name)));
}

AnimationClip* AnimationState::get_clip()
{
    return FromScriptingObject<AnimationClip>(s_state_get_clip(ToScriptingObject(this)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::SharedBetweenAnimatorsAttribute, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine",
                "SharedBetweenAnimatorsAttribute")
{
    r.Attribute<Tarvik::AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<Tarvik::AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}

TARVIK_REGISTER(ZorvaEngine::AnimationClip, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationClip")
{
    r.Method("get_length", &ZorvaEngine::AnimationClip::get_length);
}

TARVIK_REGISTER(ZorvaEngine::Animator, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "Animator")
{
    using ZorvaEngine::Animator;
    r.Method("StringToHash", &Animator::StringToHash);
    r.Method("SetBool", static_cast<void (Animator::*)(Tarvik::String*, bool)>(&Animator::SetBool));
    r.Method("GetBool", static_cast<bool (Animator::*)(Tarvik::String*)>(&Animator::GetBool));
    r.Method("SetTrigger", static_cast<void (Animator::*)(Tarvik::String*)>(&Animator::SetTrigger));
    r.Method("ResetTrigger", static_cast<void (Animator::*)(Tarvik::String*)>(&Animator::ResetTrigger));
}

TARVIK_REGISTER(ZorvaEngine::Animation, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "Animation")
{
    using ZorvaEngine::Animation;
    r.Method("get_clip", &Animation::get_clip);
    r.Method("set_clip", &Animation::set_clip);
    r.Method("get_isPlaying", &Animation::get_isPlaying);
    r.Method("Play", static_cast<bool (Animation::*)()>(&Animation::Play));
    r.Method("Stop", &Animation::Stop);
    r.Method("get_Item", &Animation::get_Item);
}

TARVIK_REGISTER(ZorvaEngine::AnimationState, ZorvaEngine::kAnimationModuleImage, "ZorvaEngine", "AnimationState")
{
    r.Method("get_clip", &ZorvaEngine::AnimationState::get_clip);
}
