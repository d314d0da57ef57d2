// Bit-packed vectors (floats, integers, quaternions), the quantised bone weights of compressed meshes and
// compressed rotation curves.

#include "Modules/Animation/QuaternionCurve.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace meshtest;

// Unpacks a vector as single floats, four bytes apart, into an array sized by its item count. The
// check inside is an EXPECT because gtest's ASSERT macros only work in functions that return void.
std::vector<float> UnpackAll(const PackedBitVector& vector)
{
    std::vector<float> out(vector.GetItemCount());
    EXPECT_TRUE(vector.UnpackFloats(out.data(), 1, 4));
    return out;
}

class CompressedWeightsTest : public MeshTest
{
};

// Builds a key with weighted mode 3 and weights of 0.5 on purpose. A compressed curve gives back
// mode 0 and weights of 1/3, so these inputs show that the originals are not kept.
KeyframeQuat Key(float time, const Quaternionf& value, const Quaternionf& in, const Quaternionf& out)
{
    KeyframeQuat key;
    key.time = time;
    key.value = value;
    key.inSlope = in;
    key.outSlope = out;
    key.weightedMode = 3;
    key.inWeight = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    key.outWeight = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    return key;
}
} // namespace

TEST(PackedBitVector, FloatsQuantiseOverTheirRangeAndUnpackInDoublePrecision)
{
    const float values[3] = {0.0f, 0.5f, 1.0f};
    PackedBitVector vector;
    // One float per item, four bytes apart, three items, two bits each, with no adjustment of the
    // bit size.
    vector.PackFloats(values, 1, 4, 3, 2, false);
    EXPECT_EQ(2, vector.GetBitSize());
    EXPECT_FLOAT_EQ(1.0f, vector.GetRange());
    EXPECT_FLOAT_EQ(0.0f, vector.GetStart());
    ASSERT_EQ(1u, vector.GetData().size());
    // 0, 2 (1.5 + 0.5 truncates to 2) and 3, two bits each.
    EXPECT_EQ(0 | (2 << 2) | (3 << 4), vector.GetData()[0]);
    const std::vector<float> out = UnpackAll(vector);
    EXPECT_EQ(0.0f, out[0]);
    // Two bits give three steps, so 0.5 comes back as 2/3. The comparison is exact, which holds
    // the unpacking to double precision before the final rounding to float.
    EXPECT_EQ(0.6666667f, out[1]);
    EXPECT_EQ(1.0f, out[2]);

    // Equal values need no bits; every one unpacks as the start.
    const float same[4] = {2.5f, 2.5f, 2.5f, 2.5f};
    // Two items of two floats each. Twelve bits are asked for, but a range of zero brings the bit
    // size down to none.
    vector.PackFloats(same, 2, 8, 2, 12, false);
    EXPECT_EQ(0, vector.GetBitSize());
    // Without any data the item count must still be kept, because UnpackAll sizes its result from
    // it.
    EXPECT_TRUE(vector.GetData().empty());
    EXPECT_EQ((std::vector<float>{2.5f, 2.5f, 2.5f, 2.5f}), UnpackAll(vector));
}

TEST(PackedBitVector, TheBitSizeGrowsWithTheRangeWhenAdjusted)
{
    struct Case
    {
        float top;
        int bits;
    };
    // The 16 bits asked for are meant for a range of 1. A range of 4 takes two more to keep the
    // step size, a range of 0.5 gives none back, and 1000 would take about ten more but stops at
    // 24.
    const Case cases[] = {{4.0f, 18}, {0.5f, 16}, {1.0f, 16}, {1000.0f, 24}};
    for (const Case& c : cases)
    {
        const float values[2] = {0.0f, c.top};
        PackedBitVector vector;
        // This is one item of two floats, so the range spans every float and not just the first of
        // each item.
        vector.PackFloats(values, 2, 8, 1, 16, true);
        EXPECT_EQ(c.bits, vector.GetBitSize()) << c.top;
    }
}

