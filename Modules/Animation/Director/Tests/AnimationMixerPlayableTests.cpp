// The mixer and the layer mixer over playables that write known values into a binding with a value of each
// kind: default fill, the full-weight shortcut, rotation hemispheres, integers, delays, override and additive
// layers, skeleton masks and layer weights.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace mixerplayabletest
{
using namespace animationplayabletest;

// Runs small graphs of mixers over writers whose values are known, so that each expected result
// can be worked out by hand. The fixture binds one slot set, with float default 10 and int default
// 7, and Writer supplies inputs holding a chosen float and int. A test connects its inputs, binds
// the tree, then runs the motion and pose passes into an output that belongs to the fixture.
// Weights and layer settings come after the connection, since that is what creates the input or
// layer they apply to. The defaults differ from the written values, so a default that leaks in or
// goes missing shows in the result.
class MixerPlayableTest : public AnimationPlayableTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Writer and Create need the graph it makes.
        AnimationPlayableTest::SetUp();
        UseHandBinding();
    }
    WritingPlayable* Writer(float level, int32_t count = 0)
    {
        WritingPlayable* writer = Create<WritingPlayable>();
        writer->level = level;
        writer->count = count;
        return writer;
    }
};

TEST_F(MixerPlayableTest, WeightsBelowOneAreFilledWithTheDefault)
{
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    Connect(Writer(2.0f), mixer, 0.5f);
    Connect(Writer(4.0f), mixer, 0.25f);
    BindTree(*mixer);
    EvalOutput& output = NewOutput();
    Evaluate(*mixer, output);
    // 0.5 x 2 + 0.25 x 4 + 0.25 x the default 10.
    EXPECT_NEAR(4.5f, output.values->m_FloatValues[0], 1e-5f);
    EXPECT_TRUE(output.mask->m_FloatValues[0]);

    // The same tree is evaluated again with only the input flag changed. The missing weight of
    // 0.25 is now left out, giving 0.5 x 2 + 0.25 x 4 = 2.
    m_Input.additiveLayer = true;
    Evaluate(*mixer, output);
    EXPECT_NEAR(2.0f, output.values->m_FloatValues[0], 1e-5f) << "an additive layer takes no default";
}

TEST_F(MixerPlayableTest, ALoneInputAtFullWeightWritesStraightIntoTheCallersOutput)
{
    // The first weight is just short of full, to show that the shortcut needs exactly 1 and not a
    // value close to it.
    for (float weight : {0.999f, 1.0f})
    {
        SCOPED_TRACE(weight);
        AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
        WritingPlayable* writer = Writer(2.0f);
        Connect(writer, mixer, weight);
        BindTree(*mixer);
        EvalOutput& output = NewOutput();
        Evaluate(*mixer, output);
        // Evaluate runs both passes and the writer notes its output in each, hence two entries.
        ASSERT_EQ(2u, writer->outputs.size());
        if (weight == 1.0f)
        {
            EXPECT_EQ(&output, writer->outputs[0]);
            // Compared exactly, because on this path the value is not multiplied by a weight.
            EXPECT_EQ(2.0f, output.values->m_FloatValues[0]);
        }
        else
        {
            EXPECT_NE(&output, writer->outputs[0]);
            // 1.998 from the writer plus 0.01 from the default gives 2.008, which the tolerance
            // can tell from a plain 2.
            EXPECT_NEAR(0.999f * 2.0f + 0.001f * 10.0f, output.values->m_FloatValues[0], 1e-5f);
        }
    }
}

