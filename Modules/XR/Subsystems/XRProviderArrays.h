#pragma once
// How the interface entries size the arrays that providers fill (planes, boundaries, reference points,
// raycast hits): a growing array takes exactly the count asked for, so a provider whose counts stay the same
// frame after frame does not reallocate, and the records from `zeroFrom` on start zeroed.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

template <class T> T* ResizeProviderArray(dynamic_array<T>& array, size_t count, size_t zeroFrom)
{
    array.resize_uninitialized(count, true);
    if (count > zeroFrom)
        std::memset(static_cast<void*>(array.data() + zeroFrom), 0, (count - zeroFrom) * sizeof(T));
    return array.data();
}
