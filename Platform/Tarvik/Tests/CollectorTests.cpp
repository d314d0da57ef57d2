#include "Samples.h"

#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"

#include <gc/gc.h>
#include <gtest/gtest.h>
#if ZORVA_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace Tarvik;
using namespace Samples;

// The collector's signal for stopping a thread; its header declares it only to users built with its thread
// calls, as the runtime is.
extern "C" int GC_get_suspend_signal(void);

// The collector scans stacks conservatively: a dead object whose address lingers in a stack slot or
// register stays alive. So these tests make their objects in separate frames, wipe the stack, and
// judge many objects at once.

namespace
{
constexpr int kCount = 400;

[[gnu::noinline]] std::vector<GCHandle> MakeWeakNodes(int count)
{
    std::vector<GCHandle> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(NewWeakHandle(New<Node>(i)));
    return handles;
}

int CountAlive(const std::vector<GCHandle>& handles)
{
    int alive = 0;
    for (GCHandle h : handles)
        alive += HandleTarget(h) != nullptr ? 1 : 0;
    return alive;
}

void FullCollection()
{
    WipeStack();
    GC::Collect();
}

void FreeAll(const std::vector<GCHandle>& handles)
{
    for (GCHandle h : handles)
        FreeHandle(h);
}
} // namespace

TEST(Collector, WeakHandlesOfUnreferencedObjectsReadNull)
{
    std::vector<GCHandle> weak = MakeWeakNodes(kCount);
    FullCollection();
    EXPECT_LE(CountAlive(weak), kCount / 10);
    FreeAll(weak);
    EXPECT_EQ(HandleTarget(kInvalidHandle), nullptr);
}

namespace
{
[[gnu::noinline]] void MakeStrongAndWeak(std::vector<GCHandle>& strong, std::vector<GCHandle>& weak)
{
    for (int i = 0; i < kCount; ++i)
    {
        Node* n = New<Node>(i);
        strong.push_back(NewStrongHandle(n));
        weak.push_back(NewWeakHandle(n));
    }
}
} // namespace

TEST(Collector, StrongHandlesKeepObjectsAlive)
{
    std::vector<GCHandle> strong;
    std::vector<GCHandle> weak;
    MakeStrongAndWeak(strong, weak);
    for (int round = 0; round < 3; ++round)
        FullCollection();
    for (int i = 0; i < kCount; ++i)
    {
        auto* n = static_cast<Node*>(HandleTarget(strong[static_cast<std::size_t>(i)]));
        ASSERT_EQ(n, HandleTarget(weak[static_cast<std::size_t>(i)]));
        ASSERT_EQ(n->value, i);
        EXPECT_FALSE(IsWeakHandle(strong[static_cast<std::size_t>(i)]));
        EXPECT_TRUE(IsWeakHandle(weak[static_cast<std::size_t>(i)]));
    }
    FreeAll(strong); // released: now nothing holds them
    FullCollection();
    EXPECT_LE(CountAlive(weak), kCount / 10);
    FreeAll(weak);
}

namespace
{
// Script objects held only by memory the collector does not scan, and by memory it does.
[[gnu::noinline]] void HoldInMallocAndInCollectorMemory(std::vector<Node*>*& plain,
                                                        std::vector<Node*, GcAllocator<Node*>>*& scanned,
                                                        std::vector<GCHandle>& plainWeak,
                                                        std::vector<GCHandle>& scannedWeak)
{
    for (int i = 0; i < kCount; ++i)
    {
        Node* a = New<Node>(i);
        plain->push_back(a);
        plainWeak.push_back(NewWeakHandle(a));
        Node* b = New<Node>(i);
        scanned->push_back(b);
        scannedWeak.push_back(NewWeakHandle(b));
    }
}
} // namespace

