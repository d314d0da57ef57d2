#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

bool IphoneNewLabelAllocator::Track(void* p)
{
    size_t overhead;
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Register(p, overhead);
}

void* IphoneNewLabelAllocator::Remember(void* p)
{
    if (!p)
        return nullptr;
    if (!Track(p))
    {
        // A block that cannot be remembered could never be freed through the manager.
        free(p);
        return nullptr;
    }
    return p;
}

void IphoneNewLabelAllocator::Forget(void* p)
{
    size_t overhead;
    Mutex::AutoLock lock(m_Mutex);
    m_Blocks.Unregister(p, overhead);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* p = nullptr;
    // The address set works in 16-byte steps; malloc gives 16-byte alignment on this platform.
    if (alignment > 8)
    {
        if (posix_memalign(&p, std::max<size_t>(alignment, sizeof(void*)), size) != 0)
            p = nullptr;
    }
    else
        p = malloc(size);
    return Remember(p);
}

void* IphoneNewLabelAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (size != 0 && alignment > 8)
    {
        void* fresh = Allocate(size, alignment);
        if (!fresh)
            return nullptr;
        if (p)
        {
            size_t oldSize = Contains(p) ? malloc_usable_size(p) : 0;
            if (oldSize != 0)
            {
                memcpy(fresh, p, std::min(size, oldSize));
                Deallocate(p);
            }
        }
        return fresh;
    }
    if (p)
        Forget(p);
    void* moved = realloc(p, size);
    if (!moved)
    {
        // realloc keeps the old block on failure (and frees it for size 0).
        if (p && size != 0)
            Remember(p);
        return nullptr;
    }
    if (Track(moved))
        return moved;
    // The old pointer is already stale: the data moves to a block that can be remembered, or else stays
    // where it is, a plain heap block that the memory manager frees as one no allocator owns.
    if (void* home = Allocate(size, alignment))
    {
        memcpy(home, moved, size);
        free(moved);
        return home;
    }
    DebugStringToFile("A reallocated block could not be registered; it is kept as a plain heap block",
                      "Runtime/Allocator/IphoneNewLabelAllocator", __LINE__, kLogModeError);
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    Forget(p);
    free(p);
}

bool IphoneNewLabelAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.Contains(p);
}

size_t IphoneNewLabelAllocator::GetAllocationSize(const void* p) const
{
    return Contains(p) ? malloc_usable_size(const_cast<void*>(p)) : 0;
}
