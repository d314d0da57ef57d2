/*
 * Holds the blend operations on value arrays to hand-worked results: weighted accumulation and its
 * finish, override and additive layers, subtraction, and adding a difference. The fixture builds
 * one description of values, and the arrays, masks and weights of a test are created from it and
 * freed in TearDown. All tests but the last hand a generic body to ForBothPaths, which runs it
 * once for the SIMD and once for the scalar path; the last feeds the same random input to both and
 * compares their outputs. An accumulation runs in a fixed order: an unset written mask, the
 * weighted accumulate calls, then the finish that completes and normalises the sums.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::ExpectFloat3Near;
using kestranetest::ExpectFloat4Near;

// Every array a blend needs over one description: two positions, quaternions and scales, two floats, one int.
class KestraneBlend : public ::testing::Test
{
protected:
    memory::HeapAllocator heap{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    // Owning lists: Values() and Mask() append to them and TearDown destroys the entries. They
    // hold pointers, so the arrays already handed to a test stay put when a list grows.
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> masks;
    // Made once per test, unlike the value arrays and masks, so the second run of a ForBothPaths
    // body gets the same weight array as the first.
    ValueArrayWeight* weights = nullptr;

    void SetUp() override
    {
        constant = kestranetest::DescribeValues({kPositionType, kPositionType, kQuaternionType, kQuaternionType,
                                                 kScaleType, kScaleType, kFloatType, kFloatType, kInt32Type},
                                                heap);
        weights = CreateValueArrayWeight(constant, heap);
    }
    void TearDown() override
    {
        for (ValueArray* values : arrays)
            DestroyValueArray(values, heap);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, heap);
        // What was created from the constant goes first and the constant last, the reverse of
        // SetUp.
        DestroyValueArrayWeight(weights, heap);
        DestroyValueArrayConstant(constant, heap);
    }
    ValueArray* Values()
    {
        arrays.push_back(CreateValueArray(constant, heap));
        return arrays.back();
    }
    ValueArrayMask* Mask(bool value)
    {
        masks.push_back(CreateValueArrayMask(constant, heap));
        // The fill gives the mask a known state: true for a mask that selects what to blend, false
        // for a written mask before the first operation.
        ValueArrayMaskFill(masks.back(), value);
        return masks.back();
    }
    // The same first element of every kind.
    static void Set(ValueArray* values, float3 position, float4 rotation, float3 scale, float number, int32_t integer)
    {
        // Element 1 of the two-element kinds keeps what creation put there, so a test can tell
        // whether an operation strayed beyond the element it was given.
        values->m_PositionValues[0] = position;
        values->m_QuaternionValues[0] = rotation;
        values->m_ScaleValues[0] = scale;
        values->m_FloatValues[0] = number;
        values->m_IntValues[0] = integer;
    }
    // Both blend paths, each on fresh arrays.
    template <class Body> void ForBothPaths(Body body)
    {
        // The null pointer carries a type and nothing else. A generic lambda cannot be given a
        // template argument directly in this call, so the body recovers the path with
        // remove_pointer_t<decltype(path)> and does not dereference the pointer. The name marks
        // which path a failed expectation came from.
        body(static_cast<SimdBlend*>(nullptr), "simd");
        body(static_cast<ScalarBlend*>(nullptr), "scalar");
    }
};

// Quaternions are written x, y, z, w, so the identity has its one in the last place.
const float4 kIdentity(0.0f, 0.0f, 0.0f, 1.0f);
// Sine and cosine of 45 degrees; (0, kHalfRoot, 0, kHalfRoot) is therefore a unit quaternion
// turning 90 degrees about y.
const float kHalfRoot = 0.70710678f;

TEST_F(KestraneBlend, AccumulatingTwoWeightsAndFinishingFillsTheRestFromTheDefaults)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *a = Values(), *b = Values(), *defaults = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            // Takes element 1 of the positions and scales out of both accumulations, so the finish
            // meets elements that received no weight at all.
            all->m_PositionValues[1] = all->m_ScaleValues[1] = false;
            Set(a, float3(4, 0, 0), kIdentity, float3(2, 2, 2), 4.0f, 1);
            Set(b, float3(0, 8, 0), float4(0, kHalfRoot, 0, kHalfRoot), float3(4, 4, 4), 8.0f, 2);
            Set(defaults, float3(0, 0, 4), kIdentity, float3(1, 1, 1), 2.0f, 5);
            ValueArrayWeightClear(weights);
            // Sums are weighted but not divided: the position gets 0.25 * (4, 0, 0) + 0.5 * (0, 8,
            // 0) = (1, 4, 0), and the weight 0.25 + 0.5 = 0.75 is kept beside it for the finish.
            ValueArrayAccumulate<Path>(a, all, result, written, weights, 0.25f);
            ValueArrayAccumulate<Path>(b, all, result, written, weights, 0.5f);
            EXPECT_FLOAT_EQ(0.75f, weights->m_PositionValues[0]) << name;
            EXPECT_FLOAT_EQ(0.75f, weights->m_QuaternionValues[0]) << name;
            EXPECT_FLOAT_EQ(0.75f, weights->m_FloatValues[0]) << name;
            ExpectFloat3Near(float3(1, 4, 0), result->m_PositionValues[0], 1e-6f, name);

            // The finish gives the defaults the missing weight 1 - 0.75 = 0.25. The position gains
            // 0.25 * (0, 0, 4), the scale becomes 0.5 + 2 + 0.25 = 2.75 and the float 1 + 4 + 0.5
            // = 5.5.
            ValueArrayFinishAccumulation<Path>(defaults, written, weights, result);
            ExpectFloat3Near(float3(1, 4, 1), result->m_PositionValues[0], 1e-6f, name);
            ExpectFloat3Near(float3(2.75f, 2.75f, 2.75f), result->m_ScaleValues[0], 1e-6f, name);
            EXPECT_FLOAT_EQ(5.5f, result->m_FloatValues[0]) << name;
            // 0.25 identity + 0.5 b + 0.25 identity, normalised.
            const float y = 0.5f * kHalfRoot, w = 0.5f + 0.5f * kHalfRoot, length = std::sqrt(y * y + w * w);
            // Before normalising, the sum is about (0, 0.354, 0, 0.854) with length 0.924. The
            // result is about (0, 0.383, 0, 0.924), a 45 degree turn, halfway between the identity
            // and b.
            ExpectFloat4Near(float4(0, y / length, 0, w / length), result->m_QuaternionValues[0], 1e-6f, name);
            // The int of the larger weight, kept by the finish.
            EXPECT_EQ(2, result->m_IntValues[0]) << name;
            // The second element had no input: neither written nor finished.
            EXPECT_FALSE(written->m_PositionValues[1]) << name;
            ExpectFloat3Near(float3(1, 1, 1), result->m_ScaleValues[1], 0.0f, name);
        });
}

TEST_F(KestraneBlend, AccumulationSubtractsAQuaternionOfTheOtherHemisphereAndTakesTheFirstOfEqualIntWeights)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *a = Values(), *b = Values(), *c = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            Set(a, float3(), kIdentity, float3(), 0.0f, 10);
            // Unit length, as 0.36 + 0.64 = 1, but with a negative w, which puts it in the
            // opposite hemisphere from a. A quaternion and its negation are the same rotation, so
            // adding it unflipped would cancel part of the sum.
            Set(b, float3(), float4(0.0f, 0.0f, 0.6f, -0.8f), float3(), 0.0f, 20);
            Set(c, float3(), kIdentity, float3(), 0.0f, 30);
            ValueArrayAccumulate<Path>(a, all, result, written, weights, 0.5f);
            // The dot product is 0.5 * -0.8 = -0.4, so the sum becomes (0, 0, 0, 0.5) - 0.3 * (0,
            // 0, 0.6, -0.8) = (0, 0, -0.18, 0.74).
            ValueArrayAccumulate<Path>(b, all, result, written, weights, 0.3f);
            // (0, 0, 0, 0.5) . b < 0: b is subtracted.
            ExpectFloat4Near(float4(0, 0, -0.18f, 0.74f), result->m_QuaternionValues[0], 1e-6f, name);
            // For an int the weight is the largest seen, not a total: 0.5, 0.3 and 0.5 leave 0.5
            // rather than 1.3. The tie at 0.5 does not replace the value, so 10 stays and 30 is
            // dropped.
            ValueArrayAccumulate<Path>(c, all, result, written, weights, 0.5f);
            EXPECT_EQ(10, result->m_IntValues[0]) << name;
            EXPECT_FLOAT_EQ(0.5f, weights->m_IntValues[0]) << name;

            // The quaternion weight is 1.3, past one, so there is no remainder to take from
            // defaults and null is passed. What is left to check is the division of (0, 0, -0.18,
            // 1.24) by its length, about 1.253.
            ValueArrayFinishAccumulation<Path>(nullptr, written, weights, result);
            const float length = std::sqrt(0.18f * 0.18f + 1.24f * 1.24f);
            ExpectFloat4Near(float4(0, 0, -0.18f / length, 1.24f / length), result->m_QuaternionValues[0], 1e-5f, name);
        });
}

TEST_F(KestraneBlend, AZeroQuaternionFinishesAsTheIdentity)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *zero = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            // A zero quaternion has no direction, and dividing by its length would give NaN. The
            // expected identity is compared with zero tolerance.
            zero->m_QuaternionValues[0] = float4(0, 0, 0, 0);
            ValueArrayAccumulate<Path>(zero, all, result, written, weights, 1.0f);
            ValueArrayFinishAccumulation<Path>(nullptr, written, weights, result);
            ExpectFloat4Near(kIdentity, result->m_QuaternionValues[0], 0.0f, name);
        });
}

TEST_F(KestraneBlend, OverrideLayers)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *base = Values(), *source = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            Set(base, float3(1, 1, 1), kIdentity, float3(1, 1, 1), 1.0f, 7);
            // Length 2 on purpose of the check below: a normalising pass at full weight would turn
            // it into (0, 0, 0, 1) and be noticed.
            Set(source, float3(3, 5, 7), float4(0, 0, 0, 2), float3(2, 2, 2), 9.0f, 9);

            // Full weight: the source exactly, a quaternion not normalised again.
            ValueArrayBlendLayer<Path>(base, source, all, false, result, written, 1.0f);
            ExpectFloat3Near(float3(3, 5, 7), result->m_PositionValues[0], 0.0f, name);
            ExpectFloat4Near(float4(0, 0, 0, 2), result->m_QuaternionValues[0], 0.0f, name);
            EXPECT_EQ(9.0f, result->m_FloatValues[0]) << name;
            EXPECT_EQ(9, result->m_IntValues[0]) << name;
            EXPECT_TRUE(written->m_IntValues[0] && written->m_PositionValues[0]) << name;

            // Half weight over what was written: halfway for the vectors, the previous int, no longer written.
            Set(source, float3(5, 5, 5), float4(0, 0, 0, 4), float3(4, 4, 4), 3.0f, 11);
            // The previous layer is marked as written, so the blend starts from the result and not
            // from base: (3, 5, 7) halfway to (5, 5, 5) is (4, 5, 6), while base would have given
            // (3, 3, 3). The quaternion reaches (0, 0, 0, 3) and is normalised to the identity.
            ValueArrayBlendLayer<Path>(base, source, all, false, result, written, 0.5f);
            ExpectFloat3Near(float3(4, 5, 6), result->m_PositionValues[0], 1e-6f, name);
            EXPECT_FLOAT_EQ(6.0f, result->m_FloatValues[0]) << name;
            ExpectFloat4Near(kIdentity, result->m_QuaternionValues[0], 1e-6f, name);
            // An int cannot be mixed, so one side is taken. At exactly half the earlier 9 stays,
            // and its written flag drops because this layer did not supply it.
            EXPECT_EQ(9, result->m_IntValues[0]) << name;
            EXPECT_FALSE(written->m_IntValues[0]) << name;

            // Not written: the base is what lies below.
            ValueArrayMaskClear(written);
            // With the flags cleared the start is base again: 1 + 0.25 * (5 - 1) = 2 for the
            // position, and base's int 7 since a quarter is not enough for the source to win.
            ValueArrayBlendLayer<Path>(base, source, all, false, result, written, 0.25f);
            ExpectFloat3Near(float3(2, 2, 2), result->m_PositionValues[0], 1e-6f, name);
            EXPECT_EQ(7, result->m_IntValues[0]) << name;
            // Past half, the source's int 11 is taken and its flag is set again.
            ValueArrayBlendLayer<Path>(base, source, all, false, result, written, 0.75f);
            EXPECT_EQ(11, result->m_IntValues[0]) << name;
            EXPECT_TRUE(written->m_IntValues[0]) << name;
        });
}

TEST_F(KestraneBlend, AnAdditiveLayerMultipliesThePreviousRotationByTheScaledSource)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *base = Values(), *source = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            // Sine and cosine of 22.5 degrees, which make the base rotation a 45 degree turn about
            // z.
            const float s = 0.38268343f, c = 0.92387953f;
            Set(base, float3(1, 2, 3), float4(0, 0, s, c), float3(1, 1, 1), 1.0f, 0);
            Set(source, float3(2, 2, 2), float4(0, kHalfRoot, 0, kHalfRoot), float3(1, 1, 1), 4.0f, 0);
            // Nothing is written yet, so base is the starting point and the weighted source is
            // added to it: position (1, 2, 3) + 0.5 * 2, scale 1 + 0.5 * 1 = 1.5, float 1 + 0.5 *
            // 4 = 3. Scales add here too; they are not multiplied.
            ValueArrayBlendLayer<Path>(base, source, all, true, result, written, 0.5f);
            ExpectFloat3Near(float3(2, 3, 4), result->m_PositionValues[0], 1e-6f, name);
            ExpectFloat3Near(float3(1.5f, 1.5f, 1.5f), result->m_ScaleValues[0], 1e-6f, name);
            EXPECT_FLOAT_EQ(3.0f, result->m_FloatValues[0]) << name;
            // base * normalise(0, 0.5 * 0.7071, 0, 0.7071) = base * (0, 0.4472, 0, 0.8944), on the right.
            const float a = 0.4472136f, b = 0.8944272f;
            // The sign of x reveals the order: base on the left gives -s * a, whereas the source
            // on the left would give +s * a. The other three components are equal either way.
            ExpectFloat4Near(float4(-s * a, c * a, s * b, c * b), result->m_QuaternionValues[0], 1e-6f, name);
        });
}

TEST_F(KestraneBlend, SubtractingAPoseFromItselfLeavesZerosAndIdentities)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *pose = Values(), *result = Values();
            ValueArrayMask* all = Mask(true);
            Set(pose, float3(1, 2, 3), float4(0.5f, 0.5f, 0.5f, 0.5f), float3(2, 3, 4), 5.0f, 6);
            // Subtraction works in place: the result holds the value to subtract from and the
            // first argument what is taken away, so the pose has to be copied in beforehand.
            ValueArrayCopy(pose, result);
            ValueArraySubtract<Path>(pose, all, result);
            ExpectFloat3Near(float3(0, 0, 0), result->m_PositionValues[0], 0.0f, name);
            ExpectFloat4Near(kIdentity, result->m_QuaternionValues[0], 1e-6f, name);
            ExpectFloat3Near(float3(0, 0, 0), result->m_ScaleValues[0], 0.0f, name);
            EXPECT_EQ(0.0f, result->m_FloatValues[0]) << name;
            // Ints have no difference, so the subtraction leaves the copied 6 alone.
            EXPECT_EQ(6, result->m_IntValues[0]) << name;

            // Adding the difference of a pose over itself changes nothing; over another adds it times w.
            ValueArray *a = Values(), *b = Values();
            Set(a, float3(2, 0, 0), float4(0, 0, kHalfRoot, kHalfRoot), float3(3, 3, 3), 4.0f, 0);
            Set(b, float3(0, 0, 0), kIdentity, float3(1, 1, 1), 2.0f, 0);
            ValueArrayCopy(pose, result);
            // b minus b is zero with an identity rotation, so the result still equals the pose at
            // any weight.
            ValueArrayAddDifference<Path>(b, b, all, result, 0.5f);
            ExpectFloat3Near(pose->m_PositionValues[0], result->m_PositionValues[0], 0.0f, name);
            ExpectFloat4Near(pose->m_QuaternionValues[0], result->m_QuaternionValues[0], 1e-6f, name);
            // Half of a minus b is added: position (1, 2, 3) + 0.5 * (2, 0, 0), scale 2 + 0.5 * (3
            // - 1) = 3 for x, float 5 + 0.5 * (4 - 2) = 6.
            ValueArrayAddDifference<Path>(a, b, all, result, 0.5f);
            ExpectFloat3Near(float3(2, 2, 3), result->m_PositionValues[0], 1e-6f, name);
            ExpectFloat3Near(float3(3, 4, 5), result->m_ScaleValues[0], 1e-6f, name);
            EXPECT_FLOAT_EQ(6.0f, result->m_FloatValues[0]) << name;
        });
}

TEST_F(KestraneBlend, TheFloatAndSlotFormsTouchOnlyTheirElements)
{
    ForBothPaths(
        [&](auto path, const char* name)
        {
            using Path = std::remove_pointer_t<decltype(path)>;
            ValueArray *source = Values(), *result = Values();
            ValueArrayMask *all = Mask(true), *written = Mask(false);
            Set(source, float3(2, 2, 2), float4(0, 0, 1, 0), float3(3, 3, 3), 4.0f, 5);
            source->m_PositionValues[1] = float3(9, 9, 9);
            ValueArrayAccumulateFloats<Path>(source, all, result, written, weights, 0.5f);
            EXPECT_EQ(2.0f, result->m_FloatValues[0]) << name;
            EXPECT_FALSE(written->m_PositionValues[0] || written->m_IntValues[0]) << name;

            // The three leading numbers are the position, quaternion and scale slots, and -1
            // leaves a kind out. Position 1 gets 0.5 * 9 = 4.5 and scale 0 gets 0.5 * 3 = 1.5;
            // position 0 and the quaternion must stay untouched.
            ValueArrayAccumulateAt<Path>(1, -1, 0, source, all, result, written, weights, 0.5f);
            ExpectFloat3Near(float3(4.5f, 4.5f, 4.5f), result->m_PositionValues[1], 0.0f, name);
            ExpectFloat3Near(float3(1.5f, 1.5f, 1.5f), result->m_ScaleValues[0], 0.0f, name);
            ExpectFloat3Near(float3(0, 0, 0), result->m_PositionValues[0], 0.0f, name);
            EXPECT_FALSE(written->m_QuaternionValues[0]) << name;
            // Without defaults a weight of 0.5 is neither filled up nor divided out: the position
            // stays 4.5 and does not return to 9.
            ValueArrayFinishAccumulationAt<Path>(1, -1, 0, nullptr, written, weights, result);
            ExpectFloat3Near(float3(4.5f, 4.5f, 4.5f), result->m_PositionValues[1], 0.0f, name);

            // The root transform against an xform.
            xform root = kestranetest::MakeXform(float3(1, 1, 1), float4(0, 0, 1, 0), float3(1, 1, 1));
            ValueArrayCopy(source, result);
            // Position 2 - 1 = 1, and equal rotations cancel to the identity. The scale slot is
            // -1, so the copied 3 remains.
            ValueArraySubtractAt<Path>(0, 0, -1, root, all, result);
            ExpectFloat3Near(float3(1, 1, 1), result->m_PositionValues[0], 0.0f, name);
            ExpectFloat4Near(kIdentity, result->m_QuaternionValues[0], 1e-6f, name);
            ExpectFloat3Near(float3(3, 3, 3), result->m_ScaleValues[0], 0.0f, name);
            // Adds root minus a default xform at full weight: the position goes from 1 to 2, and
            // the scale stays 3 because both xforms have unit scale.
            ValueArrayAddDifferenceAt<Path>(0, -1, 0, root, xform(), all, result, 1.0f);
            ExpectFloat3Near(float3(2, 2, 2), result->m_PositionValues[0], 0.0f, name);
            ExpectFloat3Near(float3(3, 3, 3), result->m_ScaleValues[0], 0.0f, name);

            ValueArrayBlendLayerFloats<Path>(nullptr, source, all, false, result, written, 1.0f);
            EXPECT_EQ(4.0f, result->m_FloatValues[0]) << name;
            // Position 0 is not marked as written and there is no base, so the additive layer
            // builds on what the result holds: 2 + 1 * 2 = 4.
            ValueArrayBlendLayerAt<Path>(0, -1, -1, nullptr, source, all, true, result, written, 1.0f);
            ExpectFloat3Near(float3(4, 4, 4), result->m_PositionValues[0], 0.0f, name);
            ValueArraySubtractFloats<Path>(source, all, result);
            EXPECT_EQ(0.0f, result->m_FloatValues[0]) << name;
            // The result is both the operand subtracted and the destination. It holds 0 at this
            // point, so the outcome is 0 + (4 - 0) = 4.
            ValueArrayAddDifferenceFloats<Path>(source, result, all, result, 1.0f);
            EXPECT_EQ(4.0f, result->m_FloatValues[0]) << name;
            ValueArrayFinishAccumulationFloats<Path>(nullptr, written, weights, result);
            EXPECT_EQ(4.0f, result->m_FloatValues[0]) << name;
        });
}

// The SSE path and the plain-float path agree within float rounding on arbitrary values and masks.
TEST_F(KestraneBlend, TheSimdAndScalarPathsAgreeOnEveryFamily)
{
    // The fixed seed repeats the generator's sequence from run to run. The order in which the
    // arguments below draw from it is unspecified in C++, but this cannot cause a mismatch, since
    // both paths read the same arrays.
    std::mt19937 random(218);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    auto randomize = [&](ValueArray* values)
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            values->m_PositionValues[i] = float3(value(random), value(random), value(random));
            // Not of unit length, so the two paths have to agree in how they normalise as well as
            // in how they blend.
            values->m_QuaternionValues[i] = float4(value(random), value(random), value(random), value(random));
            values->m_ScaleValues[i] = float3(value(random), value(random), value(random));
            values->m_FloatValues[i] = value(random);
        }
        values->m_IntValues[0] = (int32_t)(value(random) * 10);
    };
    for (int round = 0; round < 50; ++round)
    {
        ValueArray *a = Values(), *b = Values(), *defaults = Values();
        randomize(a);
        randomize(b);
        randomize(defaults);
        // Starts all false, and the loop does not touch the int entries, so ints remain masked out
        // while floats take part in each round.
        ValueArrayMask* mask = Mask(false);
        for (uint32_t i = 0; i < 2; ++i)
        {
            mask->m_PositionValues[i] = random() % 2 != 0;
            mask->m_QuaternionValues[i] = random() % 2 != 0;
            mask->m_ScaleValues[i] = random() % 2 != 0;
            mask->m_FloatValues[i] = true;
        }
        // w1 runs from 0 to 2 and w2 from 0 to 1, so the accumulated weight falls short of one in
        // some rounds and exceeds it in others.
        const float w1 = value(random) * 0.5f + 1.0f, w2 = value(random) * 0.25f + 0.5f;
        // The raw quaternion of a is not a unit one, so it is normalised before it serves as a
        // rotation in the xform.
        const xform root = kestranetest::MakeXform(
            a->m_PositionValues[0], math::scalar::QuatNormalizeSafe(a->m_QuaternionValues[0]), a->m_ScaleValues[0]);
        ValueArray* results[2];
        ValueArrayMask* writtens[2];
        for (int p = 0; p < 2; ++p)
        {
            ValueArray* result = Values();
            ValueArrayMask* written = Mask(false);
            // Both paths share this weight array; without the clear the scalar run could start
            // from the weights of the SIMD run.
            ValueArrayWeightClear(weights);
            if (p == 0)
            {
                // Each step works on the result of the one before, so a disagreement is carried to
                // the end. Both branches must keep the same calls, arguments and order, or the
                // comparison means nothing. The round's parity switches between an additive and an
                // override layer.
                ValueArrayAccumulate<SimdBlend>(a, mask, result, written, weights, w1);
                ValueArrayAccumulate<SimdBlend>(b, mask, result, written, weights, w2);
                ValueArrayFinishAccumulation<SimdBlend>(defaults, written, weights, result);
                ValueArrayBlendLayer<SimdBlend>(defaults, a, mask, round % 2 == 0, result, written, w2);
                ValueArraySubtract<SimdBlend>(b, mask, result);
                ValueArrayAddDifference<SimdBlend>(a, b, mask, result, w2);
                ValueArraySubtractAt<SimdBlend>(1, 1, 1, root, mask, result);
            }
            else
            {
                ValueArrayAccumulate<ScalarBlend>(a, mask, result, written, weights, w1);
                ValueArrayAccumulate<ScalarBlend>(b, mask, result, written, weights, w2);
                ValueArrayFinishAccumulation<ScalarBlend>(defaults, written, weights, result);
                ValueArrayBlendLayer<ScalarBlend>(defaults, a, mask, round % 2 == 0, result, written, w2);
                ValueArraySubtract<ScalarBlend>(b, mask, result);
                ValueArrayAddDifference<ScalarBlend>(a, b, mask, result, w2);
                ValueArraySubtractAt<ScalarBlend>(1, 1, 1, root, mask, result);
            }
            results[p] = result;
            writtens[p] = written;
        }
        for (uint32_t i = 0; i < 2; ++i)
        {
            // The tolerance is wider than the 1e-6 used above, since rounding adds up over seven
            // chained operations.
            ExpectFloat3Near(results[0]->m_PositionValues[i], results[1]->m_PositionValues[i], 1e-4f, "position");
            ExpectFloat4Near(results[0]->m_QuaternionValues[i], results[1]->m_QuaternionValues[i], 1e-4f, "rotation");
            ExpectFloat3Near(results[0]->m_ScaleValues[i], results[1]->m_ScaleValues[i], 1e-4f, "scale");
            EXPECT_NEAR(results[0]->m_FloatValues[i], results[1]->m_FloatValues[i], 1e-4f);
            EXPECT_EQ(writtens[0]->m_QuaternionValues[i], writtens[1]->m_QuaternionValues[i]);
        }
        EXPECT_EQ(results[0]->m_IntValues[0], results[1]->m_IntValues[0]);
    }
}
} // namespace
