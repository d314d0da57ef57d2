#pragma once
// The pool of GPU fences: a fence marks a point in the GPU's command stream and passes once the GPU has run
// everything before it. The pool hands out fence records from two free lists (one per fence type, 32
// records each to start), keeps the records not yet passed on one of two pending stacks, polls the device
// for them once a frame and takes each record back when nobody references it any more. Every list is a
// lock-free stack: any thread acquires and releases, the thread driving the device's frame polls. The pool
// exists only while a device that supports fences exists; records never go back to the allocator while it
// lives.

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/ConcurrentFreeList.h"

#include <atomic>
#include <cstdint>

class GfxDevice;

enum GPUFenceType : int32_t
{
    kGPUFenceTypeAsyncQueue = 0,
    kGPUFenceTypeCPUSynchronisation = 1,
    kGPUFenceTypeUnassigned = 2,
};

// One fence record: the pending stack or a free list links it through its node.
struct alignas(16) GPUFence : AtomicNode
{
    int32_t type = kGPUFenceTypeUnassigned;
    // The device's value for the fence (0 when none); the device stores it when the fence is inserted.
    uint64_t handle = 0;
    std::atomic<int32_t> references{0};
    // 1 from the start; one more each time the pool sees the fence pass.
    std::atomic<uint32_t> completions{1};
};

class GPUFenceList
{
public:
    static constexpr int32_t kPreallocatedPerType = 32;

    GPUFenceList();
    ~GPUFenceList();
    GPUFenceList(const GPUFenceList&) = delete;
    GPUFenceList& operator=(const GPUFenceList&) = delete;

    // A record of that type holding one reference for the caller and one for the pending stack, where it
    // waits to pass.
    GPUFence* AcquireFence(int32_t type);
    // Drops one reference; the last one releases the device handle and frees the record to its list.
    void ReleaseFence(GPUFence* fence);
    // Counts and releases the pending fences the device reports passed; the others keep waiting.
    void Poll(GfxDevice& device);

    // Fences waiting to pass.
    int32_t GetPendingCount() const { return m_PendingCount.load(std::memory_order_relaxed); }

private:
    ConcurrentFreeList<GPUFence> m_Free[2];
    // The pending stacks A and B; polls move the fences still waiting from the current one to the other.
    AtomicStack* m_Pending[2];
    std::atomic<AtomicStack*> m_Current;
    std::atomic<int32_t> m_PendingCount{0};
};

// Made at device start-up when the device supports fences, destroyed at device shutdown.
void CreateGPUFenceList();
void DestroyGPUFenceList();
// Null while no pool exists.
GPUFenceList* GetGPUFenceList();

// Reference counting for holders of a fence (a command queued for the render thread holds one until it has
// run). Without a pool the last release frees the record itself. Null is ignored.
void GPUFenceAddRef(GPUFence* fence);
void GPUFenceRelease(GPUFence* fence);
