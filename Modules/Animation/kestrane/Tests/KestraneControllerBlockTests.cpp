/*
 * Tests the controller records: their defaults, memory layout, serialization and validation, and
 * the release of a blend tree. SmallController builds a small but complete controller, which the
 * transfer tests write and read back and the validation tests damage in one place at a time. Older
 * data is imitated by writing a record with extra fields, then changing the version or a name in
 * its type tree before a tolerant read. Helper functions set each count together with its array,
 * because readers and the validator take the count as the array's length.
 */
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
namespace controllerblocktest
{
using namespace kestrane;
using kestranetest::StoredNode;
using kestranetest::StreamPasses;

// Copies four bytes from the stream, so the offset need not be aligned for a uint32_t. The caller
// must make sure that offset + 4 lies within the bytes.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

// Allocates one pointer per record and leaves the records themselves where they are, so they must
// live as long as the array. The count is set first because the allocation uses it.
template <class T>
void SetPointers(uint32_t& count, OffsetPtr<OffsetPtr<T>>& array, const std::vector<T*>& records,
                 RuntimeBaseAllocator& allocator)
{
    count = (uint32_t)records.size();
    array = AllocateOffsetPtrArray<T>(allocator, count, OffsetPtr<T>());
    for (uint32_t i = 0; i < count; ++i)
        array[i] = records[i];
}

// Unlike SetPointers, this stores copies of the values in the array. An empty list gives a count
// of 0.
template <class T>
void SetValues(uint32_t& count, OffsetPtr<T>& array, const std::vector<T>& values, RuntimeBaseAllocator& allocator)
{
    count = (uint32_t)values.size();
    array = AllocateArray<T>(allocator, count);
    for (uint32_t i = 0; i < count; ++i)
        array[i] = values[i];
}

// The clip number is an index into the controller's clip list. ValidateControllerConstant gets the
// length of that list and refuses a leaf that points past it.
BlendTreeNodeConstant* LeafNode(uint32_t clip, RuntimeBaseAllocator& allocator)
{
    BlendTreeNodeConstant* leaf = CreateRecord<BlendTreeNodeConstant>(allocator);
    leaf->m_ClipID = clip;
    leaf->m_Duration = 1.0f;
    return leaf;
}

BlendTreeConstant* LeafTree(uint32_t clip, RuntimeBaseAllocator& allocator)
{
    BlendTreeNodeConstant* leaf = LeafNode(clip, allocator);
    BlendTreeConstant* tree = CreateRecord<BlendTreeConstant>(allocator);
    SetPointers<BlendTreeNodeConstant>(tree->m_NodeCount, tree->m_NodeArray, {leaf}, allocator);
    return tree;
}

// A 1D node over two leaves with thresholds 0 and 1.
BlendTreeConstant* Blend1dTree(RuntimeBaseAllocator& allocator)
{
    BlendTreeNodeConstant* root = CreateRecord<BlendTreeNodeConstant>(allocator);
    root->m_BlendEventID = 100;
    // Children are named by their position in the tree's node array. The root is node 0 and its
    // leaves are nodes 1 and 2; a child must come after its parent, which rules out cycles.
    SetValues<uint32_t>(root->m_ChildCount, root->m_ChildIndices, {1, 2}, allocator);
    root->m_Blend1dData = CreateRecord<Blend1dDataConstant>(allocator);
    // One threshold per child: the validator refuses a 1D node whose threshold count is lower than
    // its child count.
    SetValues<float>(root->m_Blend1dData->m_ChildCount, root->m_Blend1dData->m_ChildThresholdArray, {0.0f, 1.0f},
                     allocator);
    BlendTreeConstant* tree = CreateRecord<BlendTreeConstant>(allocator);
    SetPointers<BlendTreeNodeConstant>(tree->m_NodeCount, tree->m_NodeArray,
                                       {root, LeafNode(0, allocator), LeafNode(1, allocator)}, allocator);
    return tree;
}

// One layer over one machine of three states: 0 goes to 1 on the trigger 101, 1 goes to the selector, whose
// only transition leads to 2; state 2 blends clips 0 and 1 by the float 100.
struct SmallController
{
    ControllerConstant* constant = nullptr;
    StateMachineConstant* machine = nullptr;
    // These pointers lead to records inside the block, so a test can damage one place without
    // walking down from the constant.
    StateConstant* states[3] = {};
    TransitionConstant* toSecond = nullptr;

