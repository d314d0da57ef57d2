#pragma once
// The audio clock every effect instance reads: the DSP tick (sample frames mixed), flags (bit 0 set by every
// per-frame update, bit 1 while the engine is paused), the output rate and the DSP buffer length. One record
// for the process; the master DSP advances the tick on the kit's mixer thread while the main thread reads it,
// so the tick is read and written with relaxed atomic operations and the record keeps its plain layout.

#include <cstdint>

struct AudioClockState
{
    uint64_t dspTick;
    uint32_t flags;
    uint32_t outputSampleRate;
    uint32_t dspBufferLength;
};
static_assert(sizeof(AudioClockState) == 24, "plug-ins read the audio clock record's fields in place");

enum AudioClockFlags : uint32_t
{
    kAudioClockUpdated = 1u << 0,
    kAudioClockPaused = 1u << 1,
};

AudioClockState& GetAudioClockState();

inline uint64_t ReadDSPTick(const AudioClockState& clock)
{
    return __atomic_load_n(&clock.dspTick, __ATOMIC_RELAXED);
}
inline void StoreDSPTick(AudioClockState& clock, uint64_t tick)
{
    __atomic_store_n(&clock.dspTick, tick, __ATOMIC_RELAXED);
}
inline void AdvanceDSPTick(AudioClockState& clock, uint64_t frames)
{
    __atomic_fetch_add(&clock.dspTick, frames, __ATOMIC_RELAXED);
}
inline uint32_t ReadClockWord(const uint32_t& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}
inline void StoreClockWord(uint32_t& word, uint32_t value)
{
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}
