#pragma once
// The memory manager: maps every label to one allocator, gives each thread its temporary stack, routes
// frees back to the owner of a block and reports exhausted allocators. It is created on first use inside a
// static arena and serves every label from a bootstrap allocator on the C heap until the main thread's
// first thread initialisation installs the real allocators; after the main thread's clean-up it falls back
// to the bootstrap allocator again.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class BaseAllocator;
class IphoneNewLabelAllocator;
class StackAllocator;
template <class Allocator> class TLSAllocator;

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    // The call may fail: null is returned without the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kArenaSize = 96 * 1024;
    static constexpr size_t kMainThreadTempBlockSize = 1024 * 1024;
    static constexpr size_t kDefaultThreadTempBlockSize = 64 * 1024;
    static constexpr size_t kOutOfMemoryReportSize = 32768;

    MemoryManager();
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, int options = kAllocateOptionNone,
                   const char* file = "", int line = 0);
    void* Reallocate(void* p, size_t size, size_t alignment, MemLabelId label, int options = kAllocateOptionNone,
                     const char* file = "", int line = 0);
    void Deallocate(void* p, MemLabelId label);

    // Built-in labels are answered inline: every allocation and free asks.
    BaseAllocator* GetAllocator(MemLabelId label) const
    {
        const int id = label.identifier;
        if (id >= 0 && id < kMemLabelBuiltinCount)
            return m_DebugMode && m_AllocatorCount > 0 ? m_AllocatorList[0] : m_Labels[id].allocator;
        return GetRuntimeLabelAllocator(id);
    }
    MemLabelId GetSubAllocationLabel(MemLabelId label) const;
    // Positions below the list count give listed allocators; the next 512 the run-time slots (null if free).
    BaseAllocator* GetAllocatorByIndex(int index) const;
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* FindOwningAllocator(const void* p) const;
    BaseAllocator* GetRuntimeLabelAllocator(int id) const;
    void DeallocateByOwner(void* p);

    void ThreadInitialize(size_t tempBlockSize = kDefaultThreadTempBlockSize);
    void ThreadCleanup();
    void EnsureMainThreadInitialized();
    void FrameUpdate(bool isFinal);
    void ThreadFrameUpdate();

    size_t GetTotalUsedBytes() const;
    size_t GetTotalReservedBytes() const;

    void ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file);
    // Appends "Memory overview" and one line per allocator, stopping at the first line that does not fit;
    // returns the new length of the text in the buffer.
    size_t AppendMemoryOverview(char* buffer, size_t length, size_t capacity) const;
    void PrintMemoryOverview() const;

    bool IsInitialized() const { return m_Initialized; }
    bool IsReady() const { return m_Ready; }
    bool IsDebugMode() const { return m_DebugMode; }
    BaseAllocator* GetBootstrapAllocator() const;
    StackAllocator* GetCurrentThreadStackAllocator() const;

    // For the set-up of allocator families: places an allocator in the arena and appends it to the list
    // (frame updates, thread clean-up, reports and destruction at shutdown all walk the list).
    template <class T, class... Args> T* CreateAllocator(Args&&... args)
    {
        void* memory = AllocateFromArena(sizeof(T), alignof(T));
        T* allocator = new (memory) T(std::forward<Args>(args)...);
        AddAllocator(allocator);
        return allocator;
    }
    void BindLabel(MemLabelId label, BaseAllocator* allocator);

    // Job-temporary block size for the device: 256 KB below 2048 MB of physical memory, else 1 MB.
    static size_t GetJobTempAllocatorBlockSize();

private:
    // Memory for this thread's temporary stack, placed clear of its thread-local slot's page offset.
    void* PlaceThreadStack();
    void InitializeAllocators();
    void InitializeDebugAllocators(const char* guardValue);
    void InitializeDefaultAllocators();
    void PublishHeapFastPaths();
    void* AllocateFromArena(size_t size, size_t alignment);
    void AddAllocator(BaseAllocator* allocator);
    bool CheckRequest(size_t size, size_t& alignment, int options, const char* file, int line);
    size_t SumOverAllocators(size_t (BaseAllocator::*statistic)() const) const;

    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemLabelIdentifier substitute;
    };

    LabelEntry m_Labels[kMemLabelBuiltinCount];

    // Run-time slots: a value from 1 to 512 is the next free slot (512 ends the list), anything larger an
    // allocator.
    mutable Mutex m_RuntimeMutex;
    uintptr_t m_RuntimeSlots[kMemLabelRuntimeSlotCount];
    int m_RuntimeFreeHead = 0;
    int m_RuntimeOccupied = 0;

    BaseAllocator* m_AllocatorList[kMaxAllocators];
    int m_AllocatorCount = 0;

    IphoneNewLabelAllocator* m_Bootstrap = nullptr;
    TLSAllocator<StackAllocator>* m_TLSHolder = nullptr;

    bool m_Initialized = false;
    bool m_Ready = false;
    bool m_DebugMode = false;

    size_t m_ArenaUsed = 0;
    alignas(64) unsigned char m_Arena[kArenaSize];
};

namespace memory_manager_detail
{
extern std::atomic<MemoryManager*> g_MemoryManager;
MemoryManager& CreateMemoryManager();
} // namespace memory_manager_detail

// The process's memory manager, created on first use.
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = memory_manager_detail::g_MemoryManager.load(std::memory_order_acquire);
    return manager ? *manager : memory_manager_detail::CreateMemoryManager();
}
