#include "Runtime/Utilities/dynamic_array.h"

namespace dynamic_array_storage
{
void set_capacity(dynamic_array_data& array, size_t capacity, size_t elementSize, size_t alignment)
{
    bool owned = (array.m_CapacityWord & 1) == 0;
    if (owned)
    {
        if (capacity == 0)
        {
            FreeWithLabel(array.m_Data, array.m_Label);
            array.m_Data = nullptr;
        }
        else
            array.m_Data = ReallocateWithLabel(array.m_Data, capacity * elementSize, alignment, array.m_Label, 0,
                                               __FILE__, __LINE__);
    }
    else
    {
        void* block = nullptr;
        if (capacity != 0)
        {
            block = AllocateWithLabel(capacity * elementSize, alignment, array.m_Label, 0, __FILE__, __LINE__);
            size_t keep = array.m_Size < capacity ? array.m_Size : capacity;
            if (keep)
                memcpy(block, array.m_Data, keep * elementSize);
        }
        array.m_Data = block;
    }
    array.m_CapacityWord = capacity << 1;
}

void grow(dynamic_array_data& array, size_t elementSize, size_t alignment)
{
    size_t capacity = array.m_CapacityWord >> 1;
    set_capacity(array, capacity == 0 ? 1 : capacity * 2, elementSize, alignment);
}

void reserve(dynamic_array_data& array, size_t count, bool exact, size_t elementSize, size_t alignment)
{
    size_t capacity = array.m_CapacityWord >> 1;
    set_capacity(array, exact || count >= 2 * capacity ? count : 2 * capacity, elementSize, alignment);
}

void swap(dynamic_array_data& a, dynamic_array_data& b)
{
    dynamic_array_data t = a;
    a = b;
    b = t;
}
} // namespace dynamic_array_storage