    explicit SmallController(RuntimeBaseAllocator& allocator)
    {
        for (uint32_t s = 0; s < 3; ++s)
        {
            states[s] = CreateRecord<StateConstant>(allocator);
            states[s]->m_NameID = 500 + s;
            // State 0 plays clip 0, state 1 plays clip 1 and state 2 blends both, so the
            // controller needs a list of at least two clips.
            BlendTreeConstant* tree = s == 2 ? Blend1dTree(allocator) : LeafTree(s % 2, allocator);
            SetPointers<BlendTreeConstant>(states[s]->m_BlendTreeConstantCount, states[s]->m_BlendTreeConstantArray,
                                           {tree}, allocator);
            // One entry for each motion set of the machine, giving the blend tree that the state
            // uses there. The machine below has one set, so a single index 0 is enough.
            SetValues<int32_t>(states[s]->m_BlendTreeConstantIndexCount, states[s]->m_BlendTreeConstantIndexArray, {0},
                               allocator);
        }
        ConditionConstant* trigger = CreateRecord<ConditionConstant>(allocator);
        trigger->m_EventID = 101;
        toSecond = CreateRecord<TransitionConstant>(allocator);
        toSecond->m_DestinationState = 1;
        SetPointers<ConditionConstant>(toSecond->m_ConditionConstantCount, toSecond->m_ConditionConstantArray,
                                       {trigger}, allocator);
        SetPointers<TransitionConstant>(states[0]->m_TransitionConstantCount, states[0]->m_TransitionConstantArray,
                                        {toSecond}, allocator);
        TransitionConstant* toSelector = CreateRecord<TransitionConstant>(allocator);
        // A destination at or above this key means a selector: the key itself is selector 0 and
        // the key plus 1 would be selector 1. The machine has just one selector.
        toSelector->m_DestinationState = kSelectorStateEncodeKey;
        SetPointers<TransitionConstant>(states[1]->m_TransitionConstantCount, states[1]->m_TransitionConstantArray,
                                        {toSelector}, allocator);

        SelectorTransitionConstant* selectorTransition = CreateRecord<SelectorTransitionConstant>(allocator);
        selectorTransition->m_Destination = 2;
        SelectorStateConstant* selector = CreateRecord<SelectorStateConstant>(allocator);
        selector->m_IsEntry = true;
        SetPointers<SelectorTransitionConstant>(selector->m_TransitionConstantCount,
                                                selector->m_TransitionConstantArray, {selectorTransition}, allocator);

        machine = CreateRecord<StateMachineConstant>(allocator);
        SetPointers<StateConstant>(machine->m_StateConstantCount, machine->m_StateConstantArray,
                                   {states[0], states[1], states[2]}, allocator);
        SetPointers<SelectorStateConstant>(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray,
                                           {selector}, allocator);
        // Has to match the number of blend tree indices in each state. Raising it to 2 without
        // adding entries makes the block invalid.
        machine->m_SynchronizedLayerCount = 1;

        LayerConstant* layer = CreateRecord<LayerConstant>(allocator);
        layer->m_Binding = 77;
        layer->m_DefaultWeight = 1.0f;
        constant = CreateRecord<ControllerConstant>(allocator);
        SetPointers<LayerConstant>(constant->m_LayerCount, constant->m_LayerArray, {layer}, allocator);
        SetPointers<StateMachineConstant>(constant->m_StateMachineCount, constant->m_StateMachineArray, {machine},
                                          allocator);
        // One float and one trigger, each the first of its storage kind, so both have slot 0. The
        // default values are created from this same description and must hold a place for every
        // slot it names.
        constant->m_Values = kestranetest::DescribeValues({kFloatType, kTriggerType}, allocator);
        constant->m_DefaultValues = CreateValueArray(constant->m_Values.Get(), allocator);
    }
};

// Loading relies on these defaults for fields that stored data lacks, so a changed default changes
// how such data behaves. The value 0xFFFFFFFF stands for no parameter and no clip, as 0 is a
// usable clip index.
TEST(KestraneControllerRecordTests, NewRecordsHoldTheirDefaults)
{
    const LayerConstant layer;
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(0, layer.m_LayerBlendingMode);
    EXPECT_TRUE(layer.m_SkeletonMask.IsNull());
    EXPECT_EQ(HumanPoseMask(), layer.m_BodyMask);

    const StateConstant state;
    EXPECT_EQ(1.0f, state.m_Speed);
    EXPECT_TRUE(state.m_IKOnFeet);
    EXPECT_TRUE(state.m_WriteDefaultValues);
    EXPECT_FALSE(state.m_Loop);
    EXPECT_FALSE(state.m_Mirror);

    const TransitionConstant transition;
    EXPECT_EQ(0.9f, transition.m_ExitTime);
    EXPECT_TRUE(transition.m_OrderedInterruption);
    EXPECT_EQ(1u, ConditionConstant().m_ConditionMode);

    const BlendTreeNodeConstant node;
    EXPECT_EQ(0xFFFFFFFFu, node.m_BlendEventID);
    EXPECT_EQ(0xFFFFFFFFu, node.m_BlendEventYID);
    EXPECT_EQ(0xFFFFFFFFu, node.m_ClipID);
    EXPECT_TRUE(node.m_Blend1dData.IsNull() && node.m_Blend2dData.IsNull() && node.m_BlendDirectData.IsNull());
}

// Checks sizes and offsets, because a reader that takes the block as raw memory finds each field
// by its offset alone. Sizes miss two members of equal size that trade places, and the offsets
// below catch that. SelectorTransitionConstant, for example, has its count at 4 and its array at
// 8, which with an 8-byte array pointer gives 16 bytes.
TEST(KestraneControllerRecordTests, RecordsAreLaidOutAsTheRuntimeReadsThem)
{
    struct Layout
    {
        const char* record;
        size_t size, expectedSize, alignment;
    };
    const Layout sizes[] = {
        {"ControllerConstant", sizeof(ControllerConstant), 48, alignof(ControllerConstant)},
        {"LayerConstant", sizeof(LayerConstant), 48, alignof(LayerConstant)},
        {"StateMachineConstant", sizeof(StateMachineConstant), 56, alignof(StateMachineConstant)},
        {"SelectorStateConstant", sizeof(SelectorStateConstant), 24, alignof(SelectorStateConstant)},
        {"SelectorTransitionConstant", sizeof(SelectorTransitionConstant), 16, alignof(SelectorTransitionConstant)},
        {"StateConstant", sizeof(StateConstant), 96, alignof(StateConstant)},
        {"TransitionConstant", sizeof(TransitionConstant), 56, alignof(TransitionConstant)},
        {"LeafInfoConstant", sizeof(LeafInfoConstant), 24, alignof(LeafInfoConstant)},
        {"BlendTreeConstant", sizeof(BlendTreeConstant), 16, alignof(BlendTreeConstant)},
        {"BlendTreeNodeConstant", sizeof(BlendTreeNodeConstant), 64, alignof(BlendTreeNodeConstant)},
        {"Blend2dDataConstant", sizeof(Blend2dDataConstant), 80, alignof(Blend2dDataConstant)},
        {"BlendDirectDataConstant", sizeof(BlendDirectDataConstant), 24, alignof(BlendDirectDataConstant)},
        {"MotionNeighborList", sizeof(MotionNeighborList), 16, alignof(MotionNeighborList)},
    };
    for (const Layout& layout : sizes)
    {
        EXPECT_EQ(layout.expectedSize, layout.size) << layout.record;
        EXPECT_EQ(8u, layout.alignment) << layout.record;
    }
    // Checked apart from the table because this record is aligned to 4 bytes and not to 8.
    EXPECT_EQ(16u, sizeof(ConditionConstant));
    EXPECT_EQ(4u, alignof(ConditionConstant));

    struct Member
    {
        const char* name;
        size_t offset, expected;
    };
    // Several of these follow smaller members or padding, where an inserted or reordered field
    // shows first. The state's mirror flag at 91, for instance, sits among single bytes near the
    // end of a 96-byte record.
    const Member members[] = {
        {"SelectorTransition count", offsetof(SelectorTransitionConstant, m_ConditionConstantCount), 4},
        {"SelectorTransition conditions", offsetof(SelectorTransitionConstant, m_ConditionConstantArray), 8},
        {"Node child count", offsetof(BlendTreeNodeConstant, m_ChildCount), 12},
        {"Node children", offsetof(BlendTreeNodeConstant, m_ChildIndices), 16},
        {"Node clip", offsetof(BlendTreeNodeConstant, m_ClipID), 48},
        {"Node mirror", offsetof(BlendTreeNodeConstant, m_Mirror), 60},
        {"Layer skeleton mask", offsetof(LayerConstant, m_SkeletonMask), 24},
        {"Layer IK pass", offsetof(LayerConstant, m_IKPass), 44},
        {"State name", offsetof(StateConstant, m_NameID), 48},
        {"State speed", offsetof(StateConstant, m_Speed), 80},
        {"State mirror", offsetof(StateConstant, m_Mirror), 91},
        {"Transition interruption", offsetof(TransitionConstant, m_InterruptionSource), 48},
        {"Transition to self", offsetof(TransitionConstant, m_CanTransitionToSelf), 53},
        {"Machine default state", offsetof(StateMachineConstant, m_DefaultState), 48},
        {"Selector entry", offsetof(SelectorStateConstant, m_IsEntry), 20},
        {"Controller defaults", offsetof(ControllerConstant, m_DefaultValues), 40},
        {"2D neighbour lists", offsetof(Blend2dDataConstant, m_ChildNeighborListArray), 72},
    };
    for (const Member& member : members)
        EXPECT_EQ(member.expected, member.offset) << member.name;
}

// One uint32_t carries all three meanings. Numbers below 30000 are states, 30000 and up are
// selectors counted from there, and 0xFFFFFFFF is neither although it is larger than 30000, so the
// selector test has to exclude it.
TEST(KestraneControllerRecordTests, AStateReferenceNamesAStateASelectorOrNothing)
{
    EXPECT_TRUE(IsStateDestination(29999));
    EXPECT_FALSE(IsSelectorDestination(29999));
    EXPECT_TRUE(IsSelectorDestination(30000));
    EXPECT_EQ(0u, SelectorIndexOfDestination(30000));
    EXPECT_FALSE(IsStateDestination(0xFFFFFFFFu));
    EXPECT_FALSE(IsSelectorDestination(0xFFFFFFFFu));
}

class KestraneControllerTransferTests : public ::testing::Test
{
protected:
    // Older field names can be read once these conversions are registered. SetUp runs before each
    // test of the fixture, so registering has to work more than once in a process.
    void SetUp() override { RegisterControllerConstantNameConversions(); }
    StreamPasses passes;
};

TEST_F(KestraneControllerTransferTests, AFastWrittenBlockReadsBackWholeIntoTheAllocator)
{
    // The original block lives in an allocator of its own, apart from the one that the read passes
    // use.
    memory::ChainedAllocator source(4096, kMemAnimation);
    SmallController built(source);
    const std::vector<uint8_t> bytes = passes.WriteFast(*built.constant);

    ControllerConstant read;
    // ReadFast returns how far it read. Equal sizes mean that the reader consumed the whole stream
    // and did not drift from the writer's layout.
    ASSERT_EQ(bytes.size(), passes.ReadFast(read, bytes));
    ASSERT_EQ(1u, read.m_LayerCount);
    EXPECT_EQ(77u, read.m_LayerArray[0]->m_Binding);
    EXPECT_TRUE(read.m_LayerArray[0]->m_IKPass);
    const StateMachineConstant& machine = *read.m_StateMachineArray[0];
    ASSERT_EQ(3u, machine.m_StateConstantCount);
    EXPECT_EQ(502u, machine.m_StateConstantArray[2]->m_NameID);
    const TransitionConstant& transition = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    EXPECT_EQ(1u, transition.m_DestinationState);
    EXPECT_EQ(0.9f, transition.m_ExitTime);
    EXPECT_EQ(101u, transition.m_ConditionConstantArray[0]->m_EventID);
    EXPECT_EQ(2u, machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination);
    EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
    // Follows the deepest path in the block: controller, machine, state 2, its tree, the root node
    // and the 1D thresholds. A mistake in any array on the way would show here.
    const BlendTreeNodeConstant& root = *machine.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    ASSERT_EQ(2u, root.m_ChildCount);
    EXPECT_EQ(2u, root.m_ChildIndices[1]);
    EXPECT_EQ(1.0f, root.m_Blend1dData->m_ChildThresholdArray[1]);
    // Every sub-record is in the stream, so the reader creates them all, empty where nothing was stored.
    ASSERT_FALSE(root.m_Blend2dData.IsNull());
    EXPECT_EQ(0u, root.m_Blend2dData->m_ChildPositionCount);
    EXPECT_TRUE(root.m_Blend2dData->m_ChildPositionArray.IsNull());
    EXPECT_EQ(2u, read.m_Values->m_Count);
    // The trigger does not count as a float, so there is a single float default.
    EXPECT_EQ(1u, read.m_DefaultValues->m_FloatCount);
    EXPECT_TRUE(ValidateControllerConstant(&read, 2));

    // Written again, the read block gives the same stream.
    EXPECT_EQ(bytes, passes.WriteFast(read));
}

// Covers both the fast and the tolerant read. A reader that skipped an empty array would leave the
// old count and pointer of the record it reads into.
TEST_F(KestraneControllerTransferTests, AStoredEmptyArrayReadsCountZeroAndANullPointer)
{
    memory::ChainedAllocator source(1024, kMemAnimation);
    StateConstant state;
    SetValues<int32_t>(state.m_BlendTreeConstantIndexCount, state.m_BlendTreeConstantIndexArray, {}, source);
    const std::vector<uint8_t> bytes = passes.WriteFast(state);
    // Puts one entry into the record after the empty version was written, so the read has to clear
    // it. Reading into a fresh record would pass even if nothing were assigned.
    SetValues<int32_t>(state.m_BlendTreeConstantIndexCount, state.m_BlendTreeConstantIndexArray, {3}, source);

    ASSERT_EQ(bytes.size(), passes.ReadFast(state, bytes));
    EXPECT_EQ(0u, state.m_BlendTreeConstantIndexCount);
    EXPECT_TRUE(state.m_BlendTreeConstantIndexArray.IsNull());

    TransitionConstant transition;
    transition.m_ConditionConstantCount = 0;
    const TypeTree tree = StreamPasses::Tree(transition, "TransitionConstant");
    // The bytes are read back with the tree of the same record, so no version or name conversion
    // takes part.
    passes.ReadTolerant(transition, "TransitionConstant", passes.WriteFast(transition), tree);
    EXPECT_EQ(0u, transition.m_ConditionConstantCount);
    EXPECT_TRUE(transition.m_ConditionConstantArray.IsNull());
}

TEST_F(KestraneControllerTransferTests, FastWritingFillsMissingRecordsWithEmptyOnes)
{
    LayerConstant layer;
    layer.m_Binding = 5;
    // Writing changes the record: the null mask pointer is replaced by an empty mask, as the
    // checks below confirm. A record with a null sub-record therefore cannot be shared with other
    // code while it is being written.
    const std::vector<uint8_t> layerBytes = passes.WriteFast(layer);
    // Two indices and three mask words, then the mask's count, then m_Binding.
    ASSERT_GE(layerBytes.size(), 28u);
    // Two indices take 8 bytes and three mask words 12, so the skeleton mask's count is at byte 20
    // and the binding at 24.
    EXPECT_EQ(0u, WordAt(layerBytes, 20));
    EXPECT_EQ(5u, WordAt(layerBytes, 24));
    ASSERT_FALSE(layer.m_SkeletonMask.IsNull());
    EXPECT_EQ(0u, layer.m_SkeletonMask->m_Count);

    BlendTreeNodeConstant node;
    // The 1D and direct data are supplied here, which leaves the 2D data as the one missing record
    // for the writer to fill in.
    node.m_Blend1dData = CreateRecord<Blend1dDataConstant>(passes.allocator);
    node.m_BlendDirectData = CreateRecord<BlendDirectDataConstant>(passes.allocator);
    // The first three words and two counts take 20 bytes, and the five 2D counts run from byte 20
    // to 40. The direct count is at 40 and its padded bool at 44, so the clip follows at 48 and
    // still has its default.
    const std::vector<uint8_t> nodeBytes = passes.WriteFast(node);
    // Three words, the child count, the 1D count, then the five 2D counts.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(0u, WordAt(nodeBytes, 20 + 4 * i)) << i;
    EXPECT_FALSE(node.m_Blend2dData.IsNull());
    // Then the direct data's count and its bool, padded, and the clip.
    EXPECT_EQ(0xFFFFFFFFu, WordAt(nodeBytes, 48));
}

// Older layouts: the current record's fields plus what earlier versions stored beside them.
struct StateWithLeafInfo
{
    StateConstant state;
    uint32_t leafCount = 0;
    OffsetPtr<LeafInfoConstant> leaves;

