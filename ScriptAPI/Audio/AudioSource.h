#pragma once
// ZorvaEngine.AudioSource and ZorvaEngine.AudioClip of the audio module ("ZorvaEngine.AudioModule.dll"):
// the script side of the engine's audio source and clip. Until the engine mixes sound, a source keeps its
// settings and plays for its clip's length on the game clock without being heard.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kAudioModuleImage = "ZorvaEngine.AudioModule.dll";

class AudioClip final : public Object
{
    TARVIK_CLASS(AudioClip, Object)

public:
    AudioClip() = default;

    // Seconds.
    float get_length();
};

class AudioSource final : public Behaviour
{
    TARVIK_CLASS(AudioSource, Behaviour)

public:
    AudioSource() = default;

    // Clamped to [0, 1].
    float get_volume();
    void set_volume(float value);
    float get_pitch() { return GetPitch(this); }
    // Ignored, with a warning, when not finite.
    void set_pitch(float value) { SetPitch(this, value); }
    bool get_mute();
    void set_mute(bool value);
    bool get_loop();
    void set_loop(bool value);
    AudioClip* get_clip();
    // Another clip stops the source.
    void set_clip(AudioClip* value);
    bool get_isPlaying();
    void Play();
    void Stop();

    static float GetPitch(AudioSource* source);
    static void SetPitch(AudioSource* source, float value);
};
} // namespace ZorvaEngine
