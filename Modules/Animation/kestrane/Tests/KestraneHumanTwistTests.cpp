/*
 * Checks how twist is shared between two neighbouring bones of a humanoid, first on a three-node
 * chain and then on a full rig. The cases write local rotations, call the twist code, which
 * changes the local pose in place, and compare the outcome with quaternions built by hand. The
 * main rule is that twist taken from one bone reappears in the other, so the product of the two
 * local rotations stays the same. Where that product or a global pose is the reference, it is
 * captured before the call, because the call overwrites the local pose.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/HumanTwist.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace humantwisttest
{
using namespace kestrane;
using kestranetest::AxisAngle;
using kestranetest::ExpectFloat4Near;
using S = math::ScalarPath;

// q with w made non-negative, for comparing rotations.
float4 Canonical(const float4& q)
{
    // q and -q are the same rotation, so comparing component by component needs one agreed sign.
    // At w 0 the sign stays as it came, so half turns are not made unique.
    return q.w < 0.0f ? float4(-q.x, -q.y, -q.z, -q.w) : q;
}

// Root, a (the left lower arm) and b (the left hand), every axes record at identity with type 0 and the
// given limits in radians.
struct TwoBones
{
    // The skeleton, the poses and the human are allocated from here and held by raw pointer, so
    // none of them may be used once the fixture is gone.
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* scratch;
    Human* human;

    explicit TwoBones(float limit = 1.5f)
    {
        skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 3, allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            Axes& axes = skeleton->m_AxesArray[i];
            axes = Axes();
            axes.m_Type = 0;
            axes.m_Limit.m_Min = float3(-limit, -limit, -limit);
            axes.m_Limit.m_Max = float3(limit, limit, limit);
        }
        local = CreateSkeletonPose(3u, allocator);
        scratch = CreateSkeletonPose(3u, allocator);
        // The root is turned so that a result computed in global instead of local space would not
        // match the expected rotations.
        local->m_X[0].q = AxisAngle(0, 1, 0, 15.0f);
        local->m_X[1].t = float3(0.3f, 0.0f, 0.0f);
        local->m_X[2].t = float3(0.25f, 0.0f, 0.0f);
        human = CreateHuman(skeleton, CreateSkeletonPose(3u, allocator), allocator);
        human->m_HumanBoneIndex[kLeftLowerArm] = 1;
        human->m_HumanBoneIndex[kLeftHand] = 2;
    }
    Axes& AxesOf(int32_t node) { return skeleton->m_AxesArray[node]; }
    // Node 0 is the parent of a, so this product is b's orientation in the root's space. Moving
    // twist between a and b must leave it unchanged.
    float4 ChildBelowGrandparent() const { return S::QuatMul(local->m_X[1].q, local->m_X[2].q); }
    void Transfer(int32_t iterations, float tolerance)
    {
        HumanTransferEndTwist(human, local, scratch, kLeftLowerArm, kLeftHand, iterations, tolerance);
    }
};

TEST(KestraneHumanTwist, TwistBoneKeepsItsFractionAndTheChildItsOrientation)
{
    const float4 parent = S::QuatMul(AxisAngle(1, 0, 0, 35.0f), AxisAngle(0, 0.6f, 0.8f, 25.0f));
    const float4 child = AxisAngle(0.0f, 0.8f, 0.6f, 30.0f);
    {
        TwoBones bones;
        bones.local->m_X[1].q = parent;
        bones.local->m_X[2].q = child;
        // A fraction of 1 leaves the whole twist on the lower arm, so both rotations must come
        // back as they were, up to sign.
        const float4 all(1.0f, 1.0f, 1.0f, 1.0f);
        HumanTwistBone(bones.human, bones.local, bones.scratch, kLeftLowerArm, kLeftHand, &all);
        ExpectFloat4Near(Canonical(parent), Canonical(bones.local->m_X[1].q), 1e-5f, "k 1 parent");
        ExpectFloat4Near(Canonical(child), Canonical(bones.local->m_X[2].q), 1e-5f, "k 1 child");
    }
    for (float k : {0.0f, 0.5f})
    {
        // A turn with swing: the axis stays, the child stays below the grandparent.
        TwoBones bones;
        bones.local->m_X[1].q = parent;
        bones.local->m_X[2].q = child;
        const float4 below = bones.ChildBelowGrandparent();
        // The fraction is in x. The other lanes are 0 here and 1 in the case above.
        const float4 kept(k, 0.0f, 0.0f, 0.0f);
        HumanTwistBone(bones.human, bones.local, bones.scratch, kLeftLowerArm, kLeftHand, &kept);
        ExpectFloat4Near(Canonical(below), Canonical(bones.ChildBelowGrandparent()), 1e-5f, "child below grandparent");
        // Twist about the bone's x axis does not move that axis, so comparing the axis before and
        // after shows that the swing survived.
        const float4 axisBefore = S::Rotate(parent, float4(1, 0, 0, 0));
        const float4 axisAfter = S::Rotate(bones.local->m_X[1].q, float4(1, 0, 0, 0));
        ExpectFloat4Near(axisBefore, axisAfter, 1e-5f, "bone axis");
        // A pure twist keeps exactly its fraction; the rest moves into the child.
        TwoBones twisted;
        twisted.local->m_X[1].q = AxisAngle(1, 0, 0, 50.0f);
        twisted.local->m_X[2].q = child;
        HumanTwistBone(twisted.human, twisted.local, twisted.scratch, kLeftLowerArm, kLeftHand, &kept);
        // With k 0.5 the 50 degree parent keeps 25, and the child becomes a 25 degree twist times
        // its old rotation. With k 0 the parent ends at the identity and the child takes the full
        // 50.
        ExpectFloat4Near(AxisAngle(1, 0, 0, 50.0f * k), Canonical(twisted.local->m_X[1].q), 2e-6f, "parent twist");
        ExpectFloat4Near(Canonical(S::QuatMul(AxisAngle(1, 0, 0, 50.0f * (1.0f - k)), child)),
                         Canonical(twisted.local->m_X[2].q), 2e-6f, "child twist");
    }
}

TEST(KestraneHumanTwist, EndTwistMovesIntoTheLowerBone)
{
    struct Case
    {
        int32_t iterations;
        bool moves;
    };
    // Zero iterations must do nothing. Ten must give the same result as one, because the first
    // pass leaves no twist in the end bone to move.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{10, true}})
    {
        TwoBones bones;
        bones.local->m_X[2].q = AxisAngle(1, 0, 0, 40.0f);
        bones.Transfer(c.iterations, 0.05f);
        ExpectFloat4Near(c.moves ? AxisAngle(1, 0, 0, 40.0f) : float4(0, 0, 0, 1), Canonical(bones.local->m_X[1].q),
                         1e-6f, "lower");
        ExpectFloat4Near(c.moves ? float4(0, 0, 0, 1) : AxisAngle(1, 0, 0, 40.0f), Canonical(bones.local->m_X[2].q),
                         1e-6f, "end");
    }
    // The twist is taken about a's own axis, after a's rotation.
    TwoBones turned;
    // Here the lower bone already has a rotation, which shows the side the twist is multiplied on:
    // the result is Y20 * X40, not X40 * Y20.
    turned.local->m_X[1].q = AxisAngle(0, 1, 0, 20.0f);
    turned.local->m_X[2].q = AxisAngle(1, 0, 0, 40.0f);
    turned.Transfer(1, 0.05f);
    ExpectFloat4Near(S::QuatMul(AxisAngle(0, 1, 0, 20.0f), AxisAngle(1, 0, 0, 40.0f)),
                     Canonical(turned.local->m_X[1].q), 1e-6f, "turned lower");
    // Only the twist about the bone axis moves; the end keeps its orientation below the lower bone's parent.
    TwoBones bones;
    // Y30 * X40 has x = cos 15 * sin 20 and w = cos 15 * cos 20, so its twist about x is exactly
    // 40 degrees. The end is left with X(-40) * end, and X40 times that gives the old orientation
    // again.
    const float4 end = S::QuatMul(AxisAngle(0, 1, 0, 30.0f), AxisAngle(1, 0, 0, 40.0f));
    bones.local->m_X[2].q = end;
    bones.Transfer(1, 0.05f);
    ExpectFloat4Near(AxisAngle(1, 0, 0, 40.0f), Canonical(bones.local->m_X[1].q), 1e-6f, "a");
    ExpectFloat4Near(Canonical(S::QuatMul(AxisAngle(1, 0, 0, -40.0f), end)), Canonical(bones.local->m_X[2].q), 1e-6f,
                     "b");
}

TEST(KestraneHumanTwist, EndTwistIsMeasuredAboutTheLowerBonesAxis)
{
    TwoBones bones;
    // Turning the lower bone's axes by 45 degrees about z puts its twist axis at (0.7071, 0.7071,
    // 0), while the end bone still turns about x.
    bones.AxesOf(1).m_PostQ = AxisAngle(0, 0, 1, 45.0f);
    bones.local->m_X[2].q = AxisAngle(1, 0, 0, 40.0f);
    bones.Transfer(1, 0.05f);
    const float4 a = Canonical(bones.local->m_X[1].q);
    // Projecting the 40 degree turn on the tilted axis scales the tangent of its half angle: tan
    // 20 * cos 45 = 0.2574, whose arc tangent is 14.43 degrees, so 28.87 degrees move instead of
    // 40.
    const float expected = 2.0f * std::atan(std::tan(20.0f * 0.017453292f) * std::cos(45.0f * 0.017453292f));
    EXPECT_NEAR(expected, 2.0f * std::acos(a.w), 1e-5f);
    EXPECT_NEAR(28.87f * 0.017453292f, 2.0f * std::acos(a.w), 1e-4f);
    const float s = std::sin(0.5f * expected);
    // The angle is settled above, so a.w is reused and this comparison tests the direction of the
    // axis.
    ExpectFloat4Near(float4(0.70710677f * s, 0.70710677f * s, 0.0f, a.w), a, 1e-5f);
}

TEST(KestraneHumanTwist, ToleranceAndEulerJointsKeepTheTwist)
{
    struct Case
    {
        float tolerance;
        bool moves;
    };
    // The end twist is 0.03 degrees. A tolerance of 0.05 leaves it in place and 0.01 lets it move,
    // so the tolerance compares as degrees, not radians.
    for (const Case& c : {Case{0.05f, false}, Case{0.01f, true}})
    {
        TwoBones bones;
        const float4 end = AxisAngle(1, 0, 0, 0.03f);
        bones.local->m_X[2].q = end;
        bones.Transfer(1, c.tolerance);
        ExpectFloat4Near(c.moves ? float4(0, 0, 0, 1) : end, bones.local->m_X[2].q, 1e-7f);
    }
    for (int32_t node : {1, 2})
    {
        TwoBones bones;
        // Type 3 on either of the two bones blocks the transfer, although 40 degrees is far above
        // the tolerance. The zero tolerance below asks for an untouched rotation.
        bones.AxesOf(node).m_Type = 3;
        bones.local->m_X[2].q = AxisAngle(1, 0, 0, 40.0f);
        bones.Transfer(1, 0.05f);
        ExpectFloat4Near(float4(0, 0, 0, 1), bones.local->m_X[1].q, 0.0f);
    }
}

TEST(KestraneHumanTwist, SolveSharesTheLimbTwistAndKeepsHandsAndFeet)
{
    kestranetest::HumanRig rig;
    rig.Setup();
    rig.human->m_ForeArmTwist = 0.25f;
    SkeletonPose* local = CreateSkeletonPose(rig.skeleton, rig.allocator);
    SkeletonPose* scratch = CreateSkeletonPose(rig.skeleton, rig.allocator);
    SkeletonPose* before = CreateSkeletonPose(rig.skeleton, rig.allocator);
    SkeletonPose* after = CreateSkeletonPose(rig.skeleton, rig.allocator);
    CopyPose(rig.human->m_SkeletonPose.Get(), local);
    for (uint32_t bone : {kLeftLowerArm, kRightLowerArm, kLeftLowerLeg, kRightLowerLeg})
    {
        // The x lane carries the twist muscle, so the four lower limbs are twisted without any
        // bend.
        const float4 muscles(0.6f, 0.0f, 0.0f, 0.0f);
        MusclesToRotation(rig.skeleton, local, &muscles, rig.Node(bone));
    }
    // The twist is read back before the solve, and the expectations at the end are fractions of
    // this measured value instead of the 0.6 put in.
    const float lowerArmTwist = RotationToMuscles(rig.skeleton, local, rig.Node(kLeftLowerArm)).x;
    const float lowerLegTwist = RotationToMuscles(rig.skeleton, local, rig.Node(kLeftLowerLeg)).x;
    // Without a clear twist at the start, the scaled comparisons below would pass on values near
    // zero and prove nothing.
    EXPECT_GT(std::fabs(lowerArmTwist), 0.3f);
    // These globals must be taken before the solve rewrites local. Hands and feet have to keep
    // this global orientation although their parents lose twist.
    LocalToGlobalPose(rig.skeleton, local, before);
    HumanTwistSolve(rig.human, local, scratch);
    LocalToGlobalPose(rig.skeleton, local, after);
    for (uint32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
        ExpectFloat4Near(Canonical(before->m_X[rig.Node(bone)].q), Canonical(after->m_X[rig.Node(bone)].q), 2e-5f,
                         HumanBoneName(bone));
    // The forearm keeps the 0.25 set above and the lower leg 0.5. A measured twist of 0.6 would
    // end at 0.15 and 0.3.
    EXPECT_NEAR(0.25f * lowerArmTwist, RotationToMuscles(rig.skeleton, local, rig.Node(kLeftLowerArm)).x, 2e-3f);
    EXPECT_NEAR(0.5f * lowerLegTwist, RotationToMuscles(rig.skeleton, local, rig.Node(kLeftLowerLeg)).x, 2e-3f);
}
} // namespace humantwisttest
} // namespace