    // Writes the current fields first and the older array after them. A type tree made from this
    // struct therefore lists the array beside the state's own fields, and bytes written through it
    // match that tree.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        state.Transfer(transfer);
        TransferArray(transfer, "m_LeafInfoArray", leafCount, leaves);
    }
};

struct NodeWithThresholds
{
    BlendTreeNodeConstant node;
    // In this older form the thresholds belong to the node itself and not to a 1D data record.
    uint32_t thresholdCount = 0;
    OffsetPtr<float> thresholds;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        node.Transfer(transfer);
        TransferArray(transfer, "m_ChildThresholdArray", thresholdCount, thresholds);
    }
};

// The expected clip 6 is the place of id 1234 in the leaf info's list, which is 1, plus the index
// offset 5. Versions 1 and 2 are converted this way, while version 3 keeps the stored 1234.
// Version 1 also loses its cycle offset, and later versions keep the 0.5.
TEST_F(KestraneControllerTransferTests, OlderStatesTakeTheirLeafClipsFromTheLeafInfosAndDropTheCycleOffset)
{
    struct Case
    {
        int version;
        uint32_t expectedClip;
        float expectedCycleOffset;
    };
    const Case cases[] = {{1, 6, 0.0f}, {2, 6, 0.5f}, {3, 1234, 0.5f}};
    for (const Case& c : cases)
    {
        memory::ChainedAllocator source(2048, kMemAnimation);
        StateWithLeafInfo old;
        old.state.m_CycleOffset = 0.5f;
        SetPointers<BlendTreeConstant>(old.state.m_BlendTreeConstantCount, old.state.m_BlendTreeConstantArray,
                                       {LeafTree(1234, source)}, source);
        // The state has one blend tree and gets one leaf info. The id 77 is there so that 1234 is
        // not at position 0, which makes the position and the offset both count in the result.
        LeafInfoConstant* info = AllocateArray<LeafInfoConstant>(source, 1);
        SetValues<uint32_t>(info->m_Count, info->m_IDArray, {77, 1234}, source);
        info->m_IndexOffset = 5;
        old.leafCount = 1;
        old.leaves = info;
        TypeTree stored = StreamPasses::Tree(old, "StateConstant");
        // Node 0 is the root of the type tree and describes the state itself, so its version is
        // the one that selects the conversion. The bytes are the same in all three cases.
        stored.Nodes()[0].m_Version = (uint16_t)c.version;

        StateConstant read;
        passes.ReadTolerant(read, "StateConstant", passes.WriteFast(old), stored);
        ASSERT_EQ(1u, read.m_BlendTreeConstantCount) << c.version;
        EXPECT_EQ(c.expectedClip, read.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID) << c.version;
        EXPECT_EQ(c.expectedCycleOffset, read.m_CycleOffset) << c.version;
    }
}

