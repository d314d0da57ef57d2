// Blend-tree weights of the five kinds, the leaves and duration of a whole tree, the leaf count, and the
// controller's run-time records: creation from a block, the trigger-reset flags, and the memory's image.

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/controller/BlendTree.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{
namespace blendtreetest
{
using namespace kestrane;

// The returned record only points into the vector it was given, so the caller must keep that
// vector alive and must not grow it while the weights are computed.
Blend2dDataConstant Positions(std::vector<Vector2f>& positions)
{
    Blend2dDataConstant data;
    data.m_ChildPositionCount = (uint32_t)positions.size();
    data.m_ChildPositionArray = positions.data();
    return data;
}

TEST(BlendTreeWeights, OneDimensionalThresholdsBlendTheTwoNeighboursAndClampOutside)
{
    float thresholds[] = {0.0f, 1.0f};
    Blend1dDataConstant data;
    data.m_ChildCount = 2;
    data.m_ChildThresholdArray = thresholds;
    struct Case
    {
        // At 0.25 between thresholds 0 and 1, the second child gets (0.25 - 0) / (1 - 0) = 0.25
        // and the first keeps 0.75. The last case sits exactly on the upper threshold, where the
        // second child must already have the whole weight.
        float x, first, second;
    } cases[] = {{0.25f, 0.75f, 0.25f}, {-3.0f, 1.0f, 0.0f}, {7.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        // No case expects -1, so an entry that the function leaves unwritten fails the comparison.
        // Clamped inputs must therefore write their 0 as well as their 1.
        float weights[2] = {-1.0f, -1.0f};
        GetWeightsSimple1D(data, c.x, weights, 2);
        EXPECT_FLOAT_EQ(weights[0], c.first) << c.x;
        EXPECT_FLOAT_EQ(weights[1], c.second) << c.x;
    }
}

TEST(BlendTreeWeights, SimpleDirectionalSharesBetweenTheTwoNearestDirectionsAndTheCentre)
{
    std::vector<Vector2f> positions = {{0, 0}, {1, 0}, {0, 1}};
    Blend2dDataConstant data = Positions(positions);
    float weights[3];
    GetWeightsSimpleDirectional(data, Vector2f(0.5f, 0.5f), weights, 3);
    // (0.5, 0.5) is 0.5 * (1, 0) + 0.5 * (0, 1). The two shares already add up to 1, which leaves
    // the centre nothing.
    EXPECT_FLOAT_EQ(weights[0], 0.0f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights[2], 0.5f);
    // Inside the triangle of the centre and the two directions: the centre keeps the rest.
    GetWeightsSimpleDirectional(data, Vector2f(0.5f, 0.25f), weights, 3);
    // The point splits into 0.5 of (1, 0) and 0.25 of (0, 1), so the centre is left with 1 - 0.75
    // = 0.25.
    EXPECT_FLOAT_EQ(weights[0], 0.25f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights[2], 0.25f);
    // At the origin the centre child plays alone.
    GetWeightsSimpleDirectional(data, Vector2f(0.0f, 0.0f), weights, 3);
    EXPECT_FLOAT_EQ(weights[0], 1.0f);

    // Two children at the origin leave no single centre, and the expected result is no weight at
    // all. The array enters this call with 1 in its first entry from the origin case, so the zero
    // sum also shows that old results are overwritten.
    std::vector<Vector2f> twoCentres = {{0, 0}, {0, 0}, {1, 0}};
    Blend2dDataConstant doubled = Positions(twoCentres);
    GetWeightsSimpleDirectional(doubled, Vector2f(0.3f, 0.2f), weights, 3);
    EXPECT_EQ(weights[0] + weights[1] + weights[2], 0.0f);
}

TEST(BlendTreeWeights, FreeformDirectionalAtTheOriginStartsEveryChildAtOne)
{
    // Without neighbours only the angle bounds a child: at the origin every angle is 0, elsewhere not.
    std::vector<Vector2f> positions = {{1, 0}, {0, 1}, {-1, 0}};
    // These are the lengths of the three positions, kept by hand in step with them: all three are
    // unit vectors.
    float magnitudes[] = {1, 1, 1};
    // The pair tables have one entry for every ordered pair of children, hence 3 * 3 = 9 here and
    // 2 * 2 = 4 in the Cartesian test. Changing the number of children means resizing both tables
    // and their counts.
    std::vector<Vector2f> pairs(9, Vector2f(0, 0));
    float inverses[9] = {};
    MotionNeighborList lists[3];
    Blend2dDataConstant data = Positions(positions);
    data.m_ChildMagnitudeCount = 3;
    data.m_ChildMagnitudeArray = magnitudes;
    data.m_ChildPairVectorCount = 9;
    data.m_ChildPairVectorArray = pairs.data();
    data.m_ChildPairAvgMagInvCount = 9;
    data.m_ChildPairAvgMagInvArray = inverses;
    data.m_ChildNeighborListCount = 3;
    data.m_ChildNeighborListArray = lists;
    float weights[3];
    // The scratch space belongs to the caller and has one entry per child, like the weights.
    Vector2Pair scratch[3];
    GetWeightsFreeformDirectional(data, Vector2f(0, 0), weights, scratch, 3);
    for (float w : weights)
        EXPECT_FLOAT_EQ(w, 1.0f / 3.0f);
    // Towards (0, 1): angle 0 for child 1, a quarter turn for the others, so 1 : 0.5 : 0.5.
    GetWeightsFreeformDirectional(data, Vector2f(0, 2), weights, scratch, 3);
    // The raw weights 1, 0.5 and 0.5 add up to 2; dividing by that sum gives 0.5, 0.25 and 0.25.
    // The length of the input, 2, plays no part here because there are no neighbours to measure
    // against.
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights[0], 0.25f);
    EXPECT_FLOAT_EQ(weights[2], 0.25f);
}

TEST(BlendTreeWeights, FreeformCartesianWeighsByNeighbourReachAndSharesEquallyWhenAllFail)
{
    // Two children at 0 and 1 on x, each the other's neighbour.
    std::vector<Vector2f> positions = {{0, 0}, {1, 0}};
    // Entry 2 is the vector from child 0 to child 1 and entry 1 the way back; entries 0 and 3 pair
    // a child with itself and stay zero. The order matters: with entries 1 and 2 swapped, the
    // point would seem to lie behind both children and the shares below would no longer come out.
    std::vector<Vector2f> pairs = {{0, 0}, {-1, 0}, {1, 0}, {0, 0}};
    float inverses[4] = {0, 1, 1, 0};
    uint32_t of0[] = {1}, of1[] = {0};
    MotionNeighborList lists[2];
    lists[0].m_Count = 1;
    lists[0].m_NeighborArray = of0;
    lists[1].m_Count = 1;
    lists[1].m_NeighborArray = of1;
    Blend2dDataConstant data = Positions(positions);
    data.m_ChildPairVectorCount = 4;
    data.m_ChildPairVectorArray = pairs.data();
    data.m_ChildPairAvgMagInvCount = 4;
    data.m_ChildPairAvgMagInvArray = inverses;
    data.m_ChildNeighborListCount = 2;
    data.m_ChildNeighborListArray = lists;
    float weights[2];
    Vector2Pair scratch[2];
    GetWeightsFreeformCartesian(data, Vector2f(0.25f, 0), weights, scratch, 2);
    // The point has gone 0.25 of the way from child 0 to child 1, so child 0 keeps 1 - 0.25 =
    // 0.75. Seen from child 1 it has gone 0.75 of the way back, which leaves 0.25.
    EXPECT_FLOAT_EQ(weights[0], 0.75f);
    EXPECT_FLOAT_EQ(weights[1], 0.25f);
    // Pair vectors that put p beyond both children: every weight 0 before the division.
    std::vector<Vector2f> against = {{0, 0}, {-1, 0}, {-1, 0}, {0, 0}};
    // Only the pair vectors change; positions and neighbour lists stay. Both vectors now point
    // along -x, and p = -3 lies 3 units that way from child 0 and 4 from child 1. Both are past
    // the reach of 1, so 1 - 3 and 1 - 4 are cut off at 0.
    data.m_ChildPairVectorArray = against.data();
    GetWeightsFreeformCartesian(data, Vector2f(-3.0f, 0), weights, scratch, 2);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    // Dividing 0 by a sum of 0 would give NaN; the equal share of 1 / 2 takes the place of that
    // division.
    EXPECT_FALSE(std::isnan(weights[0]));
}

// A controller's parameters, and writer-built trees over them, with clips of known lengths.
class BlendTreeBlock : public ::testing::Test
{
protected:
    // Blocks made by the writer live in this allocator for as long as the fixture does, so the
    // references returned by Build stay valid for the whole test. Run-time records come from the
    // heap and are destroyed explicitly.
    memory::ChainedAllocator blocks{4096, kMemAnimation};
    memory::HeapAllocator heap{kMemAnimation};
    std::map<uint32_t, core::string> names;
    ControllerConstant* constant = nullptr;
    ValueArray* values = nullptr;
    // The size is fixed here because Build stores the addresses of these elements. Growing the
    // vector afterwards would leave clipPointers, and through it clipList, dangling.
    std::vector<ClipMuscleConstant> clips = std::vector<ClipMuscleConstant>(4);
    std::vector<const ClipMuscleConstant*> clipPointers;
    ControllerClipList clipList;

    // TearDown runs before the fixture's members are destroyed, so the heap still exists when the
    // values go back to it.
    void TearDown() override { DestroyValueArray(values, heap); }

    // Wraps the motion in the smallest controller that can hold it, one layer with one state, and
    // returns the tree written for that state. Call it once per test: a second call would append
    // the same clip pointers again and replace the values without destroying the earlier ones.
    const BlendTreeConstant& Build(const controllerwriter::MotionDescription& motion,
                                   std::vector<controllerwriter::ParameterDescription> parameters)
    {
        for (uint32_t i = 0; i < clips.size(); ++i)
        {
            clips[i].m_StartTime = 0.0f;
            // Clip i lasts 2 * (i + 1) seconds, so clips 0 to 3 last 2, 4, 6 and 8. The lengths
            // differ so that a blended duration shows which clips went into it.
            clips[i].m_StopTime = 2.0f * (float)(i + 1);
            clipPointers.push_back(&clips[i]);
        }
        clipList.count = (uint32_t)clipPointers.size();
        clipList.clips = clipPointers.data();
        controllerwriter::ControllerDescription description;
        description.parameters = std::move(parameters);
        controllerwriter::LayerDescription layer;
        layer.name = "Base";
        controllerwriter::StateDescription state;
        state.name = "Blend";
        state.motion = motion;
        layer.states.push_back(state);
        description.layers.push_back(layer);
        constant = controllerwriter::WriteControllerConstant(description, blocks, names);
        // An EXPECT is used because the ASSERT macros return without a value and so can't be used
        // in a function that returns one.
        EXPECT_NE(constant, nullptr);
        values = CreateValueArray(constant->m_Values.Get(), heap);
        // Gives each parameter its default from the description, so a test can set its blend
        // inputs through Build alone and needs SetFloat only for later changes.
        ValueArrayCopy(constant->m_DefaultValues.Get(), values);
        const StateConstant& written = *constant->m_StateMachineArray[0]->m_StateConstantArray[0];
        return *written.m_BlendTreeConstantArray[0];
    }

    // Works in two steps: the hashed name finds the parameter's place among all parameters, and
    // m_Index of that entry gives its slot in the array of floats. The two differ once parameter
    // types are mixed, so neither may stand in for the other. The type isn't checked; the name
    // must belong to a float parameter. A failed ASSERT leaves this helper only, and the calling
    // test goes on.
    void SetFloat(const char* name, float value)
    {
        const int32_t index = FindValueIndex(constant->m_Values.Get(), controllerwriter::HashName(name));
        ASSERT_GE(index, 0);
        values->m_FloatValues[constant->m_Values->m_ValueArray[index].m_Index] = value;
    }

    // The filled leaves as (clip, weight, leaf index).
    struct Leaf
    {
        int32_t clip;
        float weight;
        int32_t index;
    };
    // Creates the output and workspace to fit this tree, evaluates it with the current values, and
    // copies the leaves out before both records are destroyed. Parameter changes made between two
    // calls therefore show up in the second one.
    std::vector<Leaf> Evaluate(const BlendTreeConstant& tree, float& duration)
    {
        BlendTreeInput input{constant->m_Values.Get(), values};
        BlendTreeOutput* output = CreateBlendTreeOutput(CountBlendTreeLeaves(tree), heap);
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(BlendTreeWorkspaceSize(tree), heap);
        EvaluateBlendTree(tree, input, *output, *workspace, clipList);
        std::vector<Leaf> leaves;
        // A clipID of -1 ends the filled part. The capacity check is needed as well, since an
        // output whose leaves are all in use has no such end mark.
        for (uint32_t i = 0; i < output->capacity && output->leaves[i].clipID != -1; ++i)
            leaves.push_back({output->leaves[i].clipID, output->leaves[i].weight, output->leaves[i].leafIndex});
        duration = output->duration;
        DestroyBlendTreeOutput(output, heap);
        DestroyBlendTreeWorkspace(workspace, heap);
        return leaves;
    }
};

controllerwriter::MotionDescription Clip(uint32_t clip)
{
    controllerwriter::MotionDescription motion;
    motion.kind = controllerwriter::MotionDescription::kClip;
    motion.clip = clip;
    return motion;
}

TEST_F(BlendTreeBlock, ATreeGivesItsWeightedLeavesInNodeOrderWithTheBlendedDuration)
{
    // A 1D node over clips 0, 1 and 2 (2, 4 and 6 s long) at thresholds 0, 1, 2.
    controllerwriter::MotionDescription blend;
    blend.kind = controllerwriter::MotionDescription::kBlend1d;
    blend.parameter = "Speed";
    blend.thresholds = {0, 1, 2};
    blend.children = {Clip(0), Clip(1), Clip(2)};
    // 1.5 lies halfway between thresholds 1 and 2, so clips 1 and 2 get 0.5 each and clip 0 gets
    // nothing and is left out. The expected duration is 2 + 3 = 5 seconds.
    const BlendTreeConstant& tree = Build(blend, {{"Speed", 1, 1.5f}});
    float duration = 0.0f;
    std::vector<Leaf> leaves = Evaluate(tree, duration);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].clip, 1);
    EXPECT_EQ(leaves[0].index, 1); // the weightless first leaf still counts
    EXPECT_FLOAT_EQ(leaves[0].weight, 0.5f);
    EXPECT_EQ(leaves[1].clip, 2);
    EXPECT_EQ(leaves[1].index, 2);
    EXPECT_FLOAT_EQ(duration, 0.5f * 4.0f + 0.5f * 6.0f);
}