TEST(PackedBitVector, ValuesThatAreNotNumbersPackAsTheStart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[3] = {0.0f, nan, 1.0f};
    PackedBitVector vector;
    vector.PackFloats(values, 1, 4, 3, 4, false);
    // The last value still unpacks as exactly 1, so the NaN has not disturbed the range of 0 to 1
    // either.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 1.0f}), UnpackAll(vector));
    // An infinite range takes the most bits there are.
    const float wide[2] = {0.0f, inf};
    vector.PackFloats(wide, 1, 4, 2, 8, true);
    EXPECT_EQ(24, vector.GetBitSize());
    // Only the count is checked here, as an infinite range leaves no usable steps between values.
    EXPECT_EQ(2u, UnpackAll(vector).size());
}

TEST(PackedBitVector, IntegersPackToTheBitsOfTheLargest)
{
    const uint32_t values[3] = {1, 5, 2};
    PackedBitVector vector(PackedBitVector::kIntegers);
    vector.PackInts(values, 3);
    // The largest value, 5, needs three bits, and three items then take nine bits, one more than a
    // byte holds.
    EXPECT_EQ(3, vector.GetBitSize());
    ASSERT_EQ(2u, vector.GetData().size());
    // 1 + (5 << 3) + (2 << 6) = 169, or 0xA9. The top bit of the 2 is zero and is all that spills
    // into the second byte.
    EXPECT_EQ(0xA9, vector.GetData()[0]);
    EXPECT_EQ(0x00, vector.GetData()[1]);
    uint32_t out[3] = {};
    ASSERT_TRUE(vector.UnpackInts(out));
    EXPECT_EQ(5u, out[1]);
    EXPECT_EQ(2u, out[2]);
    // Wide values cross byte boundaries whole.
    const uint32_t wide[3] = {0xFFFFFFFFu, 0, 0x12345678u};
    // Packing again into the same vector replaces the earlier items and their bit size.
    vector.PackInts(wide, 3);
    EXPECT_EQ(32, vector.GetBitSize());
    ASSERT_TRUE(vector.UnpackInts(out));
    EXPECT_EQ(0xFFFFFFFFu, out[0]);
    EXPECT_EQ(0x12345678u, out[2]);
    uint16_t narrow[3] = {};
    ASSERT_TRUE(vector.UnpackInts(narrow));
    // Unpacking into 16-bit items keeps the low half of each value.
    EXPECT_EQ(0x5678u, narrow[2]);
    // Stored data shorter than its items is refused.
    vector.m_Data.resize_uninitialized(5);
    EXPECT_FALSE(vector.UnpackInts(out));
}

TEST(PackedBitVector, UnpackingChecksTheItemsItReads)
{
    const float values[6] = {0, 1, 2, 3, 4, 5};
    PackedBitVector vector;
    // A single item of six floats, so the stride of 0 is never stepped.
    vector.PackFloats(values, 6, 0, 1, 8, false);
    float out[6] = {};
    // The start counts floats, not pairs: from float 2, two pairs give 2, 3, 4 and 5.
    EXPECT_TRUE(vector.UnpackFloats(out, 2, 8, 2, 2));
    // Eight bits over a range of 5 make steps of 5 / 255, about 0.0196, so the error stays near
    // 0.01.
    EXPECT_NEAR(2.0f, out[0], 0.02f);
    EXPECT_NEAR(5.0f, out[3], 0.02f);
    // Two pairs from float 4 would reach float 8 of 6. The next call starts before the first
    // float.
    EXPECT_FALSE(vector.UnpackFloats(out, 2, 8, 4, 2));
    EXPECT_FALSE(vector.UnpackFloats(out, 2, 8, -1, 1));
    // 25 bits exceed the largest size of 24, and six floats would then need 150 bits where 48 were
    // packed.
    vector.m_BitSize = 25;
    EXPECT_FALSE(vector.UnpackFloats(out, 1, 4));
}

