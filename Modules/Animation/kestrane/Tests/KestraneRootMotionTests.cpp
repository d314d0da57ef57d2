/*
 * Checks the data that passes between animation evaluation steps: root motion samples and how they
 * are mixed, clip time, curve values turned into transforms and human poses, and the state and
 * pose blocks of an avatar. The mixing cases build samples with a different value in most parts,
 * run an operation and look for parts that changed or stayed. Accumulation runs in a fixed order
 * of clear, accumulate and finish with the total weight. The allocation cases pair each create
 * call with its destroy call, and some count live blocks to show that nothing is left over.
 */
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace rootmotiontest
{
using namespace kestrane;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;

// A full sample of every part, so that copies and mixes show which parts they touched.
RootMotionOutput Sample(float seed)
{
    RootMotionOutput m;
    // Init comes first so that the parts not assigned below, such as the foot rotations, have
    // defined values.
    RootMotionOutputInit(m);
    m.deltaTime = 0.1f;
    m.deltaPosition = float4(seed, 2.0f * seed, -seed, 0.0f);
    const float a = 0.3f * seed;
    // A unit quaternion for a turn of 0.6 * seed radians about y, since a is the half angle.
    m.deltaRotation = float4(0.0f, std::sin(a), 0.0f, std::cos(a));
    m.gravityWeight = 0.5f * seed;
    m.leftFootX.t = float3(seed, 0.0f, 0.0f);
    m.rightFootX.t = float3(0.0f, seed, 0.0f);
    m.leftFootDeltaX.t = float3(0.0f, 0.0f, seed);
    m.rightFootDeltaX.t = float3(seed, seed, 0.0f);
    m.horizontalMotionWeight = 0.25f * seed;
    m.leftFootSpeed = seed;
    m.leftFootAngularSpeed = 2.0f * seed;
    m.rightFootSpeed = 3.0f * seed;
    m.rightFootAngularSpeed = 4.0f * seed;
    m.auxX.t = float3(seed, seed, seed);
    return m;
}

TEST(KestraneRootMotionOutput, OneSourceAtWeightOneFinishedWithTotalOneReproducesIt)
{
    const RootMotionOutput source = Sample(1.0f);
    RootMotionOutput sum;
    RootMotionOutputInit(sum);
    // Clear makes the sum ready for adding. Without the human flag the mask is not read, so an
    // empty one is enough in the calls that follow.
    RootMotionOutputClear(sum, false);
    RootMotionOutputAccumulate(sum, source, false, HumanPoseMask(), 1.0f);
    const float total = 1.0f;
    // Finishing with a total of 1 adds no identity to the rotation and divides the gravity weight
    // by 1, so the source comes back.
    RootMotionOutputFinishAccumulation(sum, false, HumanPoseMask(), &total);
    ExpectFloat4Near(source.deltaPosition, sum.deltaPosition, 1e-6f);
    ExpectFloat4Near(source.deltaRotation, sum.deltaRotation, 1e-5f);
    EXPECT_FLOAT_EQ(source.gravityWeight, sum.gravityWeight);
}

TEST(KestraneRootMotionOutput, PartialWeightsFillRotationsWithTheIdentityAndDivideOnlyTheGravityWeight)
{
    const RootMotionOutput a = Sample(1.0f), b = Sample(1.0f);
    RootMotionOutput sum;
    // Clearing with the human flag prepares the foot parts too, so the checks on the left foot
    // below start from a defined sum.
    RootMotionOutputClear(sum, true);
    const HumanPoseMask full = HumanPoseMaskFull();
    RootMotionOutputAccumulate(sum, a, true, full, 0.3f);
    RootMotionOutputAccumulate(sum, b, true, full, 0.3f);
    // The total is the sum of the weights given to the accumulate calls, 0.3 + 0.3. It decides how
    // much identity fills the rotation.
    const float total = 0.6f;
    RootMotionOutputFinishAccumulation(sum, true, full, &total);
    // 0.6 q + 0.4 identity, normalised.
    const float4 q = a.deltaRotation;
    // The half angle is 0.3 radians, so y is 0.6 * 0.2955 = 0.1773 and w is 0.6 * 0.9553 + 0.4 =
    // 0.9732 before normalising. x and z are zero, so the length needs y and w alone.
    const float4 raw(0.6f * q.x, 0.6f * q.y, 0.6f * q.z, 0.6f * q.w + 0.4f);
    const float length = std::sqrt(raw.y * raw.y + raw.w * raw.w);
    ExpectFloat4Near(float4(0.0f, raw.y / length, 0.0f, raw.w / length), sum.deltaRotation, 1e-5f);
    // Each source has 0.5, so the sum is 0.3, and dividing by the total of 0.6 restores 0.5.
    EXPECT_NEAR(a.gravityWeight * 0.6f / 0.6f, sum.gravityWeight, 1e-6f);
    // Positions are not divided by the total: 0.6 * (1, 2, -1) stays as it is, so a partial weight
    // moves the root by a partial distance.
    ExpectFloat4Near(float4(0.6f, 1.2f, -0.6f, 0.0f), sum.deltaPosition, 1e-6f);
    ExpectFloat3Near(float3(0.6f, 0.0f, 0.0f), sum.leftFootX.t, 1e-6f);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), sum.leftFootX.q, 1e-6f);
    // The horizontal weight stays at the sources' 0.25, where a plain weighted sum would give
    // 0.15.
    EXPECT_NEAR(0.25f, sum.horizontalMotionWeight, 1e-6f);
}