TEST_F(BlendTreeBlock, DirectWeightsAreNormalisedOnlyAboveOneAndAWeightlessTreeLastsOne)
{
    controllerwriter::MotionDescription direct;
    direct.kind = controllerwriter::MotionDescription::kBlendDirect;
    direct.childParameters = {"A", "B"};
    direct.children = {Clip(0), Clip(1)};
    const BlendTreeConstant& tree = Build(direct, {{"A", 1, 2.0f}, {"B", 1, -1.0f}});
    BlendDirectDataConstant& data = *tree.m_NodeArray[0]->m_BlendDirectData;
    // The flag is switched on directly in the written block, before the weights are first asked
    // for.
    data.m_NormalizedBlendValues = true;
    float weights[2];
    BlendTreeInput input{constant->m_Values.Get(), values};
    GetWeightsDirect(data, input, weights, 2);
    // The sum that decides is that of the raw values: 2 + (-1) = 1 is not above 1, so A stays at 2
    // although normalising is on. B is then cut off at 0. If the negative value were cut off
    // before summing, the sum would be 2 and A would come out as 1.
    EXPECT_FLOAT_EQ(weights[0], 2.0f);
    EXPECT_FLOAT_EQ(weights[1], 0.0f);
    SetFloat("B", 2.0f);
    GetWeightsDirect(data, input, weights, 2);
    // Now the sum is 2 + 2 = 4, above 1, and each value is divided by it.
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);

    SetFloat("A", 0.0f);
    SetFloat("B", 0.0f);
    float duration = 0.0f;
    EXPECT_TRUE(Evaluate(tree, duration).empty());
    // With no weighted clip the weighted sum of lengths would be 0; the tree reports a duration of
    // 1 instead.
    EXPECT_EQ(duration, 1.0f);
}

