/*
 * These tests drive a hash cache that publishes a new table instead of rehashing in place, and the
 * declaration cache built on top of it. An old table is retired and goes away at the second end of
 * frame after that, so the tests step frames by hand to see when it and its values disappear. The
 * retired-table count is read from the cache type and not from an object, which is why the fixture
 * drains it before and after a test. Layouts, 64-bit words and 32-bit ids serve as keys.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/GfxDevice/utilities/VertexDeclarationCache.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Gives a distinct layout for each n below 65536: the low byte becomes channel 1's offset and the
// next byte channel 13's. For n = 258 channel 1 has stream 2 and offset 2, and channel 13 has
// offset 1.
VertexChannelsInfo MakeLayout(uint32_t n)
{
    // Channels not set below stay zero, so two layouts built from the same n have equal bytes and
    // count as one key.
    VertexChannelsInfo layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[1] = {static_cast<uint8_t>(n % 4), static_cast<uint8_t>(n & 0xFF), 1, 4};
    layout.channels[13] = {1, static_cast<uint8_t>(n >> 8), 2, 2};
    return layout;
}

void EndFrames(int count)
{
    for (int i = 0; i < count; ++i)
        TriggerEndOfFrameCallbacks();
}

class DoubleCacheTest : public testing::Test
{
protected:
    // Whatever earlier tests retired is gone before this one counts.
    void SetUp() override { EndFrames(2); }
    void TearDown() override { EndFrames(2); }
};

typedef GfxDoubleCache<VertexChannelsInfo, uintptr_t> LayoutCache;

TEST_F(DoubleCacheTest, SeventeenthKeyPublishesALargerCopyAndTheOldTableLivesOneMoreFrame)
{
    LayoutCache cache;
    int created = 0;
    auto creator = [&created](const VertexChannelsInfo& layout)
    {
        // Counts direct calls by the test as well as those made by the cache.
        ++created;
        // Layout 16 yields 17, so every key used here has its own value and a mixed-up entry would
        // show.
        return static_cast<uintptr_t>(layout.channels[1].offset + 1000 * layout.channels[13].offset + 1);
    };
    for (uint32_t i = 0; i < 16; ++i)
        cache.GetOrCreate(MakeLayout(i), creator);
    EXPECT_EQ(32u, cache.bucket_count());
    EXPECT_EQ(0u, LayoutCache::GetRetiredTableCount());

    // Sixteen entries fill half of the 32 buckets, so this insertion is the one that moves to 64.
    cache.GetOrCreate(MakeLayout(16), creator);
    EXPECT_EQ(64u, cache.bucket_count());
    EXPECT_EQ(17u, cache.size());
    EXPECT_EQ(1u, LayoutCache::GetRetiredTableCount());
    EndFrames(1); // a reader of this frame may still hold the old table
    EXPECT_EQ(1u, LayoutCache::GetRetiredTableCount());
    EndFrames(1);
    EXPECT_EQ(0u, LayoutCache::GetRetiredTableCount());

    // Every entry moved over, and known keys are not created again.
    for (uint32_t i = 0; i < 17; ++i)
    {
        uintptr_t value = 0;
        ASSERT_TRUE(cache.Find(MakeLayout(i), value));
        // Calling the creator for the expected value raises the counter too.
        EXPECT_EQ(creator(MakeLayout(i)), value);
        // A 7 here would mean that the cache had run the creator for a key it already holds.
        EXPECT_EQ(value, *cache.GetOrCreate(MakeLayout(i), [](const VertexChannelsInfo&) { return uintptr_t(7); }));
    }
    // 17 creations by the cache plus the 17 direct calls in the loop above.
    EXPECT_EQ(17 + 17, created);

    // The next copies come at the 33rd and the 65th key.
    for (uint32_t i = 17; i < 32; ++i)
        cache.GetOrCreate(MakeLayout(i), creator);
    EXPECT_EQ(64u, cache.bucket_count());
    cache.GetOrCreate(MakeLayout(32), creator);
    EXPECT_EQ(128u, cache.bucket_count());
}

TEST_F(DoubleCacheTest, InsertKeepsThePresentValueAndClearRetiresWithRelease)
{
    typedef GfxDoubleCache<uint64_t, uint64_t> WordCache;
    // Static, so that the lambda given to Clear can reach it without a capture; emptied first
    // because it survives a repeated run of the test.
    static std::vector<uint64_t> released;
    released.clear();
    WordCache cache;
    EXPECT_TRUE(cache.Insert(5, 50).second);
    // The refused insert returns the address of the value already there, so 51 is dropped.
    std::pair<const uint64_t*, bool> again = cache.Insert(5, 51);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(50u, *again.first);
    uint64_t value = 0;
    EXPECT_FALSE(cache.Find(6, value));

    cache.Clear([](const uint64_t& v) { released.push_back(v); });
    EXPECT_EQ(0u, cache.size());
    EXPECT_FALSE(cache.Find(5, value));
    EXPECT_TRUE(released.empty()); // values stay alive as long as the old table
    EndFrames(2);
    EXPECT_EQ(std::vector<uint64_t>{50}, released);
}

TEST_F(DoubleCacheTest, ThreadsAskingForOneNewKeyGetOneValueFromOneCreation)
{
    LayoutCache cache;
    constexpr int kThreads = 4;
    constexpr uint32_t kKeys = 200; // grows the table several times under the readers
    std::atomic<int> creations[kKeys] = {};
    std::atomic<int> ready{0};
    std::vector<std::vector<uintptr_t>> seen(kThreads, std::vector<uintptr_t>(kKeys));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // A start gate: no thread asks for a key before all four are running, so they
                // compete from the first key on.
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                {
                }
                // Every thread walks the keys in the same order to make them meet on the same new
                // key. The value is copied out at once, and no frame ends while the threads run,
                // so a table replaced meanwhile is still readable.
                for (uint32_t i = 0; i < kKeys; ++i)
                    seen[t][i] = *cache.GetOrCreate(MakeLayout(i),
                                                    [&creations, i](const VertexChannelsInfo&)
                                                    {
                                                        creations[i].fetch_add(1);
                                                        return static_cast<uintptr_t>(0x1000 + i);
                                                    });
            });
    // Each thread writes its own row of seen, and the rows are read after the joins, so they need
    // no lock.
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t i = 0; i < kKeys; ++i)
    {
        EXPECT_EQ(1, creations[i].load()) << i;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(0x1000u + i, seen[t][i]);
    }
}

// Counts the creations that reach the back end; destruction stays with the base class.
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    using VertexDeclarationCache::VertexDeclarationCache;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override
    {
        ++created;
        // Allocated under the label that the base class uses to delete declarations.
        return ZORVA_NEW(VertexDeclaration, kMemGfxDevice)(layout);
    }
    int created = 0;
};

TEST_F(DoubleCacheTest, DeclarationCacheUsesTheMapInModesZeroAndOneAndTheDoubleCacheAbove)
{
    for (int mode = 0; mode <= 5; ++mode)
    {
        CountingDeclarationCache cache(mode);
        EXPECT_EQ(mode >= 2, cache.UsesDoubleCache()) << mode;
        VertexDeclaration* first = cache.GetVertexDeclaration(MakeLayout(1));
        VertexDeclaration* second = cache.GetVertexDeclaration(MakeLayout(2));
        EXPECT_NE(first, second);
        // The layout is built anew, so this hit depends on its contents and not on its address.
        EXPECT_EQ(first, cache.GetVertexDeclaration(MakeLayout(1)));
        EXPECT_EQ(2, cache.created);
        // Streams named by the present channels: 0 and 1 for layout 1.
        EXPECT_TRUE(first->streamUsed[0]);
        EXPECT_TRUE(first->streamUsed[1]);
        EXPECT_FALSE(first->streamUsed[2]);
        cache.Clear();
        EXPECT_NE(nullptr, cache.GetVertexDeclaration(MakeLayout(1)));
        // Layouts 1 and 2 made two declarations; layout 1 after Clear makes the third.
        EXPECT_EQ(3, cache.created);
    }
}
} // namespace

typedef GfxDoubleCache<uint32_t, uintptr_t> IdCache;

TEST_F(DoubleCacheTest, AnErasedKeyIsGoneAndItsSlotIsUsedAgainInPlace)
{
    IdCache cache;
    for (uint32_t id = 1; id <= 10; ++id)
        cache.Insert(id, id * 10);
    // Kept to compare addresses: the same table after the insert below shows that no copy was
    // published.
    const IdCache::Table* table = cache.GetTable();
    uintptr_t value = 0;
    ASSERT_TRUE(cache.Erase(4, &value));
    EXPECT_EQ(40u, value);
    EXPECT_FALSE(cache.Erase(4));
    EXPECT_FALSE(cache.Find(4, value));
    EXPECT_EQ(9u, cache.size());
    // The keys probed past the deleted slot stay found, and a new key goes in without a new table.
    for (uint32_t id = 1; id <= 10; ++id)
        if (id != 4)
        {
            ASSERT_TRUE(cache.Find(id, value)) << id;
            EXPECT_EQ(id * 10, value);
        }
    EXPECT_TRUE(cache.Insert(4, 44).second);
    EXPECT_EQ(table, cache.GetTable());
    EXPECT_TRUE(cache.Find(4, value));
    EXPECT_EQ(44u, value);
}

TEST_F(DoubleCacheTest, DeletedSlotsCountTowardTheFillSoTheTableIsRebuiltInsteadOfGrowingInPlace)
{
    // Sixteen keys fill 32 buckets to half; erasing and inserting others keeps the occupied count at half, so
    // the next insert must publish a fresh table (without the deleted slots) rather than rehash in place.
    IdCache cache;
    for (uint32_t id = 1; id <= 16; ++id)
        cache.Insert(id, id);
    for (uint32_t id = 1; id <= 8; ++id)
        cache.Erase(id);
    const IdCache::Table* before = cache.GetTable();
    cache.Insert(100, 100);
    EXPECT_NE(before, cache.GetTable());
    // Eight live entries and the new key make nine, so the rebuilt table stays at 32 instead of
    // doubling to 64.
    EXPECT_EQ(32u, cache.bucket_count());
    EXPECT_EQ(9u, cache.size());
    uintptr_t value = 0;
    for (uint32_t id = 9; id <= 16; ++id)
        EXPECT_TRUE(cache.Find(id, value)) << id;
    // The old table stays readable for this frame's readers.
    EXPECT_EQ(1u, IdCache::GetRetiredTableCount());
}

TEST_F(DoubleCacheTest, ATableSparseAfterErasuresShrinksBeforeTheNextInsert)
{
    struct Case
    {
        uint32_t keys;
        uint32_t kept;
        size_t bucketsBefore;
        size_t bucketsAfter;
    };
    // Halved while a fifth of the halved count still exceeds the live entries, never below 32.
    const Case cases[] = {
        {100, 5, 256, 32},
        {100, 12, 256, 64},
        {100, 60, 256, 256},
        {40, 2, 128, 32},
    };
    for (const Case& c : cases)
    {
        IdCache cache;
        for (uint32_t id = 1; id <= c.keys; ++id)
            cache.Insert(id, id);
        // Doubling at the 17th, 33rd and 65th key takes 100 keys to 256 buckets and 40 keys to
        // 128.
        ASSERT_EQ(c.bucketsBefore, cache.bucket_count()) << c.keys;
        for (uint32_t id = c.kept + 1; id <= c.keys; ++id)
            cache.Erase(id);
        // The size is chosen from the live entries before this key is added. With 12 kept, 128 / 5
        // = 25.6 and 64 / 5 = 12.8 exceed 12 but 32 / 5 = 6.4 does not, so 256 ends at 64;
        // counting the new key as a 13th would stop at 128.
        cache.Insert(1000, 1000);
        EXPECT_EQ(c.bucketsAfter, cache.bucket_count()) << c.keys << " keeping " << c.kept;
        EXPECT_EQ(size_t(c.kept) + 1, cache.size());
        uintptr_t value = 0;
        for (uint32_t id = 1; id <= c.kept; ++id)
            EXPECT_TRUE(cache.Find(id, value)) << id;
        EndFrames(2);
    }
}
