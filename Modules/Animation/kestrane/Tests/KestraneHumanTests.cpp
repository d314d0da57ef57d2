/*
 * Tests the building blocks below the full conversion: the maths between joint rotations and
 * muscle values, the setup of joint axes, the constant tables, the curve names found by hash, and
 * the hand. Two fixtures build tiny skeletons from their own allocator, so that lengths and
 * directions can be worked out by hand. Muscle tests write a rotation or a muscle vector to node 1
 * and read the other form back. Hand tests assign nodes to finger bones first, call HandSetupAxes,
 * and then look at the axes or drive the fingers.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/Hand.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::ExpectFloat4Near;

const float kPi = 3.14159265f;
const float kDegree = 0.017453292f;

// Axis 0, 1 or 2 selects x, y or z by stepping through the quaternion's components from x; 3 would
// overwrite w. The angle is in radians and is halved, as a quaternion needs: 1.0 about z gives (0,
// 0, 0.479, 0.878).
float4 AxisRotation(int axis, float angle)
{
    float4 q(0.0f, 0.0f, 0.0f, std::cos(0.5f * angle));
    (&q.x)[axis] = std::sin(0.5f * angle);
    return q;
}

// The right-hand rotation acts first: Mul(a, b) turns a vector by b and then by a.
float4 Mul(const float4& a, const float4& b)
{
    return math::scalar::QuatMul(a, b);
}

// Same rotation: q or -q.
void ExpectSameRotation(const float4& expected, const float4& actual, float tolerance)
{
    // A negative dot product means the two quaternions lie on opposite sides of the sphere;
    // flipping one makes their components comparable.
    const float sign = math::scalar::Dot4(expected, actual) < 0.0f ? -1.0f : 1.0f;
    ExpectFloat4Near(expected, math::scalar::Scale(actual, sign), tolerance);
}

// One joint (node 1 under a root), its axes at identity frames with the given type and limits.
class KestraneMuscleSpace : public ::testing::Test
{
protected:
    // Declared before the pointers because skeleton and pose are created from it.
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;

    // Starts with a skeleton of zero axes, which the tests of nodes without axes rely on. Joint()
    // swaps in one that has them.
    void SetUp() override
    {
        skeleton = kestranetest::MakeSkeleton({-1, 0}, 0, allocator);
        pose = CreateSkeletonPose(skeleton, allocator);
    }

    // Replaces the skeleton, so a reference from an earlier call no longer belongs to the joint
    // under test. The pose from SetUp still fits, since both skeletons have two nodes.
    Axes& Joint(uint32_t type, const float3& minimum, const float3& maximum)
    {
        skeleton = kestranetest::MakeSkeleton({-1, 0}, 1, allocator);
        skeleton->m_Node[0].m_AxesId = -1;
        skeleton->m_Node[1].m_AxesId = 0;
        Axes& axes = skeleton->m_AxesArray[0];
        // Resets pre- and post-rotation, signs and length to their defaults, so that a test sees
        // the type and limits it passed and nothing else.
        axes = Axes();
        axes.m_Type = type;
        axes.m_Limit.m_Min = minimum;
        axes.m_Limit.m_Max = maximum;
        return axes;
    }

    // Writes to the shared pose before reading it, so a call overwrites the rotation left by an
    // earlier one.
    float4 Muscles(const float4& rotation)
    {
        pose->m_X[1].q = rotation;
        return RotationToMuscles(skeleton, pose, 1);
    }

    // The result also stays in the pose, where a later call will replace it.
    float4 Rotation(const float4& muscles)
    {
        MusclesToRotation(skeleton, pose, &muscles, 1);
        return pose->m_X[1].q;
    }
};

TEST_F(KestraneMuscleSpace, ANodeWithoutAxesUsesHalfAngleTangents)
{
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.0f, 1.0f), Muscles(float4(0.0f, 0.0f, 0.0f, 1.0f)), 1e-7f);
    // Without axes the muscles are the quaternion's x, y and z divided by w. (0.5, 0.25, -0.5, 1)
    // has length 1.25, and dividing by it gives (0.4, 0.2, -0.4, 0.8).
    ExpectFloat4Near(float4(0.4f, 0.2f, -0.4f, 0.8f), Rotation(float4(0.5f, 0.25f, -0.5f, 0.0f)), 1e-6f);
    // A half turn has no tangent: w is held at 1e-6.
    EXPECT_NEAR(1e6f, Muscles(float4(1.0f, 0.0f, 0.0f, 0.0f)).x, 1.0f);
}

TEST_F(KestraneMuscleSpace, LimitsScaleAnglesWithoutClamping)
{
    Joint(0, float3(-40 * kDegree, -40 * kDegree, -40 * kDegree), float3(40 * kDegree, 40 * kDegree, 40 * kDegree));
    // The muscle is the angle divided by the limit on its side: 20 / 40 = 0.5 and -10 / 40 =
    // -0.25. The row with 60 degrees gives 1.5, which shows that going past the limit isn't cut
    // off.
    const struct
    {
        float degrees, muscle;
    } cases[] = {{20.0f, 0.5f}, {-40.0f, -1.0f}, {60.0f, 1.5f}, {-10.0f, -0.25f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
        for (int axis = 0; axis < 3; ++axis)
        {
            const float4 m = Muscles(AxisRotation(axis, c.degrees * kDegree));
            EXPECT_NEAR(c.muscle, (&m.x)[axis], 1e-5f) << c.degrees << " about " << axis;
            float4 muscles;
            (&muscles.x)[axis] = c.muscle;
            ExpectSameRotation(AxisRotation(axis, c.degrees * kDegree), Rotation(muscles), 1e-5f);
        }
}

TEST_F(KestraneMuscleSpace, LimitsOfOneSideAloneOrZero)
{
    // A minimum above 0 passes negative angles through; a zero limit gives 0 on its side.
    Joint(0, float3(0.5f, 0.0f, -1.0f), float3(-0.5f, 0.0f, 2.0f));
    // The minimum here is 0.5, the wrong sign for a lower limit, so -0.3 isn't divided and comes
    // out as -0.3.
    const float4 m = Muscles(Mul(AxisRotation(0, -0.3f), float4(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_NEAR(-0.3f, m.x, 1e-5f);
    // The same holds for a maximum below 0 and a positive angle.
    EXPECT_NEAR(0.3f, Muscles(AxisRotation(0, 0.3f)).x, 1e-5f);
    // Both limits of y are 0. The answer is 0 and not the result of a division by zero.
    EXPECT_NEAR(0.0f, Muscles(AxisRotation(1, 0.4f)).y, 1e-7f);
    // An ordinary limit on the positive side: 0.5 / 2.0 = 0.25.
    EXPECT_NEAR(0.25f, Muscles(AxisRotation(2, 0.5f)).z, 1e-5f);
}

TEST_F(KestraneMuscleSpace, DefaultLimitsGiveRadiansBothWays)
{
    // A minimum above 0 and a maximum below 0 switch the division off on both sides, so muscle
    // values are plain radians.
    Joint(0, float3(1.0f, 1.0f, 1.0f), float3(-1.0f, -1.0f, -1.0f));
    for (float angle : {-2.5f, -0.7f, 0.0f, 0.3f, 1.9f})
        for (int axis = 0; axis < 3; ++axis)
        {
            const float4 m = Muscles(AxisRotation(axis, angle));
            EXPECT_NEAR(angle, (&m.x)[axis], 1e-5f);
            float4 muscles;
            (&muscles.x)[axis] = angle;
            ExpectSameRotation(AxisRotation(axis, angle), Rotation(muscles), 2e-5f);
        }
}

TEST_F(KestraneMuscleSpace, AnAngleBeyondAHalfTurnIsWrappedBeforeHalving)
{
    Joint(0, float3(1.0f, 1.0f, 1.0f), float3(-1.0f, -1.0f, -1.0f));
    // 1.5 pi less a full turn is -0.5 pi, and on the next line -1.5 pi plus a full turn is 0.5 pi.
    ExpectSameRotation(AxisRotation(0, -0.5f * kPi), Rotation(float4(1.5f * kPi, 0.0f, 0.0f, 0.0f)), 1e-5f);
    ExpectSameRotation(AxisRotation(1, 0.5f * kPi), Rotation(float4(0.0f, -1.5f * kPi, 0.0f, 0.0f)), 1e-5f);
}

// For type 3 the two directions aren't inverses. An angle of 0.8 about x reads back as 0.8 / 4 =
// 0.2, but feeding 0.2 in gives a turn of 0.2 radians. Code that converts there and back can't
// count on getting the same pose with this type, and the round-trip test below stops at type 2.
TEST_F(KestraneMuscleSpace, TypeThreeDividesEulerAnglesOneWayAndTakesRadiansTheOther)
{
    Joint(3, float3(-2.0f, -2.0f, -2.0f), float3(4.0f, 4.0f, 4.0f));
    // Composed as x first, then y, then z; the expected values hold for this order of angles.
    const float4 rotation = Mul(AxisRotation(2, 0.4f), Mul(AxisRotation(1, -0.3f), AxisRotation(0, 0.8f)));
    ExpectFloat4Near(float4(0.8f / 4.0f, -0.3f / 2.0f, 0.4f / 4.0f, 0.0f), Muscles(rotation), 1e-5f);
    ExpectSameRotation(rotation, Rotation(float4(0.8f, -0.3f, 0.4f, 0.0f)), 1e-5f);
}

TEST_F(KestraneMuscleSpace, TypesZeroToTwoRoundTripInsideAHalfTurn)
{
    for (uint32_t type = 0; type < 3; ++type)
    {
        Axes& axes = Joint(type, float3(-1.2f, -0.5f, -2.0f), float3(0.8f, 1.5f, 2.5f));
        // Pre- and post-rotation and mixed signs make sure that each of them is undone on the way
        // back. The raw numbers aren't unit quaternions, hence the normalising.
        axes.m_PreQ = math::scalar::QuatNormalizeSafe(float4(0.1f, -0.3f, 0.2f, 0.9f));
        axes.m_PostQ = math::scalar::QuatNormalizeSafe(float4(-0.2f, 0.1f, 0.4f, 0.8f));
        axes.m_Sgn = float3(-1.0f, 1.0f, -1.0f);
        // Values beyond 1 are deliberate, since muscles aren't clamped. They stay inside a half
        // turn: 2.5 about x is at most 2.5 * 1.2 = 3.0 radians, just under pi. Beyond that, the
        // angle read back would be wrapped.
        const float4 cases[] = {float4(0.5f, -0.9f, 0.3f, 0), float4(-1.9f, 1.1f, -1.2f, 0), float4(2.5f, 0.0f, 1.0f, 0),
                                float4(0.0f, 0.0f, 0.0f, 0), float4(-0.6f, -1.0f, 1.1f, 0)};
        for (const float4& m : cases)
        {
            const float4 q = Rotation(m);
            ExpectFloat4Near(m, Muscles(q), 2e-4f, "type");
        }
    }
}

TEST_F(KestraneMuscleSpace, AligningTheBoneAxisKeepsTheTwist)
{
    float4 rotation = AxisRotation(1, 0.7f);
    const float4 before = rotation;
    // The skeleton from SetUp has no axes, so there is no bone axis to align and the rotation must
    // come back bit for bit.
    AlignBoneAxis(skeleton, AxisRotation(2, 1.0f), rotation, 1);
    ExpectFloat4Near(before, rotation, 0.0f);

    Axes& axes = Joint(0, float3(), float3());
    axes.m_PostQ = AxisRotation(2, 0.3f);
    const float4 reference = Mul(AxisRotation(2, 0.9f), AxisRotation(1, -0.4f));
    rotation = Mul(AxisRotation(1, 0.5f), AxisRotation(0, 0.6f));
    AlignBoneAxis(skeleton, reference, rotation, 1);
    // The bone axis is x, seen through the rotation times the post-rotation.
    const __m128 x = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    float4 expected, actual;
    // Comparing the turned x axes checks the bone's direction and leaves out any turn about that
    // direction.
    math::Store(math::QuatRotate(math::Load(Mul(reference, axes.m_PostQ)), x), expected);
    math::Store(math::QuatRotate(math::Load(Mul(rotation, axes.m_PostQ)), x), actual);
    ExpectFloat4Near(expected, actual, 1e-5f);
}

// Limits are written in degrees and stored in radians, so -30 becomes about -0.5236. The
// pre-rotation isn't of unit length here; the setup normalises it.
const AxesDescription kDescription = {{0.0f, 0.2f, 0.0f, 1.0f}, {0, 0, 1}, {-30, -20, -10}, {30, 20, 10}, {1, -1, 1}, 2, 0};

TEST_F(KestraneMuscleSpace, SetupWithTheSideFlagClearMirrorsTheDescription)
{
    Joint(0, float3(), float3());
    // The child index -1 means no child to aim at. With the side flag false the signs (1, -1, 1)
    // are multiplied by (-1, 1, -1), which gives -1 three times.
    const float4 preQ = SetupNodeAxes(skeleton, pose, kDescription, 1, -1, false, float4(1, 1, 1, 1));
    const Axes& axes = skeleton->m_AxesArray[0];
    EXPECT_EQ(-1.0f, axes.m_Sgn.x);
    EXPECT_EQ(-1.0f, axes.m_Sgn.y);
    EXPECT_EQ(-1.0f, axes.m_Sgn.z);
    EXPECT_EQ(2u, axes.m_Type);
    EXPECT_NEAR(-30 * kDegree, axes.m_Limit.m_Min.x, 1e-7f);
    EXPECT_NEAR(10 * kDegree, axes.m_Limit.m_Max.z, 1e-7f);
    // Identity global poses and no child: the frame is the identity and the pre-rotation inverted.
    ExpectFloat4Near(math::scalar::QuatNormalizeSafe(float4(0.0f, 0.2f, 0.0f, -1.0f)), preQ, 1e-6f);
    // The pre-rotation is both stored in the axes and returned, and the two must be identical.
    ExpectFloat4Near(preQ, axes.m_PreQ, 0.0f);
    EXPECT_EQ(1.0f, axes.m_Length);

    // Set up again on the same node, which overwrites the previous axes. With the flag true the
    // signs are taken as described: 1, -1, 1.
    SetupNodeAxes(skeleton, pose, kDescription, 1, -1, true, float4(1, 1, 1, 1));
    EXPECT_EQ(-1.0f, skeleton->m_AxesArray[0].m_Sgn.y);
    EXPECT_EQ(1.0f, skeleton->m_AxesArray[0].m_Sgn.x);
}

TEST_F(KestraneMuscleSpace, ANegativeFactorPointsTheBoneAwayFromItsChild)
{
    skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 1, allocator);
    skeleton->m_Node[0].m_AxesId = -1;
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[2].m_AxesId = -1;
    // A new global pose is needed because the one from SetUp has two nodes and this skeleton has
    // three.
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    global->m_X[1].t = float3(1.0f, 1.0f, 0.0f);
    global->m_X[1].q = AxisRotation(0, 0.5f);
    global->m_X[2].t = float3(1.0f, 3.0f, 0.0f);
    SetupNodeAxes(skeleton, global, kDescription, 1, 2, true, float4(-0.5f, 0, 0, 0));
    const Axes& axes = skeleton->m_AxesArray[0];
    // The child is 2 away and the factor is -0.5. The length is the distance times the factor
    // squared, 2 * 0.25 = 0.5, so it stays positive.
    EXPECT_NEAR(0.5f, axes.m_Length, 1e-6f);
    float4 boneX;
    // The global rotation of the node is included, so boneX is in global space. The child lies
    // along +y, and the negative factor turns the bone to -y.
    math::Store(math::QuatRotate(math::Load(Mul(global->m_X[1].q, axes.m_PostQ)), _mm_setr_ps(1, 0, 0, 0)), boneX);
    ExpectFloat4Near(float4(0.0f, -1.0f, 0.0f, 0.0f), boneX, 1e-5f);

    // A node without axes answers the factor.
    const float4 factor(0.25f, 7.0f, 0.0f, 0.0f);
    // Returning the factor unchanged leaves no trace in the axes array, since node 2 has no entry
    // there.
    ExpectFloat4Near(factor, SetupNodeAxes(skeleton, global, kDescription, 2, 1, true, factor), 0.0f);
}

TEST_F(KestraneMuscleSpace, AnAxisSelectorOverridesTheChildDirection)
{
    skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 1, allocator);
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[0].m_AxesId = skeleton->m_Node[2].m_AxesId = -1;
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    // The child lies along +z, well away from the expected -y, so the result shows that the
    // selector wins over the child.
    global->m_X[2].t = float3(0.0f, 0.0f, 3.0f);
    AxesDescription foot = HumanBoneAxesDefault(kLeftFoot);
    SetupNodeAxes(skeleton, global, foot, 1, 2, true, float4(1, 1, 1, 1));
    const Axes& axes = skeleton->m_AxesArray[0];
    // -y, with the child's distance kept as the length.
    EXPECT_NEAR(3.0f, axes.m_Length, 1e-6f);
    float4 boneX;
    math::Store(math::QuatRotate(math::Load(axes.m_PostQ), _mm_setr_ps(1, 0, 0, 0)), boneX);
    ExpectFloat4Near(float4(0.0f, -1.0f, 0.0f, 0.0f), boneX, 1e-5f);
}

TEST(KestraneHumanTables, TranslationBonesMassesAndMuscleMap)
{
    // Valid indices run from 0 to 20; one past the end and -1 both answer -1, so callers have to
    // check before indexing with the result.
    EXPECT_EQ(-1, HumanTDoFBone(21));
    EXPECT_EQ(-1, HumanTDoFBone(-1));
    EXPECT_EQ(20, HumanTDoFBone(8));
    EXPECT_STREQ("LeftToes", HumanBoneName(20));
    EXPECT_EQ(kSpine, (uint32_t)HumanTDoFBone(0));
    EXPECT_EQ(kRightHand, (uint32_t)HumanTDoFBone(20));

    // Filled with -1 first, so that an entry the subtree walk didn't reach would show up as
    // negative below.
    float masses[kHumanBoneCount];
    for (float& m : masses)
        m = -1.0f;
    EXPECT_NEAR(82.5f, HumanSubtreeMass(kHips, masses), 1e-4f);
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
        EXPECT_GE(masses[i], 0.0f) << i;
    // An entry holds the bone's own mass plus those below it: 10 + 4 + 0.8 + 0.2 = 15 for a whole
    // leg.
    EXPECT_NEAR(10.0f + 4.0f + 0.8f + 0.2f, masses[kLeftUpperLeg], 1e-5f);
    EXPECT_NEAR(26.0f, HumanSubtreeMass(kUpperChest, masses), 1e-5f);

    // Value 100 + i makes each number name its own muscle, so 125 can only have come from muscle
    // 25.
    float dof[kHumanDoFCount];
    for (uint32_t i = 0; i < kHumanDoFCount; ++i)
        dof[i] = 100.0f + i;
    // Muscles 25 and 24 go to x and z. The lower leg has none for y, which is filled with 0.
    ExpectFloat4Near(float4(125.0f, 0.0f, 124.0f, 0.0f), HumanBoneMuscleVector(kLeftLowerLeg, dof), 0.0f);
    ExpectFloat4Near(float4(0, 0, 0, 0), HumanBoneMuscleVector(kHips, dof), 0.0f);
    // The spine's three muscles arrive in reverse order: muscle 2 in x, 1 in y and 0 in z.
    ExpectFloat4Near(float4(102.0f, 101.0f, 100.0f, 0.0f), HumanBoneMuscleVector(kSpine, dof), 0.0f);
    EXPECT_EQ(28, HumanBoneMuscleMap(kLeftToes)[0]);
    EXPECT_EQ(-1, HumanBoneMuscleMap(kLeftToes)[1]);
}

TEST(KestraneHumanTables, NamesMaskAndGoals)
{
    EXPECT_STREQ("Hips", HumanBoneName(0));
    EXPECT_STREQ("Jaw", HumanBoneName(24));
    EXPECT_STREQ("Spine Front-Back", HumanMuscleName(0));
    EXPECT_STREQ("Left Upper Leg Front-Back", HumanMuscleName(21));
    EXPECT_STREQ("Right Hand In-Out", HumanMuscleName(54));
    EXPECT_STREQ("Little", FingerName(4));
    EXPECT_STREQ("Intermediate", PhalanxName(1));
    EXPECT_STREQ("Spread", FingerMuscleName(1));

    const HumanPoseMask full = HumanPoseMaskFull();
    EXPECT_EQ(0xFFFFFFFFu, full.m_Word[0]);
    EXPECT_EQ(0xFFFFFFFFu, full.m_Word[1]);
    // 83 bits are in use, 32 + 32 + 19. The last word holds 19 ones, and the 13 bits above them
    // stay clear.
    EXPECT_EQ(0x7FFFFu, full.m_Word[2]);
    EXPECT_TRUE(full.Bit(82));
    EXPECT_FALSE(full.Bit(83));
    HumanPoseMask mask;
    // Bit 57 lies in the second word at 57 - 32 = 25, and it belongs to the right foot's goal.
    mask.Set(57, true);
    EXPECT_EQ(0u, HumanPoseMaskHasLeftFootGoal(mask));
    EXPECT_EQ(1u, HumanPoseMaskHasRightFootGoal(mask));
    EXPECT_EQ(1u << 25, mask.m_Word[1]);

    ExpectFloat4Near(float4(0.5f, -0.5f, 0.5f, 0.5f), HumanGoalAxisRotation(1), 0.0f);
    ExpectFloat4Near(float4(0.707107f, 0.0f, 0.707107f, 0.0f), HumanGoalAxisRotation(2), 0.0f);

    EXPECT_EQ(-0.268f, HumanBoneAxesDefault(kLeftUpperLeg).m_PreQ[0]);
    EXPECT_EQ(-0.364f, HumanBoneAxesDefault(kRightUpperArm).m_PreQ[2]);
    EXPECT_EQ(0.09f, HumanBoneAxesDefault(kJaw).m_PreQ[0]);
    EXPECT_EQ(-2, HumanBoneAxesDefault(kRightFoot).m_AxisSelector);
    EXPECT_EQ(0, HumanBoneAxesDefault(kRightToes).m_AxisSelector);
    EXPECT_EQ(-1.0f, HumanBoneAxesDefault(kRightEye).m_Sgn[1]);
}

// Hashes the characters without the terminating zero, the same way the table's names are hashed by
// data and size further down.
uint32_t Crc(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

TEST(KestraneMuscleCurves, NamesAreFoundByTheirHash)
{
    InitializeMuscleCurveTable();
    // The table is laid out in blocks: motion and root with 7 values each, goals from 14, body
    // muscles from 42, fingers from 97 and translations from 137. The lookup distinguishes case,
    // and unknown names, the empty one among them, answer -1.
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {{"MotionT.x", 0},
                 {"RootQ.w", 13},
                 {"LeftFootT.x", 14},
                 {"RightHandQ.w", 41},
                 {"Spine Front-Back", 42},
                 {"Right Hand In-Out", 96},
                 {"LeftHand.Thumb.1 Stretched", 97},
                 {"RightHand.Little.3 Stretched", 136},
                 {"SpineTDOF.x", 137},
                 {"RightHandTDOF.z", 199},
                 {"m_Enabled", -1},
                 {"spine front-back", -1},
                 {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, FindMuscleCurveIndex(Crc(c.name))) << c.name;

    const dynamic_array<core::string>& names = GetMuscleCurveNames();
    ASSERT_EQ(kMuscleCurveCount, names.size());
    // A set drops duplicates, so its size equals the name count only when no two names share a
    // hash. A collision would make two curves indistinguishable, since lookup goes by hash alone.
    std::set<uint32_t> hashes;
    for (uint32_t i = 0; i < kMuscleCurveCount; ++i)
    {
        const uint32_t hash = Crc32Compute(names[i].data(), names[i].size());
        hashes.insert(hash);
        EXPECT_EQ((int32_t)i, FindMuscleCurveIndex(hash)) << names[i].c_str();
    }
    EXPECT_EQ(kMuscleCurveCount, hashes.size());
    // Three entries per translation bone: 137 + 3 * 5 + 1 = 153 is the y of bone 5 in that list.
    EXPECT_STREQ("LeftUpperLegTDOF.y", names[137 + 3 * 5 + 1].c_str());

    // `names` is a reference to the table's own array, so the release shows through it. Keeping
    // such a reference past a release leaves an empty array.
    ReleaseMuscleCurveTable();
    EXPECT_EQ(nullptr, names.data());
    EXPECT_EQ(0u, names.size());
    EXPECT_EQ(0u, names.capacity());
    // The hashes outlive the names.
    EXPECT_EQ(13, FindMuscleCurveIndex(Crc("RootQ.w")));
    // The table can be filled again after a release; the closing call then frees the names once
    // more.
    InitializeMuscleCurveTable();
    EXPECT_EQ(kMuscleCurveCount, GetMuscleCurveNames().size());
    ReleaseMuscleCurveTable();
}

// Five nodes in a row along y, node i at (0, i * i, 0): distances differ between neighbours.
class KestraneHand : public ::testing::Test
{
protected:
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* global = nullptr;
    Hand* hand = nullptr;

    void SetUp() override
    {
        skeleton = kestranetest::MakeSkeleton({-1, 0, 1, 2, 3}, 5, allocator);
        // The axes are reset by hand, so untouched nodes can be recognised by their default values
        // later.
        for (Axes* axes = skeleton->m_AxesArray.Get(); axes != skeleton->m_AxesArray.Get() + 5; ++axes)
            *axes = Axes();
        global = CreateSkeletonPose(skeleton, allocator);
        // Heights 0, 1, 4, 9 and 16 put the neighbours 1, 3, 5 and 7 apart, so a length tells
        // which pair it was measured between.
        for (uint32_t i = 0; i < 5; ++i)
            global->m_X[i].t = float3(0.0f, (float)(i * i), 0.0f);
        hand = CreateHand(allocator);
    }
    // The hand goes back to the allocator that created it.
    void TearDown() override { DestroyHand(hand, allocator); }
    const Axes& AxesOf(uint32_t node) { return skeleton->m_AxesArray[node]; }
};

TEST_F(KestraneHand, AFingerAloneOrWithoutItsMiddleHasNoChild)
{
    EXPECT_EQ(-1, hand->m_HandBoneIndex[14]);
    // Bones are numbered three per finger, from proximal to distal: 0 is the thumb's first, 3 to 5
    // are the index finger, and 12 is the little finger's first.
    hand->m_HandBoneIndex[0] = 1;  // thumb proximal only
    hand->m_HandBoneIndex[3] = 2;  // index proximal
    hand->m_HandBoneIndex[5] = 4;  // index distal, its intermediate missing
    HandSetupAxes(hand, skeleton, global, true);
    for (uint32_t node : {1u, 2u, 4u})
    {
        EXPECT_EQ(1.0f, AxesOf(node).m_Length) << node;
        // No child: the bone frame is the identity.
        ExpectFloat4Near(float4(0, 0, 0, 1), AxesOf(node).m_PostQ, 1e-6f);
        EXPECT_EQ(1u, AxesOf(node).m_Type);
    }
    // Node 3 isn't assigned to a finger, so it keeps the default length 1 and type 3, while the
    // hand's bones get type 1.
    EXPECT_EQ(1.0f, AxesOf(3).m_Length);
    EXPECT_EQ(3u, AxesOf(3).m_Type);
}

TEST_F(KestraneHand, AWholeFingerPointsAlongItsPhalanges)
{
    hand->m_HandBoneIndex[6] = 1;  // middle finger
    hand->m_HandBoneIndex[7] = 2;
    hand->m_HandBoneIndex[8] = 3;
    HandSetupAxes(hand, skeleton, global, true);
    EXPECT_NEAR(3.0f, AxesOf(1).m_Length, 1e-5f);          // toward node 2
    EXPECT_NEAR(5.0f, AxesOf(2).m_Length, 1e-5f);          // toward node 3
    EXPECT_NEAR(0.5625f * 5.0f, AxesOf(3).m_Length, 1e-5f); // away from node 2, factor -0.75
    float4 boneX;
    // The last phalanx has no child. It takes the direction to the bone before it and reverses it
    // with the factor -0.75, so it points on along the finger, +y; the squared factor gives the
    // length 0.5625 * 5 = 2.8125.
    math::Store(math::QuatRotate(math::Load(AxesOf(3).m_PostQ), _mm_setr_ps(1, 0, 0, 0)), boneX);
    ExpectFloat4Near(float4(0, 1, 0, 0), boneX, 1e-5f);
}

TEST_F(KestraneHand, TheRightHandMirrorsTheTable)
{
    hand->m_HandBoneIndex[0] = 1;
    hand->m_HandBoneIndex[12] = 2;
    // The last argument tells the side: false is the right hand. Neither bone has a child here, so
    // the pre-rotation below isn't mixed with a bone direction.
    HandSetupAxes(hand, skeleton, global, false);
    // Thumb proximal (-1, -1, 1), little proximal (-1, 1, -1), each times (-1, 1, -1).
    EXPECT_EQ(1.0f, AxesOf(1).m_Sgn.x);
    EXPECT_EQ(-1.0f, AxesOf(1).m_Sgn.y);
    EXPECT_EQ(-1.0f, AxesOf(1).m_Sgn.z);
    EXPECT_EQ(1.0f, AxesOf(2).m_Sgn.x);
    EXPECT_EQ(1.0f, AxesOf(2).m_Sgn.y);
    EXPECT_EQ(1.0f, AxesOf(2).m_Sgn.z);
    ExpectFloat4Near(math::scalar::QuatNormalizeSafe(float4(0, 0.125f, 0.125f, -1)), AxesOf(1).m_PreQ, 1e-6f);
    EXPECT_NEAR(20 * kDegree, AxesOf(1).m_Limit.m_Max.z, 1e-7f);
}

TEST_F(KestraneHand, PoseToSkeletonDrivesOnlyThePresentBones)
{
    hand->m_HandBoneIndex[3] = 1;  // index proximal
    hand->m_HandBoneIndex[5] = 2;  // index distal
    HandSetupAxes(hand, skeleton, global, true);
    HandPose handPose;
    HandPoseInit(handPose);
    // Four values per finger, so the index finger owns 4 to 7. Value 6 belongs to the missing
    // intermediate bone and is left at 0.
    handPose.m_DoFArray[4] = 0.5f;  // index 1 Stretched
    handPose.m_DoFArray[5] = -0.25f; // index Spread
    handPose.m_DoFArray[7] = 1.0f;  // index 3 Stretched
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    // A unit rotation other than the identity, so that a node reset to identity would be noticed
    // as well as one that was driven.
    const float4 untouched(0.6f, 0.0f, 0.0f, 0.8f);
    for (uint32_t i = 0; i < 5; ++i)
        pose->m_X[i].q = untouched;
    HandPoseToSkeleton(hand, skeleton, handPose, pose);
    for (uint32_t node : {0u, 3u, 4u})
        ExpectFloat4Near(untouched, pose->m_X[node].q, 0.0f);
    // Stretching arrives in z and spreading in y. Reading it back works because the setup call
    // above gave the nodes their axes.
    ExpectFloat4Near(float4(0.0f, -0.25f, 0.5f, 0.0f), RotationToMuscles(skeleton, pose, 1), 1e-4f);
    ExpectFloat4Near(float4(0.0f, 0.0f, 1.0f, 0.0f), RotationToMuscles(skeleton, pose, 2), 1e-4f);
}

TEST(KestraneHandPose, InitAndMuscleCopy)
{
    HandPose pose;
    pose.m_GrabX.t = float3(1, 2, 3);
    // The fourth component is set too, since the reset has to restore it along with x, y and z.
    pose.m_GrabX.s = float3(2, 2, 2, 2);
    pose.m_DoFArray[19] = 4.0f;
    pose.m_Grab = 1.0f;
    pose.m_InOut = 1.0f;
    HandPoseInit(pose);
    kestranetest::ExpectXformNear(xform(), pose.m_GrabX, 0.0f);
    EXPECT_EQ(1.0f, pose.m_GrabX.s.w);
    EXPECT_EQ(0.0f, pose.m_DoFArray[19]);
    EXPECT_EQ(0.0f, pose.m_Grab);
    EXPECT_EQ(0.0f, pose.m_InOut);

    HandPose source;
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        source.m_DoFArray[i] = 1.0f + i;
    // These two source fields are filled to show that they stay behind: the copy moves the finger
    // muscles and leaves the target's override and grab transform alone.
    source.m_Override = 5.0f;
    source.m_GrabX.t = float3(7, 7, 7);
    HandPoseCopyMuscles(source, pose);
    for (uint32_t i = 0; i < kHandDoFCount; ++i)
        EXPECT_EQ(1.0f + i, pose.m_DoFArray[i]);
    EXPECT_EQ(0.0f, pose.m_Override);
    EXPECT_EQ(0.0f, pose.m_GrabX.t.x);
}
} // namespace
