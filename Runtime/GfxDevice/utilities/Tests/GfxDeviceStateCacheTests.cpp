/*
 * Checks that equal render-state descriptions share one object, and that the hash cache template
 * grows, retires and frees its tables as its two policies promise. The state cache tests compare
 * pointers, object counts and allocation counts. The table tests use small integer keys and read
 * the per-type table counters. Those counters are static and a replaced lock-free table outlives
 * its replacement, so the fixture runs the pending ends of frame around each test. Expected bucket
 * counts follow from the half-full growth rule.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A table retired by a lock-free cache is freed at the second end of a frame, so a count of 2
// drains whatever was waiting and a count of 1 stops while it is still readable.
void RunEndsOfFrame(int count)
{
    for (int i = 0; i < count; ++i)
        TriggerEndOfFrameCallbacks();
}

class StateCacheTest : public testing::Test
{
protected:
    // Drains before the body runs, so that a table retired earlier cannot be freed in the middle
    // of a test and shift its table or allocation counts.
    void SetUp() override { RunEndsOfFrame(2); }
    void TearDown() override { RunEndsOfFrame(2); }
};

TEST_F(StateCacheTest, ByteEqualDescriptionsShareOneObjectAndAnyOtherByteMakesAnother)
{
    // Descriptions are told apart by all their bytes, reserved ones included, so a caller that
    // leaves a stray byte set gets a second object for the same visible state.
    GfxDeviceStateCache cache;
    const BlendStateDesc blend = BlendStateDesc::Default();
    const BlendStateDesc* shared = cache.CreateBlendState(blend);
    EXPECT_EQ(shared, cache.CreateBlendState(BlendStateDesc::Default()));
    EXPECT_EQ(0, std::memcmp(shared, &blend, sizeof(blend)));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(shared) % 2);
    BlendStateDesc reserved = blend;
    reserved.targets[3].reserved = 1;
    EXPECT_NE(shared, cache.CreateBlendState(reserved));
    // Back to the default first, so that this description differs from it in one byte only. The
    // three objects counted below are the default and the two variants.
    reserved = blend;
    reserved.reserved[1] = 1;
    EXPECT_NE(shared, cache.CreateBlendState(reserved));
    EXPECT_EQ(3u, cache.GetBlendStateCount());

    const RasterStateDesc raster = RasterStateDesc::Default();
    const RasterStateDesc* rasterState = cache.CreateRasterState(raster);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(rasterState) % 4);
    RasterStateDesc byte13 = raster;
    // The byte is written by offset and read back as extraFlag below, which also pins that field
    // to offset 13 of the description.
    reinterpret_cast<uint8_t*>(&byte13)[13] = 1; // read by no Metal code
    const RasterStateDesc* other = cache.CreateRasterState(byte13);
    EXPECT_NE(rasterState, other);
    EXPECT_EQ(1, other->extraFlag);
    EXPECT_EQ(rasterState, cache.CreateRasterState(RasterStateDesc::Default()));

    EXPECT_EQ(cache.CreateDepthState(DepthStateDesc::Default()), cache.CreateDepthState(DepthStateDesc::Default()));
    EXPECT_EQ(2, cache.CreateDepthState(DepthStateDesc::Default())->depthFunc);
    const StencilStateDesc* stencil = cache.CreateStencilState(StencilStateDesc::Default());
    EXPECT_EQ(8, stencil->frontFunction);
    EXPECT_EQ(255, stencil->readMask);
    EXPECT_EQ(0, stencil->enabled);
}

TEST_F(StateCacheTest, DescriptionDefaultsAreZeroFilledAroundTheirFields)
{
    const BlendStateDesc blend = BlendStateDesc::Default();
    for (const RenderTargetBlendDesc& target : blend.targets)
    {
        EXPECT_EQ(0x0F, target.writeMask);
        EXPECT_EQ(1, target.srcColorBlend);
        EXPECT_EQ(0, target.dstColorBlend);
        EXPECT_EQ(1, target.srcAlphaBlend);
        EXPECT_EQ(0, target.reserved);
    }
    // The OR of these fields is zero only when each of them is zero.
    EXPECT_EQ(0, blend.separateMRTBlend | blend.alphaToCoverage | blend.reserved[0] | blend.reserved[1]);
    const RasterStateDesc raster = RasterStateDesc::Default();
    EXPECT_EQ(2, raster.cullMode);
    EXPECT_EQ(1, raster.depthClip);
    EXPECT_EQ(0, raster.extraFlag | raster.reserved[0] | raster.reserved[1]);
    const GfxDoubleCacheDefaultEmptyDeletedGenerator<RasterStateDesc> markers;
    // The deleted marker leaves bytes between members at 0xFE when a key names its members.
    // Finding 0xFF at each offset shows that this description has no such gaps.
    const RasterStateDesc deleted = markers.DeletedKey();
    for (size_t i = 0; i < sizeof(deleted); ++i)
        EXPECT_EQ(0xFF, reinterpret_cast<const uint8_t*>(&deleted)[i]) << i;
}

// Keys of their own, so that the table counts of these cache types are this test's alone.
struct LocklessKey
{
    // A single 8-byte member fills the key, so hashing and comparing its bytes never reads
    // padding. The small values used here stay clear of the two marker keys.
    uint64_t value;
};
struct SharedLockKey
{
    uint64_t value;
};
typedef GfxDoubleCache<LocklessKey, uint64_t, GfxGenericHash<LocklessKey>, GfxGenericEqual<LocklessKey>,
                       GfxDoubleCacheConcurrencyPolicy::LocklessGet>
    LocklessCache;
typedef GfxDoubleCache<SharedLockKey, uint64_t, GfxGenericHash<SharedLockKey>, GfxGenericEqual<SharedLockKey>,
                       GfxDoubleCacheConcurrencyPolicy::SharedLockGet>
    SharedLockCache;

// Key appears in no parameter, so callers must name it. The sixteenth insert still goes in place:
// 15 slots are occupied and 2 * (15 + 1) = 32 does not exceed the 32 buckets. Values start at 100
// because a zero value would read as not made yet.
template <class Cache, class Key> void FillSixteen(Cache& cache)
{
    for (uint64_t i = 0; i < 16; ++i)
        EXPECT_EQ(100 + i, cache.Get(Key{i}, [](const Key& key) { return 100 + key.value; }));
    EXPECT_EQ(32u, cache.bucket_count());
}

TEST_F(StateCacheTest, TheSeventeenthKeyPublishesASixtyFourBucketTableThatKeepsEveryKey)
{
    LocklessCache lockless;
    SharedLockCache shared;
    FillSixteen<LocklessCache, LocklessKey>(lockless);
    FillSixteen<SharedLockCache, SharedLockKey>(shared);
    // Kept across the growth to stand in for a reader that loaded the table just before it was
    // replaced.
    const LocklessCache::Table* oldLockless = lockless.GetTable();
    EXPECT_EQ(1u, LocklessCache::GetLiveTableCount());
    EXPECT_EQ(1u, SharedLockCache::GetLiveTableCount());

    // With 16 slots occupied, 2 * (16 + 1) = 34 exceeds 32, so a copy is built. Its size doubles
    // from 32 until it exceeds 2 * 17 = 34, which gives 64.
    lockless.Get(LocklessKey{16}, [](const LocklessKey&) { return uint64_t(116); });
    shared.Get(SharedLockKey{16}, [](const SharedLockKey&) { return uint64_t(116); });
    EXPECT_EQ(64u, lockless.bucket_count());
    EXPECT_EQ(64u, shared.bucket_count());
    for (uint64_t i = 0; i < 17; ++i)
    {
        uint64_t value = 0;
        EXPECT_TRUE(lockless.Find(LocklessKey{i}, value));
        EXPECT_EQ(100 + i, value);
        EXPECT_TRUE(shared.Find(SharedLockKey{i}, value));
        EXPECT_EQ(100 + i, value);
    }
    // Under the shared lock no reader can be inside the old table: it went at once.
    EXPECT_EQ(1u, SharedLockCache::GetLiveTableCount());
    EXPECT_EQ(0u, SharedLockCache::GetRetiredTableCount());

    // A lock-free reader that loaded the old table still finds its entries until the second end of a frame.
    EXPECT_EQ(2u, LocklessCache::GetLiveTableCount());
    // Table::Find takes the hash from its caller, so it must come from the same functor the cache
    // uses or the probe would start at another bucket.
    const size_t hash = GfxGenericHash<LocklessKey>()(LocklessKey{5});
    ASSERT_NE(nullptr, oldLockless->Find(LocklessKey{5}, hash));
    RunEndsOfFrame(1);
    ASSERT_NE(nullptr, oldLockless->Find(LocklessKey{5}, hash));
    EXPECT_EQ(105u, oldLockless->Find(LocklessKey{5}, hash)->Load());
    // Key 16 went only into the replacement; the old table is not written after it has been
    // replaced.
    EXPECT_EQ(nullptr, oldLockless->Find(LocklessKey{16}, hash));
    // This end of frame frees the old table, so oldLockless must not be read from here on.
    RunEndsOfFrame(1);
    EXPECT_EQ(1u, LocklessCache::GetLiveTableCount());
}

TEST_F(StateCacheTest, ThreadsAskingForOneNewKeyUnderTheSharedLockCreateItOnce)
{
    SharedLockCache cache;
    constexpr int kThreads = 4;
    // Growth comes at keys 17, 33, 65, 129 and 257, ending at 1024 buckets.
    constexpr uint64_t kKeys = 300; // grows the table several times under the readers
    // Sized at construction because atomics cannot be copied or moved; the counters start at zero.
    std::vector<std::atomic<int>> creations(kKeys);
    std::atomic<int> ready{0};
    // Each thread writes only its own row, and the rows are read after the joins, so they need no
    // lock.
    std::vector<std::vector<uint64_t>> seen(kThreads, std::vector<uint64_t>(kKeys));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ready.fetch_add(1);
                // Spins until all threads have started, so that they walk the same keys in the
                // same order and collide on new ones.
                while (ready.load() < kThreads)
                {
                }
                for (uint64_t i = 0; i < kKeys; ++i)
                    seen[t][i] = cache.Get(SharedLockKey{i},
                                           [&creations](const SharedLockKey& key)
                                           {
                                               // Runs under the exclusive lock after a second
                                               // lookup, so a thread that lost the race finds the
                                               // stored value and does not get here.
                                               creations[key.value].fetch_add(1);
                                               return 7000 + key.value;
                                           });
            });
    for (std::thread& thread : threads)
        thread.join();
    for (uint64_t i = 0; i < kKeys; ++i)
    {
        EXPECT_EQ(1, creations[i].load()) << i;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(7000 + i, seen[t][i]);
    }
    // And the state cache, whose objects are compared by pointer.
    GfxDeviceStateCache states;
    std::vector<const BlendStateDesc*> made(kThreads);
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&states, &made, t] { made[t] = states.CreateBlendState(BlendStateDesc::Default()); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(made[0], made[t]);
    EXPECT_EQ(1u, states.GetBlendStateCount());
}

TEST_F(StateCacheTest, AnEmptyValueIsKeptAndNotCreatedAgain)
{
    SharedLockCache cache;
    int creations = 0;
    const auto refuse = [&creations](const SharedLockKey&)
    {
        ++creations;
        return uint64_t(0);
    };
    EXPECT_EQ(0u, cache.Get(SharedLockKey{1}, refuse));
    // The zero value fails the shared-side check, so this call takes the exclusive lock, finds the
    // key there and returns its value without calling the creator.
    EXPECT_EQ(0u, cache.Get(SharedLockKey{1}, refuse));
    EXPECT_EQ(1, creations);
}

TEST_F(StateCacheTest, DestroyingTheStateCacheFreesEveryStateObjectOnce)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemGfxDevice);
    ASSERT_NE(nullptr, allocator);
    // Taken before the cache exists and compared after its scope closes. No end of frame runs in
    // between, so an allocation still waiting for one would fail the last check.
    const uint32_t before = allocator->GetAllocationCount();
    {
        GfxDeviceStateCache cache;
        for (uint8_t i = 0; i < 20; ++i)
        {
            BlendStateDesc blend = BlendStateDesc::Default();
            blend.targets[0].writeMask = i;
            cache.CreateBlendState(blend);
            DepthStateDesc depth = DepthStateDesc::Default();
            // Twenty rounds give only nine different values, 0 to 8, so later rounds must reuse
            // depth objects.
            depth.depthFunc = int8_t(i % 9);
            cache.CreateDepthState(depth);
            StencilStateDesc stencil = StencilStateDesc::Default();
            stencil.readMask = i;
            cache.CreateStencilState(stencil);
            RasterStateDesc raster = RasterStateDesc::Default();
            raster.depthBias = i;
            cache.CreateRasterState(raster);
        }
        EXPECT_EQ(20u, cache.GetBlendStateCount());
        EXPECT_EQ(9u, cache.GetDepthStateCount());
        // The objects alone make 20 + 9 + 20 + 20 = 69; the strict comparison expects further
        // allocations beside them.
        EXPECT_GT(allocator->GetAllocationCount(), before + 20 + 9 + 20 + 20);
        // Freeing early leaves empty caches that make objects again.
        cache.FreeAllStateObjects();
        EXPECT_EQ(0u, cache.GetRasterStateCount());
        EXPECT_NE(nullptr, cache.CreateRasterState(RasterStateDesc::Default()));
    }
    EXPECT_EQ(before, allocator->GetAllocationCount());
}
} // namespace
