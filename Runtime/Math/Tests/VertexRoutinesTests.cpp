/*
 * Runs the skinning, strided transform and sprite routines on small vertex sets and compares the
 * output with results worked out through Matrix4x4f. Bone builds the matrices, SourceVertices the
 * input and Blend the expected matrix, which ExpectSkinned then applies channel by channel. Both
 * settings of the SIMD template flag go through the same checks. The looped checks leave a spare
 * vertex with a known fill after the output, which exposes writes past the end.
 */
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/VertexRoutines.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr float kGuard = -12345.0f;

// Builds the rotation as a unit quaternion from half the angle in radians. The axis may have any
// length except zero, because Normalize divides by its magnitude.
Matrix4x4f Bone(float angle, Vector3f axis, Vector3f translation, Vector3f scale = Vector3f(1, 1, 1))
{
    axis = Normalize(axis);
    const float s = std::sin(angle / 2);
    Matrix4x4f m;
    m.SetTRS(translation, Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)), scale);
    return m;
}

// The reference: the weighted sum of the bone matrices, applied with Matrix4x4f.
Matrix4x4f Blend(const Matrix4x4f* bones, const float* weights, const int32_t* indices, int count)
{
    Matrix4x4f b;
    std::memset(b.m_Data, 0, sizeof(b.m_Data));
    // The weights are used as given, with no division by their sum, so the reference also holds
    // for weights that do not add up to one.
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < 16; ++k)
            b.m_Data[k] += weights[i] * bones[indices[i]].m_Data[k];
    }
    return b;
}

// Source vertices: position, normal, tangent (w = -1) with distinct values.
std::vector<float> SourceVertices(int count, int floatsPerVertex)
{
    std::vector<float> v(count * floatsPerVertex);
    for (int i = 0; i < count; ++i)
    {
        float* p = &v[i * floatsPerVertex];
        // Vertex 0 starts at -0.75 and rises by 0.5 per float; vertex 1 starts at -0.5. The
        // normals and tangents this yields are not unit length, so a routine that normalised its
        // output would fail the comparison.
        for (int k = 0; k < floatsPerVertex; ++k)
            p[k] = 0.25f * (i + 1) + 0.5f * k - 1.0f;
        if (floatsPerVertex == 10)
            p[9] = -1.0f;
    }
    return v;
}

// The float count selects the channels: 3 is position, 6 adds the normal, 10 adds the tangent with
// its w. Normals and tangents are expected to go through the same blended matrix as positions, not
// an inverse transpose, which matters for the non-uniformly scaled sample bone.
void ExpectSkinned(const Matrix4x4f& blend, const float* src, const float* dst, int floats, float epsilon)
{
    EXPECT_TRUE(CompareApproximately(blend.MultiplyPoint3(Vector3f(src)), Vector3f(dst), epsilon));
    if (floats >= 6)
    {
        EXPECT_TRUE(CompareApproximately(blend.MultiplyVector3(Vector3f(src + 3)), Vector3f(dst + 3), epsilon));
    }
    if (floats == 10)
    {
        EXPECT_TRUE(CompareApproximately(blend.MultiplyVector3(Vector3f(src + 6)), Vector3f(dst + 6), epsilon));
        EXPECT_EQ(src[9], dst[9]); // handedness copied
    }
}

// The set mixes pure rotation with translation, uniform scale 2, non-uniform scale and a
// translation without rotation, so a dropped matrix term shows up in some vertex.
const Matrix4x4f kSampleBones[4] = {
    Bone(0.3f, {1, 0, 0}, {1, 2, 3}),
    Bone(-1.1f, {0, 1, 1}, {-2, 0, 1}, {2, 2, 2}),
    Bone(2.0f, {1, 1, 1}, {0, 0, -4}, {1, 0.5f, 3}),
    Bone(0.0f, {0, 0, 1}, {5, 5, 5}),
};

