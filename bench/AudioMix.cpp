// The sound kit's mix against a plain loop, in one run: 32 generator channels, each a mono buffer of its own
// with its own volume and pan, mixed through the audio manager's group tree ("FX_UseVol" under
// "FX_IgnoreVol" under the master, the listener volume on "FX_UseVol") into 1,024-frame stereo blocks on the
// kit's test capture, against a loop that adds the same 32 buffers with the same gains into a stereo block.
// Then 64 voices of one looping PCM clip at pitch 1.0 and 1.5, each with its own volume and pan, mixed by the kit
// against a loop that makes the same libsamplerate conversions (linear, as the kit's default resampler), gains
// and sums outside it.
// The kit mixes on its own mixer thread, so both sides count the process's CPU time; each prints the blocks
// and frames it made and the sums of its first block ("first") and its last ("sum"). The steady generators make
// every block alike, so both sums match in every run, whatever number of blocks each side made. The clip
// voices' last blocks fall on other parts of the looping clip after other numbers of blocks, so only their
// first blocks' sums match.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODKit.h"
#include "FMOD/FMODSoundBank.h"
#include "bench/AudioBenchSums.h"
#include "bench/BenchmarkMain.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kChannels = 32;
constexpr unsigned kFrames = 1024;
constexpr float kListenerVolume = 0.8f;

struct Voice
{
    std::vector<float> samples;
    float volume;
    float pan;
};

const std::vector<Voice>& Voices()
{
    static const std::vector<Voice> voices = []
    {
        std::vector<Voice> made(kChannels);
        for (int i = 0; i < kChannels; ++i)
        {
            made[i].samples.resize(kFrames);
            for (unsigned f = 0; f < kFrames; ++f)
                made[i].samples[f] = 0.1f * std::sin(0.01f * float(i + 1) * float(f));
            made[i].volume = 0.5f + 0.015f * float(i);
            made[i].pan = -1.0f + 2.0f * float(i) / float(kChannels - 1);
        }
        return made;
    }();
    return voices;
}

// The kit's 2D balance of a mono channel.
float LeftGain(float pan)
{
    return pan <= 0.0f ? 1.0f : 1.0f - pan;
}
float RightGain(float pan)
{
    return pan >= 0.0f ? 1.0f : 1.0f + pan;
}

double BlockSum(const float* block)
{
    double sum = 0.0;
    for (unsigned i = 0; i < 2 * kFrames; ++i)
        sum += block[i];
    return sum;
}

// A mono block added into the stereo block with its two gains.
void AddMono(float* block, const float* in, float left, float right)
{
    for (unsigned f = 0; f < kFrames; ++f)
    {
        block[2 * f] += in[f] * left;
        block[2 * f + 1] += in[f] * right;
    }
}

void PlainLoopMix(benchmark::State& state)
{
    const std::vector<Voice>& voices = Voices();
    std::vector<float> block(2 * kFrames);
    FirstBlockSum first;
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        for (const Voice& voice : voices)
        {
            const float left = voice.volume * LeftGain(voice.pan) * kListenerVolume;
            const float right = voice.volume * RightGain(voice.pan) * kListenerVolume;
            AddMono(block.data(), Opaque(voice.samples.data()), left, right);
        }
        Keep(block.data());
        benchmark::ClobberMemory();
        first.Keep([&] { return BlockSum(block.data()); });
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["first"] = first.Value();
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(state.iterations() * kFrames);
    state.counters["sum"] = BlockSum(block.data());
}

// The sum of the one block the kit's capture holds; 0 when it holds another number of frames.
double KitBlockSum(FMOD::System* system)
{
    return CapturedBlockSum(system, 2 * kFrames, BlockSum);
}

FMOD_RESULT CopyVoice(FMOD::DSP_STATE* dsp, float*, float* out, unsigned int length, int, int)
{
    void* user = nullptr;
    dsp->instance->getUserData(&user);
    const float* samples = static_cast<const Voice*>(user)->samples.data();
    for (unsigned f = 0; f < length; ++f)
        out[f] = samples[f % kFrames];
    return FMOD_OK;
}

