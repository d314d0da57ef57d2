#pragma once
// Native ends of the internal calls of ZorvaEngine.Animator and ZorvaEngine.Animation: parameter names hash
// as the animator does, parameters are written and read by hash, and the legacy player answers that it has
// no clip and is not playing. A missing or destroyed component raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef int32_t Animator_StringToHash_Function(ScriptingStringPtr name);
typedef void Animator_SetBoolID_Function(ScriptingObjectPtr self, int32_t id, bool value);
typedef bool Animator_GetBoolID_Function(ScriptingObjectPtr self, int32_t id);
typedef void Animator_SetTriggerID_Function(ScriptingObjectPtr self, int32_t id);
typedef void Animator_ResetTriggerID_Function(ScriptingObjectPtr self, int32_t id);
typedef bool Animator_GetTriggerID_Function(ScriptingObjectPtr self, int32_t id);
typedef bool Animation_get_isPlaying_Function(ScriptingObjectPtr self);

void Register_ZorvaEngine_Animator_StringToHash();
void Register_ZorvaEngine_Animator_SetBoolID();
void Register_ZorvaEngine_Animator_GetBoolID();
void Register_ZorvaEngine_Animator_SetTriggerID();
void Register_ZorvaEngine_Animator_ResetTriggerID();
void Register_ZorvaEngine_Animator_GetTriggerID();
void Register_ZorvaEngine_Animation_get_isPlaying();
