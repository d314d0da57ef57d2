/*
 * Checks root motion evaluation, human pose evaluation and the averages precomputed for a clip
 * against transforms worked out by hand. The evaluation tests skip sampling: a test writes
 * transforms straight into the previous and current value arrays, sets flags on the clip constant
 * and the input, evaluates, then reads the delta from the output and the intermediate transforms
 * from the frames. The precompute tests instead fill a dense clip from a function of time and run
 * the start/stop pass before the averaging pass. Settings persist on the fixture within one test,
 * so a test with several evaluations must clear a flag before it checks the next one.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/clip/ClipPrecompute.h"
#include "Modules/Animation/kestrane/clip/ClipRootMotion.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
namespace cliprootmotiontest
{
using namespace kestrane;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;

// Curves 0..6 carry the root, 7..13 and 14..20 the two foot goals, 21..27 the motion transform (mapped only
// when a test asks for motion curves).
constexpr uint32_t kCurves = 28;
constexpr int32_t kRootCurve = 0, kLeftGoalCurve = 7, kRightGoalCurve = 14, kMotionCurve = 21;

// Unit quaternion for a turn about Y, built from the half angle: 0.5 radians gives (0, sin 0.25,
// 0, cos 0.25). Angles about the same axis therefore add when such rotations are multiplied, which
// many expected values below rely on.
float4 AboutY(float radians)
{
    return float4(0.0f, std::sin(0.5f * radians), 0.0f, std::cos(0.5f * radians));
}

xform X(float3 t, float4 q = float4(0.0f, 0.0f, 0.0f, 1.0f))
{
    return kestranetest::MakeXform(t, q, float3(1.0f, 1.0f, 1.0f, 1.0f));
}

// Writes translation x, y, z and then rotation x, y, z, w into seven consecutive slots; scale is
// not stored. The caller must leave room for curve + 6 in the array.
void Put(float* values, int32_t curve, const xform& x)
{
    const float v[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    for (int32_t i = 0; i < 7; ++i)
        values[curve + i] = v[i];
}

// Goes through scratch arrays so that start and stop use the same slot order as the sampled
// values. The highest base curve in use, 21, ends at slot 27, the last one in kCurves.
void Put(ValueDelta* deltas, int32_t curve, const xform& start, const xform& stop)
{
    float a[kCurves] = {}, b[kCurves] = {};
    Put(a, curve, start);
    Put(b, curve, stop);
    for (int32_t i = 0; i < 7; ++i)
        deltas[curve + i] = ValueDelta{a[curve + i], b[curve + i]};
}

// Holds everything one evaluation needs. The constant keeps raw pointers to the clip and deltas
// members, so they have to live as long as it is used.
class KestraneClipRootMotion : public ::testing::Test
{
protected:
    Clip clip;
    ClipMuscleConstant constant;
    ValueDelta deltas[kCurves];
    float previous[kCurves] = {};
    float current[kCurves] = {};
    ClipTimeInput input;
    RootMotionOutput output;
    ClipMotionFrames frames;

    void SetUp() override
    {
        clip.m_ConstantClip.dataSize = kCurves;
        constant.m_Clip = &clip;
        constant.m_ValueArrayDelta = deltas;
        constant.m_ValueArrayDeltaCount = kCurves;
        // Root, left goal and right goal occupy 21 consecutive index entries, so one loop maps all
        // three. The motion transform stays unmapped until a test maps it itself.
        for (int32_t i = 0; i < 21; ++i)
            constant.m_IndexArray[kRootCurveIndex + i] = kRootCurve + i;
        // The arrays start as all zeros, which would read as a rotation with w = 0. Writing
        // identity transforms gives each mapped rotation a valid unit quaternion before a test
        // changes anything.
        Put(previous, kRootCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(current, kRootCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(previous, kLeftGoalCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(current, kLeftGoalCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(previous, kRightGoalCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(current, kRightGoalCurve, X(float3(0.0f, 0.0f, 0.0f)));
        Put(deltas, kRootCurve, X(float3(0.0f, 0.0f, 0.0f)), X(float3(0.0f, 0.0f, 0.0f)));
        // A forward step of 0.1 that crosses no cycle boundary, so tests that leave the times
        // alone see plain differences between current and previous.
        input.previousTime = 0.5f;
        input.time = 0.6f;
    }

    // The defaults describe a generic clip with no option bits and no root transforms supplied
    // from outside. Each call writes into the same output and frames, so a test that compares two
    // evaluations has to copy the first result.
    void Evaluate(bool human = false, uint32_t options = 0, const ClipRootXforms* rootXforms = nullptr)
    {
        EvaluateClipRootMotion(constant, input, previous, current, rootXforms, output, frames, human, options);
    }
};

TEST_F(KestraneClipRootMotion, DeltaTimeFollowsTheSpeedsSign)
{
    // The step of 0.1 is divided by the speed: 0.1 / 2 = 0.05, and 0.1 / -1 = -0.1. Speed zero has
    // to give zero rather than a division by zero.
    const float speeds[] = {1.0f, -1.0f, 0.0f, 2.0f};
    const float expected[] = {0.1f, -0.1f, 0.0f, 0.05f};
    for (int i = 0; i < 4; ++i)
    {
        input.speed = speeds[i];
        Evaluate();
        EXPECT_NEAR(expected[i], output.deltaTime, 1e-6f) << speeds[i];
    }
}

TEST_F(KestraneClipRootMotion, EqualTimesWithoutLoopingGiveTheIdentityDelta)
{
    Put(previous, kRootCurve, X(float3(1.0f, 0.0f, 0.0f)));
    Put(current, kRootCurve, X(float3(3.0f, 0.0f, 1.0f), AboutY(0.5f)));
    // The samples differ on purpose, so an identity result can come only from the equal times. The
    // zero tolerance requires exact identity values.
    input.previousTime = input.time = 0.6f;
    Evaluate();
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 0.0f), output.deltaPosition, 0.0f);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), output.deltaRotation, 0.0f);
    // With the loop bit set, equal times no longer short-circuit the delta, and the difference of
    // the samples comes through: (3, 0, 1) - (1, 0, 0) = (2, 0, 1).
    Evaluate(false, 1u << kClipMotionLoopShift);
    ExpectFloat4Near(float4(2.0f, 0.0f, 1.0f, 0.0f), output.deltaPosition, 1e-5f);
    ExpectFloat4Near(AboutY(0.5f), output.deltaRotation, 1e-5f);
}

TEST_F(KestraneClipRootMotion, ATurnOfTwoHundredDegreesIsReportedWithNonNegativeW)
{
    // The half angle is 100 degrees, so the raw quaternion is (0, 0.9848, 0, -0.1736). Negating
    // all four components keeps the same rotation but makes w positive, which reads as a turn of
    // -160 degrees.
    Put(current, kRootCurve, X(float3(0.0f, 0.0f, 0.0f), AboutY(200.0f * 0.017453292f)));
    Evaluate();
    ExpectFloat4Near(float4(0.0f, -0.9848f, 0.0f, 0.1736f), output.deltaRotation, 1e-4f);
}

TEST_F(KestraneClipRootMotion, RootCurvesKeepTheTiltInTheBody)
{
    // Heading keeps just y and w and renormalizes them: the length of (0.2857, 0.9524) is about
    // 0.9943, giving 0.2873 and 0.9578. The x and z tilt must then show up in the body, so that
    // frame times body still equals the root.
    const xform root = X(float3(0.0f, 0.0f, 0.0f), float4(0.0952f, 0.2857f, 0.0476f, 0.9524f));
    Put(previous, kRootCurve, root);
    Put(current, kRootCurve, root);
    Evaluate();
    ExpectFloat4Near(float4(0.0f, 0.2873f, 0.0f, 0.9578f), frames.currentX.q, 1e-4f);
    ExpectFloat4Near(float4(0.0775f, 0.0f, 0.073f, 0.9943f), frames.bodyX.q, 1e-3f);
    ExpectFloat3Near(float3(0.0f, 0.0f, 0.0f), frames.bodyX.t, 1e-6f);
    EXPECT_TRUE(frames.hasPosition && frames.hasRotation);
    EXPECT_EQ(1.0f, output.horizontalMotionWeight);
}

TEST_F(KestraneClipRootMotion, KeepingTheOriginalStartMovesTheMotionFrameToTheStart)
{
    // The start has a position and a turn of its own, so both must be taken out. Position becomes
    // (1, 0.75, 3) - (1, 0.5, 2) = (0, 0.25, 1), not rotated by the start, and the heading becomes
    // 0.6 - 0.4 = 0.2.
    Put(deltas, kRootCurve, X(float3(1.0f, 0.5f, 2.0f), AboutY(0.4f)), X(float3(3.0f, 0.5f, 2.0f), AboutY(0.4f)));
    Put(previous, kRootCurve, X(float3(1.0f, 0.5f, 2.0f), AboutY(0.4f)));
    Put(current, kRootCurve, X(float3(1.0f, 0.75f, 3.0f), AboutY(0.6f)));
    constant.m_KeepOriginalOrientation = true;
    constant.m_KeepOriginalPositionXZ = true;
    Evaluate();
    ExpectXformNear(xform(), frames.startX, 1e-5f);
    ExpectFloat3Near(float3(0.0f, 0.25f, 1.0f), frames.currentX.t, 1e-5f);
    ExpectFloat4Near(AboutY(0.2f), frames.currentX.q, 1e-5f);
    // What the moved frame no longer carries stays in the body: frame and body still make the sampled root.
    xform root;
    math::XformMul(frames.currentX, frames.bodyX, root);
    ExpectXformNear(X(float3(1.0f, 0.75f, 3.0f), AboutY(0.6f)), root, 1e-5f);
    ExpectFloat4Near(AboutY(0.4f), frames.bodyX.q, 1e-5f);

    // Both flags have to be cleared first, or the start's turn would still be removed. The offset
    // is given in degrees, and 90 adds a quarter turn to the sampled heading of 0.6 radians.
    constant.m_KeepOriginalOrientation = constant.m_KeepOriginalPositionXZ = false;
    constant.m_OrientationOffsetY = 90.0f;
    Evaluate();
    ExpectFloat4Near(AboutY(0.6f + 0.5f * 3.14159265f), frames.currentX.q, 1e-5f);
}

TEST_F(KestraneClipRootMotion, HeightFromFeetKeepsTheMotionFrameUnderBothFeet)
{
    // Goals are relative to the root, so the lower foot stands at 1 - 0.9 = 0.1 in the previous
    // sample and at 1 - 0.95 = 0.05 in the current one. The height delta is then -0.05, although
    // the root itself stays at height 1.
    Put(previous, kRootCurve, X(float3(0.0f, 1.0f, 0.0f)));
    Put(current, kRootCurve, X(float3(0.0f, 1.0f, 1.0f)));
    Put(previous, kLeftGoalCurve, X(float3(-0.1f, -0.9f, 0.0f)));
    Put(previous, kRightGoalCurve, X(float3(0.1f, -0.8f, 0.0f)));
    Put(current, kLeftGoalCurve, X(float3(-0.1f, -0.95f, 0.0f)));
    Put(current, kRightGoalCurve, X(float3(0.1f, -0.7f, 0.0f)));
    constant.m_KeepOriginalPositionY = false;
    constant.m_StopX.t = float3(0.0f, -0.2f, 0.0f);
    // Baseline with the feet setting off: the root height is 1 in both samples, so the vertical
    // delta is zero.
    Evaluate(true);
    ExpectFloat4Near(float4(0.0f, 0.0f, 1.0f, 0.0f), output.deltaPosition, 1e-5f);
    constant.m_HeightFromFeet = true;
    Evaluate(true);
    ExpectFloat4Near(float4(0.0f, -0.05f, 1.0f, 0.0f), output.deltaPosition, 1e-5f);
    // The frame drops to the lower foot at 0.05 and the body takes up the remaining 0.95, so the
    // two still add up to the root height of 1.
    EXPECT_NEAR(0.05f, frames.currentX.t.y, 1e-5f);
    EXPECT_NEAR(0.95f, frames.bodyX.t.y, 1e-5f);
    // The stop frame's height matches m_StopX, although the root deltas written in SetUp end at
    // height zero.
    EXPECT_NEAR(-0.2f, frames.stopX.t.y, 1e-5f);
    EXPECT_NEAR(0.0f, frames.startX.t.y, 1e-6f);
    // Only a humanoid clip has feet to measure from.
    Evaluate(false);
    EXPECT_NEAR(1.0f, frames.currentX.t.y, 1e-6f);
}

TEST_F(KestraneClipRootMotion, LoopBlendSettingsBakeOrientationAndHorizontalPosition)
{
    // Turn, height and horizontal position all change between the samples, so a component that
    // comes out constant must have been baked.
    Put(previous, kRootCurve, X(float3(1.0f, 0.5f, 2.0f), AboutY(0.2f)));
    Put(current, kRootCurve, X(float3(2.0f, 0.75f, 4.0f), AboutY(0.6f)));
    constant.m_KeepOriginalPositionY = false;
    constant.m_LoopBlendOrientation = true;
    Evaluate();
    // The delta and the frame must both lose the turn: with orientation baked, the frame takes the
    // start's identity rotation instead of the sampled heading.
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), output.deltaRotation, 1e-6f);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), frames.currentX.q, 1e-6f);
    constant.m_LoopBlendOrientation = false;
    constant.m_LoopBlendPositionXZ = true;
    Evaluate();
    // Baking XZ stops x and z exactly and drops the horizontal weight to zero, while the rise from
    // 0.5 to 0.75 still comes through as vertical motion.
    EXPECT_EQ(0.0f, output.deltaPosition.x);
    EXPECT_EQ(0.0f, output.deltaPosition.z);
    EXPECT_NE(0.0f, output.deltaPosition.y);
    EXPECT_EQ(0.0f, output.horizontalMotionWeight);
}

TEST_F(KestraneClipRootMotion, LevelRaisesTheMotionTransformsAndLowersTheBody)
{
    Put(previous, kRootCurve, X(float3(1.0f, 0.5f, 2.0f), AboutY(0.2f)));
    Put(current, kRootCurve, X(float3(2.0f, 0.75f, 4.0f), AboutY(0.6f)));
    Put(deltas, kRootCurve, X(float3(0.0f, 0.2f, 0.0f)), X(float3(5.0f, 1.0f, 5.0f)));
    constant.m_KeepOriginalPositionY = false;
    Evaluate();
    // Copies are needed because the next evaluation overwrites both members.
    const RootMotionOutput flat = output;
    const ClipMotionFrames flatFrames = frames;
    constant.m_Level = 0.7f;
    Evaluate();
    // The current, start and stop frames rise together while the body sinks by the same 0.7, so
    // the combined root stays put. Previous and current are lifted equally, which is why the delta
    // is unchanged.
    EXPECT_NEAR(flatFrames.currentX.t.y + 0.7f, frames.currentX.t.y, 1e-5f);
    EXPECT_NEAR(flatFrames.stopX.t.y + 0.7f, frames.stopX.t.y, 1e-5f);
    EXPECT_NEAR(flatFrames.startX.t.y + 0.7f, frames.startX.t.y, 1e-5f);
    EXPECT_NEAR(flatFrames.bodyX.t.y - 0.7f, frames.bodyX.t.y, 1e-5f);
    ExpectFloat4Near(flat.deltaPosition, output.deltaPosition, 1e-5f);
}

TEST_F(KestraneClipRootMotion, LoopingAddsWholeCycles)
{
    // One cycle covers 2 units in z. The samples wrap from 1.8 to 0.2, so the plain difference has
    // the wrong sign unless whole cycles are added.
    Put(deltas, kRootCurve, X(float3(0.0f, 0.0f, 0.0f)), X(float3(0.0f, 0.0f, 2.0f)));
    Put(previous, kRootCurve, X(float3(0.0f, 0.0f, 1.8f)));
    Put(current, kRootCurve, X(float3(0.0f, 0.0f, 0.2f)));
    input.previousTime = 0.9f;
    // Time 1.1 lies one cycle past 0.9, giving 0.2 + 2 - 1.8 = 0.4. Time 2.1 lies two cycles past
    // it, giving 0.2 + 4 - 1.8 = 2.4.
    const float times[] = {1.1f, 2.1f};
    const float expected[] = {0.4f, 2.4f};
    for (int i = 0; i < 2; ++i)
    {
        input.time = times[i];
        Evaluate(false, 1u << kClipMotionLoopShift);
        EXPECT_NEAR(expected[i], output.deltaPosition.z, 1e-5f) << times[i];
    }
    // The same samples without the loop bit give the raw difference, 0.2 - 1.8 = -1.6.
    Evaluate();
    EXPECT_NEAR(-1.6f, output.deltaPosition.z, 1e-5f);
    // Backwards, the cycle walks the other way.
    input.time = 1.1f;
    // The times still advance by one cycle, but the negative speed subtracts it: 0.2 - 2 - 1.8 =
    // -3.6.
    input.speed = -1.0f;
    Evaluate(false, 1u << kClipMotionLoopShift);
    EXPECT_NEAR(-3.6f, output.deltaPosition.z, 1e-5f);
}

TEST_F(KestraneClipRootMotion, MirroringAHumanoidNegatesTheDeltaAndExchangesTheFeet)
{
    // The two feet get different motion, so that an exchange of left and right is visible in the
    // mirrored result.
    Put(previous, kRootCurve, X(float3(0.2f, 1.0f, 0.0f), AboutY(0.1f)));
    Put(current, kRootCurve, X(float3(0.5f, 1.0f, 0.6f), AboutY(0.4f)));
    Put(previous, kLeftGoalCurve, X(float3(-0.1f, -0.9f, 0.1f)));
    Put(current, kLeftGoalCurve, X(float3(-0.1f, -0.8f, 0.3f), AboutY(0.2f)));
    Put(previous, kRightGoalCurve, X(float3(0.1f, -0.9f, 0.0f)));
    Put(current, kRightGoalCurve, X(float3(0.1f, -0.95f, -0.2f)));
    Evaluate(true);
    const RootMotionOutput plain = output;
    EXPECT_GT(plain.leftFootSpeed, 0.0f);
    EXPECT_NE(plain.leftFootSpeed, plain.rightFootSpeed);
    input.mirror = true;
    Evaluate(true);
    // Mirroring reflects across the plane x = 0: positions negate x, while rotations negate y and
    // z and keep x and w.
    ExpectFloat4Near(float4(-plain.deltaPosition.x, plain.deltaPosition.y, plain.deltaPosition.z, 0.0f),
                     output.deltaPosition, 1e-5f);
    ExpectFloat4Near(
        float4(plain.deltaRotation.x, -plain.deltaRotation.y, -plain.deltaRotation.z, plain.deltaRotation.w),
        output.deltaRotation, 1e-5f);
    // Each mirrored foot is the other foot's plain transform with x negated. Speeds have no side
    // of their own, so they just swap between the feet.
    ExpectFloat3Near(float3(-plain.rightFootX.t.x, plain.rightFootX.t.y, plain.rightFootX.t.z), output.leftFootX.t,
                     1e-5f);
    ExpectFloat3Near(float3(-plain.leftFootX.t.x, plain.leftFootX.t.y, plain.leftFootX.t.z), output.rightFootX.t,
                     1e-5f);
    EXPECT_NEAR(plain.rightFootSpeed, output.leftFootSpeed, 1e-4f);
    EXPECT_NEAR(plain.leftFootSpeed, output.rightFootSpeed, 1e-4f);
    EXPECT_NEAR(plain.leftFootAngularSpeed, output.rightFootAngularSpeed, 1e-4f);
    // Without the human flag mirroring changes nothing.
    Evaluate(false);
    const RootMotionOutput generic = output;
    input.mirror = false;
    Evaluate(false);
    ExpectFloat4Near(generic.deltaPosition, output.deltaPosition, 0.0f);
}

TEST_F(KestraneClipRootMotion, OptionBitZeroWithoutRootTransformsLeavesTheResetValues)
{
    Put(current, kRootCurve, X(float3(3.0f, 0.0f, 0.0f)));
    // Fills the outputs with values no reset would leave, so the checks can tell a cleared field
    // from an untouched one.
    output.deltaPosition = float4(5.0f, 5.0f, 5.0f, 5.0f);
    output.gravityWeight = 0.5f;
    frames.bodyX.t = float3(7.0f, 7.0f, 7.0f);
    frames.hasPosition = true;
    // The option asks for root transforms, but the pointer is null. The curves are not used as a
    // fallback, and even deltaTime stays zero although the times differ by 0.1.
    Evaluate(true, kClipMotionRootXformsOnly);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 0.0f), output.deltaPosition, 0.0f);
    EXPECT_EQ(0.0f, output.gravityWeight);
    EXPECT_EQ(0.0f, output.deltaTime);
    ExpectXformNear(xform(), frames.bodyX, 0.0f);
    EXPECT_FALSE(frames.hasPosition);
}

TEST_F(KestraneClipRootMotion, RootTransformsIgnoreSettingsAndKeepAnIdentityBody)
{
    ClipRootXforms root;
    ClipRootXformsInit(root);
    root.previous = X(float3(1.0f, 0.0f, 0.0f));
    root.current = X(float3(1.0f, 0.0f, 3.0f), AboutY(0.3f));
    root.hasPosition = true;
    // Each of these settings would alter a result built from root curves. None may show here: z
    // still moves by 3, the turn stays at 0.3 and the current frame equals the given transform
    // exactly.
    constant.m_Mirror = true;
    constant.m_Level = 0.5f;
    constant.m_LoopBlendPositionXZ = true;
    constant.m_LoopBlendOrientation = true;
    Evaluate(false, kClipMotionRootXformsOnly, &root);
    ExpectFloat4Near(float4(0.0f, 0.0f, 3.0f, 0.0f), output.deltaPosition, 1e-5f);
    ExpectFloat4Near(AboutY(0.3f), output.deltaRotation, 1e-5f);
    ExpectXformNear(xform(), frames.bodyX, 0.0f);
    ExpectXformNear(root.current, frames.currentX, 0.0f);
    // The position flag is passed through from the supplied transforms. The rotation flag stays
    // false, yet the 0.3 turn is still reported in the delta.
    EXPECT_TRUE(frames.hasPosition);
    EXPECT_FALSE(frames.hasRotation);
    EXPECT_EQ(0.0f, output.horizontalMotionWeight);
}

TEST_F(KestraneClipRootMotion, MotionCurvesTakePrecedenceWithoutHeadingOrOffsets)
{
    // The root curves remain mapped as well, so this setup also decides which source wins.
    for (int32_t i = 0; i < 7; ++i)
        constant.m_IndexArray[kMotionCurveIndex + i] = kMotionCurve + i;
    const float4 tilt(0.0952f, 0.2857f, 0.0476f, 0.9524f);
    Put(previous, kMotionCurve, X(float3(0.0f, 0.0f, 0.0f)));
    Put(current, kMotionCurve, X(float3(0.0f, 1.0f, 2.0f), tilt));
    Put(deltas, kMotionCurve, X(float3(0.0f, 0.0f, 0.0f)), X(float3(0.0f, 0.0f, 0.0f)));
    constant.m_Level = 0.7f;
    input.relativeToStart = true;
    Evaluate();
    // The delta rotation keeps the whole tilt, whereas a root curve would be cut down to its
    // heading.
    ExpectFloat4Near(float4(0.0f, 1.0f, 2.0f, 0.0f), output.deltaPosition, 1e-5f);
    ExpectFloat4Near(tilt, output.deltaRotation, 1e-3f);
    ExpectFloat3Near(float3(0.0f, 1.0f, 2.0f), frames.relativeX.t, 1e-5f);
    EXPECT_EQ(0.0f, output.horizontalMotionWeight);
}

TEST_F(KestraneClipRootMotion, HumanPoseInBodySpace)
{
    current[kRootCurve + 7 + 0] = 0.25f;
    // Index 42 feeds the first muscle value. Curve 27 is also the last slot of the motion
    // transform, which is free here because this test maps no motion curves.
    constant.m_IndexArray[42] = 27;
    current[27] = 0.4f;
    // Difference between the start pose and the stop pose, which loop blending spreads over the
    // clip.
    constant.m_DeltaPose.m_DoFArray[0] = 0.2f;
    constant.m_LoopBlend = true;
    Put(current, kLeftGoalCurve, X(float3(0.25f, 0.5f, 0.0f), AboutY(0.2f)));
    ClipMotionFrames identity;
    HumanPose pose;
    HumanPoseInit(pose);

    input.time = 0.5f;
    // With the last argument false, the loop correction is left out even though m_LoopBlend is
    // set, so the sampled 0.4 arrives unchanged. An identity body leaves the goal where its curve
    // put it.
    EvaluateClipHumanPose(constant, input, current, identity, pose, false);
    EXPECT_EQ(0.4f, pose.m_DoFArray[0]);
    ExpectXformNear(xform(), pose.m_RootX, 0.0f);
    ExpectXformNear(X(float3(0.25f, 0.5f, 0.0f), AboutY(0.2f)), pose.m_GoalArray[0].m_X, 1e-6f);

    // The correction is weighted by the position in the clip. At time 0 it adds nothing; at 0.5 it
    // adds half the difference, 0.4 + 0.5 * 0.2 = 0.5.
    input.time = 0.0f;
    EvaluateClipHumanPose(constant, input, current, identity, pose, true);
    EXPECT_FLOAT_EQ(0.4f, pose.m_DoFArray[0]);
    input.time = 0.5f;
    EvaluateClipHumanPose(constant, input, current, identity, pose, true);
    EXPECT_NEAR(0.5f, pose.m_DoFArray[0], 1e-6f);

    ClipMotionFrames lifted;
    lifted.bodyX = X(float3(0.0f, 1.0f, 0.0f));
    EvaluateClipHumanPose(constant, input, current, lifted, pose, false);
    ExpectXformNear(lifted.bodyX, pose.m_RootX, 0.0f);
    // The goal is stored relative to the body, so a body at height 1 lifts it from 0.5 to 1.5.
    EXPECT_NEAR(1.5f, pose.m_GoalArray[0].m_X.t.y, 1e-6f);

    // The pose is mirrored before it is placed on the body, which the root motion has mirrored already.
    lifted.bodyX = X(float3(0.3f, 1.0f, 0.0f));
    input.mirror = true;
    EvaluateClipHumanPose(constant, input, current, lifted, pose, false);
    ExpectXformNear(lifted.bodyX, pose.m_RootX, 0.0f);
    // The left goal's x of 0.25 is mirrored to -0.25 and moves to the right slot, then the body
    // adds 0.3, giving 0.05. Mirroring after placement would give -0.55 instead. The body itself
    // must not be mirrored a second time.
    ExpectFloat3Near(float3(0.05f, 1.5f, 0.0f), pose.m_GoalArray[1].m_X.t, 1e-6f);
}

TEST(KestraneClipMotionHelpers, PowersCyclesAndOffsets)
{
    const xform step = X(float3(1.0f, 0.0f, 0.0f), AboutY(0.5f));
    // Counts of zero and below both give identity; a negative count does not invert the step.
    ExpectXformNear(xform(), XformPower(step, 0), 0.0f);
    ExpectXformNear(xform(), XformPower(step, -2), 0.0f);
    // The second step is taken in the frame turned by the first, so its unit of x contributes only
    // cos 0.5, while the angles add up to 1.0.
    const xform twice = XformPower(step, 2);
    ExpectFloat4Near(AboutY(1.0f), twice.q, 1e-6f);
    EXPECT_NEAR(1.0f + std::cos(0.5f), twice.t.x, 1e-5f);

    const xform start = X(float3(0.0f, 0.0f, 0.0f)), stop = X(float3(0.0f, 0.0f, 2.0f));
    const xform x = X(float3(0.0f, 0.0f, 0.5f));
    EXPECT_NEAR(0.5f, AddLoopCycles(x, start, stop, 0, 1.0f).t.z, 0.0f);
    // One cycle is 2 units of z, added once per count: 0.5 + 2 * 2 = 4.5.
    EXPECT_NEAR(4.5f, AddLoopCycles(x, start, stop, 2, 1.0f).t.z, 1e-6f);
    // A negative speed reverses the direction of the count: one cycle gives 0.5 - 2 = -1.5, and a
    // count of -1 turns that around again to 0.5 + 2 = 2.5.
    EXPECT_NEAR(-1.5f, AddLoopCycles(x, start, stop, 1, -1.0f).t.z, 1e-6f);
    EXPECT_NEAR(2.5f, AddLoopCycles(x, start, stop, -1, -1.0f).t.z, 1e-6f);

    xform baked = X(float3(1.0f, 2.0f, 3.0f), AboutY(0.2f));
    const xform reference = X(float3(7.0f, 8.0f, 9.0f), AboutY(1.0f));
    // Only the last flag is set, so x and z come from the reference while height and turn take the
    // offsets: 2 + 1 = 3 and 0.2 + 0.3 = 0.5.
    ApplyMotionOffsetAndBake(baked, float3(0.0f, 1.0f, 0.0f), AboutY(0.3f), reference, false, false, true);
    ExpectFloat3Near(float3(7.0f, 3.0f, 9.0f), baked.t, 1e-6f);
    ExpectFloat4Near(AboutY(0.5f), baked.q, 1e-6f);
    // The first two flags replace rotation and height with the reference. The horizontal 7 and 9
    // are left over from the previous call, since baked is modified in place.
    ApplyMotionOffsetAndBake(baked, float3(0.0f, 0.0f, 0.0f), AboutY(0.0f), reference, true, true, false);
    ExpectFloat3Near(float3(7.0f, 8.0f, 9.0f), baked.t, 1e-6f);
    ExpectFloat4Near(reference.q, baked.q, 0.0f);
    // A half turn about X has y and w both zero, so there is no heading to normalize and identity
    // is the defined result.
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), HeadingRotation(float4(1.0f, 0.0f, 0.0f, 0.0f)), 0.0f);
}

// A dense clip of the root curves over one second, sampled at 100 frames per second from root(t).
class KestraneClipPrecompute : public ::testing::Test
{
protected:
    Clip clip;
    ClipMuscleConstant constant;
    // Backing store for the dense clip, which keeps a raw pointer into it. Resizing it outside
    // Build would leave that pointer dangling; overwriting elements in place is fine.
    std::vector<float> samples;
    ValueDelta deltas[kCurves];

    // Fills the clip and maps the curves, but leaves the settings on the constant alone, so flags
    // from an earlier step of the same test carry over.
    void Build(const std::function<xform(float)>& root, float stopTime = 1.0f)
    {
        // Both ends are included: 101 frames at 100 per second make 100 intervals, so the last
        // frame lies exactly at 1 second.
        const int32_t frames = 101;
        // Values are laid out frame by frame, with curve c of frame f at f * kCurves + c. Curves
        // other than the root stay zero.
        samples.assign(size_t(frames) * kCurves, 0.0f);
        for (int32_t f = 0; f < frames; ++f)
            Put(samples.data() + size_t(f) * kCurves, kRootCurve, root(float(f) / 100.0f));
        clip.m_DenseClip.m_FrameCount = frames;
        clip.m_DenseClip.m_CurveCount = kCurves;
        clip.m_DenseClip.m_SampleRate = 100.0f;
        clip.m_DenseClip.m_SampleArraySize = uint32_t(samples.size());
        clip.m_DenseClip.m_SampleArray = samples.data();
        constant.m_Clip = &clip;
        constant.m_ValueArrayDelta = deltas;
        constant.m_ValueArrayDeltaCount = kCurves;
        constant.m_StopTime = stopTime;
        for (int32_t i = 0; i < 21; ++i)
            constant.m_IndexArray[kRootCurveIndex + i] = kRootCurve + i;
    }

    // Reruns the start/stop pass each time, so a setting changed between two calls is measured
    // with freshly filled deltas.
    float3 Average(int32_t n = 20)
    {
        PrecomputeClipStartStop(constant, false);
        PrecomputeClipAverageSpeed(constant, n);
        return constant.m_AverageSpeed;
    }
};

TEST_F(KestraneClipPrecompute, StraightMotionAndItsSettings)
{
    Build([](float t) { return X(float3(2.0f * t, 0.5f * t, -t)); });
    ExpectFloat3Near(float3(2.0f, 0.5f, -1.0f), Average(), 1e-3f);
    EXPECT_NEAR(0.0f, constant.m_AverageAngularSpeed, 1e-6f);
    constant.m_Mirror = true;
    ExpectFloat3Near(float3(-2.0f, 0.5f, -1.0f), Average(), 1e-3f);
    constant.m_Mirror = false;
    // Each baked axis loses its own share of the speed and leaves the others as they were.
    constant.m_LoopBlendPositionY = true;
    ExpectFloat3Near(float3(2.0f, 0.0f, -1.0f), Average(), 1e-3f);
    constant.m_LoopBlendPositionY = false;
    constant.m_LoopBlendPositionXZ = true;
    ExpectFloat3Near(float3(0.0f, 0.5f, 0.0f), Average(), 1e-3f);
    constant.m_LoopBlendPositionXZ = false;
    // The speed is expressed in the frame turned by the offset. World motion (2, 0.5, -1) seen
    // from a frame turned by 90 degrees reads (1, 0.5, 2).
    constant.m_OrientationOffsetY = 90.0f;
    ExpectFloat3Near(float3(1.0f, 0.5f, 2.0f), Average(), 1e-3f);
}

TEST_F(KestraneClipPrecompute, TurningAndCircling)
{
    Build([](float t) { return X(float3(0.0f, 0.0f, 0.0f), AboutY(0.6f * t)); });
    Average();
    EXPECT_NEAR(0.6f, constant.m_AverageAngularSpeed, 1e-3f);
    constant.m_Mirror = true;
    Average();
    EXPECT_NEAR(-0.6f, constant.m_AverageAngularSpeed, 1e-3f);
    constant.m_Mirror = false;
    constant.m_LoopBlendOrientation = true;
    Average();
    EXPECT_NEAR(0.0f, constant.m_AverageAngularSpeed, 1e-6f);

    Build(
        [](float t)
        {
            // A circle of radius 3 at 0.6 radians per second, facing along its tangent, so the
            // speed is 3 * 0.6 = 1.8 straight ahead.
            const float a = 0.6f * t;
            return X(float3(3.0f * (1.0f - std::cos(a)), 0.0f, 3.0f * std::sin(a)), AboutY(a));
        });
    constant.m_LoopBlendOrientation = false;
    const float3 speed = Average();
    // The average is taken in the moving frame. Averaging world displacement would give only 3 *
    // sin 0.6, about 1.69, in z. Straight chords between samples lean slightly off the heading,
    // hence the looser bound on x.
    EXPECT_NEAR(1.8f, speed.z, 5e-3f);
    EXPECT_NEAR(0.0f, speed.y, 1e-5f);
    EXPECT_LT(std::fabs(speed.x), 0.05f);
    EXPECT_NEAR(0.6f, constant.m_AverageAngularSpeed, 1e-3f);
}

TEST_F(KestraneClipPrecompute, KeepingTheOriginalOrientationTurnsByTheWholeStartRotation)
{
    // A tilt of 0.5 radians about X, written with its half angle. It has no heading, so by default
    // it stays in the body and the speed is plain (0, 0, 1).
    const float4 tilt(std::sin(0.25f), 0.0f, 0.0f, std::cos(0.25f));
    Build([tilt](float t) { return X(float3(0.0f, 0.0f, t), tilt); });
    ExpectFloat3Near(float3(0.0f, 0.0f, 1.0f), Average(), 1e-4f);
    // Now the start's full rotation is removed, tilt included, so forward motion splits into sin
    // 0.5 on y and cos 0.5 on z. The sign of y is left open by the absolute value.
    constant.m_KeepOriginalOrientation = true;
    const float3 speed = Average();
    EXPECT_NEAR(0.0f, speed.x, 1e-5f);
    EXPECT_NEAR(std::sin(0.5f), std::fabs(speed.y), 1e-4f);
    EXPECT_NEAR(std::cos(0.5f), speed.z, 1e-4f);
}

TEST_F(KestraneClipPrecompute, AZeroLengthClipStoresZeroAverages)
{
    // The curves do move, so the zeros must come from the stop time of 0 and not from still
    // samples. The nines set below show that the averages are written, not skipped.
    Build([](float t) { return X(float3(2.0f * t, 0.0f, 0.0f), AboutY(t)); }, 0.0f);
    constant.m_AverageSpeed = float3(9.0f, 9.0f, 9.0f);
    constant.m_AverageAngularSpeed = 9.0f;
    ExpectFloat3Near(float3(0.0f, 0.0f, 0.0f), Average(), 0.0f);
    EXPECT_EQ(0.0f, constant.m_AverageAngularSpeed);
    // The clip has a length again, but a sample count of 0 must give the same stored zeros.
    constant.m_StopTime = 1.0f;
    constant.m_AverageAngularSpeed = 9.0f;
    ExpectFloat3Near(float3(0.0f, 0.0f, 0.0f), Average(0), 0.0f);
    EXPECT_EQ(0.0f, constant.m_AverageAngularSpeed);
}

TEST_F(KestraneClipPrecompute, StartStopFillsDeltasRootsAndOnlyForAHumanTheFeet)
{
    Build([](float t) { return X(float3(2.0f * t, 1.0f, 0.0f), AboutY(t)); });
    // Written into the existing samples after Build, so the clip's pointer stays valid. The left
    // goal rises by 0.2 over the second and gets a proper unit rotation.
    for (int32_t f = 0; f < 101; ++f)
        Put(samples.data() + size_t(f) * kCurves, kLeftGoalCurve, X(float3(0.1f, 0.2f * float(f) / 100.0f, 0.0f)));
    // Stopping halfway shows that the stop values are sampled at the stop time and not at the last
    // frame: x reaches 2 * 0.5 = 1 and the turn reaches 0.5.
    constant.m_StopTime = 0.5f;
    // Marker values that the non-human pass must leave alone and the human pass must overwrite.
    constant.m_DeltaPose.m_DoFArray[0] = 7.0f;
    constant.m_LeftFootStartX.t = float3(7.0f, 7.0f, 7.0f);
    PrecomputeClipStartStop(constant, false);
    EXPECT_NEAR(0.0f, deltas[kRootCurve].m_Start, 1e-6f);
    EXPECT_NEAR(1.0f, deltas[kRootCurve].m_Stop, 1e-5f);
    ExpectFloat3Near(float3(1.0f, 1.0f, 0.0f), constant.m_StopX.t, 1e-5f);
    ExpectFloat4Near(AboutY(0.5f), constant.m_StopX.q, 1e-4f);
    EXPECT_EQ(7.0f, constant.m_DeltaPose.m_DoFArray[0]);
    EXPECT_EQ(7.0f, constant.m_LeftFootStartX.t.x);

    PrecomputeClipStartStop(constant, true);
    EXPECT_EQ(0.0f, constant.m_DeltaPose.m_DoFArray[0]);
    ExpectFloat3Near(float3(0.1f, 0.0f, 0.0f), constant.m_LeftFootStartX.t, 1e-6f);
    // The start relative to the stop: the start's goal 0.1 lower than the stop's.
    EXPECT_NEAR(-0.1f, constant.m_DeltaPose.m_GoalArray[0].m_X.t.y, 1e-5f);
    // The root follows the same direction, start relative to stop: from a turn of 0.5 back to 0 is
    // -0.5.
    ExpectFloat4Near(AboutY(-0.5f), constant.m_DeltaPose.m_RootX.q, 1e-4f);
}
} // namespace cliprootmotiontest
} // namespace
