/*
 * Checks that the cache builds one tree per class and flags, hands out shared data, and keeps
 * lookups working while its table is replaced. A cleared or outgrown table is retired and dropped
 * only after two end-of-frame callbacks, so the tests count retired tables as well as entries. The
 * cache is global state; the fixture therefore empties it before each test.
 */
#include <atomic>
#include <thread>

#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
class TypeTreeCacheTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The order matters: Clear retires the table of the previous test, and the two callbacks
        // then drop it. Each test so starts with no trees and no retired tables.
        TypeTreeCache::Clear();
        TriggerEndOfFrameCallbacks();
        TriggerEndOfFrameCallbacks();
    }
};

TEST_F(TypeTreeCacheTest, TreesAreBuiltOncePerFlagsAndShared)
{
    TestRecord* record = CreateObjectFromCode<TestRecord>();
    TypeTree first;
    TypeTree second;
    TypeTree other;
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 0, first));
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 0, second));
    EXPECT_EQ(&first.GetData(), &second.GetData());
    EXPECT_EQ(1u, TypeTreeCache::GetTreeCount());
    // The flags are part of the key, since a pass with other flags can present other members. The
    // same object thus gets a second tree with data of its own.
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, TransferCompareWithFile, other));
    EXPECT_NE(&first.GetData(), &other.GetData());
    EXPECT_EQ(2u, TypeTreeCache::GetTreeCount());
    EXPECT_FALSE(TypeTreeFindByPath(first.Root(), "m_Scale").IsNull());

    TypeTree none;
    EXPECT_FALSE(TypeTreeCache::GetTypeTree(nullptr, 0, none));
    // After a failed lookup the output tree may still hold the single root node it was created
    // with.
    EXPECT_TRUE(none.IsEmpty() || none.GetNodeCount() <= 1);
    DeleteObjectAndUnregister(record);
}

TEST_F(TypeTreeCacheTest, TreesOutliveAClearAndTheirTableOutlivesAFrame)
{
    TestRecord* record = CreateObjectFromCode<TestRecord>();
    TypeTree kept;
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 0, kept));
    // Taken before the clear, to show later that the tree held by the caller did not change. The
    // caller's tree has its own reference to the data, so dropping the table does not free it.
    const size_t nodes = kept.GetNodeCount();
    TypeTreeCache::Clear();
    EXPECT_EQ(0u, TypeTreeCache::GetTreeCount());
    // The cleared table (and its references) waits one whole frame for readers that still probe it.
    EXPECT_EQ(1u, TypeTreeCache::GetRetiredTableCount());
    // A table can be retired in the middle of a frame, so the first callback ends only a partial
    // one. The second marks the end of a whole frame.
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(1u, TypeTreeCache::GetRetiredTableCount());
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(0u, TypeTreeCache::GetRetiredTableCount());
    EXPECT_EQ(nodes, kept.GetNodeCount());
    EXPECT_FALSE(TypeTreeFindByPath(kept.Root(), "m_Value").IsNull());
    DeleteObjectAndUnregister(record);
}

TEST_F(TypeTreeCacheTest, SeventeenthEntryReplacesTheTableWithOneTwiceAsLarge)
{
    TestRecord* record = CreateObjectFromCode<TestRecord>();
    TypeTree tree;
    // The shifted flags are just a way to get distinct keys: 0, 0x100, 0x200 up to 0xF00.
    for (uint32_t i = 0; i < 16; ++i)
        ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, i << 8, tree));
    EXPECT_EQ(32u, TypeTreeCache::GetTreeBucketCount());
    EXPECT_EQ(0u, TypeTreeCache::GetRetiredTableCount());
    // Sixteen entries fill half of the 32 buckets. The next key, 0x1000, would pass that half, so
    // the table is replaced by one of 64 and the old one is retired.
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 16u << 8, tree));
    EXPECT_EQ(64u, TypeTreeCache::GetTreeBucketCount());
    EXPECT_EQ(17u, TypeTreeCache::GetTreeCount());
    EXPECT_EQ(1u, TypeTreeCache::GetRetiredTableCount());
    // Every entry moved over.
    TypeTree again;
    // This key was added before the growth. Had it been lost in the move, the call would build it
    // again and the count would become 18.
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 3u << 8, again));
    EXPECT_EQ(17u, TypeTreeCache::GetTreeCount());
    DeleteObjectAndUnregister(record);
}

TEST_F(TypeTreeCacheTest, ScriptClassTreeIsAddedOnce)
{
    scriptingtest::StartScriptRuntime();
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingImageFromFileName("TestSupport.dll"), "Tests", "TestWrapper");
    ASSERT_NE(nullptr, klass);
    TypeTree tree;
    tree.InternString(tree.Nodes()[0].m_Type, "Base");
    EXPECT_TRUE(TypeTreeCache::AddScriptClassTree(klass, 0, tree));
    // The class and flags are already present, so the call reports false and adds nothing. Flags 1
    // make a new key, which gives the two entries counted below.
    EXPECT_FALSE(TypeTreeCache::AddScriptClassTree(klass, 0, tree));
    EXPECT_TRUE(TypeTreeCache::AddScriptClassTree(klass, 1, tree));
    EXPECT_EQ(2u, TypeTreeCache::GetTreeCount());
}
} // namespace

namespace
{
TEST_F(TypeTreeCacheTest, LookupsRunWhileAnotherThreadGrowsTheTable)
{
    TestRecord* record = CreateObjectFromCode<TestRecord>();
    TypeTree warm;
    // The entry must exist before the reader starts, so that the reader's lookups can find it
    // rather than build it.
    ASSERT_TRUE(TypeTreeCache::GetTypeTree(record, 0, warm));
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    // The reader only looks up the entry that exists from the start; the writer grows the table under it.
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                TypeTree tree;
                // A miss would not fail the call, as the cache could build the tree again; the
                // final count of trees must therefore be right as well.
                if (!TypeTreeCache::GetTypeTree(record, 0, tree) || tree.GetNodeCount() != warm.GetNodeCount())
                    misses.fetch_add(1);
            }
        });
    TypeTree tree;
    // Starts at 1 because key 0 is the reader's entry: 200 new keys and that one make 201. This is
    // well past the 16 entries the first table takes.
    for (uint32_t i = 1; i <= 200; ++i)
        TypeTreeCache::GetTypeTree(record, i << 8, tree);
    // The flag must be set before the join, or the reader would never leave its loop. The record
    // is deleted only after the join because the reader uses it until then.
    done.store(true);
    reader.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_EQ(201u, TypeTreeCache::GetTreeCount());
    DeleteObjectAndUnregister(record);
}
} // namespace
