/*
 * Checks kestrane's skeleton and pose functions against rigs small enough to work out by hand:
 * creation and copying, storing, local/global conversion, and matching nodes by identifier. The
 * fixture's allocator supplies the skeletons and poses, and results are read back through m_X.
 * Many checks rely on a new pose being identity: an entry that is still identity after a call
 * shows that the call left it alone. Tolerance 0 is used where two routes must do the same
 * arithmetic, and a small tolerance where a conversion is undone or compared with rounded
 * constants.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;
using kestranetest::ExpectXformNear;
using kestranetest::MakeXform;

// Sine and cosine of 45 degrees, half of a quarter turn. Quaternions are in x, y, z, w order, so
// the real part comes last in the two constants below.
const float kHalfRoot = 0.70710678f;
const float4 kQuarterTurnZ(0.0f, 0.0f, kHalfRoot, kHalfRoot);
const float4 kQuarterTurnY(0.0f, kHalfRoot, 0.0f, kHalfRoot);

class KestraneSkeleton : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so what one test allocates here lives until
    // that test ends and is not seen by the next.
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    // The parents may branch as well as run in a line. No axes are made, and the identifiers 1000
    // + i given by MakeSkeleton are what the lookup test searches for.
    Skeleton* Chain(const std::vector<int32_t>& parents) { return kestranetest::MakeSkeleton(parents, 0, allocator); }
    SkeletonPose* Pose(uint32_t count) { return CreateSkeletonPose(count, allocator); }
    // A pose of rotations, translations and non-uniform scales that differ per node.
    SkeletonPose* Varied(uint32_t count)
    {
        // The axis (0.6, 0.8, 0) has length 1, so every quaternion is unit. Entry 2 gets
        // translation (3, -1, 0.25) and scale (1.2, 0.9, 1.1). The z scale falls by 0.05 per entry
        // and reaches zero near i = 24, where a global pose could no longer be turned back into a
        // local one; the tests stay at seven entries or fewer.
        SkeletonPose* pose = Pose(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const float angle = 0.3f + 0.2f * i, c = std::cos(angle), s = std::sin(angle);
            pose->m_X[i] = MakeXform(float3(1.0f + i, -0.5f * i, 0.25f), float4(s * 0.6f, s * 0.8f, 0.0f, c),
                                     float3(1.0f + 0.1f * i, 0.9f, 1.2f - 0.05f * i));
        }
        return pose;
    }
};

TEST_F(KestraneSkeleton, CreationGivesDefaultsAndCopiesKeepEveryField)
{
    Skeleton* skeleton = CreateSkeleton(3, 2, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(-1, skeleton->m_Node[i].m_ParentId);
        EXPECT_EQ(-1, skeleton->m_Node[i].m_AxesId);
        EXPECT_EQ(0u, skeleton->m_ID[i]);
    }
    const Axes& axes = skeleton->m_AxesArray[1];
    ExpectFloat4Near(float4(0, 0, 0, 1), axes.m_PreQ, 0.0f);
    // The default limit is an inverted range, with its minimum above its maximum.
    ExpectFloat3Near(float3(1, 1, 1), axes.m_Limit.m_Min, 0.0f);
    ExpectFloat3Near(float3(-1, -1, -1), axes.m_Limit.m_Max, 0.0f);
    EXPECT_EQ(1.0f, axes.m_Length);
    EXPECT_EQ(3u, axes.m_Type);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16);

    // The source has the same three nodes and two axes as the destination, and values that differ
    // from the defaults just checked, so a field the copy skipped would show up.
    Skeleton* source = kestranetest::MakeSkeleton({-1, 0, 0}, 2, allocator);
    CopySkeleton(source, skeleton);
    kestranetest::ExpectSkeletonsEqual(source, skeleton, "copy");

    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(skeleton, allocator);
    ASSERT_EQ(3u, matrices->m_Count);
    // A new matrix has unit x, y and z columns, but its translation column is all zero, w
    // included.
    ExpectFloat4Near(float4(0, 1, 0, 0), matrices->m_X[2].m_Col[1], 0.0f);
    ExpectFloat4Near(float4(0, 0, 0, 0), matrices->m_X[2].m_Col[3], 0.0f);
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    ExpectXformNear(xform(), pose->m_X[2], 0.0f);

    const SkeletonMaskElement elements[] = {{7, 0.5f}, {9, 1.0f}};
    SkeletonMask* mask = CreateSkeletonMask(2, elements, allocator);
    ASSERT_EQ(2u, mask->m_Count);
    EXPECT_EQ(9u, mask->m_Data[1].m_PathHash);
    EXPECT_EQ(0.5f, mask->m_Data[0].m_Weight);
}

TEST_F(KestraneSkeleton, TheStoredSkeletonTakesEachMemberAtItsStoredSizeAndReadsBackWhole)
{
    Skeleton* skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 2, allocator);
    kestranetest::StreamPasses passes;
    // The total is 12 + 24 + 12 + 152 = 200 bytes. The 19 values of an axes record are two
    // quaternions (8), the sign (3), two limits (6), the length and the type, at 4 bytes each.
    const std::vector<uint8_t> bytes = passes.WriteFast(*skeleton);
    // Three counts, three nodes of two ints, three identifiers, two axes of 19 values.
    EXPECT_EQ(12u + 3 * 8 + 3 * 4 + 2 * 76, bytes.size());
    // Declared after passes so that it is destroyed first: the arrays it receives come from the
    // allocator inside passes.
    Skeleton read;
    EXPECT_EQ(bytes.size(), passes.ReadFast(read, bytes));
    kestranetest::ExpectSkeletonsEqual(skeleton, &read, "read");
}

TEST_F(KestraneSkeleton, ComposingAppliesTheParentsScaleToTheChildsTranslationBeforeItsRotation)
{
    Skeleton* skeleton = Chain({-1, 0});
    SkeletonPose* local = Pose(2);
    local->m_X[0] = MakeXform(float3(1, 0, 0), kQuarterTurnZ, float3(2, 3, 1));
    local->m_X[1] = MakeXform(float3(1, 1, 0), kQuarterTurnY, float3(0.5f, 1, 1));
    SkeletonPose* global = Pose(2);
    LocalToGlobalPose(skeleton, local, global);
    // (1, 1, 0) scaled to (2, 3, 0), turned a quarter about z to (-3, 2, 0), moved by (1, 0, 0).
    ExpectFloat3Near(float3(-2, 2, 0), global->m_X[1].t, 1e-5f);
    // Parent times child, in that order; the reverse order would flip the sign of x. Scales simply
    // multiply by component, (2 * 0.5, 3 * 1, 1 * 1), with no regard to the rotation between them.
    ExpectFloat4Near(float4(-0.5f, 0.5f, 0.5f, 0.5f), global->m_X[1].q, 1e-6f);
    ExpectFloat3Near(float3(1, 3, 1), global->m_X[1].s, 1e-6f);
    ExpectXformNear(local->m_X[0], global->m_X[0], 0.0f);

    SkeletonPose* back = Pose(2);
    // The steps run backwards: (-2, 2, 0) less (1, 0, 0) is (-3, 2, 0), turned back to (2, 3, 0),
    // then divided by (2, 3, 1) to give (1, 1, 0).
    GlobalToLocalPose(skeleton, global, back);
    ExpectXformNear(local->m_X[1], back->m_X[1], 1e-5f);
}

TEST_F(KestraneSkeleton, WholePosesRoundTripAndLocalToGlobalRunsInPlace)
{
    // Two branches leave the root, and node 1 branches again. Parents have lower indices than
    // their children, so a walk in index order finds the parent already global while the child is
    // still local, which is what converting in place needs.
    Skeleton* skeleton = Chain({-1, 0, 1, 1, 3, 0, 5});
    SkeletonPose* local = Varied(7);
    SkeletonPose* global = Pose(7);
    LocalToGlobalPose(skeleton, local, global);
    SkeletonPose* back = Pose(7);
    GlobalToLocalPose(skeleton, global, back);
    for (uint32_t i = 0; i < 7; ++i)
        ExpectXformNear(local->m_X[i], back->m_X[i], 1e-5f);

    SkeletonPose* inPlace = Varied(7);
    LocalToGlobalPose(skeleton, inPlace, inPlace);
    for (uint32_t i = 0; i < 7; ++i)
        ExpectXformNear(global->m_X[i], inPlace->m_X[i], 0.0f);

    // Matrices: with uniform scales the matrix product is the composition's matrix.
    for (uint32_t i = 0; i < 7; ++i)
    {
        // Multiplying matrices with non-uniform scales can produce shear, which a translation,
        // rotation and scale cannot hold. Scales of 1 to 2.5, equal on the three axes, keep both
        // routes comparable.
        const float s = 1.0f + 0.25f * i;
        local->m_X[i].s = float3(s, s, s);
    }
    LocalToGlobalPose(skeleton, local, global);
    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(7u, allocator);
    SkeletonMatrixPose* expected = CreateSkeletonMatrixPose(7u, allocator);
    PoseToMatrices(local, localMatrices);
    PoseToMatrices(global, expected);
    LocalToGlobalMatrices(skeleton, localMatrices, localMatrices);
    for (uint32_t i = 0; i < 7; ++i)
        for (int k = 0; k < 4; ++k)
            ExpectFloat4Near(expected->m_X[i].m_Col[k], localMatrices->m_X[i].m_Col[k], 1e-4f);
}

TEST_F(KestraneSkeleton, AOneNodeSkeletonConvertsItsRootOnly)
{
    Skeleton* skeleton = Chain({-1});
    // The poses hold one entry more than the skeleton has nodes. Entry 1 must stay identity, since
    // the skeleton's count decides how far the conversion goes.
    SkeletonPose* from = Varied(2);
    SkeletonPose* to = Pose(2);
    LocalToGlobalPose(skeleton, from, to);
    ExpectXformNear(from->m_X[0], to->m_X[0], 0.0f);
    ExpectXformNear(xform(), to->m_X[1], 0.0f);
    SkeletonPose* other = Pose(2);
    GlobalToLocalPose(skeleton, from, other);
    ExpectXformNear(from->m_X[0], other->m_X[0], 0.0f);
    ExpectXformNear(xform(), other->m_X[1], 0.0f);
}

TEST_F(KestraneSkeleton, AVanishingParentScaleZeroesTheChildsComponentsWithoutDividingByZero)
{
    Skeleton* skeleton = Chain({-1, 0});
    SkeletonPose* global = Pose(2);
    // The x scale is tiny but not zero, and the z scale is exactly zero; both must count as
    // vanished. Only y is divided: 4 / 2 = 2 for the translation and 8 / 2 = 4 for the scale.
    global->m_X[0] = MakeXform(float3(0, 0, 0), float4(0, 0, 0, 1), float3(1e-10f, 2, 0));
    global->m_X[1] = MakeXform(float3(3, 4, 5), float4(0, 0, 0, 1), float3(6, 8, 10));
    SkeletonPose* local = Pose(2);
    GlobalToLocalPose(skeleton, global, local);
    ExpectFloat3Near(float3(0, 2, 0), local->m_X[1].t, 1e-6f);
    ExpectFloat3Near(float3(0, 4, 0), local->m_X[1].s, 1e-6f);
    EXPECT_TRUE(std::isfinite(local->m_X[1].t.z) && std::isfinite(local->m_X[1].s.x));
    SkeletonPose* chain = Pose(2);
    // The single-node chain has to treat vanished scales exactly as the whole-pose conversion
    // does.
    GlobalToLocalChain(skeleton, global, chain, 1, 1);
    ExpectXformNear(local->m_X[1], chain->m_X[1], 0.0f);
}

TEST_F(KestraneSkeleton, ANegativeParentScaleMirrorsOnlyTheSingleNodeRotation)
{
    Skeleton* skeleton = Chain({-1, 0});
    SkeletonPose* local = Pose(2);
    local->m_X[0].s = float3(-1, 1, 1);
    const float4 child(0.1f, 0.2f, 0.3f, 0.9274f);
    local->m_X[1].q = child;
    // Mirroring along x keeps the quaternion's x and w and negates y and z. LocalToGlobalPose,
    // called next on the same input, leaves the child's rotation as it was, so the two functions
    // agree only when no parent scale is negative.
    const float4 mirrored = GlobalRotationOfNode(skeleton, local, 1);
    ExpectFloat4Near(float4(0.1f, -0.2f, -0.3f, 0.9274f), mirrored, 1e-6f);
    SkeletonPose* global = Pose(2);
    LocalToGlobalPose(skeleton, local, global);
    ExpectFloat4Near(child, global->m_X[1].q, 1e-6f);

    // Without negative scales it is the composed rotation, unnormalised.
    local->m_X[0] = MakeXform(float3(), kQuarterTurnZ, float3(2, 2, 2));
    LocalToGlobalPose(skeleton, local, global);
    ExpectFloat4Near(global->m_X[1].q, GlobalRotationOfNode(skeleton, local, 1), 1e-6f);
}

TEST_F(KestraneSkeleton, CopiesAndLookupsByIdentifier)
{
    SkeletonPose* three = Varied(3);
    SkeletonPose* five = Pose(5);
    // The poses differ in count: entries 0 to 2 are copied and entry 3 of the larger pose stays
    // identity.
    CopyPose(three, five);
    ExpectXformNear(three->m_X[2], five->m_X[2], 0.0f);
    ExpectXformNear(xform(), five->m_X[3], 0.0f);
    SkeletonPose* otherFive = Varied(5);
    CopyPose(otherFive, three);
    ExpectXformNear(otherFive->m_X[2], three->m_X[2], 0.0f);

    Skeleton* skeleton = Chain({-1, 0, 1, 2});
    // Nodes 1 and 3 now share identifier 1001, and a search returns the first. Below, to-node 0 is
    // renamed 1003, so from-node 0 (1000) finds no partner and maps to -1.
    skeleton->m_ID[3] = skeleton->m_ID[1];
    EXPECT_EQ(1, FindSkeletonNode(skeleton, 1001));
    EXPECT_EQ(-1, FindSkeletonNode(skeleton, 5));
    Skeleton* to = Chain({-1, 0, 1});
    to->m_ID[0] = 1003;
    // Sized by the from-skeleton, while the reverse map below is sized by the to-skeleton.
    int32_t map[4];
    BuildSkeletonIndexMap(map, skeleton, to);
    const int32_t expectedMap[] = {-1, 1, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedMap[i], map[i]) << i;
    // Two from-nodes on to-node 1: the later one stays.
    int32_t reverse[3];
    BuildSkeletonReverseIndexMap(reverse, map, skeleton, to);
    EXPECT_EQ(-1, reverse[0]);
    EXPECT_EQ(3, reverse[1]);
    EXPECT_EQ(2, reverse[2]);

    SkeletonPose* source = Varied(4);
    SkeletonPose* mapped = Pose(3);
    // Entries are applied in from-node order and -1 is skipped. Source 1 is written to target 1
    // and then replaced by source 3, and target 0 stays identity. CopyPoseByNodeID must reach the
    // same result without a map.
    CopyPoseByIndexMap(source, mapped, 4, map);
    ExpectXformNear(source->m_X[3], mapped->m_X[1], 0.0f);
    ExpectXformNear(source->m_X[2], mapped->m_X[2], 0.0f);
    ExpectXformNear(xform(), mapped->m_X[0], 0.0f);
    SkeletonPose* byID = Pose(3);
    CopyPoseByNodeID(skeleton, source, to, byID);
    ExpectXformNear(source->m_X[3], byID->m_X[1], 0.0f);
    ExpectXformNear(source->m_X[2], byID->m_X[2], 0.0f);
    ExpectXformNear(xform(), byID->m_X[0], 0.0f);
}

TEST_F(KestraneSkeleton, ChainsRecomputeFromTheNodeUpToTheStopNode)
{
    Skeleton* skeleton = Chain({-1, 0, 1, 2, 1});
    SkeletonPose* local = Varied(5);
    SkeletonPose* whole = Pose(5);
    LocalToGlobalPose(skeleton, local, whole);

    // The node equal to the stop node: only it, from its parent's global value as it stands.
    SkeletonPose* global = Pose(5);
    // A made-up parent value that LocalToGlobalPose would not produce, so the result shows that
    // the chain read it instead of recomputing it. Local translation (4, -1.5, 0.25) becomes (11,
    // 5.5, 7.25).
    global->m_X[2] = MakeXform(float3(7, 7, 7), float4(0, 0, 0, 1), float3(1, 1, 1));
    LocalToGlobalChain(skeleton, local, global, 3, 3);
    xform expected;
    math::XformMul(global->m_X[2], local->m_X[3], expected);
    ExpectXformNear(expected, global->m_X[3], 0.0f);
    ExpectXformNear(xform(), global->m_X[1], 0.0f);

    // A stop node that is no ancestor: the whole path to the root.
    SkeletonPose* path = Pose(5);
    // Node 4 hangs off node 1, beside the path 3, 2, 1, 0, so the walk up from node 3 never meets
    // it.
    LocalToGlobalChain(skeleton, local, path, 3, 4);
    for (uint32_t i : {0u, 1u, 2u, 3u})
        ExpectXformNear(whole->m_X[i], path->m_X[i], 0.0f);
    ExpectXformNear(xform(), path->m_X[4], 0.0f);

    // The inverse chain stops after the stop node.
    SkeletonPose* back = Pose(5);
    GlobalToLocalChain(skeleton, whole, back, 3, 2);
    ExpectXformNear(local->m_X[3], back->m_X[3], 1e-5f);
    ExpectXformNear(local->m_X[2], back->m_X[2], 1e-5f);
    ExpectXformNear(xform(), back->m_X[1], 0.0f);

    // Rotations alone.
    SkeletonPose* rotations = Pose(5);
    // A stop node of -1 matches no node, so the walk reaches the root. Only q is written; the
    // translation keeps its initial zero.
    LocalToGlobalRotationChain(skeleton, local, rotations, 3, -1);
    ExpectFloat4Near(whole->m_X[3].q, rotations->m_X[3].q, 1e-6f);
    ExpectFloat3Near(float3(0, 0, 0), rotations->m_X[3].t, 0.0f);
    SkeletonPose* localRotations = Pose(5);
    GlobalToLocalRotationChain(skeleton, whole, localRotations, 3, -1);
    for (uint32_t i : {0u, 1u, 2u, 3u})
        ExpectFloat4Near(local->m_X[i].q, localRotations->m_X[i].q, 1e-5f);
}

TEST_F(KestraneSkeleton, AChainLongerThanOnePieceIsRecomputedWhole)
{
    std::vector<int32_t> parents;
    for (int32_t i = 0; i < 150; ++i)
        parents.push_back(i - 1);
    Skeleton* skeleton = Chain(parents);
    SkeletonPose* local = Pose(150);
    // Each node turns a further 0.1 radian about z, so an ancestor that was dropped or applied
    // twice would shift the nodes after it.
    for (uint32_t i = 0; i < 150; ++i)
        local->m_X[i] = MakeXform(float3(0.01f * i, 0.1f, 0), float4(0, 0, 0.0499792f, 0.99875f), float3(1, 1, 1));
    SkeletonPose* whole = Pose(150);
    LocalToGlobalPose(skeleton, local, whole);
    SkeletonPose* chain = Pose(150);
    LocalToGlobalChain(skeleton, local, chain, 149, -1);
    // Exact equality requires the chain to compose from the root down with the same operations as
    // the whole-pose conversion, however it divides the path.
    for (uint32_t i = 0; i < 150; ++i)
        ExpectXformNear(whole->m_X[i], chain->m_X[i], 0.0f);
}
} // namespace