TEST(KestraneRootMotionOutput, BlendAtOneOrAboveOrNotANumberCopiesTheSelectedParts)
{
    const RootMotionOutput other = Sample(2.0f);
    // The mask selects the root part and no foot, so one blend shows both a copied and an
    // untouched part.
    HumanPoseMask rootOnly;
    rootOnly.Set(kMaskRootBit, true);
    // NaN compares false with every number, so a weight check has to be written so that NaN still
    // ends in the copy, as with 1.
    for (const float w : {1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        RootMotionOutput output = Sample(1.0f);
        const RootMotionOutput before = output;
        RootMotionOutputBlend(output, other, true, rootOnly, w);
        // Zero tolerance separates a copy from an interpolation that comes out almost equal.
        ExpectFloat4Near(other.deltaPosition, output.deltaPosition, 0.0f);
        ExpectFloat4Near(other.deltaRotation, output.deltaRotation, 0.0f);
        EXPECT_EQ(other.gravityWeight, output.gravityWeight);
        ExpectFloat3Near(other.auxX.t, output.auxX.t, 0.0f);
        // Feet are unmasked; the horizontal weight is always copied with the human flag.
        ExpectXformNear(before.leftFootX, output.leftFootX, 0.0f);
        EXPECT_EQ(before.rightFootSpeed, output.rightFootSpeed);
        EXPECT_EQ(other.horizontalMotionWeight, output.horizontalMotionWeight);
    }
}

TEST(KestraneRootMotionOutput, WithoutTheHumanFlagNoFootPartOrHorizontalWeightIsTouched)
{
    const RootMotionOutput other = Sample(2.0f);
    const HumanPoseMask none;
    // The four rounds are copy, accumulate, blend, and clear followed by finish. Each starts from
    // a fresh sample.
    for (int operation = 0; operation < 4; ++operation)
    {
        RootMotionOutput output = Sample(1.0f);
        const RootMotionOutput before = output;
        const float total = 0.5f;
        // The samples have position x 1 and 2, so the root visibly changes: copying gives 2,
        // accumulating gives 1 + 0.5 * 2 = 2, and clearing gives 0.
        if (operation == 0)
            RootMotionOutputCopy(output, other, false, none);
        else if (operation == 1)
            RootMotionOutputAccumulate(output, other, false, none, 0.5f);
        else if (operation == 2)
            RootMotionOutputBlend(output, other, false, none, 0.5f);
        else
        {
            RootMotionOutputClear(output, false);
            RootMotionOutputFinishAccumulation(output, false, none, &total);
        }
        ExpectXformNear(before.leftFootX, output.leftFootX, 0.0f);
        ExpectXformNear(before.rightFootDeltaX, output.rightFootDeltaX, 0.0f);
        EXPECT_EQ(before.leftFootSpeed, output.leftFootSpeed);
        EXPECT_EQ(before.rightFootAngularSpeed, output.rightFootAngularSpeed);
        EXPECT_EQ(before.horizontalMotionWeight, output.horizontalMotionWeight);
        // The root part is processed all the same (the empty mask is not read).
        EXPECT_NE(before.deltaPosition.x, output.deltaPosition.x) << operation;
    }
}

TEST(KestraneRootMotionOutput, FootSpeedsTakeTheLargerValueAtAnyWeight)
{
    const HumanPoseMask full = HumanPoseMaskFull();
    // Weight 0 is included because the larger speed wins even when the other side contributes
    // nothing else.
    for (const float w : {0.0f, 0.2f, 0.5f, 0.9f})
    {
        RootMotionOutput a, b;
        RootMotionOutputInit(a);
        RootMotionOutputInit(b);
        // In both checked speeds b is the faster side, so a weighted mix would give less than 5 at
        // these weights.
        a.leftFootSpeed = 2.0f;
        b.leftFootSpeed = 5.0f;
        b.rightFootAngularSpeed = 5.0f;
        a.rightFootAngularSpeed = 2.0f;
        RootMotionOutput blended = a;
        RootMotionOutputBlend(blended, b, true, full, w);
        EXPECT_EQ(5.0f, blended.leftFootSpeed) << w;
        EXPECT_EQ(5.0f, blended.rightFootAngularSpeed) << w;
        // The sum starts as a copy of a instead of a cleared output, so its own speed of 2 takes
        // part in the comparison.
        RootMotionOutput summed = a;
        RootMotionOutputAccumulate(summed, b, true, full, w);
        EXPECT_EQ(5.0f, summed.leftFootSpeed) << w;
    }
}

TEST(KestraneRootMotionOutput, VelocitiesOfAZeroIntervalAreZeroAndAQuarterTurnIsPiPerHalfSecond)
{
    RootMotionOutput m = Sample(1.0f);
    // Velocity is a delta divided by the interval, so a zero interval needs its own answer. It is
    // zero, not infinity or NaN.
    m.deltaTime = 0.0f;
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 0.0f), GetVelocity(m), 0.0f);
    ExpectFloat3Near(float3(0.0f, 0.0f, 0.0f), GetAngularVelocity(m), 0.0f);

    m.deltaTime = 0.5f;
    m.deltaPosition = float4(1.0f, 0.0f, -2.0f, 0.0f);
    // y and w at sqrt(0.5) are a half angle of 45 degrees, so the turn is a quarter about y. Half
    // pi over 0.5 seconds gives pi per second.
    m.deltaRotation = float4(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    ExpectFloat4Near(float4(2.0f, 0.0f, -4.0f, 0.0f), GetVelocity(m), 1e-6f);
    ExpectFloat3Near(float3(0.0f, 3.14159265f, 0.0f), GetAngularVelocity(m), 2e-5f);
}

