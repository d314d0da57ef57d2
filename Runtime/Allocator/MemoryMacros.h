#pragma once
// Allocation entry points. Every engine allocation names a label; file and line name the calling source
// location for reports only. Options bit 0 (kAllocateOptionReturnNullIfOutOfMemory) lets a call fail
// quietly.

#include "Runtime/Allocator/HeapAllocatorFastPath.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/TempAllocatorFastPath.h"

#include <cstddef>
#include <new>

void* AllocateWithLabelSlow(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void FreeWithLabelSlow(void* p, MemLabelId label);

inline void* AllocateWithLabel(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (label.identifier == kMemTempAllocId)
    {
        if (void* p = GetFastPathTempStack()->AllocateInStack(size == 0 ? 1 : size,
                                                             (((alignment ? alignment : 1) - 1) | 15) + 1))
            return p;
        // The label as a literal: a label read from memory would hold a register through a caller's loop.
        return AllocateWithLabelSlow(size, alignment, MemLabelId(kMemTempAllocId), options, file, line);
    }
    else if (ThreadsafeLinearAllocator* jobTemp = GetFastPathJobTempAllocator(label))
        return AllocateJobTemp(jobTemp, size, alignment, label, options, file, line);
    else if (BaseAllocator* heap = GetFastPathHeap(label))
    {
        if (size - 1 < kFastPathHeapMaxSize && alignment <= 16)
            if (void* p = TakeKeptHeapBlock(heap, size))
                return p;
    }
    return AllocateWithLabelSlow(size, alignment, label, options, file, line);
}
void* NewWithLabel(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
// count * size zero bytes; a product that overflows is refused like any oversized request.
void* AllocateZeroedWithLabel(size_t count, size_t size, size_t alignment, MemLabelId label, int options,
                              const char* file, int line);
void* ReallocateWithLabel(void* p, size_t size, size_t alignment, MemLabelId label, int options, const char* file,
                          int line);
inline void FreeWithLabel(void* p, MemLabelId label)
{
    if (label.identifier == kMemTempAllocId)
    {
        // The manager would hand the block to the same stack, which passes what it does not hold on to its
        // overflow label; the stack without memory passes everything to the manager.
        GetFastPathTempStack()->Deallocate(p);
        return;
    }
    else if (ThreadsafeLinearAllocator* jobTemp = GetFastPathJobTempAllocator(label))
    {
        FreeJobTemp(jobTemp, p);
        return;
    }
    else if (BaseAllocator* heap = GetFastPathHeap(label))
    {
        if (p != nullptr && FreeToHeap(heap, p))
            return;
    }
    FreeWithLabelSlow(p, label);
}
void DeleteWithLabel(void* p, MemLabelId label) noexcept;
// The C library's zeroed allocation with the overflow check; for allocators' own tables.
void* CheckedCalloc(size_t count, size_t size);

#define ZORVA_DEFAULT_ALIGNMENT 16

#define ZORVA_MALLOC(label, size) AllocateWithLabel(size, ZORVA_DEFAULT_ALIGNMENT, label, 0, __FILE__, __LINE__)
#define ZORVA_MALLOC_ALIGNED(label, size, alignment) AllocateWithLabel(size, alignment, label, 0, __FILE__, __LINE__)
#define ZORVA_MALLOC_NULL(label, size) AllocateWithLabel(size, ZORVA_DEFAULT_ALIGNMENT, label, 1, __FILE__, __LINE__)
#define ZORVA_CALLOC(label, count, size)                                                                               \
    AllocateZeroedWithLabel(count, size, ZORVA_DEFAULT_ALIGNMENT, label, 0, __FILE__, __LINE__)
#define ZORVA_REALLOC(label, p, size)                                                                                  \
    ReallocateWithLabel(p, size, ZORVA_DEFAULT_ALIGNMENT, label, 0, __FILE__, __LINE__)
#define ZORVA_REALLOC_ALIGNED(label, p, size, alignment)                                                               \
    ReallocateWithLabel(p, size, alignment, label, 0, __FILE__, __LINE__)
#define ZORVA_FREE(label, p) FreeWithLabel(p, label)

// Objects under a label: ZORVA_NEW(Type, label)(arguments) and ZORVA_DELETE(pointer, label).
struct ZorvaLabelNewTag
{
};
inline void* operator new(size_t size, ZorvaLabelNewTag, MemLabelId label, size_t alignment, const char* file, int line)
{
    return NewWithLabel(size, label, alignment, file, line);
}
// Only reached when a constructor throws.
inline void operator delete(void* p, ZorvaLabelNewTag, MemLabelId label, size_t, const char*, int)
{
    DeleteWithLabel(p, label);
}

#define ZORVA_NEW(type, label) new (ZorvaLabelNewTag(), label, alignof(type), __FILE__, __LINE__) type
#define ZORVA_NEW_ALIGNED(type, label, alignment) new (ZorvaLabelNewTag(), label, alignment, __FILE__, __LINE__) type

template <class T> inline void DeleteObjectWithLabel(T* object, MemLabelId label)
{
    if (!object)
        return;
    object->~T();
    DeleteWithLabel((void*)object, label);
}
#define ZORVA_DELETE(p, label) DeleteObjectWithLabel(p, label)
