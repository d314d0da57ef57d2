// One frame of 64 particle systems of 2,000 live particles each (rate emission in its steady state, gravity)
// through the particle manager's two player-loop halves, one update job per system on the job system, against
// one plain loop on one thread doing the same emission, gravity, integration, ageing and kills on as many
// particles in plain arrays. The systems simulate whether a camera sees them or not (no camera does here), and
// each side prints its live particles; the jobbed side fails unless both hold the same number. Real time and
// the process's CPU time of each; the jobbed side takes the worker count as its argument.

#include <cmath>
#include <string>
#include <vector>

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "bench/JobBench.h"

namespace
{
const int kSystems = 64;
const float kLifetime = 2.0f;
const float kRate = 1000.0f;
const double kFrame = 1.0 / 60.0;
const Vector3f kGravity(0.0f, -9.81f, 0.0f);

double s_Clock = 0.0;
double Clock()
{
    return s_Clock;
}

class BenchPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return kGravity; }
};

struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        CreateJobSystem();
        SetIPhysics(&physics);
        TimeManager::SetRealTimeSource(&Clock);
        time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, time);
        time->ResetTime(true);
        for (int i = 0; i < kSystems; ++i)
        {
            GameObject& gameObject = CreateGameObject("Particles", "Transform", nullptr);
            ParticleSystem* system =
                static_cast<ParticleSystem*>(AddComponent(gameObject, TypeOf<ParticleSystem>(), nullptr, nullptr));
            InitialModule& main = system->GetModules().initial;
            main.startLifetime.Reset(MinMaxCurveMode::Scalar, kLifetime);
            main.startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
            main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
            main.maxNumParticles = 4000;
            // Invisible systems would pause: no camera looks at these.
            system->GetReadOnlyState().cullingMode = ParticleSystem::kCullingAlwaysSimulate;
            system->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, kRate);
            system->Play();
            systems.push_back(system);
        }
        // Past one lifetime the births and deaths of each frame balance.
        for (int frame = 0; frame < 180; ++frame)
            Frame();
    }
    void Frame()
    {
        s_Clock += kFrame;
        time->Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    size_t LiveParticles() const
    {
        size_t n = 0;
        for (const ParticleSystem* system : systems)
            n += system->GetParticleCount();
        return n;
    }

    BenchPhysics physics;
    TimeManager* time = nullptr;
    std::vector<ParticleSystem*> systems;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

size_t PlainLiveParticles();

void BM_ParticleSystemsJobbedUpdate(benchmark::State& state)
{
    Scene& scene = Shared();
    jobbench::UseWorkers(state);
    const size_t plain = PlainLiveParticles();
    // The same steady state: equal but for the one birth a frame that each system's emission fraction may
    // hold back on either side.
    const size_t live = scene.LiveParticles();
    if (live + size_t(kSystems) < plain || live > plain + size_t(kSystems))
    {
        const std::string message = "the jobbed systems hold " + std::to_string(live) + " particles, the plain loop " +
                                    std::to_string(plain);
        state.SkipWithError(message.c_str());
    }
    for (auto _ : state)
        scene.Frame();
    state.counters["particles"] = double(scene.LiveParticles());
    state.counters["plain_particles"] = double(plain);
    state.SetItemsProcessed(state.iterations() * int64_t(scene.LiveParticles()));
}
BENCHMARK(BM_ParticleSystemsJobbedUpdate)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The same particles in plain arrays, one system after the other on the calling thread.
struct PlainSystem
{
    std::vector<float> position[3], velocity[3], age;
    float accumulator = 0.0f;
    uint32_t random = 12345u;

    float Next01()
    {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return float(random & 0xFFFFFF) / float(0xFFFFFF);
    }
    void Step(float dt)
    {
        // Gravity, integration and ageing.
        const size_t n = age.size();
        for (int a = 0; a < 3; ++a)
        {
            float* v = velocity[a].data();
            float* p = position[a].data();
            const float g = kGravity[a] * dt;
            for (size_t i = 0; i < n; ++i)
            {
                v[i] += g;
                p[i] += v[i] * dt;
            }
        }
        float* ages = age.data();
        for (size_t i = 0; i < n; ++i)
            ages[i] += dt / kLifetime;
        // Kills: the last particle takes the dead one's place.
        size_t count = n;
        for (size_t i = 0; i < count;)
        {
            if (ages[i] <= 1.0f)
            {
                ++i;
                continue;
            }
            --count;
            ages[i] = ages[count];
            for (int a = 0; a < 3; ++a)
            {
                position[a][i] = position[a][count];
                velocity[a][i] = velocity[a][count];
            }
        }
        age.resize(count);
        for (int a = 0; a < 3; ++a)
        {
            position[a].resize(count);
            velocity[a].resize(count);
        }
        // Then emission at the rate, with the fraction carried to the next frame; the newborns have already
        // moved and aged by their share of the step.
        accumulator += kRate * dt;
        const int births = int(accumulator);
        accumulator -= float(births);
        for (int b = 0; b < births; ++b)
        {
            const float lived = Next01() * dt;
            for (int a = 0; a < 3; ++a)
            {
                const float direction = a == 2 ? 5.0f : 0.0f;
                velocity[a].push_back(direction + kGravity[a] * lived);
                position[a].push_back(direction * lived);
            }
            age.push_back(lived / kLifetime);
        }
    }
};

std::vector<PlainSystem> WarmPlainSystems()
{
    std::vector<PlainSystem> systems(kSystems);
    for (int frame = 0; frame < 180; ++frame)
        for (PlainSystem& system : systems)
            system.Step(float(kFrame));
    return systems;
}

size_t PlainLiveParticles()
{
    size_t live = 0;
    for (const PlainSystem& system : WarmPlainSystems())
        live += system.age.size();
    return live;
}

void BM_PlainParticleLoop(benchmark::State& state)
{
    Shared();
    jobbench::UseWorkers(state);
    std::vector<PlainSystem> systems = WarmPlainSystems();
    size_t live = 0;
    for (auto _ : state)
    {
        for (PlainSystem& system : systems)
            system.Step(Opaque(float(kFrame)));
        benchmark::ClobberMemory();
    }
    for (const PlainSystem& system : systems)
    {
        live += system.age.size();
        Keep(system.position[1].empty() ? 0.0f : system.position[1][0]);
    }
    state.counters["particles"] = double(live);
    state.SetItemsProcessed(state.iterations() * int64_t(live));
}
BENCHMARK(BM_PlainParticleLoop)
    ->Apply(jobbench::WorkerCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
} // namespace

// The jobbed systems run on from one worker count to the next: the live count may lack the one birth a frame per
// system that the emission fraction holds back (64 of 128,000), which the jobbed side checks itself.
ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_PlainParticleLoop", "BM_ParticleSystemsJobbedUpdate"}},
                         .same = {{"particles", 0.00051}, {"items", 0.00051}});
