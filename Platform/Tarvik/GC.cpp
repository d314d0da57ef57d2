#include "Tarvik/GC.h"

#include "Tarvik/AppDomain.h"
#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <gc/gc_tiny_fl.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVIK_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TARVIK_LEAK_CHECKED)
#define TARVIK_LEAK_CHECKED 1
#endif
#if TARVIK_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif
#if ZORVA_TSAN
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <semaphore.h>
#include <ucontext.h>

// The race checker's annotations: the gate's semaphore orders nothing between the threads it lets through.
extern "C" void AnnotateIgnoreSyncBegin(const char* file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char* file, int line);
#endif

#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace Tarvik
{

constinit thread_local Class* detail::t_constructingClass = nullptr;

namespace
{
thread_local bool t_registered = false;
std::atomic<bool> g_initialized{false};
std::atomic<int64_t> g_timeSlice{0};
std::atomic<void (*)(Exception*)> g_finalizerExceptionHandler{nullptr};

void RunFinalizer(void* object, void*)
{
    detail::CollectorGate::Released outside; // script code: it may wait for threads that wait for the gate
    auto* o = static_cast<Object*>(object);
    try
    {
        o->Finalize();
    }
    catch (const ThrownException& e)
    {
        // Nothing of script code called the finalizer: without the engine's handler the exception is an
        // unhandled one.
        if (auto handler = g_finalizerExceptionHandler.load())
            handler(e.Get());
        else
            ReportUnhandledException(e.Get());
    }
    catch (...)
    {
        // A finalizer's native failure ends that finalizer only.
    }
}

#if TARVIK_LEAK_CHECKED
// The leak checker scans only malloc'd memory, globals and stacks, so native memory that only script
// objects point at would be reported as leaked. Every page of the collector's heap that holds objects is a
// root for it: garbage awaiting its finalizer is not a leak either. Called with the collector's lock held.
//
// The collector marks only the first page of a free block as heap, and a free block may run to the end of
// its section: so from the first heap page of a mapping on, the whole mapping (inside the heap's bounds) is a
// root, and objects put later into the free rest of a section are roots too, for leak checks made at any time
// (the fuzzers check after every input). Memory of others merged into such a mapping inside the bounds is
// scanned as well, which can only hide a leak. The walk runs whenever the heap grows and once more right
// before the exit's leak check.
void RegisterHeapWithLeakChecker(GC_word)
{
    static std::vector<std::pair<uintptr_t, uintptr_t>>* registered =
        new std::vector<std::pair<uintptr_t, uintptr_t>>();
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return;
    const uintptr_t page = 4096;
    const auto lowest = reinterpret_cast<uintptr_t>(GC_least_plausible_heap_addr);
    const auto highest = reinterpret_cast<uintptr_t>(GC_greatest_plausible_heap_addr);
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr)
    {
        unsigned long begin = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%lx-%lx %7s", &begin, &end, perms) != 3 || perms[0] != 'r' || perms[1] != 'w')
            continue;
        // Only the part between the collector's lowest and highest heap address is walked: the kernel merges
        // a new heap section with the anonymous mapping beside it, which may be as large as the sanitizers'
        // own spaces, so a large mapping can still hold heap pages.
        begin = std::max<uintptr_t>(begin, lowest & ~(page - 1));
        end = std::min<uintptr_t>(end, (highest + page) & ~(page - 1));
        if (begin >= end)
            continue;
        uintptr_t at = begin;
        while (at < end && !GC_is_heap_ptr(reinterpret_cast<void*>(at)))
            at += page;
        if (at >= end)
            continue;
        bool known = false;
        for (const auto& r : *registered)
            known = known || (r.first <= at && end <= r.second);
        if (!known)
        {
            __lsan_register_root_region(reinterpret_cast<void*>(at), end - at);
            registered->emplace_back(at, end);
        }
    }
    std::fclose(maps);
}

void* RegisterHeapWithLeakCheckerLocked(void*)
{
    RegisterHeapWithLeakChecker(0);
    return nullptr;
}

// Exit handlers run in the reverse order of their registration, and the leak checker installs its own
// before any of the program's: this one runs first.
void RegisterHeapBeforeExitLeakCheck()
{
    GC_call_with_alloc_lock(&RegisterHeapWithLeakCheckerLocked, nullptr);
}
#endif

#if ZORVA_TSAN
// The race checker holds back a signal that comes while the thread runs and calls its handler later with
// every signal blocked. The collector's suspend handler waits in there for the restart signal, which the
// checker holds back as well; after the two nested handlers the checker leaves the thread with every signal
// blocked, so the next collection can never stop it ("Signals delivery fails constantly"). The collector's
// handler runs under the mask the thread had when the signal came instead, which is what the thread keeps.
struct sigaction g_collectorSuspend;
int g_collectorRestartSignal = 0;

void SuspendUnderThreadMask(int sig, siginfo_t* info, void* context)
{
    sigset_t during = static_cast<ucontext_t*>(context)->uc_sigmask;
    sigaddset(&during, g_collectorRestartSignal); // held until the collector's handler waits for it
    pthread_sigmask(SIG_SETMASK, &during, nullptr);
    if ((g_collectorSuspend.sa_flags & SA_SIGINFO) != 0)
        g_collectorSuspend.sa_sigaction(sig, info, context);
    else
        g_collectorSuspend.sa_handler(sig);
}

void WrapCollectorSuspendHandler()
{
    const int sig = GC_get_suspend_signal();
    g_collectorRestartSignal = GC_get_thr_restart_signal();
    if (sigaction(sig, nullptr, &g_collectorSuspend) != 0 ||
        ((g_collectorSuspend.sa_flags & SA_SIGINFO) == 0 &&
         (g_collectorSuspend.sa_handler == SIG_DFL || g_collectorSuspend.sa_handler == SIG_IGN)))
        return;
    struct sigaction wrapped = g_collectorSuspend;
    wrapped.sa_sigaction = &SuspendUnderThreadMask;
    wrapped.sa_flags |= SA_SIGINFO;
    sigaction(sig, &wrapped, nullptr);
}
#endif

#if ZORVA_TSAN
sem_t& GateSemaphore()
{
    static sem_t* const gate = []
    {
        static sem_t semaphore;
        sem_init(&semaphore, 0, 1);
        return &semaphore;
    }();
    return *gate;
}
thread_local int t_gateDepth = 0;

void PassGate()
{
    // Found before the annotation: the first threads to pass at once must see the semaphore's making ordered.
    sem_t& gate = GateSemaphore();
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    while (sem_wait(&gate) != 0 && errno == EINTR)
    {
    }
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
}

void LeaveGate()
{
    sem_t& gate = GateSemaphore();
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    sem_post(&gate);
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
}
#endif

[[noreturn]] void Fatal(const char* message)
{
    std::fprintf(stderr, "Tarvik: %s\n", message);
    std::abort();
}
} // namespace

