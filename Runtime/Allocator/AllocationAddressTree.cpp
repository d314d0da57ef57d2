#include "Runtime/Allocator/AllocationAddressTree.h"

#include <cstdlib>

namespace
{
inline uint32_t RegionKey(uintptr_t a)
{
    return (uint32_t)(a >> 32);
}
inline unsigned RootIndex(uintptr_t a)
{
    return (a >> 25) & 127;
}
inline unsigned SecondIndex(uintptr_t a)
{
    return (a >> 18) & 127;
}
inline unsigned ThirdIndex(uintptr_t a)
{
    return (a >> 13) & 31;
}
inline unsigned LeafWord(uintptr_t a)
{
    return (a >> 9) & 15;
}
inline uint32_t LeafBit(uintptr_t a)
{
    return 1u << ((a >> 4) & 31);
}
inline unsigned RegionHash(uint32_t key)
{
    return (key * 2654435769u) >> 24;
}

template <class T> T* NewZeroedTable()
{
    return static_cast<T*>(calloc(1, sizeof(T)));
}
} // namespace

AllocationAddressTree::AllocationAddressTree()
{
    for (RegionSlot& slot : m_Regions)
        slot = RegionSlot{0, false, nullptr};
}

AllocationAddressTree::~AllocationAddressTree()
{
    Clear();
}

void AllocationAddressTree::Clear()
{
    for (RegionSlot& slot : m_Regions)
    {
        Root* root = slot.root;
        if (!root)
            continue;
        for (SecondLevel* second : root->tables)
        {
            if (!second)
                continue;
            for (ThirdLevel* third : second->tables)
            {
                if (!third)
                    continue;
                for (Leaf* leaf : third->leaves)
                    free(leaf);
                free(third);
            }
            free(second);
        }
        free(root);
        slot.root = nullptr;
    }
}

int AllocationAddressTree::FindRegionSlot(uint32_t key) const
{
    unsigned index = RegionHash(key);
    for (int probe = 0; probe < kRegionSlotCount; ++probe, index = (index + 1) % kRegionSlotCount)
    {
        const RegionSlot& slot = m_Regions[index];
        if (!slot.keyed)
            return -1;
        if (slot.key == key)
            return (int)index;
    }
    return -1;
}

int AllocationAddressTree::FindOrKeyRegionSlot(uint32_t key)
{
    unsigned index = RegionHash(key);
    for (int probe = 0; probe < kRegionSlotCount; ++probe, index = (index + 1) % kRegionSlotCount)
    {
        RegionSlot& slot = m_Regions[index];
        if (!slot.keyed)
        {
            slot.keyed = true;
            slot.key = key;
            return (int)index;
        }
        if (slot.key == key)
            return (int)index;
    }
    return -1;
}

bool AllocationAddressTree::Register(const void* p, size_t& overheadDelta)
{
    overheadDelta = 0;
    uintptr_t a = (uintptr_t)p;
    if (a & 15)
        return false;
    int slotIndex = FindOrKeyRegionSlot(RegionKey(a));
    if (slotIndex < 0)
        return false;
    RegionSlot& slot = m_Regions[slotIndex];

    // Create the missing levels first so that a failed table allocation leaves the counts untouched.
    if (!slot.root)
    {
        if (!(slot.root = NewZeroedTable<Root>()))
            return false;
        overheadDelta += kRootOverhead;
    }
    SecondLevel*& second = slot.root->tables[RootIndex(a)];
    if (!second)
    {
        if (!(second = NewZeroedTable<SecondLevel>()))
            return false;
        overheadDelta += kSecondLevelOverhead;
    }
    ThirdLevel*& third = second->tables[SecondIndex(a)];
    if (!third)
    {
        if (!(third = NewZeroedTable<ThirdLevel>()))
            return false;
        overheadDelta += kThirdLevelOverhead;
    }
    Leaf*& leaf = third->leaves[ThirdIndex(a)];
    if (!leaf)
    {
        if (!(leaf = NewZeroedTable<Leaf>()))
            return false;
        overheadDelta += kLeafOverhead;
    }
    uint32_t& word = leaf->bits[LeafWord(a)];
    if (word & LeafBit(a))
        return true;
    word |= LeafBit(a);
    leaf->count++;
    third->count++;
    second->count++;
    slot.root->count++;
    return true;
}

void AllocationAddressTree::Unregister(const void* p, size_t& overheadDelta)
{
    overheadDelta = 0;
    uintptr_t a = (uintptr_t)p;
    int slotIndex = FindRegionSlot(RegionKey(a));
    if (slotIndex < 0 || (a & 15))
        return;
    RegionSlot& slot = m_Regions[slotIndex];
    Root* root = slot.root;
    if (!root)
        return;
    SecondLevel*& second = root->tables[RootIndex(a)];
    if (!second)
        return;
    ThirdLevel*& third = second->tables[SecondIndex(a)];
    if (!third)
        return;
    Leaf*& leaf = third->leaves[ThirdIndex(a)];
    if (!leaf || !(leaf->bits[LeafWord(a)] & LeafBit(a)))
        return;

    leaf->bits[LeafWord(a)] &= ~LeafBit(a);
    if (--leaf->count == 0)
    {
        free(leaf);
        leaf = nullptr;
        overheadDelta += kLeafOverhead;
    }
    if (--third->count == 0)
    {
        free(third);
        third = nullptr;
        overheadDelta += kThirdLevelOverhead;
    }
    if (--second->count == 0)
    {
        free(second);
        second = nullptr;
        overheadDelta += kSecondLevelOverhead;
    }
    if (--root->count == 0)
    {
        free(root);
        slot.root = nullptr;
        overheadDelta += kRootOverhead;
    }
}

bool AllocationAddressTree::Contains(const void* p) const
{
    uintptr_t a = (uintptr_t)p;
    if (a == 0 || (a & 15))
        return false;
    int slotIndex = FindRegionSlot(RegionKey(a));
    if (slotIndex < 0)
        return false;
    const Root* root = m_Regions[slotIndex].root;
    if (!root)
        return false;
    const SecondLevel* second = root->tables[RootIndex(a)];
    if (!second)
        return false;
    const ThirdLevel* third = second->tables[SecondIndex(a)];
    if (!third)
        return false;
    const Leaf* leaf = third->leaves[ThirdIndex(a)];
    return leaf && (leaf->bits[LeafWord(a)] & LeafBit(a)) != 0;
}