TEST(KestraneRootMotionOutput, PolynomialArcTangentFollowsTheLibraryOneOnBothSidesOfOne)
{
    // The values lie close to 1 on both sides as well as far from it, and the negative ones check
    // that the sign is kept.
    for (const float x : {0.0f, 0.1f, 0.5f, 0.99f, 1.0f, 1.01f, 3.0f, 100.0f, -0.7f, -20.0f})
        EXPECT_NEAR(std::atan(x), math::PolynomialAtan(x), 2e-6f) << x;
}

TEST(KestraneRootMotionOutput, ResetKeepsTheWeightsThatInitClears)
{
    RootMotionOutput m = Sample(1.0f);
    RootMotionOutputReset(m);
    // Reset clears the deltas, the interval and the foot speeds but leaves these two weights at
    // the sample's 0.5 and 0.25.
    EXPECT_EQ(0.5f, m.gravityWeight);
    EXPECT_EQ(0.25f, m.horizontalMotionWeight);
    EXPECT_EQ(0.0f, m.deltaTime);
    EXPECT_EQ(0.0f, m.leftFootSpeed);
    ExpectXformNear(xform(), m.rightFootDeltaX, 0.0f);
    // Init on the same object clears the weights as well, so use it, not Reset, for a sample that
    // must carry nothing over.
    RootMotionOutputInit(m);
    EXPECT_EQ(0.0f, m.gravityWeight);
    EXPECT_EQ(0.0f, m.horizontalMotionWeight);
}

