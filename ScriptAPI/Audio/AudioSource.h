#pragma once
// ZorvaEngine.AudioSource and ZorvaEngine.AudioClip of the audio module ("ZorvaEngine.AudioModule.dll"):
// the script side of the engine's audio source and clip.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kAudioModuleImage = "ZorvaEngine.AudioModule.dll";

class AudioClip final : public Object
{
    TARVIK_CLASS(AudioClip, Object)

public:
    using PCMReaderCallback = Tarvik::Action<Tarvik::Array<float>*>;
    using PCMSetPositionCallback = Tarvik::Action<int32_t>;

    // The collector hands out zeroed memory, so both handlers are null before Object's constructor runs.
    AudioClip() = default;

    // Seconds.
    float get_length();

    // The engine's entry points for a clip fed by script: each calls its handler when one is set.
    void InvokePCMReaderCallback_Internal(Tarvik::Array<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    PCMReaderCallback* m_PcmReadHandler = nullptr;
    PCMSetPositionCallback* m_PcmSetPositionHandler = nullptr;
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
    // Clamped by the source: blend to [0, 1], reverb-zone mix to [0, 1.1], Doppler level to [0, 5].
    void set_spatialBlend(float value);
    void set_reverbZoneMix(float value);
    void set_bypassEffects(bool value);
    void set_bypassListenerEffects(bool value);
    void set_bypassReverbZones(bool value);
    void set_dopplerLevel(float value);
    bool get_isPlaying();
    // At once (delay 0).
    void Play();
    // The one-shots stop too.
    void Stop();
    // A null or destroyed clip only warns.
    void PlayOneShot(AudioClip* clip, float volumeScale);

    static float GetPitch(AudioSource* source);
    static void SetPitch(AudioSource* source, float value);
};
} // namespace ZorvaEngine
