#pragma once
// ZorvaEngine.Audio.AudioMixer of the audio module: scripts set and read the mixer's exposed parameters.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

namespace ZorvaEngine::Audio
{
class AudioMixer final : public ZorvaEngine::Object
{
    TARVIK_CLASS(AudioMixer, ZorvaEngine::Object)

public:
    AudioMixer() = default;

    // False, with the engine's warning, for a name the mixer does not expose.
    bool SetFloat(Tarvik::String* name, float value);
    bool GetFloat(Tarvik::String* name, float& value);
};
} // namespace ZorvaEngine::Audio