template <int kBones, VertexChannels kChannels> void CheckSkinning(int floats)
{
    constexpr int kCount = 3;
    const std::vector<float> src = SourceVertices(kCount, floats);
    // For one bone the influence is a bare index; for two and four it is a struct of weights and
    // indices.
    typename SkinInfluenceOf<kBones>::Type influences[kCount];
    float weights[kCount][4];
    int32_t indices[kCount][4];
    for (int i = 0; i < kCount; ++i)
    {
        const float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
        for (int k = 0; k < 4; ++k)
        {
            // Each vertex starts one bone later: vertex 2 gets indices 2, 3, 0, 1.
            indices[i][k] = (i + k) % 4;
            // The first kBones weights add up to one: 1, 0.7 + 0.3, or 0.4 + 0.3 + 0.2 + 0.1.
            // Entries beyond kBones are filled too but never read, as Blend is given the same
            // count.
            weights[i][k] = kBones == 1 ? 1.0f : (kBones == 2 ? (k == 0 ? 0.7f : 0.3f) : w[k]);
        }
        // This has to be a compile-time branch, since the bare index has no weight or boneIndex
        // member to compile against.
        if constexpr (kBones == 1)
            influences[i] = indices[i][0];
        else
        {
            for (int k = 0; k < kBones; ++k)
            {
                influences[i].weight[k] = weights[i][k];
                influences[i].boneIndex[k] = indices[i][k];
            }
        }
    }

    for (bool simd : {true, false})
    {
        // One guard vertex after the output: nothing past the last vertex may change.
        std::vector<float> dst((kCount + 1) * floats, kGuard);
        auto skin = simd ? &SkinVertices<kBones, kChannels, true> : &SkinVertices<kBones, kChannels, false>;
        // The vertex count is not passed; the source end pointer bounds the run.
        skin(kSampleBones, src.data(), src.data() + src.size(), influences, dst.data());
        for (int i = 0; i < kCount; ++i)
        {
            ExpectSkinned(Blend(kSampleBones, weights[i], indices[i], kBones), &src[i * floats], &dst[i * floats],
                          floats, 1e-4f);
        }
        for (int k = 0; k < floats; ++k)
            EXPECT_EQ(kGuard, dst[kCount * floats + k]);
    }
}
} // namespace

TEST(VertexSkinning, EveryMemberMatchesTheReferenceBlend)
{
    // The argument must match the channels, as it sets the size of both buffers and the number of
    // floats compared.
    CheckSkinning<1, VertexChannels::kXYZ>(3);
    CheckSkinning<1, VertexChannels::kXYZN>(6);
    CheckSkinning<1, VertexChannels::kXYZNT>(10);
    CheckSkinning<2, VertexChannels::kXYZ>(3);
    CheckSkinning<2, VertexChannels::kXYZN>(6);
    CheckSkinning<2, VertexChannels::kXYZNT>(10);
    CheckSkinning<4, VertexChannels::kXYZ>(3);
    CheckSkinning<4, VertexChannels::kXYZN>(6);
    CheckSkinning<4, VertexChannels::kXYZNT>(10);
}

TEST(VertexSkinning, WeightsAreNotRenormalised)
{
    // Two identities come first, so an even split between them must return the source point
    // unchanged.
    const Matrix4x4f bones[4] = {Matrix4x4f::identity, Matrix4x4f::identity, kSampleBones[1], kSampleBones[2]};
    const float src[3] = {1, 2, 3};
    float dst[3];

    SkinInfluence4 half = {{0.5f, 0.5f, 0, 0}, {0, 1, 2, 3}};
    s_SkinVertices4Bones_NoNormals(bones, src, src + 3, &half, dst);
    EXPECT_TRUE(CompareApproximately(Vector3f(src), Vector3f(dst), 1e-6f));

    // The same bone in two slots at full weight gives a total of 2, so the whole point,
    // translation included, must come out doubled. Dividing by the total would give the single
    // transform instead.
    SkinInfluence4 doubled = {{1, 1, 0, 0}, {2, 2, 0, 0}};
    s_SkinVertices4Bones_NoNormals(bones, src, src + 3, &doubled, dst);
    EXPECT_TRUE(CompareApproximately(kSampleBones[1].MultiplyPoint3(Vector3f(src)) * 2, Vector3f(dst), 1e-4f));
}

