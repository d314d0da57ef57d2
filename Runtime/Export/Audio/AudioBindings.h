#pragma once
// Native ends of the internal calls of ZorvaEngine.AudioSource and ZorvaEngine.AudioClip. A missing or
// destroyed source or clip raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef float AudioSource_get_volume_Function(ScriptingObjectPtr self);
typedef void AudioSource_set_volume_Function(ScriptingObjectPtr self, float value);
typedef float AudioSource_GetPitch_Function(ScriptingObjectPtr source);
typedef void AudioSource_SetPitch_Function(ScriptingObjectPtr source, float value);
typedef bool AudioSource_get_mute_Function(ScriptingObjectPtr self);
typedef void AudioSource_set_mute_Function(ScriptingObjectPtr self, bool value);
typedef bool AudioSource_get_loop_Function(ScriptingObjectPtr self);
typedef void AudioSource_set_loop_Function(ScriptingObjectPtr self, bool value);
typedef ScriptingObjectPtr AudioSource_get_clip_Function(ScriptingObjectPtr self);
typedef void AudioSource_set_clip_Function(ScriptingObjectPtr self, ScriptingObjectPtr clip);
typedef bool AudioSource_get_isPlaying_Function(ScriptingObjectPtr self);
typedef void AudioSource_PlayHelper_Function(ScriptingObjectPtr source, uint64_t delay);
typedef void AudioSource_Stop_Function(ScriptingObjectPtr self, bool stopOneShots);
typedef float AudioClip_get_length_Function(ScriptingObjectPtr self);

void Register_ZorvaEngine_AudioSource_get_volume();
void Register_ZorvaEngine_AudioSource_set_volume();
void Register_ZorvaEngine_AudioSource_GetPitch();
void Register_ZorvaEngine_AudioSource_SetPitch();
void Register_ZorvaEngine_AudioSource_get_mute();
void Register_ZorvaEngine_AudioSource_set_mute();
void Register_ZorvaEngine_AudioSource_get_loop();
void Register_ZorvaEngine_AudioSource_set_loop();
void Register_ZorvaEngine_AudioSource_get_clip();
void Register_ZorvaEngine_AudioSource_set_clip();
void Register_ZorvaEngine_AudioSource_get_isPlaying();
void Register_ZorvaEngine_AudioSource_PlayHelper();
void Register_ZorvaEngine_AudioSource_Stop();
void Register_ZorvaEngine_AudioClip_get_length();