TEST_F(BlendTreeBlock, AMissingBlendParameterReadsAsZero)
{
    controllerwriter::MotionDescription blend;
    blend.kind = controllerwriter::MotionDescription::kBlend1d;
    blend.parameter = "Speed";
    blend.thresholds = {0, 1};
    blend.children = {Clip(0), Clip(1)};
    const BlendTreeConstant& tree = Build(blend, {{"Speed", 1, 1.0f}});
    // Replaces the hash of "Speed" by an ID that no parameter of this block is meant to have. The
    // parameter's default is 1, which would select clip 1, so full weight on clip 0 shows that 0
    // was read and not the default.
    tree.m_NodeArray[0]->m_BlendEventID = 12345;
    float duration = 0.0f;
    std::vector<Leaf> leaves = Evaluate(tree, duration);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].clip, 0);
    EXPECT_FLOAT_EQ(leaves[0].weight, 1.0f);
}

TEST(BlendTreeLeaves, ANodeReachedOnTwoPathsCountsTwice)
{
    // 0 -> {1, 2}; 1 -> {3}; 2 -> {3, 4}; 3 and 4 are leaves.
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    BlendTreeConstant tree;
    const std::vector<std::vector<uint32_t>> children = {{1, 2}, {3}, {3, 4}, {}, {}};
    tree.m_NodeCount = (uint32_t)children.size();
    tree.m_NodeArray = AllocateOffsetPtrArray(allocator, tree.m_NodeCount, OffsetPtr<BlendTreeNodeConstant>());
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        BlendTreeNodeConstant* node = CreateRecord<BlendTreeNodeConstant>(allocator);
        node->m_ChildCount = (uint32_t)children[i].size();
        node->m_ChildIndices = AllocateArray<uint32_t>(allocator, node->m_ChildCount);
        for (uint32_t k = 0; k < node->m_ChildCount; ++k)
            node->m_ChildIndices[k] = children[i][k];
        // Leaves take their own node index as clip, so nodes 3 and 4 play clips 3 and 4; inner
        // nodes are marked with kNoClip.
        node->m_ClipID = children[i].empty() ? i : kNoClip;
        tree.m_NodeArray[i] = node;
    }
    // The three paths are 0-1-3, 0-2-3 and 0-2-4, so node 3 counts twice. The workspace size
    // matches the 5 nodes, not the 6 visits made when every path is walked.
    EXPECT_EQ(CountBlendTreeLeaves(tree), 3u);
    EXPECT_EQ(BlendTreeWorkspaceSize(tree), 5u);
    EXPECT_EQ(CountBlendTreeLeaves(BlendTreeConstant()), 0u);

    // Evaluation fills the two leaf nodes once each: the machine's records need no more than two.
    StateConstant state;
    // The records around the tree are plain locals, and the nodes belong to the allocator above,
    // so nothing here has to be released.
    OffsetPtr<BlendTreeConstant> trees[1];
    trees[0] = &tree;
    state.m_BlendTreeConstantCount = 1;
    state.m_BlendTreeConstantArray = trees;
    OffsetPtr<StateConstant> states[1];
    states[0] = &state;
    StateMachineConstant machine;
    machine.m_StateConstantCount = 1;
    machine.m_StateConstantArray = states;
    // This number differs from the 3 of CountBlendTreeLeaves for the same tree, so the two counts
    // can't be swapped for one another.
    EXPECT_EQ(StateMachineMaxLeafCount(machine), 2u);
}

