#include "Modules/Audio/Public/csas/SampleFade.h"

#include <cmath>

namespace csas
{
namespace
{
// A plain array: the table lives until exit, after the engine's memory manager has stopped.
struct Table
{
    float values[kFadeFrames + 1];
};

Table BuildTable()
{
    Table table;
    // The float nearest pi/64, and every step in single precision, so that the table is the same everywhere.
    const float step = 0.049087387f;
    for (uint32_t i = 0; i < kFadeFrames; ++i)
        table.values[i] = 0.5f - 0.5f * std::cos(float(i) * step);
    table.values[kFadeFrames] = 1.0f;
    return table;
}

// Entry i and the step to entry i + 1 of table position x; i is 0 for negative x and at most 63.
inline void Locate(float x, uint32_t& i, float& f)
{
    if (!(x > 0.0f))
    {
        i = 0;
        f = 0.0f;
        return;
    }
    i = uint32_t(x);
    if (i >= kFadeFrames)
    {
        i = kFadeFrames - 1;
        f = 1.0f;
        return;
    }
    f = x - float(i);
}

inline float T(const float* table, float x)
{
    uint32_t i;
    float f;
    Locate(x, i, f);
    return table[i] + f * (table[i + 1] - table[i]);
}

inline float M(const float* table, float x)
{
    uint32_t i;
    float f;
    Locate(x, i, f);
    return table[kFadeFrames - i] + f * (table[kFadeFrames - 1 - i] - table[kFadeFrames - i]);
}

inline float Step(size_t frames, float start, float end)
{
    return (end - start) / float(frames) * float(kFadeFrames);
}
} // namespace

const float* FadeTable()
{
    // A function-local static is built exactly once, also under concurrent first use.
    static const Table table = BuildTable();
    return table.values;
}

namespace
{
typedef float (*Reading)(const float* table, float x);

// One table reading per frame, from position x moving by delta, scales every channel of the frame.
void ScaleFrames(float* out, const float* in, size_t n, uint32_t channels, float x, float delta, Reading reading)
{
    const float* table = FadeTable();
    const size_t frames = n / channels;
    for (size_t j = 0; j < frames; ++j, x += delta)
    {
        const float gain = reading(table, x);
        for (uint32_t c = 0; c < channels; ++c)
            out[j * channels + c] = gain * in[j * channels + c];
    }
}
} // namespace

void GainRamp(float* out, const float* in, size_t n, uint32_t channels, float start, float end)
{
    if (channels == 0 || n < channels)
        return;
    ScaleFrames(out, in, n, channels, start * float(kFadeFrames - 1), Step(n / channels, start, end), &T);
}

void MirroredGainRamp(float* out, const float* in, size_t n, uint32_t channels, float start, float end)
{
    if (channels == 0 || n < channels)
        return;
    ScaleFrames(out, in, n, channels, (1.0f - start) * float(kFadeFrames - 1), -Step(n / channels, start, end), &M);
}

void Crossfade(float* out, const float* a, const float* b, size_t n, uint32_t channels, float start, float end)
{
    if (channels == 0 || n < channels)
        return;
    const float* table = FadeTable();
    const size_t frames = n / channels;
    const float delta = Step(frames, start, end);
    float x = start * float(kFadeFrames - 1);
    for (size_t j = 0; j < frames; ++j, x += delta)
    {
        const float falling = T(table, x);
        const float rising = M(table, x);
        for (uint32_t c = 0; c < channels; ++c)
        {
            const size_t k = j * channels + c;
            out[k] = falling * a[k] + rising * b[k];
        }
    }
}

void FadeOutTail(FadeState& state, const float* source, size_t samples, float* destination)
{
    const uint32_t channels = state.channels;
    if (channels != 0)
    {
        const size_t frames = samples / channels;
        const size_t k = (frames < kFadeFrames ? frames : kFadeFrames) * channels;
        GainRamp(destination, source + (frames * channels - k), k, channels, 1.0f, 0.0f);
    }
    state.faded = true;
}

void FadeInHead(FadeState& state, float* buffer, size_t samples)
{
    const size_t window = FadeLengthSamples(state);
    MirroredGainRamp(buffer, buffer, samples < window ? samples : window, state.channels, 0.0f, 1.0f);
    state.faded = false;
}
} // namespace csas