TEST(Collector, UnscannedMemoryDoesNotKeepObjectsAlive)
{
    // The vector objects themselves live in collector memory, as they would inside a script object.
    auto* plain = new std::vector<Node*>();
    auto* scanned =
        ::new (GC::Alloc(sizeof(std::vector<Node*, GcAllocator<Node*>>))) std::vector<Node*, GcAllocator<Node*>>();
    GCHandle keepScanned = NewStrongHandle(reinterpret_cast<Object*>(scanned));
    std::vector<GCHandle> plainWeak;
    std::vector<GCHandle> scannedWeak;
    HoldInMallocAndInCollectorMemory(plain, scanned, plainWeak, scannedWeak);
    FullCollection();
    EXPECT_LE(CountAlive(plainWeak), kCount / 10); // malloc'd: the pitfall
    EXPECT_EQ(CountAlive(scannedWeak), kCount);    // collector memory: safe
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ((*scanned)[static_cast<std::size_t>(i)]->value, i);
    delete plain;
    FreeHandle(keepScanned);
    FreeAll(plainWeak);
    FreeAll(scannedWeak);
}

namespace
{
Node* g_heldByStaticData[kCount]; // the program's static data: a collector root

[[gnu::noinline]] void HoldInStaticData(std::vector<GCHandle>& weak)
{
    for (int i = 0; i < kCount; ++i)
    {
        g_heldByStaticData[i] = New<Node>(i);
        weak.push_back(NewWeakHandle(g_heldByStaticData[i]));
    }
}
} // namespace

// The system's libraries are left out of the roots by name; the program's own static data, which the
// collector sees under an empty name, stays in.
TEST(Collector, ObjectsHeldOnlyByTheProgramsStaticDataStayAlive)
{
    std::vector<GCHandle> weak;
    HoldInStaticData(weak);
    FullCollection();
    EXPECT_EQ(CountAlive(weak), kCount);
    for (Node*& held : g_heldByStaticData)
        held = nullptr;
    FullCollection();
    EXPECT_LE(CountAlive(weak), kCount / 10);
    FreeAll(weak);
}

// Set by the test program's main, which holds the nodes in its own frame; it starts the runtime.
extern GCHandle g_heldByMainFrame[8];

// The first thread's stack is scanned up to its cold end, past the frame that started the runtime.
TEST(Collector, ObjectsHeldOnlyByMainsFrameStayAlive)
{
    FullCollection();
    const std::vector<GCHandle> weak(std::begin(g_heldByMainFrame), std::end(g_heldByMainFrame));
    EXPECT_EQ(CountAlive(weak), 8);
}

namespace
{
[[gnu::noinline]] void ThrowWithMessage()
{
    Throw<InvalidOperationException>("in flight");
}

} // namespace

TEST(Collector, ExceptionsInFlightStayAlive)
{
    // The C++ exception object lives in memory the collector does not scan; the carrier's handle
    // keeps the script exception alive while it travels.
    try
    {
        ThrowWithMessage();
    }
    catch (const ThrownException& e)
    {
        Churn();
        FullCollection();
        Churn();
        EXPECT_EQ(e.Get()->GetMessage()->ToUtf8(), "in flight");
        ThrownException copy(e);
        EXPECT_EQ(copy.Get(), e.Get());
    }
}

namespace
{
[[gnu::noinline]] void MakeFinalizable(int count, bool suppress)
{
    for (int i = 0; i < count; ++i)
    {
        Finalizable* f = New<Finalizable>();
        if (suppress)
            GC::SuppressFinalize(f);
    }
}
} // namespace

TEST(Collector, FinalizersRunOnlyWhenTheEngineDrainsTheQueue)
{
    GC::RunPendingFinalizers();
    Finalizable::s_finalized = 0;
    Finalizable::s_onOtherThread = false;
    MakeFinalizable(kCount, true);
    MakeFinalizable(kCount, false);

    // A collection started on another attached thread queues the finalizers but runs none.
    std::thread worker(
        []
        {
            ThreadAttach(nullptr);
            WipeStack();
            GC::Collect();
        });
    worker.join();
    FullCollection();
    EXPECT_EQ(Finalizable::s_finalized, 0);
    EXPECT_TRUE(GC::HasPendingFinalizers());

    std::size_t ran = GC::RunPendingFinalizers();
    EXPECT_EQ(static_cast<int32_t>(ran), Finalizable::s_finalized.load());
    EXPECT_GE(Finalizable::s_finalized, kCount * 9 / 10);
    EXPECT_LE(Finalizable::s_finalized, kCount); // none of the suppressed ones
    EXPECT_FALSE(Finalizable::s_onOtherThread);
}

