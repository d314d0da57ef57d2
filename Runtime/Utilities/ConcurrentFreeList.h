#pragma once
// A pool of records that any thread takes from and gives back to without a lock: a lock-free stack of
// records that begin with an AtomicNode. Records keep their contents between uses (a version counter in a
// record survives its reuse). An empty pool allocates a new record; records go back to the allocator only
// when the pool is destroyed, so a stale reader of a popped node never reads freed memory. Records still
// taken when the pool is destroyed are the taker's.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstddef>
#include <type_traits>

template <class T> class ConcurrentFreeList
{
    static_assert(std::is_base_of_v<AtomicNode, T>, "records begin with their stack node");

public:
    ConcurrentFreeList(size_t preallocated, MemLabelId label) : m_Stack(AtomicStack::Create()), m_Label(label)
    {
        for (size_t i = 0; i < preallocated; ++i)
            m_Stack->Push(ZORVA_NEW(T, m_Label)());
    }
    ~ConcurrentFreeList()
    {
        while (AtomicNode* node = m_Stack->Pop())
            ZORVA_DELETE(static_cast<T*>(node), m_Label);
        AtomicStack::Destroy(m_Stack);
    }
    ConcurrentFreeList(const ConcurrentFreeList&) = delete;
    ConcurrentFreeList& operator=(const ConcurrentFreeList&) = delete;

    T* Allocate()
    {
        if (AtomicNode* node = m_Stack->Pop())
            return static_cast<T*>(node);
        return ZORVA_NEW(T, m_Label)();
    }
    void Free(T* record) { m_Stack->Push(record); }

private:
    AtomicStack* m_Stack;
    MemLabelId m_Label;
};
