/*
 * Connects script audio sources, clips, mixers and sample providers to their native objects. Calls
 * made on a source, clip or mixer go through RunCheckedInternalCall, which resolves the script
 * object and hands the lambda a native reference. Sample providers are found by number instead.
 * Most bindings forward a value unchanged, so limits on it belong to the native class; pitch,
 * delayed play and one-shot play add handling of their own. No state is kept here between calls.
 */
#include "Runtime/Export/Audio/AudioBindings.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// The warnings are the audio module's, wherever its bindings are compiled.
const char* const kBindingsSource = "Modules/Audio/Public/ScriptBindings/Audio.bindings";

// Passes the source's instance ID with the text, which ties the warning to the object concerned.
// Logging is all it does: the caller decides whether the operation still goes ahead.
void WarnFromBindings(const char* message, int line, const AudioSource& source)
{
    DebugStringToFile(message, kBindingsSource, line, kLogModeScriptingWarning, source.GetInstanceID());
}
} // namespace

// The pattern for the getters below: the first template argument is the native type to resolve,
// the second the type returned to script. The lambda captures nothing, as it needs only the
// resolved source.
float AudioSource_CUSTOM_get_volume(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, float>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                      { return source.GetVolume(); });
}

// The pattern for the setters: no return type is named, and the lambda captures the value by
// reference. It must therefore run before this function returns and cannot be stored for later.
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
                                            // Infinity of either sign and NaN are refused with a
                                            // warning, and the pitch keeps its earlier value.
                                            // Every finite number, including zero and negatives
                                            // such as -1, goes on to SetPitch unchanged. The tests
                                            // are separate because each case has its own message,
                                            // and NaN would not be caught by isinf.
                                            if (std::isinf(value))
                                                WarnFromBindings("Attempt to set pitch to infinite value from "
                                                                 "script ignored!",
                                                                 __LINE__, s);
                                            else if (std::isnan(value))
                                                WarnFromBindings("Attempt to set pitch to NaN value from script "
                                                                 "ignored!",
                                                                 __LINE__, s);
                                            else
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
    // The clip is turned into an instance ID and the wrapper is looked up by that ID, so script
    // receives the object that stands for the clip and not a raw pointer.
    return RunCheckedInternalCall<AudioSource, ScriptingObjectPtr>(
        self, [](AudioSource& source, ScriptingExceptionPtr&)
        { return GetScriptingWrapperForInstanceID(PPtr<AudioClip>(source.GetAudioClip()).GetInstanceID()); });
}

void AudioSource_CUSTOM_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    RunCheckedInternalCall<AudioSource>(
        self,
        [&](AudioSource& source, ScriptingExceptionPtr&) {
            // The reverse of get_clip: script wrapper to instance ID, then to the native clip. The
            // clip does not go through CheckedPeer as it does in PlayOneShotHelper, so this lambda
            // raises nothing on its account, and whatever Dereference yields is handed to
            // SetAudioClip.
            source.SetAudioClip(PPtr<AudioClip>::FromInstanceID(GetInstanceIDFromScriptingWrapper(clip)).Dereference());
        });
}

bool AudioSource_CUSTOM_get_isPlaying(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioSource, bool>(self, [](AudioSource& source, ScriptingExceptionPtr&)
                                                     { return source.IsPlaying(); });
}

// The delay is a count of samples at a fixed 44100 per second, whatever the clip's own rate. A
// delay of 22050 becomes -0.5 and 44100 becomes -1.0, that is half a second and one second from
// now.
void AudioSource_CUSTOM_PlayHelper(ScriptingObjectPtr source, uint64_t delay)
{
    RunCheckedInternalCall<AudioSource>(source,
                                        [&](AudioSource& s, ScriptingExceptionPtr&)
                                        {
                                            // The warning does not stop playback; the delayed
                                            // start below is still carried out. A delay of 0 skips
                                            // the warning and gives negative zero, which compares
                                            // equal to zero and so does not count as a negative
                                            // start time.
                                            if (delay != 0)
                                                WarnFromBindings("Delayed playback via the optional argument of "
                                                                 "Play is deprecated. Use PlayDelayed instead!",
                                                                 __LINE__, s);
                                            // A negative start time is a delay from now.
                                            s.Play(double(delay) * (-1.0 / 44100.0));
                                        });
}

// The flag is passed on as given, leaving it to AudioSource whether sounds started through
// PlayOneShotHelper end too.
void AudioSource_CUSTOM_Stop(ScriptingObjectPtr self, bool stopOneShots)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.Stop(stopOneShots); });
}

// Two script objects have to be resolved here. The helper checks the source, and the lambda checks
// the clip itself with the same exception reference.
void AudioSource_CUSTOM_PlayOneShotHelper(ScriptingObjectPtr source, ScriptingObjectPtr clip, float volumeScale)
{
    RunCheckedInternalCall<AudioSource>(
        source,
        [&](AudioSource& s, ScriptingExceptionPtr& exception)
        {
            ScriptingReferenceSlot clipSlot(clip);
            // A null result skips playback, and the exception reference is what carries the reason
            // back. The native clip is passed by reference, so PlayOneShot relies on this test for
            // a real object. The volume scale is not checked or limited here.
            if (AudioClip* native = CheckedPeer<AudioClip>(clipSlot, exception))
                s.PlayOneShot(*native, volumeScale);
        });
}

