// The audio manager's frame with 1,000 playing 3D sources (spatial blend by a two-key curve over distance,
// logarithmic rolloff, Doppler) around a listener, every source moved a little each frame, against a plain loop
// that computes the same distances, rolloff, Doppler pitches and blend values over the same positions. The
// capture is never stepped, so no mixing runs beside either side. Both print the sources and frames they
// updated and sums of their first frame's values ("first") and their last frame's ("sum"): attenuation plus
// Doppler pitch plus blend over the sources. Each side starts from the same frame, half a cycle away from its
// first timed one, so the first sums agree in every run and a side that updated nothing keeps other values; the
// positions repeat every 100 frames, so the last sums agree when both end on the same frame of the cycle. Both
// within 0.2%: the two sides round the rolloff and Doppler terms differently.

#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/AudioSamples.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/TemporaryFolder.h"
#include "bench/AudioBenchSums.h"
#include "bench/BenchmarkMain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kSources = 1000;
constexpr float kMinDistance = 1.0f;
constexpr float kMaxDistance = 100.0f;
constexpr float kNearBlend = 1.0f;
constexpr float kFarBlend = 0.25f;

Vector3f Position(int i, int frame)
{
    const float angle = 0.0063f * float(i);
    const float radius = 2.0f + float(i % 50) + 0.01f * float(frame % 100);
    return Vector3f(radius * std::cos(angle), 0.1f * float(i % 7), radius * std::sin(angle));
}

struct Scene
{
    Scene()
    {
        enginetest::StartEngine();
        SetIsWorldPlaying(true);
        CreateVirtualFileSystem();
        CreateAsyncReadManager();
        time = clock.Install();
        StoredAudioSettings settings;
        settings.virtualVoices = 2048;
        manager = CreateTestAudioManager(settings);
        const std::vector<uint8_t> bank = audiotest::ToneBank(FMOD::kSoundBankCodecPCM, 440.0, 0.5f);
        const std::string path = folder.Path("tone.resource");
        audiotest::WriteResource(path, bank);
        clip = CreateObjectFromCode<AudioClip>();
        clip->SetSettings(audiotest::ResourceClipSettings(path, bank.size(), 0.5f));
        ear = &CreateGameObject("Ear", "Transform", "AudioListener", nullptr);
        const Keyframe blend[2] = {Keyframe(0.0f, kNearBlend), Keyframe(1.0f, kFarBlend)};
        for (int i = 0; i < kSources; ++i)
        {
            GameObject& go = CreateGameObject("Speaker", "Transform", nullptr);
            go.GetTransformPtr()->SetPosition(Position(i, 0));
            auto* source = static_cast<AudioSource*>(AddComponent(go, TypeOf<AudioSource>(), nullptr, nullptr));
            source->SetAudioClip(clip);
            source->SetLoop(true);
            source->SetMinDistance(kMinDistance);
            source->SetMaxDistance(kMaxDistance);
            source->GetPanLevelCurve().Assign(blend, blend + 2);
            source->Play();
            sources.push_back(source);
        }
        Frame(0);
        Frame(1);
    }
    ~Scene()
    {
        for (AudioSource* source : sources)
            DestroyObjectHighLevel(&source->GetGameObject());
        DestroyObjectHighLevel(ear);
        DestroyObjectHighLevel(clip);
        DestroyObjectHighLevel(manager);
        clock.Remove();
        DestroyAsyncReadManager();
        DestroyVirtualFileSystem();
    }
    void Move(int frame)
    {
        for (int i = 0; i < kSources; ++i)
            sources[size_t(i)]->GetGameObject().GetTransformPtr()->SetPosition(Position(i, frame));
        InjectedClockTime::Advance(1);
        time->Update();
    }
    void Frame(int frame)
    {
        Move(frame);
        manager->Update();
    }
    int Playing() const
    {
        int playing = 0;
        for (const AudioSource* source : sources)
            playing += source->IsPlaying() && source->GetMainChannel().IsValid() ? 1 : 0;
        return playing;
    }

