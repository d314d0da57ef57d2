/*
 * Pairs a function type for each audio internal call, fixing its native signature, with a
 * parameterless function that registers the call. Code that looks a call up by its managed name
 * gets an untyped address back and casts it to one of these types, so a changed signature has to
 * change here, in the definition and on the script side together. Objects and strings cross as
 * scripting pointers, while numbers and flags cross by value.
 */
#pragma once
// Native ends of the audio module's internal calls: ZorvaEngine.AudioSource, ZorvaEngine.AudioClip,
// ZorvaEngine.Audio.AudioMixer and the sample provider's. A missing or destroyed source, clip or mixer raises
// System.NullReferenceException; the sample provider's calls never raise.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// A function type, not a pointer type: users add the star themselves, as in
// AudioSource_get_volume_Function*.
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
// The delay counts samples at 44100 per second whatever the output rate is: 44100 means one
// second, which is 48000 samples on a 48000 Hz output.
typedef void AudioSource_PlayHelper_Function(ScriptingObjectPtr source, uint64_t delay);
typedef void AudioSource_Stop_Function(ScriptingObjectPtr self, bool stopOneShots);
// The clip is needed as well as the source: a null clip raises just as a null source does.
typedef void AudioSource_PlayOneShotHelper_Function(ScriptingObjectPtr source, ScriptingObjectPtr clip,
                                                    float volumeScale);
typedef void AudioSource_set_spatialBlend_Function(ScriptingObjectPtr self, float value);
// The upper limit is 1.1 rather than 1, so a value of 2 is stored as 1.1.
typedef void AudioSource_set_reverbZoneMix_Function(ScriptingObjectPtr self, float value);
typedef void AudioSource_set_bypassEffects_Function(ScriptingObjectPtr self, bool value);
typedef void AudioSource_set_bypassListenerEffects_Function(ScriptingObjectPtr self, bool value);
typedef void AudioSource_set_bypassReverbZones_Function(ScriptingObjectPtr self, bool value);
typedef void AudioSource_set_dopplerLevel_Function(ScriptingObjectPtr self, float value);
typedef float AudioClip_get_length_Function(ScriptingObjectPtr self);
typedef bool AudioMixer_SetFloat_Function(ScriptingObjectPtr self, ScriptingStringPtr name, float value);
// The return value is taken by the success flag, so the number itself comes back through the
// pointer.
typedef bool AudioMixer_GetFloat_Function(ScriptingObjectPtr self, ScriptingStringPtr name, float* value);
// Providers are addressed by number instead of by script object, and a number that matches no
// provider is ignored.
typedef void AudioSampleProvider_InternalRemove_Function(uint32_t providerId);
// Passing a null object unlinks the provider from its script object.
typedef void AudioSampleProvider_InternalSetScriptingPtr_Function(uint32_t providerId, ScriptingObjectPtr object);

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
void Register_ZorvaEngine_AudioSource_PlayOneShotHelper();
void Register_ZorvaEngine_AudioSource_set_spatialBlend();
void Register_ZorvaEngine_AudioSource_set_reverbZoneMix();
void Register_ZorvaEngine_AudioSource_set_bypassEffects();
void Register_ZorvaEngine_AudioSource_set_bypassListenerEffects();
void Register_ZorvaEngine_AudioSource_set_bypassReverbZones();
void Register_ZorvaEngine_AudioSource_set_dopplerLevel();
void Register_ZorvaEngine_AudioClip_get_length();
// The name carries the managed namespace, here ZorvaEngine.Audio, which the matching function type
// above leaves out.
void Register_ZorvaEngine_Audio_AudioMixer_SetFloat();
void Register_ZorvaEngine_Audio_AudioMixer_GetFloat();
void Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalRemove();
void Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalSetScriptingPtr();
