/*
 * Checks the two-way table between file-and-identifier pairs and instance IDs. IDs are even, grow
 * from 2 and are not given out again after a removal. A preallocated range covers one file by
 * arithmetic instead of by entries, and other files continue above it. The last tests cover the
 * upper limit: a range that does not fit is refused, while running out of single IDs ends the
 * process. Each test builds its own Remapper, so the expected numbers do not depend on test order.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>

#include "Runtime/Serialize/Remapper.h"
#include "Tests/Support/LogCapture.h"

namespace
{
TEST(RemapperTest, HandsOutStableEvenIDsFromTwo)
{
    Remapper remapper;
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID({0, 5}));
    EXPECT_EQ(4, remapper.GetOrCreateInstanceID({0, 6}));
    EXPECT_EQ(6, remapper.GetOrCreateInstanceID({1, 5}));
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID({0, 5}));
    // A negative file index names no file: the result is 0 and no entry is made. With the repeated
    // request above, that leaves three entries after five calls.
    EXPECT_EQ(0, remapper.GetOrCreateInstanceID({-1, 5}));
    EXPECT_EQ(3u, remapper.Size());

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(6, identifier));
    EXPECT_EQ((SerializedObjectIdentifier{1, 5}), identifier);
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(8, identifier));
    // A failed lookup also resets the output, so the {1, 5} from the lookup before does not remain
    // in it.
    EXPECT_EQ((SerializedObjectIdentifier{-1, 0}), identifier);
}

TEST(RemapperTest, RemovedPairGetsANewHigherID)
{
    Remapper remapper;
    const InstanceID first = remapper.GetOrCreateInstanceID({0, 1});
    remapper.Remove(first);
    // Removing an ID that was never handed out is accepted and changes nothing.
    remapper.Remove(12345);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(first, identifier));
    // A new ID, so whoever still holds the old one cannot reach a later object through it.
    EXPECT_GT(remapper.GetOrCreateInstanceID({0, 1}), first);
}

// Removals one by one and by file, past the point where removed entries are swept out: every ID left
// still names its identifier and every removed one names none.
TEST(RemapperTest, ManyRemovalsKeepTheRestMappedBothWays)
{
    Remapper remapper;
    std::map<InstanceID, SerializedObjectIdentifier> live;
    for (int64_t local = 1; local <= 300; ++local)
    {
        // The remainder spreads 300 identifiers over files 0, 1 and 2, 100 in each.
        const SerializedObjectIdentifier identifier{static_cast<int32_t>(local % 3), local};
        live[remapper.GetOrCreateInstanceID(identifier)] = identifier;
    }
    std::set<InstanceID> removed;
    for (auto it = live.begin(); it != live.end();)
    {
        // Leaves file 0 alone and keeps every fifth identifier of the other two files. Of their
        // 200 entries 160 are removed and 40 stay.
        if (it->second.serializedFileIndex != 0 && it->second.localIdentifierInFile % 5 != 0)
        {
            remapper.Remove(it->first);
            removed.insert(it->first);
            // erase returns the next valid iterator, so the ID has to be used before this line.
            it = live.erase(it);
        }
        else
            ++it;
    }
    dynamic_array<InstanceID> fileRemoved(kMemTempAlloc);
    remapper.RemoveFile(0, fileRemoved);
    // All of file 0 is still there because the loop above skipped it. Its removal leaves 40
    // entries, and the one added below makes 41.
    EXPECT_EQ(100u, fileRemoved.size());
    for (InstanceID id : fileRemoved)
    {
        removed.insert(id);
        live.erase(id);
    }
    // Added after the removals: if it took over a removed ID, the last loop would find that ID
    // still mapped.
    const InstanceID added = remapper.GetOrCreateInstanceID({7, 1});
    live[added] = SerializedObjectIdentifier{7, 1};

    EXPECT_EQ(live.size(), remapper.Size());
    SerializedObjectIdentifier identifier;
    for (const auto& entry : live)
    {
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(entry.first, identifier)) << entry.first;
        EXPECT_EQ(entry.second, identifier);
        // Must find the existing entry. Creating a second one would return a different ID.
        EXPECT_EQ(entry.first, remapper.GetOrCreateInstanceID(entry.second));
    }
    for (InstanceID id : removed)
        EXPECT_FALSE(remapper.InstanceIDToIdentifier(id, identifier)) << id;
}

TEST(RemapperTest, RemoveFileReturnsItsIDsInLocalIdentifierOrderAndKeepsOthers)
{
    Remapper remapper;
    // Created out of order: c, a and b get 2, 6 and 8, but the removal returns 6, 8, 2, sorted by
    // the signed identifiers -7, 10 and 30.
    const InstanceID c = remapper.GetOrCreateInstanceID({3, 30});
    const InstanceID other = remapper.GetOrCreateInstanceID({4, 1});
    const InstanceID a = remapper.GetOrCreateInstanceID({3, -7});
    const InstanceID b = remapper.GetOrCreateInstanceID({3, 10});
    // Files 2 and 4 lie on either side of file 3, so a removal that reaches one file too far would
    // show.
    const InstanceID before = remapper.GetOrCreateInstanceID({2, 99});

    dynamic_array<InstanceID> removed(kMemTempAlloc);
    remapper.RemoveFile(3, removed);
    ASSERT_EQ(3u, removed.size());
    EXPECT_EQ(a, removed[0]);
    EXPECT_EQ(b, removed[1]);
    EXPECT_EQ(c, removed[2]);
    EXPECT_EQ(2u, remapper.Size());
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(a, identifier));
    EXPECT_TRUE(remapper.InstanceIDToIdentifier(other, identifier));
    EXPECT_TRUE(remapper.InstanceIDToIdentifier(before, identifier));
}

TEST(RemapperTest, PreallocatedRangeMapsByArithmeticWithoutEntries)
{
    Remapper remapper;
    InstanceID first = 0, last = 0;
    // Highest identifier 10 in file 3: the range begins at 2 and ends at 2 + 2*10 = 22. Identifier
    // 7 is therefore 2 + 2*7 = 16.
    ASSERT_TRUE(remapper.PreallocateRange(10, 3, first, last));
    EXPECT_EQ(2, first);
    EXPECT_EQ(22, last);
    EXPECT_EQ(16, remapper.GetOrCreateInstanceID({3, 7}));
    EXPECT_EQ(0u, remapper.Size());
    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(16, identifier));
    EXPECT_EQ((SerializedObjectIdentifier{3, 7}), identifier);
    // Beyond the range's highest identifier nothing is named.
    EXPECT_EQ(0, remapper.GetOrCreateInstanceID({3, 11}));
    // Other files still get table entries above the range.
    EXPECT_EQ(24, remapper.GetOrCreateInstanceID({1, 7}));

    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(16, identifier));
    // The cleared range's numbers are not used again: the pair now gets an ordinary entry above
    // 22.
    EXPECT_GE(remapper.GetOrCreateInstanceID({3, 7}), 24);
}

TEST(RemapperTest, RangeThatCannotFitIsRefusedWithoutReserving)
{
    Remapper remapper;
    InstanceID first = 0, last = 0;
    // Two values too large for 32-bit IDs and a negative one. Doubling INT64_MAX would overflow
    // even 64 bits, so the limit has to be tested before the multiplication.
    for (int64_t highest : {int64_t(0x40000000), INT64_MAX, int64_t(-1)})
    {
        EXPECT_FALSE(remapper.PreallocateRange(highest, 0, first, last)) << highest;
        // A refusal leaves the counter at 0, so every pass of the loop starts from the same state.
        EXPECT_EQ(0, remapper.GetHighestInstanceID());
    }
    // The largest identifier that fits: 2 + 2*0x3FFFFFFE = 0x7FFFFFFE. One more would give
    // 0x80000000, beyond a signed 32-bit ID.
    EXPECT_TRUE(remapper.PreallocateRange(0x3FFFFFFE, 0, first, last));
    EXPECT_EQ(0x7FFFFFFE, last);
}

// Sends log text to standard error, the stream a death test matches its pattern against.
bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

TEST(RemapperDeathTest, OverflowEndsTheProcess)
{
    // In this style the child process starts the test binary anew and runs just this test, which
    // avoids forking with other threads alive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Remapper remapper;
    // Sets the counter to the last even ID that fits, so the next request has to overflow.
    remapper.SetHighestInstanceIDForTests(0x7FFFFFFE);
    // The statement runs in the child process, so the log callback it installs does not stay
    // behind in the parent.
    EXPECT_DEATH(
        {
            SetConsoleLogCallback(&ConsoleToStandardError);
            remapper.GetOrCreateInstanceID({0, 1});
        },
        "highest instance ID in the Remapper has overflown");
}
} // namespace