#if ZORVA_TSAN
detail::CollectorGate::CollectorGate()
{
    if (t_gateDepth++ == 0)
        PassGate();
}

detail::CollectorGate::~CollectorGate()
{
    if (--t_gateDepth == 0)
        LeaveGate();
}

detail::CollectorGate::Released::Released() : m_depth(t_gateDepth)
{
    if (m_depth > 0)
    {
        t_gateDepth = 0;
        LeaveGate();
    }
}

detail::CollectorGate::Released::~Released()
{
    if (m_depth > 0)
    {
        PassGate();
        t_gateDepth = m_depth;
    }
}
#endif

namespace
{
// The collector warns when it hands out many blocks of several megabytes: reading a content file whole does
// that on purpose, and the warning would reach every user's console. Other warnings still print.
void GC_CALLBACK CollectorWarning(char* message, GC_word argument)
{
    if (std::strstr(message, "very large block") != nullptr)
        return;
    std::fprintf(stderr, message, static_cast<unsigned long>(argument));
}

// The heap starts at the size the player's heap passes in its first seconds of start-up. On a heap of a
// megabyte or two a small process (a tool, a test, a board played headless) collects after every megabyte
// or so it allocates, and each collection scans all the static data: most of its time, with little live.
constexpr std::size_t kInitialHeapBytes = 16u << 20;

// The static data of the shared libraries the system provides is not scanned, as their heaps are not: engine
// code never leaves the only reference to a script object with a system library. The program's own data and
// the libraries it brings (the layers' library in the test build) are scanned. In the player that drops the
// graphics driver's megabytes of static data from every collection.
bool IsSystemLibrary(const char* path)
{
    static const char* const kSystemFolders[] = {"/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/"};
    for (const char* folder : kSystemFolders)
        if (std::strncmp(path, folder, std::strlen(folder)) == 0)
            return true;
    return false;
}

int GC_CALLBACK ScansStaticDataOf(const char* path, void*, std::size_t)
{
    // The program itself comes with an empty name.
    return path == nullptr || !IsSystemLibrary(path) ? 1 : 0;
}

// The cold end of the process's first stack, when the calling thread is that one: the kernel puts the program's
// file name at the top of that stack, above argv, the environment and every frame. Left to the collector, it asks
// the C library for the thread's stack, which reads the whole of /proc/self/maps: a line a mapping, over a
// millisecond for a program linked against a hundred libraries.
bool FindFirstThreadStackBottom(GC_stack_base& base)
{
    const auto top = reinterpret_cast<char*>(getauxval(AT_EXECFN));
    if (top == nullptr || getpid() != gettid() || top <= static_cast<char*>(__builtin_frame_address(0)))
        return false;
    base.mem_base = top;
    return true;
}
} // namespace