// Run-time records made from writer-built blocks.
class ControllerRecords : public ::testing::Test
{
protected:
    memory::ChainedAllocator blocks{4096, kMemAnimation};
    memory::HeapAllocator heap{kMemAnimation};
    std::map<uint32_t, core::string> names;

    ControllerConstant* Write(const controllerwriter::ControllerDescription& description)
    {
        ControllerConstant* constant = controllerwriter::WriteControllerConstant(description, blocks, names);
        EXPECT_NE(constant, nullptr);
        return constant;
    }
};

// Builds a layer whose defaults can be told from zeroed memory: the default state is the second
// one, index 1, and the weight is 0.5. Two layers of one controller need different names when one
// refers to the other, as in the snapshot test.
controllerwriter::LayerDescription TwoStateLayer(const char* name)
{
    controllerwriter::LayerDescription layer;
    layer.name = name;
    controllerwriter::StateDescription a, b;
    a.name = "A";
    a.motion = Clip(0);
    b.name = "B";
    b.motion = Clip(1);
    layer.states = {a, b};
    layer.defaultState = "B";
    layer.defaultWeight = 0.5f;
    return layer;
}

TEST_F(ControllerRecords, AControllerWithoutStateMachinesHasEmptyRecords)
{
    ControllerConstant* constant = Write({});
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_StateMachineCount, 0u);
    // Arrays without elements are expected as null pointers, not as empty allocations, so a reader
    // has to go by the count before following the pointer.
    EXPECT_TRUE(memory->m_StateMachineMemory.IsNull());
    EXPECT_EQ(memory->m_LayerCount, 0u);
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, heap);
    EXPECT_EQ(workspace->count, 0u);
    EXPECT_EQ(workspace->stateMachineOutputs, nullptr);
    EXPECT_EQ(workspace->triggerReset, nullptr);
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
}

