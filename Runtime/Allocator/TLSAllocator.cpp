#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

thread_local constinit TLSAllocatorCache t_TLSAllocatorCache{0, nullptr};
std::atomic<uint64_t> g_ProcessTempHolderIdentifier{0};

namespace
{
std::atomic<int> s_TLSAllocatorInstances{0};
std::atomic<uint64_t> s_NextHolderIdentifier{1};
} // namespace

template <class Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_HolderIdentifier(s_NextHolderIdentifier.fetch_add(1)),
      m_Manager(manager ? manager : &GetMemoryManager())
{
    if (s_TLSAllocatorInstances.fetch_add(1) != 0)
        DebugStringToFile("Only one instance of the TLS allocator is allowed because of TLS implementation",
                          "Runtime/Allocator/TLSAllocator", __LINE__, kLogModeError);
    pthread_key_create(&m_Key, nullptr);
}

template <class Allocator> TLSAllocator<Allocator>::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (Allocator*& allocator : m_Registry)
        {
            if (allocator)
                DestroyAllocator(allocator);
            allocator = nullptr;
        }
    }
    pthread_key_delete(m_Key);
    s_TLSAllocatorInstances.fetch_sub(1);
}

template <class Allocator> void TLSAllocator<Allocator>::DestroyAllocator(Allocator* allocator)
{
    allocator->~Allocator();
    m_Manager->Deallocate(allocator, kMemManager);
}

template <class Allocator> void TLSAllocator<Allocator>::SetCurrentAllocator(Allocator* allocator)
{
    pthread_setspecific(m_Key, allocator);
    t_TLSAllocatorCache = TLSAllocatorCache{m_HolderIdentifier, allocator};
}

template <class Allocator> void* TLSAllocator<Allocator>::Allocate(size_t size, size_t alignment)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Allocate(size, alignment) : nullptr;
}

template <class Allocator> void* TLSAllocator<Allocator>::Reallocate(void* p, size_t size, size_t alignment)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->Reallocate(p, size, alignment) : nullptr;
}

template <class Allocator> void TLSAllocator<Allocator>::Deallocate(void* p)
{
    if (Allocator* allocator = GetCurrentAllocator())
        allocator->TryDeallocate(p);
}

template <class Allocator> bool TLSAllocator<Allocator>::TryDeallocate(void* p)
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator && allocator->TryDeallocate(p);
}

template <class Allocator> bool TLSAllocator<Allocator>::Contains(const void* p) const
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator && allocator->Contains(p);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetAllocationSize(const void* p) const
{
    Allocator* allocator = GetCurrentAllocator();
    return allocator ? allocator->GetAllocationSize(p) : 0;
}

template <class Allocator>
size_t TLSAllocator<Allocator>::SumOverStacks(size_t (BaseAllocator::*statistic)() const) const
{
    Mutex::AutoLock lock(m_Mutex);
    size_t total = 0;
    for (Allocator* allocator : m_Registry)
        total += allocator ? (allocator->*statistic)() : 0;
    return total;
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetUsedBytes() const
{
    return SumOverStacks(&BaseAllocator::GetUsedBytes);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetReservedBytes() const
{
    return SumOverStacks(&BaseAllocator::GetReservedBytes);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetOverheadBytes() const
{
    return SumOverStacks(&BaseAllocator::GetOverheadBytes);
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* allocator)
{
    SetCurrentAllocator(static_cast<Allocator*>(allocator));
    Mutex::AutoLock lock(m_Mutex);
    for (Allocator*& slot : m_Registry)
    {
        if (!slot)
        {
            slot = static_cast<Allocator*>(allocator);
            return;
        }
    }
    // All slots taken: the stack serves its thread but is not counted.
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* allocator = GetCurrentAllocator();
    SetCurrentAllocator(nullptr);
    if (!allocator)
        return;
    Mutex::AutoLock lock(m_Mutex);
    for (Allocator*& slot : m_Registry)
    {
        if (slot == allocator)
            slot = nullptr;
    }
    DestroyAllocator(allocator);
}

template <class Allocator> void TLSAllocator<Allocator>::FrameUpdate(bool isFinal)
{
    if (Allocator* allocator = GetCurrentAllocator())
        allocator->FrameUpdate(isFinal);
}

template class TLSAllocator<StackAllocator>;
