/*
 * Passes a script's parameter writes and reads to the engine's mixer, sending the mixer object and
 * the name along and returning the engine's verdict as a bool; nothing is cached here.
 */
#include "ScriptAPI/Audio/AudioMixer.h"

#include "Runtime/Export/Audio/AudioBindings.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Audio
{
namespace
{
Tarvik::InternalCall<AudioMixer_SetFloat_Function>
    s_SetFloat("ZorvaEngine.Audio.AudioMixer::SetFloat(System.String,System.Single)");
Tarvik::InternalCall<AudioMixer_GetFloat_Function>
    s_GetFloat("ZorvaEngine.Audio.AudioMixer::GetFloat(System.String,System.Single&)");
} // namespace

bool AudioMixer::SetFloat(Tarvik::String* name, float value)
{
    return s_SetFloat(ToScriptingObject(this), ToScriptingObject(name), value);
}

bool AudioMixer::GetFloat(Tarvik::String* name, float& value)
{
    // The script signature takes System.Single by reference, so the address of the caller's
    // variable goes down for the engine to write to.
    return s_GetFloat(ToScriptingObject(this), ToScriptingObject(name), &value);
}
} // namespace ZorvaEngine::Audio

TARVIK_REGISTER(ZorvaEngine::Audio::AudioMixer, ZorvaEngine::kAudioModuleImage, "ZorvaEngine.Audio", "AudioMixer")
{
    using ZorvaEngine::Audio::AudioMixer;
    r.Method("SetFloat", &AudioMixer::SetFloat);
    r.Method("GetFloat", &AudioMixer::GetFloat);
}
