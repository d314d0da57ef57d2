// The queries take all their memory at construction: a search, a cast, a slide, a straight path, the local
// polygons and the walls allocate nothing. Counted through the address sanitizer's allocation hooks, which
// see every heap block of the process.

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro.
#define NAVMESH_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The check is nested because a compiler without
// __has_feature could not parse it as part of the #elif.
#define NAVMESH_COUNTS_ALLOCATIONS 1
#endif
#endif

#if defined(NAVMESH_COUNTS_ALLOCATIONS)
// Declared by hand with C linkage, so the signature must match the sanitizer runtime's. It returns
// 0 when the hooks could not be installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace
{
using namespace navmeshtest;

// The hooks stay installed for the rest of the process, so this flag limits the counting to
// AllocationsDuring. It is atomic because a hook runs on whichever thread allocates.
std::atomic<bool> s_Counting{false};
std::atomic<int> s_Allocations{0};

#if defined(NAVMESH_COUNTS_ALLOCATIONS)
// Must not allocate itself, as that would call the hook again. Blocks taken by other threads while
// the flag is set count as well.
void CountAllocation(const volatile void*, size_t)
{
    if (s_Counting.load(std::memory_order_relaxed))
        s_Allocations.fetch_add(1, std::memory_order_relaxed);
}
// Frees are not counted, but the runtime installs its hooks in pairs and wants both.
void IgnoreFree(const volatile void*) {}
#endif

// Heap blocks taken while the function runs.
template <class F> int AllocationsDuring(F&& f)
{
    // Starting from zero makes each call independent, but calls can't be nested: an inner one
    // would clear the outer count and switch the counting off.
    s_Allocations.store(0);
    s_Counting.store(true);
    f();
    s_Counting.store(false);
    return s_Allocations.load();
}

TEST(NavMeshQueryAllocationTest, NoQueryAllocates)
{
#if defined(NAVMESH_COUNTS_ALLOCATIONS)
    // Static, so a repeated run of the test installs nothing more. A second pair of hooks would
    // count each block twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(installed);
#else
    GTEST_SKIP() << "allocations are counted in the sanitizer build";
#endif
    LoadedFloor f;
    ASSERT_NE(0u, f.AddConnectionAcrossTheWall(1, 10.0f));
    // Constructed before any counting starts, since this is where the query takes its memory.
    NavMeshQuery query(&f.mesh, 512);
    QueryFilter filter;
    const NavMeshPolyRef start = f.PolyAt(5, 8), end = f.PolyAt(15, 8);
    // Proof that counting works here at all.
    EXPECT_GE(AllocationsDuring(
                  []
                  {
                      // The volatile pointer keeps the compiler from removing the matched new and
                      // delete, which would leave nothing to count.
                      int* volatile block = new int(1);
                      delete block;
                  }),
              1);
    // The same proof for the engine's own allocation macros: if their blocks bypassed the hooks,
    // the zeros expected below would mean nothing.
    EXPECT_GE(AllocationsDuring([] { ZORVA_FREE(kMemAI, ZORVA_MALLOC(kMemAI, 64)); }), 1);

    NavMeshPolyRef path[64];
    int pathCount = 0;
    NavStatus status = 0;
    EXPECT_EQ(0, AllocationsDuring(
                     [&]
                     {
                         query.BeginPathSearch(start, end, Vector3f(5, 0, 8), Vector3f(15, 0, 8), &filter);
                         // A step may return with the search still in progress, so this also
                         // covers stopping and resuming.
                         while (query.ContinuePathSearch(2) & kNavStatusInProgress)
                         {
                         }
                         query.FinishPathSearch(&pathCount);
                         // The status is stored and checked after the lambda, which keeps the test
                         // framework's own allocations out of the count.
                         status = query.TakePath(path, &pathCount, 64);
                     }));
    EXPECT_EQ(kNavStatusSuccess, status);
    EXPECT_GT(pathCount, 1);

    Vector3f points[16];
    uint8_t flags[16];
    NavMeshPolyRef refs[16];
    int pointCount = 0;
    SurfaceRayHit hit;
    NavMeshPolyRef crossed[16];
    int crossedCount = 0;
    Vector3f slid;
    int visitedCount = 0;
    int localCount = 0;
    Vector3f segments[64];
    int segmentCount = 0;
    // The calls share the refs and crossed buffers and overwrite each other's results, so only the
    // counts are checked afterwards. The segments array has 64 points for a capacity of 32 because
    // a wall takes two.
    EXPECT_EQ(0, AllocationsDuring(
                     [&]
                     {
                         query.StraightenPath(Vector3f(5, 0, 8), Vector3f(15, 0, 8), path, pathCount, points, flags,
                                              refs, &pointCount, 16);
                         query.CastAlongSurface(start, Vector3f(5, 0, 8), Vector3f(5, 0, 1), &filter, &hit, crossed,
                                                &crossedCount, 16);
                         query.SlideAlongSurface(start, Vector3f(5, 0, 8), Vector3f(10, 0, 3), &filter, &slid, crossed,
                                                 &visitedCount, 16);
                         query.CollectLocalPolygons(start, Vector3f(5, 0, 8), 6.0f, &filter, refs, crossed,
                                                    &localCount, 16);
                         query.GetPolygonWalls(start, &filter, segments, crossed, &segmentCount, 32);
                     }));
    // The counts show that the queries did real work, as one that gave up early would allocate
    // nothing either. More than two points means at least one between start and end.
    EXPECT_GT(pointCount, 2);
    EXPECT_EQ(2, crossedCount);
    EXPECT_GT(visitedCount, 0);
    EXPECT_GT(localCount, 2);
    EXPECT_GT(segmentCount, 3);
}
} // namespace
