#pragma once
// Shared by the culling benchmarks: the scene's meshes live on an OpenGL ES device, so that the renderers'
// fills run in jobs as they do in the player; every mesh fill is counted, apart for the job fill and the
// main-thread fill, so that a reader sees both sides made the same records the same way; and the plain loop's
// fills of one visible list, run inline on the main thread.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cullingbench
{
struct FillCounts
{
    std::atomic<int64_t> job{0};
    std::atomic<int64_t> mainThread{0};
};

inline FillCounts& Fills()
{
    static FillCounts counts;
    return counts;
}

// Records written per call; one call takes a run of mesh renderers, so the count costs one add a run.
inline void CountedJobFill(RenderNodeQueuePrepareContext& context)
{
    const int32_t before = context.nodeIndex;
    MeshRenderer::PrepareJob(context);
    Fills().job.fetch_add(context.nodeIndex - before, std::memory_order_relaxed);
}

inline void CountedMainThreadFill(RenderNodeQueuePrepareContext& context)
{
    const int32_t before = context.nodeIndex;
    MeshRenderer::PrepareMainThread(context);
    Fills().mainThread.fetch_add(context.nodeIndex - before, std::memory_order_relaxed);
}

// The device, the job system and the object model; the mesh fills counted. Ends the program when no device
// can be made: without one every fill would stay on the main thread and the sides would not be comparable.
inline void StartDevice(glesbench::BenchDevice& gles, int32_t screenWidth, int32_t screenHeight)
{
    if (!gles.Start(false))
    {
        std::fprintf(stderr, "no OpenGL ES device: the culling benchmarks need one for their meshes\n");
        std::exit(1);
    }
    gles.screen.width = screenWidth;
    gles.screen.height = screenHeight;
    RegisterRenderNodePrepareCallbacks(kRendererMesh, &CountedMainThreadFill, &CountedJobFill, nullptr, nullptr,
                                       nullptr);
}

// The plain side's fills: the records of one visible list of the renderer scene's nodes, the prepare jobs run
// inline on the main thread, with the LOD fades of the selection when one is given. Answers the node count.
inline int32_t FillInline(RenderNodeQueue& queue, std::vector<int32_t>& visible, int32_t size,
                          const LODDataArray* lod = nullptr)
{
    RendererScene& scene = GetRendererScene();
    CullingOutput output;
    IndexList lists[2] = {IndexList{}, IndexList{visible.data(), size, int32_t(visible.size())}};
    output.visible = lists;
    output.totalVisibleListsCount = 2;
    SceneRange ranges[2] = {SceneRange{}, SceneRange{scene.GetBounds(), scene.GetNodes(), scene.GetNodeCount()}};
    RenderNodeQueueSources sources;
    sources.culling = &output;
    sources.ranges = ranges;
    sources.lodData = lod;
    sources.lodDataCount = lod != nullptr ? 1 : 0;
    queue.Clear(true);
    queue.PrepareOnMainThread(queue.SchedulePrepareJobs(sources, 0, nullptr), nullptr);
    return queue.GetNodeCount();
}

// Counts the fills of the loop that follows, per iteration, into the run's counters.
class FillCounter
{
public:
    explicit FillCounter(benchmark::State& state)
        : m_State(state), m_Job(Fills().job.load()), m_MainThread(Fills().mainThread.load())
    {
    }
    ~FillCounter()
    {
        const double iterations = double(m_State.iterations() > 0 ? m_State.iterations() : 1);
        m_State.counters["jobFills"] = double(Fills().job.load() - m_Job) / iterations;
        m_State.counters["mainFills"] = double(Fills().mainThread.load() - m_MainThread) / iterations;
    }
    FillCounter(const FillCounter&) = delete;
    FillCounter& operator=(const FillCounter&) = delete;

private:
    benchmark::State& m_State;
    int64_t m_Job, m_MainThread;
};

// The jobbed side with the queue: Camera::Cull and CullResults::PrepareForRendering, per iteration.
inline void CullAndPrepare(benchmark::State& state, Camera& camera, int64_t renderers)
{
    int64_t nodes = 0;
    FillCounter fills(state);
    for (auto _ : state)
    {
        CullResults results;
        camera.Cull(results);
        nodes = results.PrepareForRendering().renderNodeQueue.GetNodeCount();
        Keep(nodes);
    }
    state.counters["nodes"] = double(nodes);
    state.SetItemsProcessed(state.iterations() * renderers);
}
} // namespace cullingbench
