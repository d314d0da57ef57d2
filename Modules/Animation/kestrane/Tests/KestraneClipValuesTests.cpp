/*
 * Tests how sampled clip floats become typed values, root transforms and skeleton poses. An index
 * map names, for each value, the first curve it reads, with -1 for none; the copy functions follow
 * it, take defaults where there is no curve and record in a mask what was written. The fixture
 * builds one description, and the values, defaults, mask and map all have to match its counts.
 * Tests set map entries and raw floats in the buffer, run a copy and check the result. Delta tests
 * use the same map to index a clip's stored start, stop and reference values.
 */
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace clipvaluestest
{
using namespace kestrane;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;

const float4 kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// One position, two rotations, one scale, two floats and three ints, with their defaults, a mask and a map.
class KestraneClipValues : public ::testing::Test
{
protected:
    memory::ChainedAllocator allocator{4096, kMemAnimation};
    ValueArrayConstant* description = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
    ClipValueIndexMap* map = nullptr;
    // Backs the buffer set up in SetUp. Map indices must leave room inside these 32 floats for
    // every component they read, which is four for a quaternion and three for a position, scale or
    // Euler angle.
    std::vector<float> out = std::vector<float>(32, 0.0f);
    ClipOutputBuffer buffer;

    void SetUp() override
    {
        description = kestranetest::DescribeValues({kPositionType, kQuaternionType, kQuaternionType, kScaleType,
                                                    kFloatType, kFloatType, kInt32Type, kInt32Type, kInt32Type},
                                                   allocator);
        defaults = CreateValueArray(description, allocator);
        // These three defaults differ from what the other entries start with, so a value that came
        // from the defaults can be told from one left alone.
        defaults->m_PositionValues[0] = float3(7.0f, 8.0f, 9.0f);
        defaults->m_FloatValues[1] = -4.0f;
        defaults->m_IntValues[2] = 11;
        values = CreateValueArray(description, allocator);
        mask = CreateValueArrayMask(description, allocator);
        // The counts are positions, quaternions, scales, floats and ints, and must agree with the
        // types described above. Entries that a test does not set count as having no curve.
        map = CreateClipValueIndexMap(1, 2, 1, 2, 3, allocator);
        buffer.values = out.data();
    }

    // A null source mask lets every value through. The stride is the distance in bytes between
    // entries of the reference table, so it matters just for ints marked as references.
    void Copy(bool defaultFlag, const ValueArrayMask* sourceMask = nullptr, uint32_t stride = 4)
    {
        CopyClipValues(*defaults, buffer, *map, stride, *values, *mask, defaultFlag, sourceMask);
    }
};

// Quaternion 0 reads floats 0 to 3, which are all zero and have no direction to normalise; the
// result is the identity and the value still counts as written. Quaternion 1 reads floats 4 to 7:
// (0, 0, 0, 2) scales to the identity, and (3, 0, 0, 4) has length 5 and becomes (0.6, 0, 0, 0.8).
TEST_F(KestraneClipValues, SampledQuaternionsAreNormalisedAndANullOneIsTheIdentity)
{
    map->m_QuaternionIndex[0] = 0;
    map->m_QuaternionIndex[1] = 4;
    out[7] = 2.0f;
    Copy(false);
    ExpectFloat4Near(kIdentity, values->m_QuaternionValues[0], 1e-6f, "(0, 0, 0, 0)");
    ExpectFloat4Near(kIdentity, values->m_QuaternionValues[1], 1e-6f, "(0, 0, 0, 2)");
    EXPECT_TRUE(mask->m_QuaternionValues[0]);
    out[4] = 3.0f;
    out[7] = 4.0f;
    Copy(false);
    ExpectFloat4Near(float4(0.6f, 0.0f, 0.0f, 0.8f), values->m_QuaternionValues[1], 1e-5f);
}

TEST_F(KestraneClipValues, EulerAnglesConvertThroughTheOrderTable)
{
    for (int32_t row = 0; row < (int32_t)kEulerOrderCount; ++row)
        ExpectFloat4Near(kIdentity, EulerDegreesToQuaternion(float3(0.0f, 0.0f, 0.0f), row), 1e-5f);
    // A turn by 90 degrees about z has the half angle 45, so z and w are both sin 45 = cos 45 =
    // 0.7071.
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.70710678f, 0.70710678f),
                     EulerDegreesToQuaternion(float3(0.0f, 0.0f, 90.0f), 0), 1e-4f);
    // A single axis is the same in every order; combined ones differ between orders but stay unit length.
    for (int32_t row = 0; row < (int32_t)kEulerOrderCount; ++row)
    {
        ExpectFloat4Near(float4(0.0f, 0.38268343f, 0.0f, 0.92387953f),
                         EulerDegreesToQuaternion(float3(0.0f, 45.0f, 0.0f), row), 1e-4f);
        const float4 q = EulerDegreesToQuaternion(float3(30.0f, -120.0f, 275.0f), row);
        EXPECT_NEAR(1.0f, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1e-4f) << row;
    }
    // Rows 0 and 2 compose x and y in opposite orders.
    ExpectFloat4Near(float4(0.5f, 0.5f, -0.5f, 0.5f), EulerDegreesToQuaternion(float3(90.0f, 90.0f, 0.0f), 0), 1e-4f);
    // For two turns of 90 degrees every component is 0.5 in size and the sign of z shows the
    // order. The product qy * qx has z = -0.5, as in row 0, and qx * qy has z = +0.5, as in row 2.
    ExpectFloat4Near(float4(0.5f, 0.5f, 0.5f, 0.5f), EulerDegreesToQuaternion(float3(90.0f, 90.0f, 0.0f), 2), 1e-4f);

    // Euler index 10 reads x, y and z from floats 10, 11 and 12, so the 90 below is the z angle.
    // The quaternion index of this value stays unset, and the angles fill the quaternion slot
    // instead.
    map->m_EulerIndex[1] = 10;
    map->m_EulerOrder[1] = 0;
    out[12] = 90.0f;
    Copy(false);
    ExpectFloat4Near(float4(0.0f, 0.0f, 0.70710678f, 0.70710678f), values->m_QuaternionValues[1], 1e-4f);
    EXPECT_TRUE(mask->m_QuaternionValues[1]);
}

