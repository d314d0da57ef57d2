#pragma once
// ZorvaEngine.AudioSettings of the audio module: the script handler of output configuration changes.

#include "ScriptAPI/Audio/AudioSource.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class AudioSettings final : public Tarvik::Object
{
    TARVIK_CLASS(AudioSettings, Tarvik::Object)

public:
    using AudioConfigurationChangeHandlerBase = Tarvik::Action<bool>;
    class AudioConfigurationChangeHandler;

    static void add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler);
    static void remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler);

    // The engine's entry after an output change; the flag is true when the device itself changed.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static AudioConfigurationChangeHandler* s_ConfigChangedHandler;
};

class AudioSettings::AudioConfigurationChangeHandler final : public AudioConfigurationChangeHandlerBase
{
    TARVIK_CLASS(AudioConfigurationChangeHandler, AudioConfigurationChangeHandlerBase)
};
} // namespace ZorvaEngine
