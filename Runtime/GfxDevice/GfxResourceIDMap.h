#pragma once
// Maps 32-bit resource IDs (texture IDs up to 0xFFFFF) to a device's native objects: 1024 pages of 1024
// pointers, each page allocated on its first write. Lookups and stores take no lock once a page exists;
// only page creation is serialised. Entries are written by the thread that drives the device and read by
// any thread.

#include "Runtime/Threads/CountingLock.h"

#include <atomic>
#include <cstdint>

class GfxResourceIDMap
{
public:
    static constexpr uint32_t kPageBits = 10;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kPageCount = 1024;
    static constexpr uint32_t kMaxID = kPageCount * kPageSize - 1;

    // A map that does not own its pages leaves them alone when it is destroyed.
    explicit GfxResourceIDMap(bool ownsPages = true) : m_NotOwned(!ownsPages) {}
    ~GfxResourceIDMap();
    GfxResourceIDMap(const GfxResourceIDMap&) = delete;
    GfxResourceIDMap& operator=(const GfxResourceIDMap&) = delete;

    // The entry, or null when its page does not exist. IDs beyond kMaxID are reported and read as null.
    void* GetResource(uint32_t id) const
    {
        if (id > kMaxID)
        {
            ReportOutOfRange("GetResource", id);
            return nullptr;
        }
        void** page = m_Pages[id >> kPageBits].load(std::memory_order_acquire);
        return page != nullptr ? page[id & (kPageSize - 1)] : nullptr;
    }
    // IDs beyond kMaxID are reported and nothing is stored.
    void SetResource(uint32_t id, void* resource);
    void** GetOrCreatePage(uint32_t pageIndex);
    // Frees every page.
    void Clear();

    bool HasPage(uint32_t pageIndex) const { return m_Pages[pageIndex].load(std::memory_order_acquire) != nullptr; }

private:
    static void ReportOutOfRange(const char* operation, uint32_t id);

    std::atomic<void**> m_Pages[kPageCount] = {};
    bool m_NotOwned;
    CountingLock m_Lock;
};