TEST_F(ControllerRecords, TriggerResetFlagsExistOnlyForBoolAndTriggerParameters)
{
    controllerwriter::ControllerDescription floats;
    floats.parameters = {{"Speed", 1, 1.0f}, {"Count", 3, 2.0f}};
    floats.layers = {TwoStateLayer("Base")};
    ControllerWorkspace* without = CreateControllerWorkspace(*Write(floats), heap);
    EXPECT_EQ(without->triggerReset, nullptr);
    EXPECT_EQ(without->stateMachineWorkspaces[0]->triggerReset, nullptr);
    DestroyControllerWorkspace(without, heap);

    controllerwriter::ControllerDescription mixed = floats;
    // The copy already has the two parameters and the layer from above. Only the two added here
    // need a reset flag, which is why the count below is 2 and not 4.
    mixed.parameters.push_back({"Jump", 9, 0.0f});
    mixed.parameters.push_back({"Crouch", 4, 1.0f});
    ControllerWorkspace* with = CreateControllerWorkspace(*Write(mixed), heap);
    ASSERT_NE(with->triggerReset, nullptr);
    // Both pointers name the same array: a flag set through the state machine's workspace is seen
    // through the controller's, and the array has one owner to free it.
    EXPECT_EQ(with->stateMachineWorkspaces[0]->triggerReset, with->triggerReset);
    EXPECT_EQ(with->stateMachineWorkspaces[0]->triggerResetCount, 2u);
    EXPECT_FALSE(with->triggerReset[0] || with->triggerReset[1]);
    EXPECT_EQ(with->count, 1u);
    EXPECT_NE(with->stateMachineOutputs[0], nullptr);
    EXPECT_EQ(with->stateMachineOutputs[0]->currentEvents, kNoStateEvents);
    EXPECT_EQ(with->motionSetWeightCount, 1u);
    DestroyControllerWorkspace(with, heap);
}