void InitializeRuntime()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Interior pointers keep objects alive: interface pointers, element references and coroutine
                       // frames all point inside objects.
                       GC_set_all_interior_pointers(1);
                       // Finalizers run only when the engine asks (RunPendingFinalizers), on its main thread.
                       GC_set_finalize_on_demand(1);
                       // The script heap holds a few megabytes: the collecting thread marks it sooner than it could
                       // wake a marker thread per core (GC_MARKERS in the environment still decides).
                       GC_set_markers_count(1);
                       GC_register_has_static_roots_callback(&ScansStaticDataOf);
                       if (GC_stack_base base{}; FindFirstThreadStackBottom(base))
                           GC_set_stackbottom(nullptr, &base);
                       GC_INIT();
                       // GC_INITIAL_HEAP_SIZE in the environment may ask for more.
                       if (GC_get_heap_size() < kInitialHeapBytes)
                           GC_expand_hp(kInitialHeapBytes - GC_get_heap_size());
                       GC_set_warn_proc(&CollectorWarning);
                       GC_allow_register_threads();
#if ZORVA_TSAN
                       WrapCollectorSuspendHandler();
#endif
#if TARVIK_LEAK_CHECKED
                       GC_set_on_heap_resize(&RegisterHeapWithLeakChecker);
                       RegisterHeapWithLeakChecker(0);
                       std::atexit(&RegisterHeapBeforeExitLeakCheck);
#endif
                       t_registered = true; // GC_INIT registers the calling thread
                       g_initialized.store(true, std::memory_order_release);
                   });
}

bool IsRuntimeInitialized()
{
    return g_initialized.load(std::memory_order_acquire);
}

void detail::SetThreadRegistered(bool registered)
{
    t_registered = registered;
}
bool detail::IsThreadRegistered()
{
    return t_registered;
}

void detail::RegisterCurrentThreadWithCollector()
{
    if (t_registered)
        return;
    if (!IsRuntimeInitialized())
        Fatal("a thread attached before the runtime was initialised");
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        Fatal("cannot find the stack of a thread being attached");
    detail::CollectorGate gate;
    GC_register_my_thread(&base);
    t_registered = true;
}

