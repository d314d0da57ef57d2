#pragma once
// An item of a PriorityHeap: it records its own index in the heap, so that an item whose key changed is moved
// to its place without a search.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
class IHeapSlot
{
    TARVIK_INTERFACE(IHeapSlot)

public:
    virtual int32_t get_SlotIndex() = 0;
    virtual void set_SlotIndex(int32_t value) = 0;

protected:
    ~IHeapSlot() = default;
};
} // namespace Game
