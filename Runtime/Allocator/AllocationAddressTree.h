#pragma once
// Set of live block addresses, one bit per 16-byte address, for allocators that must answer "is this mine?"
// for any pointer without reading memory around it. A 4 GB region (address bits 32..63) gets a slot of its
// own; under it a root of 128 tables (bits 25..31), tables of 128 (bits 18..24), tables of 32 (bits 13..17)
// and leaves of 16 words (bits 9..12) whose bit is chosen by bits 4..8. Tables are created on demand from
// the C heap and freed when their last block goes. Not thread-safe: the owner locks.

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
    // overheadDelta receives the bytes of tables freed.
    void Unregister(const void* p, size_t& overheadDelta);
    bool Contains(const void* p) const;
    void Clear();

private:
    struct Leaf
    {
        uint32_t count;
        uint32_t bits[16];
    };
    struct ThirdLevel
    {
        uint64_t count;
        Leaf* leaves[32];
    };
    struct SecondLevel
    {
        uint64_t count;
        ThirdLevel* tables[128];
    };
    struct Root
    {
        uint64_t count;
        SecondLevel* tables[128];
    };
    struct RegionSlot
    {
        uint32_t key;
        bool keyed;
        Root* root;
    };

    int FindRegionSlot(uint32_t key) const;
    int FindOrKeyRegionSlot(uint32_t key);

    RegionSlot m_Regions[kRegionSlotCount];
};
