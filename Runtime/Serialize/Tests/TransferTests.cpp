/*
 * Runs small structs through each kind of transfer and checks the tree, bytes or references that
 * come out. Every struct has one templated Transfer method that names its members in order; the
 * pass given to it decides whether they are described, written, read or remapped. The expected
 * trees and bytes are spelled out by hand, so a change to the stored form shows up here even if
 * writing and reading still agree. The helpers do the set-up of each pass over memory.
 */
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Pairs a member of fixed size with one of variable size, the smallest case with both. The order
// of the calls in Transfer is the stored order.
struct IntAndString
{
    int32_t m_Int = 0;
    core::string m_String;

    static const char* GetTypeString() { return "IntAndString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_String, "m_String");
    }
};

// Takes the root's type name from the struct itself, so tests pass only the value and flags.
template <class T> TypeTree BuildTree(T& value, TransferInstructionFlags flags = 0)
{
    return transfertest::BuildTree(value, T::GetTypeString(), flags);
}
using transfertest::ReadFast;
using transfertest::WriteFast;

// One node as it should appear, listed in depth-first order. A byteSize of -1 marks a size that
// depends on the value, and an index of -1 a node without a number.
struct NodeExpectation
{
    const char* type;
    const char* name;
    int depth;
    int byteSize;
    int index;
    uint32_t metaFlags;
    int isArray;
};

void ExpectTree(const TypeTree& tree, const std::vector<NodeExpectation>& expected)
{
    // Stops the helper on a wrong count, since the loop would otherwise step past the end of the
    // tree.
    ASSERT_EQ(expected.size(), tree.GetNodeCount());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const TypeTreeIterator it(&tree, &tree.GetData(), i);
        const TypeTreeEntry& node = it.GetNode();
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i].type, it.Type());
        EXPECT_STREQ(expected[i].name, it.Name());
        EXPECT_EQ(expected[i].depth, node.m_Depth);
        EXPECT_EQ(expected[i].byteSize, node.m_ByteSize);
        EXPECT_EQ(expected[i].index, node.m_Index);
        EXPECT_EQ(expected[i].metaFlags, node.m_MetaFlag);
        EXPECT_EQ(expected[i].isArray, node.m_IsArray);
    }
}
} // namespace

TEST(TypeTreeBuilder, IntAndStringBuildsTheDocumentedTree)
{
    IntAndString value;
    const TypeTree tree = BuildTree(value);
    ExpectTree(tree, {
                         {"IntAndString", "Base", 0, -1, 0, MetaChildAligned, 0},
                         {"int", "m_Int", 1, 4, 1, 0, 0},
                         {"string", "m_String", 1, -1, 2, MetaChildAligned, 0},
                         {"Array", "Array", 2, -1, 3, MetaHideInEditor | MetaAlignAfter, 1},
                         {"int", "size", 3, 4, 4, MetaHideInEditor, 0},
                         {"char", "data", 3, 1, 5, MetaHideInEditor, 0},
                     });
    // Names of the common block are stored by offset with bit 31; others in the tree's own buffer.
    EXPECT_EQ(0x80000000u | 222u, tree.Nodes()[1].m_Type);
    // The root's type name is the struct's own and not a common one, so bit 31 is clear.
    EXPECT_EQ(0u, tree.Nodes()[0].m_Type & 0x80000000u);
}

TEST(FastBinaryWrite, IntAndStringBytesMatchTheStreamForm)
{
    IntAndString value;
    value.m_Int = 0x01020304;
    value.m_String = "hello";
    // The number takes 4 bytes and the string's length another 4. The five letters are padded with
    // three zeros to the next multiple of 4, giving 16.
    const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0};
    EXPECT_EQ(expected, WriteFast(value));

    IntAndString back;
    EXPECT_EQ(expected.size(), ReadFast(back, expected));
    EXPECT_EQ(value.m_Int, back.m_Int);
    EXPECT_STREQ("hello", back.m_String.c_str());

    // An empty string has no characters and needs no padding, so only the length of 0 remains: 8
    // bytes in all.
    value.m_String = "";
    EXPECT_EQ(std::vector<uint8_t>({0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}), WriteFast(value));
}

TEST(FastBinaryRead, CountsThatCannotFitFailTheReadWithoutAllocating)
{
    IntAndString value;
    // A value set beforehand shows that a failed read empties the string and does not leave the
    // old text.
    value.m_String = "keep";
    // A string claiming two billion characters in a 12-byte object.
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(SIZE_MAX, ReadFast(value, bytes));
    EXPECT_TRUE(value.m_String.empty());
    // Read as signed, this length is -1; as unsigned it is far more than the bytes left. Either
    // way it must fail.
    const std::vector<uint8_t> negative = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SIZE_MAX, ReadFast(value, negative));
}

