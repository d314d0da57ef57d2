// Sorted hash arrays as tables: lazy sorting and its marks, the key hash that ignores order and duplicates,
// the difference walk, and removals by key (the last element moved into the hole, the index buffer on the stack
// up to 499 keys).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/SortedHashArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace
{
namespace sortedhasharraytest
{
// A record whose payload takes no part in ordering.
struct Record
{
    // The key alone decides order, equality and the array's hash.
    Hash128 key;
    uint32_t payload;
    uint32_t pad[3];
};

Hash128 Key(uint64_t first, uint64_t second = 0)
{
    return Hash128::FromHalves(first, second);
}

Record MakeRecord(uint64_t first, uint64_t second, uint32_t payload)
{
    return Record{Key(first, second), payload, {0, 0, 0}};
}

// Sorts a copy of the first key halves, so tests can compare contents without depending on where a
// removal left the elements.
std::vector<uint64_t> FirstWords(SortedHashArray<Record>& array)
{
    std::vector<uint64_t> words;
    for (const Record& r : array)
        words.push_back(r.key.GetHalf(0));
    std::sort(words.begin(), words.end());
    return words;
}

// Peak temporary bytes of the work on a thread whose temporary allocator starts unused.
template <class F> size_t PeakTempBytesOnFreshThread(F work)
{
    size_t peak = 0;
    std::thread worker(
        [&]
        {
            // Gives the worker a temporary allocator of its own, so its peak starts at zero and
            // counts only this work. The peak has to be read before ThreadCleanup takes the
            // allocator away.
            GetMemoryManager().ThreadInitialize(64 * 1024);
            work();
            peak = GetMemoryManager().GetCurrentThreadStackAllocator()->GetPeakUsedBytes();
            GetMemoryManager().ThreadCleanup();
        });
    worker.join();
    return peak;
}
} // namespace sortedhasharraytest

using namespace sortedhasharraytest;

TEST(SortedHashArray, AnEmptyArraySortsOnlyItsMarkHashesAsZeroAndFindsNothing)
{
    // A new array starts with both marks clear: it counts as sorted and its hash as current.
    SortedHashArray<Record> array;
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_FALSE(array.IsHashStale());
    // Sets the sort mark even though there was nothing to remove.
    array.Clear();
    EXPECT_TRUE(array.NeedsSort());
    array.Sort();
    EXPECT_FALSE(array.NeedsSort());
    // Sorting clears only the sort mark; the hash stays stale until GetHash computes it.
    EXPECT_TRUE(array.IsHashStale());
    EXPECT_EQ(Hash128(), array.GetHash());
    EXPECT_FALSE(array.IsHashStale());
    EXPECT_EQ(array.end(), array.Find(Key(1)));
    EXPECT_EQ(0u, array.size());
}

TEST(SortedHashArray, SortOrdersByTheFirstWordThenTheSecondAndKeepsOneElementPerKey)
{
    SortedHashArray<Record> array;
    array.Add(MakeRecord(2, 1, 10));
    array.Add(MakeRecord(1, 9, 11));
    array.Add(MakeRecord(2, 0, 12));
    // Repeats the key (1, 9) with another payload, so five additions leave four elements. Which of
    // the two payloads survives is not checked.
    array.Add(MakeRecord(1, 9, 13));
    // The payload is no part of the key: words above 2^63 order as unsigned.
    array.Add(MakeRecord(0x8000000000000000ull, 0, 14));
    array.Sort();
    ASSERT_EQ(4u, array.size());
    // A signed comparison would put the last key first, as its top bit is set.
    const std::pair<uint64_t, uint64_t> expected[] = {{1, 9}, {2, 0}, {2, 1}, {0x8000000000000000ull, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].first, array[i].key.GetHalf(0)) << i;
        EXPECT_EQ(expected[i].second, array[i].key.GetHalf(1)) << i;
    }
    const Record* found = array.Find(Key(2, 1));
    ASSERT_NE(array.end(), found);
    // The element was added first and now stands third, so the payload has moved along with its
    // key.
    EXPECT_EQ(10u, found->payload);
    EXPECT_EQ(array.end(), array.Find(Key(2, 2)));
}

