/*
 * Keeps a set of 16-byte-aligned addresses as bits in a four-level tree below a hashed table of 4
 * GB regions. Register walks down creating missing tables, and Unregister clears a bit and unlinks
 * the tables that became empty, onto lists from which Register takes them again. Lock-free readers
 * walk the same pointers: release writes and acquire reads show them complete tables, and the
 * sequence number, odd while tables are being unlinked, tells them when an answer is void. Two
 * memos shorten repeated work in one 8 KB span, one for registration and one per thread for
 * lookups.
 */
#include "Runtime/Allocator/AllocationAddressTree.h"

#include <cstdlib>

// Words that lock-free readers see are read and written through atomic references; the counts are seen
// by the owner only, under its lock. Kept tables are chained through their own link field.
struct AllocationAddressTree::Leaf
{
    // Number of bits set below; the leaf leaves the tree when it reaches zero.
    uint32_t count;
    uint32_t bits[16];
    // Used only while the table waits for reuse, and left out of the overhead constants: a leaf
    // counts 4 + 64 = 68 bytes. The kept bytes use the full struct size instead.
    Leaf* kept;
};
struct AllocationAddressTree::ThirdLevel
{
    // Counts registered blocks below this table, not child tables; the levels above do the same.
    uint64_t count;
    Leaf* leaves[32];
    ThirdLevel* kept;
};
struct AllocationAddressTree::SecondLevel
{
    uint64_t count;
    ThirdLevel* tables[128];
    SecondLevel* kept;
};
struct AllocationAddressTree::Root
{
    uint64_t count;
    SecondLevel* tables[128];
    Root* kept;
};
struct AllocationAddressTree::RegionSlot
{
    uint32_t key;
    // Tells an empty slot from one keyed 0, which is a real key for addresses below 4 GB.
    uint32_t keyed;
    Root* root;
};

namespace
{
inline uint32_t RegionKey(uintptr_t a)
{
    // The helpers cut an address into its path. For 0x1040C8A60 the region is 1, the root index 2,
    // the second index 3, the third index 4, the leaf word 5 and the bit number 6, so the mask is
    // 64.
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
    // The top eight bits of the wrapped product give 0 to 255, which fits the 256 slots; another
    // slot count needs another shift. Neighbouring keys land apart: 1 gives 158 and 2 gives 60.
    return (key * 2654435769u) >> 24;
}

template <class T> inline T Read(const T& word)
{
    // Acquire pairs with the release in Write: a reader that gets a table's pointer also sees the
    // contents written before it was linked.
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_acquire);
}
template <class T> inline void Write(T& word, T value)
{
    std::atomic_ref<T>(word).store(value, std::memory_order_release);
}
template <class T, size_t N> void ZeroWords(T (&words)[N])
{
    for (T& word : words)
        Write(word, T());
}
} // namespace

namespace
{
// Starts at 1 because a zeroed thread memo names tree 0, which no tree may match.
std::atomic<uint64_t> s_NextTreeIdentity{1};
} // namespace

AllocationAddressTree::AllocationAddressTree() : m_Identity(s_NextTreeIdentity.fetch_add(1, std::memory_order_relaxed))
{
}

AllocationAddressTree::~AllocationAddressTree()
{
    Clear();
    free(m_Regions);
}

template <class T> T* AllocationAddressTree::TakeTable(T*& kept)
{
    T* table = kept;
    // New memory comes zeroed, so it needs no clearing; null is passed on for the caller to
    // report.
    if (!table)
        return static_cast<T*>(calloc(1, sizeof(T)));
    kept = table->kept;
    m_KeptBytes -= sizeof(T);
    // A reader that still walks an older path may read it: the words are cleared as it reads them.
    table->count = 0;
    // Picks the array by the member the type has; the root and the second level share the last
    // branch.
    if constexpr (requires { table->bits; })
        ZeroWords(table->bits);
    else if constexpr (requires { table->leaves; })
        ZeroWords(table->leaves);
    else
        ZeroWords(table->tables);
    return table;
}

template <class T> void AllocationAddressTree::KeepTable(T* table, T*& kept)
{
    // Pushed on the front, so the table given back last is reused first. The table's words stay as
    // they are until it is taken again.
    table->kept = kept;
    kept = table;
    m_KeptBytes += sizeof(T);
}

namespace
{
template <class T> void FreeKept(T*& kept)
{
    while (T* table = kept)
    {
        kept = table->kept;
        free(table);
    }
}
} // namespace

void AllocationAddressTree::Clear()
{
    // The memo points into tables that are freed below.
    m_RegisterMemo = RegisterMemo{};
    FreeKept(m_KeptLeaves);
    FreeKept(m_KeptThird);
    FreeKept(m_KeptSecond);
    FreeKept(m_KeptRoots);
    m_KeptBytes = 0;
    if (!m_Regions)
        return;
    for (int i = 0; i < kRegionSlotCount; ++i)
    {
        RegionSlot& slot = m_Regions[i];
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
        // The slot keeps its key: emptying it would end the probe early for keys stored further
        // on.
        slot.root = nullptr;
    }
}

