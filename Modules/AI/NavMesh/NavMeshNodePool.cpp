/*
 * Keeps search nodes in a fixed array hashed by polygon reference, and orders pointers to them in
 * a binary min-heap. Acquire asks Find first and, on a miss, takes the next unused slot and puts
 * it at the head of its bucket chain. Nodes do not move until Create runs again, so the heap can
 * hold plain pointers. Clear pool and heap together, because queued pointers would otherwise name
 * reused slots.
 */
#include "Modules/AI/NavMesh/NavMeshNodePool.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
constexpr uint16_t kNullIndex = 0xffff;

uint32_t HashRef(NavMeshPolyRef ref)
{
    uint64_t k = ref;
    k = ~k + (k << 18);
    k = k ^ (k >> 31);
    k = k * 21;
    k = k ^ (k >> 11);
    k = k + (k << 6);
    k = k ^ (k >> 22);
    return uint32_t(k);
}

void FreeBlock(void* p)
{
    if (p != nullptr)
        ZORVA_FREE(kMemAI, p);
}
} // namespace

SearchNodePool::~SearchNodePool()
{
    FreeBlock(m_Nodes);
    FreeBlock(m_First);
    FreeBlock(m_Next);
}

bool SearchNodePool::Create(int capacity, int hashSize)
{
    FreeBlock(m_Nodes);
    FreeBlock(m_First);
    FreeBlock(m_Next);
    m_Nodes = nullptr;
    m_First = m_Next = nullptr;
    // Sizes drop to zero before allocating, so after a failure Find sees no buckets and Acquire no
    // room. Blocks already obtained stay owned and are freed later.
    m_Capacity = m_HashSize = m_Count = 0;
    m_Nodes = static_cast<SearchNode*>(ZORVA_MALLOC_NULL(kMemAI, sizeof(SearchNode) * size_t(capacity)));
    m_First = static_cast<uint16_t*>(ZORVA_MALLOC_NULL(kMemAI, sizeof(uint16_t) * size_t(hashSize)));
    m_Next = static_cast<uint16_t*>(ZORVA_MALLOC_NULL(kMemAI, sizeof(uint16_t) * size_t(capacity)));
    if (m_Nodes == nullptr || m_First == nullptr || m_Next == nullptr)
        return false;
    m_Capacity = capacity;
    m_HashSize = hashSize;
    std::memset(static_cast<void*>(m_Nodes), 0, sizeof(SearchNode) * size_t(capacity));
    std::memset(m_Next, 0xff, sizeof(uint16_t) * size_t(capacity));
    Clear();
    return true;
}

void SearchNodePool::Clear()
{
    if (m_First != nullptr)
        std::memset(m_First, 0xff, sizeof(uint16_t) * size_t(m_HashSize));
    // m_Next keeps its old links; Acquire overwrites a slot's link before that slot becomes
    // reachable again.
    m_Count = 0;
}

uint32_t SearchNodePool::Bucket(NavMeshPolyRef ref) const
{
    // The mask equals a modulo only for a power-of-two m_HashSize: with 32 buckets, hash 69 lands
    // in 69 & 31 = 5.
    return HashRef(ref) & uint32_t(m_HashSize - 1);
}

SearchNode* SearchNodePool::Find(NavMeshPolyRef ref) const
{
    if (m_HashSize == 0)
        return nullptr;
    for (uint16_t i = m_First[Bucket(ref)]; i != kNullIndex; i = m_Next[i])
        if (m_Nodes[i].id == ref)
            return &m_Nodes[i];
    return nullptr;
}

SearchNode* SearchNodePool::Acquire(NavMeshPolyRef ref)
{
    if (SearchNode* found = Find(ref))
        return found;
    if (m_Count >= m_Capacity)
        return nullptr;
    // With a capacity of at most 65535 the last index is 65534, so it cannot equal kNullIndex.
    const uint16_t i = uint16_t(m_Count++);
    SearchNode& node = m_Nodes[i];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.flags = 0;
    node.id = ref;
    const uint32_t bucket = Bucket(ref);
    m_Next[i] = m_First[bucket];
    m_First[bucket] = i;
    return &node;
}

SearchNodeHeap::~SearchNodeHeap()
{
    FreeBlock(m_Heap);
}

bool SearchNodeHeap::Create(int capacity)
{
    FreeBlock(m_Heap);
    m_Capacity = m_Count = 0;
    m_Heap = static_cast<SearchNode**>(ZORVA_MALLOC_NULL(kMemAI, sizeof(SearchNode*) * (size_t(capacity) + 1)));
    if (m_Heap == nullptr)
        return false;
    m_Capacity = capacity;
    m_Count = 0;
    return true;
}

void SearchNodeHeap::BubbleUp(int i, SearchNode* node)
{
    int parent = (i - 1) / 2;
    // Strictly greater: a node never climbs above an entry of the same total.
    while (i > 0 && m_Heap[parent]->total > node->total)
    {
        m_Heap[i] = m_Heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_Heap[i] = node;
}

// Sinks the hole to a leaf by pulling up the smaller child without looking at node, then BubbleUp
// climbs from there to node's place.
void SearchNodeHeap::TrickleDown(int i, SearchNode* node)
{
    int child = i * 2 + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    BubbleUp(i, node);
}

void SearchNodeHeap::Push(SearchNode* node)
{
    if (m_Count > m_Capacity)
        return;
    ++m_Count;
    BubbleUp(m_Count - 1, node);
}

SearchNode* SearchNodeHeap::Pop()
{
    if (m_Count == 0)
        return nullptr;
    SearchNode* top = m_Heap[0];
    // Dropping the count first puts the last entry outside the heap, ready to be reinserted from
    // the root.
    --m_Count;
    if (m_Count > 0)
        TrickleDown(0, m_Heap[m_Count]);
    return top;
}

// Finds the pointer by a linear scan and only climbs, so a raised total would stay too near the
// root.
void SearchNodeHeap::Reorder(SearchNode* node)
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Heap[i] == node)
        {
            BubbleUp(i, node);
            return;
        }
}
