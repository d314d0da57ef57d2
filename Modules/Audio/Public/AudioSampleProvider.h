#pragma once
// A lock-free queue of interleaved float PCM through which a producer outside the sound kit (a video decoder,
// a media tap) hands sample frames to one consumer on the audio side. One producer thread and one consumer
// thread per provider: each writes only its own ring index and reads the other's with acquire ordering, so
// neither waits; at speed 1 neither path takes a lock or allocates. Around the ring the provider adds what
// streaming playback needs: a low-water notice and an overflow report for the producer, frames skipped after a
// seek, 64-frame raised-cosine fades where the stream stops and starts, zero padding for consumers that need
// full blocks, and playback at another speed by granular time stretching over a history of recent reads.
//
// Providers are counted (any thread may hold a reference) and found by ID in a registry, which holds the
// creation reference until Remove. A script object may be linked to hear the notices as method calls; they run
// on the producer's thread.

#include "Modules/Audio/Public/csas/SampleFade.h"
#include "Modules/Audio/Public/csas/SampleHistory.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/SharedObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class alignas(64) AudioSampleProvider : public ThreadSharedObject<AudioSampleProvider>
{
public:
    typedef uint32_t ProviderId;

    // A counted reference; empty when it names no provider.
    class Ref
    {
    public:
        Ref() = default;
        // Takes a new reference to the provider.
        explicit Ref(AudioSampleProvider* provider) : m_Provider(provider)
        {
            if (m_Provider != nullptr)
                m_Provider->AddRef();
        }
        Ref(const Ref& other) : Ref(other.m_Provider) {}
        Ref(Ref&& other) noexcept : m_Provider(other.m_Provider) { other.m_Provider = nullptr; }
        Ref& operator=(Ref other) noexcept
        {
            AudioSampleProvider* previous = m_Provider;
            m_Provider = other.m_Provider;
            other.m_Provider = previous;
            return *this;
        }
        ~Ref() { Reset(); }
        void Reset()
        {
            if (m_Provider != nullptr)
                m_Provider->Release();
            m_Provider = nullptr;
        }
        AudioSampleProvider* Get() const { return m_Provider; }
        AudioSampleProvider* operator->() const { return m_Provider; }
        AudioSampleProvider& operator*() const { return *m_Provider; }
        explicit operator bool() const { return m_Provider != nullptr; }

    private:
        AudioSampleProvider* m_Provider = nullptr;
    };

    // Native notices. Frames available (the producer's low-water mark was reached) and overflow run on the
    // producer's thread; free space runs on the consumer's, so that the producer may queue at once; destroyed
    // runs in the destructor.
    typedef void (*SampleFramesHandler)(void* userData, ProviderId id, uint32_t frameCount);
    typedef void (*DestroyedHandler)(void* userData, AudioSampleProvider* provider);

    // The fade window, in frames.
    static constexpr uint32_t kFadeFrames = csas::kFadeFrames;

    // Registry (any thread). Create answers the new provider's ID; the registry holds its first reference.
    static ProviderId Create(uint16_t channelCount, uint32_t sampleRate);
    // Drops the registry's reference; the provider lives on while others hold it. False for an unknown ID.
    static bool Remove(ProviderId id);
    // Replaces `reference` with one to the provider; false (the reference untouched) for an unknown ID.
    static bool Acquire(ProviderId id, Ref& reference);
    static bool Exists(ProviderId id);
    // Where the ID counter stands (the next provider gets the next ID); tests wrap it.
    static void SetLastId(ProviderId id);

    ProviderId GetId() const { return m_Id; }
    uint16_t GetChannelCount() const { return m_ChannelCount; }
    uint32_t GetSampleRate() const { return m_SampleRate; }

    // Producer side. Answers the frames written; what does not fit is dropped (the newest frames), reported to
    // the overflow notice and the script, and logged.
    uint32_t QueueSampleFrames(const float* samples, uint32_t frameCount);
    // The float-array form: size / channels frames.
    uint32_t QueueSampleFrames(const dynamic_array<float>& samples);
    uint32_t GetFreeSampleFrameCount() const;
    uint32_t GetAvailableSampleFrameCount() const;
    uint32_t GetMaxSampleFrameCount() const;
    // Frames the consumer skips before it plays again (after a seek); `frames` may be negative.
    void AddFramesToDiscard(int32_t frames);
    // Skips everything queued now.
    void DiscardQueuedFrames();
    int32_t GetFramesToDiscard() const { return m_FramesToDiscard.load(std::memory_order_acquire); }

    void SetQueueingEnabled(bool enabled) { m_QueueingEnabled.store(enabled, std::memory_order_relaxed); }
    bool IsQueueingEnabled() const { return m_QueueingEnabled.load(std::memory_order_relaxed); }
    void SetOutputEnabled(bool enabled) { m_OutputEnabled.store(enabled, std::memory_order_relaxed); }
    bool IsOutputEnabled() const { return m_OutputEnabled.load(std::memory_order_relaxed); }
    // A negative speed is ignored; 0 plays nothing. Takes effect with the consumer's next block.
    void SetPlaybackSpeed(float speed);
    float GetPlaybackSpeed() const { return m_PlaybackSpeed.load(std::memory_order_relaxed); }
    // A change makes the next audio fade in.
    void SetSilencePadding(bool enabled);
    bool GetSilencePadding() const { return m_SilencePadding.load(std::memory_order_relaxed); }

    // The low-water mark: the frames-available notice fires when a queue leaves at most this many frames free.
    void SetFreeSampleFrameCountLowThreshold(uint32_t frames)
    {
        m_FreeFrameThreshold.store(frames, std::memory_order_relaxed);
    }
    uint32_t GetFreeSampleFrameCountLowThreshold() const { return m_FreeFrameThreshold.load(std::memory_order_relaxed); }
    void SetEnableSampleFramesAvailableEvents(bool enabled)
    {
        m_AvailableEventsEnabled.store(enabled, std::memory_order_relaxed);
    }
    bool GetEnableSampleFramesAvailableEvents() const { return m_AvailableEventsEnabled.load(std::memory_order_relaxed); }

    // Set while a DSP graph node holds the provider in one of its slots.
    void SetInUse(bool inUse) { m_InUse.store(inUse, std::memory_order_relaxed); }
    bool IsInUse() const { return m_InUse.load(std::memory_order_relaxed); }

    // Set these before the provider is shared between threads.
    void SetSampleFramesAvailableHandler(SampleFramesHandler handler, void* userData);
    void SetFreeSpaceHandler(SampleFramesHandler handler, void* userData);
    void SetSampleFramesOverflowHandler(SampleFramesHandler handler, void* userData);
    void SetDestroyedHandler(DestroyedHandler handler, void* userData);

    // Links a script object ("InvokeSampleFramesAvailable", "InvokeSampleFramesOverflow") by a weak handle,
    // in the current script domain; null unlinks. On the main thread.
    void SetScriptingObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptingObject() const { return m_ScriptObject.Resolve(); }

    // Consumer side: fills `buffer` (`sampleCount` floats) and answers the frames written to its start.
    uint32_t ConsumeSampleFrames(float* buffer, uint32_t sampleCount);

    // Created only through Create; public for the shared-object factory.
    AudioSampleProvider(MemLabelId label, ProviderId id, uint16_t channelCount, uint32_t sampleRate);
    ~AudioSampleProvider() override;

private:
    // The one-second ring of samples; the indices count samples and only grow.
    struct Ring
    {
        alignas(64) std::atomic<uint64_t> readIndex{0};
        alignas(64) std::atomic<uint64_t> writeIndex{0};
        alignas(64) float* storage = nullptr;
        size_t size = 0;
        uint16_t channels = 0;

        size_t Queued() const;
        size_t Write(const float* samples, size_t count);
        // A null destination skips.
        size_t Read(float* destination, size_t count);
        size_t Skip(size_t count);
    };
    struct Notice
    {
        SampleFramesHandler handler = nullptr;
        void* userData = nullptr;
    };

    uint32_t QueuedFrames() const;
    void InvokeScript(ScriptingMethodPtr method, uint32_t frameCount);
    void NotifyFreeSpace();
    // Reads `count` samples at the playback speed into `out`; answers the samples written.
    size_t ReadAtSpeed(float* out, size_t count);
    size_t ReadFaster(float* out, size_t count, size_t taken, float speed);
    size_t ReadSlower(float* out, size_t count, size_t taken, float speed);
    size_t TakeIntoHistory(size_t count);
    uint64_t NextRandom();

    ProviderId m_Id;
    uint16_t m_ChannelCount;
    uint32_t m_SampleRate;

    ScriptingGCHandle m_ScriptObject;
    ScriptingDomainPtr m_ScriptDomain = nullptr;

    std::atomic<uint32_t> m_FreeFrameThreshold{0};
    uint32_t m_LastNotifiedThreshold = 0;
    std::atomic<bool> m_AvailableEventsEnabled{false};
    Notice m_Available;
    Notice m_FreeSpace;
    Notice m_Overflow;
    DestroyedHandler m_Destroyed = nullptr;
    void* m_DestroyedUserData = nullptr;

    std::atomic<int32_t> m_FramesToDiscard{0};
    std::atomic<bool> m_InUse{false};
    Ring m_Ring;

    std::atomic<bool> m_SilencePadding{false};
    // Set by a padding change on the owner's thread; the consumer marks its fader faded at its next block.
    std::atomic<bool> m_FadeInRequested{false};
    csas::FadeState m_Fader;
    // The fader's mark as the producer may read it, published after every block.
    std::atomic<bool> m_FadedOutSeen{true};
    csas::SampleHistory m_History;
    csas::SampleHistory::Chunk m_Spare;
    uint64_t m_StretchPosition = 0;
    int32_t m_RandomSeed = 0;
    std::atomic<bool> m_QueueingEnabled{true};
    std::atomic<bool> m_OutputEnabled{true};
    std::atomic<float> m_PlaybackSpeed{1.0f};
};
