/*
 * Reports physical memory from a value cached at first use, unless an atomic override is set.
 */
#include "Runtime/Misc/SystemInfo.h"

#include <atomic>
#include <unistd.h>

namespace
{
constexpr int kNoOverride = -1;
std::atomic<int> s_PhysicalMemoryOverride{kNoOverride};

int ReadPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying so that a 32-bit long cannot overflow: 1,048,576 pages of 4,096
    // bytes give 4096 MB.
    return (int)((unsigned long long)pages * (unsigned long long)pageSize / (1024ull * 1024ull));
}
} // namespace

int GetPhysicalMemoryMB()
{
    int forced = s_PhysicalMemoryOverride.load(std::memory_order_relaxed);
    if (forced != kNoOverride)
        return forced;
    static const int cached = ReadPhysicalMemoryMB();
    return cached;
}

void SetPhysicalMemoryMBOverride(int megabytes)
{
    // Negative values become 0, so a caller's -1 cannot be mistaken for kNoOverride.
    s_PhysicalMemoryOverride.store(megabytes > 0 ? megabytes : 0, std::memory_order_relaxed);
}

void ClearPhysicalMemoryMBOverride()
{
    s_PhysicalMemoryOverride.store(kNoOverride, std::memory_order_relaxed);
}
