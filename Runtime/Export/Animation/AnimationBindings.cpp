#include "Runtime/Export/Animation/AnimationBindings.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"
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

void Animation_CUSTOM_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip_)
{
    RunCheckedInternalCall<Animation>(self,
                                      [&](Animation& animation, ScriptingExceptionPtr&)
                                      {
                                          ScriptingReferenceSlot clip(clip_);
                                          PPtr<AnimationClip> pointer;
                                          pointer.SetInstanceID(GetInstanceIDFromScriptingWrapper(clip.Get()));
                                          animation.SetClip(pointer);
                                      });
}

void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self)
{
    RunCheckedInternalCall<Animation>(self, [](Animation& animation, ScriptingExceptionPtr&) { animation.Stop(); });
}

bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int32_t mode)
{
    return RunCheckedInternalCall<Animation, bool>(self, [&](Animation& animation, ScriptingExceptionPtr&)
                                                   { return animation.PlayDefaultAnimation(mode); });
}

namespace
{
ScriptingObjectPtr StateWrapper(AnimationState& state)
{
    static ScriptingClassPtr stateClass = ScriptingClassFromName(
        ScriptingImageFromFileName("ZorvaEngine.AnimationModule.dll"), "ZorvaEngine", "AnimationState");
    return GetOrCreateTrackedReferenceWrapper(&state.GetScriptHandle(), stateClass);
}
} // namespace

ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptingObjectPtr self, ScriptingStringPtr name_)
{
    return RunCheckedInternalCall<Animation, ScriptingObjectPtr>(
        self,
        [&](Animation& animation, ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            ScriptingStringArgument name(name_);
            AnimationState* state = animation.GetState(name.ToUtf8());
            return state != nullptr ? StateWrapper(*state) : nullptr;
        });
}

bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name_, int32_t mode)
{
    return RunCheckedInternalCall<Animation, bool>(self,
                                                   [&](Animation& animation, ScriptingExceptionPtr&)
                                                   {
                                                       ScriptingStringArgument name(name_);
                                                       return animation.Play(name.ToUtf8(), mode);
                                                   });
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int32_t index)
{
    return RunCheckedInternalCall<Animation, ScriptingObjectPtr>(
        self,
        [&](Animation& animation, ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            AnimationState* state = animation.GetStateAtIndex(index);
            if (state == nullptr)
            {
                exception = CreateIndexOutOfRangeException("Animation State out of bounds!");
                return nullptr;
            }
            return StateWrapper(*state);
        });
}

int32_t Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animation, int32_t>(self, [](Animation& animation, ScriptingExceptionPtr&)
                                                      { return animation.GetStateCount(); });
}

int32_t Animation_CUSTOM_GetClipCount(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animation, int32_t>(self, [](Animation& animation, ScriptingExceptionPtr&)
                                                      { return animation.GetClipCount(); });
}

ScriptingObjectPtr AnimationState_CUSTOM_get_clip(ScriptingObjectPtr self_)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> ScriptingObjectPtr
        {
            ScriptingReferenceSlot self(self_);
            void* handle = self.IsNull() ? nullptr : ScriptingObjectGetCachedPtr(self.Get());
            if (handle == nullptr)
            {
                exception = CreateNullReferenceExceptionWithMessage("GetRef");
                return nullptr;
            }
            AnimationClip* clip = AnimationState::FromScriptHandle(handle)->GetClip();
            return GetScriptingWrapperForInstanceID(PPtr<AnimationClip>(clip).GetInstanceID());
        });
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

void AnimationClip_CUSTOM_Internal_CreateAnimationClip(ScriptingObjectPtr self_)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingReferenceSlot self(self_);
            AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(
                TypeOf<AnimationClip>(), TypeOf<AnimationClip>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            if (clip == nullptr)
                return;
            clip->Reset();
            AttachScriptingWrapper(self.Get(), clip);
            clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, StringToHash)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetBoolID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetBoolID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, ResetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetTriggerID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, get_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, set_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, INTERNAL_CALL_Stop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, get_isPlaying)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, PlayDefaultAnimation)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, GetState)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, Play)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, GetStateAtIndex)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, GetStateCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animation, GetClipCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationState, get_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationClip, get_length)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimationClip, Internal_CreateAnimationClip)
