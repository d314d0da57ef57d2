// Queuing input events into the input module and handing them to the script side: 256 events of 40 bytes per
// iteration, queued from the main thread (direct buffer writes) or from four threads that queue all the while
// (through the rings; an iteration lasts until the main thread's updates have taken 256 more), against copying
// the same bytes with memcpy. The threaded case counts real time and the events the scripts received, at least
// 256 an iteration but more as the threads go on queuing, so its items are not compared with the main thread's.
// Every side counts the events the scripts received (the copy those it copied) and their bytes: each event
// handed over is 40 bytes on every side.

#include "Modules/Input/Private/InputSystem.h"
#include "bench/BenchmarkMain.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr int kEvents = 256;
constexpr int kEventSize = 40;
constexpr int kWorkers = 4;

std::atomic<int> s_Received{0};
std::atomic<int64_t> s_ReceivedBytes{0};

bool BenchShouldRun(uint32_t)
{
    return true;
}
void BenchTakeEvents(uint32_t, NativeInputEventBuffer* buffer)
{
    Keep(buffer->eventBuffer);
    s_Received.fetch_add(buffer->eventCount, std::memory_order_relaxed);
    s_ReceivedBytes.fetch_add(int64_t(buffer->sizeInBytes), std::memory_order_relaxed);
    buffer->eventCount = 0;
    buffer->sizeInBytes = 0;
}

struct BenchEvent
{
    uint8_t bytes[kEventSize];
    BenchEvent()
    {
        InputEventHeader head{kInputEventState, kEventSize, 1, 0, 0.0};
        memset(bytes, 0x5A, sizeof(bytes));
        memcpy(bytes, &head, sizeof(head));
    }
    const InputEventHeader* Head() const { return reinterpret_cast<const InputEventHeader*>(bytes); }
};

void ReportEvents(benchmark::State& benchState, int64_t events, int64_t bytes)
{
    benchState.SetItemsProcessed(events);
    benchState.counters["events"] = double(events);
    benchState.counters["bytes per event"] = events > 0 ? double(bytes) / double(events) : 0.0;
}

void PrepareState(InputModuleState& state)
{
    InputScriptCalls calls;
    calls.ShouldRunUpdate = BenchShouldRun;
    calls.NotifyUpdate = BenchTakeEvents;
    state.SetScriptCalls(calls);
    state.RegisterDevice("bench", nullptr);
}

void QueueEventMainThread(benchmark::State& benchState)
{
    InputModuleState state;
    PrepareState(state);
    const BenchEvent event;
    const int64_t before = s_Received.load(), bytesBefore = s_ReceivedBytes.load();
    for (auto _ : benchState)
    {
        for (int i = 0; i < kEvents; ++i)
            state.QueueEvent(Opaque(event.Head()));
        state.UpdateInput(kInputUpdateDynamic);
    }
    ReportEvents(benchState, s_Received.load() - before, s_ReceivedBytes.load() - bytesBefore);
}
BENCHMARK(QueueEventMainThread);

void QueueEventFourThreadsThroughRing(benchmark::State& benchState)
{
    InputModuleState state;
    PrepareState(state);
    std::atomic<bool> quit{false};
    std::vector<std::thread> workers;
    // The writers queue without pause, as device threads do under a burst: the rings decouple them from the
    // main thread, which takes what they queued at each update. A writer finding its ring full gives its
    // processor away, so that on one core the reader gets it.
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back(
            [&]
            {
                const BenchEvent event;
                while (!quit.load(std::memory_order_relaxed))
                    if (!state.QueueEvent(event.Head()))
                        std::this_thread::yield();
            });
    }
    int64_t received = 0;
    const int64_t bytesBefore = s_ReceivedBytes.load();
    for (auto _ : benchState)
    {
        // One iteration: updates until 256 more events reached the scripts. An update that found nothing
        // gives the processor to the writers.
        s_Received.store(0, std::memory_order_relaxed);
        while (s_Received.load(std::memory_order_relaxed) < kEvents)
        {
            const int before = s_Received.load(std::memory_order_relaxed);
            state.UpdateInput(kInputUpdateDynamic);
            if (s_Received.load(std::memory_order_relaxed) == before)
                std::this_thread::yield();
        }
        received += s_Received.load(std::memory_order_relaxed);
    }
    quit.store(true, std::memory_order_relaxed);
    for (std::thread& worker : workers)
        worker.join();
    ReportEvents(benchState, received, s_ReceivedBytes.load() - bytesBefore);
}
BENCHMARK(QueueEventFourThreadsThroughRing)->UseRealTime();

void MemcpySameBytes(benchmark::State& benchState)
{
    const BenchEvent event;
    std::vector<uint8_t> buffer(kEvents * kEventSize);
    int64_t events = 0;
    for (auto _ : benchState)
    {
        uint8_t* at = Opaque(buffer.data());
        for (int i = 0; i < kEvents; ++i)
            memcpy(at + i * kEventSize, Opaque(event.bytes), kEventSize);
        Keep(buffer[Opaque(kEventSize)]);
        benchmark::ClobberMemory();
        events += kEvents;
    }
    ReportEvents(benchState, events, events * kEventSize);
}
BENCHMARK(MemcpySameBytes);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"MemcpySameBytes", "QueueEventMainThread", {"events/iteration", "bytes per event"}},
                               {"QueueEventMainThread",
                                "QueueEventFourThreadsThroughRing/real_time",
                                {"bytes per event"}}},
                     .work = {"events"})
