/*
 * Implements the lock-free stack, queue and tagged pointer. Most operations read a {pointer, tag}
 * pair, prepare its replacement and start over when the compare-and-swap finds the pair changed.
 * Queue producers instead exchange the tail and then link their chain, while consumers advance the
 * head. Apart from the queue's dummy, nodes are neither allocated nor freed here.
 */
#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <new>

// ---- stack

AtomicStack* AtomicStack::Create()
{
    // The top word owns its cache line.
    void* memory = ZORVA_MALLOC_ALIGNED(kMemThread, 64, 64);
    return new (memory) AtomicStack();
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    // Nodes still on the stack are not freed with it.
    if (stack)
        ZORVA_FREE(kMemThread, stack);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    for (;;)
    {
        AtomicPointerPair top = atomic_pair::Load(&m_Top);
        // The link must be in place before the swap publishes the chain, and it is rewritten on
        // each retry because the top may have changed.
        last->SetNext(static_cast<AtomicNode*>(top.pointer));
        if (atomic_pair::CompareExchange(&m_Top, top, AtomicPointerPair{first, top.tag + 1}))
            return;
    }
}

AtomicNode* AtomicStack::Pop()
{
    for (;;)
    {
        AtomicPointerPair top = atomic_pair::Load(&m_Top);
        AtomicNode* node = static_cast<AtomicNode*>(top.pointer);
        if (!node)
            return nullptr;
        // The node may already have been popped elsewhere, so this link can be stale. Say the top
        // is A, linked to B, with tag 5. If others pop A, pop B and push A back, the top is A
        // again but the tag is 8, so the swap to B fails.
        AtomicNode* next = node->Next();
        if (atomic_pair::CompareExchange(&m_Top, top, AtomicPointerPair{next, top.tag + 1}))
            return node;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    for (;;)
    {
        AtomicPointerPair top = atomic_pair::Load(&m_Top);
        if (!top.pointer)
            return nullptr;
        // The chain comes off whole, still linked from the newest node to the oldest.
        if (atomic_pair::CompareExchange(&m_Top, top, AtomicPointerPair{nullptr, top.tag + 1}))
            return static_cast<AtomicNode*>(top.pointer);
    }
}

// ---- queue

AtomicQueue* AtomicQueue::Create(MemLabelId label, AtomicNode* dummy)
{
    AtomicQueue* queue = new (ZORVA_MALLOC_ALIGNED(label, 64, 64)) AtomicQueue();
    if (dummy == nullptr)
        dummy = static_cast<AtomicNode*>(ZORVA_MALLOC_ALIGNED(label, sizeof(AtomicNode), 8));
    dummy->SetNext(nullptr);
    for (int i = 0; i < 3; ++i)
        dummy->SetData(i, nullptr);
    // An empty queue is a dummy without a successor, with head and tail both on it.
    queue->m_Head = AtomicPointerPair{dummy, 0};
    queue->m_Tail = dummy;
    queue->m_Label = label;
    return queue;
}

void AtomicQueue::Destroy(AtomicQueue* queue, MemLabelId label)
{
    if (!queue)
        return;
    // Read first, because the call below frees the queue that holds the label.
    const MemLabelId dummyLabel = queue->m_Label;
    ZORVA_FREE(dummyLabel, DestroyKeepingDummy(queue, label));
}

AtomicNode* AtomicQueue::DestroyKeepingDummy(AtomicQueue* queue, MemLabelId label)
{
    if (!queue)
        return nullptr;
    // This is the current dummy, which after a dequeue is no longer the node Create started with.
    AtomicNode* dummy = static_cast<AtomicNode*>(queue->m_Head.pointer);
    ZORVA_FREE(label, queue);
    return dummy;
}

void AtomicQueue::EnqueueChain(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    // The exchange gives each producer its own predecessor, so no two write the same link. If one
    // pauses before its store, chains added after it stay unreachable too.
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Until this store the chain is invisible to dequeuers; the queue may look empty meanwhile.
    __atomic_store_n(&previous->_next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue()
{
    return DequeueIf(nullptr);
}

AtomicNode* AtomicQueue::DequeueIf(bool (*test)(void* payload))
{
    for (;;)
    {
        AtomicPointerPair head = atomic_pair::Load(&m_Head);
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = __atomic_load_n(&dummy->_next, __ATOMIC_ACQUIRE);
        if (!next)
            return nullptr;
        void* data0 = next->Data(0);
        // The exchange below succeeds only if the node was still at the front, so the test saw it queued.
        if (test && !test(data0))
            return nullptr;
        // The payload must be copied before the swap: afterwards the node is the new dummy, and
        // another consumer may dequeue past it and overwrite its words.
        void* data1 = next->Data(1);
        void* data2 = next->Data(2);
        if (atomic_pair::CompareExchange(&m_Head, head, AtomicPointerPair{next, head.tag + 1}))
        {
            // With dummy D followed by A and B, this call returns D carrying A's payload and the
            // next returns A carrying B's. Callers can't identify an item by its node address.
            dummy->SetData(0, data0);
            dummy->SetData(1, data1);
            dummy->SetData(2, data2);
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty() const
{
    AtomicNode* dummy = static_cast<AtomicNode*>(__atomic_load_n(&m_Head.pointer, __ATOMIC_ACQUIRE));
    // A snapshot only: it is also true while a producer has moved the tail but not yet linked its
    // chain.
    return __atomic_load_n(&dummy->_next, __ATOMIC_ACQUIRE) == nullptr;
}

// ---- tagged pointer

void AtomicTaggedPointer::Store(void* pointer, uint64_t tag)
{
    for (;;)
    {
        // Load may read the two halves from different moments; the swap rejects such a mix and the
        // loop reads again.
        AtomicPointerPair old = Load();
        if (CompareExchange(old, AtomicPointerPair{pointer, tag}))
            return;
    }
}

void* AtomicTaggedPointer::StoreTag(uint64_t tag)
{
    for (;;)
    {
        AtomicPointerPair old = Load();
        if (CompareExchange(old, AtomicPointerPair{nullptr, tag}))
            return old.pointer;
    }
}

void* AtomicTaggedPointer::ClearIfEqual(void* pointer, uint64_t tag)
{
    // A single attempt without retry: of two callers passing P and 7, one turns the pair into
    // {null, 8} and gets P, the other gets null.
    return CompareExchange(AtomicPointerPair{pointer, tag}, AtomicPointerPair{nullptr, tag + 1}) ? pointer : nullptr;
}

bool AtomicTaggedPointer::PushIfTag(AtomicNode* first, AtomicNode* last, uint64_t tag)
{
    for (;;)
    {
        AtomicPointerPair old = Load();
        // On false the chain still belongs to the caller, though an earlier failed attempt may
        // have overwritten the last node's link.
        if (old.tag != tag)
            return false;
        last->SetNext(static_cast<AtomicNode*>(old.pointer));
        if (CompareExchange(old, AtomicPointerPair{first, tag}))
            return true;
    }
}