TEST_F(ControllerRecords, AFreshMemorySitsInTheDefaultStateWithTheDefaultValuesAndWeights)
{
    controllerwriter::ControllerDescription description;
    description.parameters = {{"Speed", 1, 1.5f}, {"Crouch", 4, 1.0f}};
    description.layers = {TwoStateLayer("Base")};
    ControllerConstant* constant = Write(description);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ASSERT_EQ(memory->m_StateMachineCount, 1u);
    const StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
    // State "B" is the layer's default and the second in its list, hence index 1.
    EXPECT_EQ(machine.m_CurrentStateIndex, 1u);
    EXPECT_EQ(machine.m_CurrentStateTime, 0.0f);
    EXPECT_FALSE(machine.m_InTransition);
    EXPECT_EQ(machine.m_SelectorFlags, 1u);
    EXPECT_EQ(machine.m_TransitionIndex, -1);
    EXPECT_EQ(machine.m_TransitionSource, -1);
    ASSERT_EQ(machine.m_MotionSetCount, 1u);
    EXPECT_EQ(machine.m_SynchronizedLayerAutoWeightArray[0], 0.0f);
    ASSERT_EQ(memory->m_LayerCount, 1u);
    EXPECT_EQ(memory->m_LayerWeights[0], 0.5f);
    EXPECT_EQ(memory->m_Values->m_FloatValues[0], 1.5f);
    // Each type has its own array, so "Crouch", the second parameter, is at index 0 of the bools.
    // Its default is given as the float 1 and arrives as true.
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    EXPECT_EQ(memory->m_UpdateStage, 0u);
    DestroyControllerMemory(memory, heap);
}

