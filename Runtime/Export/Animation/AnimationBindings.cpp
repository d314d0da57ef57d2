#include "Runtime/Export/Animation/AnimationBindings.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

int32_t Animator_CUSTOM_StringToHash(ScriptingStringPtr name_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&) -> int32_t
        {
            ScriptingStringArgument name(name_);
            const core::string& text = name.ToUtf8();
            return Animator::StringToHash(std::string_view(text.c_str(), text.size()));
        });
}

void Animator_CUSTOM_SetBoolID(ScriptingObjectPtr self, int32_t id, bool value)
{
    RunCheckedInternalCall<Animator>(self,
                                     [&](Animator& animator, ScriptingExceptionPtr&) { animator.SetBool(id, value); });
}

bool Animator_CUSTOM_GetBoolID(ScriptingObjectPtr self, int32_t id)
{
    return RunCheckedInternalCall<Animator, bool>(self, [&](Animator& animator, ScriptingExceptionPtr&)
                                                  { return animator.GetBool(id); });
}

void Animator_CUSTOM_SetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    RunCheckedInternalCall<Animator>(self,
                                     [&](Animator& animator, ScriptingExceptionPtr&) { animator.SetTrigger(id); });
}

void Animator_CUSTOM_ResetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    RunCheckedInternalCall<Animator>(self,
                                     [&](Animator& animator, ScriptingExceptionPtr&) { animator.ResetTrigger(id); });
}

bool Animator_CUSTOM_GetTriggerID(ScriptingObjectPtr self, int32_t id)
{
    return RunCheckedInternalCall<Animator, bool>(self, [&](Animator& animator, ScriptingExceptionPtr&)
                                                  { return animator.GetTrigger(id); });
}

ScriptingObjectPtr Animation_CUSTOM_get_clip(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animation, ScriptingObjectPtr>(
        self, [](Animation& animation, ScriptingExceptionPtr&)
        { return GetScriptingWrapperForInstanceID(PPtr<AnimationClip>(animation.GetClip()).GetInstanceID()); });
}

bool Animation_CUSTOM_get_isPlaying(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animation, bool>(self, [](Animation& animation, ScriptingExceptionPtr&)
                                                   { return animation.IsPlaying(); });
}

float AnimationClip_CUSTOM_get_length(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AnimationClip, float>(self, [](AnimationClip& clip, ScriptingExceptionPtr&)
                                                        { return clip.GetRangeEnd(); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, StringToHash)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetBoolID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetBoolID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, ResetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, get_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, get_isPlaying)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationClip, get_length)
