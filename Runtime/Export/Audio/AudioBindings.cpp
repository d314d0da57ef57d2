#include "Runtime/Export/Audio/AudioBindings.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

float AudioSource_CUSTOM_get_volume(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, float>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                      { return source.GetVolume(); });
}

void AudioSource_CUSTOM_set_volume(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<AudioSource>(self,
                                        [&](AudioSource& source, ScriptingExceptionPtr&) { source.SetVolume(value); });
}

float AudioSource_CUSTOM_GetPitch(ScriptingObjectPtr source)
{
    return RunCheckedInternalCall<AudioSource, float>(source, [](AudioSource& s, ScriptingExceptionPtr&)
                                                      { return s.GetPitch(); });
}

void AudioSource_CUSTOM_SetPitch(ScriptingObjectPtr source, float value)
{
    RunCheckedInternalCall<AudioSource>(source,
                                        [&](AudioSource& s, ScriptingExceptionPtr&)
                                        {
                                            if (!std::isfinite(value))
                                            {
                                                WarningString("Attempt to set pitch to infinite value from "
                                                              "script ignored!");
                                                return;
                                            }
                                            s.SetPitch(value);
                                        });
}

bool AudioSource_CUSTOM_get_mute(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, bool>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                     { return source.GetMute(); });
}

void AudioSource_CUSTOM_set_mute(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<AudioSource>(self,
                                        [&](AudioSource& source, ScriptingExceptionPtr&) { source.SetMute(value); });
}

bool AudioSource_CUSTOM_get_loop(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, bool>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                     { return source.GetLoop(); });
}

void AudioSource_CUSTOM_set_loop(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<AudioSource>(self,
                                        [&](AudioSource& source, ScriptingExceptionPtr&) { source.SetLoop(value); });
}

ScriptingObjectPtr AudioSource_CUSTOM_get_clip(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, ScriptingObjectPtr>(
        self, [](AudioSource& source, ScriptingExceptionPtr&)
        { return GetScriptingWrapperForInstanceID(PPtr<AudioClip>(source.GetAudioClip()).GetInstanceID()); });
}

void AudioSource_CUSTOM_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    RunCheckedInternalCall<AudioSource>(
        self,
        [&](AudioSource& source, ScriptingExceptionPtr&) {
            source.SetAudioClip(PPtr<AudioClip>::FromInstanceID(GetInstanceIDFromScriptingWrapper(clip)).Dereference());
        });
}

bool AudioSource_CUSTOM_get_isPlaying(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, bool>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                     { return source.IsPlaying(); });
}

void AudioSource_CUSTOM_PlayHelper(ScriptingObjectPtr source, uint64_t delay)
{
    RunCheckedInternalCall<AudioSource>(source,
                                        [&](AudioSource& s, ScriptingExceptionPtr&)
                                        {
                                            if (delay != 0)
                                                WarningString("Delayed playback via the optional argument of Play "
                                                              "is deprecated. Use PlayDelayed instead!");
                                            s.Play(delay != 0 ? -double(delay) / 44100.0 : 0.0);
                                        });
}

void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self, bool stopOneShots)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.Stop(stopOneShots); });
}

void AudioSource_CUSTOM_PlayOneShotHelper(ScriptingObjectPtr source, ScriptingObjectPtr clip, float volumeScale)
{
    RunCheckedInternalCall<AudioSource>(
        source,
        [&](AudioSource& s, ScriptingExceptionPtr&)
        {
            AudioClip* native =
                PPtr<AudioClip>::FromInstanceID(GetInstanceIDFromScriptingWrapper(clip)).Dereference();
            if (native != nullptr)
                s.PlayOneShot(*native, volumeScale);
        });
}

float AudioClip_CUSTOM_get_length(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioClip, float>(self, [](AudioClip& clip, ScriptingExceptionPtr&)
                                                    { return clip.GetLength(); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, get_volume)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_volume)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, GetPitch)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, SetPitch)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, get_mute)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_mute)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, get_loop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_loop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, get_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_clip)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, get_isPlaying)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, PlayHelper)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, Stop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, PlayOneShotHelper)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioClip, get_length)
