#include "Modules/JSONSerialize/Public/JSONAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

void* JSONBaseAllocator::Malloc(size_t size)
{
    return size != 0 ? ZORVA_MALLOC(kMemSerialization, size) : nullptr;
}

void* JSONBaseAllocator::Realloc(void* original, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(original);
        return nullptr;
    }
    return ZORVA_REALLOC(kMemSerialization, original, newSize);
}

void JSONBaseAllocator::Free(void* pointer)
{
    if (pointer != nullptr)
        ZORVA_FREE(kMemSerialization, pointer);
}
