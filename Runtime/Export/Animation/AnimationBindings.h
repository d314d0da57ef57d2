#pragma once
// Native ends of the internal calls of ZorvaEngine.Animator, ZorvaEngine.Animation, ZorvaEngine.AnimationState
// and ZorvaEngine.AnimationClip: parameter names hash as the animator does, parameters are set by name and the
// animator's layers, states, clips and behaviours answered, the legacy player gets and sets its default clip, plays it or a state by name, stops, answers its states by
// name and index and counts its states and clips, a
// state its clip, a clip its length, and a script's new clip its engine object. A missing or destroyed component, state or clip raises
// System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct AnimatorStateInfo;

typedef int32_t Animator_StringToHash_Function(ScriptingStringPtr name);
// Parameters set by name in every controller playable of the Animator; failures are silent.
typedef void Animator_SetFloatString_Function(ScriptingObjectPtr self, ScriptingStringPtr name, float value);
typedef void Animator_SetBoolString_Function(ScriptingObjectPtr self, ScriptingStringPtr name, bool value);
typedef void Animator_SetTriggerString_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
typedef void Animator_ResetTriggerString_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
typedef int32_t Animator_get_layerCount_Function(ScriptingObjectPtr self);
// -1 without a controller playable.
typedef float Animator_GetLayerWeight_Function(ScriptingObjectPtr self, int32_t layer);
// The record is left as it was when there is no such state.
typedef void Animator_GetAnimatorStateInfo_Function(ScriptingObjectPtr self, int32_t layer, int32_t which,
                                                    AnimatorStateInfo* info);
typedef int32_t Animator_GetAnimatorClipInfoCount_Function(ScriptingObjectPtr self, int32_t layer, bool current);
// Fills the script list in place: its array grows only when too short; size and version change.
typedef void Animator_GetAnimatorClipInfoInternal_Function(ScriptingObjectPtr self, int32_t layer, bool current,
                                                           ScriptingObjectPtr list);
typedef bool Animator_get_hasBoundPlayables_Function(ScriptingObjectPtr self);
// A null type raises System.ArgumentNullException naming "type".
typedef ScriptingArrayPtr Animator_InternalGetBehaviours_Function(ScriptingObjectPtr self, ScriptingObjectPtr type);
// The clip, or null.
typedef ScriptingObjectPtr AnimatorClipInfo_InstanceIDToAnimationClipPPtr_Function(int32_t instanceID);
typedef ScriptingObjectPtr Animation_get_clip_Function(ScriptingObjectPtr self);
typedef void Animation_set_clip_Function(ScriptingObjectPtr self, ScriptingObjectPtr clip);
typedef bool Animation_get_isPlaying_Function(ScriptingObjectPtr self);
typedef void Animation_INTERNAL_CALL_Stop_Function(ScriptingObjectPtr self);
typedef bool Animation_PlayDefaultAnimation_Function(ScriptingObjectPtr self, int32_t mode);
typedef ScriptingObjectPtr Animation_GetState_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
// Mode 1 queues the state behind its layer; a missing name logs and plays nothing. Always true.
typedef bool Animation_Play_Function(ScriptingObjectPtr self, ScriptingStringPtr name, int32_t mode);
// An index outside the states raises "Animation State out of bounds!".
typedef ScriptingObjectPtr Animation_GetStateAtIndex_Function(ScriptingObjectPtr self, int32_t index);
typedef int32_t Animation_GetStateCount_Function(ScriptingObjectPtr self);
// The number of attached clips, with or without a state.
typedef int32_t Animation_GetClipCount_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr AnimationState_get_clip_Function(ScriptingObjectPtr self);
Animation_Play_Function Animation_CUSTOM_Play;
Animation_GetStateAtIndex_Function Animation_CUSTOM_GetStateAtIndex;
Animation_GetStateCount_Function Animation_CUSTOM_GetStateCount;
Animation_GetClipCount_Function Animation_CUSTOM_GetClipCount;
typedef float AnimationClip_get_length_Function(ScriptingObjectPtr self);
// Makes a reset clip after its load step for the new script object, as the object's wrapper.
typedef void AnimationClip_Internal_CreateAnimationClip_Function(ScriptingObjectPtr self);
AnimationClip_Internal_CreateAnimationClip_Function AnimationClip_CUSTOM_Internal_CreateAnimationClip;

void Register_ZorvaEngine_Animator_StringToHash();
void Register_ZorvaEngine_Animator_SetFloatString();
void Register_ZorvaEngine_Animator_SetBoolString();
void Register_ZorvaEngine_Animator_SetTriggerString();
void Register_ZorvaEngine_Animator_ResetTriggerString();
void Register_ZorvaEngine_Animator_get_layerCount();
void Register_ZorvaEngine_Animator_GetLayerWeight();
void Register_ZorvaEngine_Animator_GetAnimatorStateInfo();
void Register_ZorvaEngine_Animator_GetAnimatorClipInfoCount();
void Register_ZorvaEngine_Animator_GetAnimatorClipInfoInternal();
void Register_ZorvaEngine_Animator_get_hasBoundPlayables();
void Register_ZorvaEngine_Animator_InternalGetBehaviours();
void Register_ZorvaEngine_AnimatorClipInfo_InstanceIDToAnimationClipPPtr();
void Register_ZorvaEngine_Animation_get_clip();
void Register_ZorvaEngine_Animation_set_clip();
void Register_ZorvaEngine_Animation_INTERNAL_CALL_Stop();
void Register_ZorvaEngine_Animation_get_isPlaying();
void Register_ZorvaEngine_Animation_PlayDefaultAnimation();
void Register_ZorvaEngine_Animation_GetState();
void Register_ZorvaEngine_Animation_Play();
void Register_ZorvaEngine_Animation_GetStateAtIndex();
void Register_ZorvaEngine_Animation_GetStateCount();
void Register_ZorvaEngine_Animation_GetClipCount();
void Register_ZorvaEngine_AnimationState_get_clip();
void Register_ZorvaEngine_AnimationClip_get_length();
void Register_ZorvaEngine_AnimationClip_Internal_CreateAnimationClip();