TEST(VertexTransform, StridedMembersTransformAndCarryWords)
{
    const Matrix4x4f m = kSampleBones[2];
    constexpr int kCount = 3, kStride = 48; // 40 bytes of channels plus padding
    uint8_t src[kCount * kStride], extra[kCount * kStride];
    // The 144 bytes are all different, because 7 is odd and the pattern repeats only after 256.
    // Words taken from a wrong vertex or offset therefore cannot match by chance.
    for (int i = 0; i < kCount * kStride; ++i)
        extra[i] = uint8_t(i * 7 + 1);
    const std::vector<float> channels = SourceVertices(kCount, 10);
    for (int i = 0; i < kCount; ++i)
        std::memcpy(src + i * kStride, &channels[i * 10], 40);

    auto check = [&](auto func, int channelFloats, int words, bool simd)
    {
        // Output is tightly packed, unlike the input: position with five words takes 12 + 20 = 32
        // bytes, all channels with three words 40 + 12 = 52.
        const int outStride = channelFloats * 4 + words * 4;
        std::vector<uint8_t> dst((kCount + 1) * outStride, 0xCD);
        // One stride serves both inputs, so the extra data advances by 48 bytes per vertex just as
        // the channels do.
        func(src, src + kCount * kStride, extra, m, dst.data(), kStride);
        for (int i = 0; i < kCount; ++i)
        {
            const float* in = reinterpret_cast<const float*>(src + i * kStride);
            float out[10];
            std::memcpy(out, &dst[i * outStride], channelFloats * 4);
            ExpectSkinned(m, in, out, channelFloats, 1e-4f);
            EXPECT_EQ(0, std::memcmp(&dst[i * outStride + channelFloats * 4], extra + i * kStride, words * 4))
                << words << " words, simd " << simd;
        }
        for (int k = kCount * outStride; k < (kCount + 1) * outStride; ++k)
            EXPECT_EQ(0xCD, dst[k]);
    };
    check(&TransformVerticesStrided<VertexChannels::kXYZ, 0, true>, 3, 0, true);
    check(&TransformVerticesStrided<VertexChannels::kXYZ, 5, true>, 3, 5, true);
    check(&TransformVerticesStrided<VertexChannels::kXYZ, 5, false>, 3, 5, false);
    check(&TransformVerticesStrided<VertexChannels::kXYZN, 2, true>, 6, 2, true);
    check(&TransformVerticesStrided<VertexChannels::kXYZN, 2, false>, 6, 2, false);
    check(&TransformVerticesStrided<VertexChannels::kXYZNT, 3, true>, 10, 3, true);
    check(&TransformVerticesStrided<VertexChannels::kXYZNT, 3, false>, 10, 3, false);

    // The table: XYZ_0..5 then XYZN_0..5.
    EXPECT_EQ((&TransformVerticesStrided<VertexChannels::kXYZ, 3>), kTransformVerticesStridedTable[3]);
    // The index is the word count, plus 6 when there is a normal: XYZN with 5 words is entry 11.
    EXPECT_EQ((&TransformVerticesStrided<VertexChannels::kXYZN, 0>), kTransformVerticesStridedTable[6]);
    EXPECT_EQ((&TransformVerticesStrided<VertexChannels::kXYZN, 5>), kTransformVerticesStridedTable[11]);

    // Without carried words no extra data is read at all.
    uint8_t out[12];
    TransformVerticesStrided<VertexChannels::kXYZ, 0>(src, src + kStride, nullptr, m, out, kStride);
}

TEST(VertexTransform, SpriteMembersWriteNormalTangentColourAndUv)
{
    // Each source vertex is five floats: position, then uv. Normal and tangent are not in the
    // input.
    const float src[2][5] = {{1, 2, 0, 0.25f, 0.75f}, {-1, 0.5f, 0, 1, 0}};
    const uint32_t colour = 0x80FF4020u;
    for (bool simd : {true, false})
    {
        uint8_t dst[3 * 52];
        std::memset(dst, 0xCD, sizeof(dst));
        (simd ? &TransformSpriteVertices<VertexChannels::kXYZNT, true>
              : &TransformSpriteVertices<VertexChannels::kXYZNT, false>)(&src[0][0], &src[0][0] + 10,
                                                                         Matrix4x4f::identity, dst, colour);
        for (int i = 0; i < 2; ++i)
        {
            // Mirrors the packed output: 12 + 12 + 16 + 4 + 8 = 52 bytes. The assertion guards
            // against padding that would shift the fields.
            struct
            {
                float position[3], normal[3], tangent[4];
                uint32_t colour;
                float uv[2];
            } v;
            static_assert(sizeof(v) == 52);
            std::memcpy(&v, dst + i * 52, 52);
            EXPECT_EQ(Vector3f(src[i]), Vector3f(v.position));
            // The normal and tangent come from constants put through the matrix; the identity
            // leaves them as they are, so exact comparison works.
            EXPECT_EQ(Vector3f(0, 0, -1), Vector3f(v.normal));
            EXPECT_EQ(Vector4f(1, 0, 0, -1), Vector4f(v.tangent[0], v.tangent[1], v.tangent[2], v.tangent[3]));
            EXPECT_EQ(colour, v.colour);
            EXPECT_EQ(src[i][3], v.uv[0]);
            EXPECT_EQ(src[i][4], v.uv[1]);
        }
        EXPECT_EQ(0xCD, dst[2 * 52]);
    }

    const Matrix4x4f m = kSampleBones[1];
    // One vertex each: 12 + 4 + 8 = 24 bytes, and 12 more with the normal, which moves the colour
    // from offset 12 to 24.
    uint8_t xyz[24], xyzn[36];
    s_TransformSpriteVertices_XYZ(&src[0][0], &src[1][0], m, xyz, colour);
    s_TransformSpriteVertices_XYZN(&src[0][0], &src[1][0], m, xyzn, colour);
    EXPECT_TRUE(CompareApproximately(m.MultiplyPoint3(Vector3f(src[0])), Vector3f(reinterpret_cast<float*>(xyz))));
    EXPECT_EQ(0, std::memcmp(xyz + 12, &colour, 4));
    EXPECT_EQ(0, std::memcmp(xyz + 16, &src[0][3], 8));
    EXPECT_TRUE(CompareApproximately(-m.GetAxisZ(), Vector3f(reinterpret_cast<float*>(xyzn + 12))));
    EXPECT_EQ(0, std::memcmp(xyzn + 24, &colour, 4));
}