void* ThreadStackBase()
{
    thread_local void* base = []
    {
        GC_stack_base sb;
        return GC_get_stack_base(&sb) == GC_SUCCESS ? sb.mem_base : nullptr;
    }();
    return base;
}

namespace
{
void CheckAttached()
{
    if (!t_registered)
        Fatal("script object allocated on a thread that is not attached to the runtime");
}

// The lists live in uncollectable memory, which the collector scans, so the blocks on them stay reserved;
// marking and sweeping are the collector's own. A thread leaving the collector hands its lists back, and the
// next collection reclaims what they held.
static_assert(detail::kGranuleBytes == GC_GRANULE_BYTES, "the lists are indexed by the collector's granules");
} // namespace

constinit thread_local void** detail::t_smallBlockHeads = nullptr;

namespace
{
void ReturnSmallBlockLists()
{
    if (detail::t_smallBlockHeads == nullptr)
        return;
    detail::CollectorGate gate;
    GC_FREE(detail::t_smallBlockHeads);
    detail::t_smallBlockHeads = nullptr;
}

// Hands the lists back when a registered thread ends without leaving the collector through the runtime.
struct SmallBlockListsOwner
{
    ~SmallBlockListsOwner() { ReturnSmallBlockLists(); }
};
thread_local SmallBlockListsOwner t_smallBlocksOwner;
} // namespace

void* detail::RefillSmallBlocks(std::size_t granules)
{
    CheckAttached();
    detail::CollectorGate gate;
    if (t_smallBlockHeads == nullptr)
    {
        static_cast<void>(&t_smallBlocksOwner); // made with the thread's first lists
        t_smallBlockHeads = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(sizeof(void*) * (kListedGranules + 1)));
        if (t_smallBlockHeads == nullptr)
            Fatal("out of memory");
    }
    // Linked through their first word and cleared but for it.
    void* batch = GC_malloc_many(granules * kGranuleBytes - 1);
    if (batch == nullptr)
        Fatal("out of memory");
    t_smallBlockHeads[granules] = GC_NEXT(batch);
    GC_NEXT(batch) = nullptr;
    return batch;
}

void* detail::AllocateLargeScanned(std::size_t bytes)
{
    CheckAttached();
    detail::CollectorGate gate;
    void* memory = GC_MALLOC(bytes);
    if (memory == nullptr)
        Fatal("out of memory");
    return memory;
}

void detail::UnregisterCurrentThreadFromCollector()
{
    if (!t_registered)
        return;
    ReturnSmallBlockLists();
    {
        detail::CollectorGate gate;
        GC_unregister_my_thread();
    }
    t_registered = false;
}

void* detail::AllocateObject(Class* klass, std::size_t size)
{
    void* memory = GC::Alloc(size);
    if (klass != nullptr && klass->HasFinalizer())
    {
        detail::CollectorGate gate;
        GC_REGISTER_FINALIZER_NO_ORDER(memory, &RunFinalizer, nullptr, nullptr, nullptr);
    }
    return memory;
}

// ---- Object ----

int32_t Object::GetHashCode()
{
    // Objects never move, so the address is a stable identity.
    auto bits = reinterpret_cast<uintptr_t>(this) >> 4;
    return static_cast<int32_t>(static_cast<uint32_t>(bits * 2654435761u));
}

String* Object::ToString()
{
    return String::New(m_class->FullName());
}

// ---- Collector ----

void GC::Collect()
{
    detail::CollectorGate gate;
    GC_gcollect();
}

bool GC::CollectALittle()
{
    if (!GC_is_incremental_mode())
        return false;
    detail::CollectorGate gate;
    return GC_collect_a_little() != 0;
}

bool GC::IsIncremental()
{
    return GC_is_incremental_mode() != 0;
}
void GC::SetTimeSlice(int64_t nanoseconds)
{
    g_timeSlice.store(nanoseconds);
}
int64_t GC::GetTimeSlice()
{
    return g_timeSlice.load();
}
std::size_t GC::HeapSize()
{
    detail::CollectorGate gate;
    return GC_get_heap_size();
}
std::size_t GC::UsedSize()
{
    detail::CollectorGate gate;
    return GC_get_heap_size() - GC_get_free_bytes();
}
std::size_t GC::TotalAllocatedBytes()
{
    detail::CollectorGate gate;
    return GC_get_total_bytes();
}

