#include "Runtime/Graphics/GPUFenceList.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
GPUFenceList* s_GPUFenceList = nullptr;
}

GPUFence* CreateGPUFence()
{
    return ZORVA_NEW(GPUFence, kMemGfxDevice)();
}

void GPUFenceAddRef(GPUFence* fence)
{
    if (fence != nullptr)
        fence->references.fetch_add(1, std::memory_order_relaxed);
}

void GPUFenceRelease(GPUFence* fence)
{
    if (fence != nullptr && fence->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(fence, kMemGfxDevice);
}

void GPUFenceList::RetirePassedFences(GfxDevice& device)
{
    size_t kept = 0;
    for (GPUFence* fence : m_Pending)
    {
        if (device.HasGPUFencePassed(fence->sequence))
            fence->passed = true;
        else
            m_Pending[kept++] = fence;
    }
    m_Pending.resize_uninitialized(kept);
}

void CreateGPUFenceList()
{
    if (s_GPUFenceList == nullptr)
        s_GPUFenceList = ZORVA_NEW(GPUFenceList, kMemGfxDevice)();
}

void DestroyGPUFenceList()
{
    if (s_GPUFenceList != nullptr)
        ZORVA_DELETE(s_GPUFenceList, kMemGfxDevice);
    s_GPUFenceList = nullptr;
}

GPUFenceList* GetGPUFenceList()
{
    return s_GPUFenceList;
}
