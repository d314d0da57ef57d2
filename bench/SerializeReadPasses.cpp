// The binary passes over 100,000 small objects stored back to back: the fast write, the fast read (the
// stored layout trusted) and the tolerant read through the stored type tree, in one run, so that the price
// of tolerance is measured against the fast read of the same bytes. The tolerant read keeps one reader and
// one match plan across the objects, as a serialized file does. The write counts the bytes it wrote; each read the
// objects it read, the sum of their healths and their slots (the sums of what was stored).

#include "bench/BenchmarkMain.h"

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"

#include <vector>

namespace
{
constexpr size_t kObjectCount = 100000;

struct SmallObject
{
    int32_t m_Health = 0;
    float m_Speed = 0;
    uint8_t m_Active = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Slots;

    static const char* GetTypeString() { return "SmallObject"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Health, "m_Health");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Slots, "m_Slots");
    }
};

struct Stream
{
    std::vector<SmallObject> objects;
    dynamic_array<uint8_t> bytes;
    std::vector<size_t> starts;
    TypeTree tree;

    Stream()
    {
        objects.resize(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            objects[i].m_Health = (int32_t)i;
            objects[i].m_Speed = (float)i * 0.5f;
            objects[i].m_Active = i & 1;
            objects[i].m_Name = (i % 3) == 0 ? "enemy" : "crate";
            objects[i].m_Slots.resize_initialized(i % 4, (int32_t)i);
        }
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        for (SmallObject& object : objects)
        {
            starts.push_back(write.GetCachedWriter().GetPosition());
            object.Transfer(write);
        }
        starts.push_back(write.GetCachedWriter().GetPosition());
        write.GetCachedWriter().FinishWriting();

        TypeTreeBuilder builder(tree, 0);
        builder.BeginTransfer("Base", SmallObject::GetTypeString(), nullptr, kNoTransferFlags);
        objects[0].Transfer(builder);
        builder.EndTransfer();
    }
};

Stream& GetStream()
{
    static Stream stream;
    return stream;
}

// The objects a read made, and the sums of their healths and slots.
struct ReadCounts
{
    int64_t objects = 0;
    int64_t healthSum = 0;
    int64_t slots = 0;

    void Add(const SmallObject& object)
    {
        ++objects;
        healthSum += object.m_Health;
        slots += int64_t(object.m_Slots.size());
    }
    void Report(benchmark::State& state) const
    {
        state.counters["health sum"] = double(healthSum);
        state.counters["slots"] = double(slots);
        state.SetItemsProcessed(objects);
    }
};

void BM_FastWrite(benchmark::State& state)
{
    Stream& stream = GetStream();
    dynamic_array<uint8_t> out;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        MemoryCacheWriter cache(out);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        for (SmallObject& object : stream.objects)
            object.Transfer(write);
        write.GetCachedWriter().FinishWriting();
        Keep(out.size());
        bytes += int64_t(out.size());
    }
    state.counters["bytes written"] = double(bytes);
    state.counters["bytes stored"] = double(stream.bytes.size());
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_FastRead(benchmark::State& state)
{
    Stream& stream = GetStream();
    MemoryCacheReader cache(stream.bytes);
    SmallObject object;
    ReadCounts counts;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            FastBinaryRead read;
            read.GetCachedReader().InitRead(cache, stream.starts[i], stream.starts[i + 1] - stream.starts[i]);
            object.Transfer(read);
            Keep(read.GetCachedReader().End());
            counts.Add(object);
        }
        Keep(object.m_Health);
    }
    counts.Report(state);
}

void BM_TolerantRead(benchmark::State& state)
{
    Stream& stream = GetStream();
    RegisterBasicConversions();
    MemoryCacheReader cache(stream.bytes);
    SmallObject object;
    // As a serialized file reads its objects: one reader and one match plan for the stored tree.
    SafeBinaryRead read;
    SafeBinaryReadMatchPlan plan(stream.tree.GetNodeCount());
    ReadCounts counts;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            read.InitSafeRead(cache, stream.starts[i], stream.starts[i + 1] - stream.starts[i], stream.tree.Root(),
                              &plan);
            read.BeginTransfer("Base", SmallObject::GetTypeString(), nullptr, AcceptAnyType);
            object.Transfer(read);
            read.EndTransfer();
            Keep(read.GetCachedReader().End());
            counts.Add(object);
        }
        Keep(object.m_Health);
    }
    counts.Report(state);
}
} // namespace

BENCHMARK(BM_FastWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TolerantRead)->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_FastRead",
                                "BM_TolerantRead",
                                {"items", "health sum/iteration", "slots/iteration"}}},
                     .equal = {{"bytes written/iteration", "bytes stored"}})
