/*
 * Hands out versioned slots from a shared free list and allocates another block whenever the list
 * runs dry. Acquire pairs a slot with its current version, and Release moves that version on
 * before the slot can be taken again. Blocks are returned to the heap only when the allocator is
 * destroyed.
 */
#include "Modules/Audio/Public/csas/AudioHandle.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <new>

namespace
{
AtomicNode* AsNode(AudioHandleSlot* slot)
{
    return reinterpret_cast<AtomicNode*>(slot);
}
AudioHandleSlot* AsSlot(AtomicNode* node)
{
    return reinterpret_cast<AudioHandleSlot*>(node);
}
} // namespace

// Its id stays -1, so no handle on it is valid. Callers recognise it by address, and Release
// refuses to put it on the free list.
AudioHandleSlot* GetEmptyAudioHandleSlot()
{
    static AudioHandleSlot empty = {nullptr, {-1}, {0}, 0};
    return &empty;
}

AtomicAudioHandleAllocator::AtomicAudioHandleAllocator(int32_t initialCount, int32_t refillCount, MemLabelId label)
    : m_RefillCount(refillCount > 0 ? refillCount : 1), m_FreeList(AtomicStack::Create()), m_Label(label)
{
    AllocateBlock(initialCount > 0 ? initialCount : m_RefillCount);
}

AtomicAudioHandleAllocator::~AtomicAudioHandleAllocator()
{
    // Only block starts are pushed back, so the second take holds exactly the blocks that may be freed.
    AtomicNode* node = m_FreeList->PopAll();
    while (node != nullptr)
    {
        // The link is read first because Push overwrites it.
        AtomicNode* next = node->Next();
        if (AsSlot(node)->blockStart != 0)
            m_FreeList->Push(node);
        node = next;
    }
    node = m_FreeList->PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        ZORVA_FREE(m_Label, node);
        node = next;
    }
    AtomicStack::Destroy(m_FreeList);
}

void AtomicAudioHandleAllocator::AllocateBlock(int32_t count)
{
    // The count must be at least 1, as the last slot is addressed below; the constructor
    // guarantees this. For 3 slots the links run 0, 1, 2, null, only slot 0 is marked as a block
    // start, and the chain is published in one push.
    auto* slots = static_cast<AudioHandleSlot*>(ZORVA_MALLOC_ALIGNED(m_Label, sizeof(AudioHandleSlot) * size_t(count), 16));
    for (int32_t i = 0; i < count; ++i)
    {
        AudioHandleSlot* slot = new (&slots[i]) AudioHandleSlot{nullptr, {-1}, {0}, i == 0 ? 1 : 0};
        slot->next = i + 1 < count ? AsNode(&slots[i + 1]) : nullptr;
    }
    m_BlockCount.fetch_add(1, std::memory_order_relaxed);
    m_FreeList->PushAll(AsNode(&slots[0]), AsNode(&slots[count - 1]));
}

AudioHandle AtomicAudioHandleAllocator::Acquire()
{
    // Another thread may empty a new block before this one pops from it, so the attempt repeats
    // until a slot is obtained.
    for (;;)
    {
        if (AtomicNode* node = m_FreeList->Pop())
        {
            AudioHandleSlot* slot = AsSlot(node);
            return AudioHandle{slot, slot->version.load(std::memory_order_acquire)};
        }
        AllocateBlock(m_RefillCount);
    }
}

void AtomicAudioHandleAllocator::Release(AudioHandleSlot* slot)
{
    if (slot == nullptr || slot == GetEmptyAudioHandleSlot())
        return;
    // The push comes last so that old handles already fail to match when the slot is taken again:
    // a handle holding version 4 meets version 5. Each acquired slot must be released once only,
    // or it would sit on the list twice.
    slot->id.store(-1, std::memory_order_relaxed);
    slot->version.fetch_add(1, std::memory_order_release);
    m_FreeList->Push(AsNode(slot));
}