TEST(Collector, AttachedThreadsAreScanned)
{
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;
    GCHandle weak = kInvalidHandle;
    bool intact = false;
    Thread* workerThread = nullptr;

    std::thread worker(
        [&]
        {
            Thread* self = ThreadAttach(nullptr);
            EXPECT_EQ(ThreadAttach(nullptr), self); // the same object again
            EXPECT_TRUE(IsThreadAttached());
            Node* held = New<Node>(1234); // only this thread's stack holds it
            {
                std::lock_guard lock(mutex);
                weak = NewWeakHandle(held);
                workerThread = self;
                stage = 1;
            }
            changed.notify_all();
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stage == 2; });
            intact = held->value == 1234 && HandleTarget(weak) == held;
        });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    Churn();
    FullCollection();
    Churn();
    {
        std::lock_guard lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    worker.join();
    EXPECT_TRUE(intact);
    EXPECT_NE(workerThread, nullptr);
    FreeHandle(weak);
}

// A thread stopped for a collection while it runs can still take the collector's suspend signal, so the next
// collection stops it again. Under the race checker, whose held-back signals are handled with every signal blocked, the
// thread was left with every signal blocked, and the next collection gave up ("Signals delivery fails constantly").
TEST(Collector, AThreadStoppedWhileRunningIsStoppedAgain)
{
    std::atomic<int> stage{0};
    std::atomic<int> maskKept{-1};
    std::thread worker(
        [&]
        {
            ThreadAttach(nullptr);
            sigset_t before;
            pthread_sigmask(SIG_BLOCK, nullptr, &before);
            stage = 1;
            // Busy between allocations (calls the checker intercepts) while the collection stops it.
            for (int round = 1; round <= 2; ++round)
            {
                while (stage.load() == round)
                {
                    std::vector<int> work(64, round);
                    volatile int sum = 0;
                    for (int v : work)
                        sum = sum + v;
                }
                sigset_t after;
                pthread_sigmask(SIG_BLOCK, nullptr, &after);
                const bool same =
                    sigismember(&before, GC_get_suspend_signal()) == sigismember(&after, GC_get_suspend_signal());
                if (round == 1)
                    maskKept = same ? 1 : 0;
                if (!same)
                    break;
            }
            ThreadDetach();
        });
    while (stage.load() == 0)
        std::this_thread::yield();
    GC::Collect();
    stage = 2;
    while (maskKept.load() < 0)
        std::this_thread::yield();
    if (maskKept.load() == 1)
        GC::Collect(); // the worker must answer the collector's signal again
    stage = 3;
    worker.join();
    EXPECT_EQ(1, maskKept.load());
}

