// The Metal device's per-frame memory on the Metal layer: MetalScratchBuffer::Allocate of mixed sizes and
// alignments against a mutex-guarded bump pointer that aligns by division over one preallocated block; and the
// dynamic geometry of 1,000 quads a frame (one chunk each, written through MetalDynamicVBOScratchMemory) against
// memcpy of the same vertices into one preallocated buffer. Frames advance on both sides alike.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Threads/Mutex.h"
#include "Tests/Support/MetalDeviceTestEnv.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
namespace metalscratchbench
{
// Two comparisons share the device from Env and the frame step in NextFrame: 4,096 allocations a
// frame against BumpBlock, and 1,000 quads a frame against a plain memcpy. Every side adds up the
// bytes it really obtained or wrote, and the bytes/iteration counter shows whether the paired
// sides did equal work.
constexpr uint32_t kAllocationsPerFrame = 4096;
constexpr uint32_t kQuads = 1000;
constexpr uint32_t kQuadBytes = 4 * 24; // four vertices of position, colour and UV

// The Metal device on the layer, for the life of the program.
MetalDeviceTestEnv& Env()
{
    // Built on the first call and kept. The baselines call Env as well, so the same environment is
    // up on both sides.
    static MetalDeviceTestEnv* env = []
    {
        BringUpObjectModel();
        return new MetalDeviceTestEnv();
    }();
    return *env;
}

// Sizes and alignments a frame's constant buffers and per-draw data ask for.
struct Request
{
    uint32_t size, alignment;
};
// The fixed seed gives both allocators the same list in the same order, and the list is built only
// once.
const std::vector<Request>& Requests()
{
    static const std::vector<Request> requests = []
    {
        std::vector<Request> list;
        uint32_t seed = 12345;
        for (uint32_t i = 0; i < kAllocationsPerFrame; ++i)
        {
            // The arithmetic wraps at 32 bits. The first step from 12345 gives 87628868: shifted
            // by 8 that is 342300, remainder 0 by 7, so 16 bytes; shifted by 20 it is 83,
            // remainder 3 by 4, so alignment 48. The shifts skip the lowest bits, which repeat
            // soonest in such a generator.
            seed = seed * 1664525u + 1013904223u;
            const uint32_t sizes[] = {16, 64, 80, 144, 256, 400, 1024};
            const uint32_t alignments[] = {4, 16, 256, 48};
            list.push_back({sizes[(seed >> 8) % 7], alignments[(seed >> 20) % 4]});
        }
        return list;
    }();
    return requests;
}

void NextFrame(MetalScratchBuffer* scratch)
{
    // The current frame is marked completed before the index moves on: from frame 5, completed
    // becomes 5 and current 6. In the other order the new frame would count as completed before it
    // began. The baselines pass null and so advance the counters alone.
    MetalCompletedFrameIndex.store(MetalFrameIndex.load());
    MetalFrameIndex.fetch_add(1);
    if (scratch != nullptr)
        scratch->BeginFrame();
}

// The baseline: one preallocated block, a mutex and a bump pointer aligned by division.
struct BumpBlock
{
    Mutex lock;
    // 8 MiB holds any frame of requests: 4,096 times at most 1,024 bytes plus 255 of padding is
    // 5,238,784 bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8u << 20);
    uint32_t used = 0;

