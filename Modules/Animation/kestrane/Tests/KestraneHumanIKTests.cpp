/*
 * Solves human IK on a test rig with a chosen set of weights and checks the pose that comes out.
 * The solving tests start from a Solve, whose goals and look-at target lie away from the bones but
 * carry no weight until a test sets one. Run changes the local pose, so tests that read global
 * results call LocalToGlobalPose first. Expected values come from geometry, or from a second Solve
 * on which the same steps are done by hand with the lower-level functions. In the look-at weight x
 * is the clamp, y the body, z the head and w the eyes.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/HumanIK.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"
#include "Modules/Animation/kestrane/human/LimbIK.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
namespace humaniktest
{
using namespace kestrane;
using kestranetest::AxisAngle;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectPosesEqual;
using kestranetest::HumanRig;
using S = math::ScalarPath;

// Points get w = 0, so that two of them also agree in the fourth lane when ExpectFloat4Near
// compares them.
float4 F4(const float3& v)
{
    return float4(v.x, v.y, v.z, 0.0f);
}

// A set-up rig in its bind pose, globals current, and an IK pose with no weights.
struct Solve
{
    // Has to stay the first member: the constructor body allocates the three poses below from this
    // rig's allocator, and Solve itself does not free them.
    HumanRig rig;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
    HumanPose pose;

    // The end bone of every goal chain must be present, because the loop below indexes the global
    // pose with its node. Leaving out a chest is fine; its node is then negative.
    explicit Solve(std::initializer_list<uint32_t> missing = {}) : rig(missing)
    {
        // Comes before the copy below, which reads the bind pose from rig.human.
        rig.Setup();
        local = CreateSkeletonPose(rig.skeleton, rig.allocator);
        global = CreateSkeletonPose(rig.skeleton, rig.allocator);
        scratch = CreateSkeletonPose(rig.skeleton, rig.allocator);
        CopyPose(rig.human->m_SkeletonPose.Get(), local);
        LocalToGlobalPose(rig.skeleton, local, global);
        HumanPoseInit(pose);
        pose.m_LookAtPosition = float3(1.0f, 1.2f, 2.0f);
        for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        {
            const float3& end = global->m_X[rig.Node(HumanGoalChain(g)[2])].t;
            // Each goal is pulled towards x = 0, raised and moved forward: an end bone at (0.5, 1,
            // 0) gets its goal at (0.4, 1.15, 0.2). A weight set by a test therefore has an error
            // to work on.
            pose.m_GoalArray[g].m_X.t = float3(end.x * 0.8f, end.y + 0.15f, end.z + 0.2f);
            // The axis is already of unit length: 0.36 + 0.64 = 1.
            pose.m_GoalArray[g].m_X.q = AxisAngle(0.0f, 0.6f, 0.8f, 30.0f);
            pose.m_GoalArray[g].m_HintT = float3(end.x, end.y, end.z + 1.0f);
        }
    }
    // The path is a template argument so that one test can run the same pose through both the SIMD
    // and the scalar code.
    template <class Path = math::SimdPath> void Run() { HumanIKSolve<Path>(rig.human, pose, local, global, scratch); }
    // Reads the global pose as it stands, so after Run it is out of date until LocalToGlobalPose.
    // The result is a reference and follows later writes. The bone must be in the rig.
    const xform& G(uint32_t bone) const { return global->m_X[rig.Node(bone)]; }
    // Goals and look-at directions are expressed in a bone's axes frame, not in its node's own
    // rotation, so tests compare against this.
    float4 AxesRotation(uint32_t bone) const { return HumanNodeAxesRotation(rig.human, rig.Node(bone), G(bone).q); }
};

TEST(KestraneHumanIK, NoWeightChangesNothing)
{
    Solve solve;
    SkeletonPose* before = CreateSkeletonPose(solve.rig.skeleton, solve.rig.allocator);
    // Run works on the local pose in place, hence the copy taken beforehand.
    CopyPose(solve.local, before);
    solve.Run();
    ExpectPosesEqual(before, solve.local, "local");
}

TEST(KestraneHumanIK, LookAtRotationAimsTheNegatedAxisAtTheTarget)
{
    xform aimed;
    const float4 eye(0.0f, 0.0f, 0.0f, 0.0f), axis(0.0f, 1.0f, 0.0f, 0.0f), target(2.0f, 0.0f, 0.0f, 0.0f);
    // Looking along -y, the target along +x: a quarter turn about +z, or part of it.
    ExpectFloat4Near(AxisAngle(0, 0, 1, 90.0f),
                     HumanLookAtRotation(aimed, eye, float4(0, 0, 0, 1), axis, target, float4(1, 1, 1, 1)), 1e-6f);
    // Half weight halves the vector part and leaves w, so the turn is not exactly half. For the
    // quarter turn, the tangent of the half angle drops from 1 to 0.5, which gives about 53
    // degrees and not 45.
    ExpectFloat4Near(S::NormalizeSafe(float4(0, 0, 0.5f * 0.70710677f, 0.70710677f)),
                     HumanLookAtRotation(aimed, eye, float4(0, 0, 0, 1), axis, target, float4(0.5f, 0, 0, 0)), 1e-6f);
    // Exactly opposite directions have no shortest arc: no turn.
    ExpectFloat4Near(float4(0, 0, 0, 1),
                     HumanLookAtRotation(aimed, eye, float4(0, 0, 0, 1), axis, float4(0, 3, 0, 0), float4(1, 1, 1, 1)),
                     0.0f);
}

// The first body step turns the spine by the look-at rotation of the given share of the body weight.
void ExpectSpineShare(std::initializer_list<uint32_t> missing, float share, bool chestTurns)
{
    Solve solve(missing);
    solve.pose.m_LookAtWeight = float4(0.0f, 0.8f, 0.0f, 0.0f);
    // Taken before Run, from bind pose globals: the spine is the pivot, but the direction that
    // gets aimed is the head's. With a body weight of 0.8 and a share of 0.5 the turn is weighted
    // 0.4.
    const float4 expected = HumanLookAtRotation(solve.G(kSpine), F4(solve.G(kHead).t), solve.AxesRotation(kHead),
                                                float4(0, 1, 0, 0), F4(solve.pose.m_LookAtPosition),
                                                float4(0.8f * share, 0, 0, 0));
    const float4 spineBefore = solve.G(kSpine).q;
    // Without a chest the default value is a mere placeholder; the check at the end is skipped
    // too.
    const float4 chestLocal = solve.rig.Node(kChest) >= 0 ? solve.local->m_X[solve.rig.Node(kChest)].q : float4();
    solve.Run();
    LocalToGlobalPose(solve.rig.skeleton, solve.local, solve.global);
    // The look-at rotation is a global one, so it multiplies the spine's rotation from the left.
    ExpectFloat4Near(S::NormalizeSafe(S::QuatMul(expected, spineBefore)), solve.G(kSpine).q, 1e-5f, "spine");
    if (solve.rig.Node(kChest) >= 0)
    {
        // Compares local rotations, since the chest's global rotation changes with the spine even
        // when the chest itself is not turned.
        EXPECT_EQ(chestTurns, std::fabs(chestLocal.w - solve.local->m_X[solve.rig.Node(kChest)].q.w) > 1e-6f);
    }
}

TEST(KestraneHumanIK, BodyWeightIsSharedBetweenSpineAndChests)
{
    // With no chest at all the spine takes the whole body weight, 0.8. As soon as a chest exists
    // it takes half, 0.4, whether or not there is an upper chest.
    ExpectSpineShare({kChest, kUpperChest}, 1.0f, false);
    ExpectSpineShare({kUpperChest}, 0.5f, true);
    ExpectSpineShare({}, 0.5f, true);

    // With a chest and no upper chest the chest takes the full weight of what the spine's half turn left: each
    // turns about half of the way.
    Solve solve({kUpperChest});
    solve.pose.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
    // Does the spine step by hand, so that the chest's expected turn can be computed from the
    // state the solver has reached by then.
    Solve step({kUpperChest});
    const float4 spineDelta = HumanLookAtRotation(step.G(kSpine), F4(step.G(kHead).t), step.AxesRotation(kHead),
                                                  float4(0, 1, 0, 0), F4(step.pose.m_LookAtPosition),
                                                  float4(0.5f, 0, 0, 0));
    float4& spineQ = step.global->m_X[step.rig.Node(kSpine)].q;
    spineQ = S::NormalizeSafe(S::QuatMul(spineDelta, spineQ));
    // Carries the new spine rotation into the local pose, so that the rebuild on the next line
    // moves chest and head along. Without both, chestDelta would be measured from the bind pose
    // and come out too large.
    GlobalToLocalRotationChain(step.rig.skeleton, step.global, step.local, step.rig.Node(kSpine), step.rig.Node(kSpine));
    LocalToGlobalPose(step.rig.skeleton, step.local, step.global);
    const float4 chestDelta = HumanLookAtRotation(step.G(kChest), F4(step.G(kHead).t), step.AxesRotation(kHead),
                                                  float4(0, 1, 0, 0), F4(step.pose.m_LookAtPosition),
                                                  float4(1.0f, 0, 0, 0));
    const float4 chestExpected = S::NormalizeSafe(S::QuatMul(chestDelta, step.G(kChest).q));
    solve.Run();
    LocalToGlobalPose(solve.rig.skeleton, solve.local, solve.global);
    ExpectFloat4Near(chestExpected, solve.G(kChest).q, 1e-5f, "chest");
    const float spineAngle = 2.0f * std::acos(std::fabs(spineDelta.w)), chestAngle = 2.0f * std::acos(std::fabs(chestDelta.w));
    EXPECT_GT(spineAngle, 0.1f);
    // The halves are not equal, because half weight turns slightly more than half way. With a
    // single pivot, a total of 60 degrees would split into about 32.2 and 27.8, a difference of 14
    // percent.
    EXPECT_NEAR(spineAngle, chestAngle, 0.25f * spineAngle);
}

TEST(KestraneHumanIK, HeadAndEyesTurnTowardTheTarget)
{
    Solve solve;
    solve.pose.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 1.0f);
    // From the point between the eyes for the head, from each eye for the eyes.
    const auto lookError = [&solve](uint32_t bone, const float4& axis) {
        // The axis is given in the bone's axes frame: the head looks along -y, the eyes along +x.
        const float4 direction = S::Rotate(solve.AxesRotation(bone), axis);
        float3 from = solve.G(bone).t;
        if (bone == kHead)
        {
            const float3 &l = solve.G(kLeftEye).t, &r = solve.G(kRightEye).t;
            from = float3(0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z));
        }
        const float3& to = solve.pose.m_LookAtPosition;
        const float4 toTarget(to.x - from.x, to.y - from.y, to.z - from.z, 0.0f);
        const float c = S::Dot3(direction, toTarget) / (S::Length3(direction) * S::Length3(toTarget));
        // Rounding can push the cosine just past 1, for which acos gives NaN, so it is clamped
        // first.
        return std::acos(std::fmin(std::fmax(c, -1.0f), 1.0f));
    };
    const float headBefore = lookError(kHead, float4(0, -1, 0, 0));
    solve.Run();
    LocalToGlobalPose(solve.rig.skeleton, solve.local, solve.global);
    // Makes sure the head had a real error to correct; otherwise the bound below would prove
    // nothing.
    EXPECT_GT(headBefore, 0.3f);
    EXPECT_LT(lookError(kHead, float4(0, -1, 0, 0)), 0.02f);
    for (uint32_t eye : {kLeftEye, kRightEye})
        EXPECT_LT(lookError(eye, float4(1, 0, 0, 0)), 0.02f) << HumanBoneName(eye);
}

TEST(KestraneHumanIK, ClampKeepsTheLookWithinItsCone)
{
    // A target behind the head: with the clamp full the head turns less than with none.
    float turned[2];
    int i = 0;
    for (float clamp : {0.0f, 0.9f})
    {
        Solve solve;
        solve.pose.m_LookAtPosition = float3(0.3f, 1.7f, -2.0f);
        solve.pose.m_LookAtWeight = float4(clamp, 0.0f, 1.0f, 0.0f);
        const float4 before = solve.local->m_X[solve.rig.Node(kHead)].q;
        solve.Run();
        // The absolute dot product is the cosine of half the turn, so a larger value means a
        // smaller turn: 60 degrees gives 0.866, 90 degrees 0.707. Entry 0 is without clamp, entry
        // 1 with 0.9.
        turned[i++] = std::fabs(S::Dot4(before, solve.local->m_X[solve.rig.Node(kHead)].q));
    }
    EXPECT_GT(turned[1], turned[0] + 0.05f);
}

TEST(KestraneHumanIK, GoalPositionWeightStretchesHalfwayAndSolvesWithTheWeight)
{
    for (float weight : {0.5f, 1.0f})
    {
        Solve solve, manual;
        for (Solve* s : {&solve, &manual})
        {
            // Out of reach, so that the stretch sees the moved point.
            HumanGoal& goal = s->pose.m_GoalArray[kLeftHandGoal];
            goal.m_X.t = float3(-1.2f, 1.2f, 0.3f);
            goal.m_WeightT = weight;
        }
        solve.Run();
        const int32_t top = manual.rig.Node(kLeftUpperArm), mid = manual.rig.Node(kLeftLowerArm),
                      end = manual.rig.Node(kLeftHand);
        const float3 a = manual.G(kLeftHand).t, b = manual.pose.m_GoalArray[kLeftHandGoal].m_X.t;
        // The stretch aims at the point the weight reaches on the line from hand to goal. At
        // weight 0.5 a hand at x = -0.8 and the goal at -1.2 give -1.0.
        const float4 reached(a.x + (b.x - a.x) * weight, a.y + (b.y - a.y) * weight, a.z + (b.z - a.z) * weight, 0.0f);
        const float s = weight * manual.rig.human->m_ArmStretch;
        const float4 stretch(s, s, s, s);
        StretchLimb(manual.rig.skeleton, top, mid, end, &reached, &stretch, manual.local, manual.global);
        // The stretch changed the local pose, and SolveLimb needs matching globals for the arm.
        LocalToGlobalChain(manual.rig.skeleton, manual.local, manual.global, end, top);
        const float4 goal = F4(b);
        // Takes the full goal plus the weight. Passing the already weighted point here would apply
        // the weight twice.
        SolveLimb(manual.rig.skeleton, top, mid, end, &goal, manual.local, manual.global, weight);
        // Compares the whole pose, so it also shows that the other limbs were left alone.
        ExpectPosesEqual(manual.local, solve.local, "limb");
    }
    // A weight above 1 acts as 1.
    Solve one, three;
    one.pose.m_GoalArray[kRightFootGoal].m_WeightT = 1.0f;
    three.pose.m_GoalArray[kRightFootGoal].m_WeightT = 3.0f;
    one.Run();
    three.Run();
    ExpectPosesEqual(one.local, three.local, "weight 3");
    LocalToGlobalPose(one.rig.skeleton, one.local, one.global);
    const float3& foot = one.G(kRightFoot).t;
    const float3& goal = one.pose.m_GoalArray[kRightFootGoal].m_X.t;
    EXPECT_LT(std::fabs(foot.x - goal.x) + std::fabs(foot.y - goal.y) + std::fabs(foot.z - goal.z), 1e-4f);
}

TEST(KestraneHumanIK, GoalRotationTurnsTheEndBoneToTheGoal)
{
    for (uint32_t g : {kLeftFootGoal, kRightHandGoal})
    {
        Solve solve;
        solve.pose.m_GoalArray[g].m_WeightR = 1.0f;
        solve.Run();
        LocalToGlobalPose(solve.rig.skeleton, solve.local, solve.global);
        const uint32_t endBone = HumanGoalChain(g)[2];
        float4 axes = solve.AxesRotation(endBone);
        // q and -q are the same rotation, but the comparison goes by component, so the sign is
        // matched to the goal first.
        if (S::Dot4(axes, solve.pose.m_GoalArray[g].m_X.q) < 0.0f)
            axes = S::Neg(axes);
        ExpectFloat4Near(solve.pose.m_GoalArray[g].m_X.q, axes, 1e-5f, HumanBoneName(endBone));
    }
}

TEST(KestraneHumanIK, DefaultHints)
{
    Solve solve;
    // A scale other than 1 makes its effect on the leg hint visible: the knee at (0.1, 0.5, 0.05)
    // gives a hint 0.5 lower, with x and z unchanged.
    solve.rig.human->m_Scale = 2.0f;
    const int32_t knee = solve.rig.Node(kLeftLowerLeg), foot = solve.rig.Node(kLeftFoot);
    solve.global->m_X[knee].t = float3(0.1f, 0.5f, 0.05f);
    // The foot's axes frame unrotated.
    solve.global->m_X[foot].q = HumanNodeAxesRotationInverse(solve.rig.human, foot, float4(0, 0, 0, 1));
    ExpectFloat4Near(float4(0.1f, 0.0f, 0.05f, 0.0f), HumanGoalHintPosition(solve.rig.human, solve.global, kLeftFootGoal),
                     1e-6f);
    const float3& elbow = solve.G(kRightLowerArm).t;
    // For an arm the default hint is the elbow itself, exactly, even with the scale at 2.
    ExpectFloat4Near(F4(elbow), HumanGoalHintPosition(solve.rig.human, solve.global, kRightHandGoal), 0.0f);
}

TEST(KestraneHumanIK, EveryWeightOnBothPathsAgreesAndStaysFinite)
{
    Solve simd, scalar;
    for (Solve* s : {&simd, &scalar})
    {
        s->pose.m_LookAtWeight = float4(0.5f, 0.6f, 0.8f, 1.0f);
        for (HumanGoal& goal : s->pose.m_GoalArray)
        {
            goal.m_WeightT = 0.9f;
            goal.m_WeightR = 0.7f;
            goal.m_HintWeightT = 1.0f;
        }
    }
    simd.Run<math::SimdPath>();
    scalar.Run<math::ScalarPath>();
    EXPECT_TRUE(kestranetest::PoseIsFinite(simd.local));
    for (uint32_t i = 0; i < simd.rig.skeleton->m_Count; ++i)
        kestranetest::ExpectXformNear(simd.local->m_X[i], scalar.local->m_X[i], 1e-4f, humanoidrig::kHumanoid[i].name);
}

// An avatar whose elbow sits on its shoulder joint, as a damaged file may give: the arm is left unsolved and
// no bone of the pose gets a value that is not a number.
TEST(KestraneHumanIK, CoincidentJointsLeaveTheLimbFinite)
{
    Solve solve;
    const int32_t elbow = solve.rig.Node(kLeftLowerArm);
    // Edits the rig's own global pose, from which Setup builds the human, and not the working pose
    // in solve.global.
    solve.rig.global->m_X[elbow].t = solve.rig.global->m_X[solve.rig.Node(kLeftUpperArm)].t;
    // The constructor has already run Setup on the intact rig, so it is run again and the working
    // poses are refilled from the new bind pose.
    solve.rig.Setup();
    CopyPose(solve.rig.human->m_SkeletonPose.Get(), solve.local);
    LocalToGlobalPose(solve.rig.skeleton, solve.local, solve.global);
    solve.pose.m_LookAtWeight = float4(1.0f, 1.0f, 1.0f, 1.0f);
    for (HumanGoal& goal : solve.pose.m_GoalArray)
    {
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 1.0f;
        goal.m_HintWeightT = 1.0f;
    }
    const float4 shoulder = solve.local->m_X[solve.rig.Node(kLeftUpperArm)].q;
    solve.Run();
    EXPECT_TRUE(kestranetest::PoseIsFinite(solve.local));
    // The look-at turns the spine and so moves the arm globally, but the local shoulder rotation
    // must keep its exact value although all the arm's weights are 1.
    ExpectFloat4Near(shoulder, solve.local->m_X[solve.rig.Node(kLeftUpperArm)].q, 0.0f, "unsolved arm");
}
} // namespace humaniktest
} // namespace
