/*
 * Checks the two-bone limb operations: solving the end onto a goal, stretching a limb that is
 * almost out of reach, and turning the bend toward a hint. An arm of the full rig serves the solve
 * and stretch cases, and a small chain with hand-picked positions serves those that need exact
 * numbers. The operations read the global pose and write the local one, so the globals must be
 * current before a call, and after a solve they are rebuilt from the locals before the end
 * position is read.
 */
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/human/LimbIK.h"
#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace limbiktest
{
using namespace kestrane;
using kestranetest::AxisAngle;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::HumanRig;
using S = math::ScalarPath;

// The w of b is ignored, so goals and padded positions can be passed as they are.
float Distance(const float3& a, const float4& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The rig's left arm, bent at the elbow, with its globals current.
struct Arm
{
    HumanRig rig;
    SkeletonPose* local;
    SkeletonPose* global;
    int32_t top, mid, end;

    // Setup has to run first, because the poses are sized from the rig's skeleton and the node
    // indices are looked up in it.
    Arm() : local(nullptr), global(nullptr)
    {
        rig.Setup();
        local = CreateSkeletonPose(rig.skeleton, rig.allocator);
        global = CreateSkeletonPose(rig.skeleton, rig.allocator);
        CopyPose(rig.human->m_SkeletonPose.Get(), local);
        top = rig.Node(kLeftUpperArm);
        mid = rig.Node(kLeftLowerArm);
        end = rig.Node(kLeftHand);
        // The elbow bend gives the limb a definite bend plane and leaves it shorter than its full
        // length, so it can both fold and extend.
        const float4 bend(0.0f, 0.0f, 0.6f, 0.0f);
        MusclesToRotation(rig.skeleton, local, &bend, mid);
        const float4 raise(0.2f, -0.3f, 0.0f, 0.0f);
        MusclesToRotation(rig.skeleton, local, &raise, top);
        Refresh();
    }
    // Rebuilds every global transform from the locals. Call it after changing local and before
    // reading positions from global.
    void Refresh() { LocalToGlobalPose(rig.skeleton, local, global); }
    // The sum of the two segment lengths, which is the farthest the end can get from the top
    // joint. It does not depend on the bend, but it does need current globals.
    float LimbLength() const
    {
        const float3 &t = global->m_X[top].t, &m = global->m_X[mid].t, &e = global->m_X[end].t;
        return Distance(t, float4(m.x, m.y, m.z, 0)) + Distance(m, float4(e.x, e.y, e.z, 0));
    }
    // The point at fraction of the limb's length from the top joint, toward direction (unit).
    float4 AtFraction(float fraction, const float4& direction) const
    {
        const float3& t = global->m_X[top].t;
        const float l = fraction * LimbLength();
        return float4(t.x + l * direction.x, t.y + l * direction.y, t.z + l * direction.z, 0.0f);
    }
};

TEST(KestraneLimbIK, FullWeightPutsTheEndOnAReachableGoal)
{
    // The directions are unit vectors, for example 0.36 + 0.64 = 1 for the third, so the fraction
    // alone sets the distance of the goal.
    const float4 directions[] = {float4(-1, 0, 0, 0), float4(0, -1, 0, 0), float4(-0.6f, 0.0f, 0.8f, 0),
                                 float4(0.0f, 0.8f, -0.6f, 0)};
    for (const float4& direction : directions)
        for (float fraction : {0.3f, 0.7f, 0.95f})
        {
            // Each goal starts from a fresh arm, because a solve changes the local pose and would
            // alter the start of the next case.
            Arm arm;
            const float4 goal = arm.AtFraction(fraction, direction);
            SolveLimb(arm.rig.skeleton, arm.top, arm.mid, arm.end, &goal, arm.local, arm.global, 1.0f);
            arm.Refresh();
            EXPECT_LT(Distance(arm.global->m_X[arm.end].t, goal), 2e-5f) << fraction;
            // The scalar path reaches it as well.
            Arm scalar;
            // The goal from the first arm is valid here too, since both arms are set up
            // identically and have the same top position.
            SolveLimb<S>(scalar.rig.skeleton, scalar.top, scalar.mid, scalar.end, &goal, scalar.local, scalar.global,
                         1.0f);
            scalar.Refresh();
            EXPECT_LT(Distance(scalar.global->m_X[scalar.end].t, goal), 2e-5f) << fraction;
        }
    // A goal beyond reach straightens the limb toward it.
    Arm arm;
    // At 1.5 limb lengths the limb can only point at the goal, so its end should lie one length
    // from the top and half a length short of the goal.
    const float4 far = arm.AtFraction(1.5f, float4(0, -1, 0, 0));
    SolveLimb(arm.rig.skeleton, arm.top, arm.mid, arm.end, &far, arm.local, arm.global, 1.0f);
    arm.Refresh();
    const float3& t = arm.global->m_X[arm.top].t;
    // The distance from top to end equals the summed segments only when the elbow is straight.
    EXPECT_NEAR(arm.LimbLength(), Distance(t, float4(arm.global->m_X[arm.end].t.x, arm.global->m_X[arm.end].t.y,
                                                     arm.global->m_X[arm.end].t.z, 0)),
                1e-3f);
    // The remaining half length is reached only if the limb also points at the goal. Any other
    // direction leaves a larger gap.
    EXPECT_LT(Distance(arm.global->m_X[arm.end].t, far) - 0.5f * arm.LimbLength(), 1e-3f);
}

TEST(KestraneLimbIK, PowerOfTheTopWeight)
{
    // (1 - w)^4 through the base-2 logarithm and power.
    EXPECT_EQ(0.0f, math::PolynomialExp2(std::fmax(4.0f * math::PolynomialLog2(0.0f), -127.0f)));
    // The logarithm of 0.5 is -1, times 4 is -4, and 2^-4 is 0.0625. This and the result for 1
    // must be exact.
    EXPECT_EQ(0.0625f, math::PolynomialExp2(4.0f * math::PolynomialLog2(0.5f)));
    EXPECT_EQ(1.0f, math::PolynomialExp2(4.0f * math::PolynomialLog2(1.0f)));
    // The tolerance is relative, 0.5 percent of the expected power, because 0.1^4 is only 0.0001.
    for (float x : {0.1f, 0.3f, 0.77f, 0.95f})
        EXPECT_NEAR(std::pow(x, 4.0f), math::PolynomialExp2(4.0f * math::PolynomialLog2(x)), 5e-3f * std::pow(x, 4.0f));
    // The ends -1 and 1 are included, where the arc cosine is steepest.
    for (float c : {-1.0f, -0.7f, -0.2f, 0.0f, 0.1f, 0.5f, 0.99f, 1.0f})
        EXPECT_NEAR(std::acos(c), math::PolynomialAcos(c), 2e-6f) << c;
}

TEST(KestraneLimbIK, HalfWeightMovesMidHalfwayAndTopByFifteenSixteenths)
{
    Arm full, half;
    const float4 goal = full.AtFraction(0.6f, float4(-0.6f, -0.8f, 0.0f, 0.0f));
    // The start rotations are saved before the solves overwrite them. Both arms begin in the same
    // pose, so they serve as the start for full as well.
    const float4 midStart = half.local->m_X[half.mid].q, topStart = half.local->m_X[half.top].q;
    SolveLimb(full.rig.skeleton, full.top, full.mid, full.end, &goal, full.local, full.global, 1.0f);
    SolveLimb(half.rig.skeleton, half.top, half.mid, half.end, &goal, half.local, half.global, 0.5f);
    // At full weight the mid joint holds the complete solution, so half weight must land midway
    // between the start and that.
    ExpectFloat4Near(math::Nlerp<S>(midStart, full.local->m_X[full.mid].q, 0.5f), half.local->m_X[half.mid].q, 1e-6f,
                     "mid");

    // The top joint's full solve for the half-bent mid: the arc that takes the end onto the goal.
    Arm check;
    // The top joint is solved after the mid joint, so its reference needs the half-bent elbow
    // together with the untouched shoulder.
    check.local->m_X[check.mid].q = half.local->m_X[half.mid].q;
    check.Refresh();
    const float3 &t = check.global->m_X[check.top].t, &e = check.global->m_X[check.end].t;
    const float4 arc = math::ShortestArc<S>(float4(e.x - t.x, e.y - t.y, e.z - t.z, 0),
                                            float4(goal.x - t.x, goal.y - t.y, goal.z - t.z, 0));
    const int32_t parent = check.rig.skeleton->m_Node[check.top].m_ParentId;
    // The arc is a global rotation applied in front of the top joint's global one. Multiplying by
    // the parent's conjugate brings the result back to local space.
    const float4 solved = S::QuatMul(S::QuatConj(check.global->m_X[parent].q),
                                     S::QuatMul(arc, check.global->m_X[check.top].q));
    // At weight 0.5 the share left of the start rotation is (1 - 0.5)^4 = 0.0625, so 15/16 of the
    // full solve is applied.
    ExpectFloat4Near(math::Nlerp<S>(solved, topStart, 0.0625f), half.local->m_X[half.top].q, 2e-5f, "top");
    // Weight 0 changes neither.
    Arm none;
    const float4 midBefore = none.local->m_X[none.mid].q, topBefore = none.local->m_X[none.top].q;
    SolveLimb(none.rig.skeleton, none.top, none.mid, none.end, &goal, none.local, none.global, 0.0f);
    ExpectFloat4Near(topBefore, none.local->m_X[none.top].q, 1e-6f);
    ExpectFloat4Near(midBefore, none.local->m_X[none.mid].q, 1e-6f);
}

TEST(KestraneLimbIK, StretchLengthensANearlyOutOfReachLimb)
{
    struct Case
    {
        float fraction, k;
    };
    // r 0.97 > 0.95: f 0.2, k 1 + 0.05 * 0.04; at or beyond 1.05 the full 5 %.
    for (const Case& c : {Case{0.97f, 1.002f}, Case{0.9f, 1.0f}, Case{0.95f, 1.0f}, Case{1.2f, 1.05f}})
    {
        Arm arm;
        const float3 midT = arm.local->m_X[arm.mid].t, endT = arm.local->m_X[arm.end].t;
        const float4 goal = arm.AtFraction(c.fraction, float4(0, -1, 0, 0));
        const float4 stretch(0.05f, 0.0f, 0.0f, 0.0f);
        StretchLimb(arm.rig.skeleton, arm.top, arm.mid, arm.end, &goal, &stretch, arm.local, arm.global);
        // Both offsets are scaled by the same factor on every coordinate, so the segments grow
        // without changing direction or proportion.
        ExpectFloat3Near(float3(midT.x * c.k, midT.y * c.k, midT.z * c.k), arm.local->m_X[arm.mid].t, 2e-6f);
        ExpectFloat3Near(float3(endT.x * c.k, endT.y * c.k, endT.z * c.k), arm.local->m_X[arm.end].t, 2e-6f);
    }
}

// A chain top (0, 0, 0), mid above the axis, end (1, 0, 0); globals and locals consistent.
struct Chain
{
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;

    // midHeight lifts the mid joint off the line from top to end, and midX 0 with height 0 puts it
    // on the top joint.
    explicit Chain(float midHeight, float midX = 0.5f)
    {
        skeleton = kestranetest::MakeSkeleton({-1, 0, 1, 2}, 0, allocator);
        local = CreateSkeletonPose(4u, allocator);
        global = CreateSkeletonPose(4u, allocator);
        global->m_X[0].t = float3(0.0f, 1.0f, 0.0f);
        global->m_X[1].t = float3(0.0f, 0.0f, 0.0f);
        global->m_X[1].q = AxisAngle(0, 0, 1, 10.0f);
        global->m_X[2].t = float3(midX, midHeight, 0.0f);
        global->m_X[3].t = float3(1.0f, 0.0f, 0.0f);
        // The locals are derived from the globals, so this must come after every global has been
        // set.
        GlobalToLocalPose(skeleton, global, local);
    }
};

TEST(KestraneLimbIK, HintTurnsTheLimbWithTheRampAndWeight)
{
    // Mid 0.07 of the limb length off the axis; the ramp from 0.05 to 0.1 of it gives 0.4.
    const float h = std::sqrt(0.0049f / 0.9804f);
    for (float weight : {1.0f, 0.5f})
    {
        // The height follows from h = 0.07 * 2 * sqrt(0.25 + h^2), which gives h^2 = 0.0049 /
        // 0.9804. The ramp is then (0.07 - 0.05) / (0.1 - 0.05) = 0.4.
        Chain chain(h);
        const float4 start = chain.global->m_X[1].q;
        // The limb axis is x, so the x part of the hint does not count and the bend is asked to
        // turn from +y to +z.
        const float4 hint(0.5f, 0.0f, 1.0f, 0.0f);
        ApplyLimbHint(chain.skeleton, 1, 2, 3, &hint, chain.local, chain.global, weight, 0.05f);
        // The arc from +y to +z about x, its vector part times 0.4 w.
        const float k = 0.4f * weight;
        // Scaling the vector part shortens the quaternion, so it is normalised again. The turn is
        // thus not exactly 0.4 of 90 degrees.
        const float4 r = S::NormalizeSafe(S::QuatMul(float4(k * 0.70710677f, 0, 0, 0.70710677f), start));
        ExpectFloat4Near(r, chain.global->m_X[1].q, 2e-4f);
        // The call updates the global and the local rotation of the top joint together, so no
        // refresh is needed between these checks.
        ExpectFloat4Near(S::QuatMul(S::QuatConj(chain.global->m_X[0].q), r), chain.local->m_X[1].q, 2e-4f);
    }
    // Beyond twice the threshold the full turn.
    Chain bent(0.3f);
    const float4 start = bent.global->m_X[1].q;
    const float4 hint(0.2f, 0.0f, -2.0f, 0.0f);
    ApplyLimbHint(bent.skeleton, 1, 2, 3, &hint, bent.local, bent.global, 1.0f, 0.05f);
    ExpectFloat4Near(S::QuatMul(float4(-0.70710677f, 0, 0, 0.70710677f), start), bent.global->m_X[1].q, 1e-5f);
}

TEST(KestraneLimbIK, StraightOrShortLimbsAreLeftAlone)
{
    // Mid on the axis, and mid within the threshold of it: no bend direction.
    for (float h : {0.0f, 0.04f})
    {
        Chain chain(h);
        const float4 before = chain.local->m_X[1].q;
        const float4 hint(0.5f, 0.0f, 1.0f, 0.0f);
        ApplyLimbHint(chain.skeleton, 1, 2, 3, &hint, chain.local, chain.global, 1.0f, 0.05f);
        ExpectFloat4Near(before, chain.local->m_X[1].q, 0.0f);
    }
    // Mid on the top joint, and a goal on the top joint: every operation leaves the pose as it is.
    struct Case
    {
        float midX;
        float4 goal;
    };
    // The first case gives the upper segment zero length. The second gives the direction from the
    // top joint to the goal zero length.
    for (const Case& c : {Case{0.0f, float4(0.3f, 0.4f, 0.0f, 0.0f)}, Case{0.5f, float4(0.0f, 0.0f, 0.0f, 0.0f)}})
    {
        Chain chain(0.0f, c.midX);
        SkeletonPose* before = CreateSkeletonPose(4u, chain.allocator);
        CopyPose(chain.local, before);
        const float4 stretch(0.05f, 0.0f, 0.0f, 0.0f), hint(0.0f, 1.0f, 0.0f, 0.0f);
        // The three operations run on the same pose. As each must leave it alone, a change by any
        // of them reaches the comparison at the end.
        StretchLimb(chain.skeleton, 1, 2, 3, &c.goal, &stretch, chain.local, chain.global);
        SolveLimb(chain.skeleton, 1, 2, 3, &c.goal, chain.local, chain.global, 1.0f);
        ApplyLimbHint(chain.skeleton, 1, 2, 3, &hint, chain.local, chain.global, 1.0f, 0.05f);
        // Normalising a zero-length vector could bring in NaN, so finiteness is checked apart from
        // equality.
        EXPECT_TRUE(kestranetest::PoseIsFinite(chain.local));
        kestranetest::ExpectPosesEqual(before, chain.local, "unsolved limb");
    }
}
} // namespace limbiktest
} // namespace
