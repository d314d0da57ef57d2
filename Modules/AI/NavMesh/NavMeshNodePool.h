#pragma once
// Search memory of the navigation queries: a fixed set of nodes found by hashing their polygon reference
// (16-bit bucket chains), and the open list, a binary min-heap on the nodes' totals. Parents are 30-bit pool
// indices, not pointers, so a finished chain can be reversed in place. Everything is allocated once.

#include "Modules/AI/NavMesh/NavMeshTypes.h"

#include <cstdint>

enum : uint32_t
{
    kSearchNodeParentMask = 0x3fffffffu,
    kSearchNodeOpen = 0x40000000u,
    kSearchNodeClosed = 0x80000000u,
};

struct SearchNode
{
    Vector3f pos;   // where the path enters the node's polygon
    float cost;     // from the start to pos
    float total;    // cost plus the estimate to the goal
    uint32_t flags; // parent index + 1 in bits 0-29, open and closed above
    NavMeshPolyRef id;

    uint32_t ParentIndex() const { return flags & kSearchNodeParentMask; }
    void SetParentIndex(uint32_t index) { flags = (flags & ~kSearchNodeParentMask) | (index & kSearchNodeParentMask); }
};

class SearchNodePool
{
public:
    SearchNodePool() = default;
    ~SearchNodePool();
    SearchNodePool(const SearchNodePool&) = delete;
    SearchNodePool& operator=(const SearchNodePool&) = delete;

    // Nodes zero-filled and every bucket empty; false when memory ran out.
    bool Create(int capacity, int hashSize);
    void Clear();

    // The node of ref, a fresh one (cost, total and flags 0, position as it was), or none when full.
    SearchNode* Acquire(NavMeshPolyRef ref);
    SearchNode* Find(NavMeshPolyRef ref) const;

    // Index + 1 of a node (0 for none) and back.
    uint32_t GetNodeIndex(const SearchNode* node) const { return node == nullptr ? 0 : uint32_t(node - m_Nodes) + 1; }
    SearchNode* GetNodeAtIndex(uint32_t index) const { return index == 0 ? nullptr : &m_Nodes[index - 1]; }

    // Every node handed out, bucket by bucket, each bucket's chain in order: f(node, index).
    template <class F> void ForEachNode(F f) const
    {
        for (int b = 0; b < m_HashSize; ++b)
            for (uint16_t i = m_First[b]; i != 0xffff; i = m_Next[i])
                f(m_Nodes[i], i);
    }

    int GetCapacity() const { return m_Capacity; }
    int GetHashSize() const { return m_HashSize; }
    int GetCount() const { return m_Count; }

private:
    uint32_t Bucket(NavMeshPolyRef ref) const;

    SearchNode* m_Nodes = nullptr;
    uint16_t* m_First = nullptr;
    uint16_t* m_Next = nullptr;
    int m_Capacity = 0;
    int m_HashSize = 0;
    int m_Count = 0;
};

class SearchNodeHeap
{
public:
    SearchNodeHeap() = default;
    ~SearchNodeHeap();
    SearchNodeHeap(const SearchNodeHeap&) = delete;
    SearchNodeHeap& operator=(const SearchNodeHeap&) = delete;

    // Room for capacity + 1 entries; false when memory ran out.
    bool Create(int capacity);
    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    int GetCount() const { return m_Count; }
    const SearchNode* GetEntry(int i) const { return m_Heap[i]; }

    void Push(SearchNode* node);
    SearchNode* Pop();
    // A queued node's total went down; nothing happens for a node that is not queued.
    void Reorder(SearchNode* node);

private:
    void BubbleUp(int i, SearchNode* node);
    void TrickleDown(int i, SearchNode* node);

    SearchNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
};
