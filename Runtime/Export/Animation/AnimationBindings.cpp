#include "Runtime/Export/Animation/AnimationBindings.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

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

namespace
{
namespace animatorbindings
{
// The text of a failed write, or empty. It is not logged: the UI's transitions fire triggers on every press,
// and names missing from a controller are routine there.
core::string FailedWriteText(int32_t code, const core::string& name)
{
    if (code & 2)
        return Format("Parameter type '%s' does not match.", name.c_str());
    if (code & 4)
        return Format("Parameter '%s' does not exist.", name.c_str());
    if (code & 16)
        return Format("Parameter '%s' is controlled by a curve.", name.c_str());
    return core::string();
}

// Setters fail silently: the code is the Animator's only answer, and scripts are not told.
template <class Setter> void SetByName(ScriptingObjectPtr self, ScriptingStringPtr name_, Setter setter)
{
    RunCheckedInternalCall<Animator>(self,
                                     [&](Animator& animator, ScriptingExceptionPtr&)
                                     {
                                         ScriptingStringArgument name(name_);
                                         const core::string& text = name.ToUtf8();
                                         const int32_t code = setter(
                                             animator, Animator::StringToHash(std::string_view(text.c_str(), text.size())));
                                         (void)FailedWriteText(code, text);
                                     });
}
} // namespace animatorbindings
} // namespace

void Animator_CUSTOM_SetFloatString(ScriptingObjectPtr self, ScriptingStringPtr name, float value)
{
    animatorbindings::SetByName(self, name, [&](Animator& animator, int32_t id) { return animator.SetFloat(id, value); });
}

void Animator_CUSTOM_SetBoolString(ScriptingObjectPtr self, ScriptingStringPtr name, bool value)
{
    animatorbindings::SetByName(self, name, [&](Animator& animator, int32_t id) { return animator.SetBool(id, value); });
}

void Animator_CUSTOM_SetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    animatorbindings::SetByName(self, name, [](Animator& animator, int32_t id) { return animator.SetTrigger(id); });
}

void Animator_CUSTOM_ResetTriggerString(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    animatorbindings::SetByName(self, name, [](Animator& animator, int32_t id) { return animator.ResetTrigger(id); });
}

int32_t Animator_CUSTOM_get_layerCount(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animator, int32_t>(self, [](Animator& animator, ScriptingExceptionPtr&)
                                                     { return int32_t(animator.GetLayerCount()); });
}

float Animator_CUSTOM_GetLayerWeight(ScriptingObjectPtr self, int32_t layer)
{
    return RunCheckedInternalCall<Animator, float>(self, [&](Animator& animator, ScriptingExceptionPtr&)
                                                   { return animator.GetLayerWeight(layer); });
}

void Animator_CUSTOM_GetAnimatorStateInfo(ScriptingObjectPtr self, int32_t layer, int32_t which, AnimatorStateInfo* info)
{
    RunCheckedInternalCall<Animator>(self, [&](Animator& animator, ScriptingExceptionPtr&)
                                     {
                                         AnimatorStateInfo found;
                                         if (info != nullptr && animator.GetAnimatorStateInfo(layer, which, found))
                                             *info = found;
                                     });
}

int32_t Animator_CUSTOM_GetAnimatorClipInfoCount(ScriptingObjectPtr self, int32_t layer, bool current)
{
    return RunCheckedInternalCall<Animator, int32_t>(self, [&](Animator& animator, ScriptingExceptionPtr&)
                                                     { return int32_t(animator.GetAnimatorClipInfoCount(layer, current)); });
}

void Animator_CUSTOM_GetAnimatorClipInfoInternal(ScriptingObjectPtr self, int32_t layer, bool current,
                                                 ScriptingObjectPtr list_)
{
    RunCheckedInternalCall<Animator>(
        self,
        [&](Animator& animator, ScriptingExceptionPtr&)
        {
            ScriptingReferenceSlot list(list_);
            if (list.IsNull())
                return;
            dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
            animator.GetAnimatorClipInfo(layer, current, clips);
            WriteScriptingList(list.Get(),
                               AnimationModuleScriptClass(AnimationScriptingClasses::kPlace_animatorClipInfo),
                               clips.data(), int32_t(clips.size()));
        });
}

bool Animator_CUSTOM_get_hasBoundPlayables(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Animator, bool>(self, [](Animator& animator, ScriptingExceptionPtr&)
                                                  { return animator.HasBoundPlayables(); });
}

ScriptingArrayPtr Animator_CUSTOM_InternalGetBehaviours(ScriptingObjectPtr self, ScriptingObjectPtr type_)
{
    return RunCheckedInternalCall<Animator, ScriptingArrayPtr>(
        self,
        [&](Animator& animator, ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            ScriptingReferenceSlot type(type_);
            if (type.IsNull())
            {
                exception = CreateArgumentNullException("type");
                return nullptr;
            }
            ScriptingClassPtr klass = ScriptingClassFromSystemType(type.Get());
            const dynamic_array<int32_t> found =
                klass != nullptr ? animator.CollectBehaviours(klass) : dynamic_array<int32_t>(kMemTempAlloc);
            ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), int64_t(found.size()));
            for (size_t i = 0; array != nullptr && i < found.size(); ++i)
                ScriptingObjectRef::Store(
                    static_cast<ScriptingObjectPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingObjectPtr), i)),
                    GetScriptingWrapperForInstanceID(found[i]));
            return array;
        });
}

ScriptingObjectPtr AnimatorClipInfo_CUSTOM_InstanceIDToAnimationClipPPtr(int32_t instanceID)
{
    return RunInternalCall([&](ScriptingExceptionPtr&) -> ScriptingObjectPtr
                           {
                               AnimationClip* clip = PPtr<AnimationClip>::FromInstanceID(instanceID);
                               return clip != nullptr ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
                           });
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
                exception = CreateZorvaException("Animation State out of bounds!");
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
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetFloatString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetBoolString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, SetTriggerString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, ResetTriggerString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, get_layerCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetLayerWeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetAnimatorStateInfo)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetAnimatorClipInfoCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, GetAnimatorClipInfoInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, get_hasBoundPlayables)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Animator, InternalGetBehaviours)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AnimatorClipInfo, InstanceIDToAnimationClipPPtr)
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
