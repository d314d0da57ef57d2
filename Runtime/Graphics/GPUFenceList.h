#pragma once
// The GPU fences that wait to be retired: the device gives each one a sequence number when it is inserted
// into the command stream, and the list retires those the device reports passed. The list exists only
// while the device supports GPU fences.

#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxDevice;

// Shared by reference count: the creator holds one, and a command queued for the render thread holds one
// until it has run, so a fence released by its owner meanwhile stays alive.
struct GPUFence
{
    uint64_t sequence = 0;
    bool passed = false;
    std::atomic<int32_t> references{1};
};

// A fence with one reference (memory label GfxDevice).
GPUFence* CreateGPUFence();
void GPUFenceAddRef(GPUFence* fence);
// Drops one reference; the last one frees the fence. Null is ignored.
void GPUFenceRelease(GPUFence* fence);

class GPUFenceList
{
public:
    void Add(GPUFence* fence) { m_Pending.push_back(fence); }
    // Marks and drops every pending fence whose sequence number the device has completed.
    void RetirePassedFences(GfxDevice& device);
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    dynamic_array<GPUFence*> m_Pending;
};

void CreateGPUFenceList();
void DestroyGPUFenceList();
// Null unless the device supports GPU fences.
GPUFenceList* GetGPUFenceList();
