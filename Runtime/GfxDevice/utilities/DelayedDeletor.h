#pragma once
// Frees a hash table that has been replaced while lock-free readers may still probe it: queued for the end
// of the next frame, by which time no reader holds the old table pointer any more.

#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

template <class Table> class DelayedDeletor : public EndOfFrameCallback
{
public:
    // Takes ownership of a table allocated with ZORVA_NEW under label and queues itself (allocated under
    // the same label) for the end of the next frame.
    static void Enqueue(Table* table, MemLabelId label)
    {
        DelayedDeletor* deletor = ZORVA_NEW(DelayedDeletor, label)(table, label);
        EnqueueEndOfFrameCallback(deletor, true);
    }

    void Invoke() override
    {
        ZORVA_DELETE(m_Table, m_Label);
        m_Table = nullptr;
        ZORVA_DELETE(this, m_Label);
    }

    // Tables of this type queued and not yet freed, over every instance.
    static size_t GetPendingCount() { return s_Pending.load(std::memory_order_acquire); }

    virtual ~DelayedDeletor() { s_Pending.fetch_sub(1, std::memory_order_acq_rel); }

private:
    DelayedDeletor(Table* table, MemLabelId label) : m_Table(table), m_Label(label)
    {
        s_Pending.fetch_add(1, std::memory_order_acq_rel);
    }

    Table* m_Table;
    MemLabelId m_Label;
    static inline std::atomic<size_t> s_Pending{0};
};
