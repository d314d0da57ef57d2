/*
 * Builds a small type tree from a sample struct, writes it as a blob in several format versions
 * and byte orders, and checks that reading it back gives the same nodes. Other cases feed
 * hand-made bytes to the reader to fix the record layout, the string offsets and the limits on
 * depth and children. The last two tests cover the tree in memory: iterators, paths, equality, and
 * the reference count that copies share. The blob tests go through ReadBlob, which turns a byte
 * vector into the cursor and end pointer that the reader wants.
 */
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Gives a tree of eleven nodes in depth-first order: 0 is the root, 1 m_Count, 2 to 5 m_Label with
// its array, 6 to 9 m_Weights with its array, 10 m_SampleOnlyName. Tests address nodes by these
// numbers, so adding or moving a member here changes what they check.
struct Sample
{
    int32_t m_Count = 0;
    core::string m_Label;
    std::vector<float> m_Weights;
    static const char* GetTypeString() { return "SampleThing"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_Count, "m_Count", MetaUnnumbered);
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Weights, "m_Weights");
        // The same field under a second name makes one more leaf after the float array, so the
        // root's last child is not the end of a nested array. The iterator test relies on that.
        transfer.Transfer(m_Count, "m_SampleOnlyName");
    }
};

TypeTree BuildSample()
{
    TypeTree tree;
    Sample sample;
    TypeTreeBuilder builder(tree, 0);
    // The root has to be open before the sample presents its members, or they would have no
    // parent. EndTransfer closes it again.
    builder.BeginTransfer("Base", Sample::GetTypeString(), nullptr, kNoTransferFlags);
    sample.Transfer(builder);
    builder.EndTransfer();
    return tree;
}

bool ReadBlob(TypeTree& tree, const std::vector<uint8_t>& blob, int version, bool swap, size_t* consumed = nullptr)
{
    const uint8_t* cursor = blob.data();
    // The reader moves the cursor forward as it parses, so the distance from the start of the blob
    // is the number of bytes it took.
    const bool ok = ReadTypeTreeBlob(tree, cursor, blob.data() + blob.size(), version, swap);
    if (consumed != nullptr)
        *consumed = (size_t)(cursor - blob.data());
    return ok;
}

// Compares by position, so the same nodes in another order count as different. The count is
// asserted first because a mismatch must leave this helper before the loop indexes past the
// shorter tree.
void ExpectSameNodes(const TypeTree& a, const TypeTree& b, bool withIndexAndFlags)
{
    ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
    for (size_t i = 0; i < a.GetNodeCount(); ++i)
    {
        const TypeTreeIterator x(&a, &a.GetData(), i);
        const TypeTreeIterator y(&b, &b.GetData(), i);
        SCOPED_TRACE(i);
        EXPECT_STREQ(x.Type(), y.Type());
        EXPECT_STREQ(x.Name(), y.Name());
        EXPECT_EQ(x.GetNode().m_Depth, y.GetNode().m_Depth);
        EXPECT_EQ(x.GetNode().m_ByteSize, y.GetNode().m_ByteSize);
        EXPECT_EQ(x.GetNode().m_Version, y.GetNode().m_Version);
        EXPECT_EQ(x.GetNode().m_IsArray, y.GetNode().m_IsArray);
        // Formats that do not store these two fields cannot give them back, so the caller decides
        // whether they are compared.
        if (withIndexAndFlags)
        {
            EXPECT_EQ(x.GetNode().m_Index, y.GetNode().m_Index);
            EXPECT_EQ(x.GetNode().m_MetaFlag, y.GetNode().m_MetaFlag);
        }
    }
}
} // namespace

TEST(TypeTreeBlob, RoundTripsInFlatAndRecursiveFormsInBothByteOrders)
{
    const TypeTree built = BuildSample();
    struct Case
    {
        int version;
        bool swap;
    };
    for (Case c : std::vector<Case>{
             {19, false}, {19, true}, {17, false}, {10, false}, {11, false}, {9, true}, {3, false}, {2, false}})
    {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> blob;
        WriteTypeTreeBlob(built, c.version, c.swap, blob);
        blob.push_back(0xEE); // the next field of the file
        TypeTree back;
        size_t consumed = 0;
        ASSERT_TRUE(ReadBlob(back, blob, c.version, c.swap, &consumed));
        // The reader must stop right before the extra byte. If it took that byte too, whatever
        // follows a tree in a file would be read from the wrong place.
        EXPECT_EQ(blob.size() - 1, consumed);
        ExpectSameNodes(built, back, c.version != 3);
        // Format 3 stores no meta flags, so its trees lose the alignment marks.
        EXPECT_EQ(c.version != 3, TypeTreesEqual(built.Root(), back.Root()));
    }
}