TEST(SortedHashArray, TheKeyHashDependsOnlyOnTheSetOfKeys)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> a, b;
        bool equal;
    };
    // The first case holds the same set in another order with 1 repeated; sorting and dropping
    // duplicates turns both sides into 1, 2, 3 before hashing.
    const Case cases[] = {
        {"other order, a duplicate", {1, 2, 3}, {3, 1, 2, 1}, true},
        {"one key more", {1, 2, 3}, {1, 2, 3, 4}, false},
        {"another key", {1, 2, 3}, {1, 2, 5}, false},
        {"one key against none", {7}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SortedHashArray<Record> a, b;
        for (uint64_t k : c.a)
            a.Add(MakeRecord(k, k * 3, 1));
        // The payload is 2 here and 1 on the other side, so equal hashes also show that payloads
        // are not hashed.
        for (uint64_t k : c.b)
            b.Add(MakeRecord(k, k * 3, 2));
        // Neither array was sorted by hand: GetHash does it when the mark is set.
        EXPECT_EQ(c.equal, a.GetHash() == b.GetHash());
        SortedHashArrayChanges<Record, Record> changes;
        // What the lists held before stays: equal hashes end the walk without touching them.
        changes.added.push_back(MakeRecord(99, 0, 0));
        changes.removed.push_back(MakeRecord(98, 0, 0));
        const size_t count = Difference(a, b, changes);
        if (c.equal)
        {
            EXPECT_EQ(0u, count);
            EXPECT_EQ(1u, changes.added.size());
            EXPECT_EQ(1u, changes.removed.size());
        }
        else
            EXPECT_GT(count, 0u);
    }
    // The hash chains each key in order from (0, 0).
    SortedHashArray<Record> one;
    one.Add(MakeRecord(5, 6, 0));
    Hash128 expected;
    const Hash128 key = Key(5, 6);
    SpookyHash128(key.bytes, 16, expected);
    EXPECT_EQ(expected, one.GetHash());
}

