#pragma once
// Pages of scratch memory that are all released together. Several threads may take pages at once; release
// all must not run while pages are being taken. PageAllocatorBlock carves small parts from the current page
// for one user.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;

    PageAllocator(const char* name, MemLabelId label) : m_Label(label), m_Name(name) {}
    ~PageAllocator() { ReleaseAll(); }
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // Null, with an error, past kMaxPages pages.
    void* AllocatePage(size_t size);
    void ReleaseAll();
    uint32_t GetPageCount() const;

private:
    MemLabelId m_Label;
    const char* m_Name;
    std::atomic<uint32_t> m_PageCount{0};
    void* m_Pages[kMaxPages];
};

class PageAllocatorBlock
{
public:
    static constexpr uint32_t kFirstPageSize = 32 * 1024;

    // A block of no allocator takes nothing until it is given one.
    PageAllocatorBlock() = default;
    explicit PageAllocatorBlock(PageAllocator& allocator) : m_Allocator(&allocator) { NewPage(kFirstPageSize); }
    void NewPage(uint32_t size);
    // A part rounded up to 8 bytes; a new page of max(size, 32 KB) when the current one is full. Null when
    // the allocator has no page left.
    void* Allocate(uint32_t size);
    uint32_t GetPageSize() const { return m_PageSize; }
    uint32_t GetUsedBytes() const { return m_Used; }
    void Clear()
    {
        m_Page = nullptr;
        m_Used = 0;
        m_PageSize = 0;
    }

private:
    char* m_Page = nullptr;
    uint32_t m_Used = 0;
    uint32_t m_PageSize = 0;
    PageAllocator* m_Allocator = nullptr;
};
