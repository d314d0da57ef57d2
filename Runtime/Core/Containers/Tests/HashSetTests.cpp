/*
 * Checks the hash functions, hash_map and hash_set through their public calls: bucket counts,
 * reuse of erased buckets, reserve, copying and lookup. The table sizes expected here follow from
 * a load limit of two thirds of the buckets, rounded down, and from free_count, which tells how
 * many unused buckets may still be taken before the table must purge or grow. Two tests run the
 * same operations on a std::map and compare the results, with fixed random seeds so that a failure
 * repeats.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <xxhash.h>

namespace
{
TEST(HashFunctions, IntegersMixAndStringsUseTheEngineSeed)
{
    EXPECT_NE(core::HashInteger32(1), core::HashInteger32(2));
    // The six-step integer mix, computed step by step.
    uint32_t a = 12345;
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    EXPECT_EQ(a, core::hash<int>()(12345));
    // The expected value comes from the xxHash library itself, so a changed seed or a hash that
    // includes the terminating NUL would show here.
    EXPECT_EQ(XXH32("key", 3, 0x8F37154B), core::hash<core::string>()(core::string("key")));
}

// 64 buckets allow 42 entries, so 41 remain free after the first insert and none after keys 0 to
// 41. The 43rd entry doubles the table to 128 buckets with a limit of 85, which leaves 85 - 43 =
// 42 free.
TEST(HashMap, FirstInsertTakes64BucketsAndTheLoadLimitDoublesThem)
{
    core::hash_map<int, int> map;
    EXPECT_EQ(1u, map.bucket_count());
    // A lookup must already work in the one-bucket state, before anything has been inserted.
    EXPECT_EQ(map.end(), map.find(7));
    map[0] = 1;
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(41u, map.free_count());
    for (int i = 1; i < 42; ++i)
        map[i] = i;
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(0u, map.free_count());
    map[42] = 42;
    EXPECT_EQ(128u, map.bucket_count());
    EXPECT_EQ(85u - 43u, map.free_count());
    // Key 0 holds 1 and not its own number, so the check starts at key 1.
    for (int i = 1; i < 43; ++i)
        EXPECT_EQ(i, map.find(i)->second);
}

TEST(HashMap, ErasedBucketsAreReusedAndPurgedWithoutGrowing)
{
    core::hash_map<int, int> map;
    map.insert(1, 10);
    uint32_t free = map.free_count();
    map.erase(1);
    EXPECT_EQ(0u, map.size());
    // Erasing does not give the bucket back to free_count; it stays marked as deleted, and the
    // next insert of the key takes it without using up a free one.
    EXPECT_EQ(free, map.free_count());
    map.insert(1, 11);
    EXPECT_EQ(free, map.free_count());
    EXPECT_EQ(11, map.find(1)->second);
    // insert leaves the value of an existing key alone and reports false, unlike assignment
    // through operator[].
    EXPECT_FALSE(map.insert(1, 12).second);
    EXPECT_EQ(11, map[1]);

    // Each round uses a new key, but at most two entries are alive at once. The deleted buckets
    // would use up the limit of 42 many times over, so the table has to purge them to stay at 64.
    for (int round = 0; round < 1000; ++round)
    {
        map.insert(round + 100, round);
        map.erase(round + 100);
    }
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(1u, map.size());
}

// A batch announced with reserve grows the table once, to the size the load limit needs, and never again
// while the batch goes in; a reserve the table already has room for changes nothing.
TEST(HashMap, ReserveGrowsOnceForABatch)
{
    core::hash_map<int, int> map;
    map.insert(-1, -1);
    // 1024 buckets hold too few entries for 1001, so the table goes to 2048, whose limit is 1365.
    // The key inserted beforehand must survive that move.
    map.reserve(1 + 1000);
    const size_t buckets = map.bucket_count();
    EXPECT_EQ(2048u, buckets); // the load limit of 1024 buckets is 682
    for (int i = 0; i < 1000; ++i)
        map.insert(i, i * 3);
    EXPECT_EQ(buckets, map.bucket_count());
    EXPECT_EQ(1001u, map.size());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(i * 3, map.find(i)->second);
    EXPECT_EQ(-1, map.find(-1)->second);
    map.reserve(500);
    EXPECT_EQ(buckets, map.bucket_count());

    core::hash_set<int> empty;
    // Even a small reserve on an empty table takes the 64 buckets of a first insert.
    empty.reserve(10);
    EXPECT_EQ(64u, empty.bucket_count());
    EXPECT_EQ(0u, empty.size());
}

TEST(HashMap, BehavesLikeAStandardMapUnderRandomOperations)
{
    std::mt19937 random(1234);
    core::hash_map<core::string, int> map(kMemTexture);
    std::map<std::string, int> reference;
    for (int i = 0; i < 20000; ++i)
    {
        // With only 3000 possible keys for 20000 operations, keys come back often, so overwrites,
        // erases of present keys and inserts after an erase all get exercised.
        std::string key = "key" + std::to_string(random() % 3000);
        switch (random() % 3)
        {
        case 0:
            map[core::string(key.c_str())] = i;
            reference[key] = i;
            break;
        case 1:
            EXPECT_EQ(reference.erase(key), map.erase(core::string(key.c_str())));
            break;
        default:
        {
            auto found = map.find(core::string(key.c_str()));
            auto expected = reference.find(key);
            // This has to be an ASSERT: if only one side had the key, the code below could
            // dereference an end iterator.
            ASSERT_EQ(expected == reference.end(), found == map.end());
            if (found != map.end())
            {
                EXPECT_EQ(expected->second, found->second);
            }
        }
        }
    }
    EXPECT_EQ(reference.size(), map.size());
    size_t visited = 0;
    for (const auto& entry : map)
    {
        // operator[] would add a key that the reference lacks, and the count compared after the
        // loop would then differ as well.
        EXPECT_EQ(reference[entry.first.c_str()], entry.second);
        ++visited;
    }
    EXPECT_EQ(reference.size(), visited);
}

// Few distinct hashes make long probe chains, so a purge has to move and swap entries along them.
struct FewHashes
{
    // The test keys are not negative, so there are five hashes, and the 300 consecutive keys of a
    // round share them 60 to each.
    uint32_t operator()(int key) const { return static_cast<uint32_t>(key % 5) * 0x9E3779B1u; }
};

// A table refilled after erases purges its deleted buckets within the same array: every entry stays
// findable with its value, including survivors that have to move. Each round keeps one in keepOneIn of
// its keys: few survivors or many take different ways through the purge.
template <class Hasher> void CheckPurgesKeepTheArray(unsigned keepOneIn)
{
    std::mt19937 random(77);
    core::hash_map<int, core::string, Hasher> map;
    std::map<int, std::string> reference;
    const void* array = nullptr;
    for (int round = 0; round < 40; ++round)
    {
        // Deleted buckets of the previous round still count as taken here, so making room for 300
        // more entries is what calls for a purge.
        map.reserve(map.size() + 300);
        // The address is taken in round 1 because that is the first reserve with survivors in the
        // table, which may still grow it. Later rounds need about the same room and must keep this
        // array.
        if (round == 1)
            array = map.end().bucket();
        for (int j = 0; j < 300; ++j)
        {
            const int key = round * 1000 + j;
            const std::string value = "value " + std::to_string(key) + " long enough for the heap";
            map.insert(key, core::string(value.c_str()));
            reference[key] = value;
        }
        for (auto it = reference.begin(); it != reference.end();)
        {
            // Survivors of earlier rounds are erased here too, so each one lives through a single
            // refill and the table does not fill up over the 40 rounds. Of 300 keys about 5 stay
            // with keepOneIn 60, and about 150 with 2.
            if (it->first / 1000 == round && random() % keepOneIn == 0)
            {
                ++it;
                continue;
            }
            // The map goes first, because erasing from the reference invalidates the iterator that
            // supplies the key.
            ASSERT_EQ(1u, map.erase(it->first));
            it = reference.erase(it);
        }
        if (round >= 1)
        {
            ASSERT_EQ(array, map.end().bucket()) << "round " << round;
        }
        ASSERT_EQ(reference.size(), map.size());
        for (const auto& entry : reference)
        {
            auto found = map.find(entry.first);
            ASSERT_NE(map.end(), found) << entry.first;
            EXPECT_STREQ(entry.second.c_str(), found->second.c_str());
        }
        // Walking the table also catches a duplicate or leftover entry that lookups by key would
        // not reveal.
        size_t visited = 0;
        for (auto it = map.begin(); it != map.end(); ++it)
            ++visited;
        EXPECT_EQ(reference.size(), visited);
    }
}

TEST(HashMap, PurgingDeletedBucketsKeepsTheArrayAndEveryEntry)
{
    for (unsigned keepOneIn : {60u, 2u})
    {
        // Adds keepOneIn to failure messages, since the helper's own lines are the same for both
        // values.
        SCOPED_TRACE(keepOneIn);
        CheckPurgesKeepTheArray<core::hash<int>>(keepOneIn);
        CheckPurgesKeepTheArray<FewHashes>(keepOneIn);
    }
}

TEST(HashMap, CopiesAreSizedFromTheirContentsAndKeepTheLabel)
{
    core::hash_map<int, core::string> map(kMemTexture);
    typedef core::hash_map<int, core::string> Map;
    EXPECT_EQ(1u, Map(map).bucket_count());
    for (int i = 0; i < 10; ++i)
        map.insert(i, core::string("a value long enough for the heap"));
    Map copy(map);
    // The source has 64 buckets, but ten entries fit in 16, whose limit is 10.
    EXPECT_EQ(16u, copy.bucket_count());
    EXPECT_EQ(kMemTexture, copy.get_memory_label());
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ("a value long enough for the heap", copy.find(i)->second.c_str());

    // Measured while the copy still holds its table and strings, so clear_dealloc has to bring the
    // figure down.
    size_t used = GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes();
    copy.clear_dealloc();
    EXPECT_LT(GetMemoryManager().GetAllocator(kMemTexture)->GetUsedBytes(), used);
    EXPECT_EQ(0u, copy.size());
    EXPECT_EQ(copy.end(), copy.find(3));
}

TEST(HashSet, InsertFindErase)
{
    core::hash_set<const void*> set;
    int values[3];
    for (int& v : values)
        EXPECT_TRUE(set.insert(&v).second);
    // Pointers are compared by address, so the same address a second time is a duplicate.
    EXPECT_FALSE(set.insert(&values[1]).second);
    EXPECT_TRUE(set.contains(&values[2]));
    EXPECT_EQ(1u, set.erase(&values[2]));
    EXPECT_FALSE(set.contains(&values[2]));
    EXPECT_EQ(2u, set.size());
}
} // namespace
