#include "Runtime/Allocator/ZorvaDefaultAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kSourceFile = "Runtime/Allocator/ZorvaDefaultAllocator";
} // namespace

// Statistics change only under the allocator's mutex, so they need no spin lock of their own.
template <class LLAlloc>
ZorvaDefaultAllocator<LLAlloc>::ZorvaDefaultAllocator(const char* name) : BaseAllocator(name, true)
{
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::PaddingOf(const void* p)
{
    if ((HeaderOf(p) & 1) == 0)
        return 0;
    uint32_t word = *(const uint32_t*)((const char*)p - 12);
    return word >> 1;
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::PaddingFor(const char* raw, size_t alignment)
{
    // The smallest padding that makes raw + padding + 8 a multiple of the alignment.
    return (alignment - 1) & (0 - ((uintptr_t)raw + 8));
}

template <class LLAlloc> char* ZorvaDefaultAllocator<LLAlloc>::PlaceBlock(char* raw, size_t size, size_t alignment)
{
    size_t padding = PaddingFor(raw, alignment);
    char* block = raw + padding + 8;
    HeaderOf(block) = ((uint64_t)size << 1) | (padding > 0 ? 1 : 0);
    if (padding > 0)
        *(uint32_t*)(block - 12) = (uint32_t)((padding << 1) | 1);
    if (padding > 4)
        memset(raw, 0xAB, padding - 4);
    return block;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::RegisterBlock(void* p)
{
    size_t size = HeaderOf(p) >> 1;
    Mutex::AutoLock lock(m_Mutex);
    size_t treeOverhead;
    if (!m_Tree.Register(p, treeOverhead))
    {
        AddOverheadStats(treeOverhead);
        DebugStringToFile("Using memoryadresses from more than 16GB of memory", kSourceFile, __LINE__, kLogModeError);
        return false;
    }
    RegisterAllocationStats(size, kBlockOverhead + treeOverhead, size + kBlockOverhead + treeOverhead);
    return true;
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::UnregisterBlock(void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    UnregisterBlockLocked(p);
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::UnregisterBlockLocked(void* p)
{
    size_t size = HeaderOf(p) >> 1;
    size_t treeOverhead;
    m_Tree.Unregister(p, treeOverhead);
    RegisterDeallocationStats(size, kBlockOverhead + treeOverhead, size + kBlockOverhead + treeOverhead);
}

template <class LLAlloc> void* ZorvaDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
    char* raw = (char*)LLAlloc::Malloc(size + alignment + 7);
    if (!raw)
        return nullptr;
    char* block = PlaceBlock(raw, size, alignment);
    if (!RegisterBlock(block))
    {
        // An unregistered block could never be given back; refuse it instead.
        LLAlloc::Free(raw);
        return nullptr;
    }
    return block;
}

template <class LLAlloc> void* ZorvaDefaultAllocator<LLAlloc>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);

    size_t oldSize = HeaderOf(p) >> 1;
    size_t oldPadding = PaddingOf(p);
    char* oldRaw = (char*)p - 8 - oldPadding;
    UnregisterBlock(p);

    char* raw = (char*)LLAlloc::Realloc(oldRaw, size + alignment + 7);
    if (!raw)
    {
        RegisterBlock(p);
        return nullptr;
    }
    size_t padding = PaddingFor(raw, alignment);
    if (padding != oldPadding)
        memmove(raw + padding + 8, raw + oldPadding + 8, std::min(size, oldSize));
    char* block = PlaceBlock(raw, size, alignment);
    if (!RegisterBlock(block))
        return RehomeMovedBlock(raw, block, size, alignment);
    return block;
}

// The data has moved to a block that cannot be registered, and the caller's old pointer is already
// stale: failing now would lose the data. It moves again, to a block that can be registered, or else to
// the start of the heap block, which the memory manager frees as a block no allocator owns.
template <class LLAlloc>
void* ZorvaDefaultAllocator<LLAlloc>::RehomeMovedBlock(char* raw, char* block, size_t size, size_t alignment)
{
    if (void* home = Allocate(size, alignment))
    {
        memcpy(home, block, size);
        LLAlloc::Free(raw);
        return home;
    }
    DebugStringToFile("A reallocated block could not be registered; it is kept as a plain heap block", kSourceFile,
                      __LINE__, kLogModeError);
    memmove(raw, block, size);
    return raw;
}

template <class LLAlloc> void ZorvaDefaultAllocator<LLAlloc>::Deallocate(void* p)
{
    if (!p)
        return;
    char* raw = (char*)p - 8 - PaddingOf(p);
    UnregisterBlock(p);
    LLAlloc::Free(raw);
}

// The ownership test and the unregistration in one hold of the mutex: the common free path.
template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::TryDeallocate(void* p)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t treeOverhead;
        if (!m_Tree.Unregister(p, treeOverhead))
            return false;
        // Only a registered block's header may be read.
        size_t size = HeaderOf(p) >> 1;
        RegisterDeallocationStats(size, kBlockOverhead + treeOverhead, size + kBlockOverhead + treeOverhead);
    }
    LLAlloc::Free((char*)p - 8 - PaddingOf(p));
    return true;
}

template <class LLAlloc> bool ZorvaDefaultAllocator<LLAlloc>::Contains(const void* p) const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Tree.Contains(p);
}

template <class LLAlloc> size_t ZorvaDefaultAllocator<LLAlloc>::GetAllocationSize(const void* p) const
{
    return HeaderOf(p) >> 1;
}

template class ZorvaDefaultAllocator<LowLevelAllocator>;
