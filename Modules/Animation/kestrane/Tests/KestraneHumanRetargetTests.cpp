/*
 * Drives the conversion of a human pose into a skeleton pose on the test rig and compares what
 * comes out with the same result reached another way. A test builds a HumanRig, usually calls
 * Setup() so that masses, scale and joint axes exist, fills one or two poses, and runs them
 * through Retargeted. Much of the checking sets one run against another: folded against summed
 * muscles, one muscle pose against a second, scalar maths against SIMD. Other tests call a single
 * step directly, such as the fold or the translation offsets, and compare with numbers worked out
 * by hand.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/human/HumanRetarget.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
namespace humanretargettest
{
using namespace kestrane;
using kestranetest::AxisAngle;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;
using kestranetest::HumanRig;

// Every body muscle and finger muscle a value in [-0.8, 0.8], TDoF in [-0.05, 0.05], a turned root and goals.
void RandomPose(HumanPose& pose, uint32_t seed)
{
    // The seed settles the muscles and offsets, so two calls with one seed give equal poses. Root
    // and goals below don't use the generator and come out the same for every seed; a test that
    // needs them to differ has to set them itself.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> muscle(-0.8f, 0.8f), small(-0.05f, 0.05f);
    // Comes before the writes, because whatever the lines below don't set keeps the value given
    // here.
    HumanPoseInit(pose);
    for (float& m : pose.m_DoFArray)
        m = muscle(random);
    for (float& m : pose.m_LeftHandPose.m_DoFArray)
        m = muscle(random);
    for (float& m : pose.m_RightHandPose.m_DoFArray)
        m = muscle(random);
    for (float3& t : pose.m_TDoFArray)
        t = float3(small(random), small(random), small(random));
    pose.m_RootX.t = float3(0.1f, 0.95f, -0.2f);
    pose.m_RootX.q = AxisAngle(0.0f, 1.0f, 0.0f, 25.0f);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        // Goal 1, for example, lands at (-0.1, 0.2, 0.1), turned by 40 degrees. The axis (0.6, 0,
        // 0.8) has length 1, which AxisAngle needs to give a unit quaternion.
        pose.m_GoalArray[g].m_X.t = float3(0.3f * g - 0.4f, 0.2f * g, 0.1f);
        pose.m_GoalArray[g].m_X.q = AxisAngle(0.6f, 0.0f, 0.8f, 20.0f * (g + 1));
    }
}

// Holds the output of one conversion, so that a test can keep several side by side. Both skeleton
// poses come from the rig's allocator and aren't released here, so the rig has to outlive this
// object.
struct Retargeted
{
    HumanPose working;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit Retargeted(HumanRig& rig)
        : local(CreateSkeletonPose(rig.skeleton, rig.allocator)), global(CreateSkeletonPose(rig.skeleton, rig.allocator))
    {
        HumanPoseInit(working);
    }
    // Path picks the maths implementation. With a null muscles pointer the body pose supplies the
    // muscles too; with a pointer, the body pose still places the hips while the other pose drives
    // the remaining bones.
    template <class Path = math::SimdPath>
    void Run(HumanRig& rig, const HumanPose& body, const HumanPose* muscles, const xform& avatarX = xform())
    {
        HumanPoseToSkeletonPose<Path>(rig.human, body, muscles, avatarX, working, local, global);
    }
    const float4& Q(const HumanRig& rig, uint32_t bone) const { return local->m_X[rig.Node(bone)].q; }
};

TEST(KestraneHumanRetarget, MusclesOfMissingBonesFoldOntoThePresentOnes)
{
    struct Case
    {
        uint32_t missing;
        uint32_t from, to;
        float factor;
    };
    // A row reads: with this bone missing, muscle `from` is added to muscle `to`, times the
    // factor. For the upper chest, muscle 3 ends at 0.1 + 0.5 * 0.4 = 0.3; for the left shoulder,
    // muscle 39 ends at 0.1 + 0.15 * 0.4 = 0.16.
    const Case cases[] = {
        {kNeck, 9, 12, 1.0f},         {kNeck, 11, 14, 1.0f},        {kUpperChest, 6, 3, 0.5f},
        {kUpperChest, 8, 5, 0.5f},    {kChest, 3, 0, 1.0f},         {kLeftShoulder, 37, 39, 0.15f},
        {kLeftShoulder, 38, 40, 0.28125f}, {kRightShoulder, 46, 48, 0.15f}, {kRightShoulder, 47, 49, 0.28125f},
    };
    for (const Case& c : cases)
    {
        HumanRig rig({c.missing});
        HumanPose pose;
        HumanPoseInit(pose);
        pose.m_DoFArray[c.from] = 0.4f;
        // The target starts at a value other than 0, so that adding to it can be told from
        // overwriting it.
        pose.m_DoFArray[c.to] = 0.1f;
        HumanPoseFoldMissingBones(rig.human, pose);
        EXPECT_FLOAT_EQ(0.1f + c.factor * 0.4f, pose.m_DoFArray[c.to]) << c.missing << " " << c.from;
        // The source has to end at exactly 0, or its share would count twice when the pose is used
        // or folded again.
        EXPECT_EQ(0.0f, pose.m_DoFArray[c.from]);
    }
    // With every bone present, and for absent toes, eyes and jaw, nothing moves.
    for (uint32_t missing : {(uint32_t)kLeftToes, (uint32_t)kLeftEye, (uint32_t)kJaw, kHumanBoneCount})
    {
        HumanRig rig;
        // kHumanBoneCount stands for "nothing missing" in this loop. It is one past the last bone,
        // so the test keeps it from being used as an index.
        if (missing < kHumanBoneCount)
            rig.human->m_HumanBoneIndex[missing] = -1;
        HumanPose pose, before;
        RandomPose(pose, 3);
        // The fold changes the pose in place, so the comparison needs a copy taken beforehand.
        HumanPoseCopy(before, pose);
        HumanPoseFoldMissingBones(rig.human, pose);
        for (uint32_t m = 0; m < kHumanDoFCount; ++m)
            EXPECT_EQ(before.m_DoFArray[m], pose.m_DoFArray[m]) << m;
    }
}

// The muscles of an absent bone drive the present one as if they were its own.
TEST(KestraneHumanRetarget, AbsentNeckAndChestsDriveHeadAndSpine)
{
    // With both chests gone the fold has to run in a chain: half of the upper chest goes to the
    // chest, then the chest's sum goes to the spine. Folding the chest first would strand the
    // upper chest's share on an absent bone.
    HumanRig rig({kNeck, kChest, kUpperChest});
    rig.Setup();
    HumanPose folded, summed;
    HumanPoseInit(folded);
    HumanPoseInit(summed);
    const float neck[3] = {0.2f, -0.3f, 0.4f}, head[3] = {0.1f, 0.25f, -0.15f};
    const float spine[3] = {0.1f, 0.2f, -0.1f}, chest[3] = {0.3f, -0.2f, 0.2f}, upper[3] = {0.4f, 0.2f, -0.6f};
    for (int i = 0; i < 3; ++i)
    {
        folded.m_DoFArray[9 + i] = neck[i];
        folded.m_DoFArray[12 + i] = head[i];
        folded.m_DoFArray[0 + i] = spine[i];
        folded.m_DoFArray[3 + i] = chest[i];
        folded.m_DoFArray[6 + i] = upper[i];
        summed.m_DoFArray[12 + i] = neck[i] + head[i];
        // The first spine muscle becomes 0.1 + 0.3 + 0.5 * 0.4 = 0.6 and the third -0.1 + 0.2 -
        // 0.5 * 0.6 = -0.2. This pose has nothing on the absent bones, so folding it changes
        // nothing.
        summed.m_DoFArray[0 + i] = spine[i] + chest[i] + 0.5f * upper[i];
    }
    Retargeted a(rig), b(rig);
    a.Run(rig, folded, nullptr);
    b.Run(rig, summed, nullptr);
    ExpectFloat4Near(b.Q(rig, kHead), a.Q(rig, kHead), 1e-6f, "head");
    ExpectFloat4Near(b.Q(rig, kSpine), a.Q(rig, kSpine), 1e-6f, "spine");
    // The values did drive the bones.
    EXPECT_LT(std::fabs(a.Q(rig, kHead).w), 0.999f);
    // A w of 0.999 is a turn of about 5 degrees, so a smaller one shows a clear rotation.
    EXPECT_LT(std::fabs(a.Q(rig, kSpine).w), 0.999f);
}

// The offset is taken in the spine's axes frame, scaled by the human scale and the spine's global scale, which
// the chest's local translation divides out again.
TEST(KestraneHumanRetarget, ChestTranslationIsAnOffsetInTheSpinesAxes)
{
    HumanRig rig;
    rig.Setup();
    // Scale and post-rotation are overwritten after Setup(), which computes both and would replace
    // them if it ran later.
    rig.human->m_Scale = 2.0f;
    // A quarter turn about z makes the x axis of the spine's axes frame point along the spine's
    // own y. The offset (0.1, 0, 0) times the human scale 2 therefore shows up as +0.2 in the
    // chest's y.
    rig.skeleton->m_AxesArray[rig.skeleton->m_Node[rig.Node(kSpine)].m_AxesId].m_PostQ = AxisAngle(0, 0, 1, 90.0f);
    HumanPose pose;
    HumanPoseInit(pose);
    pose.m_TDoFArray[1] = float3(0.1f, 0.0f, 0.0f);
    const SkeletonPose* bind = rig.human->m_SkeletonPose.Get();
    const float3 chestBind = bind->m_X[rig.Node(kChest)].t;
    struct SpineCase
    {
        float4 q;
        float s;
    };
    // The expected translation is the same in all three cases: the chest's local translation is
    // expressed in the spine's frame, so the spine's own turn and scale have to cancel out.
    for (const SpineCase& c : {SpineCase{float4(0, 0, 0, 1), 1.0f}, SpineCase{AxisAngle(0.6f, 0.0f, 0.8f, 70.0f), 1.5f},
                               SpineCase{AxisAngle(0.0f, 1.0f, 0.0f, -120.0f), 0.5f}})
    {
        SkeletonPose* local = CreateSkeletonPose(rig.skeleton, rig.allocator);
        SkeletonPose* global = CreateSkeletonPose(rig.skeleton, rig.allocator);
        CopyPose(bind, local);
        local->m_X[rig.Node(kSpine)].q = c.q;
        local->m_X[rig.Node(kSpine)].s = float3(c.s, c.s, c.s);
        // Turning the parent as well makes the spine's global rotation differ from its local one,
        // and this too must not show in the result.
        local->m_X[rig.Node(kHips)].q = AxisAngle(1, 0, 0, 30.0f);
        HumanPoseTDoFToSkeleton(rig.human, pose, bind, local, global);
        ExpectFloat3Near(float3(chestBind.x, chestBind.y + 0.2f, chestBind.z), local->m_X[rig.Node(kChest)].t, 2e-6f);
        // Bones without an offset keep their bind translation.
        ExpectFloat3Near(bind->m_X[rig.Node(kHead)].t, local->m_X[rig.Node(kHead)].t, 1e-6f);
    }
}

TEST(KestraneHumanRetarget, GoalsGoToAvatarSpaceAndFeetGoalsStepBackOneFootLength)
{
    HumanRig rig;
    rig.Setup();
    HumanPose body, muscles;
    RandomPose(body, 5);
    RandomPose(muscles, 6);
    // RandomPose gives both poses the same goals whatever the seed. Without new positions here the
    // test couldn't tell whose goals were used.
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        muscles.m_GoalArray[g].m_X.t = float3(0.2f * g, 0.5f, -0.1f * g);
    xform avatarX;
    avatarX.t = float3(1.0f, 0.0f, -2.0f);
    avatarX.q = AxisAngle(0, 1, 0, 40.0f);
    avatarX.s = float3(2.0f, 2.0f, 2.0f);
    Retargeted r(rig);
    r.Run(rig, body, &muscles, avatarX);
    const float scale = rig.human->m_Scale;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
    {
        // The goals are the muscle pose's, in avatar space with the human scale.
        xform given = muscles.m_GoalArray[g].m_X, expected;
        // The human scale is applied to the position before the avatar transform, so the avatar's
        // own translation isn't multiplied by it.
        given.t = float3(given.t.x * scale, given.t.y * scale, given.t.z * scale);
        math::XformMulOn<math::ScalarPath>(avatarX, given, expected);
        xform actual = r.working.m_GoalArray[g].m_X;
        if (g <= kRightFootGoal)
        {
            // A node number can index the axes array directly because the rig gives node i the
            // axes i.
            const float length = rig.skeleton->m_AxesArray[rig.Node(g == 0 ? kLeftFoot : kRightFoot)].m_Length;
            // A length near 0 would make the step back invisible and the check below empty.
            EXPECT_GT(length, 0.05f);
            // One foot length (times the goal's scale) behind along the goal's own x axis.
            const float4 ahead = math::ScalarPath::Rotate(actual.q, float4(2.0f * length, 0, 0, 0));
            actual.t = float3(actual.t.x + ahead.x, actual.t.y + ahead.y, actual.t.z + ahead.z);
        }
        ExpectXformNear(expected, actual, 1e-5f, g == 0 ? "left foot" : (g == 1 ? "right foot" : "hand"));
    }
    // The root node carries the working pose's root.
    ExpectXformNear(r.working.m_RootX, r.local->m_X[0], 0.0f, "root");
}

TEST(KestraneHumanRetarget, HipsDependOnTheBodyPoseAloneOtherBonesOnTheMusclePose)
{
    HumanRig rig;
    rig.Setup();
    HumanPose body, first, second;
    RandomPose(body, 7);
    RandomPose(first, 8);
    RandomPose(second, 9);
    Retargeted alone(rig), withFirst(rig), withSecond(rig), secondAlone(rig);
    // The reference for the hips: body and muscles both come from one pose.
    alone.Run(rig, body, nullptr);
    withFirst.Run(rig, body, &first);
    withSecond.Run(rig, body, &second);
    secondAlone.Run(rig, second, nullptr);
    const int32_t hips = rig.Node(kHips);
    // Tolerance 0, since the hips are computed from the same body pose in these runs and the
    // muscle pose mustn't alter a single bit.
    ExpectXformNear(alone.local->m_X[hips], withFirst.local->m_X[hips], 0.0f, "hips");
    ExpectXformNear(alone.local->m_X[hips], withSecond.local->m_X[hips], 0.0f, "hips");
    // Makes sure the hips react to the body pose at all. Both poses share the same root, so the
    // difference stems from their muscles and offsets.
    EXPECT_GT(std::fabs(alone.local->m_X[hips].t.x - secondAlone.local->m_X[hips].t.x) +
                  std::fabs(alone.local->m_X[hips].q.x - secondAlone.local->m_X[hips].q.x),
              1e-4f);
    for (uint32_t bone : {kSpine, kLeftLowerArm, kRightFoot, kHead})
        ExpectXformNear(secondAlone.local->m_X[rig.Node(bone)], withSecond.local->m_X[rig.Node(bone)], 1e-6f,
                        HumanBoneName(bone));
}

// The hips sit on the body's mass centre: a bind-pose body lands its mass centre on the pose's root.
TEST(KestraneHumanRetarget, BindPoseBodyPutsItsMassCentreOnTheRoot)
{
    HumanRig rig;
    rig.Setup();
    HumanPose pose;
    HumanPoseInit(pose);
    pose.m_RootX.t = float3(0.3f, 0.9f, 0.1f);
    Retargeted r(rig);
    r.Run(rig, pose, nullptr);
    // The conversion's local pose is turned into global transforms afresh, since the mass centre
    // is computed from global positions.
    LocalToGlobalPose(rig.skeleton, r.local, r.global);
    const float4 centre = HumanComputeMassCenter(rig.human, r.global);
    const float scale = rig.human->m_Scale;
    // The root is stored in units of the human scale, hence the factor on x, y and z. The w is
    // compared with itself and so plays no part.
    ExpectFloat4Near(float4(0.3f * scale, 0.9f * scale, 0.1f * scale, centre.w), centre, 1e-5f);
}

TEST(KestraneHumanRetarget, ScalarPathAgreesWithTheSsePath)
{
    // A missing bone brings the muscle fold into the comparison as well.
    HumanRig rig({kUpperChest});
    rig.Setup();
    // The flag is off on a new human, while RandomPose fills the translation offsets. It is set
    // here for both runs alike.
    rig.human->m_HasTDoF = true;
    HumanPose body, muscles;
    RandomPose(body, 11);
    RandomPose(muscles, 12);
    xform avatarX;
    avatarX.t = float3(0.5f, 0.1f, 0.0f);
    avatarX.q = AxisAngle(0, 1, 0, -30.0f);
    Retargeted simd(rig), scalar(rig);
    // Both runs get the same rig and poses and write to separate outputs, so a difference can come
    // from the maths path alone. Rounding may differ between the two, hence a small tolerance
    // instead of 0.
    simd.Run<math::SimdPath>(rig, body, &muscles, avatarX);
    scalar.Run<math::ScalarPath>(rig, body, &muscles, avatarX);
    for (uint32_t i = 0; i < rig.skeleton->m_Count; ++i)
        ExpectXformNear(simd.local->m_X[i], scalar.local->m_X[i], 2e-5f, humanoidrig::kHumanoid[i].name);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        ExpectXformNear(simd.working.m_GoalArray[g].m_X, scalar.working.m_GoalArray[g].m_X, 2e-5f, "goal");
}

TEST(KestraneHumanRetarget, NodeAxesRotationAndItsInverse)
{
    HumanRig rig;
    rig.Setup();
    const int32_t node = rig.Node(kLeftUpperArm);
    const float4 q = AxisAngle(0.0f, 0.6f, 0.8f, 50.0f);
    const float4 post = rig.skeleton->m_AxesArray[rig.skeleton->m_Node[node].m_AxesId].m_PostQ;
    // The axes rotation is the node's rotation times its post-rotation, in that order; quaternion
    // products don't commute, and the tilted axis of q is there to expose a swap.
    ExpectFloat4Near(math::scalar::QuatMul(q, post), HumanNodeAxesRotation(rig.human, node, q), 1e-6f);
    // Going there and back must return q itself, sign included, because the components are
    // compared directly.
    ExpectFloat4Near(q, HumanNodeAxesRotationInverse(rig.human, node, HumanNodeAxesRotation(rig.human, node, q)),
                     1e-6f);
}
} // namespace humanretargettest
} // namespace
