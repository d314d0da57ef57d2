#pragma once
// Message delivery over a list that its handlers may change: a handler may destroy the sender, a receiver
// or any other entry, or add entries. Instance IDs are never handed out again, so an object whose ID no
// longer resolves to it is gone and nothing of it may be read.

#include <cstddef>

#include "Runtime/BaseClasses/Object.h"

inline bool IsStillAlive(const Object* object, InstanceID instanceID)
{
    return Object::IDToPointer(instanceID) == object;
}

// Where a delivery goes on after the receiver that was at `index`: after it when it is still in the list,
// else at `index`, where the next entry has moved into its place.
template <class List, class IDOf>
size_t IndexAfterReceiver(const List& list, size_t index, InstanceID receiverID, IDOf idOf)
{
    if (index < list.size() && idOf(list[index]) == receiverID)
        return index + 1;
    for (size_t j = 0; j < list.size(); ++j)
        if (idOf(list[j]) == receiverID)
            return j + 1;
    return index;
}
