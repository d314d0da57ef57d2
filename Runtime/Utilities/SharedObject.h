#pragma once
// Reference-counted objects that know the memory label they were allocated under. The count
// starts at 1 (the creator's reference); whoever drops the last reference destroys the object
// and frees it under its label. ThreadSharedObject changes the count atomically.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

template <class T> struct SharedObjectFactory
{
    // U is T or a class derived from it; its constructor takes the label first.
    template <class U = T, class... Args> static U* Create(MemLabelId label, Args&&... args)
    {
        void* memory = AllocateWithLabel(sizeof(U), alignof(U), label, 0, __FILE__, __LINE__);
        return memory != nullptr ? new (memory) U(label, std::forward<Args>(args)...) : nullptr;
    }
    static void Destroy(T* object, MemLabelId label)
    {
        object->~T();
        FreeWithLabel(object, label);
    }
};

template <class T, bool ThreadSafe, class Factory = SharedObjectFactory<T>> class SharedObject
{
public:
    explicit SharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    virtual ~SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    void AddRef()
    {
        if constexpr (ThreadSafe)
            m_RefCount.fetch_add(1, std::memory_order_relaxed);
        else
            m_RefCount.store(m_RefCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // Several references at once: one change of the count for all of them.
    void AddRefs(int32_t count)
    {
        if constexpr (ThreadSafe)
            m_RefCount.fetch_add(count, std::memory_order_relaxed);
        else
            m_RefCount.store(m_RefCount.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }

    void Release()
    {
        int previous;
        if constexpr (ThreadSafe)
        {
            // Acquire as well: everything other holders wrote happens before the destruction (a separate
            // acquire fence does the same, but the thread sanitizer does not see fences).
            previous = m_RefCount.fetch_sub(1, std::memory_order_acq_rel);
        }
        else
        {
            previous = m_RefCount.load(std::memory_order_relaxed);
            m_RefCount.store(previous - 1, std::memory_order_relaxed);
        }
        if (previous == 1)
            Factory::Destroy(static_cast<T*>(this), m_Label);
    }

    // Acquire: a holder that finds itself the only one (copy on write) sees everything the others did before they
    // let go (a render thread that read the data of an upload, for one).
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};

template <class T, class Factory = SharedObjectFactory<T>>
class ThreadSharedObject : public SharedObject<T, true, Factory>
{
public:
    explicit ThreadSharedObject(MemLabelId label) : SharedObject<T, true, Factory>(label) {}
};