// Version 1 moves the two thresholds into a 1D record created during the read. Version 2 with the
// same bytes leaves that record null, so it is the version that triggers the move and not the
// presence of the old array.
TEST_F(KestraneControllerTransferTests, AVersionOneNodeMovesItsThresholdsIntoNewOneDimensionalData)
{
    for (int version : {1, 2})
    {
        NodeWithThresholds old;
        SetValues<float>(old.thresholdCount, old.thresholds, {0.0f, 1.0f}, passes.allocator);
        TypeTree stored = StreamPasses::Tree(old, "BlendTreeNodeConstant");
        stored.Nodes()[0].m_Version = (uint16_t)version;
        // Data of version 1 had no 1D record of its own.
        stored.InternString(StoredNode(stored, "m_Blend1dData").m_Name, "m_Other");

        BlendTreeNodeConstant read;
        passes.ReadTolerant(read, "BlendTreeNodeConstant", passes.WriteFast(old), stored);
        if (version == 1)
        {
            ASSERT_FALSE(read.m_Blend1dData.IsNull());
            ASSERT_EQ(2u, read.m_Blend1dData->m_ChildCount);
            EXPECT_EQ(0.0f, read.m_Blend1dData->m_ChildThresholdArray[0]);
            EXPECT_EQ(1.0f, read.m_Blend1dData->m_ChildThresholdArray[1]);
        }
        else
            EXPECT_TRUE(read.m_Blend1dData.IsNull());
    }
}