TEST_F(KestraneClipValues, IntsTruncateAndObjectReferencesPickTableEntries)
{
    // Each entry is 8 bytes wide with its id in the first four, which is why the copies below pass
    // a stride of 8. Entry 2 starts at byte 16.
    const int32_t table[] = {500, 0, 501, 0, 502, 0};
    map->m_ReferenceTable = reinterpret_cast<const uint8_t*>(table);
    map->m_ReferenceCount = 3;
    map->m_IntIndex[0] = 0;
    map->m_IntIndex[1] = 1;
    map->m_IntIndex[2] = 2;
    const struct
    {
        float value;
        bool reference;
        int32_t expected;
    } cases[] = {{2.9f, false, 2},  {-2.9f, false, -2}, {3e9f, false, 2147483647}, {NAN, false, 0},  {2.9f, true, 502},
                 {0.0f, true, 500}, {7.0f, true, 0},    {3.0f, true, 0},           {-1.0f, true, 0}, {NAN, true, 0}};
    for (const auto& c : cases)
    {
        out[1] = c.value;
        map->m_IntIsReference[1] = c.reference ? 1 : 0;
        Copy(false, nullptr, 8);
        EXPECT_EQ(c.expected, values->m_IntValues[1]) << c.value << (c.reference ? " as a reference" : "");
        EXPECT_TRUE(mask->m_IntValues[1]);
    }
}

TEST_F(KestraneClipValues, ValuesWithoutCurvesTakeTheDefaultsAndTheDefaultFlag)
{
    map->m_FloatIndex[0] = 3;
    out[3] = 1.5f;
    // The second pass starts with the mask left by the first, so each copy must set the marks of
    // values without a curve afresh.
    for (bool flag : {false, true})
    {
        Copy(flag);
        ExpectFloat3Near(float3(7.0f, 8.0f, 9.0f), values->m_PositionValues[0], 0.0f);
        EXPECT_EQ(flag, mask->m_PositionValues[0]);
        EXPECT_EQ(flag, mask->m_QuaternionValues[0]);
        EXPECT_EQ(flag, mask->m_ScaleValues[0]);
        EXPECT_EQ(1.5f, values->m_FloatValues[0]);
        // A value with a curve is marked whatever the flag is.
        EXPECT_TRUE(mask->m_FloatValues[0]);
        EXPECT_EQ(-4.0f, values->m_FloatValues[1]);
        EXPECT_EQ(flag, mask->m_FloatValues[1]);
        EXPECT_EQ(11, values->m_IntValues[2]);
        EXPECT_EQ(flag, mask->m_IntValues[2]);
    }
}