std::size_t GC::RunPendingFinalizers()
{
    detail::CollectorGate gate;
    return static_cast<std::size_t>(GC_invoke_finalizers());
}
bool GC::HasPendingFinalizers()
{
    return GC_should_invoke_finalizers() != 0;
}
void GC::SetFinalizerExceptionHandler(void (*handler)(Exception*))
{
    g_finalizerExceptionHandler.store(handler);
}

void GC::SuppressFinalize(Object* object)
{
    if (object == nullptr)
        return;
    detail::CollectorGate gate;
    GC_REGISTER_FINALIZER_NO_ORDER(object, nullptr, nullptr, nullptr, nullptr);
}

void GC::ReRegisterForFinalize(Object* object)
{
    if (object == nullptr || !object->GetClass()->HasFinalizer())
        return;
    detail::CollectorGate gate;
    GC_REGISTER_FINALIZER_NO_ORDER(object, &RunFinalizer, nullptr, nullptr, nullptr);
}

void* GC::AllocAtomic(std::size_t bytes)
{
    CheckAttached();
    detail::CollectorGate gate;
    void* memory = GC_MALLOC_ATOMIC(bytes);
    if (memory == nullptr)
        Fatal("out of memory");
    std::memset(memory, 0, bytes);
    return memory;
}

// ---- Handles ----
//
// A handle is (slot index << 2) | kind. Strong slots live in uncollectable collector memory, so the
// collector scans them as roots. Weak slots live in malloc'd memory the collector never scans, hold
// the object's address disguised, and are registered as disappearing links: the collector clears them
// when the object becomes unreachable (before any finalizer runs).

namespace
{
constexpr uint32_t kWeak = 1;
constexpr uint32_t kStrong = 2;
constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxChunks = 1u << 16; // 64 M handles of each kind

// The directory of a kind's chunks: 512 KB, of which a process uses a few bytes. Fresh zeroed pages from calloc,
// so that only the pages of chunks in use are ever touched; zeroing it in a constructor touched all 128 at the
// first handle.
std::atomic<void*>** NewChunkDirectory()
{
    auto** directory = static_cast<std::atomic<void*>**>(std::calloc(kMaxChunks, sizeof(std::atomic<void*>*)));
    if (directory == nullptr)
        Fatal("out of memory");
    return directory;
}

struct HandleKind
{
    std::atomic<void*>** chunks = NewChunkDirectory(); // each entry published once, read without the lock
    std::vector<uint32_t> free;
    // One flag per slot ever taken: a slot freed twice would sit on the free list twice and be handed to
    // two handles.
    std::vector<bool> inUse;
    uint32_t next = 0;
};

struct HandleTable
{
    std::mutex mutex;
    HandleKind weak;
    HandleKind strong;
};

HandleTable& Handles()
{
    static auto* table = new HandleTable(); // plain heap: the chunk directory is not a root
    return *table;
}

std::atomic<void*>* Slot(HandleKind& kind, uint32_t index)
{
    if (index / kChunkSlots >= kMaxChunks)
        return nullptr;
    std::atomic<void*>* chunk = std::atomic_ref(kind.chunks[index / kChunkSlots]).load(std::memory_order_acquire);
    return chunk == nullptr ? nullptr : chunk + index % kChunkSlots;
}

uint32_t TakeSlot(HandleKind& kind, bool collectorScanned)
{
    if (!kind.free.empty())
    {
        uint32_t index = kind.free.back();
        kind.free.pop_back();
        kind.inUse[index] = true;
        return index;
    }
    uint32_t index = kind.next++;
    kind.inUse.push_back(true);
    if (index / kChunkSlots >= kMaxChunks)
        Fatal("GC handle table full");
    if (std::atomic_ref(kind.chunks[index / kChunkSlots]).load(std::memory_order_relaxed) == nullptr)
    {
        std::size_t bytes = sizeof(std::atomic<void*>) * kChunkSlots;
        void* chunk = collectorScanned ? GC_MALLOC_UNCOLLECTABLE(bytes) : std::calloc(1, bytes);
        if (chunk == nullptr)
            Fatal("out of memory");
        std::memset(chunk, 0, bytes);
        std::atomic_ref(kind.chunks[index / kChunkSlots])
            .store(static_cast<std::atomic<void*>*>(chunk), std::memory_order_release);
    }
    return index;
}

void* ReadWeak(void* slot)
{
    void* hidden = static_cast<std::atomic<void*>*>(slot)->load(std::memory_order_relaxed);
    return hidden == nullptr ? nullptr : GC_REVEAL_POINTER(reinterpret_cast<GC_hidden_pointer>(hidden));
}
} // namespace

