/*
 * Binds a stack to each thread through a pthread key, a thread-local copy of it and, for the
 * process's holder, the fast-path slot that the allocation entry points read without a lock. The
 * holder's own calls look up the calling thread's stack and return null, false or 0 when it has
 * none. The holder's mutex guards the registry that statistics walk; a file-wide lock guards the
 * process holder's identifier and the list of threads whose slot is set. A stack leaves its slot
 * before it is destroyed.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <mutex>

thread_local constinit TLSAllocatorCache t_TLSAllocatorCache{0, nullptr};

namespace
{
std::atomic<int> s_TLSAllocatorInstances{0};
// Starts at 1 because 0 means no holder: a new thread's zeroed cache matches no identifier, so its
// first look-up asks the key.
std::atomic<uint64_t> s_NextHolderIdentifier{1};

// Built before any code runs and never destroyed: threads may still free temporary blocks during exit.
union NoMemoryStack
{
    // A union does not destroy its members by itself, so the empty destructor leaves the stack
    // intact through exit.
    constexpr NoMemoryStack() : stack(StackAllocator::NoMemoryTag()) {}
    ~NoMemoryStack() {}
    StackAllocator stack;
};
constinit NoMemoryStack s_NoMemoryStack;

// The threads whose fast path holds a stack, so that a change of the process's holder can reset them all.
// A thread leaves the list when it exits; the list and its lock outlive every thread.
struct FastPathLink
{
    // The owning thread's t_FastPathTempStack, which another thread cannot name itself; null while
    // the link is off the list.
    std::atomic<StackAllocator*>* slot = nullptr;
    FastPathLink* next = nullptr;
    FastPathLink* previous = nullptr;
    ~FastPathLink();
};
constinit std::mutex s_FastPathMutex;
constinit FastPathLink* s_FastPathLinks = nullptr;
// Identifier of the process manager's holder while it is ready; 0 otherwise. Changed under the lock.
constinit uint64_t s_ProcessHolderIdentifier = 0;
thread_local FastPathLink t_FastPathLink;

// Sends the link's thread to the full path and takes it off the list.
void ResetLocked(FastPathLink& link)
{
    // An unlisted link has no neighbours: unlinking it again would take it for the head and set
    // the list to null, losing every other thread.
    if (link.slot == nullptr)
        return;
    link.slot->store(&s_NoMemoryStack.stack, std::memory_order_relaxed);
    (link.previous ? link.previous->next : s_FastPathLinks) = link.next;
    if (link.next)
        link.next->previous = link.previous;
    link.slot = nullptr;
    link.next = link.previous = nullptr;
}

FastPathLink::~FastPathLink()
{
    // Another thread may be resetting this link; the lock keeps the link's memory alive until it
    // is off the list.
    std::lock_guard<std::mutex> lock(s_FastPathMutex);
    ResetLocked(*this);
}
} // namespace

thread_local constinit std::atomic<StackAllocator*> t_FastPathTempStack{&s_NoMemoryStack.stack};

void SetProcessTempHolder(uint64_t holderIdentifier)
{
    std::lock_guard<std::mutex> lock(s_FastPathMutex);
    s_ProcessHolderIdentifier = holderIdentifier;
    // Each reset removes the head, so the loop ends. Even when the same identifier is set again, a
    // thread returns to the fast path only through its own next SetFastPathTempStack.
    while (s_FastPathLinks != nullptr)
        ResetLocked(*s_FastPathLinks);
}

uint64_t GetProcessTempHolder()
{
    std::lock_guard<std::mutex> lock(s_FastPathMutex);
    return s_ProcessHolderIdentifier;
}

void WithdrawProcessTempHolder(uint64_t holderIdentifier)
{
    // Comparing and clearing under one lock keeps a holder that is going away from withdrawing one
    // that has since replaced it.
    std::lock_guard<std::mutex> lock(s_FastPathMutex);
    if (holderIdentifier == 0 || s_ProcessHolderIdentifier != holderIdentifier)
        return;
    s_ProcessHolderIdentifier = 0;
    while (s_FastPathLinks != nullptr)
        ResetLocked(*s_FastPathLinks);
}

void SetFastPathTempStack(uint64_t holderIdentifier, StackAllocator* stack)
{
    std::lock_guard<std::mutex> lock(s_FastPathMutex);
    // Returns before the reset: with holder 1 published, a call for holder 2 leaves the thread's
    // slot on holder 1's stack.
    if (holderIdentifier == 0 || holderIdentifier != s_ProcessHolderIdentifier)
        return;
    FastPathLink& link = t_FastPathLink;
    // Unlinks first so that a thread changing stacks is never listed twice; for a null stack this
    // reset is all the work.
    ResetLocked(link);
    if (stack == nullptr)
        return;
    t_FastPathTempStack.store(stack, std::memory_order_relaxed);
    link.slot = &t_FastPathTempStack;
    // The reset left previous null, which is how ResetLocked recognises the head.
    link.next = s_FastPathLinks;
    if (link.next)
        link.next->previous = &link;
    s_FastPathLinks = &link;
}

template <class Allocator>
TLSAllocator<Allocator>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_HolderIdentifier(s_NextHolderIdentifier.fetch_add(1)),
      m_Manager(manager ? manager : &GetMemoryManager())
{
    // fetch_add returns the old count: the first holder gets 0, a second alive beside it gets 1
    // and is reported, but still constructed.
    if (s_TLSAllocatorInstances.fetch_add(1) != 0)
        DebugStringToFile("Only one instance of the TLS allocator is allowed because of TLS implementation",
                          "Runtime/Allocator/TLSAllocator", __LINE__, kLogModeError);
    // The key has no destructor function, so a thread's exit does not free its stack;
    // ThreadCleanup must run on that thread first.
    pthread_key_create(&m_Key, nullptr);
}

template <class Allocator> TLSAllocator<Allocator>::~TLSAllocator()
{
    // No thread may reach the stacks below through the fast path once they are gone.
    WithdrawProcessTempHolder(m_HolderIdentifier);
    {
        // Destroys other threads' stacks from this thread, so none of them may still be in use.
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
    // Undoes a placement construction: the stack must lie in memory taken from m_Manager under
    // kMemManager.
    allocator->~Allocator();
    m_Manager->Deallocate(allocator, kMemManager);
}

template <class Allocator> void TLSAllocator<Allocator>::SetCurrentAllocator(Allocator* allocator)
{
    pthread_setspecific(m_Key, allocator);
    // A null stack is cached too, so later look-ups on a thread without one skip the key.
    t_TLSAllocatorCache = TLSAllocatorCache{m_HolderIdentifier, allocator};
    SetFastPathTempStack(m_HolderIdentifier, allocator);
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

// StackAllocator's TryDeallocate returns true for whatever it is given, so true here says only
// that the thread has a stack, not that the block was its own.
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
    // Keeps ThreadCleanup from destroying a stack in mid-sum. The owners go on allocating
    // meanwhile, so the total is not a snapshot of one moment.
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
    // The cast is unchecked: the argument must really be an Allocator, and the holder destroys it
    // later.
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
    // Must come before the destruction, so that no later request on this thread finds the dying
    // stack.
    SetCurrentAllocator(nullptr);
    if (!allocator)
        return;
    // Held through the destruction as well, so that a sum counts the stack whole or not at all. A
    // stack that never got a slot is destroyed here all the same.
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

// The member definitions are visible only in this file, so another Allocator type would need its
// own instantiation here, and its pointer must convert to StackAllocator* for
// SetFastPathTempStack.
template class TLSAllocator<StackAllocator>;