TEST_F(KestraneClipValues, AFalseSourceMaskEntryKeepsTheValueAndItsMark)
{
    map->m_PositionIndex[0] = 0;
    map->m_FloatIndex[1] = 5;
    out[0] = 1.0f;
    out[5] = 6.0f;
    ValueArrayMask* source = CreateValueArrayMask(description, allocator);
    ValueArrayMaskFill(source, true);
    source->m_PositionValues[0] = false;
    source->m_FloatValues[1] = false;
    // Preset values that neither the buffer nor the defaults hold, so a kept value is recognised.
    // The float's mark is set to true and the position's stays false, which shows that a masked
    // value keeps its mark either way.
    values->m_PositionValues[0] = float3(-1.0f, -1.0f, -1.0f);
    values->m_FloatValues[1] = -9.0f;
    mask->m_FloatValues[1] = true;
    Copy(false, source);
    EXPECT_EQ(-1.0f, values->m_PositionValues[0].x);
    EXPECT_FALSE(mask->m_PositionValues[0]);
    EXPECT_EQ(-9.0f, values->m_FloatValues[1]);
    EXPECT_TRUE(mask->m_FloatValues[1]);
    // There is no curve for this int, so 11 is its default, copied although the source mask was
    // applied to the other values.
    EXPECT_EQ(11, values->m_IntValues[2]) << "ints ignore the source mask";

    CopyClipFloatValues(*defaults, buffer, *map, *values, *mask, false, nullptr);
    EXPECT_EQ(6.0f, values->m_FloatValues[1]);
    EXPECT_EQ(-1.0f, values->m_PositionValues[0].x) << "the float copy moves floats only";

    // The three numbers choose which position, quaternion and scale to copy, and -1 leaves a kind
    // out. Position 0 now gets its curve values, because this copy takes no source mask.
    CopyClipRootValues(0, -1, -1, *defaults, buffer, *map, *values, *mask, false);
    EXPECT_EQ(1.0f, values->m_PositionValues[0].x);
    EXPECT_TRUE(mask->m_PositionValues[0]);
}

// A constant of 12 curves with deltas (start i, stop 10 + i) and, optionally, reference values 100 + i.
ClipMuscleConstant* DeltaConstant(RuntimeBaseAllocator& allocator, bool referencePose)
{
    ClipMuscleConstant* constant = CreateRecord<ClipMuscleConstant>(allocator, 16);
    constant->m_ValueArrayDeltaCount = 12;
    constant->m_ValueArrayDelta = AllocateArray<ValueDelta>(allocator, 12);
    for (uint32_t i = 0; i < 12; ++i)
        constant->m_ValueArrayDelta[i] = ValueDelta{(float)i, 10.0f + i};
    // Without a reference pose its count and pointer keep their initial state, and the functions
    // under test then use the start values as the reference.
    if (referencePose)
    {
        constant->m_ValueArrayReferencePoseCount = 12;
        constant->m_ValueArrayReferencePose = AllocateArray<float>(allocator, 12);
        for (uint32_t i = 0; i < 12; ++i)
            constant->m_ValueArrayReferencePose[i] = 100.0f + i;
    }
    return constant;
}

