#pragma once
// Sound as a test hears it: samples read back from the sound kit's test capture or from a WAV file the player
// wrote, and the measures tests compare them by (a channel's dominant frequency and RMS). A capture scope makes
// the capture the output that the automatic choice picks while it lives, and puts the kit's drivers back after.

#include "FMOD/FMODKit.h"

#include <cstddef>
#include <string>
#include <vector>

struct AudioSamples
{
    int rate = 0;
    int channels = 0;
    // Interleaved frames.
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    std::vector<float> Channel(int channel) const;
    // Frames [first, first + count) of one channel.
    std::vector<float> Channel(int channel, size_t first, size_t count) const;
};

class AudioCaptureScope
{
public:
    AudioCaptureScope();
    ~AudioCaptureScope();
    AudioCaptureScope(const AudioCaptureScope&) = delete;
    AudioCaptureScope& operator=(const AudioCaptureScope&) = delete;

private:
    int m_Previous;
};

// Mixes `blocks` blocks on the system's capture and returns them (what it kept before is dropped first).
AudioSamples StepCapture(FMOD::System* system, int blocks);

// The strongest frequency of a signal in Hz (windowed spectrum, interpolated between bins); 0 for silence.
double DominantFrequency(const std::vector<float>& samples, int rate);
double Rms(const std::vector<float>& samples);
// The amplitude of one frequency's component (a sine of level L reads L), over a Hann window.
double ToneLevel(const std::vector<float>& samples, int rate, double frequency);
double Peak(const std::vector<float>& samples);

// Interleaved frames of a sine of `frequency` Hz at `level`, the same in every channel.
std::vector<float> SineFrames(double frequency, int rate, size_t frames, int channels, float level = 0.5f);
// Writes interleaved float frames with libsndfile in `format` (its major and sub-format codes); false when
// libsndfile cannot write that format.
bool WriteSoundFile(const std::string& path, const std::vector<float>& frames, int channels, int rate, int format);

// A WAV file as written; `error` says why it could not be read (then nothing else is set).
struct WavFile
{
    AudioSamples audio;
    // libsndfile's major and sub-format codes.
    int format = 0;
    std::string error;
};
WavFile ReadWavFile(const std::string& path);