struct ClipTimeCase
{
    bool loop;
    bool negativeTime;
    // The rows follow this order, which differs from the parameter order of ComputeClipTime: here
    // cycleOffset, speed and sampleRate stand before start and stop.
    float time, cycleOffset, speed, sampleRate, start, stop;
    float expectedTime, expectedNormalized, expectedCycles;
};

TEST(KestraneClipTime, LoopsCycleOffsetsReversePlayAndSnapping)
{
    // Time is a fraction of the clip, so from 1 to 3 a looped 1.7 becomes 0.7 and 1 + 0.7 * 2 =
    // 2.4, with one cycle done; an offset of 0.2 makes it 0.9 and 2.8. Without looping, 1.7 stops
    // at 1. With the negative-time flag -0.3 wraps to 0.7, and without it stays -0.3. Speed -1
    // mirrors 0.25 to 0.75. At 30 samples per second 0.26 * 2 s is 15.6 samples, which snaps to
    // 16. A clip of zero length returns its start and keeps 0.26.
    const ClipTimeCase cases[] = {
        {false, false, 1.7f, 0.0f, 1.0f, 0.0f, 1.0f, 3.0f, 3.0f, 1.0f, 0.0f},
        {true, false, 1.7f, 0.0f, 1.0f, 0.0f, 1.0f, 3.0f, 2.4f, 0.7f, 1.0f},
        {true, false, 1.7f, 0.2f, 1.0f, 0.0f, 1.0f, 3.0f, 2.8f, 0.9f, 1.0f},
        {true, true, -0.3f, 0.0f, 1.0f, 0.0f, 1.0f, 3.0f, 2.4f, 0.7f, -0.0f},
        {true, false, -0.3f, 0.0f, 1.0f, 0.0f, 1.0f, 3.0f, 0.4f, -0.3f, -0.0f},
        {false, false, 0.25f, 0.0f, -1.0f, 0.0f, 1.0f, 3.0f, 2.5f, 0.75f, 0.0f},
        {false, false, 0.26f, 0.0f, 1.0f, 30.0f, 0.0f, 2.0f, 16.0f / 30.0f, 8.0f / 30.0f, 0.0f},
        {false, false, 0.26f, 0.0f, 1.0f, 30.0f, 1.0f, 1.0f, 1.0f, 0.26f, 0.0f},
    };
    for (const ClipTimeCase& c : cases)
    {
        // 99 is in none of the expected results, so an output that is never written fails the
        // checks.
        float normalized = 99.0f, cycles = 99.0f;
        const float clipTime = ComputeClipTime(c.loop, normalized, cycles, c.negativeTime, c.time, c.start, c.stop,
                                               c.cycleOffset, c.speed, c.sampleRate);
        EXPECT_NEAR(c.expectedTime, clipTime, 1e-5f) << c.time;
        EXPECT_NEAR(c.expectedNormalized, normalized, 1e-5f) << c.time;
        EXPECT_EQ(c.expectedCycles, cycles) << c.time;
        // 0 and -0 compare equal, so the sign is checked separately. A cycle count of -0 is
        // expected where the input time is negative.
        EXPECT_EQ(std::signbit(c.expectedCycles), std::signbit(cycles)) << c.time;
    }
}

TEST(KestraneClipMuscle, ConstantForAClipWithoutCurvesHasNoDeltas)
{
    memory::HeapAllocator heap(kMemAnimation);
    Clip clip;
    ClipMuscleConstant* empty = CreateClipMuscleConstant(&clip, heap);
    EXPECT_EQ(0u, empty->m_ValueArrayDeltaCount);
    // With no curves there is no delta array at all, so releasing the constant alone is enough for
    // this one.
    EXPECT_TRUE(empty->m_ValueArrayDelta.IsNull());
    EXPECT_EQ(&clip, empty->m_Clip.Get());
    EXPECT_TRUE(empty->m_KeepOriginalPositionY);
    EXPECT_EQ(1.0f, empty->m_StopTime);
    Release(heap, empty);

    // Three constant curves are enough to give the clip three deltas, one for each curve.
    clip.m_ConstantClip.dataSize = 3;
    ClipMuscleConstant* three = CreateClipMuscleConstant(&clip, heap);
    // The count is asserted, not just expected, because the next line reads the third element.
    ASSERT_EQ(3u, three->m_ValueArrayDeltaCount);
    EXPECT_EQ(0.0f, three->m_ValueArrayDelta.Get()[2].m_Stop);
    EXPECT_EQ(3u, GetClipCurveCount(*three));
    // The delta array is a separate block and its pointer is stored in the constant, so it has to
    // be released first.
    Release(heap, three->m_ValueArrayDelta);
    Release(heap, three);
}

