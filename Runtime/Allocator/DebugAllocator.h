#pragma once
// Allocator for hunting memory faults: every block gets mappings of its own, placed so that it ends at a
// guard page, and freed blocks are unmapped and their addresses never handed out again. Guard mode 2 makes
// the guard page inaccessible, 1 read-only, 0 leaves it.
//
// Header before each block: size (64-bit), distance from the mapping start to the block (16-bit), mapping
// length minus size (16-bit), tag. Large alignments overflow the 16-bit fields; they then hold 0xFFFF and
// the full values sit in a 16-byte extension before the header.

#include "Runtime/Allocator/AllocationAddressTree.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>

class DebugAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kTag = 0x0D09F00D;

    explicit DebugAllocator(const char* name);
    ~DebugAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetAllocationSize(const void* p) const override;

    void SetGuardMode(int mode) { m_GuardMode = mode; }
    int GetGuardMode() const { return m_GuardMode; }
    size_t GetPageSize() const { return m_PageSize; }

    // Where the block's mapping starts and how long it is.
    void GetMapping(const void* p, char*& start, size_t& length) const;

private:
    struct Header
    {
        uint64_t size;
        uint16_t offset;
        uint16_t lengthMinusSize;
        uint32_t tag;
    };
    struct WideOffsets
    {
        uint64_t offset;
        uint64_t lengthMinusSize;
    };
    static constexpr uint16_t kWide = 0xFFFF;

    static Header& HeaderOf(const void* p) { return *(Header*)((char*)p - sizeof(Header)); }
    static WideOffsets& WideOf(const void* p)
    {
        return *(WideOffsets*)((char*)p - sizeof(Header) - sizeof(WideOffsets));
    }

    size_t m_PageSize;
    size_t m_Granularity;
    int m_GuardMode = 2;
    mutable Mutex m_Mutex;
    AllocationAddressTree m_Blocks;
    std::atomic<uintptr_t> m_Cursor;
};
