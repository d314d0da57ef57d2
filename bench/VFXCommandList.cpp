// A frame of visual-effect GPU work recorded and run: 10,000 commands on 8 layers, each with a 4-byte parameter,
// pushed into a command list, sorted by key and executed, against the same commands as a std::vector of keys and
// std::function, stable-sorted by key and called, in one run. Both sides fold the values in the order they run into
// one checksum, which must be the same (and that of the commands in stable key order), and count the commands that
// ran in the last frame; the counters show the heap blocks each frame takes, 0 for the list once it has grown in
// the first frame.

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

// What the commands of a frame fold their values into, and how many of them ran.
struct Folded
{
    uint64_t sum = 0;
    int64_t ran = 0;
};

void Accumulate(void* system, const void* parameters)
{
    Folded& folded = *static_cast<Folded*>(system);
    uint32_t value;
    std::memcpy(&value, parameters, sizeof(value));
    folded.sum = Frame::Fold(folded.sum, value);
    ++folded.ran;
}

// Below 2^53, so that a checksum prints whole.
double Printable(uint64_t checksum)
{
    return double(checksum & ((uint64_t(1) << 52) - 1));
}

void Report(benchmark::State& state, AllocationCounters& counters, const Folded& folded)
{
    counters.Report(state);
    state.SetItemsProcessed(int64_t(state.iterations()) * folded.ran);
    state.counters["commands run"] = double(folded.ran);
    state.counters["checksum"] = Printable(folded.sum);
    state.counters["checksum expected"] = Printable(Commands().expected);
}

void CommandListFrame(benchmark::State& state)
{
    const Frame& frame = *Opaque(&Commands());
    VFXCommandList list(kMemVFX);
    Folded folded;
    const auto run = [&]
    {
        list.Reset();
        folded = Folded();
        for (size_t i = 0; i < kCommands; ++i)
            PushCommand(list, frame.keys[i], Opaque(&Accumulate), &folded, &frame.values[i], sizeof(uint32_t), 4);
        list.Execute();
    };
    // The first frame grows the list's buffers.
    run();
    AllocationCounters counters(state);
    for (auto _ : state)
        run();
    Report(state, counters, folded);
}

void FunctionVectorFrame(benchmark::State& state)
{
    const Frame& frame = *Opaque(&Commands());
    std::vector<std::pair<uint32_t, std::function<void()>>> list;
    list.reserve(kCommands);
    Folded folded;
    const auto run = [&]
    {
        list.clear();
        folded = Folded();
        for (size_t i = 0; i < kCommands; ++i)
        {
            const uint32_t value = frame.values[i];
            list.emplace_back(frame.keys[i],
                              [&folded, value]
                              {
                                  folded.sum = Frame::Fold(folded.sum, value);
                                  ++folded.ran;
                              });
        }
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& command : list)
            command.second();
    };
    run();
    AllocationCounters counters(state);
    for (auto _ : state)
        run();
    Report(state, counters, folded);
}
} // namespace

BENCHMARK(FunctionVectorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandListFrame)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"FunctionVectorFrame", "CommandListFrame"}}, .same = {"commands run", "checksum"},
                     .equal = {{"checksum", "checksum expected"}});
