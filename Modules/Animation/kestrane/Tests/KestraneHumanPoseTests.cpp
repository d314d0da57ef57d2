/*
 * Checks the operations on a whole HumanPose: reset, copy, mask, accumulate, blend, add, subtract,
 * scale and mirror. Poses come from Varied, whose members differ enough that a value taken from
 * the wrong place or pose shows up. The main question, besides the arithmetic, is which parts an
 * operation leaves alone, and the two Kept helpers compare those parts byte by byte. Rotations are
 * weighted throughout by scaling or mixing quaternion components and normalising, so the expected
 * values are built the same way.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace kestrane;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;

float4 Unit(float x, float y, float z, float w)
{
    return math::scalar::QuatNormalizeSafe(float4(x, y, z, w));
}

xform Transform(float k)
{
    xform x;
    // For example, k = 1 gives the translation (1.5, -1, 1). The fourth component stays 0 because
    // some checks compare it as well.
    x.t = float3(0.5f + k, -1.0f * k, 2.0f - k, 0.0f);
    x.q = Unit(0.1f * k, 0.3f - 0.05f * k, -0.2f, 0.9f);
    // Unit scale, so a test that is about scale sets its own.
    x.s = float3(1.0f, 1.0f, 1.0f, 1.0f);
    return x;
}

// Every member different, every fourth translation component 0.
HumanPose Varied(float k)
{
    HumanPose pose;
    pose.m_RootX = Transform(k);
    pose.m_LookAtPosition = float3(k, 2 * k, 3 * k);
    pose.m_LookAtWeight = float4(0.1f * k, 0.2f, 0.3f, 0.4f);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        HumanGoal& goal = pose.m_GoalArray[g];
        // The root uses k and goal g uses k + 1 + g, so the five transforms of one pose all
        // differ.
        goal.m_X = Transform(k + 1.0f + g);
        goal.m_WeightT = 0.1f * (g + 1) + k;
        goal.m_WeightR = 0.2f * (g + 1) + k;
        goal.m_HintT = float3(g, k, 1.0f);
        goal.m_HintWeightT = 0.5f + k;
    }
    for (HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        hand->m_GrabX = Transform(k + 9.0f);
        // The hands get steps of different sign and size, so exchanging them is visible: at k =
        // 0.7 entry 4 is 0.75 on the left and 0.6 on the right.
        for (uint32_t i = 0; i < kHandDoFCount; ++i)
            hand->m_DoFArray[i] = (hand == &pose.m_LeftHandPose ? 0.01f : -0.02f) * (i + 1) + k;
        hand->m_Override = hand->m_CloseOpen = hand->m_InOut = hand->m_Grab = 3.0f + k;
    }
    // Entries rise by 0.01 and whole poses shift by k, so both a wrong index and a wrong source
    // change the value: at k = 1 entry 3 is 0.74, at k = 2 it is 1.74.
    for (uint32_t i = 0; i < kHumanDoFCount; ++i)
        pose.m_DoFArray[i] = 0.01f * (i + 1) - 0.3f + k;
    for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = float3(0.1f * i + k, -0.05f * i, 0.2f + k, 0.0f);
    return pose;
}

void ExpectSameBytes(const void* a, const void* b, size_t size, const char* what)
{
    // Stricter than comparing floats: 0 and -0 count as different, while a NaN equals itself if
    // its bits match.
    EXPECT_EQ(0, std::memcmp(a, b, size)) << what;
}

// Member by member: the records have padding that no operation writes.
void ExpectSamePose(const HumanPose& a, const HumanPose& b, const char* what)
{
    ExpectSameBytes(&a.m_RootX, &b.m_RootX, sizeof(xform), what);
    // Covers two members in one comparison and so relies on the look-at weight directly following
    // the position. The sizes below depend on the order of members in the same way and must change
    // with it.
    ExpectSameBytes(&a.m_LookAtPosition, &b.m_LookAtPosition, 2 * sizeof(float4), what);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        ExpectSameBytes(&a.m_GoalArray[g].m_X, &b.m_GoalArray[g].m_X, sizeof(xform) + 2 * sizeof(float), what);
        ExpectSameBytes(&a.m_GoalArray[g].m_HintT, &b.m_GoalArray[g].m_HintT, sizeof(float3) + sizeof(float), what);
    }
    // A pointer to member picks the same hand in both poses. The 24 floats after the grab
    // transform take in the muscles and the four trailing values.
    for (const HandPose HumanPose::*hand : {&HumanPose::m_LeftHandPose, &HumanPose::m_RightHandPose})
        ExpectSameBytes(&(a.*hand).m_GrabX, &(b.*hand).m_GrabX, sizeof(xform) + 24 * sizeof(float), what);
    ExpectSameBytes(a.m_DoFArray, b.m_DoFArray, sizeof(a.m_DoFArray), what);
    ExpectSameBytes(a.m_TDoFArray, b.m_TDoFArray, sizeof(a.m_TDoFArray), what);
}

void ExpectGrabPartsKept(const HumanPose& before, const HumanPose& after)
{
    // Leaves out the hand muscles, which the operations do write.
    for (const HandPose HumanPose::*hand : {&HumanPose::m_LeftHandPose, &HumanPose::m_RightHandPose})
    {
        ExpectSameBytes(&(before.*hand).m_GrabX, &(after.*hand).m_GrabX, sizeof(xform), "grab");
        ExpectSameBytes(&(before.*hand).m_Override, &(after.*hand).m_Override, 4 * sizeof(float), "trailing");
    }
}

// Says nothing of the goal transforms, which most operations change. Called with a source and its
// copy, it shows instead that these values were copied.
void ExpectLookAtAndGoalWeightsKept(const HumanPose& before, const HumanPose& after)
{
    ExpectSameBytes(&before.m_LookAtPosition, &after.m_LookAtPosition, 2 * sizeof(float4), "look-at");
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& a = before.m_GoalArray[g];
        const HumanGoal& b = after.m_GoalArray[g];
        EXPECT_EQ(a.m_WeightT, b.m_WeightT);
        EXPECT_EQ(a.m_WeightR, b.m_WeightR);
        ExpectSameBytes(&a.m_HintT, &b.m_HintT, sizeof(float3), "hint");
        EXPECT_EQ(a.m_HintWeightT, b.m_HintWeightT);
    }
}

TEST(KestraneHumanPose, InitAndResetKeepWhatTheyMust)
{
    HumanPose pose = Varied(1.0f);
    HumanPoseReset(pose);
    const HumanPose original = Varied(1.0f);
    ExpectXformNear(xform(), pose.m_RootX, 0.0f);
    ExpectXformNear(xform(), pose.m_GoalArray[3].m_X, 0.0f);
    // Reset clears the look-at weight but, as checked further down, keeps the goal weights and the
    // grab parts.
    EXPECT_EQ(0.0f, pose.m_LookAtWeight.y);
    EXPECT_EQ(0.0f, pose.m_DoFArray[54]);
    EXPECT_EQ(0.0f, pose.m_TDoFArray[20].z);
    EXPECT_EQ(0.0f, pose.m_RightHandPose.m_DoFArray[19]);
    ExpectGrabPartsKept(original, pose);
    EXPECT_EQ(original.m_GoalArray[2].m_WeightR, pose.m_GoalArray[2].m_WeightR);

    HumanPoseInit(pose);
    // Init, unlike Reset, must bring back everything, down to the bytes of a newly constructed
    // pose.
    const HumanPose fresh;
    ExpectSamePose(fresh, pose, "init");
}

TEST(KestraneHumanPose, CopyWithTheFullMaskIsThePlainCopy)
{
    const HumanPose source = Varied(2.0f);
    // Both destinations start out equal, so parts that neither copy writes must agree as well.
    HumanPose plain = Varied(0.0f), masked = Varied(0.0f);
    const HumanPose before = plain;
    HumanPoseCopy(plain, source);
    HumanPoseCopyMasked(masked, source, HumanPoseMaskFull());
    ExpectSamePose(plain, masked, "full mask");
    ExpectLookAtAndGoalWeightsKept(source, plain);
    // The grab parts stay those of the destination, even with the full mask.
    ExpectGrabPartsKept(before, plain);
    ExpectSameBytes(source.m_DoFArray, plain.m_DoFArray, sizeof(plain.m_DoFArray), "muscles");
    ExpectSameBytes(source.m_TDoFArray, plain.m_TDoFArray, sizeof(plain.m_TDoFArray), "translations");

    // The flag keeps root, look-at and goals.
    HumanPose skipped = Varied(0.0f);
    HumanPoseCopy(skipped, source, 1);
    ExpectXformNear(before.m_RootX, skipped.m_RootX, 0.0f);
    ExpectLookAtAndGoalWeightsKept(before, skipped);
    EXPECT_EQ(source.m_LeftHandPose.m_DoFArray[3], skipped.m_LeftHandPose.m_DoFArray[3]);
}

TEST(KestraneHumanPose, AMaskedCopyWritesOnlyMaskedPartsAndZeroesTheRest)
{
    const HumanPose source = Varied(2.0f);
    // Starts with values other than 0, so that the zeroing of unmasked parts can be seen.
    HumanPose destination = Varied(0.5f);
    const HumanPose before = destination;
    HumanPoseMask mask;
    // A bit is the base of its group plus the index within the group.
    mask.Set(kMaskDoFBit + 0, true);
    mask.Set(kMaskDoFBit + 54, true);
    mask.Set(kMaskGoalBit + kRightHandGoal, true);
    mask.Set(kMaskRightHandBit, true);
    mask.Set(kMaskTDoFBit + 20, true);
    HumanPoseCopyMasked(destination, source, mask);
    EXPECT_EQ(source.m_DoFArray[0], destination.m_DoFArray[0]);
    EXPECT_EQ(source.m_DoFArray[54], destination.m_DoFArray[54]);
    // Entries 0 and 54 are masked and everything between them is not, which would expose a mask
    // shifted by one.
    for (uint32_t i = 1; i < 54; ++i)
        EXPECT_EQ(0.0f, destination.m_DoFArray[i]) << i;
    ExpectXformNear(source.m_GoalArray[3].m_X, destination.m_GoalArray[3].m_X, 0.0f);
    ExpectXformNear(xform(), destination.m_GoalArray[0].m_X, 0.0f);
    ExpectXformNear(xform(), destination.m_RootX, 0.0f);
    EXPECT_EQ(source.m_RightHandPose.m_DoFArray[19], destination.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(0.0f, destination.m_LeftHandPose.m_DoFArray[0]);
    // Both fourth components are set to 0 here, so the check covers x, y and z alone.
    ExpectFloat4Near(float4(source.m_TDoFArray[20].x, source.m_TDoFArray[20].y, source.m_TDoFArray[20].z, 0),
                     float4(destination.m_TDoFArray[20].x, destination.m_TDoFArray[20].y, destination.m_TDoFArray[20].z, 0),
                     0.0f);
    EXPECT_EQ(0.0f, destination.m_TDoFArray[19].x);
    // These parts are neither copied nor zeroed. That includes goal 3, whose bit is set: its
    // transform comes from the source, its weights stay.
    ExpectLookAtAndGoalWeightsKept(before, destination);
    ExpectGrabPartsKept(before, destination);

    // Applying the same mask in place keeps exactly what the copy took.
    HumanPose applied = source;
    HumanPoseApplyMask(applied, mask);
    // Copying the source over itself leaves its unmasked parts zeroed and its other parts intact,
    // which is what applying the mask must give.
    HumanPose copied = source;
    HumanPoseCopyMasked(copied, source, mask);
    ExpectSamePose(copied, applied, "apply mask");
}

TEST(KestraneHumanPose, AccumulationFillsTheMissingWeightWithTheIdentity)
{
    const HumanPose source = Varied(1.0f);
    for (float total : {0.3f, 1.2f})
    {
        HumanPose acc = Varied(5.0f);
        HumanPoseClearForAccumulation(acc);
        // An accumulator starts from the zero quaternion and not from the identity, which would
        // count as an extra contribution to the sum.
        ExpectFloat4Near(float4(0, 0, 0, 0), acc.m_RootX.q, 0.0f);
        EXPECT_EQ(1.0f, acc.m_GoalArray[1].m_X.s.w);
        HumanPoseAccumulate(acc, source, 0.3f);
        HumanPoseFinishAccumulation(acc, &total);
        // The missing weight is 1 - 0.3 = 0.7. A total of 1.2 is already past 1, so nothing is
        // filled in.
        const float rest = total < 1.0f ? 0.7f : 0.0f;
        for (uint32_t i = 0; i < 5; ++i)
        {
            const xform& x = i == 0 ? source.m_RootX : source.m_GoalArray[i - 1].m_X;
            const xform& a = i == 0 ? acc.m_RootX : acc.m_GoalArray[i - 1].m_X;
            const float4 q = math::scalar::Scale(x.q, 0.3f);
            // The identity is (0, 0, 0, 1), so filling in the missing weight means adding it to w
            // before normalising.
            ExpectFloat4Near(Unit(q.x, q.y, q.z, q.w + rest), a.q, 1e-6f);
            // Translations are not divided by the total: the factor stays 0.3 even when the total
            // is 1.2.
            EXPECT_NEAR(0.3f * x.t.x, a.t.x, 1e-6f);
        }
        EXPECT_NEAR(0.3f * source.m_DoFArray[7], acc.m_DoFArray[7], 1e-6f);
        EXPECT_NEAR(0.3f * source.m_TDoFArray[4].z, acc.m_TDoFArray[4].z, 1e-6f);
    }
}

TEST(KestraneHumanPose, AccumulationTakesTheNearerHemisphere)
{
    HumanPose a, b;
    a.m_RootX.q = Unit(0.0f, 0.6f, 0.0f, 0.8f);
    // The same rotation as a with the opposite sign. Added as it stands, 0.5 a - 0.5 a would
    // cancel to zero and leave nothing to normalise.
    b.m_RootX.q = Unit(0.0f, -0.6f, 0.0f, -0.8f);
    HumanPose acc;
    HumanPoseClearForAccumulation(acc);
    HumanPoseAccumulate(acc, a, 0.5f);
    HumanPoseAccumulate(acc, b, 0.5f);
    const float total = 1.0f;
    HumanPoseFinishAccumulation(acc, &total);
    ExpectFloat4Near(a.m_RootX.q, acc.m_RootX.q, 1e-6f);
}

TEST(KestraneHumanPose, BlendAtZeroOrNaNChangesNothingAndAtOneCopiesTheMaskedParts)
{
    const HumanPose other = Varied(3.0f);
    HumanPoseMask mask;
    mask.Set(kMaskRootBit, true);
    mask.Set(kMaskDoFBit + 10, true);
    mask.Set(kMaskLeftHandBit, true);
    // NaN fails every ordered comparison, so it has to end up with the weights that do nothing
    // instead of spreading through the pose.
    for (float weight : {0.0f, -1.0f, std::nanf("")})
    {
        HumanPose pose = Varied(1.0f);
        const HumanPose before = pose;
        HumanPoseBlend(pose, other, HumanPoseMaskFull(), weight);
        ExpectSamePose(before, pose, "no weight");
    }
    HumanPose pose = Varied(1.0f);
    const HumanPose before = pose;
    HumanPoseBlend(pose, other, mask, 1.0f);
    ExpectXformNear(other.m_RootX, pose.m_RootX, 0.0f);
    EXPECT_EQ(other.m_DoFArray[10], pose.m_DoFArray[10]);
    // Unlike the masked copy, which zeroes what the mask leaves out, a blend keeps it.
    EXPECT_EQ(before.m_DoFArray[11], pose.m_DoFArray[11]);
    EXPECT_EQ(other.m_LeftHandPose.m_DoFArray[5], pose.m_LeftHandPose.m_DoFArray[5]);
    EXPECT_EQ(before.m_RightHandPose.m_DoFArray[5], pose.m_RightHandPose.m_DoFArray[5]);
    ExpectXformNear(before.m_GoalArray[0].m_X, pose.m_GoalArray[0].m_X, 0.0f);
    ExpectLookAtAndGoalWeightsKept(before, pose);
    ExpectGrabPartsKept(before, pose);
}

TEST(KestraneHumanPose, BlendBetweenInterpolates)
{
    HumanPose pose = Varied(1.0f);
    const HumanPose before = pose;
    HumanPose other = Varied(2.0f);
    // Negates the other root rotation without changing what it means. The blend has to turn the
    // sign back, or it would go the long way round.
    other.m_RootX.q = math::scalar::Scale(other.m_RootX.q, -1.0f);
    HumanPoseBlend(pose, other, HumanPoseMaskFull(), 0.25f);
    // With the values from Varied: 0.75 * 0.74 + 0.25 * 1.74 = 0.99.
    EXPECT_NEAR(0.75f * before.m_DoFArray[3] + 0.25f * other.m_DoFArray[3], pose.m_DoFArray[3], 1e-6f);
    EXPECT_NEAR(0.75f * before.m_TDoFArray[6].x + 0.25f * other.m_TDoFArray[6].x, pose.m_TDoFArray[6].x, 1e-6f);
    EXPECT_NEAR(before.m_RootX.t.y + 0.25f * (other.m_RootX.t.y - before.m_RootX.t.y), pose.m_RootX.t.y, 1e-6f);
    const float4 flipped = math::scalar::Scale(other.m_RootX.q, -1.0f);
    // A linear mix of the components, normalised afterwards, and not a spherical interpolation.
    const float4 mixed = math::scalar::Add(before.m_RootX.q, math::scalar::Scale(math::scalar::Sub(flipped, before.m_RootX.q), 0.25f));
    ExpectFloat4Near(Unit(mixed.x, mixed.y, mixed.z, mixed.w), pose.m_RootX.q, 1e-6f);
}

TEST(KestraneHumanPose, AdditiveBlendComposesTheScaledOffset)
{
    HumanPose pose = Varied(1.0f);
    // A root scale other than 1 shows that the added translation is scaled by the pose it is added
    // to.
    pose.m_RootX.s = float3(2.0f, 2.0f, 2.0f, 1.0f);
    const HumanPose before = pose;
    const HumanPose other = Varied(2.0f);
    HumanPoseMask mask;
    mask.Set(kMaskRootBit, true);
    mask.Set(kMaskDoFBit + 3, true);
    HumanPoseAddAdditive(pose, other, mask, 0.5f);
    EXPECT_NEAR(before.m_DoFArray[3] + 0.5f * other.m_DoFArray[3], pose.m_DoFArray[3], 1e-6f);
    EXPECT_EQ(before.m_DoFArray[4], pose.m_DoFArray[4]);
    ExpectXformNear(before.m_GoalArray[1].m_X, pose.m_GoalArray[1].m_X, 0.0f);
    // Half of the offset rotation: the vector part is halved, w stays, and the result is
    // normalised.
    const float4 half = Unit(0.5f * other.m_RootX.q.x, 0.5f * other.m_RootX.q.y, 0.5f * other.m_RootX.q.z, other.m_RootX.q.w);
    // The offset multiplies from the right, so it acts in the frame of the pose it is added to.
    ExpectFloat4Near(math::scalar::QuatMul(before.m_RootX.q, half), pose.m_RootX.q, 1e-6f);
    float4 offset;
    // The scale of 2 and the weight of 0.5 cancel out, which leaves the other translation turned
    // by the base rotation from before the blend.
    math::Store(math::QuatRotate(math::Load(before.m_RootX.q), _mm_mul_ps(_mm_set1_ps(2.0f * 0.5f), math::Load(other.m_RootX.t))), offset);
    EXPECT_NEAR(before.m_RootX.t.x + offset.x, pose.m_RootX.t.x, 1e-5f);
    // The other pose has unit scale, so the scale of 2 survives exactly.
    EXPECT_EQ(2.0f, pose.m_RootX.s.x);

    HumanPose unchanged = before;
    HumanPoseAddAdditive(unchanged, other, HumanPoseMaskFull(), 0.0f);
    ExpectSamePose(before, unchanged, "zero weight");
}

TEST(KestraneHumanPose, AddingTheDifferenceGivesThePoseBack)
{
    const HumanPose x = Varied(1.0f), y = Varied(2.5f);
    // Filled beforehand, so that the check below can tell which parts the subtraction does not
    // write.
    HumanPose difference = Varied(7.0f);
    const HumanPose before = difference;
    HumanPoseSub(difference, y, x);
    ExpectLookAtAndGoalWeightsKept(before, difference);
    EXPECT_NEAR(y.m_DoFArray[9] - x.m_DoFArray[9], difference.m_DoFArray[9], 1e-6f);
    HumanPose sum;
    // Base first, difference second. The order matters, because rotations do not commute.
    HumanPoseAdd(sum, x, difference);
    for (uint32_t i = 0; i < 5; ++i)
    {
        const xform& expected = i == 0 ? y.m_RootX : y.m_GoalArray[i - 1].m_X;
        const xform& actual = i == 0 ? sum.m_RootX : sum.m_GoalArray[i - 1].m_X;
        ExpectXformNear(expected, actual, 1e-5f);
    }
    EXPECT_NEAR(y.m_TDoFArray[12].y, sum.m_TDoFArray[12].y, 1e-6f);
    EXPECT_NEAR(y.m_RightHandPose.m_DoFArray[2], sum.m_RightHandPose.m_DoFArray[2], 1e-6f);
}

TEST(KestraneHumanPose, ScalingScalesTranslationsAndRotationVectors)
{
    const HumanPose source = Varied(1.0f);
    HumanPose scaled;
    HumanPoseScale(scaled, source, 0.5f);
    const float4& q = source.m_GoalArray[2].m_X.q;
    ExpectFloat4Near(Unit(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, q.w), scaled.m_GoalArray[2].m_X.q, 1e-6f);
    EXPECT_NEAR(0.5f * source.m_RootX.t.z, scaled.m_RootX.t.z, 1e-6f);
    // Scaling a pose leaves the scale part at 1 instead of halving it.
    EXPECT_EQ(1.0f, scaled.m_RootX.s.y);
    EXPECT_NEAR(0.5f * source.m_DoFArray[54], scaled.m_DoFArray[54], 1e-6f);
}

TEST(KestraneHumanPose, MirroringTwiceRestoresThePose)
{
    const HumanPose original = Varied(0.7f);
    HumanPose pose = original;
    HumanPoseMirror(pose);
    // Goal 0 holds goal 1's transform, mirrored with the feet's half turn.
    const xform& right = original.m_GoalArray[1].m_X;
    // Goal 1 is Transform(2.7) with x = 3.2, so goal 0 ends up with x = -3.2 while y stays -2.7.
    EXPECT_NEAR(-right.t.x, pose.m_GoalArray[0].m_X.t.x, 1e-6f);
    EXPECT_NEAR(right.t.y, pose.m_GoalArray[0].m_X.t.y, 1e-6f);
    // Mirroring across the plane x = 0 negates y and z of a quaternion and keeps x and w.
    const float4 mirrored(right.q.x, -right.q.y, -right.q.z, right.q.w);
    ExpectFloat4Near(math::scalar::QuatMul(mirrored, float4(0, 1, 0, 0)), pose.m_GoalArray[0].m_X.q, 1e-6f);
    // The goal weights do not change sides: goal 0 keeps its 0.8 and does not take the 0.9 of goal
    // 1.
    EXPECT_EQ(original.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
    // Muscles: centre values by their signs, sides exchanged.
    EXPECT_EQ(original.m_DoFArray[0], pose.m_DoFArray[0]);
    EXPECT_EQ(-original.m_DoFArray[1], pose.m_DoFArray[1]);
    EXPECT_EQ(original.m_DoFArray[15], pose.m_DoFArray[15]);
    EXPECT_EQ(-original.m_DoFArray[20], pose.m_DoFArray[20]);
    EXPECT_EQ(original.m_DoFArray[29], pose.m_DoFArray[21]);
    EXPECT_EQ(original.m_DoFArray[37], pose.m_DoFArray[46]);
    EXPECT_EQ(original.m_RightHandPose.m_DoFArray[4], pose.m_LeftHandPose.m_DoFArray[4]);
    // Paired translations change sides and negate x: entry 9 has x = 1.6, so entry 5 becomes -1.6.
    EXPECT_EQ(-original.m_TDoFArray[9].x, pose.m_TDoFArray[5].x);
    EXPECT_EQ(original.m_TDoFArray[2].y, pose.m_TDoFArray[2].y);
    ExpectGrabPartsKept(original, pose);

    HumanPoseMirror(pose);
    // Exchanging values and flipping signs loses no bits, so the muscles come back byte for byte.
    ExpectSameBytes(original.m_DoFArray, pose.m_DoFArray, sizeof(pose.m_DoFArray), "muscles");
    ExpectSameBytes(original.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray, sizeof(float) * kHandDoFCount, "left");
    ExpectXformNear(original.m_RootX, pose.m_RootX, 0.0f);
    // Goals go through a quaternion product and get a tolerance. The sign of the rotation returns
    // as well: the second mirroring negates the first half turn about y, so the two cancel instead
    // of adding up to -q.
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        ExpectXformNear(original.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X, 1e-6f);
    for (uint32_t k = 0; k < kHumanTDoFCount; ++k)
    {
        EXPECT_EQ(original.m_TDoFArray[k].x, pose.m_TDoFArray[k].x) << k;
        EXPECT_EQ(original.m_TDoFArray[k].z, pose.m_TDoFArray[k].z) << k;
        EXPECT_EQ(0.0f, pose.m_TDoFArray[k].w) << k;
    }
}
} // namespace
