#pragma once
// The audio module's services to the player, reached through GetIAudio (null while no audio module is in).
// Every operation that needs the audio manager or its sound system does nothing, or answers 0, false or null,
// while either is missing. The order of the operations is fixed: callers and doubles follow it.

#include <cstdint>

class AudioClip;
class AudioCustomFilter;
class IWWWStream;
class MonoBehaviour;
class Object;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    // The pause asked for the listener: sources that do not ignore it pause.
    virtual void SetListenerPause(bool paused) = 0;
    // The player's pause: every source pauses.
    virtual void SetSystemPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    // The frame's audio step, then the sound manager's.
    virtual void Update() = 0;
    // Samples mixed by the output so far.
    virtual uint64_t GetDSPClock() = 0;
    virtual uint32_t GetOutputSampleRate() = 0;
    virtual uint32_t GetDSPBufferSize() = 0;
    // The registered video textures.
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void SuspendVideoTextures() = 0;
    virtual void ResumeVideoTextures() = 0;
    // A new clip fed by the download (of `soundType`, or of the type the URL names when 0); null when the clip
    // refused it.
    virtual AudioClip* CreateAudioClip(IWWWStream* download, const char* url, bool streamWhileDownloading,
                                       bool secondFlag, int soundType) = 0;
    // True when the audio type the path's name gives is known and can be played from a file.
    virtual bool IsSupportedAudioFile(const char* path) = 0;
    // Script filters of script components with an audio filter method: the filter's DSP (made on first use),
    // a new filter for the component, its deletion (null ignored), its DSP without making one, and a DSP's
    // bypass.
    virtual FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(FMOD::DSP* dsp, bool bypass) = 0;
    // Three hooks kept in their slots; they do nothing.
    virtual void ReservedHook0() {}
    virtual void ReservedHook1() {}
    virtual void ReservedHook2() {}
    // Applies the audio settings again, as after loading them.
    virtual void ReapplySettings(int mode) = 0;
    // Selects the output device of the 16-byte identifier (null: the default); false when it cannot be used.
    virtual bool SetOutputDevice(const uint8_t* identifier) = 0;
    // Keeps a second device's 16-byte identifier (zero for null).
    virtual void SetSecondDeviceIdentifier(const uint8_t* identifier) = 0;
    virtual int GetOutputDriverCount() = 0;
    virtual bool IsAudioDisabled() = 0;
};
