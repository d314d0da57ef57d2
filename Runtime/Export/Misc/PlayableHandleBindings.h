#pragma once
// Native ends of the internal calls of ZorvaEngine.Playables.PlayableHandle. The script handle is the
// engine's versioned handle (HPlayable) and travels by address. IsValid never raises; GetPlayableType
// raises System.ArgumentException for a handle that is neither valid nor null, and
// System.ArgumentNullException ("The Playable is null.") for the null handle. Each call's function type is
// declared once: the native end is registered under it and the script side calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

struct HPlayable;

typedef bool PlayableHandle_IsValid_Injected_Function(const HPlayable* handle);
typedef ScriptingObjectPtr PlayableHandle_GetPlayableType_Injected_Function(const HPlayable* handle);

PlayableHandle_IsValid_Injected_Function PlayableHandle_CUSTOM_IsValid_Injected;
PlayableHandle_GetPlayableType_Injected_Function PlayableHandle_CUSTOM_GetPlayableType_Injected;

void Register_ZorvaEngine_Playables_PlayableHandle_IsValid_Injected();
void Register_ZorvaEngine_Playables_PlayableHandle_GetPlayableType_Injected();
