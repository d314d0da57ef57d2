/*
 * Pools GPU fences and tracks which ones the device has yet to pass. An acquired fence carries two
 * references, the caller's and that of a pending stack; Poll drops the second once the device
 * reports the fence passed, and whichever release comes last returns the device handle and
 * recycles the fence. The free functions manage the single global pool and still release fences
 * that outlive it.
 */
#include "Runtime/Graphics/GPUFenceList.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
GPUFenceList* s_GPUFenceList = nullptr;

// The handle goes back to the device that made it: fences are inserted on the real device.
void ReleaseDeviceHandle(GPUFence& fence)
{
    // Without a real device the handle is just forgotten. Zeroing it keeps a recycled fence from
    // releasing the same handle again.
    if (fence.handle != 0)
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->ReleaseGPUFence(fence.handle);
    fence.handle = 0;
}
} // namespace

// Free lists are split by type, with index 1 for CPU synchronisation. The two pending stacks are
// not: Poll alternates between them.
GPUFenceList::GPUFenceList()
    : m_Free{ConcurrentFreeList<GPUFence>(kPreallocatedPerType, kMemGfxDevice),
             ConcurrentFreeList<GPUFence>(kPreallocatedPerType, kMemGfxDevice)},
      m_Pending{AtomicStack::Create(), AtomicStack::Create()}, m_Current(m_Pending[0])
{
}

GPUFenceList::~GPUFenceList()
{
    // Pending fences lose the pool's reference; those nobody else holds are freed, the others are their
    // holders' (freed by their last release once no pool exists).
    for (AtomicStack* stack : m_Pending)
    {
        while (AtomicNode* node = stack->Pop())
        {
            GPUFence* fence = static_cast<GPUFence*>(node);
            if (fence->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            {
                ReleaseDeviceHandle(*fence);
                ZORVA_DELETE(fence, kMemGfxDevice);
            }
        }
        AtomicStack::Destroy(stack);
    }
}

GPUFence* GPUFenceList::AcquireFence(int32_t type)
{
    const int32_t list = type == kGPUFenceTypeCPUSynchronisation ? 1 : 0;
    GPUFence* fence = m_Free[list].Allocate();
    // The type is set on first use and kept through recycling, since ReleaseFence picks the free
    // list by it.
    if (fence->type == kGPUFenceTypeUnassigned)
        fence->type = list;
    // The caller's reference and the pending stack's.
    fence->references.store(2, std::memory_order_relaxed);
    m_PendingCount.fetch_add(1, std::memory_order_relaxed);
    m_Current.load(std::memory_order_acquire)->Push(fence);
    return fence;
}

void GPUFenceList::ReleaseFence(GPUFence* fence)
{
    if (fence == nullptr || fence->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ReleaseDeviceHandle(*fence);
    m_Free[fence->type == kGPUFenceTypeCPUSynchronisation ? 1 : 0].Free(fence);
}

// Moves unfinished fences to the other stack instead of pushing them back, which would make the
// drain loop pop them again without end.
void GPUFenceList::Poll(GfxDevice& device)
{
    AtomicStack* current = m_Current.load(std::memory_order_acquire);
    AtomicStack* target = current == m_Pending[0] ? m_Pending[1] : m_Pending[0];
    auto drain = [&]
    {
        while (AtomicNode* node = current->Pop())
        {
            GPUFence* fence = static_cast<GPUFence*>(node);
            if (device.HasGPUFencePassed(fence->handle))
            {
                // Counted before the release, because that may be the last reference and put the
                // fence up for reuse.
                fence->completions.fetch_add(1, std::memory_order_acq_rel);
                m_PendingCount.fetch_sub(1, std::memory_order_relaxed);
                ReleaseFence(fence);
            }
            else
                target->Push(fence);
        }
    };
    drain();
    m_Current.store(target, std::memory_order_release);
    // Fences pushed onto the old stack while it was drained are taken now, not two polls later.
    drain();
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

// Relaxed order is enough, as the caller must already hold a reference that keeps the fence alive.
void GPUFenceAddRef(GPUFence* fence)
{
    if (fence != nullptr)
        fence->references.fetch_add(1, std::memory_order_relaxed);
}

void GPUFenceRelease(GPUFence* fence)
{
    if (fence == nullptr)
        return;
    if (s_GPUFenceList != nullptr)
    {
        s_GPUFenceList->ReleaseFence(fence);
        return;
    }
    // With no pool there is no free list to return to, so the last holder deletes the fence.
    if (fence->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        ReleaseDeviceHandle(*fence);
        ZORVA_DELETE(fence, kMemGfxDevice);
    }
}
