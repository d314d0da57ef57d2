#pragma once
// Objects waiting for AwakeFromLoad. The queue keeps instance IDs and awakes, in the order they were
// added, only the objects that still exist when AwakeAll runs.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue
{
public:
    explicit AwakeFromLoadQueue(MemLabelId label) : m_InstanceIDs(label) {}

    void Add(Object& object) { m_InstanceIDs.push_back(object.GetInstanceID()); }
    void AwakeAll(AwakeFromLoadMode mode);
    size_t size() const { return m_InstanceIDs.size(); }

private:
    dynamic_array<InstanceID> m_InstanceIDs;
};
