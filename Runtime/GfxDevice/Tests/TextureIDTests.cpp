/*
 * Tests the process-wide texture ID allocator, alone and from several threads, and the paged map
 * from IDs to resources. The allocator's state outlives each test, so the exact numbers in the
 * first test hold only while it runs before the other creators.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(TextureIDTest, FreedIDsWaitBeforeReuse)
{
    // No other test of this program creates IDs before this one.
    const TextureID first = CreateTextureID();
    EXPECT_EQ(11u, first);
    FreeTextureID(first);
    FreeTextureID(0);
    // 11 is free again but still held back, so a new number is given.
    EXPECT_EQ(12u, CreateTextureID());

    // 1025 frees later the oldest freed ID comes back.
    std::vector<TextureID> ids;
    // All are created before one is freed, giving 13 to 1037. Freeing them puts 1025 frees behind
    // ID 11, one more than the delay of 1024.
    for (int i = 0; i < 1025; ++i)
        ids.push_back(CreateTextureID());
    for (TextureID id : ids)
        FreeTextureID(id);
    EXPECT_EQ(11u, CreateTextureID());
}

TEST(TextureIDTest, ConcurrentCreatorsNeverShareAnID)
{
    constexpr int kThreads = 4, kIterations = 100000;
    constexpr size_t kRange = 1u << 20;
    std::unique_ptr<std::atomic<uint8_t>[]> held(new std::atomic<uint8_t>[kRange]());
    std::atomic<int> clashes{0}, outOfRange{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kIterations; ++i)
                {
                    TextureID id = CreateTextureID();
                    // Keeps an unexpected ID from indexing past the end of the array.
                    if (id >= kRange)
                    {
                        ++outOfRange;
                        continue;
                    }
                    // The old mark is 1 if another thread holds this ID right now.
                    if (held[id].exchange(1) != 0)
                        ++clashes;
                    // The mark must go before the ID does: once freed, the ID may belong to
                    // another thread, whose mark this would wipe.
                    held[id].store(0);
                    FreeTextureID(id);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, clashes.load());
    EXPECT_EQ(0, outOfRange.load());
}

TEST(TextureIDTest, MapPagesAndRange)
{
    GfxResourceIDMap map;
    int a = 0, b = 0;
    map.SetResource(5, &a);
    // A page covers 1024 IDs, so 1029 is slot 5 of page 1, and must not collide with ID 5 in page
    // 0.
    map.SetResource(1029, &b);
    EXPECT_TRUE(map.HasPage(0));
    EXPECT_TRUE(map.HasPage(1));
    EXPECT_FALSE(map.HasPage(2));
    EXPECT_EQ(&a, map.GetResource(5));
    EXPECT_EQ(&b, map.GetResource(1029));
    EXPECT_EQ(nullptr, map.GetResource(6));
    EXPECT_EQ(nullptr, map.GetResource(5000));
    // 5000 / 1024 is 4, the page the lookup above would have needed.
    EXPECT_FALSE(map.HasPage(4)) << "lookups create no pages";

    // The highest valid ID, 1023 * 1024 + 1023, sits in the last slot of the last page.
    map.SetResource(0xFFFFF, &a);
    ASSERT_TRUE(map.HasPage(1023));
    EXPECT_EQ(&a, map.GetOrCreatePage(1023)[1023]);

    LogCapture log;
    map.SetResource(0x100000, &b);
    EXPECT_EQ(nullptr, map.GetResource(0x100000));
    std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Resource ID out of range in SetResource: 1048576 (max is 1048575)", entries[0].message);
    EXPECT_EQ("Resource ID out of range in GetResource: 1048576 (max is 1048575)", entries[1].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_NE(std::string::npos, entries[0].file.find("Runtime/GfxDevice/GfxResourceIDMap"));

    // Clearing drops the pages themselves, not just their entries.
    map.Clear();
    EXPECT_FALSE(map.HasPage(0));
    EXPECT_EQ(nullptr, map.GetResource(5));
}
} // namespace
