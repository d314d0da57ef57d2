/*
 * Carries script calls on audio sources and clips to the engine, and engine callbacks for
 * script-fed clips back to script handlers. Most methods turn the object into its scripting form
 * and make one internal call, so volume, pitch, clip and play state live in the engine and not
 * here. The exceptions are PlayOneShot, which checks its clip first, and the two PCM callbacks,
 * which run in the other direction and use the handlers stored on the clip. The registrations at
 * the end expose all this by name.
 */
#include "ScriptAPI/Audio/AudioSource.h"

#include "Runtime/Export/Audio/AudioBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// A signature names the declared parameters only: for an instance method such as get_volume() the
// object still goes first in the call. GetPitch, SetPitch, PlayHelper and PlayOneShotHelper list
// their AudioSource as a parameter instead.
InternalCall<AudioClip_get_length_Function> s_clip_get_length("ZorvaEngine.AudioClip::get_length()");
InternalCall<AudioSource_get_volume_Function> s_get_volume("ZorvaEngine.AudioSource::get_volume()");
InternalCall<AudioSource_set_volume_Function> s_set_volume("ZorvaEngine.AudioSource::set_volume(System.Single)");
InternalCall<AudioSource_GetPitch_Function> s_GetPitch("ZorvaEngine.AudioSource::GetPitch(ZorvaEngine.AudioSource)");
InternalCall<AudioSource_SetPitch_Function>
    s_SetPitch("ZorvaEngine.AudioSource::SetPitch(ZorvaEngine.AudioSource,System.Single)");
InternalCall<AudioSource_get_mute_Function> s_get_mute("ZorvaEngine.AudioSource::get_mute()");
InternalCall<AudioSource_set_mute_Function> s_set_mute("ZorvaEngine.AudioSource::set_mute(System.Boolean)");
InternalCall<AudioSource_get_loop_Function> s_get_loop("ZorvaEngine.AudioSource::get_loop()");
InternalCall<AudioSource_set_loop_Function> s_set_loop("ZorvaEngine.AudioSource::set_loop(System.Boolean)");
InternalCall<AudioSource_get_clip_Function> s_get_clip("ZorvaEngine.AudioSource::get_clip()");
InternalCall<AudioSource_set_clip_Function> s_set_clip("ZorvaEngine.AudioSource::set_clip(ZorvaEngine.AudioClip)");
InternalCall<AudioSource_get_isPlaying_Function> s_get_isPlaying("ZorvaEngine.AudioSource::get_isPlaying()");
InternalCall<AudioSource_PlayHelper_Function>
    s_PlayHelper("ZorvaEngine.AudioSource::PlayHelper(ZorvaEngine.AudioSource,System.UInt64)");
InternalCall<AudioSource_Stop_Function> s_Stop("ZorvaEngine.AudioSource::Stop(System.Boolean)");
InternalCall<AudioSource_PlayOneShotHelper_Function> s_PlayOneShotHelper(
    "ZorvaEngine.AudioSource::PlayOneShotHelper(ZorvaEngine.AudioSource,ZorvaEngine.AudioClip,System.Single)");
InternalCall<AudioSource_set_spatialBlend_Function>
    s_set_spatialBlend("ZorvaEngine.AudioSource::set_spatialBlend(System.Single)");
InternalCall<AudioSource_set_reverbZoneMix_Function>
    s_set_reverbZoneMix("ZorvaEngine.AudioSource::set_reverbZoneMix(System.Single)");
InternalCall<AudioSource_set_bypassEffects_Function>
    s_set_bypassEffects("ZorvaEngine.AudioSource::set_bypassEffects(System.Boolean)");
InternalCall<AudioSource_set_bypassListenerEffects_Function>
    s_set_bypassListenerEffects("ZorvaEngine.AudioSource::set_bypassListenerEffects(System.Boolean)");
InternalCall<AudioSource_set_bypassReverbZones_Function>
    s_set_bypassReverbZones("ZorvaEngine.AudioSource::set_bypassReverbZones(System.Boolean)");
InternalCall<AudioSource_set_dopplerLevel_Function>
    s_set_dopplerLevel("ZorvaEngine.AudioSource::set_dopplerLevel(System.Single)");
} // namespace

float AudioClip::get_length()
{
    return s_clip_get_length(ToScriptingObject(this));
}

// The handler fills the engine's array in place, and without a handler the array is left as it
// came. One read covers at most 4,096 floats, so a two-channel sample of 48,000 frames, 96,000
// floats in all, takes at least 24 calls; a handler must therefore remember where its last read
// ended.
void AudioClip::InvokePCMReaderCallback_Internal(Tarvik::Array<float>* data)
{
    if (m_PcmReadHandler != nullptr)
        m_PcmReadHandler->Invoke(data);
}

// Tells the script where the next reads start, so that it can move its own position; a stream
// reports 0 when it begins.
void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PcmSetPositionHandler != nullptr)
        m_PcmSetPositionHandler->Invoke(position);
}

float AudioSource::get_volume()
{
    return s_get_volume(ToScriptingObject(this));
}

// The value goes down unchecked and the source does the clamping, so what is read back can differ:
// after set_volume(1.5f), get_volume gives 1.
void AudioSource::set_volume(float value)
{
    s_set_volume(ToScriptingObject(this), value);
}

float AudioSource::GetPitch(AudioSource* source)
{
    return s_GetPitch(ToScriptingObject(source));
}