TEST(KestraneClipMuscle, TransformsFromValuesTakeMissingComponentsAsIdentity)
{
    Clip clip;
    clip.m_ConstantClip.dataSize = 8;
    ClipMuscleConstant constant;
    constant.m_Clip = &clip;
    // The index array maps a slot to one of these values. A slot that is not set counts as a
    // missing curve, not as curve 0.
    const float values[8] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f};
    // Root t.x and t.z, rotation y and w.
    constant.m_IndexArray[7] = 0;
    // Slots 7 to 9 are the root translation and 10 to 13 its rotation as x, y, z, w. Slot 9
    // therefore reads values[2] = 3 into t.z.
    constant.m_IndexArray[9] = 2;
    constant.m_IndexArray[11] = 7;
    constant.m_IndexArray[13] = 1;
    EXPECT_TRUE(HasRootCurves(constant));
    EXPECT_FALSE(HasMotionCurves(constant));
    EXPECT_FALSE(HasHumanCurves(constant));
    // Rotation y is values[7] = 4 and w is values[1] = 2. The length is sqrt(20) = 4.472, so they
    // become 0.8944 and 0.4472. The missing t.y is 0.
    xform x = GetMotionXFromValues(constant, values, kRootCurveIndex);
    ExpectFloat3Near(float3(1.0f, 0.0f, 3.0f), x.t, 0.0f);
    ExpectFloat4Near(float4(0.0f, 0.8944272f, 0.0f, 0.4472136f), x.q, 1e-5f);
    // No rotation curves: the identity; all four values 0: the identity too.
    x = GetMotionXFromValues(constant, values, kMotionCurveIndex);
    ExpectXformNear(xform(), x, 0.0f);
    // Slots 13 and 11 now point at values[3] and values[4], which are both 0. The curves exist,
    // but their quaternion has no length to divide by.
    constant.m_IndexArray[13] = 3;
    constant.m_IndexArray[11] = 4;
    x = GetMotionXFromValues(constant, values, kRootCurveIndex);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), x.q, 0.0f);

    // Body degrees of freedom start at slot 42, so this is number 5, and it shares values[2] with
    // the root's t.z. Slot 97 is the first of the left hand, and 139 is z of the first
    // translation.
    constant.m_IndexArray[42 + 5] = 2;
    constant.m_IndexArray[97] = 0;
    constant.m_IndexArray[139] = 7;
    EXPECT_TRUE(HasHumanCurves(constant));
    HumanPose pose;
    HumanPoseInit(pose);
    // Goal scale and weight have no curve here. They are set to unusual values to show that
    // reading the values leaves them alone.
    pose.m_GoalArray[1].m_X.s = float3(2.0f, 2.0f, 2.0f);
    pose.m_GoalArray[1].m_WeightT = 0.5f;
    HumanPoseFromValues(constant, values, pose);
    EXPECT_EQ(3.0f, pose.m_DoFArray[5]);
    EXPECT_EQ(0.0f, pose.m_DoFArray[4]);
    EXPECT_EQ(1.0f, pose.m_LeftHandPose.m_DoFArray[0]);
    EXPECT_EQ(4.0f, pose.m_TDoFArray[0].z);
    EXPECT_EQ(2.0f, pose.m_GoalArray[1].m_X.s.x);
    EXPECT_EQ(0.5f, pose.m_GoalArray[1].m_WeightT);
    ExpectFloat3Near(float3(1.0f, 0.0f, 3.0f), pose.m_RootX.t, 0.0f);

    // Index 2 feeds both body degree 5 and the root's t.z, so one delta is enough to check the
    // pose and the root transform.
    ValueDelta deltas[8];
    deltas[2].m_Start = 6.0f;
    deltas[2].m_Stop = 7.0f;
    // The constant points at this local array and does not own it, so the array has to outlive
    // every use of the constant below.
    constant.m_ValueArrayDelta = deltas;
    constant.m_ValueArrayDeltaCount = 8;
    HumanPoseFromStartValues(constant, deltas, pose);
    EXPECT_EQ(6.0f, pose.m_DoFArray[5]);
    EXPECT_EQ(6.0f, GetStartX(constant, kRootCurveIndex).t.z);
    EXPECT_EQ(7.0f, GetStopX(constant, kRootCurveIndex).t.z);
    // The elements not listed are zero, so index 2 is the one that can put 9 into the pose.
    const float reference[8] = {0.0f, 0.0f, 9.0f};
    constant.m_ValueArrayReferencePose = const_cast<float*>(reference);
    constant.m_ValueArrayReferencePoseCount = 8;
    HumanPoseFromReferencePose(constant, reference, pose);
    EXPECT_EQ(9.0f, pose.m_DoFArray[5]);
}