// The bytes carry no field names; those stand in the type tree. Renaming a node there is enough to
// make the same bytes look like data stored under the older name.
TEST_F(KestraneControllerTransferTests, OlderFieldNamesReadIntoTheirCurrentMembers)
{
    memory::ChainedAllocator source(4096, kMemAnimation);
    SmallController built(source);
    TypeTree stored = StreamPasses::Tree(*built.constant, "ControllerConstant");
    // The layer array sits at the top of the controller, so a read that failed to match the name
    // would leave the layer count at 0.
    stored.InternString(StoredNode(stored, "m_LayerArray").m_Name, "m_HumanLayerArray");
    ControllerConstant read;
    passes.ReadTolerant(read, "ControllerConstant", passes.WriteFast(*built.constant), stored);
    ASSERT_EQ(1u, read.m_LayerCount);
    EXPECT_EQ(77u, read.m_LayerArray[0]->m_Binding);

    StateConstant state;
    state.m_PathID = 4242;
    // A second record with its own conversion. The conversion is looked up for the record being
    // read, so the type name passed here and to ReadTolerant has to be the state's.
    TypeTree storedState = StreamPasses::Tree(state, "StateConstant");
    storedState.InternString(StoredNode(storedState, "m_PathID").m_Name, "m_ID");
    StateConstant readState;
    passes.ReadTolerant(readState, "StateConstant", passes.WriteFast(state), storedState);
    EXPECT_EQ(4242u, readState.m_PathID);
}

