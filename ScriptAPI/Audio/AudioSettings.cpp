/*
 * Keeps one static delegate for audio configuration changes: scripts add and remove handlers, and
 * the engine's call to the Invoke method reaches whatever is registered at that moment. The state
 * belongs to the class, not to an object, so all scripts share it.
 */
#include "ScriptAPI/Audio/AudioSettings.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
// Null while nobody listens, in which case a change is dropped without a call.
AudioSettings::AudioConfigurationChangeHandler* AudioSettings::s_ConfigChangedHandler = nullptr;

void AudioSettings::add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler)
{
    Tarvik::AddHandler(s_ConfigChangedHandler, handler);
}

void AudioSettings::remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler)
{
    // Undoes an earlier add, and must be given a handler equal to the one that was added.
    Tarvik::RemoveHandler(s_ConfigChangedHandler, handler);
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    if (AudioConfigurationChangeHandler* handler = s_ConfigChangedHandler) // a handler may remove itself
        handler->Invoke(deviceWasChanged);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::AudioSettings, ZorvaEngine::kAudioModuleImage, "ZorvaEngine", "AudioSettings")
{
    using ZorvaEngine::AudioSettings;
    r.StaticField("s_ConfigChangedHandler", &AudioSettings::s_ConfigChangedHandler)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Method("add_OnAudioConfigurationChanged", &AudioSettings::add_OnAudioConfigurationChanged);
    r.Method("remove_OnAudioConfigurationChanged", &AudioSettings::remove_OnAudioConfigurationChanged);
    // The engine's way in, registered beside the accessors that scripts use.
    r.Method("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::AudioSettings::AudioConfigurationChangeHandler, ZorvaEngine::AudioSettings,
                       ZorvaEngine::kAudioModuleImage, "AudioConfigurationChangeHandler")
{
    r.Method("Invoke", &ZorvaEngine::AudioSettings::AudioConfigurationChangeHandlerBase::Invoke);
}