TEST(KestraneAvatarEvaluation, FirstEvaluationFlagClearsAtTheFirstNonZeroDeltaTime)
{
    memory::HeapAllocator heap(kMemAnimation);
    AvatarFrameState* state = CreateAvatarFrameState(heap);
    EXPECT_TRUE(state->m_FirstEvaluation);
    EXPECT_EQ(0.5f, state->m_PivotWeight);
    // The leading zeros keep the flag up, 0.02 clears it, and the final zero shows that a later
    // zero step does not raise it again.
    const float deltas[] = {0.0f, 0.0f, 0.02f, 0.0f};
    const bool expected[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i)
    {
        UpdateFirstEvaluationFlag(*state, deltas[i]);
        EXPECT_EQ(expected[i], state->m_FirstEvaluation) << i;
    }
    DestroyAvatarFrameState(state, heap);
    // Destroying null is allowed and does nothing, so callers need no check of their own.
    DestroyAvatarFrameState(nullptr, heap);
}

// Counts what passes through to the heap.
class CountingAllocator : public RuntimeBaseAllocator
{
public:
    void* Allocate(uint64_t size, uint64_t alignment) override
    {
        // live is the balance of allocations over frees, so 0 at the end of a test means every
        // block was returned.
        ++live;
        lastSize = size;
        return heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        // Freeing null returns no block, so it must not lower the count.
        if (pointer != nullptr)
            --live;
        heap.Deallocate(pointer);
    }
    memory::HeapAllocator heap{kMemAnimation};
    int live = 0;
    uint64_t lastSize = 0;
};

TEST(KestraneAvatarEvaluation, ClonedFrameStateIsOneBlockFreedWithOneFree)
{
    AvatarFrameState state;
    // The fields get values other than their defaults, so a field the clone missed would show up.
    state.m_AvatarX.t = float3(1.0f, 2.0f, 3.0f);
    state.m_LeftFootX.q = float4(0.0f, 1.0f, 0.0f, 0.0f);
    state.m_RightFootX.s = float3(2.0f, 2.0f, 2.0f, 2.0f);
    state.m_Pivot = float3(4.0f, 5.0f, 6.0f);
    state.m_PivotWeight = 0.75f;
    state.m_FirstEvaluation = false;
    state.ikApply = true;

    CountingAllocator counting;
    AvatarFrameState* clone = CloneAvatarFrameState(state, counting);
    ASSERT_NE(nullptr, clone);
    // One live block means the clone has no separate allocations. That is what lets the plain
    // Deallocate at the end free it completely.
    EXPECT_EQ(1, counting.live);
    // Three transforms of 48, the pivot, the float and the flags, rounded up to 16.
    EXPECT_EQ(176u, counting.lastSize);
    EXPECT_EQ(sizeof(AvatarFrameState), counting.lastSize);
    ExpectXformNear(state.m_AvatarX, clone->m_AvatarX, 0.0f);
    ExpectXformNear(state.m_LeftFootX, clone->m_LeftFootX, 0.0f);
    ExpectXformNear(state.m_RightFootX, clone->m_RightFootX, 0.0f);
    ExpectFloat3Near(state.m_Pivot, clone->m_Pivot, 0.0f);
    EXPECT_EQ(0.75f, clone->m_PivotWeight);
    EXPECT_FALSE(clone->m_FirstEvaluation);
    EXPECT_TRUE(clone->ikApply);
    // These flags were never set on the source, so the clone must show them false and not pick up
    // leftover memory.
    EXPECT_FALSE(clone->ikReset || clone->writeRequested);
    counting.Deallocate(clone);
    EXPECT_EQ(0, counting.live);
}