// A map index selects the delta entry of the same number. Position 0 therefore reads entries 0 to
// 2, with starts 0, 1, 2 and stops 10, 11, 12, and float 1 reads entry 7, giving 7, 17 and, with a
// reference pose, 107.
TEST_F(KestraneClipValues, DeltasGiveStartStopAndReferenceValues)
{
    map->m_PositionIndex[0] = 0;
    map->m_QuaternionIndex[0] = 3;
    map->m_FloatIndex[1] = 7;
    for (bool referencePose : {true, false})
    {
        ClipMuscleConstant* constant = DeltaConstant(allocator, referencePose);
        ValueArray* start = CreateValueArray(description, allocator);
        ValueArray* stop = CreateValueArray(description, allocator);
        ValueArray* reference = CreateValueArray(description, allocator);
        CopyClipDeltaValues(*constant, *map, nullptr, *start, *stop, *reference);
        ExpectFloat3Near(float3(0.0f, 1.0f, 2.0f), start->m_PositionValues[0], 0.0f);
        ExpectFloat3Near(float3(10.0f, 11.0f, 12.0f), stop->m_PositionValues[0], 0.0f);
        ExpectFloat3Near(referencePose ? float3(100.0f, 101.0f, 102.0f) : float3(0.0f, 1.0f, 2.0f),
                         reference->m_PositionValues[0], 0.0f);
        // Delta quaternions are copied without normalising, unlike sampled ones: entries 3 to 6
        // arrive unchanged although their length is not 1.
        ExpectFloat4Near(float4(3.0f, 4.0f, 5.0f, 6.0f), start->m_QuaternionValues[0], 0.0f, "as stored");
        // Values without a curve keep what CreateValueArray gave them, here the identity and a
        // scale of one. The delta copy takes no defaults.
        ExpectFloat4Near(kIdentity, start->m_QuaternionValues[1], 0.0f, "no curve: untouched");
        ExpectFloat3Near(float3(1.0f, 1.0f, 1.0f), start->m_ScaleValues[0], 0.0f);
        EXPECT_EQ(7.0f, start->m_FloatValues[1]);
        EXPECT_EQ(17.0f, stop->m_FloatValues[1]);
        EXPECT_EQ(referencePose ? 107.0f : 7.0f, reference->m_FloatValues[1]);

        ValueArray* floatStart = CreateValueArray(description, allocator);
        ValueArray* floatStop = CreateValueArray(description, allocator);
        ValueArray* floatReference = CreateValueArray(description, allocator);
        CopyClipDeltaFloatValues(*constant, *map, nullptr, *floatStart, *floatStop, *floatReference);
        EXPECT_EQ(17.0f, floatStop->m_FloatValues[1]);
        EXPECT_EQ(referencePose ? 107.0f : 7.0f, floatReference->m_FloatValues[1]);
        EXPECT_EQ(0.0f, floatStart->m_PositionValues[0].x) << "floats only";
    }
}

TEST_F(KestraneClipValues, EulerDeltasAndAFalseSourceMaskEntry)
{
    // Index 9 uses entries 9, 10 and 11, the last three of the twelve. The start angles are then
    // (9, 10, 11) and the stop angles (19, 20, 21), both converted with row 2.
    map->m_EulerIndex[0] = 9;
    map->m_EulerOrder[0] = 2;
    map->m_PositionIndex[0] = 0;
    ClipMuscleConstant* constant = DeltaConstant(allocator, false);
    ValueArrayMask* source = CreateValueArrayMask(description, allocator);
    ValueArrayMaskFill(source, true);
    source->m_PositionValues[0] = false;
    ValueArray* start = CreateValueArray(description, allocator);
    ValueArray* stop = CreateValueArray(description, allocator);
    ValueArray* reference = CreateValueArray(description, allocator);
    CopyClipDeltaValues(*constant, *map, source, *start, *stop, *reference);
    ExpectFloat4Near(EulerDegreesToQuaternion(float3(9.0f, 10.0f, 11.0f), 2), start->m_QuaternionValues[0], 0.0f);
    ExpectFloat4Near(EulerDegreesToQuaternion(float3(19.0f, 20.0f, 21.0f), 2), stop->m_QuaternionValues[0], 0.0f);
    ExpectFloat4Near(start->m_QuaternionValues[0], reference->m_QuaternionValues[0], 0.0f);
    // The y component is the telling one. Entry 1 starts at 1, so a copy that ignored the mask
    // would leave 1 here, while x would be 0 in both cases.
    EXPECT_EQ(0.0f, start->m_PositionValues[0].y) << "masked out";
}

