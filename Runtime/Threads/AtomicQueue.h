#pragma once
// Lock-free containers of 32-byte nodes shared between threads: a last-in-first-out stack (free lists, the
// job stack), a first-in-first-out queue with one dummy node, and the tagged {pointer, tag} pair that a job
// group uses as its head.
//
// Nodes are never returned to the allocator while another thread may still hold a stale pointer to them:
// their users recycle them through pools. A stale reader may therefore read a node's link or payload after
// the node moved on; those reads are atomic and the compare-and-swap that follows rejects them.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

struct AtomicNode
{
    AtomicNode* _next;
    void* _data[3];

    // Links publish: a stale reader that follows a link sees the linked node as its linker left it (free on
    // x86-64, and it keeps the thread checker's view of those stale reads ordered).
    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }
    void* Data(int i) const { return __atomic_load_n(&_data[i], __ATOMIC_RELAXED); }
    void SetData(int i, void* value) { __atomic_store_n(&_data[i], value, __ATOMIC_RELAXED); }
};

// A 16-byte {pointer, tag} word, changed only by one 16-byte compare-and-swap (cmpxchg16b, -mcx16).
//
// ABA: x86-64 has no load-linked/store-conditional, so a compare-and-swap alone would accept a pointer that
// was popped, reused and pushed back in between. Every change of the word goes through CompareExchange and
// every user that pops or takes (stack pop, queue dequeue, job-group take and finish) moves the tag, so a
// compare-and-swap built on an old read fails. Pushes that keep the tag (a job group's waiter list) only
// grow the list, so its pointer never returns to an earlier value under the same tag. The tag is read
// before the pointer: a compare-and-swap that succeeds proves the pair read was current.
struct alignas(16) AtomicPointerPair
{
    void* pointer;
    uint64_t tag;
};

namespace atomic_pair
{
#if defined(__SANITIZE_THREAD__)
// The race checker pairs a release with an acquire only at the same address and size: a half of the pair read
// on its own would not see the 16-byte exchange that wrote it, so under it every read is a 16-byte one.
inline AtomicPointerPair Load(const AtomicPointerPair* p)
{
    unsigned __int128* word = reinterpret_cast<unsigned __int128*>(const_cast<AtomicPointerPair*>(p));
    const unsigned __int128 v = __sync_val_compare_and_swap(word, 0, 0);
    AtomicPointerPair pair;
    __builtin_memcpy(&pair, &v, 16);
    return pair;
}
#else
inline AtomicPointerPair Load(const AtomicPointerPair* p)
{
    AtomicPointerPair v;
    v.tag = __atomic_load_n(&p->tag, __ATOMIC_ACQUIRE);
    v.pointer = __atomic_load_n(&p->pointer, __ATOMIC_ACQUIRE);
    return v;
}
#endif
inline bool CompareExchange(AtomicPointerPair* p, AtomicPointerPair expected, AtomicPointerPair desired)
{
    unsigned __int128 e, d;
    __builtin_memcpy(&e, &expected, 16);
    __builtin_memcpy(&d, &desired, 16);
    return __sync_bool_compare_and_swap(reinterpret_cast<unsigned __int128*>(p), e, d);
}
} // namespace atomic_pair

class AtomicStack
{
public:
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    void Push(AtomicNode* node) { PushAll(node, node); }
    // Pushes a chain already linked from first to last in one step.
    void PushAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Pop();
    AtomicNode* PopAll();
    bool IsEmpty() const { return __atomic_load_n(&m_Top.pointer, __ATOMIC_ACQUIRE) == nullptr; }

private:
    AtomicStack() = default;
    AtomicPointerPair m_Top = {nullptr, 0};
};

class AtomicQueue
{
public:
    // With a dummy node of its own, or the given one (a node that a pool kept).
    static AtomicQueue* Create(MemLabelId label, AtomicNode* dummy = nullptr);
    // Frees the dummy and the head block; nodes still queued are the caller's to drain first.
    static void Destroy(AtomicQueue* queue, MemLabelId label);
    // Frees the head block and gives the dummy back: where nodes move between queues, the dummy is a node that
    // was queued elsewhere, and a stale reader of another queue may still read it.
    static AtomicNode* DestroyKeepingDummy(AtomicQueue* queue, MemLabelId label);

    void Enqueue(AtomicNode* node) { EnqueueChain(node, node); }
    void EnqueueChain(AtomicNode* first, AtomicNode* last);
    // Returns the old dummy carrying the dequeued payload; the dequeued node stays behind as the new dummy.
    AtomicNode* Dequeue();
    // As Dequeue, but only while the front node's first payload word passes the test (which may run more than
    // once and must hold for good once it held while the node is queued).
    AtomicNode* DequeueIf(bool (*test)(void* payload));
    bool IsEmpty() const;

private:
    AtomicQueue() = default;
    AtomicPointerPair m_Head = {nullptr, 0};
    AtomicNode* m_Tail = nullptr;
    MemLabelId m_Label;
};

// The job group's head. Tags count up across reuses of the group.
class AtomicTaggedPointer
{
public:
    AtomicPointerPair Load() const { return atomic_pair::Load(&m_Pair); }
#if defined(__SANITIZE_THREAD__)
    void* LoadPointer() const
    {
        return Load().pointer;
    }
    uint64_t LoadTag() const
    {
        return Load().tag;
    }
#else
    void* LoadPointer() const
    {
        return __atomic_load_n(&m_Pair.pointer, __ATOMIC_ACQUIRE);
    }
    uint64_t LoadTag() const
    {
        return __atomic_load_n(&m_Pair.tag, __ATOMIC_ACQUIRE);
    }
#endif
    void Store(void* pointer, uint64_t tag);
    void Clear()
    {
        Store(nullptr, 0);
    }
    // Exchanges the pair with {null, tag}; returns the old pointer.
    void* StoreTag(uint64_t tag);
    bool CompareExchange(AtomicPointerPair expected, AtomicPointerPair desired)
    {
        return atomic_pair::CompareExchange(&m_Pair, expected, desired);
    }
    // {pointer, tag} becomes {null, tag + 1}; returns the old pointer, or null when the pair differed.
    void* ClearIfEqual(void* pointer, uint64_t tag);
    // Links first..last in front of the pointer while the tag equals the given one; false once it differs.
    bool PushIfTag(AtomicNode* first, AtomicNode* last, uint64_t tag);

private:
    AtomicPointerPair m_Pair = {nullptr, 0};
};
