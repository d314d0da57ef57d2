// A UI element's 4,000 vertices split into their eight channel lists and its index list, and rebuilt from
// them through the same indices (the script calls, writing the lists in place), against one plain loop
// copying the same fields out and back. One run; after the first frame neither call allocates (heap blocks
// and script-heap bytes per frame).

#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <vector>

namespace
{
using AllocationCounters = allocationcounter::FrameCounters;
using ZorvaEngine::CanvasRenderer;
using ZorvaEngine::Color32;
using ZorvaEngine::UIVertex;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

constexpr int32_t kVertices = 4000;

// Makes an empty script list and roots it through a handle in kept. The returned plain pointer is
// good only as long as that handle lives, which is why World keeps both together.
template <class T> Tarvik::List<T>* NewList(std::vector<Tarvik::GCHandle>& kept)
{
    auto* list = Tarvik::New<Tarvik::List<T>>();
    kept.push_back(Tarvik::NewStrongHandle(list));
    return list;
}

struct World
{
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        vertices = NewList<UIVertex>(kept);
        rebuilt = NewList<UIVertex>(kept);
        positions = NewList<Vector3>(kept);
        normals = NewList<Vector3>(kept);
        colors = NewList<Color32>(kept);
        uv0 = NewList<Vector2>(kept);
        uv1 = NewList<Vector2>(kept);
        uv2 = NewList<Vector2>(kept);
        uv3 = NewList<Vector2>(kept);
        tangents = NewList<Vector4>(kept);
        indices = NewList<int32_t>(kept);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            // Value initialisation zeroes uv1 to uv3, which are not set below, so every channel
            // holds defined data.
            UIVertex v{};
            v.position = Vector3(float(i % 64), float(i / 64), 0);
            v.normal = Vector3(0, 0, -1);
            v.tangent = Vector4(1, 0, 0, -1);
            // The red channel wraps at 256, so vertex 300 gets 44. Position and uv0 vary as well:
            // vertex 100 lies at (36, 1, 0) with a uv0 x of 0.025.
            v.color = Color32(uint8_t(i), 255, 255, 255);
            v.uv0 = Vector2(float(i) / kVertices, 0.5f);
            vertices->Add(v);
        }
        // The plain arrays get their full size here, outside both benchmarks, so the copy loop can
        // write by index without allocating.
        plain.resize(kVertices);
        plainPositions.resize(kVertices);
        plainNormals.resize(kVertices);
        plainColors.resize(kVertices);
        plainUV.resize(4 * kVertices);
        plainTangents.resize(kVertices);
        plainIndices.resize(kVertices);
    }
    // The split must come first: it fills the channel and index lists that the second call reads
    // to build rebuilt. Arguments are matched by position, and the four uv lists share one type,
    // as do positions and normals, so swapping two of them would still compile.
    void SplitAndCreate()
    {
        CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                             indices);
        CanvasRenderer::CreateUIVertexStream(rebuilt, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                             indices);
    }

    std::vector<Tarvik::GCHandle> kept;
    Tarvik::List<UIVertex>* vertices = nullptr;
    Tarvik::List<UIVertex>* rebuilt = nullptr;
    Tarvik::List<Vector3>* positions = nullptr;
    Tarvik::List<Vector3>* normals = nullptr;
    Tarvik::List<Color32>* colors = nullptr;
    Tarvik::List<Vector2>* uv0 = nullptr;
    Tarvik::List<Vector2>* uv1 = nullptr;
    Tarvik::List<Vector2>* uv2 = nullptr;
    Tarvik::List<Vector2>* uv3 = nullptr;
    Tarvik::List<Vector4>* tangents = nullptr;
    Tarvik::List<int32_t>* indices = nullptr;
    std::vector<UIVertex> plain;
    std::vector<Vector3> plainPositions;
    std::vector<Vector3> plainNormals;
    std::vector<Color32> plainColors;
    // All four uv sets share one array, interleaved by vertex: vertex 10 owns entries 40 to 43,
    // for uv0 to uv3 in that order.
    std::vector<Vector2> plainUV;
    std::vector<Vector4> plainTangents;
    std::vector<int32_t> plainIndices;
};

// Both benchmarks use this one World and both overwrite the x position of source vertex 0, so
// neither may rely on its initial value.
World& Shared()
{
    static World world;
    return world;
}


void SplitAndCreateStreams(benchmark::State& state)
{
    World& world = Shared();
    // The first frame sizes every list; the counted frames reuse them.
    world.SplitAndCreate();
    // Created after the warm-up call, so that the growth of the lists from empty is not counted as
    // per-frame allocation.
    AllocationCounters counters(state, kVertices);
    // Gives vertex 0 a new x each frame, 1 then 2 and so on, so the input is never the same twice
    // in a row. The value read from rebuilt at the end has passed through both calls.
    float shift = 0;
    for (auto _ : state)
    {
        (*Opaque(world.vertices))[0].position.x = shift += 1.0f;
        world.SplitAndCreate();
    }
    counters.Report(state);
    Keep((*world.rebuilt)[0].position.x);
}

void PlainFieldCopyLoop(benchmark::State& state)
{
    World& world = Shared();
    // A direct pointer to the list's element storage, taken once. It holds only while the list
    // does not grow, so nothing may be added to vertices during this benchmark.
    UIVertex* source = world.vertices->Items()->Items();
    AllocationCounters counters(state, kVertices);
    float shift = 0;
    for (auto _ : state)
    {
        source[0].position.x = shift += 1.0f;
        const UIVertex* in = Opaque(source);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            world.plainPositions[i] = in[i].position;
            world.plainNormals[i] = in[i].normal;
            world.plainColors[i] = in[i].color;
            world.plainUV[4 * i] = in[i].uv0;
            world.plainUV[4 * i + 1] = in[i].uv1;
            world.plainUV[4 * i + 2] = in[i].uv2;
            world.plainUV[4 * i + 3] = in[i].uv3;
            world.plainTangents[i] = in[i].tangent;
            world.plainIndices[i] = i;
        }
        // Makes the compiler treat memory as read and changed here, so the stores of the first
        // loop must really happen and the second loop has to load the values again.
        benchmark::ClobberMemory();
        for (int32_t i = 0; i < kVertices; ++i)
        {
            // The vertex is fetched through the stored index, as an index list requires, although
            // m equals i with the identity indices written above.
            const int32_t m = Opaque(world.plainIndices.data())[i];
            // The initialiser is positional: position, normal, tangent, colour, then uv0 to uv3.
            // It has to follow the member order of UIVertex, which differs from the argument order
            // of the stream calls.
            world.plain[i] = UIVertex{world.plainPositions[m],  world.plainNormals[m],   world.plainTangents[m],
                                      world.plainColors[m],     world.plainUV[4 * m],    world.plainUV[4 * m + 1],
                                      world.plainUV[4 * m + 2], world.plainUV[4 * m + 3]};
        }
        benchmark::ClobberMemory();
    }
    counters.Report(state);
    Keep(world.plain[0].position.x);
}
} // namespace

BENCHMARK(SplitAndCreateStreams)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFieldCopyLoop)->Unit(benchmark::kMicrosecond);

// The zero entries depend on the setup: the script lists reach their size in the uncounted first
// call, and the plain arrays in the World constructor.
ZORVA_BENCHMARK_MAIN(.pairs = {{"SplitAndCreateStreams", "PlainFieldCopyLoop"}}, .same = {"items"},
                     .zero = {"heap_blocks_per_frame", "script_bytes_per_frame"})
