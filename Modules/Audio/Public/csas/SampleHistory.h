#pragma once
// The chunks of samples a stream read most recently, kept so that playback at another speed can build its
// output from them. Slots are used in a circle: from the slot after the newest, going forward, chunks run from
// older to newer; empty slots may lie between the newest and the oldest. Pushing exchanges the caller's array
// with the slot's, so storage circulates instead of being copied, and the ring grows by one slot only when the
// next slot is still occupied. Used only by the thread that reads the stream.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace csas
{
class SampleHistory
{
public:
    typedef dynamic_array<float> Chunk;

    explicit SampleHistory(uint32_t channels = 1);

    void Initialise(uint32_t channels);
    // Back to one empty slot, its storage freed.
    void Clear();
    // Takes the chunk's samples; the chunk comes back empty (with whatever storage the slot had).
    void Push(Chunk& chunk);
    // The oldest chunk's samples (empty when the ring holds none).
    Chunk PopOldest();
    size_t OldestSize() const;
    // Fills destination[0, length) with the samples from total - offsetBack on, the chunks taken oldest to
    // newest as one run; over its first `crossfade` samples the destination's own content fades out while the
    // history fades in. A read that would leave the history (offsetBack > total, or length > offsetBack) reads
    // nothing and zeroes the destination.
    void Read(float* destination, size_t offsetBack, size_t length, size_t crossfade) const;

    size_t GetTotal() const { return m_Total; }
    size_t GetSlotCount() const { return m_Slots.size(); }
    uint32_t GetChannelCount() const { return m_Channels; }

private:
    size_t OldestIndex() const;

    uint32_t m_Channels = 1;
    uint64_t m_Newest = 0;
    uint64_t m_Total = 0;
    dynamic_array<Chunk> m_Slots;
};
} // namespace csas