// Threads that allocate while another one collects wait for the collector and are stopped meanwhile.
TEST(Collector, ThreadsAllocatingDuringCollectionsAreStopped)
{
    std::atomic<bool> done{false};
    std::atomic<int64_t> allocated{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back(
            [&]
            {
                ThreadAttach(nullptr);
                Node* chain = nullptr;
                for (int i = 0; !done.load(); ++i)
                {
                    Node* node = New<Node>(i);
                    node->next = i % 64 == 0 ? nullptr : chain;
                    chain = node;
                    allocated.fetch_add(1, std::memory_order_relaxed);
                }
                ThreadDetach();
            });
    // Each worker allocates before the collections start, and the main thread lets go between them:
    // with many processors back-to-back collections can otherwise keep the workers waiting throughout.
    while (allocated.load() < 3)
        std::this_thread::yield();
    const int64_t before = allocated.load();
    for (int i = 0; i < 40; ++i)
    {
        GC::Collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_GT(allocated.load(), before);
}

TEST(Collector, HandlesFromManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                ThreadAttach(nullptr);
                for (int i = 0; i < 500; ++i)
                {
                    Node* n = New<Node>(t * 1000 + i);
                    GCHandle strong = NewStrongHandle(n);
                    GCHandle weak = NewWeakHandle(n);
                    if (HandleTarget(strong) != n || HandleTarget(weak) != n)
                        ++wrong;
                    FreeHandle(weak);
                    FreeHandle(strong);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Collector, HeapFigures)
{
    New<Node>();
    EXPECT_GT(GC::HeapSize(), 0u);
    EXPECT_GT(GC::UsedSize(), 0u);
    EXPECT_LE(GC::UsedSize(), GC::HeapSize());
    EXPECT_FALSE(GC::IsIncremental());
    EXPECT_FALSE(GC::CollectALittle()); // nothing incremental is ever pending
    GC::SetTimeSlice(2'000'000);
    EXPECT_EQ(GC::GetTimeSlice(), 2'000'000);
}

// A handle freed twice must not put its slot on the free list twice: two later handles would then share
// one slot, and freeing or reading one would change the other.
TEST(Collector, AHandleFreedTwiceIsReportedAndItsSlotHandedOutOnce)
{
    struct Case
    {
        const char* kind;
        GCHandle (*make)(Object*);
    };
    const Case cases[] = {{"strong", &NewStrongHandle}, {"weak", &NewWeakHandle}};
    for (const Case& c : cases)
    {
        Node* first = New<Node>(1);
        Node* second = New<Node>(2);
        const GCHandle handle = c.make(first);
        FreeHandle(handle);
        testing::internal::CaptureStderr();
        FreeHandle(handle);
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, reported.find("freed twice")) << c.kind << ": " << reported;

        const GCHandle a = c.make(first);
        const GCHandle b = c.make(second);
        EXPECT_NE(a, b) << c.kind;
        EXPECT_EQ(first, HandleTarget(a)) << c.kind;
        EXPECT_EQ(second, HandleTarget(b)) << c.kind;
        FreeHandle(a);
        EXPECT_EQ(second, HandleTarget(b)) << c.kind;
        FreeHandle(b);
    }
}

TEST(CollectorDeathTest, AllocationOnAnUnattachedThreadStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread rogue([] { New<Node>(); });
            rogue.join();
        },
        "not attached");
}

namespace
{
void** g_leakCheckedObjects = nullptr; // static data: a collector root

// Many script objects, reached from static data, each the only holder of a native block.
void HoldNativeBlocksInScriptObjects()
{
    constexpr int kObjects = 20000;
    g_leakCheckedObjects = static_cast<void**>(GC::Alloc(kObjects * sizeof(void*)));
    for (int i = 0; i < kObjects; ++i)
    {
        auto* object = static_cast<void**>(GC::Alloc(4 * sizeof(void*)));
        object[0] = std::malloc(24);
        g_leakCheckedObjects[i] = object;
    }
}
} // namespace

