#pragma once
// A slot pool whose free slots are chained through their next field: slots are taken and given back in
// constant time and keep their index while taken, since references store it. It grows 4, 8, 16... and never
// shrinks; the array may move on growth, so pointers into it live only until the next Alloc.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdint>
#include <new>

template <class T> class FreeList
{
public:
    FreeList() = default;
    FreeList(const FreeList&) = delete;
    FreeList& operator=(const FreeList&) = delete;
    // The slots' contents are the owner's to release first.
    ~FreeList()
    {
        if (m_Items != nullptr)
            ZORVA_FREE(kMemAI, m_Items);
    }

    // Room for requested slots; nothing happens while a slot is free or the capacity suffices.
    void Grow(uint32_t requested)
    {
        if (m_Capacity >= requested || m_FirstFree != -1)
            return;
        void* items = ZORVA_REALLOC_ALIGNED(kMemAI, m_Items, size_t(requested) * sizeof(T), 16);
        if (items == nullptr)
            return;
        m_Items = static_cast<T*>(items);
        for (uint32_t i = m_Capacity; i < requested; ++i)
        {
            T* slot = new (&m_Items[i]) T();
            slot->next = i + 1 < requested ? int32_t(i + 1) : -1;
            InitFreeListSlot(*slot);
        }
        m_FirstFree = int32_t(m_Capacity);
        m_Capacity = requested;
    }

    // A slot index, or -1 when the pool cannot grow.
    int32_t Alloc()
    {
        if (m_FirstFree == -1)
        {
            // Past 2^30 slots doubling would wrap the capacity; no reference addresses that many anyway.
            if (m_Capacity >= (1u << 30))
                return -1;
            Grow(m_Capacity == 0 ? 4 : m_Capacity * 2);
            if (m_FirstFree == -1)
                return -1;
        }
        const int32_t index = m_FirstFree;
        m_FirstFree = m_Items[index].next;
        m_Items[index].next = 0;
        return index;
    }

    void Release(int32_t index)
    {
        m_Items[index].next = m_FirstFree;
        m_FirstFree = index;
    }

    T& operator[](uint32_t index) { return m_Items[index]; }
    const T& operator[](uint32_t index) const { return m_Items[index]; }
    uint32_t Capacity() const { return m_Capacity; }
    int32_t FirstFree() const { return m_FirstFree; }

private:
    int32_t m_FirstFree = -1;
    uint32_t m_Capacity = 0;
    T* m_Items = nullptr;
};
