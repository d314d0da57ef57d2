#pragma once
// The GPU fences that wait to be retired: the device gives each one a sequence number when it is inserted
// into the command stream, and the list retires those the device reports passed. The list exists only
// while the device supports GPU fences.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

struct GPUFence
{
    uint64_t sequence = 0;
    bool passed = false;
};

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
