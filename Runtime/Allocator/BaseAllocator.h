#pragma once
// What the memory manager asks of every allocator: allocation, ownership, statistics and the per-thread and
// per-frame hooks. Statistics are guarded by a spin lock unless the allocator is single-threaded.

#include "Runtime/Threads/ReadWriteSpinLock.h"

#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name, bool singleThreaded = false);
    // An allocator built before start-up with a fixed identifier (0: none).
    constexpr BaseAllocator(const char* name, bool singleThreaded, uint32_t identifier)
        : m_Name(name), m_AllocatorIdentifier(identifier), m_IsSingleThreaded(singleThreaded)
    {
    }
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;
    // Frees the block when this allocator owns it.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) const = 0;
    // The size that was asked for the block.
    virtual size_t GetAllocationSize(const void* p) const = 0;
    // Whether the allocator may be asked on the calling thread.
    virtual bool IsUsable() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes; }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual uint32_t GetAllocationCount() const { return m_AllocationCount; }

    virtual void ThreadInitialize(BaseAllocator* /*allocator*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameUpdate(bool /*isFinal*/) {}

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // used += size, overhead += overhead, reserved += reserved, count += 1, peak raised.
    void RegisterAllocationStats(size_t size, size_t overhead, size_t reserved)
    {
        if (!m_IsSingleThreaded)
            m_StatsLock.WriteLock();
        m_UsedBytes += size;
        m_OverheadBytes += overhead;
        m_ReservedBytes += reserved;
        m_AllocationCount += 1;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
        if (!m_IsSingleThreaded)
            m_StatsLock.WriteUnlock();
    }
    void RegisterDeallocationStats(size_t size, size_t overhead, size_t reserved)
    {
        if (!m_IsSingleThreaded)
            m_StatsLock.WriteLock();
        m_UsedBytes -= size;
        m_OverheadBytes -= overhead;
        m_ReservedBytes -= reserved;
        m_AllocationCount -= 1;
        if (!m_IsSingleThreaded)
            m_StatsLock.WriteUnlock();
    }
    // Bookkeeping memory that belongs to no block.
    void AddOverheadStats(size_t bytes);

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    mutable ReadWriteSpinLock m_StatsLock;
    uint32_t m_AllocationCount = 0;
    size_t m_UsedBytes = 0;
    size_t m_ReservedBytes = 0;
    size_t m_PeakUsedBytes = 0;
    size_t m_OverheadBytes = 0;
    bool m_IsSingleThreaded;
};
