#pragma once
// Raised-cosine gain ramps over interleaved float samples, and the fade state of a stream that must not click
// where it stops and starts: a short read fades out over at most 64 frames, and the next samples fade in over
// the next 64. One table reading per frame serves all its channels; nothing allocates after the table is built.

#include <cstddef>
#include <cstdint>

namespace csas
{
constexpr uint32_t kFadeFrames = 64;

// The 65-entry table: 0.5 - 0.5 cos(i pi/64) for i < 64, and exactly 1 at 64. Built once, on first use.
const float* FadeTable();

// Ramps over n samples of C channels; whole frames only, and nothing at all when n < C. The table position
// starts at 63 x start and moves by 64 x (end - start) per frame count. `out` may be `in` (or `a`).
// Gain ramp: out = T(x) in. Mirrored: out = M(x) in, M(x) = T(64 - x), from (1 - start) x 63 downwards.
void GainRamp(float* out, const float* in, size_t n, uint32_t channels, float start, float end);
void MirroredGainRamp(float* out, const float* in, size_t n, uint32_t channels, float start, float end);
// out = T(x) a + M(x) b: `a` fades as the gain ramp does and `b` takes the rest, so the two gains sum to 1.
void Crossfade(float* out, const float* a, const float* b, size_t n, uint32_t channels, float start, float end);

struct FadeState
{
    uint16_t channels = 0;
    // Set while the stream is faded out: the next samples fade in.
    bool faded = true;
};

inline uint32_t FadeLengthFrames()
{
    return kFadeFrames;
}
inline size_t FadeLengthSamples(const FadeState& state)
{
    return size_t(state.channels) * kFadeFrames;
}
// The last min(frames, 64) frames of the source's `samples`, from full level to 0, written at `destination`;
// marks the state faded.
void FadeOutTail(FadeState& state, const float* source, size_t samples, float* destination);
// The first min(samples, 64 frames) of the buffer, in place, from just above 0 to full level; clears the mark.
void FadeInHead(FadeState& state, float* buffer, size_t samples);
inline void MarkFaded(FadeState& state)
{
    state.faded = true;
}
} // namespace csas
