#pragma once
// The global audio manager (persistent type 11, manager slot 3): the project's audio settings and the sound
// system built from them. It creates the kit's system, opens the output with a fixed chain of fallbacks
// (the configured rate, the kit's software rate, the driver's rate; the requested output, then no sound), builds
// the four channel groups under the master group with the pass-through master DSP that counts mixed frames,
// and closes or rebuilds all of it in place. Every kit result on these paths is checked and reported alike.
//
//   master ── "FX_IgnoreVol" ── "FX_UseVol"        (the listener's filters; ordinary sources and mixers)
//          └─ "NoFX_IgnoreVol" ── "NoFX_UseVol"    (sources that bypass the listener's effects)
//
// The two "UseVol" groups carry the listener volume ("m_Volume").

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Core/Containers/String.h"
#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AudioClip;
class AudioListener;
class AudioMixer;
class AudioPlayableOutput;
class AudioReverbZone;
class IWWWStream;
class SoundHandle;
class AudioScriptBuffers;
class AudioSource;
class SoundManager;
struct DSPGraph;

class AudioManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(AudioManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Told at the start of every output set-up attempt and of every close.
    class PlatformHook
    {
    public:
        virtual ~PlatformHook() = default;
        virtual void BeforeOutputSetup(AudioManager& manager) = 0;
        virtual void OnClose(AudioManager& manager) = 0;
    };

    // The configuration a running system was built from.
    struct OutputConfiguration
    {
        int32_t speakerMode = FMOD_SPEAKERMODE_STEREO;
        int32_t sampleRate = 0;
        int32_t dspBufferSize = 0;
        int32_t virtualVoiceCount = 512;
        int32_t realVoiceCount = 32;
    };

    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    // After loading or creating: builds the sound system, or rebuilds it when the settings it was built from
    // changed, then applies the volume and the 3D settings.
    void PostLoad();
    // Closes and releases the sound system and what the manager keeps for it.
    void MainThreadCleanup();

    bool InitFMOD(int outputType);
    void CloseFMOD();
    // With `defaultDevice` the rebuilt system opens the default driver instead of the one in use.
    void ResetSoundSystem(int* previousOutput = nullptr, bool defaultDevice = false);
    void ReRouteReverb();
    // Creates the default DSP graph in the system's format; an existing one is kept as it is when asked, else it
    // takes that format.
    void ConfigureDSPGraph(FMOD::System* system, AudioHandle& graph, bool keepExisting);
    AudioHandle GetDSPGraph() const { return m_DSPGraph; }
    // True for FMOD_OK; otherwise stores the error, logs "%s: \"%s\" (%d)" and answers false.
    bool CheckFMODResult(FMOD_RESULT result, int line, const char* file, const char* message);
    bool CheckFMODResult(FMOD_RESULT result, const char* message);
    // The per-frame step: every mixer's update, pending starts, every listener's, active source's and enabled reverb zone's update,
    // the clock record, the kit's update, then the sound manager's.
    void Update();
    // The fixed step: every listener's, then every active source's fixed update.
    void FixedUpdate();

    // Registries of live audio objects; each object links itself, at most once per list.
    void AddListener(IntrusiveListNode<AudioListener>& node);
    void RemoveListener(IntrusiveListNode<AudioListener>& node);
    // Moves the node to the head of the list (a node already at the head is unlinked first, not linked to itself).
    void AddSource(IntrusiveListNode<AudioSource>& node)
    {
        node.RemoveFromList();
        m_Sources.push_front(node);
    }
    void AddWaitingSource(IntrusiveListNode<AudioSource>& node)
    {
        node.RemoveFromList();
        m_WaitingSources.push_front(node);
    }
    void RemoveSource(AudioSource& source);
    void AddReverbZone(IntrusiveListNode<AudioReverbZone>& node)
    {
        node.RemoveFromList();
        m_ReverbZones.push_front(node);
    }
    const IntrusiveList<AudioReverbZone>& GetReverbZones() const { return m_ReverbZones; }
    // Loaded mixers, the latest first.
    void AddMixer(IntrusiveListNode<AudioMixer>& node)
    {
        node.RemoveFromList();
        m_Mixers.push_front(node);
    }
    const IntrusiveList<AudioMixer>& GetMixers() const { return m_Mixers; }
    const IntrusiveList<AudioListener>& GetListeners() const { return m_Listeners; }
    const IntrusiveList<AudioSource>& GetSources() const { return m_Sources; }
    const IntrusiveList<AudioSource>& GetWaitingSources() const { return m_WaitingSources; }
    // The first listener whose component is alive; null when none is.
    AudioListener* GetFirstListener() const;
    // Starts every waiting source whose main channel is live, at its scheduled time, and empties the list.
    void ProcessPendingStarts();

    // Pause: the listener's (sources may ignore it) and the player's (all sources). A call that does not
    // change its flag does nothing.
    void SetListenerPause(bool paused);
    void SetSystemPause(bool paused);
    bool GetListenerPause() const { return m_ListenerPaused; }
    bool GetSystemPause() const { return m_SystemPaused; }
    uint64_t GetTotalPausedTicks() const { return m_TotalPausedTicks; }
    uint64_t GetPauseStartTick() const { return m_PauseStartTick; }
    void UpdatePauseStates();

    void SetListenerAttributes(const float position[3], const float velocity[3], const float up[3],
                               const float forward[3]);
    // Samples mixed so far; 0 without a system.
    uint64_t GetDSPClock() const;
    // The output's rate; 0 without a system.
    uint32_t GetOutputSampleRate() const;
    // The current speaker mode's channel count as sources give it to plug-ins.
    int GetSpeakerCount() const;

    void AddPlatformHook(PlatformHook* hook);
    void RemovePlatformHook(PlatformHook* hook);

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    // Made on first use for the sound system running; null while audio is disabled or no system runs.
    AudioScriptBuffers* GetScriptBuffers();
    // The sound of a clip read from a download through the clip's download file callbacks, as a stream or a
    // (compressed) sample; empty without a system, or when the kit refuses it (kept as the last error).
    SoundHandle CreateStreamSound(IWWWStream* download, int soundType, int sampleFormat, int sampleRate, int channels,
                                  bool stream, bool compressed, AudioClip* clip);
    // The endless mono 16-bit 22,050 Hz stream through which a clip fed by a movie or a sample provider plays its
    // queued PCM; empty without a system or after a reported failure.
    SoundHandle CreateMovieSound(AudioClip* clip);
    void SetSecondDeviceIdentifier(const uint8_t* identifier);
    // Selects the output driver whose identifier is the 16 bytes given (null or zero: the default driver); false
    // when no driver has it or the kit could not open it (the driver in use then stays). While recording the
    // request waits for the recording to stop and answers true.
    bool SetOutputDevice(const uint8_t* identifier);
    const uint8_t* GetCurrentDevice() const { return m_CurrentDevice; }
    const uint8_t* GetSecondDeviceIdentifier() const { return m_SecondDeviceIdentifier; }
    // Puts the recorder output in place of the running one; false when it is running already or the kit refuses.
    bool StartRecording();
    // Back to the output the recording replaced, then a device request made meanwhile is applied.
    bool StopRecording();
    bool IsRecording() const { return m_IsRecording; }
    // Tells native listeners and scripts of a configuration change raised since the last announcement, once.
    void AnnounceConfigurationChange();
    bool IsConfigurationChangePending() const { return m_ConfigChanged; }
    bool IsResetNeeded() const { return m_ResetNeeded; }

    // Audio playable outputs link themselves here for as long as they live.
    void AddPlayableOutput(IntrusiveListNode<AudioPlayableOutput>& node)
    {
        node.RemoveFromList();
        m_PlayableOutputs.push_front(node);
    }
    const IntrusiveList<AudioPlayableOutput>& GetPlayableOutputs() const { return m_PlayableOutputs; }

    bool IsAudioDisabled() const { return m_DisableAudio; }
    bool IsUsingEmulatedOutput() const { return m_UsingEmulatedOutput; }
    float GetVolume() const { return m_Volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    const core::string& GetSpatializerPlugin() const { return m_SpatializerPlugin; }
    int32_t GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    int32_t GetSampleRate() const { return m_SampleRate; }
    int32_t GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int32_t GetRealVoiceCount() const { return m_RealVoiceCount; }
    int32_t GetDSPBufferSize() const { return m_DSPBufferSize; }
    int32_t GetRequestedDSPBufferSize() const { return m_RequestedDSPBufferSize; }
    const OutputConfiguration& GetActiveConfig() const { return m_ActiveConfig; }
    int32_t GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    int32_t GetFMODDefaultDSPBufferLength() const { return m_FMODDefaultDSPBufferLength; }
    int32_t GetLastError() const { return m_LastError; }
    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    uint32_t GetRecorderPluginHandle() const { return m_RecorderPluginHandle; }
    int32_t GetRecorderOutputType() const { return m_RecorderOutputType; }

    // The registered plug-in effect definitions (room for 1024 reserved on first use).
    dynamic_array<AudioEffectInternal*>& GetEffectDefinitions();
    // Among the registered spatializers (ambisonic decoders: those matching `mask`), the one named by the
    // settings; null for an empty name.
    const AudioEffectInternal* GetSpatializerDefinition() const;
    const AudioEffectInternal* GetAmbisonicDecoderDefinition(int mask) const;
    SpatializerData& GetDefaultSpatializerData() { return m_DefaultSpatializerData; }

private:
    bool SetupOutput(int attempt, int outputType);
    static FMOD_RESULT SystemCallback(FMOD::System* system, int type, void* first, void* second);
    // The kit's driver list changed: the device in use (or the default) is selected again.
    void OnDeviceListChanged();
    void ApplyDeferredDeviceChange();

    // Runtime state of the set-up.
    dynamic_array<PlatformHook*> m_PlatformHooks;
    float m_AppliedVolume;
    FMOD::System* m_FMODSystem;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVol;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVol;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVol;
    uint32_t m_DriverCaps;
    int32_t m_DriverSpeakerMode;
    int32_t m_SetupDSPBufferSize;
    OutputConfiguration m_ActiveConfig;
    core::string m_LastErrorString;
    int32_t m_LastError;
    int32_t m_FMODDefaultDSPBufferLength;
    SoundManager* m_SoundManager;
    AudioScriptBuffers* m_ScriptBuffers = nullptr;
    FMOD::DSP* m_MasterDSP;
    dynamic_array<AudioEffectInternal*> m_EffectDefinitions;
    bool m_UsingEmulatedOutput;
    uint32_t m_RecorderPluginHandle;
    FMOD::OutputInstance* m_RecorderOutput;
    int32_t m_RecorderOutputType;
    AudioHandle m_DSPGraph;
    // The graph the kit's mixer thread mixes (null while its format changes), and the one of the block in
    // progress, which the read after the mix must use.
    std::atomic<DSPGraph*> m_MixGraph{nullptr};
    DSPGraph* m_BlockGraph = nullptr;
    bool m_ListenerPaused;
    bool m_SystemPaused = false;
    IntrusiveList<AudioSource> m_Sources;
    IntrusiveList<AudioListener> m_Listeners;
    IntrusiveList<AudioSource> m_WaitingSources;
    IntrusiveList<AudioReverbZone> m_ReverbZones;
    IntrusiveList<AudioMixer> m_Mixers;
    uint64_t m_TotalPausedTicks = 0;
    uint64_t m_PauseStartTick = 0;
    SpatializerData m_DefaultSpatializerData;
    IntrusiveList<AudioPlayableOutput> m_PlayableOutputs;
    bool m_IsRecording = false;
    // The output the recording replaced.
    int32_t m_NormalOutputType = 0;
    bool m_DeferredDeviceChange = false;
    // Held by value: the caller's identifier need not outlive the recording; null is kept as zero.
    uint8_t m_DeferredDevice[16] = {};
    bool m_ConfigChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetNeeded = false;
    int32_t m_ConfigChangeDepth = 0;
    uint8_t m_CurrentDevice[16];
    uint8_t m_SecondDeviceIdentifier[16];

    // Serialized settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;
    int32_t m_RequestedDSPBufferSize;
};

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();