// The first buffer supplies the previous transform and the second the current one, while start and
// stop come from the deltas. The same root record is reused for all three calls, so each call has
// to reset what the one before left in it.
TEST_F(KestraneClipValues, RootTransformsAtTheSampledTimesAndTheEnds)
{
    ClipMuscleConstant* constant = DeltaConstant(allocator, false);
    std::vector<float> second(32, 0.0f);
    ClipOutputBuffer later{second.data()};

    // No position curve, a quaternion curve at 4.
    map->m_QuaternionIndex[0] = 4;
    out[7] = 1.0f;
    second[4] = 1.0f;
    ClipRootXforms root;
    // With no position curve this translation must be cleared to zero and not kept.
    root.previous.t = float3(5.0f, 5.0f, 5.0f);
    GetClipRootXforms(0, 0, *constant, buffer, later, *map, root);
    EXPECT_FALSE(root.hasPosition);
    EXPECT_TRUE(root.hasRotation);
    for (const xform* x : {&root.previous, &root.current, &root.start, &root.stop})
    {
        ExpectFloat3Near(float3(0.0f, 0.0f, 0.0f), x->t, 0.0f);
        ExpectFloat3Near(float3(1.0f, 1.0f, 1.0f), x->s, 0.0f);
    }
    ExpectFloat4Near(kIdentity, root.previous.q, 1e-6f);
    ExpectFloat4Near(float4(1.0f, 0.0f, 0.0f, 0.0f), root.current.q, 1e-6f);
    // Entries 4 to 7 as stored, again without normalising.
    ExpectFloat4Near(float4(4.0f, 5.0f, 6.0f, 7.0f), root.start.q, 0.0f);
    ExpectFloat4Near(float4(14.0f, 15.0f, 16.0f, 17.0f), root.stop.q, 0.0f);

    // Euler curves only: every rotation from the conversion with the map's row.
    map->m_QuaternionIndex[0] = -1;
    map->m_EulerIndex[0] = 0;
    map->m_EulerOrder[0] = 3;
    map->m_PositionIndex[0] = 6;
    out[0] = second[0] = 0.0f;
    out[1] = second[1] = 90.0f;
    out[2] = second[2] = 0.0f;
    // Only entries 0 to 2 change, giving (0, 90, 0) at both ends to match the sampled angles, so
    // all four rotations must agree. Entries 6 to 8 keep their values for the position checked
    // below.
    for (uint32_t i = 0; i < 3; ++i)
        constant->m_ValueArrayDelta[i] = ValueDelta{i == 1 ? 90.0f : 0.0f, i == 1 ? 90.0f : 0.0f};
    out[6] = 2.0f;
    GetClipRootXforms(0, 0, *constant, buffer, later, *map, root);
    EXPECT_TRUE(root.hasPosition);
    const float4 expected = EulerDegreesToQuaternion(float3(0.0f, 90.0f, 0.0f), 3);
    ExpectFloat4Near(float4(0.0f, 0.70710678f, 0.0f, 0.70710678f), expected, 1e-4f);
    for (const xform* x : {&root.previous, &root.current, &root.start, &root.stop})
        ExpectFloat4Near(expected, x->q, 1e-6f);
    EXPECT_EQ(2.0f, root.previous.t.x);
    // Float 6 was set to 2 in the first buffer but is still 0 in the second, which separates the
    // previous position from the current one.
    EXPECT_EQ(0.0f, root.current.t.x);
    ExpectFloat3Near(float3(6.0f, 7.0f, 8.0f), root.start.t, 0.0f);
    ExpectFloat3Near(float3(16.0f, 17.0f, 18.0f), root.stop.t, 0.0f);

    // Neither index: nothing to read.
    GetClipRootXforms(-1, -1, *constant, buffer, later, *map, root);
    EXPECT_FALSE(root.hasPosition || root.hasRotation);
    ExpectFloat4Near(kIdentity, root.stop.q, 0.0f);
}

TEST_F(KestraneClipValues, RootDeltasTakeTheStartAsReferenceWithoutAReferencePose)
{
    map->m_PositionIndex[0] = 0;
    map->m_QuaternionIndex[0] = 3;
    map->m_ScaleIndex[0] = 9;
    for (bool referencePose : {false, true})
    {
        ClipMuscleConstant* constant = DeltaConstant(allocator, referencePose);
        xform start, stop, reference;
        GetClipRootDeltaXforms(0, 0, 0, *constant, *map, nullptr, start, stop, reference);
        ExpectFloat3Near(float3(0.0f, 1.0f, 2.0f), start.t, 0.0f);
        ExpectFloat3Near(float3(10.0f, 11.0f, 12.0f), stop.t, 0.0f);
        ExpectFloat4Near(float4(3.0f, 4.0f, 5.0f, 6.0f), start.q, 0.0f);
        ExpectFloat3Near(float3(9.0f, 10.0f, 11.0f), start.s, 0.0f);
        if (referencePose)
            ExpectFloat3Near(float3(100.0f, 101.0f, 102.0f), reference.t, 0.0f);
        else
            kestranetest::ExpectXformNear(start, reference, 0.0f);
    }
    // The new mask is not filled, so it excludes both the position and the rotation. Start and
    // reference then come back as the identity, although the map has curves for them.
    ValueArrayMask* source = CreateValueArrayMask(description, allocator);
    xform start, stop, reference;
    GetClipRootDeltaXforms(0, 0, -1, *DeltaConstant(allocator, false), *map, source, start, stop, reference);
    kestranetest::ExpectXformNear(xform(), start, 0.0f, "masked out: the identity");
    kestranetest::ExpectXformNear(xform(), reference, 0.0f);
}

