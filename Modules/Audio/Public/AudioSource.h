#pragma once
// A component that plays sound (persistent type 82): its clip on a main channel, any number of one-shots, and
// channels attached from outside, all into a dry channel group of its own. The dry group feeds the wet group
// (the game object's filters), and the wet group the output. The engine computes each update's distance
// attenuation, Doppler pitch, spatial blend and pan from the first listener; the kit pans by position.

#include "Modules/Audio/Public/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioClip;
class AudioManager;
struct AmbisonicData;
struct SpatializerData;
class AudioCustomFilter;

class AudioSource : public AudioBehaviour
{
    ZORVA_DECLARE_OBJECT(AudioSource, AudioBehaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    // What one refresh derives, shared by all the source's channels.
    struct ParameterCache
    {
        Vector3f position;
        Vector3f velocity;
        Vector3f listenerToSource;
        Vector3f relativeVelocity;
        float distance;
        float panLevel;
        float spread;
        float stereoPan;
        float minDistance;
        float maxDistance;
        float reverbZoneMix;
        int32_t reverbRoom;
        float dopplerPitch;
        float dopplerLevel;
        Matrix4x4f sourceMatrix;
        Matrix4x4f listenerMatrix;
        int32_t speakerCount;
        float attenuation;
        float volume;
        bool mute;
        int32_t priority;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    AudioClip* GetAudioClip() const;
    // Another clip stops the main channel first (one-shots go on).
    void SetAudioClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Infinite and NaN pitches are refused with a warning.
    void SetPitch(float pitch);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool GetLoop() const { return m_Loop; }
    // Reaches the main channel at once; one-shots never loop.
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority) { m_Priority = priority; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetPan2D() const { return m_Pan2D; }
    void SetPan2D(float pan) { m_Pan2D = pan; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int32_t mode) { m_RolloffMode = mode; }
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    bool GetSpatializePostEffects() const { return m_SpatializePostEffects; }
    void SetSpatializePostEffects(bool post) { m_SpatializePostEffects = post; }
    // Replaces the spatial blend curve with one key.
    void SetSpatialBlend(float blend);
    // Replaces the reverb zone mix curve with one key.
    void SetReverbZoneMix(float mix);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    const AnimationCurve& GetPanLevelCurve() const { return m_PanLevelCustomCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    const AnimationCurve& GetReverbZoneMixCurve() const { return m_ReverbZoneMixCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }
    bool IsUpgradeFromOldVersion() const { return m_UpgradeFromOldVersion; }

    // 0 starts at the next audio update; negative that many seconds after it; positive when the audio clock
    // (DSP clock less the paused ticks, in seconds) reaches it.
    void Play(double startTime = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;
    // Pushes the pause state to the main channel and the one-shots.
    void UpdatePause();
    void ShiftScheduledStart(uint64_t ticks);
    void AddExternalChannel(const SoundChannel& channel);
    void RemoveExternalChannel(const SoundChannel& channel);
    void UnregisterIfIdle(bool ignoreExternalChannels);

    void ApplyParameters();
    void RefreshParameterCache();
    // Returns whether the kit made the channel virtual.
    bool ApplyCacheToChannel(const SoundChannel& channel);
    void UpdateParameters();
    float CalculateRolloff(float distance) const;

    void SetupGroups();
    void ApplyOutputRouting();
    AudioMixerGroup* GetOutputAudioMixerGroup() const { return m_OutputAudioMixerGroup.Dereference(); }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { m_OutputAudioMixerGroup = PPtr<AudioMixerGroup>(group); }
    void ApplyFilters();
    void SetEffectsActive(bool active);
    // The spatializer's input mix.
    void ApplySpatializerGain(FMOD::DSP* dsp, float gain);
    // A decoder of the settings' ambisonic decoder on the channel of an ambisonic clip, sharing the source's
    // record and decoder parameter values; warns when none can be made.
    void SetupAmbisonicDecoder(const SoundChannel& channel);
    const AmbisonicData* GetAmbisonicData() const { return m_AmbisonicData; }

    const ParameterCache& GetParameterCache() const { return m_Cache; }
    const SoundChannel& GetMainChannel() const { return m_Channel; }
    size_t CountOneShots() const { return m_OneShots.size_slow(); }
    size_t CountExternalChannels() const { return m_ExternalChannels.size(); }
    FMOD::ChannelGroup* GetDryGroup() const { return m_dryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_wetGroup; }
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool IsActive() const { return m_ActiveNode.IsInList(); }
    bool IsWaiting() const { return m_WaitingNode.IsInList(); }
    AudioVelocityUpdateMode GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

protected:
    void AddToManager() override;
    void OnDidAddComponent(Component* component);
    // Without a clip: a script filter on the game object becomes the main channel's sound; false when none
    // can be played.
    bool PlayCustomFilter();
    bool PlayScriptFilter(AudioCustomFilter& filter, FMOD::DSP* dsp);
    void RemoveFromManager() override;

private:
    friend class AudioManager;
    struct OneShot
    {
        IntrusiveListNode<OneShot> node;
        SoundChannel channel;
    };

    template <class TransferFunction> void TransferLegacy(TransferFunction& transfer);
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);
    void SetConstructionCurves();
    void FreeOneShot(OneShot* shot);
    // Calls step(instance, isMain) on the live main channel, then on each live one-shot.
    template <class Step> void ForEachLiveChannel(Step step);
    void ReleaseGroups();
    // Puts a new channel into the dry group and gives it this update's values.
    bool StartChannel(const SoundChannel& channel);
    bool IsAudioDisabled() const;

    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    ParameterCache m_Cache;
    dynamic_array<SoundChannel> m_UpdateChannels;
    IntrusiveList<OneShot> m_OneShots;
    bool m_FilterChainDirty = true;
    FMOD::DSPConnection* m_DspCon = nullptr;
    IntrusiveListNode<AudioSource> m_ActiveNode;
    SoundChannel m_Channel;
    // The script filter played as the main channel's sound, or null.
    AudioCustomFilter* m_CustomFilter = nullptr;
    IntrusiveListNode<AudioSource> m_WaitingNode;
    double m_StartTime = 0.0;
    FMOD::ChannelGroup* m_dryGroup = nullptr;
    FMOD::ChannelGroup* m_wetGroup = nullptr;
    bool m_PlayOnAwakePending = false;
    bool m_HasScheduledStart = false;
    AudioVelocityUpdateMode m_VelocityUpdateMode = kAudioVelocityUndecided;
    uint64_t m_PauseStartClock = 0;
    bool m_Paused = true;
    bool m_EffectsDeactivated = false;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    SpatializerData* m_SpatializerData = nullptr;
    AmbisonicData* m_AmbisonicData = nullptr;
    dynamic_array<SoundChannel> m_ExternalChannels;
    bool m_UpgradeFromOldVersion = false;
};