TEST(PackedBitVector, QuaternionsKeepTheirLargestComponentAndSign)
{
    // All three have unit length (the last: 0.01 + 0.81 + 0.09 + 0.09 = 1), which lets the largest
    // component be rebuilt from the other three.
    const Quaternionf values[3] = {{0, 0, 0, 1}, {0.5f, -0.5f, 0.5f, -0.5f}, {0.1f, -0.9f, 0.3f, 0.3f}};
    PackedBitVector vector(PackedBitVector::kQuaternions);
    vector.PackQuaternions(values, 3);
    // Four bytes per quaternion. Three bits name the largest component and its sign, leaving 29
    // for the other components.
    EXPECT_EQ(12u, vector.GetData().size());
    // The first: code 3 (w largest, positive), the others at the middle of their ranges.
    uint32_t first = 0;
    std::memcpy(&first, vector.GetData().data(), 4);
    EXPECT_EQ(3u, first & 7);
    // Zero lies midway between 0 and 511, at 255.5, and is stored as 255.
    EXPECT_EQ(255u, (first >> 3) & 0x1FF) << "x follows w with 9 bits";
    Quaternionf out[3];
    ASSERT_TRUE(vector.UnpackQuaternions(out));
    // A quaternion and its negation are the same rotation, yet each component is compared with its
    // sign, so a flipped result fails.
    for (int q = 0; q < 3; ++q)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(values[q][c], out[q][c], 0.01f) << q << "," << c;
    // Ties go to the lowest index: the second keeps x as its largest.
    std::memcpy(&first, vector.GetData().data() + 4, 4);
    EXPECT_EQ(0u, first & 7);
}

TEST_F(CompressedWeightsTest, BoneWeightsQuantiseToThirtyFirstsThatSumToOne)
{
    // A vertex's stored weights end once they add up to 31, as 31 alone or 15 + 16 do. After three
    // weights the rest goes unstored to the fourth: 31 - 12 - 9 - 6 = 4. The fourth bone index is
    // stored all the same.
    struct Case
    {
        BoneWeights4 weights;
        std::vector<uint32_t> stored;
        std::vector<int32_t> bones;
        float decoded[4];
    };
    const Case cases[] = {
        {{{1, 0, 0, 0}, {7, 0, 0, 0}}, {31}, {7}, {1, 0, 0, 0}},
        {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {15, 16}, {1, 2}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}},
         {12, 9, 6},
         {1, 2, 3, 4},
         {12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh();
        const Vector3f position(0, 0, 0);
        mesh->SetVertices(&position, 1);
        mesh->SetBoneWeights(&c.weights, 1);
        MeshCompressionSettings settings;
        GetMeshCompressionSettings(3, settings);
        CompressedMesh compressed;
        compressed.Compress(*mesh, settings);
        std::vector<uint32_t> stored(compressed.m_Weights.GetItemCount());
        ASSERT_TRUE(compressed.m_Weights.UnpackInts(stored.data()));
        EXPECT_EQ(c.stored, stored);
        std::vector<uint32_t> bones(compressed.m_BoneIndices.GetItemCount());
        ASSERT_TRUE(compressed.m_BoneIndices.UnpackInts(bones.data()));
        EXPECT_EQ(std::vector<uint32_t>(c.bones.begin(), c.bones.end()), bones);

        // A new mesh receives the result, so what is read below can only come from the compressed
        // data.
        Mesh* copy = NewMesh();
        ASSERT_TRUE(compressed.Decompress(*copy));
        dynamic_array<BoneWeights4> decoded(kMemTempAlloc);
        copy->GetBoneWeights(decoded);
        ASSERT_EQ(1u, decoded.size());
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(c.decoded[k], decoded[0].weight[k]) << k;
            // An influence of zero weight has no stored bone, so its index is not compared.
            if (c.decoded[k] != 0)
            {
                EXPECT_EQ(c.weights.boneIndex[k], decoded[0].boneIndex[k]) << k;
            }
        }
    }
}

