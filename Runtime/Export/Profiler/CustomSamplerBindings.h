#pragma once
// Native end of "ZorvaEngine.Profiling.CustomSampler::CreateInternal": this player has no profiler
// samplers, so every name gives the null sampler; a null name raises System.ArgumentNullException ("name").

#include "Runtime/Scripting/ScriptingTypes.h"

typedef void* CustomSampler_CreateInternal_Function(ScriptingStringPtr name);

CustomSampler_CreateInternal_Function CustomSampler_CUSTOM_CreateInternal;

void Register_ZorvaEngine_Profiling_CustomSampler_CreateInternal();
