// The collector (Boehm, conservative, non-moving, non-incremental), GC handles, finalizers and the
// registration of threads.
//
// Rules for code that holds script objects:
//   - the collector scans thread stacks and registers of registered threads, the static data of the
//     program and of the libraries built with it, and its own heap; malloc'd memory, std containers,
//     std::function, C++ exception objects, thread_local variables and the system's shared libraries
//     (their static data too) are NOT scanned and must never hold the only reference to a script object. Engine
//     memory holds script objects through GC handles; script-side C++ uses List/Array/String or
//     GcAllocator;
//   - every thread that touches script objects is registered (ThreadAttach) first;
//   - finalizers never run on the collector's thread: collections queue them and the engine runs the
//     queue on the main thread, where it chooses (RunPendingFinalizers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Tarvik
{

class Exception;
class Object;

// Starts the collector: once, on the main thread, before any script object exists. Idempotent.
void InitializeRuntime();
bool IsRuntimeInitialized();

namespace GC
{
// A full, stop-the-world collection. Does not run finalizers (see RunPendingFinalizers).
void Collect();
// One step of incremental work; true while an incremental collection is still in progress. The
// collector here is not incremental, so it always reports that no work is pending.
bool CollectALittle();
bool IsIncremental();
// Time budget of one incremental step, in nanoseconds.
void SetTimeSlice(int64_t nanoseconds);
int64_t GetTimeSlice();

std::size_t HeapSize();
// Heap size minus free bytes.
std::size_t UsedSize();
// Bytes allocated since the runtime started (rounded up to the collector's granules), freed ones included.
std::size_t TotalAllocatedBytes();

// Runs the finalizers queued by past collections on the calling thread; returns how many ran. An
// exception a finalizer throws goes to the finalizer exception handler (if any) and ends only that
// finalizer.
std::size_t RunPendingFinalizers();
bool HasPendingFinalizers();
void SetFinalizerExceptionHandler(void (*handler)(Exception* exception));
void SuppressFinalize(Object* object);
void ReRegisterForFinalize(Object* object);

// Raw collector memory for runtime-side containers: `Alloc` is scanned, `AllocAtomic` (for data
// without references) is not. Both are zeroed.
inline void* Alloc(std::size_t bytes);
void* AllocAtomic(std::size_t bytes);
} // namespace GC

namespace detail
{
// Small scanned blocks come from the calling thread's own lists of cleared blocks, one list a size in granules,
// linked through their first word, which the collector fills a heap block's worth at a time: taking one is a pop
// inlined at the call, with no call into the collector's library. Null until the thread's first refill, and
// again once it left the collector.
constexpr std::size_t kGranuleBytes = 16;
constexpr std::size_t kListedGranules = 64;
constexpr std::size_t kLargestListedBytes = kListedGranules * kGranuleBytes - 1;
extern constinit thread_local void** t_smallBlockHeads;

// The collector's size for a request: with interior pointers on, one byte past the end belongs to the block.
constexpr std::size_t GranulesFor(std::size_t bytes)
{
    return (bytes + kGranuleBytes) / kGranuleBytes;
}

// Refills the list of the size from the collector and takes its first block. Aborts on a thread that is not
// attached to the runtime.
void* RefillSmallBlocks(std::size_t granules);
// Scanned, cleared memory above the listed sizes.
void* AllocateLargeScanned(std::size_t bytes);

// A cleared block of `granules` (1 to kListedGranules).
inline void* TakeSmallBlock(std::size_t granules)
{
    if (void** heads = t_smallBlockHeads; heads != nullptr) [[likely]]
        if (void* block = heads[granules]; block != nullptr) [[likely]]
        {
            heads[granules] = *static_cast<void**>(block);
            *static_cast<void**>(block) = nullptr;
            return block;
        }
    return RefillSmallBlocks(granules);
}
} // namespace detail

namespace detail
{
// Hands back a scanned block of `bytes` that its owner ended explicitly and nothing references any longer (a
// finished routine's frame): cleared, it becomes the next block of the calling thread's list for its size, still
// warm, instead of waiting a heap cycle for the collector. Blocks above the listed sizes, and any block on a
// thread without lists, are left to the collector.
inline void ReturnSmallBlock(void* block, std::size_t bytes)
{
    void** heads = t_smallBlockHeads;
    if (bytes > kLargestListedBytes || heads == nullptr)
        return;
    const std::size_t granules = GranulesFor(bytes);
    __builtin_memset(block, 0, granules * kGranuleBytes);
    *static_cast<void**>(block) = heads[granules];
    heads[granules] = block;
}
} // namespace detail

inline void* GC::Alloc(std::size_t bytes)
{
    if (bytes <= detail::kLargestListedBytes) [[likely]]
        return detail::TakeSmallBlock(detail::GranulesFor(bytes));
    return detail::AllocateLargeScanned(bytes);
}

// GC handles: 32-bit values, never kInvalidHandle. A weak handle does not keep its object alive and
// reads null once the object was collected (it does not track resurrection: it is cleared before
// finalizers run). A strong handle keeps its object alive (and, as nothing moves, pinned). The table
// is thread-safe.
using GCHandle = uint32_t;
constexpr GCHandle kInvalidHandle = 0xFFFFFFFFu;

GCHandle NewStrongHandle(Object* object);
GCHandle NewWeakHandle(Object* object);
Object* HandleTarget(GCHandle handle);
bool IsWeakHandle(GCHandle handle);
void FreeHandle(GCHandle handle);

// Stores a reference into a heap or static slot. This collector is neither incremental nor
// generational, so it needs no write barrier and the store is a plain write; engine code still routes
// its non-stack stores through here so a barrier can be added in one place.
inline void StoreReference(Object** slot, Object* value)
{
    *slot = value;
}

// Collector memory for std containers held inside script objects (their buffers are scanned).
template <class T> struct GcAllocator
{
    using value_type = T;
    GcAllocator() noexcept = default;
    template <class U> GcAllocator(const GcAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(GC::Alloc(n * sizeof(T))); }
    void deallocate(T*, std::size_t) noexcept {}
    template <class U> bool operator==(const GcAllocator<U>&) const noexcept { return true; }
};

} // namespace Tarvik
