#pragma once
// One playback of a sound. The wrapper exists before the kit has a channel for it: parameters set until then
// wait in its buffer and reach the channel in a fixed order when it is bound. Volume, pitch, pause, pan and
// spatial level are products of factors that several owners set; each change recomputes the value sent. The
// wrapper ends its own life when the kit reports the channel's end.

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundUserDataGeneric.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Utilities/WeakPtr.h"

#include <cstdint>

class SoundChannelInstance;

// What callers keep; reads null once the wrapper has gone.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(WeakPtr<SoundChannelInstance>::SharedData* data) : m_Ptr(data) {}
    static SoundChannel Create(const SoundHandle& handle, bool paused);

    SoundChannelInstance* operator->() const { return m_Ptr.Get(); }
    SoundChannelInstance* Get() const { return m_Ptr.Get(); }
    bool IsValid() const { return m_Ptr.Get() != nullptr; }

private:
    WeakPtr<SoundChannelInstance> m_Ptr;
};

class SoundChannelInstance
{
public:
    static const char* const kTypeName;

    class ParameterBuffer
    {
    public:
        enum Bit : uint32_t
        {
            kMute = 1u << 0,
            kLoop = 1u << 1,
            kPosition = 1u << 2,
            kGroup = 1u << 3,
            kPriority = 1u << 4,
            kDelayHi = 1u << 5, // three bits, one per delay kind
            kDelayLo = 1u << 8, // three bits
            kPos = 1u << 11,
            kVel = 1u << 12,
            kMinMax = 1u << 13,
            kSpread = 1u << 14,
            kReverb = 1u << 15,
        };
        void Apply(FMOD::Channel* channel);

        bool mute = false;
        bool loop = false;
        uint32_t position_pcm = 0;
        FMOD::ChannelGroup* group = nullptr;
        int priority = 0;
        uint32_t delayhi[4] = {};
        uint32_t delaylo[4] = {};
        FMOD_VECTOR pos = {};
        FMOD_VECTOR vel = {};
        float minDist = 0.0f;
        float maxDist = 0.0f;
        float spread = 0.0f;
        FMOD_REVERB_CHANNELPROPERTIES reverb = {0, 0, 0, nullptr};
        uint32_t pending = 0;
        bool somethingPending = false;
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, uint32_t delayhi, uint32_t delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, uint32_t* delayhi, uint32_t* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPriority(int priority);
    // Without a channel: the recorded properties (a full send until set).
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(uint32_t samples);
    FMOD_RESULT SetLoop(bool loop);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT isVirtual(bool* isVirtual);

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void UpdateStereoPan();
    void Update3DPanLevel();
    void Stop();
    void Update();
    // The registered effect at `effectIndex` (an ambisonic decoder) made for this channel with `userRecord` as
    // its effect data and the wrapper as its creator's record, and added to the channel's chain; null without.
    FMOD::DSP* AttachEffectDSP(int effectIndex, void* userRecord);
    FMOD::DSP* GetEffectDSP() const { return m_EffectDSP; }
    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, int type, void* commanddata1, void* commanddata2);

    const ParameterBuffer& GetParameterBuffer() const { return m_Buffer; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }

    // Factors the owners set; they call the matching update afterwards.
    float m_ChannelVolume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    float m_StereoPan = 0.0f;
    float m_SpatialLevel = 1.0f;
    float m_DistanceAttenuation = 1.0f;
    bool m_Paused;
    float m_SpatializerGain = 1.0f;
    enum : uint8_t
    {
        kFlagApplyOneShotVolume = 1,
        kFlagSourceKept = 2,
    };
    uint8_t m_Flags = 0;

private:
    friend class SoundChannel;
    friend class SoundHandle::Instance;
    friend class SoundManager;

    // Records a value: without a channel its bit becomes pending; with one it is cleared and the kit is called.
    bool Record(uint32_t bit);
    void Destroy();

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    IntrusiveListNode<SoundChannelInstance> m_SoundNode;
    IntrusiveListNode<SoundChannelInstance> m_PendingNode;
    IntrusiveListNode<SoundChannelInstance> m_ManagerNode;
    FMOD::DSP* m_EffectDSP = nullptr;
    WeakPtr<SoundChannelInstance>::SharedData* m_Weak;
};
