#pragma once
// The persistent manager's two-way table between (file index, local identifier) and instance ID. IDs
// handed out here are even and positive; run-time objects have negative IDs, so the spaces never meet.
// One preallocated range gives every object of one file the ID first + 2 x local identifier without a
// table entry, for whole-file loads. No lock of its own: the persistent manager's level-1 lock guards it.

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/dynamic_array.h"

inline bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.serializedFileIndex != b.serializedFileIndex ? a.serializedFileIndex < b.serializedFileIndex
                                                          : a.localIdentifierInFile < b.localIdentifierInFile;
}
inline bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
}

// Nodes of the remapper's identifier map and of the persistent manager's integration table come from a pool of
// their owner: a load that maps thousands of objects takes no heap block per entry. Anything larger than
// a pool block (or an array) goes to the label's heap.
template <class T> class PooledNodeAllocator
{
public:
    typedef T value_type;
    explicit PooledNodeAllocator(MemoryPool* pool) noexcept : m_Pool(pool) {}
    template <class U> PooledNodeAllocator(const PooledNodeAllocator<U>& other) noexcept : m_Pool(other.m_Pool) {}

    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 16)
            return static_cast<T*>(m_Pool->Allocate());
        return static_cast<T*>(
            AllocateWithLabel(n * sizeof(T), alignof(T), kMemSerialization, 0, "Runtime/Serialize/PooledNodeAllocator", __LINE__));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= 16)
            m_Pool->Deallocate(p);
        else
            FreeWithLabel(p, kMemSerialization);
    }
    template <class U> bool operator==(const PooledNodeAllocator<U>& other) const noexcept
    {
        return m_Pool == other.m_Pool;
    }
    template <class U> bool operator!=(const PooledNodeAllocator<U>& other) const noexcept
    {
        return m_Pool != other.m_Pool;
    }

    MemoryPool* m_Pool;
};

class Remapper
{
public:
    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    InstanceID GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // The same for count identifiers of one file: identifiers in ascending order are placed beside the one
    // before without a search. Appends to known the positions whose ID existed before the call.
    void GetOrCreateInstanceIDs(int32_t fileIndex, const int64_t* localIdentifiers, InstanceID* instanceIDs,
                                size_t count, dynamic_array<size_t>& known);
    bool InstanceIDToIdentifier(InstanceID instanceID, SerializedObjectIdentifier& identifier) const;
    void Remove(InstanceID instanceID);
    void RemoveFile(int32_t fileIndex, dynamic_array<InstanceID>& removed);
    void CollectLoadedInstanceIDs(int32_t fileIndex, std::set<InstanceID>& loaded) const;
    // Refuses (false, nothing reserved) a range that would not fit in the ID space.
    bool PreallocateRange(int64_t highestLocalIdentifier, int32_t fileIndex, InstanceID& first, InstanceID& last);
    void ClearPreallocatedRange();

    bool IsPreallocated(InstanceID instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedFirst && instanceID <= m_PreallocatedLast;
    }
    InstanceID GetHighestInstanceID() const { return m_HighestInstanceID; }
    size_t Size() const { return m_IdentifierToID.size(); }
    // Tests start near the end of the ID space.
    void SetHighestInstanceIDForTests(InstanceID highest) { m_HighestInstanceID = highest; }

private:
    void AdvanceHighest(int64_t count);

    // IDs are handed out in ascending order, so the ID side is an array sorted by ID that grows at its
    // end; a removed entry keeps its ID with file index -1 until removed entries outnumber the live ones.
    struct IDEntry
    {
        InstanceID instanceID;
        SerializedObjectIdentifier identifier;
    };
    IDEntry* FindIDEntry(InstanceID instanceID);
    const IDEntry* FindIDEntry(InstanceID instanceID) const;
    void AddIDEntry(InstanceID instanceID, const SerializedObjectIdentifier& identifier);
    void RemoveIDEntry(IDEntry& entry);

    typedef std::pair<const SerializedObjectIdentifier, InstanceID> IdentifierEntry;
    // Declared before the map: it outlives it.
    MemoryPool m_NodePool;
    std::map<SerializedObjectIdentifier, InstanceID, std::less<SerializedObjectIdentifier>,
             PooledNodeAllocator<IdentifierEntry>>
        m_IdentifierToID;
    dynamic_array<IDEntry> m_IDToIdentifier;
    size_t m_RemovedIDEntries = 0;
    InstanceID m_HighestInstanceID = 0;
    InstanceID m_PreallocatedFirst = 0;
    InstanceID m_PreallocatedLast = 0;
    int32_t m_PreallocatedFileIndex = -1;
};
