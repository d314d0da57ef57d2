#include "Runtime/Serialize/Remapper.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Map nodes hold three pointers, a colour word and the entry: 64 bytes serve the identifier map.
const size_t kRemapperNodeSize = 64;
} // namespace

Remapper::Remapper()
    : m_NodePool(kMemSerialization, kRemapperNodeSize, 64 * 1024),
      m_IdentifierToID(PooledNodeAllocator<IdentifierEntry>(&m_NodePool)), m_IDToIdentifier(kMemSerialization)
{
}

Remapper::IDEntry* Remapper::FindIDEntry(InstanceID instanceID)
{
    return const_cast<IDEntry*>(static_cast<const Remapper*>(this)->FindIDEntry(instanceID));
}

const Remapper::IDEntry* Remapper::FindIDEntry(InstanceID instanceID) const
{
    const IDEntry* found = std::lower_bound(m_IDToIdentifier.begin(), m_IDToIdentifier.end(), instanceID,
                                            [](const IDEntry& entry, InstanceID id) { return entry.instanceID < id; });
    return found != m_IDToIdentifier.end() && found->instanceID == instanceID &&
                   found->identifier.serializedFileIndex != -1
               ? found
               : nullptr;
}

void Remapper::AddIDEntry(InstanceID instanceID, const SerializedObjectIdentifier& identifier)
{
    if (m_IDToIdentifier.empty() || m_IDToIdentifier.back().instanceID < instanceID)
    {
        m_IDToIdentifier.push_back({instanceID, identifier});
        return;
    }
    // Only a highest ID set back by hand lands before the end.
    IDEntry* place = std::lower_bound(m_IDToIdentifier.begin(), m_IDToIdentifier.end(), instanceID,
                                      [](const IDEntry& entry, InstanceID id) { return entry.instanceID < id; });
    if (place != m_IDToIdentifier.end() && place->instanceID == instanceID)
    {
        // A live entry keeps its identifier, as a map's insert would.
        if (place->identifier.serializedFileIndex == -1)
        {
            --m_RemovedIDEntries;
            place->identifier = identifier;
        }
        return;
    }
    m_IDToIdentifier.insert(place, {instanceID, identifier});
}

void Remapper::RemoveIDEntry(IDEntry& entry)
{
    entry.identifier.serializedFileIndex = -1;
    if (++m_RemovedIDEntries * 2 <= m_IDToIdentifier.size())
        return;
    IDEntry* kept = std::remove_if(m_IDToIdentifier.begin(), m_IDToIdentifier.end(),
                                   [](const IDEntry& e) { return e.identifier.serializedFileIndex == -1; });
    m_IDToIdentifier.erase(kept, m_IDToIdentifier.end());
    m_RemovedIDEntries = 0;
}

void Remapper::AdvanceHighest(int64_t count)
{
    if (0x7FFFFFFF - static_cast<int64_t>(m_HighestInstanceID) < count)
    {
        ErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        std::abort();
    }
    m_HighestInstanceID = static_cast<InstanceID>(m_HighestInstanceID + count);
}

InstanceID Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return kInstanceIDNone;
    if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex)
    {
        // Inside the range only: an identifier beyond the range's highest would name some other object.
        const uint32_t low = static_cast<uint32_t>(identifier.localIdentifierInFile);
        const int64_t id = static_cast<int64_t>(m_PreallocatedFirst) + 2 * static_cast<int64_t>(low);
        return id <= m_PreallocatedLast ? static_cast<InstanceID>(id) : kInstanceIDNone;
    }
    auto found = m_IdentifierToID.find(identifier);
    if (found != m_IdentifierToID.end())
        return found->second;
    AdvanceHighest(2);
    const InstanceID id = m_HighestInstanceID;
    m_IdentifierToID.emplace(identifier, id);
    AddIDEntry(id, identifier);
    return id;
}

