#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char* const kSourceFile = "Runtime/Allocator/ThreadsafeLinearAllocator";
const char* const kDebugHint = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. "
                               "This will output the callstacks of the leaked allocations";
constexpr uint64_t kFallbackBit = 1ull << 8;

inline uint64_t* HeaderOf(const void* p)
{
    return (uint64_t*)p - 2;
}
inline uint32_t TagOf(uint64_t info)
{
    return (uint32_t)(info >> 32) & 0xFFFFFF;
}
} // namespace

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(const char* name, uint32_t blockSize, int maxBlocks,
                                                     int lifetimeFrames, bool ageCheck)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlockAllocationSize(8 * blockSize), m_MaxBlocks(maxBlocks),
      m_Lifetime(lifetimeFrames), m_AgeCheck(ageCheck)
{
    m_Blocks = static_cast<Block*>(aligned_alloc(alignof(Block), sizeof(Block) * (size_t)maxBlocks));
    memset((void*)m_Blocks, 0, sizeof(Block) * (size_t)maxBlocks);
    for (auto& count : m_FrameLiveCounts)
        count.store(0, std::memory_order_relaxed);
    Mutex::AutoLock lock(m_Mutex);
    NewBlockLocked(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    for (int64_t i = 0; i < m_BlockCount.load(); ++i)
        free(m_Blocks[i].memory.load());
    free(m_Blocks);
    m_Blocks = nullptr;
}

// Under the mutex: an idle block large enough becomes current, else a new one is made, else at the
// block limit the smallest idle block is replaced.
bool ThreadsafeLinearAllocator::NewBlockLocked(size_t need)
{
    const int64_t current = m_CurrentBlock.load(std::memory_order_acquire);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        Block& block = m_Blocks[i];
        uint64_t word = block.usedAndLive.load();
        // Reset by exchange of the observed idle word: a stale add that lands meanwhile keeps the block busy.
        if ((word >> 32) == 0 && block.size.load() >= need && block.usedAndLive.compare_exchange_strong(word, 0))
        {
            block.wasted.store(0);
            m_CurrentBlock.store(i, std::memory_order_release);
            return true;
        }
    }
    size_t size = m_BlockSize;
    if (need > m_BlockSize)
        size = (size_t)m_BlockSize * ((need + m_BlockSize - 1) / m_BlockSize);
    if (count < m_MaxBlocks)
    {
        char* memory = static_cast<char*>(malloc(size));
        if (!memory)
            return false;
        Block& block = m_Blocks[count];
        block.memory.store(memory);
        block.size.store((uint32_t)size);
        block.wasted.store(0);
        block.usedAndLive.store(0);
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_CurrentBlock.store(count, std::memory_order_release);
        m_Reserved.fetch_add(size);
        return true;
    }
    int64_t smallest = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        Block& block = m_Blocks[i];
        if (i == current || (block.usedAndLive.load() >> 32) != 0 || block.size.load() >= m_MaxBlockAllocationSize)
            continue;
        if (smallest < 0 || block.size.load() < m_Blocks[smallest].size.load())
            smallest = i;
    }
    if (smallest < 0)
        return false;
    Block& block = m_Blocks[smallest];
    uint64_t word = block.usedAndLive.load();
    char* memory = static_cast<char*>(malloc(size));
    if (!memory)
        return false;
    // While the memory is swapped, a used offset far past any size makes stale adders fail; their adds stay
    // in the word and they settle them under the mutex once it is released.
    const uint64_t kBlockedOffset = 0x7FFFFFFF;
    if ((word >> 32) != 0 || !block.usedAndLive.compare_exchange_strong(word, kBlockedOffset))
    {
        free(memory);
        return false;
    }
    size_t oldSize = block.size.load();
    free(block.memory.load());
    block.memory.store(memory);
    block.size.store((uint32_t)size);
    block.wasted.store(0);
    block.usedAndLive.fetch_sub(kBlockedOffset);
    m_Reserved.fetch_add(size - oldSize);
    m_CurrentBlock.store(smallest, std::memory_order_release);
    return true;
}