// Stored data is matched by these names, so renaming a field needs a conversion for data that
// already exists. In a path, an array of pointers has two data steps, one for the element and one
// for the record it points to, while an array of plain records such as the neighbour lists has
// one.
TEST_F(KestraneControllerTransferTests, TheTypeTreeDeclaresTheStoredNamesAndVersions)
{
    ControllerConstant constant;
    TypeTree tree = StreamPasses::Tree(constant, "ControllerConstant");
    const char* const paths[] = {
        "m_LayerArray.Array.data.data.(int&)m_LayerBlendingMode",
        "m_LayerArray.Array.data.data.m_BodyMask.word2",
        "m_StateMachineArray.Array.data.data.m_StateConstantArray.Array.data.data.m_BlendTreeConstantArray.Array."
        "data.data.m_NodeArray.Array.data.data.m_Blend2dData.data.m_ChildNeighborListArray.Array.data.m_NeighborArray",
        "m_Values.data.m_ValueArray",
        "m_DefaultValues.data.m_BoolValues",
    };
    for (const char* path : paths)
        EXPECT_FALSE(TypeTreeFindByPath(tree.Root(), path).IsNull()) << path;
    const char* state = "m_StateMachineArray.Array.data.data.m_StateConstantArray.Array.data.data";
    // These versions belong with the conversions tested above: a state below 3 is converted from
    // its leaf infos, and a node below 2 from its own thresholds.
    EXPECT_EQ(3, StoredNode(tree, state).m_Version);
    EXPECT_EQ(2, StoredNode(tree, (std::string(state) + ".m_BlendTreeConstantArray.Array.data.data.m_NodeArray.Array."
                                                        "data.data")
                                      .c_str())
                     .m_Version);
}