TEST_F(MixerPlayableTest, OppositeRotationsOfOneTurnBlendToThatTurn)
{
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    const kestrane::float4 q(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    WritingPlayable* a = Writer(0.0f);
    WritingPlayable* b = Writer(0.0f);
    a->turn = q;
    // A quaternion and its negation describe the same rotation. A plain weighted sum, 0.5 x q +
    // 0.5 x -q, would cancel to zero, so the mixer has to bring both to one hemisphere first.
    b->turn = kestrane::float4(-q.x, -q.y, -q.z, -q.w);
    Connect(a, mixer, 0.5f);
    Connect(b, mixer, 0.5f);
    BindTree(*mixer);
    EvalOutput& output = NewOutput();
    Evaluate(*mixer, output);
    const kestrane::float4 r = output.values->m_QuaternionValues[0];
    // The signs are checked too: the result must lie on the side of the first input, q, and not of
    // its negation.
    EXPECT_NEAR(q.y, r.y, 1e-5f);
    EXPECT_NEAR(q.w, r.w, 1e-5f);
}

TEST_F(MixerPlayableTest, AnIntegerTakesTheHeaviestInputsValueAndTheFirstOnEqualWeights)
{
    struct Case
    {
        float first, second;
        int32_t expected;
    };
    // Integers are picked, not averaged: 0.3 against 0.6 gives the second input's 9, and the tie
    // at 0.4 stays with the first input's 5. The weights leave a remainder in every case, yet the
    // default 7 must not appear.
    const Case cases[] = {{0.3f, 0.6f, 9}, {0.6f, 0.3f, 5}, {0.4f, 0.4f, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
        AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
        Connect(Writer(0.0f, 5), mixer, c.first);
        Connect(Writer(0.0f, 9), mixer, c.second);
        BindTree(*mixer);
        EvalOutput& output = NewOutput();
        Evaluate(*mixer, output);
        EXPECT_EQ(c.expected, output.values->m_IntValues[0]);
    }
}

TEST_F(MixerPlayableTest, ADelayedInputContributesNothing)
{
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    WritingPlayable* playing = Writer(2.0f);
    WritingPlayable* delayed = Writer(100.0f);
    // The delay is set directly on the playable, and no time is advanced, so it is still pending
    // in both passes.
    delayed->m_Delay = 1.0;
    Connect(playing, mixer, 0.5f);
    Connect(delayed, mixer, 0.5f);
    BindTree(*mixer);
    EvalOutput& output = NewOutput();
    Evaluate(*mixer, output);
    EXPECT_TRUE(delayed->outputs.empty());
    // The delayed input's half goes to the default: 1 + 5 = 6. Sharing its weight among the
    // playing inputs would give 2, and counting its value would give 51.
    EXPECT_NEAR(0.5f * 2.0f + 0.5f * 10.0f, output.values->m_FloatValues[0], 1e-5f);
}

TEST_F(MixerPlayableTest, OverrideLayersBlendTowardsTheirValueAndAdditiveLayersAddTheirShare)
{
    struct Case
    {
        bool additive;
        float expected;
    };
    // With 2 below and 6 on top at weight 0.5, override gives 2 + (6 - 2) x 0.5 = 4 and additive
    // gives 2 + 6 x 0.5 = 5.
    const Case cases[] = {{false, 4.0f}, {true, 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.additive ? "additive" : "override");
        AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
        Connect(Writer(2.0f), layers, 1.0f);
        Connect(Writer(6.0f), layers, 0.5f);
        // Set after the second connection, because layer 1 must exist: an index past the layers is
        // ignored.
        layers->SetLayerAdditive(1, c.additive);
        BindTree(*layers);
        EvalOutput& output = NewOutput();
        Evaluate(*layers, output);
        EXPECT_NEAR(c.expected, output.values->m_FloatValues[0], 1e-5f);
    }
}

TEST_F(MixerPlayableTest, ALayerWhoseSkeletonMaskLacksABoneLeavesItToTheLayersBelow)
{
    AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
    WritingPlayable* base = Writer(0.0f);
    WritingPlayable* arms = Writer(0.0f);
    for (kestrane::float3& p : base->positions)
        p = kestrane::float3(1, 0, 0);
    for (kestrane::float3& p : arms->positions)
        p = kestrane::float3(5, 0, 0);
    Connect(base, layers, 1.0f);
    Connect(arms, layers, 1.0f);
    // Both layers have full weight, so whatever the mask lets through shows the upper layer's 5
    // and whatever it blocks keeps the base's 1.
    const kestrane::SkeletonMaskElement armOnly[] = {{kArmPath, 1.0f}, {kLegPath, 0.0f}};
    kestrane::SkeletonMask* mask = kestrane::CreateSkeletonMask(2, armOnly, m_Allocator);
    layers->SetLayerMasks(1, kestrane::HumanPoseMaskFull(), mask);
    // The mask is destroyed before the tree is bound, so the layer must not depend on the caller's
    // mask once SetLayerMasks has returned.
    kestrane::DestroySkeletonMask(mask, m_Allocator);
    BindTree(*layers);
    EvalOutput& output = NewOutput();
    Evaluate(*layers, output);
    EXPECT_EQ(5.0f, output.values->m_PositionValues[1].x) << "the arm";
    EXPECT_EQ(1.0f, output.values->m_PositionValues[2].x) << "the leg";
    EXPECT_EQ(5.0f, output.values->m_PositionValues[0].x) << "the root's path 0 matches the first weighted element";
    EXPECT_TRUE(layers->GetLayerValueMask(1)->m_FloatValues[0]) << "floats pass every mask";
    EXPECT_TRUE(layers->LayerAffectsRoot(0));
    // This answer is separate from the value mask: layer 1 says no here although the root's
    // position slot took its 5 above.
    EXPECT_FALSE(layers->LayerAffectsRoot(1)) << "a masked layer without a root-motion bone";
}

TEST_F(MixerPlayableTest, AMotionPassWithoutValuesBlendsOnlyTheRootThroughTheLayers)
{
    AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
    WritingPlayable* base = Writer(2.0f);
    WritingPlayable* top = Writer(6.0f);
    for (int i = 0; i < 3; ++i)
    {
        base->positions[i] = kestrane::float3(1, 0, 0);
        top->positions[i] = kestrane::float3(3, 0, 0);
    }
    Connect(base, layers, 1.0f);
    Connect(top, layers, 0.5f);
    BindTree(*layers);
    EvalOutput& output = NewOutput();
    // Markers that neither layer writes. If the motion pass touched the arm or the float, the -7
    // would be gone.
    output.values->m_PositionValues[1] = kestrane::float3(-7, 0, 0);
    output.values->m_FloatValues[0] = -7.0f;
    m_Input.valuesWanted = false;
    layers->MotionPass(m_Constant, m_Input, output);
    // 1 + (3 - 1) x 0.5 = 2.
    EXPECT_EQ(2.0f, output.values->m_PositionValues[0].x) << "the root, half way to the top layer";
    EXPECT_EQ(-7.0f, output.values->m_PositionValues[1].x);
    EXPECT_EQ(-7.0f, output.values->m_FloatValues[0]);
    m_Input.valuesWanted = true;
    // The pose pass then fills in what the motion pass left alone: the arm becomes 2, and the
    // float 2 + (6 - 2) x 0.5 = 4.
    layers->PosePass(m_Constant, m_Input, output);
    EXPECT_EQ(2.0f, output.values->m_PositionValues[1].x);
    EXPECT_EQ(4.0f, output.values->m_FloatValues[0]);
}

TEST_F(MixerPlayableTest, ANegativeInputWeightIsKeptAsTheLayerWeightOnly)
{
    AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
    Connect(Writer(2.0f), layers, 1.0f);
    Connect(Writer(6.0f), layers, 0.5f);
    EXPECT_EQ(2, layers->GetLayerCount());
    EXPECT_EQ(0.5f, layers->GetLayer(1).weight);
    // The layer takes the negative weight as given while the input keeps its last accepted 0.5, so
    // the two weights differ from here on.
    layers->SetInputWeight(1, -0.5f);
    EXPECT_EQ(-0.5f, layers->GetLayer(1).weight);
    EXPECT_EQ(0.5f, layers->GetInputWeight(1));
    layers->SetLayerWeight(7, 1.0f);
    layers->SetLayerAdditive(7, true);
    EXPECT_EQ(2, layers->GetLayerCount()) << "indices past the layers are ignored";

    // A layer of weight 0 hands its clips no events.
    AnimationClip* steps = NewClip("steps", 1, 0, 1, 0, 1);
    AddEvent(*steps, 0.5f);
    AnimationLayerMixerPlayable* eventLayers = Create<AnimationLayerMixerPlayable>();
    AnimationClipPlayable* heard = m_Graph->CreatePlayable<AnimationClipPlayable>(steps);
    AnimationClipPlayable* silent = m_Graph->CreatePlayable<AnimationClipPlayable>(steps);
    Connect(heard, eventLayers, 0.5f);
    Connect(silent, eventLayers, 1.0f);
    // The input weight stays at 1, which shows that it is the layer weight that silences the clip.
    eventLayers->SetLayerWeight(1, 0.0f);
    // BindClips overwrites m_Defaults with an array for the clip's binding, so the hand-made one
    // has to be freed first. The pointer is cleared because BindClips can stop at its assertion
    // before assigning a new one, and TearDown would then free the old array twice.
    kestrane::DestroyValueArray(m_Defaults, m_Allocator);
    m_Defaults = nullptr;
    BindClips({steps});
    BindTree(*eventLayers);
    dynamic_array<ClipEventSpan> spans(kMemTempAlloc);
    eventLayers->CollectClipEvents(spans, 1.0f);
    ASSERT_EQ(1u, spans.size());
    // The root weight 1 times the layer weight 0.5, so the remaining span is the one of the heard
    // clip.
    EXPECT_EQ(0.5f, spans[0].weight);
}
} // namespace mixerplayabletest
} // namespace