TEST_F(ControllerRecords, ASnapshotRestoredIntoItsBlockReproducesEveryMember)
{
    controllerwriter::ControllerDescription description;
    description.parameters = {{"Speed", 1, 1.0f}, {"Count", 3, 0.0f}, {"Jump", 9, 0.0f}};
    description.layers = {TwoStateLayer("Base"), TwoStateLayer("Upper")};
    // "Upper" follows the state machine of "Base" and adds a motion set to it instead of a machine
    // of its own. The three layers therefore give two machines, and the first of them has two
    // motion sets.
    description.layers[1].synchronizedWith = "Base";
    description.layers[1].synchronizedMotions = {{"A", Clip(2)}};
    description.layers.push_back(TwoStateLayer("Third"));
    ControllerConstant* constant = Write(description);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    // Every member of a state machine's memory a different value.
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
    ASSERT_EQ(machine.m_MotionSetCount, 2u);
    machine.m_SynchronizedLayerAutoWeightArray[0] = 0.25f;
    machine.m_SynchronizedLayerAutoWeightArray[1] = 0.75f;
    // From here 24 members of four bytes each are filled as one run of words with 1.5, 2.5 up to
    // 24.5. memcpy is used because the run mixes integers and floats and only the bits matter. The
    // count depends on the layout of StateMachineMemory: adding, removing or moving a member there
    // means adapting it here and in the comparison below.
    uint32_t* words = &machine.m_CurrentStateIndex;
    for (uint32_t i = 0; i < 24; ++i)
    {
        const float value = (float)i + 1.5f;
        std::memcpy(words + i, &value, 4);
    }
    // The seven bools are treated as one run too, set to true at even places and false at odd
    // ones, so that neighbours swapped in the copy would show.
    bool* flags = &machine.m_InInterruptedTransition;
    for (uint32_t i = 0; i < 7; ++i)
        flags[i] = i % 2 == 0;
    memory->m_LayerWeights[2] = 0.125f;
    memory->m_Values->m_FloatValues[0] = 3.5f;
    memory->m_Values->m_IntValues[0] = -7;
    memory->m_Values->m_BoolValues[0] = true;
    memory->m_UpdateStage = 2;

    uint32_t size = 0;
    ControllerMemory* image = SnapshotControllerMemory(*memory, heap, size);
    ASSERT_NE(image, nullptr);
    uint32_t blockSize = 0;
    // A second snapshot serves as the block that is restored into. It starts out equal to the
    // image and is then changed; the time of 9 can't match a filled member, as all of those end in
    // .5.
    ControllerMemory* block = SnapshotControllerMemory(*memory, heap, blockSize);
    // The block goes on playing before the restore.
    block->m_StateMachineMemory[0]->m_CurrentStateTime = 9.0f;
    block->m_StateMachineMemory[0]->m_SynchronizedLayerAutoWeightArray[1] = 0.0f;
    block->m_Values->m_FloatValues[0] = 0.0f;
    ControllerMemory* restored = RestoreControllerMemory(*image, size, block, blockSize, heap);
    // Image and block have the same size, so the restore works in place and gives back the same
    // pointer.
    ASSERT_EQ(restored, block);
    EXPECT_TRUE(restored->m_Restored);

    const StateMachineMemory& back = *restored->m_StateMachineMemory[0];
    EXPECT_EQ(back.m_SynchronizedLayerAutoWeightArray[0], 0.25f);
    EXPECT_EQ(back.m_SynchronizedLayerAutoWeightArray[1], 0.75f);
    // Covers the 24 words and the 7 bools in one comparison of 103 bytes, which relies on the
    // bools following the words without a gap.
    EXPECT_EQ(std::memcmp(&back.m_CurrentStateIndex, &machine.m_CurrentStateIndex, 24 * 4 + 7), 0);
    EXPECT_EQ(back.m_CurrentStateTime, machine.m_CurrentStateTime);
    EXPECT_EQ(restored->m_LayerWeights[2], 0.125f);
    EXPECT_EQ(restored->m_Values->m_FloatValues[0], 3.5f);
    EXPECT_EQ(restored->m_Values->m_IntValues[0], -7);
    EXPECT_TRUE(restored->m_Values->m_BoolValues[0]);
    EXPECT_EQ(restored->m_UpdateStage, 2u);
    // The whole image again, restored flag aside.
    restored->m_Restored = false;
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    WriteBlobImage(*memory, first);
    WriteBlobImage(*restored, second);
    // Sizes are compared first, and with an ASSERT, because memcmp reads first.size() bytes from
    // both buffers.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);

    // An image larger than the block goes into a new one.
    ControllerMemory* small = static_cast<ControllerMemory*>(heap.Allocate(16, 16));
    ControllerMemory* moved = RestoreControllerMemory(*image, size, small, 16, heap);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_Values->m_IntValues[0], -7);
    Release(heap, moved);
    // restored and block are the same pointer, so it is released once. Snapshots and restored
    // memories go back through Release as single blocks, whereas the memory made by
    // CreateControllerMemory has its own destroy function.
    Release(heap, restored);
    Release(heap, image);
    DestroyControllerMemory(memory, heap);
}
} // namespace blendtreetest
} // namespace