// This setter and the five after it forward their value as it is. None has the infinity and NaN
// test that SetPitch has, so a range for blend, reverb mix or doppler level has to be kept in
// AudioSource.
void AudioSource_CUSTOM_set_spatialBlend(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetSpatialBlend(value); });
}

void AudioSource_CUSTOM_set_reverbZoneMix(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetReverbZoneMix(value); });
}

// The three bypass settings are independent: setting one leaves the calls for the other two to
// script.
void AudioSource_CUSTOM_set_bypassEffects(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetBypassEffects(value); });
}

void AudioSource_CUSTOM_set_bypassListenerEffects(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetBypassListenerEffects(value); });
}

void AudioSource_CUSTOM_set_bypassReverbZones(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetBypassReverbZones(value); });
}

void AudioSource_CUSTOM_set_dopplerLevel(ScriptingObjectPtr self, float value)
{
    RunCheckedInternalCall<AudioSource>(self, [&](AudioSource& source, ScriptingExceptionPtr&)
                                        { source.SetDopplerLevel(value); });
}

// Resolves an AudioClip where the functions above resolve an AudioSource; the template argument
// decides which native type the script object must have.
float AudioClip_CUSTOM_get_length(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<AudioClip, float>(self, [](AudioClip& clip, ScriptingExceptionPtr&)
                                                    { return clip.GetLength(); });
}

bool AudioMixer_CUSTOM_SetFloat(ScriptingObjectPtr self, ScriptingStringPtr name_, float value)
{
    return RunCheckedInternalCall<AudioMixer, bool>(self,
                                                    [&](AudioMixer& mixer, ScriptingExceptionPtr&)
                                                    {
                                                        // Converted inside the lambda, so the text is only
                                                        // made once the mixer has been resolved. It is
                                                        // destroyed when the lambda ends, which means the
                                                        // mixer may use the character pointer during the
                                                        // call but must not keep it.
                                                        ScriptingStringArgument name(name_);
                                                        // The mixer's own result goes back to script, so a
                                                        // refused name shows as a returned value and not as
                                                        // an exception from this lambda.
                                                        return mixer.SetFloat(name.ToUtf8().c_str(), value);
                                                    });
}

// The value pointer comes from the caller and is passed straight to the mixer. Nothing is written
// to it here, so when the result is false it holds whatever GetFloat left there; callers should
// test the result first.
bool AudioMixer_CUSTOM_GetFloat(ScriptingObjectPtr self, ScriptingStringPtr name_, float* value)
{
    return RunCheckedInternalCall<AudioMixer, bool>(self,
                                                    [&](AudioMixer& mixer, ScriptingExceptionPtr&)
                                                    {
                                                        ScriptingStringArgument name(name_);
                                                        return mixer.GetFloat(name.ToUtf8().c_str(), value);
                                                    });
}

// Takes a number and no script object, so there is no peer to resolve and no exception to raise,
// and the call is made directly without the frame helper.
void AudioSampleProvider_CUSTOM_InternalRemove(uint32_t providerId)
{
    AudioSampleProvider::Remove(providerId);
}

// Links a provider to the script object that stands for it. It uses the unchecked helper because
// the object is only stored and need not have a native side.
void AudioSampleProvider_CUSTOM_InternalSetScriptingPtr(uint32_t providerId, ScriptingObjectPtr object)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingReferenceSlot peer(object);
            AudioSampleProvider::Ref provider;
            // Acquire can fail, for instance for an ID already given to InternalRemove, and the
            // call then does nothing and reports nothing. The reference is declared outside the
            // condition and lasts until the lambda ends, so it covers the whole SetScriptingObject
            // call. The object is not tested, so a null is passed on too.
            if (AudioSampleProvider::Acquire(providerId, provider))
                provider->SetScriptingObject(peer.Get());
        });
}

// AudioSource and AudioClip use the short form, which takes only class and method. The mixer and
// the sample provider live in deeper script namespaces, so their four entries spell out the
// registration function, the signature type, the full script name and the native function. That
// name has the form Namespace.Class::Method and must match the script declaration exactly, or the
// call will not be found.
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
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_spatialBlend)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_reverbZoneMix)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_bypassEffects)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_bypassListenerEffects)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_bypassReverbZones)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(AudioSource, set_dopplerLevel)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Audio_AudioMixer_SetFloat, AudioMixer_SetFloat_Function,
                                  "ZorvaEngine.Audio.AudioMixer::SetFloat", AudioMixer_CUSTOM_SetFloat)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Audio_AudioMixer_GetFloat, AudioMixer_GetFloat_Function,
                                  "ZorvaEngine.Audio.AudioMixer::GetFloat", AudioMixer_CUSTOM_GetFloat)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalRemove,
                                  AudioSampleProvider_InternalRemove_Function,
                                  "ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalRemove",
                                  AudioSampleProvider_CUSTOM_InternalRemove)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_Audio_AudioSampleProvider_InternalSetScriptingPtr,
                                  AudioSampleProvider_InternalSetScriptingPtr_Function,
                                  "ZorvaEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr",
                                  AudioSampleProvider_CUSTOM_InternalSetScriptingPtr)
