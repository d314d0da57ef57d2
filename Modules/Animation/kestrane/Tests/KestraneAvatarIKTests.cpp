/*
 * Tests the avatar's inverse-kinematics pass on a built humanoid rig: the pivot between the feet,
 * foot stabilising and spacing, the transfer of the solved human pose to the avatar pose, and the
 * advance of the avatar transform. A test fills the root motion, the state kept from the last
 * frame or human pose 1, runs one or more steps and checks the records they write. PrepareHumanIK
 * runs before ApplyHumanIK, because it places the goals in human pose 2 that the solve uses, and
 * WriteHumanPoseToAvatarPose follows both. The steps share the input, state, work and output
 * records, so cases that must not affect each other build their own frame.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/avatar/AvatarIK.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
namespace avatariktest
{
using namespace kestrane;
using kestranetest::AxisAngle;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;
using kestranetest::MakeXform;
using S = math::ScalarPath;

// The records an Animator keeps for the rig's avatar, with its root motion and three human poses at rest.
struct AvatarFrame
{
    kestranetest::HumanRig rig;
    AvatarConstant* avatar;
    AvatarEvaluationInput* input;
    AvatarFrameState* state;
    HumanWorkPoses* work;
    AvatarOutputPoses* output;
    RootMotionOutput motion;

    // The rig must be set up before the avatar is made, and the avatar before the work and output
    // records, which are created from it.
    AvatarFrame()
    {
        rig.Setup();
        avatar = rig.MakeAvatar();
        input = CreateAvatarEvaluationInput(rig.allocator);
        state = CreateAvatarFrameState(rig.allocator);
        work = CreateHumanWorkPoses(*avatar, rig.allocator);
        output = CreateAvatarOutputPoses(*avatar, false, rig.allocator);
        RootMotionOutputInit(motion);
        // The output points at the motion member of this same object, so a copied frame would
        // still refer to the motion of the frame it was copied from.
        output->m_Motion = &motion;
        for (HumanPose* pose : output->m_HumanPose)
            HumanPoseInit(*pose);
    }
    // Human pose 2 holds the goals that PrepareHumanIK places and ApplyHumanIK solves for; the
    // tests put the animated pose into human pose 1.
    HumanPose& IK() { return *output->m_HumanPose[2]; }
    // Human pose 1, the feet spacing and the human's bones have to be set before this call to
    // count in the goals and the work pose.
    void Prepare(bool wholePose = true)
    {
        PrepareHumanIK(*avatar, *input, *output, *state, *work, wholePose);
    }
};

// The weight runs from 0 at the left foot to 1 at the right, and its raw value is the left foot's
// part of the total movement. Left 0.1 and right 0.3 give 0.1 / 0.4 = 0.25, and the horizontal
// motion weight of 0.8 draws that towards the middle: 0.5 + 0.8 * (0.25 - 0.5) = 0.3.
TEST(KestraneAvatarIK, PivotWeightLeansTowardThePlantedFoot)
{
    struct Case
    {
        float leftMove, rightMove, deltaTime, expected;
    };
    const float hmw = 0.8f;
    // Two still feet give no ratio to divide, so the middle, 0.5, is expected. The last case has
    // no elapsed time and must keep the stored 0.3 although the left foot moved.
    for (const Case& c : {Case{0, 0, 0.1f, 0.5f}, Case{0.2f, 0, 0.1f, 0.5f + 0.5f * hmw}, Case{0, 0.3f, 0.1f, 0.5f - 0.5f * hmw},
                          Case{0.1f, 0.3f, 0.1f, 0.5f + hmw * (0.25f - 0.5f)}, Case{0.2f, 0, 0.0f, 0.3f}})
    {
        AvatarFrame frame;
        frame.state->m_PivotWeight = 0.3f;
        frame.motion.deltaTime = c.deltaTime;
        frame.motion.horizontalMotionWeight = hmw;
        frame.motion.leftFootDeltaX.t = float3(c.leftMove, 0, 0);
        frame.motion.rightFootDeltaX.t = float3(0, 0, c.rightMove);
        frame.motion.leftFootX.t = float3(-0.1f, 0, 0);
        frame.motion.rightFootX.t = float3(0.1f, 0, 0.4f);
        UpdateFeetPivot(*frame.avatar, *frame.input, *frame.state, *frame.work, *frame.output);
        EXPECT_FLOAT_EQ(c.expected, frame.state->m_PivotWeight) << c.leftMove << " " << c.rightMove;
        // The pivot is the point at that weight on the line from the left foot to the right: at
        // 0.9 it is (0.08, 0, 0.36).
        const float w = frame.state->m_PivotWeight;
        ExpectFloat3Near(float3(-0.1f + 0.2f * w, 0, 0.4f * w), frame.state->m_Pivot, 1e-6f);
    }
    // With still feet the stored 0.9 leaves no trace: the weight is computed anew, not eased from
    // its last value.
    EXPECT_EQ(0.5f, [] {
        AvatarFrame frame;
        frame.motion.deltaTime = 0.1f;
        frame.motion.horizontalMotionWeight = 1.0f;
        frame.state->m_PivotWeight = 0.9f;
        UpdateFeetPivot(*frame.avatar, *frame.input, *frame.state, *frame.work, *frame.output);
        return frame.state->m_PivotWeight;
    }());
}

TEST(KestraneAvatarIK, PivotDriftIsTakenOutOfTheRootMotion)
{
    AvatarFrame frame;
    // A state as created counts as the first evaluation, which has no earlier pivot to compare
    // with, so the flag has to be cleared for a correction to happen.
    frame.state->m_FirstEvaluation = false;
    // The height of 0.5 is there to be ignored: only the x and z of the drift reach the delta,
    // whose y stays 0.
    frame.state->m_Pivot = float3(0.3f, 0.5f, -0.2f);
    frame.state->m_AvatarX.t = float3(1.0f, 0.0f, 0.0f);
    frame.input->m_FeetPivotFactor = 0.5f;
    frame.motion.horizontalMotionWeight = 1.0f;
    frame.motion.deltaPosition = float4(0.1f, 0.0f, 0.0f, 0.0f);
    // Both feet at the origin and still: the new pivot is where the delta takes the origin, (0.1, 0, 0); the
    // horizontal drift (0.2, -0.2) at half weight goes into the delta.
    UpdateFeetPivot(*frame.avatar, *frame.input, *frame.state, *frame.work, *frame.output);
    // The drift (0.3 - 0.1, -0.2 - 0) = (0.2, -0.2) is halved to (0.1, -0.1) and added to (0.1,
    // 0), which makes (0.2, -0.1).
    ExpectFloat4Near(float4(0.2f, 0.0f, -0.1f, 0.0f), frame.motion.deltaPosition, 1e-6f);
    // The current avatar transform moves by the corrected delta in units of the human scale.
    const float h = frame.rig.human->m_Scale;
    ExpectFloat3Near(float3(1.0f + 0.2f * h, 0.0f, -0.1f * h), frame.work->m_AvatarX.t, 1e-5f);
    // The first evaluation corrects nothing.
    AvatarFrame first;
    first.state->m_Pivot = float3(0.3f, 0.5f, -0.2f);
    first.motion.horizontalMotionWeight = 1.0f;
    first.motion.deltaPosition = float4(0.1f, 0.0f, 0.0f, 0.0f);
    UpdateFeetPivot(*first.avatar, *first.input, *first.state, *first.work, *first.output);
    ExpectFloat4Near(float4(0.1f, 0.0f, 0.0f, 0.0f), first.motion.deltaPosition, 0.0f);
}

// A frame after the first with the stored left foot at rest and the animated goal 0.5 away.
struct Stabilised : AvatarFrame
{
    // The extra turn is multiplied on the right of the stored rotation, so it happens about the
    // foot's own x axis, and a test can read the angle back from the relative rotation alone.
    explicit Stabilised(float footSpeed, float footTurnSpeed = 0.0f, float turnDegrees = 0.0f)
    {
        input->m_StabilizeFeet = true;
        // Foot speeds are per second, so with this step a speed of 0.5 allows a move of 0.05.
        input->m_DeltaTime = 0.1f;
        state->m_FirstEvaluation = false;
        state->m_LeftFootX = MakeXform(float3(-0.1f, 0.0f, 0.2f), AxisAngle(0, 1, 0, 30.0f), float3(1, 1, 1));
        motion.leftFootSpeed = footSpeed;
        motion.leftFootAngularSpeed = footTurnSpeed;
        HumanGoal& goal = IK().m_GoalArray[kLeftFootGoal];
        goal.m_X = state->m_LeftFootX;
        goal.m_X.t.z += 0.5f;
        goal.m_X.q = S::QuatMul(state->m_LeftFootX.q, AxisAngle(1, 0, 0, turnDegrees));
    }
    void Run() { ComputeFootGoal(1, *avatar, *input, *state, *work, *output); }
};

// The goal goes from the stored foot towards the animated one by the allowed speed times the time
// step, but never past it: a speed of 10 becomes 20 and would allow 2, so the move ends at the
// full gap of 0.5.
TEST(KestraneAvatarIK, StabilisedFootMovesAtMostItsAllowedSpeed)
{
    struct Case
    {
        float footSpeed, expectedMove;
    };
    // Allowed speed: 0.1 counts as 0, 0.5 stays, 1.5 doubles to 3 (0.3 in 0.1 s), 10 doubles past the offset.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.1f, 0.0f}, Case{0.5f, 0.05f}, Case{1.5f, 0.3f}, Case{10.0f, 0.5f}})
    {
        Stabilised frame(c.footSpeed);
        const xform before = frame.state->m_LeftFootX;
        frame.Run();
        const HumanGoal& goal = frame.IK().m_GoalArray[kLeftFootGoal];
        EXPECT_EQ(1.0f, goal.m_WeightT);
        EXPECT_EQ(1.0f, goal.m_WeightR);
        ExpectFloat3Near(float3(before.t.x, before.t.y, before.t.z + c.expectedMove), goal.m_X.t, 1e-5f);
        // The limited goal becomes the stored foot, so the next frame measures its step from where
        // the foot was put and not from the animation.
        ExpectXformNear(goal.m_X, frame.state->m_LeftFootX, 0.0f, "stored foot");
    }
    // At rest the goal stays on the stored foot, its rotation too.
    Stabilised rest(0.0f, 0.0f, 40.0f);
    const xform stored = rest.state->m_LeftFootX;
    rest.Run();
    ExpectXformNear(stored, rest.IK().m_GoalArray[kLeftFootGoal].m_X, 1e-6f, "at rest");
    // Turning: 100 degrees a second is allowed as it is, 10 counts as none, above 100 doubles.
    struct TurnCase
    {
        float turnSpeedDegrees, expectedDegrees;
    };
    for (const TurnCase& c : {TurnCase{100.0f, 10.0f}, TurnCase{10.0f, 0.0f}, TurnCase{150.0f, 30.0f}})
    {
        // The goal is 40 degrees away, more than any case allows, so the result shows the limit
        // itself: 150 doubles to 300 degrees a second, which is 30 degrees in 0.1 s. The factor
        // turns degrees into radians.
        Stabilised frame(0.0f, c.turnSpeedDegrees * 0.017453292f, 40.0f);
        const float4 storedQ = frame.state->m_LeftFootX.q;
        frame.Run();
        // Taking out the stored rotation leaves a turn about x only, with x = sin(a / 2) and w =
        // cos(a / 2), so twice the arctangent gives the angle.
        const float4 relative = S::QuatMul(S::QuatConj(storedQ), frame.IK().m_GoalArray[kLeftFootGoal].m_X.q);
        EXPECT_NEAR(c.expectedDegrees, 2.0f * std::atan2(relative.x, relative.w) * 57.29578f, 1e-3f);
    }
}

// Spacing shifts each foot along the goal's own z axis, the left by -0.1 and the right by +0.1,
// then drops the height. A turn of 90 degrees about y sends the left shift to (-0.1, 0, 0); one of
// 30 degrees about x gives (0, 0.05, -0.0866), of which only z is kept, without stretching it back
// to 0.1.
TEST(KestraneAvatarIK, FeetSpacingMovesTheGoalsSidewaysOnTheGround)
{
    for (const float4& q : {float4(0, 0, 0, 1), AxisAngle(0, 1, 0, 90.0f), AxisAngle(1, 0, 0, 30.0f)})
    {
        AvatarFrame frame;
        frame.rig.human->m_FeetSpacing = 0.1f;
        frame.rig.human->m_Scale = 1.0f;
        frame.input->m_ComputeFootGoals = true;
        for (uint32_t g : {kLeftFootGoal, kRightFootGoal})
            frame.output->m_HumanPose[1]->m_GoalArray[g].m_X.q = q;
        frame.Prepare();
        // Indexed by goal below, which relies on the two foot goals being numbers 0 and 1.
        const xform placed[2] = {frame.IK().m_GoalArray[0].m_X, frame.IK().m_GoalArray[1].m_X};
        // The same pose without requested foot goals gives the places before the shift, and shows
        // that the weights then stay 0.
        AvatarFrame plain;
        plain.rig.human->m_Scale = 1.0f;
        for (uint32_t g : {kLeftFootGoal, kRightFootGoal})
            plain.output->m_HumanPose[1]->m_GoalArray[g].m_X.q = q;
        plain.Prepare();
        for (uint32_t g : {kLeftFootGoal, kRightFootGoal})
        {
            float4 side = S::Rotate(q, float4(0, 0, g == kLeftFootGoal ? -0.1f : 0.1f, 0));
            side.y = 0.0f;
            const float3& t = plain.IK().m_GoalArray[g].m_X.t;
            ExpectFloat3Near(float3(t.x + side.x, t.y, t.z + side.z), placed[g].t, 1e-6f);
            EXPECT_EQ(1.0f, frame.IK().m_GoalArray[g].m_WeightT);
            EXPECT_EQ(0.0f, plain.IK().m_GoalArray[g].m_WeightT);
        }
    }
}

TEST(KestraneAvatarIK, FeetAreKeptForTheNextFrameAndWeightsCleared)
{
    AvatarFrame frame;
    frame.Prepare();
    // No callback sets a weight: the pass still keeps the feet.
    HumanPose& ik = frame.IK();
    // Changed after the preparation, as a callback would, so the kept feet must come from the
    // goals as they stand when ApplyHumanIK runs.
    ik.m_GoalArray[kLeftFootGoal].m_X.t = float3(-0.2f, 0.0f, 0.3f);
    ik.m_GoalArray[kRightFootGoal].m_X.q = AxisAngle(0, 1, 0, 20.0f);
    ApplyHumanIK(*frame.avatar, *frame.input, *frame.output, *frame.state, *frame.work, false);
    ExpectXformNear(ik.m_GoalArray[kLeftFootGoal].m_X, frame.state->m_LeftFootX, 0.0f, "left");
    ExpectXformNear(ik.m_GoalArray[kRightFootGoal].m_X, frame.state->m_RightFootX, 0.0f, "right");
    // Weights set by a callback are used once and cleared.
    ik.m_GoalArray[kLeftHandGoal].m_WeightT = 1.0f;
    ik.m_LookAtWeight = float4(0, 0, 1, 0);
    // Copied first because the solve changes the local pose in place; a different w afterwards
    // shows that the look-at took effect before its weight was cleared.
    const float4 headBefore = frame.work->m_LocalPose->m_X[frame.rig.Node(kHead)].q;
    ApplyHumanIK(*frame.avatar, *frame.input, *frame.output, *frame.state, *frame.work, true);
    EXPECT_EQ(0.0f, ik.m_GoalArray[kLeftHandGoal].m_WeightT);
    EXPECT_EQ(0.0f, ik.m_LookAtWeight.z);
    EXPECT_GT(std::fabs(headBefore.w - frame.work->m_LocalPose->m_X[frame.rig.Node(kHead)].q.w), 1e-4f);
    // The hints were computed: the hand goal's hint is the elbow.
    EXPECT_NE(0.0f, ik.m_GoalArray[kLeftHandGoal].m_HintT.x);
}

TEST(KestraneAvatarIK, HumanPoseIsWrittenIntoTheAvatarPose)
{
    AvatarFrame frame;
    frame.state->m_AvatarX = MakeXform(float3(2.0f, 0.0f, -1.0f), AxisAngle(0, 1, 0, 60.0f), float3(1, 1, 1));
    HumanPose& pose = *frame.output->m_HumanPose[1];
    pose.m_RootX.t = float3(0.0f, 1.0f, 0.0f);
    pose.m_DoFArray[24] = 0.5f;
    pose.m_DoFArray[42] = 0.4f;
    frame.Prepare();
    ApplyHumanIK(*frame.avatar, *frame.input, *frame.output, *frame.state, *frame.work, false);
    // Taken before the write, so that the reference does not depend on what the write does to the
    // work pose.
    SkeletonPose* human = CreateSkeletonPose(frame.rig.skeleton, frame.rig.allocator);
    LocalToGlobalPose(frame.rig.skeleton, frame.work->m_LocalPose, human);
    WriteHumanPoseToAvatarPose(*frame.avatar, *frame.input, *frame.output, *frame.state, *frame.work);
    SkeletonPose* avatar = CreateSkeletonPose(frame.rig.skeleton, frame.rig.allocator);
    LocalToGlobalPose(frame.rig.skeleton, frame.output->m_SkeletonPose, avatar);
    ExpectXformNear(frame.state->m_AvatarX, frame.output->m_SkeletonPose->m_X[0], 0.0f, "avatar root");
    // Node 0 is left out, since the write puts the avatar transform there, as checked just above.
    // The other nodes must come out at the same global positions as in the human pose.
    for (uint32_t i = 1; i < frame.rig.skeleton->m_Count; ++i)
        ExpectFloat3Near(human->m_X[i].t, avatar->m_X[i].t, 2e-5f, humanoidrig::kHumanoid[i].name);
}

// The records are still created for an avatar without a human, and each IK step must then return
// with the state and the root motion unchanged.
TEST(KestraneAvatarIK, OnlyTheAvatarTransformAdvancesWithoutAHumanSkeleton)
{
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    Skeleton* skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 0, allocator);
    AvatarConstant* avatar = CreateAvatarConstant(skeleton, CreateSkeletonPose(skeleton, allocator),
                                                  CreateSkeletonPose(skeleton, allocator), nullptr, nullptr, -1,
                                                  xform(), allocator);
    AvatarEvaluationInput* input = CreateAvatarEvaluationInput(allocator);
    input->m_ComputeFootGoals = true;
    input->m_DeltaTime = 0.1f;
    AvatarFrameState* state = CreateAvatarFrameState(allocator);
    HumanWorkPoses* work = CreateHumanWorkPoses(*avatar, allocator);
    AvatarOutputPoses* output = CreateAvatarOutputPoses(*avatar, false, allocator);
    RootMotionOutput motion;
    RootMotionOutputInit(motion);
    motion.deltaTime = 0.1f;
    motion.deltaPosition = float4(0.5f, 0.0f, 0.25f, 0.0f);
    motion.deltaRotation = AxisAngle(0, 1, 0, 10.0f);
    // Foot movement, a time step and a cleared first-evaluation flag give the steps something to
    // act on, so unchanged records mean the work was skipped, not that there was none.
    motion.leftFootDeltaX.t = float3(1, 0, 0);
    output->m_Motion = &motion;
    state->m_FirstEvaluation = false;
    // Snapshots for a bytewise comparison, so that a change to any field shows, also to one added
    // later.
    const AvatarFrameState stateBefore = *state;
    const RootMotionOutput motionBefore = motion;
    UpdateFeetPivot(*avatar, *input, *state, *work, *output);
    PrepareHumanIK(*avatar, *input, *output, *state, *work, true);
    ComputeFootGoal(1, *avatar, *input, *state, *work, *output);
    ApplyHumanIK(*avatar, *input, *output, *state, *work, true);
    WriteHumanPoseToAvatarPose(*avatar, *input, *output, *state, *work);
    EXPECT_EQ(0, std::memcmp(&stateBefore, state, sizeof(AvatarFrameState)));
    EXPECT_EQ(0, std::memcmp(&motionBefore, &motion, sizeof(RootMotionOutput)));
    EXPECT_EQ(0.0f, output->m_SkeletonPose->m_X[0].t.x);
    ExpectXformNear(xform(), work->m_AvatarX, 0.0f, "current avatar transform");
    // X moves by the delta at scale 1.
    state->m_AvatarX.t = float3(1.0f, 0.0f, 0.0f);
    // From x = 1 the delta leads to (1.5, 0, 0.25); the identity rotation leaves its direction
    // alone.
    AdvanceAvatarTransform(*avatar, *input, *output, *state);
    ExpectXformNear(MakeXform(float3(1.5f, 0.0f, 0.25f), AxisAngle(0, 1, 0, 10.0f), float3(1, 1, 1)), state->m_AvatarX,
                    1e-6f, "advanced");
}

// A loaded block may lack a bone every humanoid has, or the human's bind pose: nothing is retargeted.
TEST(KestraneAvatarIK, HumanWithoutARequiredBoneOrBindPoseIsLeftAlone)
{
    for (bool dropPose : {false, true})
    {
        AvatarFrame frame;
        if (dropPose)
            frame.rig.human->m_SkeletonPose = nullptr;
        else
            frame.rig.human->m_HumanBoneIndex[kLeftHand] = -1;
        // A value off rest gives the retargeting something to write, so if it did run, some node
        // would leave identity.
        frame.output->m_HumanPose[1]->m_DoFArray[12] = 0.5f;
        frame.Prepare();
        ApplyHumanIK(*frame.avatar, *frame.input, *frame.output, *frame.state, *frame.work, true);
        for (uint32_t i = 0; i < frame.work->m_LocalPose->m_Count; ++i)
            ExpectXformNear(xform(), frame.work->m_LocalPose->m_X[i], 0.0f, "untouched");
    }
}

// The delta is multiplied by the human scale and the avatar's own scale, then turned by the
// avatar's rotation: 0.5 along z becomes 2 * 0.5 * h = h, and 90 degrees about y sends it to +x.
TEST(KestraneAvatarIK, AdvanceUsesTheHumanScale)
{
    AvatarFrame frame;
    frame.motion.deltaPosition = float4(0.0f, 0.0f, 0.5f, 0.0f);
    frame.state->m_AvatarX = MakeXform(float3(0, 0, 0), AxisAngle(0, 1, 0, 90.0f), float3(2, 2, 2));
    AdvanceAvatarTransform(*frame.avatar, *frame.input, *frame.output, *frame.state);
    const float h = frame.rig.human->m_Scale;
    ExpectFloat3Near(float3(2.0f * 0.5f * h, 0.0f, 0.0f), frame.state->m_AvatarX.t, 1e-5f);
}
} // namespace avatariktest
} // namespace
