// The director's row-2 pass over 1,000 job-safe graphs (a mixer over 14 leaves each): as one parallel job,
// against the same graphs evaluated by the same pass on the main thread (no job queue, so the pass runs
// its job entries inline). Process CPU and real time; graphs and playables visited are printed per pass.

#include <cstdint>
#include <vector>

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "bench/BenchmarkMain.h"

namespace
{
const int kGraphCount = 1000;
const int kLeafCount = 14;

// Each graph is walked by one job, so a plain counter per playable is not shared between threads.
struct VisitedPlayable : Playable
{
    VisitedPlayable() : Playable(kPlayableDataScript) {}
    void PrepareFrame(const PlayableTraverseData&) override { ++visits; }
    int64_t visits = 0;
};

struct Graphs
{
    Graphs()
    {
        DirectorManager& director = GetDirectorManager();
        for (int g = 0; g < kGraphCount; ++g)
        {
            PlayableGraph* graph = director.CreateGraph("bench");
            graph->SetTimeUpdateMode(kTimeUpdateGameTime);
            graph->SetUpdatePhase(2);
            VisitedPlayable* mixer = graph->CreatePlayable<VisitedPlayable>();
            all.push_back(mixer);
            for (int i = 0; i < kLeafCount; ++i)
            {
                VisitedPlayable* leaf = graph->CreatePlayable<VisitedPlayable>();
                graph->Connect(leaf, 0, mixer, -1);
                all.push_back(leaf);
            }
            graph->CreateScriptOutput("out")->SetSourcePlayable(mixer);
            graph->Play();
            graphs.push_back(graph);
        }
        director.ProcessCommands();
    }
    int64_t Visits() const
    {
        int64_t sum = 0;
        for (const VisitedPlayable* p : all)
            sum += p->visits;
        return sum;
    }
    int JobSafeGraphs() const
    {
        int n = 0;
        for (const PlayableGraph* g : graphs)
            n += (g->m_Flags & kGraphJobSafe) ? 1 : 0;
        return n;
    }

    std::vector<PlayableGraph*> graphs;
    std::vector<VisitedPlayable*> all;
};

Graphs& Shared()
{
    static Graphs graphs;
    return graphs;
}

void RunPasses(benchmark::State& state)
{
    Graphs& graphs = Shared();
    DirectorManager& director = GetDirectorManager();
    const int64_t before = graphs.Visits();
    // One frame's director work for the row: the time sample (which moves the graphs' frame ids), the pass.
    for (auto _ : state)
    {
        director.SampleTime();
        director.EvaluateRowGraphs(2);
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["graphs"] = graphs.JobSafeGraphs();
    state.counters["visited"] = static_cast<double>(graphs.Visits() - before) / passes;
    state.SetItemsProcessed(state.iterations() * kGraphCount);
}

void BM_RowGraphsMainThread(benchmark::State& state)
{
    if (JobQueueExists())
        JobQueue::DestroyGlobal();
    RunPasses(state);
}
BENCHMARK(BM_RowGraphsMainThread)->MeasureProcessCPUTime()->UseRealTime();

void BM_RowGraphsParallelJob(benchmark::State& state)
{
    if (!JobQueueExists())
        JobQueue::CreateGlobal("Job", "Worker", -1);
    RunPasses(state);
    JobQueue::DestroyGlobal();
}
BENCHMARK(BM_RowGraphsParallelJob)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_RowGraphsMainThread", "BM_RowGraphsParallelJob"}},
                     .same = {"graphs", "visited", "items"})