void KitGroupTreeMix(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
    system->setSoftwareChannels(kChannels);
    system->init(64, 0, nullptr);
    FMOD::ChannelGroup *master = nullptr, *ignoreVolume = nullptr, *useVolume = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("FX_IgnoreVol", &ignoreVolume);
    system->createChannelGroup("FX_UseVol", &useVolume);
    master->addGroup(ignoreVolume);
    ignoreVolume->addGroup(useVolume);
    useVolume->setVolume(kListenerVolume);
    std::vector<FMOD::DSP*> generators;
    for (const Voice& voice : Voices())
    {
        FMOD::DSP_DESCRIPTION description = {};
        description.channels = 1;
        description.read = &CopyVoice;
        description.userdata = const_cast<Voice*>(&voice);
        FMOD::DSP* dsp = nullptr;
        system->createDSP(&description, &dsp);
        FMOD::Channel* channel = nullptr;
        system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel);
        channel->setChannelGroup(useVolume);
        channel->setVolume(voice.volume);
        channel->setPan(voice.pan);
        channel->setPaused(false);
        generators.push_back(dsp);
    }
    FirstBlockSum first;
    for (auto _ : state)
    {
        FMOD::Host::ClearCaptured(system);
        FMOD::Host::StepCapture(system, 1);
        first.Keep([&] { return KitBlockSum(system); });
    }
    const std::vector<float>& last = FMOD::Host::CapturedSamples(system);
    state.SetItemsProcessed(state.iterations());
    state.counters["first"] = first.Value();
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(last.size() / 2 * state.iterations());
    state.counters["sum"] = KitBlockSum(system);
    for (FMOD::DSP* dsp : generators)
        dsp->release();
    system->release();
}

constexpr int kClipVoices = 64;
constexpr int kClipRate = 48000;
constexpr size_t kClipFrames = 48000;

float ClipVolume(int voice)
{
    return 0.3f + 0.01f * float(voice);
}
float ClipPan(int voice)
{
    return -1.0f + 2.0f * float(voice) / float(kClipVoices - 1);
}

// One second of a 440 Hz tone stored as 16-bit PCM in a bank of the kit's.
const std::vector<uint8_t>& ClipBank()
{
    static const std::vector<uint8_t> bank = []
    {
        FMOD::SoundBankPiece piece;
        piece.rate = kClipRate;
        piece.frames.resize(kClipFrames);
        for (size_t f = 0; f < kClipFrames; ++f)
            piece.frames[f] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(f) / double(kClipRate)));
        std::vector<uint8_t> made;
        FMOD::WriteSoundBank({piece}, made);
        return made;
    }();
    return bank;
}

FMOD::Sound* OpenClip(FMOD::System* system, FMOD::Sound*& bank)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(ClipBank().size());
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    system->createSound(reinterpret_cast<const char*>(ClipBank().data()),
                        FMOD_OPENMEMORY_POINT | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL | FMOD_2D, &info, &bank);
    FMOD::Sound* clip = nullptr;
    if (bank != nullptr)
        bank->getSubSound(0, &clip);
    return clip;
}

// The clip's samples as the kit decoded them, so that both sides mix the same numbers.
const std::vector<float>& DecodedClip()
{
    static const std::vector<float> samples = []
    {
        FMOD::System* system = nullptr;
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
        system->init(4, 0, nullptr);
        FMOD::Sound* bank = nullptr;
        FMOD::Sound* clip = OpenClip(system, bank);
        std::vector<float> decoded;
        void* data = nullptr;
        unsigned int bytes = 0;
        if (clip != nullptr &&
            clip->lock(0, unsigned(kClipFrames * sizeof(float)), &data, nullptr, &bytes, nullptr) == FMOD_OK)
            decoded.assign(static_cast<const float*>(data), static_cast<const float*>(data) + bytes / sizeof(float));
        system->release();
        return decoded;
    }();
    return samples;
}

// A voice of the plain loop: where it reads in the looping clip, and its converter when its pitch is not 1.
struct ClipVoice
{
    const std::vector<float>* clip = nullptr;
    size_t at = 0;
    std::vector<float> chunk = std::vector<float>(kFrames);
    SRC_STATE* converter = nullptr;