    AudioCaptureScope capture;
    TemporaryFolder folder;
    InjectedClockTime clock;
    TimeManager* time = nullptr;
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    GameObject* ear = nullptr;
    std::vector<AudioSource*> sources;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

double CacheSum(const Scene& scene)
{
    double sum = 0.0;
    for (const AudioSource* source : scene.sources)
    {
        const AudioSource::ParameterCache& c = source->GetParameterCache();
        sum += double(c.attenuation) + double(c.dopplerPitch) + double(c.panLevel);
    }
    return sum;
}

void BM_AudioManagerUpdate(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.Frame(51);
    int frame = 2;
    int64_t frames = 0;
    FirstBlockSum first;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move(frame++);
        state.ResumeTiming();
        scene.manager->Update();
        ++frames;
        first.Keep([&] { return CacheSum(scene); });
    }
    state.counters["sources"] = scene.Playing();
    state.counters["frames"] = double(frames);
    state.counters["first"] = first.Value();
    state.counters["sum"] = CacheSum(scene);
    state.SetItemsProcessed(frames * kSources);
}
BENCHMARK(BM_AudioManagerUpdate);

// The same values from the same positions, in plain arrays.
void BM_PlainSourceLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.Frame(51);
    AnimationCurve blendCurve;
    const Keyframe blend[2] = {Keyframe(0.0f, kNearBlend), Keyframe(1.0f, kFarBlend)};
    blendCurve.Assign(blend, blend + 2);
    std::vector<Vector3f> previous(kSources), positions(kSources);
    std::vector<float> attenuation(kSources), doppler(kSources), pan(kSources);
    for (int i = 0; i < kSources; ++i)
        previous[size_t(i)] = scene.sources[size_t(i)]->GetParameterCache().position;
    const Vector3f listener = scene.ear->GetTransformPtr()->GetPosition();
    const float dopplerFactor = scene.manager->GetDopplerFactor();
    const auto valuesSum = [&]
    {
        double sum = 0.0;
        for (int i = 0; i < kSources; ++i)
            sum += double(attenuation[size_t(i)]) + double(doppler[size_t(i)]) + double(pan[size_t(i)]);
        return sum;
    };
    int frame = 2;
    int64_t frames = 0;
    FirstBlockSum first;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Move(frame++);
        for (int i = 0; i < kSources; ++i)
            positions[size_t(i)] = scene.sources[size_t(i)]->GetGameObject().GetTransformPtr()->GetPosition();
        state.ResumeTiming();
        const float inverseDelta = scene.time->GetInvDeltaTime();
        for (int i = 0; i < kSources; ++i)
        {
            const Vector3f toSource = positions[size_t(i)] - listener;
            const Vector3f velocity = (positions[size_t(i)] - previous[size_t(i)]) * inverseDelta;
            previous[size_t(i)] = positions[size_t(i)];
            const float distance = Magnitude(toSource);
            const float level = std::min(std::max(blendCurve.Evaluate(distance / kMaxDistance), 0.0f), 1.0f);
            const float speed = distance > 0.0f ? Dot(velocity, toSource) / distance : 0.0f;
            const float pitch = std::max((340.0f - dopplerFactor * speed) / 340.0f, 0.000001f);
            doppler[size_t(i)] = (1.0f - level) + level * pitch;
            attenuation[size_t(i)] = std::min(kMinDistance / std::max(distance, 0.000001f), 1.0f);
            pan[size_t(i)] = level;
        }
        Keep(attenuation.data());
        Keep(doppler.data());
        Keep(pan.data());
        ++frames;
        first.Keep(valuesSum);
    }
    state.counters["sources"] = kSources;
    state.counters["frames"] = double(frames);
    state.counters["first"] = first.Value();
    state.counters["sum"] = valuesSum();
    state.SetItemsProcessed(frames * kSources);
}
BENCHMARK(BM_PlainSourceLoop);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainSourceLoop", "BM_AudioManagerUpdate"}},
                     .same = {"sources", "frames/iteration", {"first", 2e-3}, {"sum", 2e-3, "frames"}, "items"})
