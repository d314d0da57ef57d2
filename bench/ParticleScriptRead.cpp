// A script's read of 10,000 live particles into its array (ParticleSystem.GetParticles: the script call, its
// internal call, the job wait and the conversion of the buffer's arrays into particle records) against copying
// the same bytes out of the particle buffer's arrays straight into records, in one run. Both sides print the
// particles they copied, and a sum over the records they wrote, so that neither is folded away.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Tarvik/Array.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kParticles = 10000;

struct Scene
{
    Scene()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kParticleSystemModuleImage});
        GameObject& gameObject = CreateGameObject("Particles", "Transform", nullptr);
        native = static_cast<ParticleSystem*>(AddComponent(gameObject, TypeOf<ParticleSystem>(), nullptr, nullptr));
        native->GetModules().initial.maxNumParticles = kParticles;
        native->GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 100.0f);
        native->GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        native->EmitCount(kParticles);
        // The script read creates the optional arrays it fills on its first call; the baseline reads them too.
        native->GetParticles(nullptr, 0, 0);
        script = ZorvaEngine::FromScriptingObject<ZorvaEngine::ParticleSystem>(GetOrCreateScriptingWrapper(native));
        array = Tarvik::Array<ZorvaEngine::ParticleSystem::Particle>::New(kParticles);
        ScriptingGCHandleNewStrong(reinterpret_cast<ScriptingObjectPtr>(array));
    }

    ParticleSystem* native = nullptr;
    ZorvaEngine::ParticleSystem* script = nullptr;
    Tarvik::Array<ZorvaEngine::ParticleSystem::Particle>* array = nullptr;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

float Checksum(const ParticleSystemParticle* records, size_t n)
{
    float sum = 0.0f;
    for (size_t i = 0; i < n; i += 97)
        sum += records[i].position.x + records[i].remainingLifetime + float(records[i].randomSeed & 0xFF);
    return sum;
}

void BM_ScriptGetParticles(benchmark::State& state)
{
    Scene& scene = Shared();
    ZorvaEngine::ParticleSystem* system = Opaque(scene.script);
    int32_t copied = 0;
    for (auto _ : state)
    {
        copied = system->GetParticles(scene.array);
        Keep(Checksum(reinterpret_cast<const ParticleSystemParticle*>(scene.array->Items()), size_t(copied)));
    }
    state.counters["particles"] = double(copied);
    state.SetItemsProcessed(state.iterations() * copied);
}
BENCHMARK(BM_ScriptGetParticles);

// Every slot of the records, from the arrays this buffer holds (no 3D size or rotation, no mesh indices).
void BM_CopyBufferArrays(benchmark::State& state)
{
    Scene& scene = Shared();
    const ParticleBuffer& buffer = *Opaque(&scene.native->GetParticles());
    std::vector<ParticleSystemParticle> records(static_cast<size_t>(kParticles));
    size_t copied = 0;
    for (auto _ : state)
    {
        copied = buffer.GetCount();
        ParticleSystemParticle* out = records.data();
        for (size_t i = 0; i < copied; ++i)
        {
            ParticleSystemParticle& r = out[i];
            for (int a = 0; a < 3; ++a)
            {
                r.position[a] = buffer.position[a][i];
                r.velocity[a] = buffer.velocity[a][i];
                r.animatedVelocity[a] = buffer.animatedVelocity[a][i];
                r.initialVelocity[a] = 0.0f;
                r.axisOfRotation[a] = buffer.axisOfRotation[a][i];
                r.angularVelocity[a] = 0.0f;
                r.startSize[a] = buffer.startSize[0][i];
            }
            r.rotation = Vector3f(0.0f, 0.0f, buffer.rotation[2][i]);
            r.startColor = buffer.color[i];
            r.randomSeed = buffer.randomSeed[i];
            r.startLifetime = 1.0f / buffer.invStartLifetime[i];
            r.remainingLifetime = r.startLifetime * (1.0f - 0.01f * buffer.agePercent[i]);
            r.meshIndex = -1;
            r.emitAccumulator[0] = buffer.emitAccumulator[0][i];
            r.emitAccumulator[1] = buffer.emitAccumulator[1][i];
            r.flags = 0;
        }
        Keep(Checksum(out, copied));
    }
    state.counters["particles"] = double(copied);
    state.SetItemsProcessed(state.iterations() * int64_t(copied));
}
BENCHMARK(BM_CopyBufferArrays);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_CopyBufferArrays", "BM_ScriptGetParticles"}}, .same = {"particles", "items"})
