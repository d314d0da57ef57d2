#pragma once
// Versioned handles to the objects of a DSP graph (graphs, nodes, connections, command blocks, update requests)
// and the lock-free pool of slots behind them. A handle names a slot and the slot's version when it was taken;
// releasing the slot moves its version on, so every old copy stops matching even after the slot is reused.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct AudioHandleSlot
{
    // The free-list link: the slot sits on an AtomicStack, which reads only its first word.
    AtomicNode* next;
    std::atomic<int32_t> id;
    std::atomic<int32_t> version;
    int32_t blockStart;
};
static_assert(offsetof(AudioHandleSlot, next) == 0, "the stack link must be the slot's first word");

// What a handle's creator puts in a slot whose object the mixer has not made yet, so that the command making it
// sees a valid handle.
constexpr int32_t kAudioHandlePendingId = 0x7fffffff;

// The slot of every free node, connection and block: it names nothing.
AudioHandleSlot* GetEmptyAudioHandleSlot();

struct AudioHandle
{
    AudioHandleSlot* slot = nullptr;
    int32_t version = 0;

    bool IsValid() const
    {
        return slot != nullptr && slot->version.load(std::memory_order_acquire) == version &&
               slot->id.load(std::memory_order_acquire) != -1;
    }
    int32_t GetId() const { return slot->id.load(std::memory_order_acquire); }
    void SetId(int32_t id) const { slot->id.store(id, std::memory_order_release); }
    bool operator==(const AudioHandle& other) const { return slot == other.slot && version == other.version; }
};

// What an object made by the mixer keeps of the handle its command carried: the slot, now naming `index`, or
// the empty-slot marker when the handle was not valid.
inline AudioHandleSlot* ClaimAudioHandle(const AudioHandle& handle, int32_t index)
{
    if (!handle.IsValid())
        return GetEmptyAudioHandleSlot();
    handle.SetId(index);
    return handle.slot;
}

class AtomicAudioHandleAllocator
{
public:
    AtomicAudioHandleAllocator(int32_t initialCount, int32_t refillCount, MemLabelId label);
    // Frees every block whose first slot is free; a block whose first slot is still taken stays allocated.
    ~AtomicAudioHandleAllocator();
    AtomicAudioHandleAllocator(const AtomicAudioHandleAllocator&) = delete;
    AtomicAudioHandleAllocator& operator=(const AtomicAudioHandleAllocator&) = delete;

    // A fresh slot (id -1) and its version; the caller sets the id. Any thread.
    AudioHandle Acquire();
    // The slot names nothing from now on and goes back to the pool. Any thread.
    void Release(AudioHandleSlot* slot);

    // Blocks allocated since construction, the first included.
    int32_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_relaxed); }

private:
    void AllocateBlock(int32_t count);

    int32_t m_RefillCount;
    AtomicStack* m_FreeList;
    MemLabelId m_Label;
    std::atomic<int32_t> m_BlockCount{0};
};