namespace
{
// The marked member comes first, so a skipped number shows in the index of the one after it.
struct Nested
{
    int32_t m_Value = 0;
    uint8_t m_Flag = 0;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value", MetaUnnumbered);
        transfer.Transfer(m_Flag, "m_Flag");
        // Applies to the member just transferred, so m_Flag carries the align flag in the tree and
        // three padding bytes follow it in the stream.
        transfer.Align();
    }
};
struct Outer
{
    Nested m_Inner;
    dynamic_array<int16_t> m_Shorts;
    static const char* GetTypeString() { return "Outer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The flag is given once, for the struct, and its members inherit it.
        transfer.Transfer(m_Inner, "m_Inner", MetaHideInEditor);
        transfer.Transfer(m_Shorts, "m_Shorts");
        transfer.Align();
    }
};
// Calls Align with no member before it, so there is nothing to mark.
struct Empty
{
    static const char* GetTypeString() { return "Empty"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Align(); }
};
} // namespace

TEST(TypeTreeBuilder, FlagsInheritAlignmentLiftsAndUnnumberedMembersSkipTheCounter)
{
    Outer value;
    // The size of m_Inner is 4 + 1 = 5, because padding is not counted. Its first member takes no
    // number, so m_Flag gets 2 straight after the struct's 1. The align flag of m_Flag also lifts
    // to both parents as MetaChildAligned.
    ExpectTree(BuildTree(value, TransferNoIndexForMarked),
               {
                   {"Outer", "Base", 0, -1, 0, MetaChildAligned, 0},
                   {"Nested", "m_Inner", 1, 5, 1, MetaHideInEditor | MetaChildAligned, 0},
                   {"int", "m_Value", 2, 4, -1, MetaHideInEditor | MetaUnnumbered, 0},
                   {"UInt8", "m_Flag", 2, 1, 2, MetaHideInEditor | MetaAlignAfter, 0},
                   {"vector", "m_Shorts", 1, -1, 3, MetaAlignAfter, 0},
                   {"Array", "Array", 2, -1, 4, 0, 1},
                   {"int", "size", 3, 4, 5, 0, 0},
                   {"SInt16", "data", 3, 2, 6, 0, 0},
               });
    // Without the transfer flag the marked member is numbered.
    EXPECT_EQ(2, BuildTree(value).Nodes()[2].m_Index);

    // The lone Align leaves no flag on the root, and a struct without members has size 0, not -1.
    Empty empty;
    ExpectTree(BuildTree(empty), {{"Empty", "Base", 0, 0, 0, 0, 0}});
}

TEST(FastBinaryWrite, ContainersOfScalarsMoveInOnePieceAndRoundTrip)
{
    Outer value;
    value.m_Inner.m_Value = -2;
    value.m_Inner.m_Flag = 1;
    value.m_Shorts = {1, -1, 300};
    const std::vector<uint8_t> bytes = WriteFast(value);
    // The parts are m_Value 4, m_Flag with its padding 4, the element count 4, three shorts 6, and
    // 2 to align the end: 20 bytes. The shorts are not padded one by one.
    EXPECT_EQ(4u + 4 + 4 + 6 + 2, bytes.size());
    Outer back;
    EXPECT_EQ(bytes.size(), ReadFast(back, bytes));
    EXPECT_EQ(-2, back.m_Inner.m_Value);
    EXPECT_EQ(1, back.m_Inner.m_Flag);
    ASSERT_EQ(3u, back.m_Shorts.size());
    EXPECT_EQ(300, back.m_Shorts[2]);
}

namespace
{
// Places references both as a member and inside a container, next to a plain number that a remap
// must leave alone.
struct WithReferences
{
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_List;
    int32_t m_Plain = 0;
    static const char* GetTypeString() { return "WithReferences"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Target, "m_Target", MetaFollowReference);
        transfer.Transfer(m_List, "m_List");
        transfer.Transfer(m_Plain, "m_Plain");
    }
};

// Notes each reference it is asked about and answers with ten times the ID, so a value written
// back is easy to tell from the old one. The null ID 0 stays 0.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags flags) override
    {
        seen.push_back({id, flags});
        return id * 10;
    }
    std::vector<std::pair<InstanceID, TransferMetaFlags>> seen;
};
} // namespace