TEST(KestraneAvatarEvaluation, WorkPosesNeedAHumanSkeleton)
{
    // The avatar lives in its own allocator, so the counts below cover the work poses alone.
    memory::ChainedAllocator chain(4096, kMemAnimation);
    AvatarConstant* humanoid = kestranetest::BuildSampleAvatar(chain);
    CountingAllocator heap;
    HumanWorkPoses* poses = CreateHumanWorkPoses(*humanoid, heap);
    ASSERT_NE(nullptr, poses->m_WorkPose);
    // The work poses are sized by the human's skeleton of 3 nodes, not the avatar's own of 5.
    EXPECT_EQ(3u, poses->m_LocalPose->m_Count);
    EXPECT_FALSE(poses->writtenThisFrame);
    EXPECT_TRUE(poses->pendingEvaluation);
    ExpectXformNear(xform(), poses->m_AvatarX, 0.0f);
    DestroyHumanWorkPoses(poses, heap);
    EXPECT_EQ(0, heap.live);

    // A shallow copy: it shares every block with the humanoid, and clearing m_Human on it leaves
    // the original as it was.
    AvatarConstant generic = *humanoid;
    generic.m_Human = nullptr;
    poses = CreateHumanWorkPoses(generic, heap);
    // Without a human the holder is the single allocation. Its pose pointers are null, and the
    // destroy call has to accept that.
    EXPECT_EQ(1, heap.live);
    EXPECT_EQ(nullptr, poses->m_LocalPose);
    EXPECT_EQ(nullptr, poses->m_GlobalPose);
    EXPECT_EQ(nullptr, poses->m_WorkPose);
    DestroyHumanWorkPoses(poses, heap);
    DestroyHumanWorkPoses(nullptr, heap);
    EXPECT_EQ(0, heap.live);
}

TEST(KestraneAvatarEvaluation, OutputPosesFollowTheCreationFlagAndTheHuman)
{
    memory::ChainedAllocator chain(4096, kMemAnimation);
    AvatarConstant* humanoid = kestranetest::BuildSampleAvatar(chain);
    AvatarConstant generic = *humanoid;
    generic.m_Human = nullptr;
    memory::HeapAllocator heap(kMemAnimation);
    struct Case
    {
        const AvatarConstant* avatar;
        bool flag;
        bool skeletonPose, matrixPose, humanPoses;
    };
    // With a human the flag drops the matrix pose and nothing else. Without one it drops the
    // skeleton pose as well, and the human poses are missing whatever the flag says.
    const Case cases[] = {{humanoid, false, true, true, true},
                          {humanoid, true, true, false, true},
                          {&generic, false, true, true, false},
                          {&generic, true, false, false, false}};
    for (const Case& c : cases)
    {
        AvatarOutputPoses* poses = CreateAvatarOutputPoses(*c.avatar, c.flag, heap);
        EXPECT_EQ(c.skeletonPose, poses->m_SkeletonPose != nullptr);
        if (poses->m_SkeletonPose != nullptr)
        {
            EXPECT_EQ(5u, poses->m_SkeletonPose->m_Count);
        }
        EXPECT_EQ(c.matrixPose, poses->m_MatrixPose != nullptr);
        // The human poses are created together or not at all, so every entry must agree with the
        // table.
        for (HumanPose* pose : poses->m_HumanPose)
            EXPECT_EQ(c.humanPoses, pose != nullptr);
        EXPECT_EQ(nullptr, poses->m_Values);
        DestroyAvatarOutputPoses(poses, heap);
    }

    AvatarEvaluationInput* input = CreateAvatarEvaluationInput(heap);
    // -1 stands for no index chosen, and the factors start at 1 so that they scale nothing until
    // they are set.
    EXPECT_EQ(-1, input->m_Index);
    EXPECT_EQ(1.0f, input->m_Factor);
    EXPECT_EQ(1.0f, input->m_FeetPivotFactor);
    EXPECT_FALSE(input->m_StabilizeFeet || input->m_WholePose || input->m_ComputeFootGoals);
    DestroyAvatarEvaluationInput(input, heap);
}

