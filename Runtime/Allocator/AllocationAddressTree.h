#pragma once
// Set of live block addresses, one bit per 16-byte address, for allocators that must answer "is this mine?"
// for any pointer without reading memory around it. A 4 GB region (address bits 32..63) gets a slot of its
// own; under it a root of 128 tables (bits 25..31), tables of 128 (bits 18..24), tables of 32 (bits 13..17)
// and leaves of 16 words (bits 9..12) whose bit is chosen by bits 4..8. Tables are created on demand from
// the C heap; a table whose last block goes leaves the tree at once.
//
// Changes are made under the owner's lock. Membership may also be asked without it (TryContains): tables
// that leave the tree are kept for reuse instead of being freed, so a reader never touches freed memory,
// and a sequence number that moves whenever tables leave tells it whether its answer can be trusted.

#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocationAddressTree
{
public:
    // Region slots are keyed once and kept, so two regions never share one. Heaps, thread arenas and
    // sanitizer allocators spread blocks over many 4 GB regions, hence more slots than regions in use.
    static constexpr int kRegionSlotCount = 256;
    static constexpr size_t kRootOverhead = 1032;
    static constexpr size_t kSecondLevelOverhead = 1032;
    static constexpr size_t kThirdLevelOverhead = 264;
    static constexpr size_t kLeafOverhead = 68;

    AllocationAddressTree();
    ~AllocationAddressTree();
    AllocationAddressTree(const AllocationAddressTree&) = delete;
    AllocationAddressTree& operator=(const AllocationAddressTree&) = delete;

    // False when the address is not 16-byte aligned, when every region slot is taken by other regions, or
    // when a table cannot be allocated. overheadDelta receives the bytes of tables created.
    bool Register(const void* p, size_t& overheadDelta);
    // False when the address was not registered. overheadDelta receives the bytes of tables that left.
    bool Unregister(const void* p, size_t& overheadDelta);
    bool Contains(const void* p) const;
    // Membership without the owner's lock: 1 registered, 0 not, -1 when tables left the tree meanwhile
    // (ask again under the lock).
    int TryContains(const void* p) const
    {
        // A question in the 8 KB of a leaf this thread found before, with no table gone since, reads the
        // same leaf. The memo is chosen by span, so that the blocks of neighbouring spans never evict each
        // other's leaves, however their frees interleave.
        const uintptr_t a = (uintptr_t)p;
        const uint64_t before = m_Sequence.load(std::memory_order_acquire);
        const LeafMemo* memo = &t_LeafMemos[(a >> 13) & (kLeafMemoCount - 1)];
        if (memo->span != (a >> 13) || memo->sequence != before || memo->tree != m_Identity || (a & 15) != 0)
            return TryContainsWalking(p);
        const uint32_t word =
            std::atomic_ref<const uint32_t>(memo->bits[(a >> 9) & 15]).load(std::memory_order_acquire);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_Sequence.load(std::memory_order_relaxed) != before)
            return -1;
        return (word >> ((a >> 4) & 31)) & 1;
    }
    // Bytes of tables kept for reuse.
    size_t GetKeptBytes() const { return m_KeptBytes; }
    void Clear();

    struct Leaf;
    struct ThirdLevel;
    struct SecondLevel;
    struct Root;
    struct RegionSlot;

private:
    // The leaves of recent lock-free questions on this thread, by span. Trees are told apart by identity, not by
    // address, since a new tree may take a destroyed one's place.
    struct LeafMemo
    {
        uint64_t tree;
        uint64_t sequence;
        uintptr_t span;
        const uint32_t* bits;
    };
    static constexpr int kLeafMemoCount = 8;
    static thread_local LeafMemo t_LeafMemos[kLeafMemoCount];

    int TryContainsWalking(const void* p) const;
    int FindRegionSlot(uint32_t key) const;
    int FindOrKeyRegionSlot(uint32_t key);
    template <class T> T* TakeTable(T*& kept);
    template <class T> void KeepTable(T* table, T*& kept);

    // The path of the last registration, under the owner's lock: blocks the C heap hands out one after another
    // mostly share a leaf, and one found here takes a bit and four counts without the walk. Forgotten whenever
    // a table leaves the tree.
    struct RegisterMemo
    {
        uintptr_t span; // address bits 13..63 of the leaf's 8 KB
        Leaf* leaf;
        ThirdLevel* third;
        SecondLevel* second;
        Root* root;
    };
    RegisterMemo m_RegisterMemo{};

    // Taken from the C heap with the first registration: allocators hold several trees and live in a
    // small static arena.
    RegionSlot* m_Regions = nullptr;
    std::atomic<uint64_t> m_Sequence{0};
    const uint64_t m_Identity;
    Leaf* m_KeptLeaves = nullptr;
    ThirdLevel* m_KeptThird = nullptr;
    SecondLevel* m_KeptSecond = nullptr;
    Root* m_KeptRoots = nullptr;
    size_t m_KeptBytes = 0;
};
