/*
 * Gives a block its own anonymous mapping and pushes it against the last page, which serves as the
 * guard. Allocate picks an address hint from an atomic cursor, maps, protects the guard, writes
 * the header just below the block and registers the address. GetMapping reverses that arithmetic
 * from the header, and Deallocate uses it to unmap the whole range. The mutex covers the address
 * set and the statistics; the mapping calls run outside it.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Division instead of a mask, so the step may be any nonzero number. RoundUp(8323, 4096) is 12288.
inline size_t RoundUp(size_t v, size_t to)
{
    return (v + to - 1) / to * to;
}
} // namespace

DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name)
{
    m_PageSize = (size_t)sysconf(_SC_PAGESIZE);
    m_Granularity = m_PageSize;
    // A throwaway mapping shows where the kernel currently places memory; the cursor starts one
    // page above it.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_Cursor.store((uintptr_t)probe + m_PageSize);
    if (probe != MAP_FAILED)
        munmap(probe, m_PageSize);
}

DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    // At least 16, which also keeps the 16-byte header in front of the block aligned.
    alignment = std::max<size_t>(alignment, 16);
    size_t page = m_PageSize;
    // These limits keep the sum for the length below from wrapping around.
    if (size > SIZE_MAX / 2 || alignment > SIZE_MAX / 4)
        return nullptr;
    // Room for the guard page, up to alignment - 1 bytes lost by rounding the block down, and at
    // least one more page in front for the header and its extension. Size 100, alignment 16 and
    // 4096-byte pages give 8323, rounded up to 12288.
    size_t length = RoundUp(size + alignment + 2 * page + 15, page);

    char* mapping = nullptr;
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        // The step grows with each failed attempt to get past occupied ranges: for a length of
        // 12288 and 4096-byte pages it is 12288, then 16384, then 24576. The atomic add gives
        // concurrent callers different hints without the lock.
        size_t step = RoundUp(length + page * ((size_t(1) << attempt) - 1), m_Granularity);
        uintptr_t hint = m_Cursor.fetch_add(step);
        void* m = mmap((void*)hint, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without a fixed address the kernel only fails when it has no room at all.
        if (m == MAP_FAILED)
            return nullptr;
        // The hint is not binding, so the kernel may answer with a lower address. Such a mapping
        // is given back and the next hint is tried, up to 32 times.
        if ((uintptr_t)m >= hint - m_Granularity)
        {
            mapping = (char*)m;
            break;
        }
        munmap(m, length);
    }
    if (!mapping)
        return nullptr;

    char* guard = mapping + length - page;
    // Mode 2 makes reads and writes past the end fault; mode 1 lets reads through and faults on
    // writes.
    if (m_GuardMode == 2)
    {
        mprotect(guard, page, PROT_NONE);
        madvise(guard, page, MADV_DONTNEED);
    }
    else if (m_GuardMode == 1)
        mprotect(guard, page, PROT_READ);

    // Rounding down can leave a gap smaller than the alignment before the guard. With the guard at
    // 8192 in the mapping and size 100, 8092 becomes 8080, so the block ends 12 bytes short of the
    // guard. A block of size 0 with alignment up to a page starts at the guard itself.
    char* block = (char*)((uintptr_t)(guard - size) & ~(uintptr_t)(alignment - 1));
    size_t offset = (size_t)(block - mapping);
    Header& header = HeaderOf(block);
    header.size = size;
    header.tag = kTag;
    // Both values must be below 0xFFFF, so the marker cannot be mistaken for a real pair. With
    // 4096-byte pages, size 100 and alignment 65536 the length is 77824, and 77724 does not fit,
    // so both go to the extension.
    if (offset < kWide && length - size < kWide)
    {
        header.offset = (uint16_t)offset;
        header.lengthMinusSize = (uint16_t)(length - size);
    }
    else
    {
        // There is always at least a page before the block, so the extension fits.
        header.offset = kWide;
        header.lengthMinusSize = kWide;
        WideOf(block) = WideOffsets{offset, length - size};
    }

    Mutex::AutoLock lock(m_Mutex);
    size_t treeOverhead;
    m_Blocks.Register(block, treeOverhead);
    AddOverheadStats(treeOverhead);
    RegisterAllocationStats(size, length - size, length);
    return block;
}

void DebugAllocator::GetMapping(const void* p, char*& start, size_t& length) const
{
    const Header& header = HeaderOf(p);
    size_t offset = header.offset;
    size_t lengthMinusSize = header.lengthMinusSize;
    if (offset == kWide && lengthMinusSize == kWide)
    {
        offset = WideOf(p).offset;
        lengthMinusSize = WideOf(p).lengthMinusSize;
    }
    start = (char*)p - offset;
    length = lengthMinusSize + header.size;
}

void DebugAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    char* start;
    size_t length;
    GetMapping(p, start, length);
    size_t size = HeaderOf(p).size;
    HeaderOf(p).tag = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        size_t treeOverhead;
        // The address leaves the set before the memory is unmapped: Contains reads the header of a
        // registered address, and that read would fault on an unmapped page.
        m_Blocks.Unregister(p, treeOverhead);
        RegisterDeallocationStats(size, length - size + treeOverhead, length + treeOverhead);
    }
    munmap(start, length);
}

void* DebugAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    // The block moves on every call, even when it shrinks, so stale pointers to the old one fault.
    // On failure the old block stays valid. Size 0 does not free: it yields a new empty block.
    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    if (p)
    {
        memcpy(fresh, p, std::min<size_t>(size, HeaderOf(p).size));
        Deallocate(p);
    }
    return fresh;
}

bool DebugAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // The set is asked first because the header may be read only for a registered address; memory
    // before an arbitrary pointer may not be mapped.
    return m_Blocks.Contains(p) && HeaderOf(p).tag == kTag;
}

size_t DebugAllocator::GetAllocationSize(const void* p) const
{
    return HeaderOf(p).size;
}
