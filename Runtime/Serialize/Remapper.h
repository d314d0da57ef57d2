#pragma once
// The persistent manager's two-way table between (file index, local identifier) and instance ID. IDs
// handed out here are even and positive; run-time objects have negative IDs, so the spaces never meet.
// One preallocated range gives every object of one file the ID first + 2 x local identifier without a
// table entry, for whole-file loads. No lock of its own: the persistent manager's level-1 lock guards it.

#include <cstdint>
#include <map>
#include <set>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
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

class Remapper
{
public:
    Remapper() = default;

    InstanceID GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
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

    std::map<SerializedObjectIdentifier, InstanceID> m_IdentifierToID;
    std::map<InstanceID, SerializedObjectIdentifier> m_IDToIdentifier;
    InstanceID m_HighestInstanceID = 0;
    InstanceID m_PreallocatedFirst = 0;
    InstanceID m_PreallocatedLast = 0;
    int32_t m_PreallocatedFileIndex = -1;
};