TEST(CompressedAnimationCurve, TimesAreStoredAsHundredthsFromTheFirstKeyOrZero)
{
    struct Case
    {
        std::vector<float> times;
        std::vector<uint32_t> stored;
        std::vector<float> decoded;
    };
    // Each entry is the step from the key before, in hundredths: 1.25 after 0.5 stores 75. A first
    // key after zero stores its distance from zero, so 0.25 gives 25. A first key before zero
    // stores 0, which moves the whole curve: -0.2 and 0.3 come back as 0 and 0.5.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.25f}, {0, 50, 75}, {0.0f, 0.5f, 1.25f}},
        {{-0.2f, 0.3f}, {0, 50}, {0.0f, 0.5f}},
        {{0.25f}, {25}, {0.25f}},
    };
    for (const Case& c : cases)
    {
        QuaternionCurve source;
        source.path = "Root/Arm";
        for (float time : c.times)
            source.curve.GetKeys().push_back(
                Key(time, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
        // A value other than zero shows that the setting is carried through both ways.
        source.curve.SetPreInfinity(2);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        std::vector<uint32_t> stored(compressed.m_Times.GetItemCount());
        ASSERT_TRUE(compressed.m_Times.UnpackInts(stored.data()));
        EXPECT_EQ(c.stored, stored);

        QuaternionCurve out;
        compressed.DecompressQuaternionCurve(out);
        ASSERT_EQ(int(c.decoded.size()), out.curve.GetKeyCount());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(c.decoded[i], out.curve.GetKey(int(i)).time);
        EXPECT_STREQ("Root/Arm", out.path.c_str());
        EXPECT_EQ(2, out.curve.GetPreInfinity());
    }
}

TEST(CompressedAnimationCurve, SlopesAreStoredOnceWhenEveryKeysSlopesAgree)
{
    const Quaternionf a(0.1f, 0.2f, 0.3f, 0.4f), b(-0.4f, 0.0f, 0.2f, 0.1f);
    for (bool differ : {false, true})
    {
        QuaternionCurve source;
        source.curve.GetKeys().push_back(Key(0.0f, Quaternionf(0, 0, 0, 1), a, a));
        // Only the second key can differ between its slopes, which is enough to change how the
        // whole curve is stored.
        source.curve.GetKeys().push_back(Key(1.0f, Quaternionf(0, 0.6f, 0, 0.8f), b, differ ? a : b));
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(source);
        // Two keys with four components make 8 floats. When any key's slopes differ, the out
        // slopes are stored as well, giving 16.
        EXPECT_EQ(differ ? 16u : 8u, compressed.m_Slopes.GetItemCount());
        EXPECT_EQ(6, compressed.m_Slopes.GetBitSize());

        QuaternionCurve out;
        compressed.DecompressQuaternionCurve(out);
        ASSERT_EQ(2, out.curve.GetKeyCount());
        const KeyframeQuat& second = out.curve.GetKey(1);
        // Six bits over the range -0.4..0.4: steps of 0.8 / 63.
        for (int c = 0; c < 4; ++c)
        {
            // The error is at most half a step; the small extra allows for float rounding.
            EXPECT_NEAR(b[c], second.inSlope[c], 0.8 / 63 / 2 + 1e-6);
            // When the slopes were stored once, the out slope is filled from the same values as
            // the in slope.
            EXPECT_NEAR(differ ? a[c] : b[c], second.outSlope[c], 0.8 / 63 / 2 + 1e-6);
            EXPECT_FLOAT_EQ(1.0f / 3.0f, second.inWeight[c]);
            EXPECT_FLOAT_EQ(1.0f / 3.0f, second.outWeight[c]);
        }
        EXPECT_EQ(0, second.weightedMode);
        EXPECT_NEAR(0.6f, second.value.y, 0.005f);
        EXPECT_NEAR(0.8f, second.value.w, 0.005f);
    }
}