void* ThreadsafeLinearAllocator::PlaceAllocation(char* raw, size_t size, size_t alignment, uint64_t source)
{
    char* p = (char*)(((uintptr_t)raw + alignment + 15) & ~(uintptr_t)(alignment - 1));
    uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
    uint64_t* header = HeaderOf(p);
    header[0] = size;
    header[1] = source | ((uint64_t)(p - raw) << 9) | ((uint64_t)kLiveTag << 32) | ((uint64_t)frame << 56) |
                ((uint64_t)(m_Lifetime & 15) << 60);
    m_FrameLiveCounts[frame].fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    const size_t need = size + alignment + 15;
    while (need <= m_MaxBlockAllocationSize)
    {
        const int64_t index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            break;
        Block& block = m_Blocks[index];
        const uint64_t add = need + kOneLive;
        const uint64_t before = block.usedAndLive.fetch_add(add);
        const uint32_t end = (uint32_t)before + (uint32_t)need;
        if (end <= block.size.load(std::memory_order_relaxed) && (uint32_t)before <= end)
            return PlaceAllocation(block.memory.load(std::memory_order_relaxed) + end - need, size, alignment,
                                   (uint64_t)index);

        Mutex::AutoLock lock(m_Mutex);
        uint64_t written = before + add;
        if (!block.usedAndLive.compare_exchange_strong(written, before))
        {
            block.usedAndLive.fetch_sub(kOneLive);
            block.wasted.fetch_add((uint32_t)need);
        }
        if (m_CurrentBlock.load(std::memory_order_acquire) == index)
        {
            if (NewBlockLocked(need))
                continue;
            int64_t expected = index;
            m_CurrentBlock.compare_exchange_strong(expected, -1);
            break;
        }
    }
    m_FallbackCount.fetch_add(1);
    char* raw = static_cast<char*>(FallbackAllocate(need));
    if (!raw)
    {
        m_FallbackCount.fetch_sub(1);
        return nullptr;
    }
    return PlaceAllocation(raw, size, alignment, kFallbackBit);
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    uint64_t* header = HeaderOf(p);
    const uint64_t info = header[1];
    if (TagOf(info) != kLiveTag)
    {
        DebugStringToFile("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", kSourceFile,
                          __LINE__, kLogModeError);
        return;
    }
    const uint32_t frame = (uint32_t)(info >> 56) & 15;
    if (m_AgeCheck)
    {
        uint32_t current = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
        if (current < frame)
            current += kFrameSlots;
        int age = (int)(current - frame);
        if (age > m_Lifetime)
            DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeScriptingWarning,
                                    "Internal: deleting an allocation that is older than its permitted lifetime of "
                                    "%d frames (age = %d)",
                                    m_Lifetime, age);
    }
    header[1] = (info & ~(0xFFFFFFull << 32)) | ((uint64_t)kFreedTag << 32);
    m_FrameLiveCounts[frame].fetch_sub(1, std::memory_order_relaxed);

    if (info & kFallbackBit)
    {
        FallbackDeallocate((char*)p - ((info >> 9) & 0x7FFFFF));
        m_FallbackCount.fetch_sub(1);
        return;
    }
    const int64_t index = (int64_t)(info & 0xFF);
    Block& block = m_Blocks[index];
    const uint64_t before = block.usedAndLive.fetch_sub(kOneLive);
    if ((before >> 32) == 1 && m_CurrentBlock.load(std::memory_order_acquire) == -1)
    {
        // The allocator had run out of blocks: the emptied block serves again at once.
        Mutex::AutoLock lock(m_Mutex);
        uint64_t word = block.usedAndLive.load();
        if (m_CurrentBlock.load() == -1 && (word >> 32) == 0 && block.usedAndLive.compare_exchange_strong(word, 0))
        {
            block.wasted.store(0);
            m_CurrentBlock.store(index, std::memory_order_release);
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    const size_t oldSize = GetAllocationSize(p);
    if (oldSize >= size && ((uintptr_t)p & ((alignment ? alignment : 1) - 1)) == 0)
        return p;
    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    memcpy(fresh, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return fresh;
}

bool ThreadsafeLinearAllocator::Contains(const void* p) const
{
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if ((const char*)p >= memory && (const char*)p < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return true;
    }
    return m_FallbackCount.load(std::memory_order_acquire) > 0 && FallbackContains(p);
}

size_t ThreadsafeLinearAllocator::GetAllocationSize(const void* p) const
{
    return (size_t)HeaderOf(p)[0];
}

size_t ThreadsafeLinearAllocator::GetUsedBytes() const
{
    size_t used = 0;
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        uint64_t word = m_Blocks[i].usedAndLive.load(std::memory_order_relaxed);
        if ((word >> 32) != 0)
            used += (uint32_t)word - m_Blocks[i].wasted.load(std::memory_order_relaxed);
    }
    return used;
}

void ThreadsafeLinearAllocator::FrameUpdate(bool isFinal)
{
    const uint32_t counter = m_FrameCounter.load(std::memory_order_relaxed);
    if (m_AgeCheck && counter >= (uint32_t)m_Lifetime &&
        m_FrameLiveCounts[(counter - m_Lifetime) % kFrameSlots].load(std::memory_order_relaxed) != 0)
    {
        DebugStringToFile("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                          "allowed and likely a leak",
                          kSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
        DebugStringToFile(kDebugHint, kSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
    }
    m_FrameCounter.store(counter + 1, std::memory_order_relaxed);
    if (!isFinal)
        return;
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        if ((m_Blocks[i].usedAndLive.load() >> 32) != 0)
        {
            DebugStringToFile("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                              "impact performance",
                              kSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
            DebugStringToFile(kDebugHint, kSourceFile, __LINE__, kLogModeScriptingWarning | kLogModeNoStackTrace);
            return;
        }
    }
}

void* ThreadsafeLinearAllocator::FallbackAllocate(size_t size)
{
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionNone, kSourceFile, __LINE__);
}

void ThreadsafeLinearAllocator::FallbackDeallocate(void* p)
{
    GetMemoryManager().Deallocate(p, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::FallbackContains(const void* p) const
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback =
        manager.IsDebugMode() ? manager.GetAllocatorByIndex(0) : manager.GetAllocator(kMemTempOverflow);
    return fallback && fallback->Contains(p);
}
