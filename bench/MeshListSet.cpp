// A script mesh's positions set every frame from a list of 4,000 vertices (the list form: its items array
// read in place), against the same positions set from a new script array each frame (the array form as a
// script that builds its array anew uses it), against a plain copy of the same 48,000 bytes. One run; the
// counters show what each frame allocates: heap blocks and script-heap bytes, both 0 for the list form.

#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "ScriptAPI/Core/Mesh.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <cstring>
#include <vector>

namespace
{
using AllocationCounters = allocationcounter::FrameCounters;

constexpr int32_t kVertices = 4000;

struct World
{
    World()
    {
        BringUpCoreScriptDomain();

        mesh = Tarvik::New<ZorvaEngine::Mesh>();
        handle = Tarvik::NewStrongHandle(mesh);
        list = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>(kVertices);
        listHandle = Tarvik::NewStrongHandle(list);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            const ZorvaEngine::Vector3 position(float(i % 64), float(i / 64), 0.25f * float(i & 3));
            list->Add(position);
            positions.push_back(position);
        }
        copy.resize(positions.size());
        // The mesh takes its size once, so that every frame replaces positions of the same count.
        mesh->SetVertices(list);
    }

    ZorvaEngine::Mesh* mesh = nullptr;
    Tarvik::List<ZorvaEngine::Vector3>* list = nullptr;
    Tarvik::GCHandle handle = Tarvik::kInvalidHandle;
    Tarvik::GCHandle listHandle = Tarvik::kInvalidHandle;
    std::vector<ZorvaEngine::Vector3> positions;
    std::vector<ZorvaEngine::Vector3> copy;
};

World& Shared()
{
    static World world;
    return world;
}


void SetVerticesFromList(benchmark::State& state)
{
    World& world = Shared();
    ZorvaEngine::Mesh* mesh = Opaque(world.mesh);
    Tarvik::List<ZorvaEngine::Vector3>* list = Opaque(world.list);
    AllocationCounters counters(state);
    float shift = 0;
    for (auto _ : state)
    {
        // A new frame's positions: the first one moves, so that no frame repeats the last.
        (*list)[0].x = shift += 1.0f;
        mesh->SetVertices(list);
    }
    counters.Report(state);
    Keep(static_cast<::Mesh*>(mesh->GetCachedPtr())->GetVertexCount());
}

void SetVerticesFromNewArray(benchmark::State& state)
{
    World& world = Shared();
    ZorvaEngine::Mesh* mesh = Opaque(world.mesh);
    AllocationCounters counters(state);
    float shift = 0;
    for (auto _ : state)
    {
        auto* array = Tarvik::Array<ZorvaEngine::Vector3>::New(kVertices);
        std::memcpy(static_cast<void*>(array->Items()), world.positions.data(),
                    sizeof(ZorvaEngine::Vector3) * kVertices);
        (*array)[0].x = shift += 1.0f;
        mesh->set_vertices(array);
    }
    counters.Report(state);
    Keep(static_cast<::Mesh*>(mesh->GetCachedPtr())->GetVertexCount());
}

void PlainCopyOfThePositions(benchmark::State& state)
{
    World& world = Shared();
    AllocationCounters counters(state);
    float shift = 0;
    // From the list's own items, as the list form reads them.
    ZorvaEngine::Vector3* source = world.list->Items()->Items();
    for (auto _ : state)
    {
        source[0].x = shift += 1.0f;
        std::memcpy(Opaque(world.copy.data()), Opaque(source), sizeof(ZorvaEngine::Vector3) * kVertices);
        benchmark::ClobberMemory();
    }
    counters.Report(state);
    Keep(world.copy[0].x);
}
} // namespace

BENCHMARK(SetVerticesFromList)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetVerticesFromNewArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainCopyOfThePositions)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainCopyOfThePositions", "SetVerticesFromList"},
                               {"SetVerticesFromNewArray", "SetVerticesFromList"}},
                     .same = {"items"})
