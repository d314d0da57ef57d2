// A frame of visual-effect GPU work recorded and run: 10,000 commands on 8 layers, each with a 4-byte parameter,
// pushed into a command list, sorted by key and executed, against the same commands as a std::vector of keys and
// std::function, stable-sorted by key and called, in one run. Both sides fold the values in the order they run into
// one checksum, which must be the same; the counters show the heap blocks each frame takes, 0 for the list once it
// has grown in the first frame.

#include "Modules/VFX/Public/VFXCommandList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

// Last: the headers above declare the allocation functions (through the intrinsics headers) that it defines.
#include "bench/AllocationCounter.h"
#include "bench/BenchmarkMain.h"

namespace
{
using AllocationCounters = allocationcounter::FrameCounters;

constexpr size_t kCommands = 10000;
constexpr uint32_t kLayers = 8;

struct Frame
{
    std::vector<uint32_t> keys;
    std::vector<uint32_t> values;
    // The checksum of the values in stable key order.
    uint64_t expected = 0;

    Frame()
    {
        std::mt19937 random(11);
        for (size_t i = 0; i < kCommands; ++i)
        {
            keys.push_back(((random() % kLayers) << 16) | (random() % 6));
            values.push_back(random());
        }
        std::vector<size_t> order(kCommands);
        for (size_t i = 0; i < kCommands; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return keys[a] < keys[b]; });
        for (size_t i : order)
            expected = Fold(expected, values[i]);
    }
    static uint64_t Fold(uint64_t sum, uint32_t value) { return sum * 1000003u + value; }
};

const Frame& Commands()
{
    static const Frame s_Frame;
    return s_Frame;
}

void Accumulate(void* system, const void* parameters)
{
    uint64_t& sum = *static_cast<uint64_t*>(system);
    uint32_t value;
    std::memcpy(&value, parameters, sizeof(value));
    sum = Frame::Fold(sum, value);
}

void Report(benchmark::State& state, AllocationCounters& counters, uint64_t checksum)
{
    counters.Report(state);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCommands));
    state.counters["commands"] = double(kCommands);
    state.counters["layers"] = double(kLayers);
    state.counters["checksum_matches"] = checksum == Commands().expected ? 1.0 : 0.0;
    if (checksum != Commands().expected)
        state.SkipWithError("the commands ran in another order");
}

void CommandListFrame(benchmark::State& state)
{
    const Frame& frame = *Opaque(&Commands());
    VFXCommandList list(kMemVFX);
    uint64_t sum = 0;
    const auto run = [&]
    {
        list.Reset();
        sum = 0;
        for (size_t i = 0; i < kCommands; ++i)
            PushCommand(list, frame.keys[i], Opaque(&Accumulate), &sum, &frame.values[i], sizeof(uint32_t), 4);
        list.Execute();
    };
    // The first frame grows the list's buffers.
    run();
    AllocationCounters counters(state);
    for (auto _ : state)
        run();
    Report(state, counters, sum);
}

void FunctionVectorFrame(benchmark::State& state)
{
    const Frame& frame = *Opaque(&Commands());
    std::vector<std::pair<uint32_t, std::function<void()>>> list;
    list.reserve(kCommands);
    uint64_t sum = 0;
    const auto run = [&]
    {
        list.clear();
        sum = 0;
        for (size_t i = 0; i < kCommands; ++i)
        {
            const uint32_t value = frame.values[i];
            list.emplace_back(frame.keys[i], [&sum, value] { sum = Frame::Fold(sum, value); });
        }
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& command : list)
            command.second();
    };
    run();
    AllocationCounters counters(state);
    for (auto _ : state)
        run();
    Report(state, counters, sum);
}
} // namespace

BENCHMARK(FunctionVectorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandListFrame)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"FunctionVectorFrame", "CommandListFrame"})