void Remapper::GetOrCreateInstanceIDs(int32_t fileIndex, const int64_t* localIdentifiers, InstanceID* instanceIDs,
                                      size_t count, dynamic_array<size_t>& known)
{
    if (fileIndex == -1 || fileIndex == m_PreallocatedFileIndex)
    {
        for (size_t i = 0; i < count; ++i)
        {
            instanceIDs[i] = GetOrCreateInstanceID({fileIndex, localIdentifiers[i]});
            known.push_back(i);
        }
        return;
    }
    // The first entry after the identifier handled last; valid while identifiers ascend.
    auto next = m_IdentifierToID.end();
    bool ascending = false;
    for (size_t i = 0; i < count; ++i)
    {
        const SerializedObjectIdentifier identifier{fileIndex, localIdentifiers[i]};
        if (!ascending || !(next == m_IdentifierToID.end() || identifier < next->first || identifier == next->first))
            next = m_IdentifierToID.lower_bound(identifier);
        ascending = i + 1 < count && localIdentifiers[i] < localIdentifiers[i + 1];
        if (next != m_IdentifierToID.end() && next->first == identifier)
        {
            instanceIDs[i] = next->second;
            known.push_back(i);
            ++next;
            continue;
        }
        AdvanceHighest(2);
        const InstanceID id = m_HighestInstanceID;
        m_IdentifierToID.emplace_hint(next, identifier, id);
        AddIDEntry(id, identifier);
        instanceIDs[i] = id;
    }
}

bool Remapper::InstanceIDToIdentifier(InstanceID instanceID, SerializedObjectIdentifier& identifier) const
{
    if (IsPreallocated(instanceID))
    {
        identifier = SerializedObjectIdentifier{m_PreallocatedFileIndex, (instanceID - m_PreallocatedFirst) / 2};
        return true;
    }
    if (const IDEntry* found = FindIDEntry(instanceID))
    {
        identifier = found->identifier;
        return true;
    }
    identifier = SerializedObjectIdentifier{-1, 0};
    return false;
}

void Remapper::Remove(InstanceID instanceID)
{
    IDEntry* found = FindIDEntry(instanceID);
    if (found == nullptr)
        return;
    m_IdentifierToID.erase(found->identifier);
    RemoveIDEntry(*found);
}

void Remapper::RemoveFile(int32_t fileIndex, dynamic_array<InstanceID>& removed)
{
    auto first = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
    auto last = first;
    for (; last != m_IdentifierToID.end() && last->first.serializedFileIndex == fileIndex; ++last)
    {
        if (IDEntry* entry = FindIDEntry(last->second))
            RemoveIDEntry(*entry);
        removed.push_back(last->second);
    }
    m_IdentifierToID.erase(first, last);
}

void Remapper::CollectLoadedInstanceIDs(int32_t fileIndex, std::set<InstanceID>& loaded) const
{
    for (auto it = m_IdentifierToID.lower_bound(SerializedObjectIdentifier{fileIndex, INT64_MIN});
         it != m_IdentifierToID.end() && it->first.serializedFileIndex == fileIndex; ++it)
    {
        if (Object::IDToPointerLocked(it->second) != nullptr)
            loaded.insert(it->second);
    }
}

bool Remapper::PreallocateRange(int64_t highestLocalIdentifier, int32_t fileIndex, InstanceID& first,
                                InstanceID& last)
{
    // A crafted file may name any identifier: a range that cannot fit is refused, not fatal.
    if (highestLocalIdentifier < 0 ||
        highestLocalIdentifier > (0x7FFFFFFF - static_cast<int64_t>(m_HighestInstanceID) - 2) / 2)
        return false;
    AdvanceHighest(2);
    first = m_HighestInstanceID;
    AdvanceHighest(2 * highestLocalIdentifier);
    last = m_HighestInstanceID;
    m_PreallocatedFirst = first;
    m_PreallocatedLast = last;
    m_PreallocatedFileIndex = fileIndex;
    return true;
}

void Remapper::ClearPreallocatedRange()
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedFileIndex = -1;
}