// Each case applies one fault to a controller that passes otherwise, so a refusal can be traced to
// that fault. The clip list has two entries throughout, which is the least this controller needs.
TEST(KestraneControllerValidationTests, ABlockWhoseIndicesLeaveWhatTheyIndexIsRefused)
{
    struct Case
    {
        const char* fault;
        std::function<void(SmallController&, RuntimeBaseAllocator&)> apply;
    };
    const Case cases[] = {
        {"a transition to state 12 of three",
         [](SmallController& c, RuntimeBaseAllocator&) { c.toSecond->m_DestinationState = 12; }},
        {"a selector that is not there", [](SmallController& c, RuntimeBaseAllocator&)
         { c.toSecond->m_DestinationState = kSelectorStateEncodeKey + 1; }},
        {"a default state past the end",
         [](SmallController& c, RuntimeBaseAllocator&) { c.machine->m_DefaultState = 3; }},
        {"a layer's machine past the end",
         [](SmallController& c, RuntimeBaseAllocator&) { c.constant->m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"a layer's motion set past the machine's", [](SmallController& c, RuntimeBaseAllocator&)
         { c.constant->m_LayerArray[0]->m_StateMachineSynchronizedLayerIndex = 1; }},
        {"a stateless machine with more motion sets than layers",
         [](SmallController& c, RuntimeBaseAllocator&)
         {
             // Removing the states and selectors takes away everything that would be compared with
             // the number of motion sets, so the machine needs a separate limit on it. The same
             // empty machine with one motion set passes further down.
             c.machine->m_StateConstantCount = 0;
             c.machine->m_StateConstantArray = nullptr;
             c.machine->m_SelectorStateConstantCount = 0;
             c.machine->m_SynchronizedLayerCount = 1u << 28;
         }},
        {"a motion set without a state entry",
         [](SmallController& c, RuntimeBaseAllocator&) { c.machine->m_SynchronizedLayerCount = 2; }},
        {"a blend tree index past the state's trees",
         [](SmallController& c, RuntimeBaseAllocator&) { c.states[1]->m_BlendTreeConstantIndexArray[0] = 1; }},
        {"a blend tree index below -1",
         [](SmallController& c, RuntimeBaseAllocator&) { c.states[1]->m_BlendTreeConstantIndexArray[0] = -2; }},
        {"a clip past the clip list", [](SmallController& c, RuntimeBaseAllocator&)
         { c.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 2; }},
        {"a child before its parent", [](SmallController& c, RuntimeBaseAllocator&)
         { c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 0; }},
        {"a child past the node array", [](SmallController& c, RuntimeBaseAllocator&)
         { c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[1] = 3; }},
        {"fewer thresholds than children", [](SmallController& c, RuntimeBaseAllocator&)
         { c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildCount = 1; }},
        {"a 2D node without positions", [](SmallController& c, RuntimeBaseAllocator&)
         { c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = kBlendFreeformCartesian2D; }},
        {"a parameter slot past the defaults",
         [](SmallController& c, RuntimeBaseAllocator&) { c.constant->m_Values->m_ValueArray[1].m_Index = 1; }},
        {"no defaults", [](SmallController& c, RuntimeBaseAllocator&) { c.constant->m_DefaultValues = nullptr; }},
        {"a missing state record",
         [](SmallController& c, RuntimeBaseAllocator&) { c.machine->m_StateConstantArray[1] = nullptr; }},
        {"a neighbour past the children",
         [](SmallController& c, RuntimeBaseAllocator& allocator)
         {
             // The node has two children, so all the 2D data is sized for two: two positions, two
             // magnitudes, 2 * 2 = 4 pair vectors and pair factors, and two neighbour lists. The
             // one fault is neighbour 2 in the second list, where 0 and 1 are the valid indices.
             // With any other count wrong, the refusal would not test the neighbour check.
             BlendTreeNodeConstant& node = *c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
             node.m_BlendType = kBlendFreeformDirectional2D;
             Blend2dDataConstant* data = CreateRecord<Blend2dDataConstant>(allocator);
             SetValues<Vector2f>(data->m_ChildPositionCount, data->m_ChildPositionArray, {{0, 0}, {1, 0}}, allocator);
             SetValues<float>(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, {0, 1}, allocator);
             SetValues<Vector2f>(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, std::vector<Vector2f>(4),
                                 allocator);
             SetValues<float>(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, {0, 0, 0, 0},
                              allocator);
             data->m_ChildNeighborListCount = 2;
             data->m_ChildNeighborListArray = AllocateArray<MotionNeighborList>(allocator, 2);
             SetValues<uint32_t>(data->m_ChildNeighborListArray[1].m_Count,
                                 data->m_ChildNeighborListArray[1].m_NeighborArray, {2}, allocator);
             node.m_Blend2dData = data;
         }},
    };
    {
        memory::ChainedAllocator allocator(4096, kMemAnimation);
        SmallController sound(allocator);
        // A control for the cases below: if the undamaged controller were refused, every faulty
        // case would pass without testing its fault.
        EXPECT_TRUE(ValidateControllerConstant(sound.constant, 2));
        EXPECT_FALSE(ValidateControllerConstant(sound.constant, 1)) << "state 1 plays clip 1";
        EXPECT_FALSE(ValidateControllerConstant(nullptr, 2));
        // The selector goes together with the states, because its transition leads to state 2,
        // which would no longer exist. The layer still refers to the machine, and that is allowed.
        sound.machine->m_StateConstantCount = 0;
        sound.machine->m_StateConstantArray = nullptr;
        sound.machine->m_SelectorStateConstantCount = 0;
        EXPECT_TRUE(ValidateControllerConstant(sound.constant, 2)) << "a machine without states";
    }
    for (const Case& c : cases)
    {
        // A fresh controller for each case keeps one fault from carrying over into the next.
        memory::ChainedAllocator allocator(4096, kMemAnimation);
        SmallController faulty(allocator);
        c.apply(faulty, allocator);
        EXPECT_FALSE(ValidateControllerConstant(faulty.constant, 2)) << c.fault;
    }
}

// The counterpart of the neighbour case above: the lists name child 1 of children 0 and 1, and the
// block passes. It also shows that the Cartesian type needs no magnitudes, which are left empty
// here.
TEST(KestraneControllerValidationTests, ANeighbourListWithinTheChildrenPasses)
{
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    SmallController c(allocator);
    BlendTreeNodeConstant& node = *c.states[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    node.m_BlendType = kBlendFreeformCartesian2D;
    Blend2dDataConstant* data = CreateRecord<Blend2dDataConstant>(allocator);
    SetValues<Vector2f>(data->m_ChildPositionCount, data->m_ChildPositionArray, {{0, 0}, {1, 0}}, allocator);
    SetValues<Vector2f>(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray, std::vector<Vector2f>(4),
                        allocator);
    SetValues<float>(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, {0, 0, 0, 0}, allocator);
    // One list serves as the pattern for both elements of the array. The check on element 1 makes
    // sure that the pattern reaches more than the first element.
    MotionNeighborList prototype;
    SetValues<uint32_t>(prototype.m_Count, prototype.m_NeighborArray, {1}, allocator);
    data->m_ChildNeighborListCount = 2;
    data->m_ChildNeighborListArray = CreateMotionNeighborListArray(allocator, 2, prototype);
    node.m_Blend2dData = data;
    EXPECT_EQ(1u, data->m_ChildNeighborListArray[1].m_NeighborArray[0]);
    EXPECT_TRUE(ValidateControllerConstant(c.constant, 2));
}

TEST(KestraneControllerBlockTests, DestroyingABlendTreeGivesBackEveryBlock)
{
    memory::ChainedAllocator chained(4096, kMemAnimation);
    // A heap-like count: what the tree takes must all come back.
    struct CountingAllocator : RuntimeBaseAllocator
    {
        // Does the real work, while this wrapper keeps the count. It is held by reference, so it
        // has to outlive the wrapper.
        RuntimeBaseAllocator& inner;
        int live = 0;
        explicit CountingAllocator(RuntimeBaseAllocator& a) : inner(a) {}
        void* Allocate(uint64_t size, uint64_t alignment) override
        {
            ++live;
            return inner.Allocate(size, alignment);
        }
        void Deallocate(void* p) override
        {
            // Releasing null is allowed and must not lower the count, because no allocation stands
            // behind it.
            if (p != nullptr)
                --live;
            inner.Deallocate(p);
        }
    } counting(chained);
    BlendTreeConstant* tree = Blend1dTree(counting);
    // Adds a direct data record to the 1D data that the root already has, so that releasing the
    // tree has to reach both kinds of sub-record as well as the nodes and their arrays.
    tree->m_NodeArray[0]->m_BlendDirectData = CreateRecord<BlendDirectDataConstant>(counting);
    // Makes sure that the tree really used the counting allocator; without this, the final check
    // for 0 could pass with nothing counted.
    EXPECT_GT(counting.live, 0);
    DestroyBlendTreeConstant(tree, counting);
    DestroyBlendTreeConstant(nullptr, counting);
    // A block left behind gives a positive count, and one released twice lowers it too far.
    // Destroying the null tree must leave it unchanged.
    EXPECT_EQ(0, counting.live);
}
} // namespace controllerblocktest
} // namespace