TEST(TypeTreeBlob, FlatEdgeCases)
{
    TypeTree empty;
    // Eight zero bytes are a complete blob: a node count of 0 and a string buffer size of 0.
    // Reading it succeeds and leaves no nodes, not even a root.
    const std::vector<uint8_t> zero(8, 0);
    ASSERT_TRUE(ReadBlob(empty, zero, 19, false));
    EXPECT_EQ(0u, empty.GetNodeCount());

    // One node whose flags byte is 2: format 17 turns it into 1, format 18 keeps it.
    for (int version : {17, 18})
    {
        // The header is two little-endian words, one node and no string bytes of its own.
        std::vector<uint8_t> blob = {1, 0, 0, 0, 0, 0, 0, 0};
        // Bytes 0 and 1 are the version, 2 the depth, 3 the flags; then come the type offset, name
        // offset, byte size, index and meta flags, four bytes each. The top bit of an offset
        // selects the common string block, so 0x800000DE is "int" at 222 and 0x80000037 is "Base"
        // at 55.
        const uint8_t record[24] = {1, 0, 0, 2, 0xDE, 0, 0, 0x80, 55, 0, 0, 0x80, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        blob.insert(blob.end(), record, record + 24);
        // From format 18 on a record is 32 bytes, not 24. Without these eight bytes the blob would
        // be too short for its one node.
        if (version == 18)
            blob.insert(blob.end(), 8, 0);
        TypeTree tree;
        ASSERT_TRUE(ReadBlob(tree, blob, version, false));
        EXPECT_EQ(version == 17 ? 1 : 2, tree.Nodes()[0].m_IsArray);
        EXPECT_STREQ("int", tree.Root().Type());
        EXPECT_STREQ("Base", tree.Root().Name());
    }
}

TEST(TypeTreeBlob, MalformedFlatBlobsAreRefused)
{
    std::vector<uint8_t> header = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TypeTree tree;
    EXPECT_FALSE(ReadBlob(tree, header, 19, false)); // counts far beyond the blob

    // Offsets outside the common block or the own buffer, and an unterminated own buffer.
    struct Case
    {
        uint32_t type;
        uint32_t name;
        std::vector<uint8_t> strings;
    };
    // Case one points 5000 bytes into the common block, past its end. Case two uses offset 7 in an
    // own buffer of 2 bytes. Case three has a valid offset 0, but its buffer "ab" has no closing
    // zero. The name is valid in each, so the type string alone causes the refusal.
    for (const Case& c : std::vector<Case>{
             {0x80000000u | 5000u, 0x80000000u, {}}, {7, 0x80000000u, {'a', 0}}, {0, 0x80000000u, {'a', 'b'}}})
    {
        std::vector<uint8_t> blob = {1, 0, 0, 0, (uint8_t)c.strings.size(), 0, 0, 0};
        uint8_t record[32] = {1};
        // The offsets go to bytes 4 and 8, behind the version, depth and flags, as in the 24-byte
        // record of the test above.
        memcpy(record + 4, &c.type, 4);
        memcpy(record + 8, &c.name, 4);
        blob.insert(blob.end(), record, record + 32);
        blob.insert(blob.end(), c.strings.begin(), c.strings.end());
        TypeTree bad;
        EXPECT_FALSE(ReadBlob(bad, blob, 19, false)) << c.type;
    }
}

namespace
{
// A recursive-form chain of nested nodes, each with one child.
std::vector<uint8_t> RecursiveChain(int nodes, const char* type)
{
    std::vector<uint8_t> blob;
    for (int i = 0; i < nodes; ++i)
    {
        // A node in this form carries its own strings: type and name, each with its closing zero,
        // then six 32-bit fields. Its child follows directly, so the nesting comes from the child
        // counts and not from a stored depth.
        blob.insert(blob.end(), type, type + strlen(type) + 1);
        blob.insert(blob.end(), {'n', 0});
        // The last field is the child count. For three nodes it is 1, 1, 0, which ends the chain.
        const int32_t fields[6] = {4, i, 0, 1, 0, i + 1 < nodes ? 1 : 0};
        blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(fields), reinterpret_cast<const uint8_t*>(fields + 6));
    }
    return blob;
}
} // namespace