TEST(KestraneAvatarEvaluation, PoseOutputWithOneHumanPoseCopiesOnlyTheFirst)
{
    memory::HeapAllocator heap(kMemAnimation);
    memory::ChainedAllocator chain(4096, kMemAnimation);
    ValueArrayConstant* description = kestranetest::DescribeValues({kFloatType, kPositionType}, chain);
    AnimationPoseOutput* single = CreateAnimationPoseOutput(description, true, kPoseOutputSingleHumanPose, heap);
    ASSERT_NE(nullptr, single->m_HumanPose);
    EXPECT_EQ(nullptr, single->m_HumanPose2);
    ASSERT_NE(nullptr, single->m_Motion);
    // The motion sample starts out as a valid identity rotation, not as all zeros.
    EXPECT_EQ(1.0f, single->m_Motion->deltaRotation.w);
    AnimationPoseOutput* pair = CreateAnimationPoseOutput(description, true, 0, heap);
    ASSERT_NE(nullptr, pair->m_HumanPose2);

    // The two values differ, so the checks show which pose was copied and that the second pose of
    // the target kept its own 0.25.
    single->m_HumanPose->m_DoFArray[3] = 0.5f;
    pair->m_HumanPose2->m_DoFArray[3] = 0.25f;
    CopyAnimationPoseHuman(*single, *pair, HumanPoseMaskFull());
    EXPECT_EQ(0.5f, pair->m_HumanPose->m_DoFArray[3]);
    EXPECT_EQ(0.25f, pair->m_HumanPose2->m_DoFArray[3]);

    single->m_Values->m_FloatValues[0] = 3.0f;
    single->m_Motion->deltaPosition.x = 2.0f;
    single->m_HasMotion = true;
    // The human flag is off and the mask empty, yet plain values and root motion are still copied.
    CopyAnimationPoseOutput(*single, *pair, false, HumanPoseMask());
    EXPECT_EQ(3.0f, pair->m_Values->m_FloatValues[0]);
    EXPECT_EQ(2.0f, pair->m_Motion->deltaPosition.x);
    ResetAnimationPoseMotion(*single);
    EXPECT_FALSE(single->m_HasMotion);
    EXPECT_EQ(0.0f, single->m_Motion->deltaPosition.x);
    // The marker is set by hand so that the reset has something to clear besides the degree of
    // freedom, which still holds 0.5.
    single->m_HumanPoseSet = 1;
    ResetAnimationPoseHuman(*single);
    EXPECT_EQ(0u, single->m_HumanPoseSet);
    EXPECT_EQ(0.0f, single->m_HumanPose->m_DoFArray[3]);

    AnimationPoseOutput* generic = CreateAnimationPoseOutput(description, false, 0, heap);
    EXPECT_EQ(nullptr, generic->m_HumanPose);
    EXPECT_EQ(nullptr, generic->m_HumanPose2);
    DestroyAnimationPoseOutput(generic, heap);
    DestroyAnimationPoseOutput(single, heap);
    DestroyAnimationPoseOutput(pair, heap);
    DestroyAnimationPoseOutput(nullptr, heap);

    // The holder itself is on the stack. Create fills in its heap parts, and destroy frees them
    // and sets the pointers back to null, so the emptied holder can be inspected afterwards.
    ControllerPoseOutput holder;
    CreateControllerPoseOutput(holder, description, heap);
    ASSERT_NE(nullptr, holder.m_Values);
    ASSERT_NE(nullptr, holder.m_ValueMask);
    EXPECT_EQ(0.0f, holder.m_Motion->gravityWeight);
    DestroyControllerPoseOutput(holder, heap);
    EXPECT_EQ(nullptr, holder.m_Motion);
    EXPECT_EQ(nullptr, holder.m_Values);
}
} // namespace rootmotiontest
} // namespace
