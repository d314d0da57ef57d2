#pragma once
// ZorvaEngine.Experimental.Audio.AudioSampleProvider of the audio module: the script handle of one of the
// engine's sample providers. Its two notices arrive on the thread that queues the samples, not the main thread.

#include "ScriptAPI/Audio/AudioSource.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::Experimental::Audio
{
class AudioSampleProvider final : public Tarvik::Object, public Tarvik::IDisposable
{
    TARVIK_CLASS(AudioSampleProvider, Tarvik::Object)

public:
    using SampleFramesEventHandlerBase = Tarvik::Action<AudioSampleProvider*, uint32_t>;
    class SampleFramesEventHandler;
    // The engine's native frame consumer: (provider id, interleaved frames, frame count) -> frames consumed.
    using SampleFrameConsumerBase = Tarvik::Func<uint32_t, uint32_t, void*, uint32_t>;
    class SampleFrameConsumer;

    // Links this object to the engine provider `id`, which then calls it by name.
    AudioSampleProvider(uint32_t id, ZorvaEngine::Object* owner);

    // 0 once released.
    uint32_t get_id() const { return m_Id; }
    ZorvaEngine::Object* get_owner() const { return m_Owner; }

    void add_sampleFramesAvailable(SampleFramesEventHandler* handler);
    void remove_sampleFramesAvailable(SampleFramesEventHandler* handler);
    void add_sampleFramesOverflow(SampleFramesEventHandler* handler);
    void remove_sampleFramesOverflow(SampleFramesEventHandler* handler);

    // Unlinks once; the engine provider goes too unless a live owner keeps it.
    void Dispose() override;
    // Removes the engine provider whatever the owner.
    void Finalize() override;

    // The engine's entries, on the producer's thread.
    void InvokeSampleFramesAvailable(uint32_t sampleFrameCount);
    void InvokeSampleFramesOverflow(uint32_t droppedSampleFrameCount);

    uint32_t m_Id = 0;
    ZorvaEngine::Object* m_Owner = nullptr;
    SampleFramesEventHandler* sampleFramesAvailable = nullptr;
    SampleFramesEventHandler* sampleFramesOverflow = nullptr;
};

class AudioSampleProvider::SampleFramesEventHandler final : public SampleFramesEventHandlerBase
{
    TARVIK_CLASS(SampleFramesEventHandler, SampleFramesEventHandlerBase)
};
class AudioSampleProvider::SampleFrameConsumer final : public SampleFrameConsumerBase
{
    TARVIK_CLASS(SampleFrameConsumer, SampleFrameConsumerBase)
};
} // namespace ZorvaEngine::Experimental::Audio