int AllocationAddressTree::FindRegionSlot(uint32_t key) const
{
    const RegionSlot* regions = Read(m_Regions);
    if (!regions)
        return -1;
    unsigned index = RegionHash(key);
    for (int probe = 0; probe < kRegionSlotCount; ++probe, index = (index + 1) % kRegionSlotCount)
    {
        const RegionSlot& slot = regions[index];
        // Slots are filled in probe order and stay keyed, so the first unkeyed one proves the key
        // is absent.
        if (!Read(slot.keyed))
            return -1;
        if (Read(slot.key) == key)
            return (int)index;
    }
    return -1;
}

int AllocationAddressTree::FindOrKeyRegionSlot(uint32_t key)
{
    if (!m_Regions)
    {
        // Zeroed memory marks each slot as unkeyed.
        RegionSlot* regions = static_cast<RegionSlot*>(calloc(kRegionSlotCount, sizeof(RegionSlot)));
        if (!regions)
            return -1;
        Write(m_Regions, regions);
    }
    unsigned index = RegionHash(key);
    for (int probe = 0; probe < kRegionSlotCount; ++probe, index = (index + 1) % kRegionSlotCount)
    {
        RegionSlot& slot = m_Regions[index];
        if (!slot.keyed)
        {
            // The key before the flag: a reader that sees the flag sees the key.
            Write(slot.key, key);
            Write(slot.keyed, 1u);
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
    const RegisterMemo& memo = m_RegisterMemo;
    // Same span means the same tables down to the leaf, so none has to be created and
    // overheadDelta stays 0.
    if (memo.leaf && memo.span == (a >> 13))
    {
        uint32_t& word = memo.leaf->bits[LeafWord(a)];
        // Registering an address twice succeeds without counting it again; a second count would
        // keep the tables after the block is gone.
        if (word & LeafBit(a))
            return true;
        Write(word, word | LeafBit(a));
        memo.leaf->count++;
        memo.third->count++;
        memo.second->count++;
        memo.root->count++;
        return true;
    }
    int slotIndex = FindOrKeyRegionSlot(RegionKey(a));
    if (slotIndex < 0)
        return false;
    RegionSlot& slot = m_Regions[slotIndex];

    // Create the missing levels first so that a failed table allocation leaves the counts untouched. A new
    // table is complete before it is linked.
    if (!slot.root)
    {
        Root* root = TakeTable(m_KeptRoots);
        if (!root)
            return false;
        Write(slot.root, root);
        // Added as each level is linked, so if a lower table fails, overheadDelta still reports
        // those already in the tree. The first block of a new region reports 1032 + 1032 + 264 +
        // 68 = 2396 bytes.
        overheadDelta += kRootOverhead;
    }
    // A reference to the parent's entry, so that writing it below links the new table into the
    // tree.
    SecondLevel*& second = slot.root->tables[RootIndex(a)];
    if (!second)
    {
        SecondLevel* table = TakeTable(m_KeptSecond);
        if (!table)
            return false;
        Write(second, table);
        overheadDelta += kSecondLevelOverhead;
    }
    ThirdLevel*& third = second->tables[SecondIndex(a)];
    if (!third)
    {
        ThirdLevel* table = TakeTable(m_KeptThird);
        if (!table)
            return false;
        Write(third, table);
        overheadDelta += kThirdLevelOverhead;
    }
    Leaf*& leaf = third->leaves[ThirdIndex(a)];
    if (!leaf)
    {
        Leaf* table = TakeTable(m_KeptLeaves);
        if (!table)
            return false;
        Write(leaf, table);
        overheadDelta += kLeafOverhead;
    }
    uint32_t& word = leaf->bits[LeafWord(a)];
    if (word & LeafBit(a))
        return true;
    Write(word, word | LeafBit(a));
    leaf->count++;
    third->count++;
    second->count++;
    slot.root->count++;
    m_RegisterMemo = RegisterMemo{a >> 13, leaf, third, second, slot.root};
    return true;
}

bool AllocationAddressTree::Unregister(const void* p, size_t& overheadDelta)
{
    overheadDelta = 0;
    uintptr_t a = (uintptr_t)p;
    int slotIndex = FindRegionSlot(RegionKey(a));
    if (slotIndex < 0 || (a & 15))
        return false;
    RegionSlot& slot = m_Regions[slotIndex];
    Root* root = slot.root;
    if (!root)
        return false;
    SecondLevel*& second = root->tables[RootIndex(a)];
    if (!second)
        return false;
    ThirdLevel*& third = second->tables[SecondIndex(a)];
    if (!third)
        return false;
    Leaf*& leaf = third->leaves[ThirdIndex(a)];
    // An address whose bit is clear is refused before anything changes, which keeps the counts
    // from falling below the number of bits.
    if (!leaf || !(leaf->bits[LeafWord(a)] & LeafBit(a)))
        return false;

    Write(leaf->bits[LeafWord(a)], leaf->bits[LeafWord(a)] & ~LeafBit(a));
    // All four counts must drop even when the leaf stays. A higher count includes the lower ones,
    // so it cannot reach zero while the leaf still holds a block.
    const bool leafGoes = --leaf->count == 0;
    const bool thirdGoes = --third->count == 0;
    const bool secondGoes = --second->count == 0;
    const bool rootGoes = --root->count == 0;
    if (!leafGoes)
        return true;

    // Tables above a leaf leave only with it, so the memo is stale exactly when its leaf goes.
    if (m_RegisterMemo.leaf == leaf)
        m_RegisterMemo.leaf = nullptr;
    // Tables leave between two moves of the sequence, so that readers who walked them ask again.
    const uint64_t sequence = m_Sequence.load(std::memory_order_relaxed);
    m_Sequence.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the unlinking below from becoming visible ahead of the odd number.
    std::atomic_thread_fence(std::memory_order_release);
    // leaf refers to the parent's entry, which the next line sets to null, so the pointer is saved
    // first. The levels above do likewise.
    Leaf* oldLeaf = leaf;
    Write(leaf, (Leaf*)nullptr);
    KeepTable(oldLeaf, m_KeptLeaves);
    overheadDelta += kLeafOverhead;
    if (thirdGoes)
    {
        ThirdLevel* oldThird = third;
        Write(third, (ThirdLevel*)nullptr);
        KeepTable(oldThird, m_KeptThird);
        overheadDelta += kThirdLevelOverhead;
    }
    if (secondGoes)
    {
        SecondLevel* oldSecond = second;
        Write(second, (SecondLevel*)nullptr);
        KeepTable(oldSecond, m_KeptSecond);
        overheadDelta += kSecondLevelOverhead;
    }
    if (rootGoes)
    {
        Write(slot.root, (Root*)nullptr);
        KeepTable(root, m_KeptRoots);
        overheadDelta += kRootOverhead;
    }
    // Even again, and different from before, so memos taken under the old number no longer match.
    // Clearing a bit alone does not move the number, since readers look at the bit itself.
    m_Sequence.store(sequence + 2, std::memory_order_release);
    return true;
}

bool AllocationAddressTree::Contains(const void* p) const
{
    uintptr_t a = (uintptr_t)p;
    if (a == 0 || (a & 15))
        return false;
    int slotIndex = FindRegionSlot(RegionKey(a));
    if (slotIndex < 0)
        return false;
    // The walk does not check the sequence, so the answer holds only if no table leaves meanwhile,
    // as under the owner's lock.
    const Root* root = Read(m_Regions[slotIndex].root);
    if (!root)
        return false;
    const SecondLevel* second = Read(root->tables[RootIndex(a)]);
    if (!second)
        return false;
    const ThirdLevel* third = Read(second->tables[SecondIndex(a)]);
    if (!third)
        return false;
    const Leaf* leaf = Read(third->leaves[ThirdIndex(a)]);
    return leaf && (Read(leaf->bits[LeafWord(a)]) & LeafBit(a)) != 0;
}

thread_local AllocationAddressTree::LeafMemo AllocationAddressTree::t_LeafMemos[kLeafMemoCount];

int AllocationAddressTree::TryContainsWalking(const void* p) const
{
    const uintptr_t a = (uintptr_t)p;
    const uint64_t before = m_Sequence.load(std::memory_order_acquire);
    // An odd number means tables are being unlinked at this moment.
    if (before & 1)
        return -1;
    if (a == 0 || (a & 15))
        return 0;
    const int slotIndex = FindRegionSlot(RegionKey(a));
    const Root* root = slotIndex < 0 ? nullptr : Read(m_Regions[slotIndex].root);
    const SecondLevel* second = root ? Read(root->tables[RootIndex(a)]) : nullptr;
    const ThirdLevel* third = second ? Read(second->tables[SecondIndex(a)]) : nullptr;
    const Leaf* leaf = third ? Read(third->leaves[ThirdIndex(a)]) : nullptr;
    const bool found = leaf && (Read(leaf->bits[LeafWord(a)]) & LeafBit(a)) != 0;
    // Keeps the reads of the walk ahead of the second look at the sequence; otherwise a change
    // during the walk could go unnoticed.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_Sequence.load(std::memory_order_relaxed) != before)
        return -1;
    if (leaf)
    {
        // Remembers where the leaf is, not the answer, so it is stored even when the bit is clear.
        // The low three bits of the span choose the entry: spans 4 and 12 share entry 4.
        t_LeafMemos[(a >> 13) & (kLeafMemoCount - 1)] = LeafMemo{m_Identity, before, a >> 13, &leaf->bits[0]};
    }
    return found ? 1 : 0;
}
