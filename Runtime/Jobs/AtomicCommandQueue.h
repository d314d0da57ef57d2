#pragma once
// A small command channel: any number of producers post (function, user data) commands, one consumer at a
// time runs them in order. Spent nodes are kept for the next commands.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

class AtomicCommandQueue
{
public:
    typedef void (*Command)(void* argument, void* userData);

    explicit AtomicCommandQueue(MemLabelId label);
    ~AtomicCommandQueue();
    AtomicCommandQueue(const AtomicCommandQueue&) = delete;
    AtomicCommandQueue& operator=(const AtomicCommandQueue&) = delete;

    void Enqueue(Command command, void* userData);
    void ExecuteAll(void* argument);
    // Runs the commands with a local JobKickBatch as their argument, then kicks it.
    void ExecuteAllBatched();

private:
    AtomicNode* TakeNode();

    MemLabelId m_Label;
    AtomicQueue* m_Pending;
    AtomicQueue* m_Spent;
};

// Stores a value in a thread-local slot for the scope and restores the previous one after it.
template <class T> class ScopedThreadLocalSwap
{
public:
    ScopedThreadLocalSwap(ThreadSpecificValue<T>& slot, T value) : m_Slot(slot), m_Previous(slot.Get())
    {
        m_Slot.Set(value);
    }
    ~ScopedThreadLocalSwap() { m_Slot.Set(m_Previous); }
    ScopedThreadLocalSwap(const ScopedThreadLocalSwap&) = delete;
    ScopedThreadLocalSwap& operator=(const ScopedThreadLocalSwap&) = delete;

private:
    ThreadSpecificValue<T>& m_Slot;
    T m_Previous;
};
