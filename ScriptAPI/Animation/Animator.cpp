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
InternalCall<Animator_SetBoolString_Function>
    s_SetBoolString("ZorvaEngine.Animator::SetBoolString(System.String,System.Boolean)");
InternalCall<Animator_SetTriggerString_Function> s_SetTriggerString("ZorvaEngine.Animator::SetTriggerString(System.String)");
InternalCall<Animator_ResetTriggerString_Function>
    s_ResetTriggerString("ZorvaEngine.Animator::ResetTriggerString(System.String)");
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
    r.Method("SetBool", &Animator::SetBool);
    r.Method("SetTrigger", &Animator::SetTrigger);
    r.Method("ResetTrigger", &Animator::ResetTrigger);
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