TEST(TypeTreeBlob, RecursiveNamesDepthAndChildLimits)
{
    TypeTree tree;
    ASSERT_TRUE(ReadBlob(tree, RecursiveChain(2, "SInt32"), 9, false));
    // The old type name "SInt32" is stored under the offset of "int", 0x800000DE, so trees from
    // old files compare equal to current ones in this respect.
    EXPECT_EQ(0x800000DEu, tree.Nodes()[0].m_Type);
    TypeTree vectors;
    ASSERT_TRUE(ReadBlob(vectors, RecursiveChain(3, "Vector3f"), 9, false));
    EXPECT_EQ(0x800003E5u, vectors.Nodes()[2].m_Type);
    TypeTree own;
    ASSERT_TRUE(ReadBlob(own, RecursiveChain(3, "MyOwnType"), 9, false));
    // A type unknown to the common block goes to the tree's own buffer, with the top bit clear. It
    // is the first string added, hence offset 0, and the third node reuses that entry instead of
    // adding another.
    EXPECT_EQ(0u, own.Nodes()[0].m_Type);
    EXPECT_EQ(0u, own.Nodes()[2].m_Type);
    EXPECT_EQ(strlen("MyOwnType") + 1 + 2, own.StringBuffer().size()); // "MyOwnType" and "n" once each

    TypeTree deepest;
    EXPECT_TRUE(ReadBlob(deepest, RecursiveChain(50, "int"), 9, false)); // depths 0 to 49
    LogCapture log;
    TypeTree tooDeep;
    EXPECT_FALSE(ReadBlob(tooDeep, RecursiveChain(51, "int"), 9, false));
    // The capture keeps counting across the following cases, so this message is expected once here
    // and twice after the child count case.
    EXPECT_EQ(1, log.Count("Fatal error while reading file. Header is invalid!"));

    std::vector<uint8_t> many = RecursiveChain(1, "int");
    const int32_t children = 5001;
    // The child count is the last field of the only node, so it fills the final four bytes of the
    // blob. The log check below shows that the count itself is refused, not merely the lack of
    // data after it.
    memcpy(many.data() + many.size() - 4, &children, 4);
    TypeTree wide;
    EXPECT_FALSE(ReadBlob(wide, many, 9, false));
    EXPECT_EQ(2, log.Count("Fatal error while reading file. Header is invalid!"));

    // With no closing zero, the search for the end of the string has to stop at the end of the
    // blob.
    std::vector<uint8_t> unterminated = {'i', 'n', 't'};
    TypeTree cut;
    EXPECT_FALSE(ReadBlob(cut, unterminated, 9, false));
}

TEST(TypeTree, IteratorsEqualityAndPaths)
{
    const TypeTree tree = BuildSample();
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator label = root.Children().Next();
    EXPECT_STREQ("m_Label", label.Name());
    // Next of the last child ends even though deeper nodes follow elsewhere.
    const TypeTreeIterator weights = label.Next();
    // Goes from m_Weights to Array, then size, data and past the end. Node 10 follows data in the
    // flat list but is less deep, so it is no sibling.
    EXPECT_TRUE(weights.Children().Children().Next().Next().IsNull());
    EXPECT_STREQ("m_SampleOnlyName", root.Children().Last().Name());
    EXPECT_EQ(root, weights.Parent());
    // A path starts below the given node, so "Base" is not part of it. Each part must match a
    // whole name: the two lookups below use mere prefixes and find nothing.
    EXPECT_EQ(TypeTreeIterator(&tree, &tree.GetData(), 9), TypeTreeFindByPath(root, "m_Weights.Array.data"));
    EXPECT_TRUE(TypeTreeFindByPath(root, "m_Weights.Array.dat").IsNull());
    EXPECT_TRUE(TypeTreeFindByPath(root, "m_Weight").IsNull());

    // Meta flags other than MetaAlignAfter do not count; version and sizes do.
    TypeTree other = tree;
    other.Nodes()[1].m_MetaFlag ^= MetaHideInEditor;
    EXPECT_TRUE(TypeTreesEqual(tree.Root(), other.Root()));
    other.Nodes()[1].m_MetaFlag |= MetaAlignAfter;
    EXPECT_FALSE(TypeTreesEqual(tree.Root(), other.Root()));
    // Starts again from the unchanged tree, so that the root's version is the only difference
    // left.
    other = tree;
    other.Nodes()[0].m_Version = 2;
    EXPECT_FALSE(TypeTreesEqual(tree.Root(), other.Root()));

    // Shared data: copies of a separately allocated tree share it.
    TypeTree shared(kMemTypeTree, true);
    shared.Nodes()[0].m_ByteSize = 12;
    {
        TypeTree copy(shared);
        EXPECT_EQ(&shared.GetData(), &copy.GetData());
        EXPECT_EQ(2, shared.GetData().m_RefCount.load());
    }
    // Leaving the block destroyed the copy and gave its reference back.
    EXPECT_EQ(1, shared.GetData().m_RefCount.load());
}

TEST(TypeTree, SharedDataSurvivesConcurrentCopiesAndReleases)
{
    // Trees from the cache share one TypeTreeData across threads; the last release frees it once.
    TypeTree* shared = new TypeTree(kMemTypeTree, true);
    // The name is interned before the threads start. From then on they only read the nodes and
    // strings, and the reference count is the one thing they change together.
    shared->InternString(shared->Nodes()[0].m_Type, "SharedThing");
    TypeTreeData* data = &shared->GetData();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // Each pass takes two references, one from the raw data pointer and one from
                    // the copy, and drops both at its end. Four threads of 2000 passes give 16000
                    // pairs.
                    TypeTree copy(data);
                    TypeTree second = copy;
                    if (strcmp(second.Root().Type(), "SharedThing") != 0)
                        ++mismatches;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    // The count can be checked only after the joins. It must be back at the one reference of the
    // original tree, or the delete below would not be the release that frees the data.
    EXPECT_EQ(1, data->m_RefCount.load());
    delete shared;
}
