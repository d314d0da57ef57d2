// 100,000 log messages handed over from four threads to the main thread: the log viewer's capture (each
// message appended under the queue's lock on its thread, then drained on the main thread into the store, which
// shares texts, groups repeats, counts, samples and fills the shown list), against the same strings appended to
// a mutex-guarded vector and moved to the main thread in one swap. Both drain while the threads run and once
// after they end; the strings are made before the clock runs.

#include "bench/BenchmarkMain.h"

#include "game/util/logviewer/LogViewerStore.h"

#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kThreads = 4;
constexpr int kEach = 25000;

// Each thread's messages: a hundred distinct lines, repeated, as a busy log is.
const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = []
    {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i)
            out.push_back("Board step " + std::to_string(i) + " finished with state " + std::to_string(i * 7));
        return out;
    }();
    return lines;
}

void BM_LogCaptureMutexVector(benchmark::State& state)
{
    int64_t drained = 0;
    for (auto _ : state)
    {
        std::mutex lock;
        std::vector<std::string> queue;
        std::vector<std::string> mainThread;
        mainThread.reserve(kThreads * kEach);
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&]
                {
                    for (int i = 0; i < kEach; ++i)
                    {
                        std::string line = Lines()[size_t(i) % Lines().size()];
                        std::lock_guard<std::mutex> hold(lock);
                        queue.push_back(std::move(line));
                    }
                    done.fetch_add(1);
                });
        const auto drain = [&]
        {
            std::vector<std::string> taken;
            {
                std::lock_guard<std::mutex> hold(lock);
                taken.swap(queue);
            }
            for (std::string& line : taken)
                mainThread.push_back(std::move(line));
        };
        while (done.load() < kThreads)
            drain();
        for (std::thread& thread : threads)
            thread.join();
        drain();
        drained += int64_t(mainThread.size());
        Keep(mainThread.data());
    }
    state.SetItemsProcessed(drained);
}

void BM_LogCaptureViewerStore(benchmark::State& state)
{
    Tarvik::InitializeRuntime();
    Game::LogViewerStore::s_Realtime = [] { return 1.0f; };
    Game::LogViewerStore::s_ActiveSceneIndex = [] { return 0; };
    Game::LogViewerStore::s_ScreenHeight = [] { return 1334; };
    int64_t drained = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Game::LogViewerStore* store = Tarvik::New<Game::LogViewerStore>();
        Tarvik::GC::Collect();
        state.ResumeTiming();
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&]
                {
                    Tarvik::ThreadAttach(Tarvik::GetRootDomain());
                    Tarvik::String* empty = Tarvik::String::Empty();
                    for (int i = 0; i < kEach; ++i)
                    {
                        const std::string& line = Lines()[size_t(i) % Lines().size()];
                        store->Capture(Tarvik::String::New(line), empty, 3);
                    }
                    Tarvik::ThreadDetach();
                    done.fetch_add(1);
                });
        while (done.load() < kThreads)
            store->Drain(nullptr);
        for (std::thread& thread : threads)
            thread.join();
        store->Drain(nullptr);
        drained += store->logs->Count();
        Keep(store);
    }
    state.SetItemsProcessed(drained);
}
} // namespace

BENCHMARK(BM_LogCaptureMutexVector)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogCaptureViewerStore)->Unit(benchmark::kMillisecond)->UseRealTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_LogCaptureMutexVector", "BM_LogCaptureViewerStore"}}, .same = {"items"})