    void* Allocate(uint32_t size, uint32_t alignment)
    {
        Mutex::AutoLock hold(lock);
        // Rounds up to the next multiple of alignment, which must not be zero. With 20 bytes used
        // and alignment 48, (20 + 47) / 48 * 48 gives 48. Division is needed because 48 is not a
        // power of two, so a bit mask would not do.
        const uint32_t offset = (Opaque(used) + alignment - 1) / alignment * alignment;
        // A request that does not fit returns null and leaves used as it was.
        if (offset + size > bytes.size())
            return nullptr;
        used = offset + size;
        return bytes.data() + offset;
    }
};

void BumpPointerAllocate(benchmark::State& state)
{
    Env();
    BumpBlock block;
    uint64_t bytes = 0, allocations = 0;
    for (auto _ : state)
    {
        // Each frame starts again at the front of the block; without this the block would fill up
        // after a few iterations.
        block.used = 0;
        NextFrame(nullptr);
        for (const Request& request : Requests())
        {
            void* memory = block.Allocate(request.size, request.alignment);
            Keep(memory);
            // A failed allocation adds no bytes but still counts as an item, so it shows up as a
            // lower bytes/iteration.
            bytes += memory != nullptr ? request.size : 0;
            ++allocations;
        }
    }
    state.SetItemsProcessed(int64_t(allocations));
    state.counters["bytes/iteration"] = double(bytes) / double(state.iterations());
}

void ScratchBufferAllocate(benchmark::State& state)
{
    MetalScratchBuffer* scratch = Env().device().GetMainScratchBuffer();
    uint64_t bytes = 0, allocations = 0;
    for (auto _ : state)
    {
        NextFrame(scratch);
        for (const Request& request : Requests())
        {
            void* memory = scratch->Allocate(request.size, nullptr, request.alignment);
            Keep(memory);
            bytes += memory != nullptr ? request.size : 0;
            ++allocations;
        }
    }
    state.SetItemsProcessed(int64_t(allocations));
    state.counters["bytes/iteration"] = double(bytes) / double(state.iterations());
}

const std::vector<uint8_t>& QuadBytes()
{
    static const std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> quad(kQuadBytes);
        // The cast keeps the low eight bits: byte 40 is 280, stored as 24.
        for (uint32_t i = 0; i < kQuadBytes; ++i)
            quad[i] = uint8_t(i * 7);
        return quad;
    }();
    return bytes;
}

void QuadsMemcpy(benchmark::State& state)
{
    Env();
    std::vector<uint8_t> buffer(kQuads * kQuadBytes);
    uint64_t written = 0;
    for (auto _ : state)
    {
        NextFrame(nullptr);
        for (uint32_t quad = 0; quad < kQuads; ++quad)
        {
            // Quads lie end to end, so the last one starts at 999 * 96 = 95,904 and ends exactly
            // at the buffer's 96,000 bytes.
            std::memcpy(Opaque(buffer.data()) + quad * kQuadBytes, QuadBytes().data(), kQuadBytes);
            written += kQuadBytes;
        }
        Keep(buffer[kQuadBytes]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    state.counters["bytes/iteration"] = double(written) / double(state.iterations());
}

void QuadsScratchMemory(benchmark::State& state)
{
    GfxDeviceMetal& device = Env().device();
    DynamicVBOScratchMemory* memory = nullptr;
    // The call also sets memory, which the loop then uses to give the buffer storage.
    GfxBuffer* buffer = device.CreateDynamicBuffer(memory, kQuadBytes, kDynamicBufferVertex);
    uint64_t written = 0;
    for (auto _ : state)
    {
        NextFrame(device.GetMainScratchBuffer());
        for (uint32_t quad = 0; quad < kQuads; ++quad)
        {
            // Each quad asks for fresh storage before its write begins, so one frame makes 1,000
            // separate chunks.
            memory->AllocateStorage(buffer, kQuadBytes);
            void* bytes = device.BeginBufferWrite(buffer, 0, kQuadBytes);
            // A quad without memory is skipped and not counted, which pulls bytes/iteration below
            // the baseline's 96,000.
            if (bytes == nullptr)
                continue;
            std::memcpy(bytes, QuadBytes().data(), kQuadBytes);
            device.EndBufferWrite(buffer, kQuadBytes);
            written += kQuadBytes;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    state.counters["bytes/iteration"] = double(written) / double(state.iterations());
    // This function releases both objects CreateDynamicBuffer gave it, the buffer before its
    // scratch memory.
    device.DeleteBuffer(buffer);
    ZORVA_DELETE(memory, kMemGfxDevice);
}

} // namespace metalscratchbench

// Registered outside metalscratchbench, so the names carry the qualifier that the pairs below
// repeat.
BENCHMARK(metalscratchbench::BumpPointerAllocate);
BENCHMARK(metalscratchbench::ScratchBufferAllocate);
BENCHMARK(metalscratchbench::QuadsMemcpy);
BENCHMARK(metalscratchbench::QuadsScratchMemory);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"metalscratchbench::BumpPointerAllocate", "metalscratchbench::ScratchBufferAllocate"},
                               {"metalscratchbench::QuadsMemcpy", "metalscratchbench::QuadsScratchMemory"}},
                     .same = {"bytes/iteration"})
