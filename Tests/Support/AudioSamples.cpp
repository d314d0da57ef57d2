/*
 * Gets sound into interleaved float samples, from a live mix or a file, and boils it down to
 * single numbers that a test can assert on. The usual path is an AudioCaptureScope around the
 * playing code, StepCapture to mix and collect, Channel to pull out one channel, then a measure
 * such as DominantFrequency or ToneLevel. The frequency measures take consecutive samples as
 * consecutive moments, so they need one channel, not interleaved frames. SineFrames and
 * WriteSoundFile make input for the opposite direction.
 */
#include "Tests/Support/AudioSamples.h"

#include "FMOD/FMODHost.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>

std::vector<float> AudioSamples::Channel(int channel) const
{
    return Channel(channel, 0, Frames());
}

std::vector<float> AudioSamples::Channel(int channel, size_t first, size_t count) const
{
    std::vector<float> out;
    // A bad channel or a start at or past the end gives an empty vector. This check also keeps the
    // subtraction below from wrapping around.
    if (channel < 0 || channel >= channels || first >= Frames())
        return out;
    // A range that runs over the end is shortened: with 100 frames, first 90 and count 50 yield 10
    // samples.
    count = std::min(count, Frames() - first);
    out.reserve(count);
    for (size_t f = first; f < first + count; ++f)
        out.push_back(samples[f * size_t(channels) + size_t(channel)]);
    return out;
}

AudioCaptureScope::AudioCaptureScope() : m_Previous(FMOD::Host::GetAutomaticOutput())
{
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_CAPTURE);
}

AudioCaptureScope::~AudioCaptureScope()
{
    FMOD::Host::SetAutomaticOutput(m_Previous);
    FMOD::Host::ResetDrivers();
}

AudioSamples StepCapture(FMOD::System* system, int blocks)
{
    AudioSamples audio;
    if (system == nullptr)
        return audio;
    FMOD::Host::ClearCaptured(system);
    // On failure the result keeps rate 0 and channels 0, so Frames() reports 0 instead of dividing
    // by zero.
    if (FMOD::Host::StepCapture(system, blocks) != FMOD_OK)
        return audio;
    system->getSoftwareFormat(&audio.rate, nullptr, &audio.channels, nullptr, nullptr, nullptr);
    audio.samples = FMOD::Host::CapturedSamples(system);
    return audio;
}

namespace
{
constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 FFT without scaling. The length must be a power of two, because both the
// reordering and the butterflies halve it repeatedly.
void Transform(std::vector<std::complex<double>>& values)
{
    const size_t n = values.size();
    // Puts the values in bit-reversed order. j counts with its carry running downwards: for n = 8
    // it goes 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    // Joins neighbouring half-length spectra into one of twice the length, until a single block
    // covers the array; w is the twiddle factor, turned by one step per k.
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * kPi / double(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * w;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}
} // namespace

double DominantFrequency(const std::vector<float>& samples, int rate)
{
    const size_t count = samples.size();
    if (count < 4 || rate <= 0)
        return 0.0;
    // The mean is taken out because a constant offset would leak into the lowest bins and could
    // outweigh the real tone.
    double mean = 0.0;
    for (float s : samples)
        mean += s;
    mean /= double(count);
    size_t size = 1;
    // Zero padding to at least twice the length narrows the bin spacing: 1000 samples give size
    // 2048, so bins lie about 23.4 Hz apart at 48000 Hz.
    while (size < count * 2)
        size <<= 1;
    std::vector<std::complex<double>> values(size);
    for (size_t i = 0; i < count; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(count - 1));
        values[i] = (double(samples[i]) - mean) * window;
    }
    Transform(values);
    // The search skips bin 0, so peak - 1 is a valid index below, and stops at half the size
    // because a real signal's upper half mirrors the lower.
    size_t peak = 1;
    for (size_t k = 1; k < size / 2; ++k)
        if (std::abs(values[k]) > std::abs(values[peak]))
            peak = k;
    if (std::abs(values[peak]) < 1e-9)
        return 0.0;
    // A parabola through the log magnitudes of the peak and its neighbours places it between bins.
    double offset = 0.0;
    if (peak + 1 < size / 2)
    {
        // The tiny addend keeps log away from zero. With a = 0, b = 2 and c = 1 the offset is 0.5
        // * -1 / -3, about 0.17 of a bin towards the stronger neighbour.
        const double a = std::log(std::abs(values[peak - 1]) + 1e-30);
        const double b = std::log(std::abs(values[peak]) + 1e-30);
        const double c = std::log(std::abs(values[peak + 1]) + 1e-30);
        const double denominator = a - 2.0 * b + c;
        if (denominator != 0.0)
            offset = 0.5 * (a - c) / denominator;
    }
    return (double(peak) + offset) * double(rate) / double(size);
}

double Rms(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * double(s);
    return std::sqrt(sum / double(samples.size()));
}

double ToneLevel(const std::vector<float>& samples, int rate, double frequency)
{
    const size_t n = samples.size();
    if (n < 2 || rate <= 0)
        return 0.0;
    const double pi = 3.14159265358979323846;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n - 1));
        const double angle = 2.0 * pi * frequency * double(i) / double(rate);
        re += window * double(samples[i]) * std::cos(angle);
        im -= window * double(samples[i]) * std::sin(angle);
        windowSum += window;
    }
    // A sine of level L correlates to about L / 2 times the window's sum, hence the factor 2 and
    // the division. Joining both parts makes the result independent of phase.
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

double Peak(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (float s : samples)
        peak = std::max(peak, double(std::fabs(s)));
    return peak;
}

std::vector<float> SineFrames(double frequency, int rate, size_t frames, int channels, float level)
{
    std::vector<float> out(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f)
    {
        const float value = float(level * std::sin(2.0 * 3.14159265358979323846 * frequency * double(f) / rate));
        for (int c = 0; c < channels; ++c)
            out[f * size_t(channels) + size_t(c)] = value;
    }
    return out;
}

bool WriteSoundFile(const std::string& path, const std::vector<float>& frames, int channels, int rate, int format)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    // libsndfile counts whole frames here, not single floats, so a trailing partial frame is left
    // out.
    const sf_count_t count = sf_count_t(frames.size() / size_t(channels));
    const bool written = sf_writef_float(handle, frames.data(), count) == count;
    // The close comes first in the condition so that the handle is released even after a short
    // write, and a failing close also counts as failure.
    return sf_close(handle) == 0 && written;
}

WavFile ReadWavFile(const std::string& path)
{
    WavFile file;
    SF_INFO info = {};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr)
    {
        // With no handle to ask, libsndfile reports the error of the failed open through a null
        // argument.
        file.error = sf_strerror(nullptr);
        return file;
    }
    file.format = info.format;
    file.audio.rate = info.samplerate;
    file.audio.channels = info.channels;
    file.audio.samples.resize(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_float(handle, file.audio.samples.data(), info.frames);
    // Trims the buffer to the frames really decoded, in case fewer arrive than the header
    // announced.
    file.audio.samples.resize(size_t(read) * size_t(info.channels));
    sf_close(handle);
    return file;
}