    void Read(float* out, size_t frames)
    {
        for (size_t f = 0; f < frames; ++f)
        {
            out[f] = (*clip)[at];
            at = at + 1 == clip->size() ? 0 : at + 1;
        }
    }
};

long PullClipChunk(void* data, float** samples)
{
    ClipVoice* voice = static_cast<ClipVoice*>(data);
    voice->Read(voice->chunk.data(), kFrames);
    *samples = voice->chunk.data();
    return long(kFrames);
}

void PlainLoopClipVoices(benchmark::State& state)
{
    const double pitch = double(state.range(0)) / 100.0;
    std::vector<ClipVoice> voices(kClipVoices);
    for (ClipVoice& voice : voices)
    {
        voice.clip = &DecodedClip();
        int error = 0;
        if (pitch != 1.0)
            voice.converter = src_callback_new(&PullClipChunk, SRC_LINEAR, 1, &error, &voice);
    }
    std::vector<float> block(2 * kFrames);
    std::vector<float> voiceBlock(kFrames);
    FirstBlockSum first;
    for (auto _ : state)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        for (int i = 0; i < kClipVoices; ++i)
        {
            ClipVoice& voice = voices[size_t(i)];
            if (voice.converter != nullptr)
                src_callback_read(voice.converter, 1.0 / pitch, long(kFrames), voiceBlock.data());
            else
                voice.Read(voiceBlock.data(), kFrames);
            const float left = ClipVolume(i) * LeftGain(ClipPan(i));
            const float right = ClipVolume(i) * RightGain(ClipPan(i));
            AddMono(block.data(), Opaque(voiceBlock.data()), left, right);
        }
        Keep(block.data());
        benchmark::ClobberMemory();
        first.Keep([&] { return BlockSum(block.data()); });
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["first"] = first.Value();
    state.counters["voices"] = double(kClipVoices);
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(state.iterations() * kFrames);
    state.counters["sum"] = BlockSum(block.data());
    for (ClipVoice& voice : voices)
        if (voice.converter != nullptr)
            src_delete(voice.converter);
}

void KitClipVoices(benchmark::State& state)
{
    const double pitch = double(state.range(0)) / 100.0;
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
    system->setSoftwareChannels(kClipVoices);
    system->init(2 * kClipVoices, 0, nullptr);
    FMOD::Sound* bank = nullptr;
    FMOD::Sound* clip = OpenClip(system, bank);
    int playing = 0;
    for (int i = 0; i < kClipVoices && clip != nullptr; ++i)
    {
        FMOD::Channel* channel = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, clip, true, &channel) != FMOD_OK)
            continue;
        channel->setVolume(ClipVolume(i));
        channel->setPan(ClipPan(i));
        channel->setFrequency(float(double(kClipRate) * pitch));
        channel->setPaused(false);
        ++playing;
    }
    FirstBlockSum first;
    for (auto _ : state)
    {
        FMOD::Host::ClearCaptured(system);
        FMOD::Host::StepCapture(system, 1);
        first.Keep([&] { return KitBlockSum(system); });
    }
    const std::vector<float>& last = FMOD::Host::CapturedSamples(system);
    state.SetItemsProcessed(state.iterations());
    state.counters["first"] = first.Value();
    state.counters["voices"] = double(playing);
    state.counters["blocks"] = double(state.iterations());
    state.counters["frames"] = double(last.size() / 2 * state.iterations());
    state.counters["sum"] = KitBlockSum(system);
    system->release();
}
} // namespace

BENCHMARK(PlainLoopMix)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitGroupTreeMix)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopClipVoices)->Arg(100)->Arg(150)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitClipVoices)->Arg(100)->Arg(150)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainLoopMix", "KitGroupTreeMix", {"frames/iteration", {"first", 1e-4}, {"sum", 1e-4}}},
                               {"PlainLoopClipVoices",
                                "KitClipVoices",
                                {"frames/iteration", "voices", {"first", 1e-4}}}},
                     .work = {"blocks"});
