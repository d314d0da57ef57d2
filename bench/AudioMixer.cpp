// One mixer runtime update with 64 groups and 512 parameters all in a transition between two snapshots,
// against a plain loop that interpolates the same arrays and converts the same 64 group volumes from decibels
// to gains. Both move the transition by the same step each iteration and print the parameters and updates
// they did and a sum of their last values, which agree when both ran the same number of updates.

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixerConstantBuilder.h"
#include "Modules/Audio/Public/mixer/audiomixerruntime.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kGroups = 64;
constexpr uint32_t kParameters = 512;
// Long enough that no run reaches the end of the transition.
constexpr float kDuration = 1.0e6f;
constexpr float kStep = 0.01f;

float StartValue(uint32_t p)
{
    return -60.0f + float(p % 97) * 0.5f;
}
float TargetValue(uint32_t p)
{
    return -10.0f - float(p % 89) * 0.25f;
}

struct Mixer
{
    Mixer()
    {
        enginetest::StartEngine();
        manager = CreateTestAudioManager();
        audio::mixer::MixerDescription d;
        for (uint32_t g = 0; g < kGroups; ++g)
        {
            audio::mixer::MixerDescription::Group group;
            group.name = "Group" + std::to_string(g);
            group.parent = g == 0 ? -1 : 0;
            group.id.data[0] = g + 1;
            // Volumes at the even parameters, pitches kept at 1 by the odd ones below 128.
            group.volumeIndex = 2 * g;
            group.pitchIndex = 2 * g + 1;
            d.groups.push_back(group);
        }
        std::vector<float> from(kParameters), to(kParameters);
        for (uint32_t p = 0; p < kParameters; ++p)
        {
            const bool pitch = p < 2 * kGroups && p % 2 == 1;
            from[p] = pitch ? 1.0f : StartValue(p);
            to[p] = pitch ? 1.0f : TargetValue(p);
        }
        d.snapshots.push_back({"From", from, {}});
        d.snapshots.push_back({"To", to, {}});
        constant = audio::mixer::BuildAudioMixerConstant(d, allocator);
        memory = audio::mixer::CreateAudioMixerMemory(*constant, manager->GetFMODSystem(), allocator, 0, false);
        audio::mixer::TransitionToSnapshot(*memory, 1, kDuration);
    }
    ~Mixer()
    {
        audio::mixer::DestroyAudioMixerMemory(memory, *constant, manager->GetFMODSystem(), allocator);
        audio::mixer::DestroyAudioMixerConstant(constant, allocator);
        DestroyObjectHighLevel(manager);
    }

    AudioCaptureScope capture;
    audio::memory::HeapAllocator allocator{kMemAudio};
    AudioManager* manager = nullptr;
    audio::mixer::AudioMixerConstant* constant = nullptr;
    audio::mixer::AudioMixerMemory* memory = nullptr;
};

Mixer& TheMixer()
{
    static Mixer mixer;
    return mixer;
}

void BM_UpdateAudioMixerMemory(benchmark::State& state)
{
    Mixer& mixer = TheMixer();
    int64_t updates = 0;
    for (auto _ : state)
    {
        audio::mixer::UpdateAudioMixerMemory(*mixer.constant, *mixer.memory, mixer.manager->GetFMODSystem(), kStep,
                                             0.0f);
        ++updates;
    }
    double sum = 0.0;
    for (uint32_t p = 0; p < kParameters; ++p)
        sum += double(mixer.memory->currentValues[p]);
    for (uint32_t g = 0; g < kGroups; ++g)
        sum += double(mixer.memory->meterFaders[g].targetGain.load());
    state.counters["groups"] = kGroups;
    state.counters["parameters"] = mixer.memory->parameterCount;
    state.counters["updates"] = double(updates);
    state.counters["progress"] = mixer.memory->transitionProgress;
    state.counters["sum"] = sum;
    state.SetItemsProcessed(updates * kParameters);
}
BENCHMARK(BM_UpdateAudioMixerMemory);

// The same interpolation and gains in plain arrays.
void BM_PlainMixerLoop(benchmark::State& state)
{
    std::vector<float> start(kParameters), target(kParameters), current(kParameters), gains(kGroups);
    for (uint32_t p = 0; p < kParameters; ++p)
    {
        const bool pitch = p < 2 * kGroups && p % 2 == 1;
        start[p] = pitch ? 1.0f : StartValue(p);
        target[p] = pitch ? 1.0f : TargetValue(p);
    }
    float progress = 0.0f;
    int64_t updates = 0;
    for (auto _ : state)
    {
        progress = std::min(progress + kStep / kDuration, 1.0f);
        for (uint32_t p = 0; p < kParameters; ++p)
            current[p] = start[p] + progress * (target[p] - start[p]);
        for (uint32_t g = 0; g < kGroups; ++g)
        {
            const float db = current[2 * g];
            gains[g] = db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
        }
        Keep(current.data());
        Keep(gains.data());
        ++updates;
    }
    double sum = 0.0;
    for (uint32_t p = 0; p < kParameters; ++p)
        sum += double(current[p]);
    for (uint32_t g = 0; g < kGroups; ++g)
        sum += double(gains[g]);
    state.counters["groups"] = kGroups;
    state.counters["parameters"] = kParameters;
    state.counters["updates"] = double(updates);
    state.counters["progress"] = progress;
    state.counters["sum"] = sum;
    state.SetItemsProcessed(updates * kParameters);
}
BENCHMARK(BM_PlainMixerLoop);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainMixerLoop", "BM_UpdateAudioMixerMemory"}},
                     .same = {"groups", "parameters", {"progress", 1e-5, "updates"}, {"sum", 1e-4, "updates"}, "items"},
                     .work = {"updates"})