// Static, with the source as an argument; the set_pitch accessor passes its own object here. The
// test for a finite value is not made at this level but behind the call.
void AudioSource::SetPitch(AudioSource* source, float value)
{
    s_SetPitch(ToScriptingObject(source), value);
}

bool AudioSource::get_mute()
{
    return s_get_mute(ToScriptingObject(this));
}

void AudioSource::set_mute(bool value)
{
    s_set_mute(ToScriptingObject(this), value);
}

bool AudioSource::get_loop()
{
    return s_get_loop(ToScriptingObject(this));
}

void AudioSource::set_loop(bool value)
{
    s_set_loop(ToScriptingObject(this), value);
}

AudioClip* AudioSource::get_clip()
{
    // The engine returns a plain scripting object, which has to be converted to the script class
    // before a script can use it.
    return FromScriptingObject<AudioClip>(s_get_clip(ToScriptingObject(this)));
}

void AudioSource::set_clip(AudioClip* value)
{
    s_set_clip(ToScriptingObject(this), ToScriptingObject(value));
}

// This setter and the five after it have no getter in the class, so a script cannot read back a
// value that was clamped: a blend of 2 is sent as 2 and ends up as 1.
void AudioSource::set_spatialBlend(float value)
{
    s_set_spatialBlend(ToScriptingObject(this), value);
}

void AudioSource::set_reverbZoneMix(float value)
{
    s_set_reverbZoneMix(ToScriptingObject(this), value);
}

void AudioSource::set_bypassEffects(bool value)
{
    s_set_bypassEffects(ToScriptingObject(this), value);
}

void AudioSource::set_bypassListenerEffects(bool value)
{
    s_set_bypassListenerEffects(ToScriptingObject(this), value);
}

void AudioSource::set_bypassReverbZones(bool value)
{
    s_set_bypassReverbZones(ToScriptingObject(this), value);
}

void AudioSource::set_dopplerLevel(float value)
{
    s_set_dopplerLevel(ToScriptingObject(this), value);
}

bool AudioSource::get_isPlaying()
{
    return s_get_isPlaying(ToScriptingObject(this));
}

void AudioSource::Play()
{
    // The 0 is the delay, the System.UInt64 in PlayHelper's signature.
    s_PlayHelper(ToScriptingObject(this), 0);
}

void AudioSource::Stop()
{
    // Passing true makes the one-shots stop along with the main clip.
    s_Stop(ToScriptingObject(this), true);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    // op_Implicit is also false for a clip whose engine object is destroyed. A plain pointer test
    // would miss that case, since the script wrapper can outlive the engine object.
    if (!Object::op_Implicit(clip))
    {
        Debug::LogWarning(Tarvik::String::New("PlayOneShot was called with a null audio clip."));
        // Leaves before the engine is called, so a missing clip does not raise an exception and
        // sounds already playing go on.
        return;
    }
    s_PlayOneShotHelper(ToScriptingObject(this), ToScriptingObject(clip), volumeScale);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::AudioClip, ZorvaEngine::kAudioModuleImage, "ZorvaEngine", "AudioClip")
{
    using ZorvaEngine::AudioClip;
    // The handler fields are registered as private, so the runtime knows of them although they are
    // public in C++.
    r.Field("m_PcmReadHandler", &AudioClip::m_PcmReadHandler).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_PcmSetPositionHandler", &AudioClip::m_PcmSetPositionHandler).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_length", &AudioClip::get_length);
    // These are the names for the engine's calls into a script-fed clip; renaming one here would
    // cut its callback off.
    r.Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal);
    r.Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal);
}

TARVIK_REGISTER(ZorvaEngine::AudioSource, ZorvaEngine::kAudioModuleImage, "ZorvaEngine", "AudioSource")
{
    using ZorvaEngine::AudioSource;
    r.Method("get_volume", &AudioSource::get_volume);
    r.Method("set_volume", &AudioSource::set_volume);
    // The pitch accessors are defined inline in the header and forward to GetPitch and SetPitch,
    // which are registered as methods of their own at the end of this list.
    r.Method("get_pitch", &AudioSource::get_pitch);
    r.Method("set_pitch", &AudioSource::set_pitch);
    r.Method("get_mute", &AudioSource::get_mute);
    r.Method("set_mute", &AudioSource::set_mute);
    r.Method("get_loop", &AudioSource::get_loop);
    r.Method("set_loop", &AudioSource::set_loop);
    r.Method("get_clip", &AudioSource::get_clip);
    r.Method("set_clip", &AudioSource::set_clip);
    r.Method("set_spatialBlend", &AudioSource::set_spatialBlend);
    r.Method("set_reverbZoneMix", &AudioSource::set_reverbZoneMix);
    r.Method("set_bypassEffects", &AudioSource::set_bypassEffects);
    r.Method("set_bypassListenerEffects", &AudioSource::set_bypassListenerEffects);
    r.Method("set_bypassReverbZones", &AudioSource::set_bypassReverbZones);
    r.Method("set_dopplerLevel", &AudioSource::set_dopplerLevel);
    r.Method("get_isPlaying", &AudioSource::get_isPlaying);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
    r.Method("PlayOneShot", &AudioSource::PlayOneShot);
    r.Method("GetPitch", &AudioSource::GetPitch);
    r.Method("SetPitch", &AudioSource::SetPitch);
}