TEST(SortedHashArray, DifferenceListsWhatEachSideLacksInKeyOrder)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> older, newer;
        std::vector<uint64_t> added, removed;
    };
    // In the interleaved case both sides are walked in step: 1 is only in older and counts as
    // removed, 2 matches, 3 is added, 4 removed, 5 added, 6 matches, 9 is removed, and the tail
    // 10, 11 is added. The other cases run one side out early, so the rest of the other side must
    // still be listed.
    const Case cases[] = {
        {"empty older", {}, {3, 1, 2}, {1, 2, 3}, {}},
        {"empty newer", {3, 1, 2}, {}, {}, {1, 2, 3}},
        {"interleaved", {1, 2, 4, 6, 9}, {2, 3, 5, 6, 10, 11}, {3, 5, 10, 11}, {1, 4, 9}},
        {"older runs past newer", {1, 5, 6, 7}, {1, 2}, {2}, {5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SortedHashArray<Record> older;
        // The newer side holds keys alone: the two sides' element types differ.
        SortedHashArray<Hash128> newer;
        for (uint64_t k : c.older)
            older.Add(MakeRecord(k, 0, uint32_t(k)));
        for (uint64_t k : c.newer)
            newer.Add(Key(k));
        SortedHashArrayChanges<Record, Hash128> changes;
        // The result counts both lists together, 4 + 3 = 7 for the interleaved case.
        EXPECT_EQ(c.added.size() + c.removed.size(), Difference(older, newer, changes));
        std::vector<uint64_t> added, removed;
        for (const Hash128& h : changes.added)
            added.push_back(h.GetHalf(0));
        for (const Record& r : changes.removed)
        {
            removed.push_back(r.key.GetHalf(0));
            // Removed entries are whole elements of the older side, payload included, while added
            // ones have the newer side's type.
            EXPECT_EQ(uint32_t(r.key.GetHalf(0)), r.payload);
        }
        EXPECT_EQ(c.added, added);
        EXPECT_EQ(c.removed, removed);
    }
}

TEST(SortedHashArray, RemoveMovesTheLastElementIntoTheHoleAndMarksOnlyARealRemoval)
{
    SortedHashArray<Record> only;
    only.Add(MakeRecord(4, 0, 1));
    // Called for its side effect: it sorts and hashes, which clears both marks, so a mark seen
    // later comes from Remove.
    only.GetHash();
    ASSERT_FALSE(only.NeedsSort());
    ASSERT_FALSE(only.IsHashStale());
    // A miss returns end() and leaves the marks alone, so it costs no new sort or hash.
    EXPECT_EQ(only.end(), only.Remove(Key(5)));
    EXPECT_FALSE(only.NeedsSort());
    EXPECT_FALSE(only.IsHashStale());
    EXPECT_EQ(1u, only.size());
    // With the only element gone the hole is at the start, where begin() and end() now meet.
    EXPECT_EQ(only.begin(), only.Remove(Key(4)));
    EXPECT_EQ(0u, only.size());
    EXPECT_TRUE(only.NeedsSort());
    EXPECT_TRUE(only.IsHashStale());
    EXPECT_EQ(Hash128(), only.GetHash());

    SortedHashArray<Record> three;
    for (uint64_t k : {1, 2, 3})
        three.Add(MakeRecord(k, 0, uint32_t(k)));
    // Key 1 sits in slot 0, and the last element, 3, is moved there, leaving 3, 2. The returned
    // pointer names the filled slot, so a caller walking the array has to look at that slot again
    // before moving on.
    Record* hole = three.Remove(Key(1));
    ASSERT_EQ(three.begin(), hole);
    EXPECT_EQ(3u, hole->payload);
    EXPECT_EQ((std::vector<uint64_t>{2, 3}), FirstWords(three));
}

TEST(SortedHashArray, RemoveKeysLeavesExactlyTheUnlistedElements)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> keys, removed;
    };
    // Listed elements at the end are the hard part, because holes are filled from there. With 6, 2
    // and 4 listed, filling the hole of 2 with 6 would keep an element that has to go. The lists
    // are unsorted on purpose, since callers may pass keys in any order.
    const Case cases[] = {
        {"the last among others", {1, 2, 3, 4, 5, 6}, {6, 2, 4}},
        {"the last two and the first", {1, 2, 3, 4, 5}, {5, 1, 4}},
        {"every element", {1, 2, 3}, {3, 1, 2}},
        // A key listed twice removes its element once, not also the element moved into its place.
        {"a key listed twice", {1, 2, 3, 4}, {2, 2, 4}},
        {"absent keys beside present ones", {1, 2, 3}, {9, 3, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SortedHashArray<Record> array;
        for (uint64_t k : c.keys)
            array.Add(MakeRecord(k, 0, uint32_t(k)));
        std::vector<Hash128> keys;
        for (uint64_t k : c.removed)
            keys.push_back(Key(k));
        array.RemoveKeys(keys.data(), keys.size());
        std::set<uint64_t> listed(c.removed.begin(), c.removed.end());
        // The keys in the table ascend, so what is left is already in the order that FirstWords
        // returns.
        std::vector<uint64_t> expected;
        for (uint64_t k : c.keys)
            if (listed.count(k) == 0)
                expected.push_back(k);
        EXPECT_EQ(expected, FirstWords(array));
        // A payload that no longer matches its key would mean an element was moved only in part.
        for (const Record& r : array)
            EXPECT_EQ(uint32_t(r.key.GetHalf(0)), r.payload);
    }
    // Nothing found changes nothing, marks included.
    SortedHashArray<Record> array;
    array.Add(MakeRecord(1, 0, 1));
    // Clears both marks, so that a needless change by RemoveKeys would show.
    array.GetHash();
    const Hash128 absent = Key(2);
    array.RemoveKeys(&absent, 1);
    EXPECT_FALSE(array.NeedsSort());
    EXPECT_FALSE(array.IsHashStale());
}

TEST(SortedHashArray, RemoveKeysTakesTemporaryMemoryOnlyPast499Keys)
{
    // The two counts lie on either side of the limit: 499 keys still fit the index buffer on the
    // stack, 500 do not.
    for (size_t count : {size_t(499), size_t(500)})
    {
        SCOPED_TRACE(count);
        size_t left = 0;
        const size_t peak = PeakTempBytesOnFreshThread(
            [&]
            {
                // The array takes its storage under kMemDefault and the keys come from the
                // ordinary heap, so the peak reflects the temporary memory of the removal.
                SortedHashArray<Record> array(kMemDefault);
                std::vector<Hash128> keys;
                for (size_t i = 0; i < 2 * count; ++i)
                    array.Add(MakeRecord(i, 1, uint32_t(i)));
                // Lists the even first halves, which is every second element: of 998 elements 499
                // are removed and 499 stay.
                for (size_t i = 0; i < count; ++i)
                    keys.push_back(Key(2 * i, 1));
                array.RemoveKeys(keys.data(), keys.size());
                left = array.size();
            });
        EXPECT_EQ(count, left);
        // Past the limit the buffer holds one 32-bit index per key, at least 500 * 4 = 2000 bytes.
        // It is a lower bound because the allocator may add its own overhead.
        if (count == 499)
            EXPECT_EQ(0u, peak);
        else
            EXPECT_GE(peak, 500 * sizeof(uint32_t));
    }
}
} // namespace