GCHandle NewStrongHandle(Object* object)
{
    HandleTable& table = Handles();
    detail::CollectorGate gate; // before the table's mutex, which is held while the collector allocates
    std::lock_guard lock(table.mutex);
    uint32_t index = TakeSlot(table.strong, true);
    Slot(table.strong, index)->store(object, std::memory_order_release);
    return (index << 2) | kStrong;
}

GCHandle NewWeakHandle(Object* object)
{
    HandleTable& table = Handles();
    detail::CollectorGate gate;
    std::lock_guard lock(table.mutex);
    uint32_t index = TakeSlot(table.weak, false);
    std::atomic<void*>* slot = Slot(table.weak, index);
    if (object != nullptr)
    {
        slot->store(reinterpret_cast<void*>(GC_HIDE_POINTER(object)), std::memory_order_relaxed);
        GC_GENERAL_REGISTER_DISAPPEARING_LINK(reinterpret_cast<void**>(slot), object);
    }
    return (index << 2) | kWeak;
}

bool IsWeakHandle(GCHandle handle)
{
    return handle != kInvalidHandle && (handle & 3) == kWeak;
}

Object* HandleTarget(GCHandle handle)
{
    if (handle == kInvalidHandle)
        return nullptr;
    HandleTable& table = Handles();
    uint32_t index = handle >> 2;
    if ((handle & 3) == kStrong)
    {
        std::atomic<void*>* slot = Slot(table.strong, index);
        return slot == nullptr ? nullptr : static_cast<Object*>(slot->load(std::memory_order_acquire));
    }
    if ((handle & 3) != kWeak)
        return nullptr;
    std::atomic<void*>* slot = Slot(table.weak, index);
    if (slot == nullptr)
        return nullptr;
    // Under the collector's lock, so a collection cannot free the object between reading the
    // disguised address and holding the real one.
    detail::CollectorGate gate;
    return static_cast<Object*>(GC_call_with_alloc_lock(&ReadWeak, slot));
}

void FreeHandle(GCHandle handle)
{
    if (handle == kInvalidHandle)
        return;
    HandleTable& table = Handles();
    detail::CollectorGate gate;
    std::lock_guard lock(table.mutex);
    uint32_t index = handle >> 2;
    HandleKind* kind = (handle & 3) == kStrong ? &table.strong : (handle & 3) == kWeak ? &table.weak : nullptr;
    if (kind == nullptr || index >= kind->next)
        return;
    if (!kind->inUse[index])
    {
        std::fprintf(stderr, "Tarvik: GC handle 0x%x freed twice; the second free is ignored\n", handle);
        return;
    }
    kind->inUse[index] = false;
    std::atomic<void*>* slot = Slot(*kind, index);
    if (kind == &table.weak)
        GC_unregister_disappearing_link(reinterpret_cast<void**>(slot));
    slot->store(nullptr, std::memory_order_release);
    kind->free.push_back(index);
}

} // namespace Tarvik