// A binding gives the position, quaternion and scale value for a node, with -1 for none. Node 1
// takes its position and rotation from the values and its scale from the default pose. Nodes 0 and
// 2 have bindings too but stay at the identity, node 0 as the root and node 2 through its entry in
// skip.
TEST_F(KestraneClipValues, ValuesDriveTheSkeletonPoseExceptSkippedNodesAndTheRoot)
{
    Skeleton* skeleton = kestranetest::MakeSkeleton({-1, 0, 1}, 0, allocator);
    SkeletonPose* defaultPose = kestranetest::MakePose(3, allocator);
    SkeletonPose* pose = CreateSkeletonPose(3u, allocator);
    values->m_PositionValues[0] = float3(4.0f, 4.0f, 4.0f);
    values->m_QuaternionValues[1] = float4(0.0f, 1.0f, 0.0f, 0.0f);
    const SkeletonNodeBinding bindings[3] = {{0, 0, 0}, {0, 1, -1}, {0, -1, -1}};
    const int32_t skip[3] = {-1, -1, 2};
    ApplyValuesToSkeletonPose(*skeleton, *defaultPose, *values, bindings, *pose, skip, 1);
    kestranetest::ExpectXformNear(xform(), pose->m_X[0], 0.0f, "the root keeps its pose");
    ExpectFloat3Near(float3(4.0f, 4.0f, 4.0f), pose->m_X[1].t, 0.0f);
    ExpectFloat4Near(float4(0.0f, 1.0f, 0.0f, 0.0f), pose->m_X[1].q, 0.0f);
    ExpectFloat3Near(defaultPose->m_X[1].s, pose->m_X[1].s, 0.0f);
    kestranetest::ExpectXformNear(xform(), pose->m_X[2], 0.0f, "skipped");

    ValueArray* stored = CreateValueArray(description, allocator);
    StorePoseToValues(*skeleton, *defaultPose, bindings, *stored);
    // All three nodes bind position 0, so storing in node order leaves the translation of node 2.
    // Storing includes the root as well: the scale checked below is that of node 0.
    ExpectFloat3Near(defaultPose->m_X[2].t, stored->m_PositionValues[0], 0.0f, "the last node bound wins");
    ExpectFloat4Near(defaultPose->m_X[1].q, stored->m_QuaternionValues[1], 0.0f);
    ExpectFloat3Near(defaultPose->m_X[0].s, stored->m_ScaleValues[0], 0.0f);
}

TEST_F(KestraneClipValues, TheRootMotionBoneIsReexpressedUnderTheNewRootOnlyForAGenericBone)
{
    // Avatar and root-motion skeletons of two nodes: root and bone.
    for (int32_t boneIndex : {1, 0})
    {
        Skeleton* avatarSkeleton = kestranetest::MakeSkeleton({-1, 0}, 0, allocator);
        Skeleton* rootMotion = kestranetest::MakeSkeleton({-1, 0}, 0, allocator);
        SkeletonPose* avatarPose = CreateSkeletonPose(2u, allocator);
        SkeletonPose* defaultPose = CreateSkeletonPose(2u, allocator);
        AvatarConstant* avatar =
            CreateAvatarConstant(avatarSkeleton, avatarPose, defaultPose, nullptr, rootMotion, 1, xform(), allocator);
        ASSERT_EQ(2u, avatar->m_RootMotionSkeletonIndexCount);
        avatar->m_RootMotionBoneIndex = boneIndex;
        const SkeletonNodeBinding bindings[2] = {{-1, -1, -1}, {0, 1, -1}};
        // The call changes the values in place, so they are set again for each bone index;
        // otherwise the second pass would start from the 2 left by the first.
        values->m_PositionValues[0] = float3(3.0f, 0.0f, 0.0f);
        values->m_QuaternionValues[1] = kIdentity;
        xform X;
        X.t = float3(1.0f, 0.0f, 0.0f);
        SkeletonPose* local = CreateSkeletonPose(2u, allocator);
        SkeletonPose* global = CreateSkeletonPose(2u, allocator);
        RebaseRootMotionBone(*avatar, bindings, X, *values, *local, *global);
        // The bone lies at x = 3 and the new root at x = 1, so relative to that root the bone is
        // at 2. With bone index 0 the bone is the root itself and the value stays 3.
        EXPECT_NEAR(boneIndex == 1 ? 2.0f : 3.0f, values->m_PositionValues[0].x, 1e-5f) << boneIndex;
        kestranetest::ExpectXformNear(xform(), local->m_X[0], 0.0f, "the root's work transform is restored");
    }
}
} // namespace clipvaluestest
} // namespace