// Native blocks that only script objects point at are not leaks at exit, wherever in the collector's heap
// those objects were put: also in the pages of a heap section first used after the heap last grew.
TEST(CollectorDeathTest, NativeMemoryHeldOnlyByScriptObjectsIsNoLeakAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HoldNativeBlocksInScriptObjects();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

#if ZORVA_ASAN
// A leak check made while the program runs (a fuzzer makes one after every input) finds no leak in native
// blocks held only by script objects put into the free part of the heap after the heap last grew: the heap
// starts large, so most objects of a small process lie there.
TEST(CollectorDeathTest, NativeMemoryHeldOnlyByScriptObjectsIsNoLeakInACheckWhileRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HoldNativeBlocksInScriptObjects();
            std::exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

// The runtime's warning hook drops the collector's notice about repeated very large blocks (content files
// are read whole on purpose) and prints every other warning as the collector would.
TEST(Collector, TheLargeBlockNoticeIsDroppedAndOtherWarningsPrint)
{
    InitializeRuntime();
    GC_warn_proc warn = GC_get_warn_proc();
    ASSERT_NE(nullptr, warn);
    char large[] = "GC Warning: Repeated allocation of very large block (appr. size %ld):\n";
    char other[] = "GC Warning: Out of Memory! Heap size: %lu MiB. Returning NULL!\n";
    testing::internal::CaptureStderr();
    warn(large, 4198400);
    warn(other, 12);
    EXPECT_EQ("GC Warning: Out of Memory! Heap size: 12 MiB. Returning NULL!\n",
              testing::internal::GetCapturedStderr());
}

namespace
{
constexpr std::size_t kLargestSmallBlockProbed = 1100; // past the sizes the thread's own lists serve

// Fills a block with a mark of its round and size, so that a block handed out twice shows in the other.
void MarkBlock(unsigned char* block, std::size_t size, int round)
{
    for (std::size_t i = 0; i < size; ++i)
        block[i] = static_cast<unsigned char>(round * 31 + size + i);
}

bool BlockMarked(const unsigned char* block, std::size_t size, int round)
{
    for (std::size_t i = 0; i < size; ++i)
        if (block[i] != static_cast<unsigned char>(round * 31 + size + i))
            return false;
    return true;
}

bool BlockCleared(const unsigned char* block, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (block[i] != 0)
            return false;
    return true;
}
} // namespace

// Every size, across collections that find blocks still waiting on the thread's lists: each block comes cleared,
// holds its whole size, and is never one that is still held (which would change the held one's mark).
TEST(Collector, SmallBlocksComeClearedWholeAndApartAcrossCollections)
{
    constexpr int kRounds = 3;
    constexpr int kPerSize = 3;
    constexpr std::size_t kSlots = (kLargestSmallBlockProbed + 1) * kPerSize;
    // Scanned memory, held from this frame: the kept blocks of every round.
    auto** kept = static_cast<unsigned char**>(GC::Alloc(kSlots * kRounds * sizeof(unsigned char*)));
    for (int round = 0; round < kRounds; ++round)
    {
        for (std::size_t size = 0; size <= kLargestSmallBlockProbed; ++size)
            for (int n = 0; n < 2 * kPerSize; ++n)
            {
                auto* block = static_cast<unsigned char*>(GC::Alloc(size));
                ASSERT_TRUE(BlockCleared(block, size)) << "size " << size << ", round " << round;
                MarkBlock(block, size, round);
                if (n % 2 == 0) // the others are garbage by the next collection
                    kept[static_cast<std::size_t>(round) * kSlots + size * kPerSize + n / 2] = block;
            }
        FullCollection();
        for (int earlier = 0; earlier <= round; ++earlier)
            for (std::size_t size = 0; size <= kLargestSmallBlockProbed; ++size)
                for (int n = 0; n < kPerSize; ++n)
                    ASSERT_TRUE(BlockMarked(kept[static_cast<std::size_t>(earlier) * kSlots + size * kPerSize + n],
                                            size, earlier))
                        << "size " << size << ", kept in round " << earlier << ", checked in round " << round;
    }
}

// A thread that leaves the collector hands back the blocks its lists still hold: threads coming and going do not
// keep the heap growing.
TEST(Collector, ThreadsLeavingHandBackTheirWaitingBlocks)
{
    auto oneThread = []
    {
        std::thread(
            []
            {
                ThreadAttach(nullptr);
                for (std::size_t size = 0; size < 1024; size += 16)
                    GC::Alloc(size); // each size leaves a heap block's worth on the thread's lists
                ThreadDetach();
            })
            .join();
    };
    oneThread();
    FullCollection();
    const std::size_t before = GC::UsedSize();
    constexpr int kThreads = 48; // lists kept would hold about 48 x 64 heap blocks of 4 KB: 12 MB
    for (int i = 0; i < kThreads; ++i)
        oneThread();
    FullCollection();
    EXPECT_LT(GC::UsedSize(), before + (4u << 20));
}
