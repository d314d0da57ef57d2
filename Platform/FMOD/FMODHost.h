#pragma once
// What the program around the sound kit sets and reads, outside the kit's own calls: which output the
// automatic type picks, the clock that paces the clock-driven outputs, the drivers the built-in outputs report
// (tests inject drivers that refuse rates or speaker modes, and driver-list changes), the test capture's
// stepping and samples, and the WAV writer's notices.

#include "FMOD/FMODKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD
{
namespace Host
{
// One driver of a built-in output. An empty rate list takes every rate; a zero mode mask every speaker mode
// (bit m: mode m). `failsInit` makes System::init on it answer FMOD_ERR_OUTPUT_INIT.
struct Driver
{
    char name[64] = {};
    FMOD_GUID guid = {};
    int systemRate = 48000;
    int speakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int caps = FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
    std::vector<int> rates;
    unsigned int speakerModes = 0;
    bool failsInit = false;
};
// A driver with that name and an identifier made from it.
Driver MakeDriver(const char* name, int systemRate = 48000, int speakerMode = FMOD_SPEAKERMODE_STEREO);

// The output the automatic type picks instead of SDL or the null output (FMOD_OUTPUTTYPE_AUTODETECT
// restores that choice). The WAV writer takes its file from SetWavPath.
void SetAutomaticOutput(int outputType);
int GetAutomaticOutput();
void SetWavPath(const char* path);

// The seconds the null, no-sound and WAV outputs mix to: each System::update mixes whole blocks until the
// output has as many frames as (now - the time of init) x rate. Null restores the monotonic clock.
typedef double (*Clock)();
void SetClock(Clock clock);
// The real clock, against which an output that nobody hears (null, no sound) is mixed no faster than real time: of
// what a host clock that runs ahead of it asks for (a stepped frame clock), the blocks past the real clock's pace
// pass unmixed, the DSP clock and the voices moving on over them. Null restores the monotonic clock.
void SetRealClock(Clock clock);

// The drivers of a built-in output (null, no sound, WAV, capture); SDL's come from SDL. Every running system
// hears the change at its next update. Reset puts every output's own driver back.
void SetDrivers(int outputType, const std::vector<Driver>& drivers);
void ResetDrivers();
// The driver list of some output changed (SDL's device events come here).
void NotifyDriversChanged();

// The test capture: mixes `blocks` blocks on the system's mixer thread and returns once they are kept.
// FMOD_ERR_UNSUPPORTED when the system's output is not the capture.
FMOD_RESULT StepCapture(System* system, int blocks);
// The kept samples, interleaved, and their channel count and rate; Clear drops them.
const std::vector<float>& CapturedSamples(System* system);
void ClearCaptured(System* system);
// The audio session the running output keeps (false without an initialised output).
bool GetOutputSession(System* system, FMOD_AUDIOSESSION* session);

// Told when a WAV file opens for writing and when it is closed with its frame count.
typedef void (*WavOpened)(const char* path, int rate, int channels);
typedef void (*WavClosed)(const char* path, unsigned long long frames);
void SetWavListener(WavOpened opened, WavClosed closed);

// Holds the stream thread before its next seek or read-ahead, or lets it go on (tests reach a seek not yet
// carried out). The count is the frames the thread has decoded ahead of the mixer, over every stream playing.
void HoldStreamThread(System* system, bool hold);
size_t CountStreamFramesAhead(System* system);

// How long, in all, a sound that opens waits for bytes of a file still arriving (5000 ms until set).
void SetArrivalWait(unsigned int milliseconds);

// Live systems (tests check that none is left).
int CountSystems();
} // namespace Host
} // namespace FMOD