TEST(PPtrTransfer, WithoutTheFileFlagTheInstanceIDTravelsInTheFileIDSlot)
{
    WithReferences value;
    value.m_Target = PPtr<Object>::FromInstanceID(-1234);
    const std::vector<uint8_t> bytes = WriteFast(value);
    // One reference is 4 + 8 = 12 bytes; the empty list adds its count of 4 and m_Plain another 4.
    ASSERT_EQ(12u + 4 + 4, bytes.size());
    int32_t fileID;
    int64_t pathID;
    memcpy(&fileID, bytes.data(), 4);
    memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(-1234, fileID);
    EXPECT_EQ(0, pathID);
    WithReferences back;
    EXPECT_EQ(bytes.size(), ReadFast(back, bytes));
    EXPECT_EQ(-1234, back.m_Target.GetInstanceID());

    const TypeTree tree = BuildTree(value);
    EXPECT_STREQ("PPtr<Object>", TypeTreeIterator(&tree, &tree.GetData(), 1).Type());
    // Node 2 is the first child of the reference, and it carries the follow flag given to m_Target
    // in addition to its own.
    EXPECT_EQ(0x800001u | MetaFollowReference, tree.Nodes()[2].m_MetaFlag);
}

TEST(ReferenceRemapTransfer, VisitsReferencesWithEffectiveFlagsAndWritesBack)
{
    WithReferences value;
    value.m_Target = PPtr<Object>::FromInstanceID(2);
    value.m_List = {PPtr<Object>::FromInstanceID(3), PPtr<Object>()};
    value.m_Plain = 7;
    // The pass without write-back must come first. It leaves the IDs at 2, 3 and 0, so the second
    // pass sees the same ones; in the other order it would see 20 and 30.
    for (bool writeBack : {false, true})
    {
        RecordingFunctor functor;
        ReferenceRemapTransfer remap(kNoTransferInstructionFlags, functor, writeBack);
        value.Transfer(remap);
        ASSERT_EQ(3u, functor.seen.size());
        // The follow flag belongs to m_Target alone. Elements of m_List report 0, and the null
        // reference is visited too.
        EXPECT_EQ(std::make_pair(2, (TransferMetaFlags)MetaFollowReference), functor.seen[0]);
        EXPECT_EQ(std::make_pair(3, (TransferMetaFlags)0), functor.seen[1]);
        EXPECT_EQ(std::make_pair(0, (TransferMetaFlags)0), functor.seen[2]);
    }
    EXPECT_EQ(20, value.m_Target.GetInstanceID());
    EXPECT_EQ(30, value.m_List[0].GetInstanceID());
    EXPECT_EQ(7, value.m_Plain);

    dynamic_array<RemapFunctorTempRemapTable::Entry> table;
    table.push_back({20, 5});
    table.push_back({30, 6});
    RemapFunctorTempRemapTable remapTable(table);
    EXPECT_EQ(6, remapTable.GenerateInstanceID(30, 0));
    // An ID that the table does not list comes back unchanged.
    EXPECT_EQ(31, remapTable.GenerateInstanceID(31, 0));
}

namespace
{
// A single bool and an array of them may be read by different code, so both are covered.
struct Flags
{
    bool m_Flag = false;
    dynamic_array<bool> m_Flags;
    static const char* GetTypeString() { return "Flags"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Align();
    }
};

uint8_t StoredByte(const bool& value)
{
    uint8_t byte = 0;
    // Copies the raw byte, since comparing the bool itself could hide a stored 108: the compiler
    // may assume that a bool is 0 or 1.
    memcpy(&byte, &value, 1);
    return byte;
}
} // namespace

TEST(BinaryRead, StoredBoolBytesAreTrueWhenNotZeroOnEveryReadPath)
{
    // A flag, then three array elements: any byte but 0 is true, and a bool holds 0 or 1 only.
    const std::vector<uint8_t> bytes = {108, 0, 0, 0, 3, 0, 0, 0, 0, 0xFF, 1, 0};
    Flags layout;
    const TypeTree tree = BuildTree(layout);
    // Both readers get the same bytes and must give the same result. The tolerant one finds the
    // members through the tree built above.
    for (const bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant ? "tolerant" : "fast");
        Flags value;
        if (tolerant)
            transfertest::ReadTolerant(value, "Flags", bytes, tree);
        else
            EXPECT_EQ(bytes.size(), ReadFast(value, bytes));
        EXPECT_EQ(1, StoredByte(value.m_Flag));
        ASSERT_EQ(3u, value.m_Flags.size());
        EXPECT_EQ(0, StoredByte(value.m_Flags[0]));
        EXPECT_EQ(1, StoredByte(value.m_Flags[1]));
        EXPECT_EQ(1, StoredByte(value.m_Flags[2]));
    }
}
