// The batch vertex transform: generated normals and tangents, mirroring, whole words of extra attributes and
// the vector routines against their scalar forms.

#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// The range of offset plus count * 4 bytes must lie inside the buffer, since nothing checks it.
// The copy frees the caller from caring about the alignment of the offset.
std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t offset, size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data() + offset, count * 4);
    return values;
}

// Sprite vertices: position and texture coordinates, 20 bytes.
std::vector<float> SpriteVertices()
{
    return {1, 2, 3, 0.25f, 0.75f, -4, 5, 6, 1, 0};
}
} // namespace

TEST(TransformVerticesStrided, ASpriteBatchGetsANormalAlongMinusZAndATangentWOfMinusOne)
{
    const std::vector<float> source = SpriteVertices();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const uint64_t flags = kTransformGenerateNormal | kTransformWriteColor | kTransformGenerateTangent |
                           kTransformSpriteOrientation | TransformColorFlags(0x11223344);
    const uint32_t size = GetTransformedVertexSize(flags, 8);
    ASSERT_EQ(52u, size);
    std::vector<uint8_t> out(2 * size);
    // The extras start at byte 12 of the source and share its stride of 20, which together with
    // these flags selects a sprite routine. The output holds position at 0, normal at 12, tangent
    // at 24, colour at 40 and texture coordinates at 44, so the second vertex starts at 52.
    TransformVerticesStrided(out.data(), Identity(), 2, bytes, 20, bytes + 12, 20, 8, flags);
    EXPECT_EQ(std::vector<float>({1, 2, 3}), Floats(out, 0, 3));
    EXPECT_EQ(std::vector<float>({0, 0, -1}), Floats(out, 12, 3));
    EXPECT_EQ(std::vector<float>({1, 0, 0, -1}), Floats(out, 24, 4));
    uint32_t color = 0;
    std::memcpy(&color, out.data() + 40, 4);
    EXPECT_EQ(0x11223344u, color);
    EXPECT_EQ(std::vector<float>({0.25f, 0.75f}), Floats(out, 44, 2));
    EXPECT_EQ(std::vector<float>({-4, 5, 6}), Floats(out, size, 3));
}

TEST(TransformVerticesStrided, MirroringMovesPositionsOnly)
{
    const std::vector<float> source = SpriteVertices();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const uint64_t flags = kTransformGenerateNormal | kTransformWriteColor | kTransformGenerateTangent |
                           kTransformSpriteOrientation | kTransformMirrorX | kTransformMirrorY;
    std::vector<uint8_t> out(2 * 52);
    // The mirror flags rule out the sprite routines, so this call runs a generic loop although the
    // vertex layout is the same as in the previous test.
    TransformVerticesStrided(out.data(), Identity(), 2, bytes, 20, bytes + 12, 20, 8, flags);
    EXPECT_EQ(std::vector<float>({-1, -2, 3}), Floats(out, 0, 3));
    // The generic loop multiplies the matrix's third column by -1, which turns its zeros into
    // -0.0. Comparing as floats accepts that, while a byte comparison would not.
    EXPECT_EQ(std::vector<float>({0, 0, -1}), Floats(out, 12, 3));
    EXPECT_EQ(std::vector<float>({1, 0, 0, -1}), Floats(out, 24, 4));
    EXPECT_EQ(std::vector<float>({4, -5, 6}), Floats(out, 52, 3));
}

TEST(TransformVerticesStrided, ExtraAttributesAreCopiedInWholeWords)
{
    // Position then three words; only 6 bytes of extras are asked for.
    const std::vector<uint32_t> source = {0, 0, 0, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    ASSERT_EQ(16u, GetTransformedVertexSize(0, 6));
    // One vertex takes 16 bytes, so the last 8 keep the 0xEE fill unless a routine writes too far.
    std::vector<uint8_t> out(24, 0xEE);
    TransformVerticesStrided(out.data(), Identity(), 1, bytes, 24, bytes + 12, 24, 6, 0);
    uint32_t word = 0;
    std::memcpy(&word, out.data() + 12, 4);
    EXPECT_EQ(0xAAAAAAAAu, word);
    EXPECT_EQ(0xEE, out[16]) << "nothing past the whole word";
    // An extra source with its own stride takes the generic loop and gives the same bytes.
    const std::vector<uint32_t> extras = {0xAAAAAAAA, 0x12345678};
    std::vector<uint8_t> generic(24, 0xEE);
    // The extra stride of 8 differs from the source stride of 24. The whole buffers are compared,
    // so the untouched tail has to match too.
    TransformVerticesStrided(generic.data(), Identity(), 1, bytes, 24, reinterpret_cast<const uint8_t*>(extras.data()),
                             8, 6, 0);
    EXPECT_EQ(out, generic);
}

TEST(TransformVerticesStrided, SourceNormalsAndTangentsTurnWithTheMatrix)
{
    Matrix4x4f m;
    // A quarter turn about z takes x to y and y to -x, followed by a shift of 10 along x. The
    // position (1, 0, 0) becomes (10, 1, 0), the normal (1, 0, 0) becomes (0, 1, 0) without the
    // shift, and the tangent (0, 1, 0) becomes (-1, 0, 0) with its w of -1 copied.
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.70710678f, 0.70710678f), Vector3f(1, 1, 1));
    // Position, normal, tangent.
    const std::vector<float> source = {1, 0, 0, 1, 0, 0, 0, 1, 0, -1};
    std::vector<uint8_t> out(40);
    // The null extra pointer is fine here because an extra size of 0 gives no words to read.
    TransformVerticesStrided(out.data(), m, 1, reinterpret_cast<const uint8_t*>(source.data()), 40, nullptr, 40, 0,
                             kTransformSourceNormal | kTransformSourceTangent);
    const std::vector<float> values = Floats(out, 0, 10);
    const float expected[10] = {10, 1, 0, 0, 1, 0, -1, 0, 0, -1};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(expected[i], values[i], 1e-5f) << i;
}

TEST(TransformVerticesStrided, VectorAndScalarPathsWriteEqualBytes)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.3f, 0.1f, 0.927f), Vector3f(2, 1.5f, 0.5f));
    std::vector<float> source(300 * 5);
    // The values run from -1 to about 1.73. As 211 is not a multiple of 5, the same value falls on
    // a different field in the next period, so neighbouring runs of vertices differ.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0.013f * float(i % 211) - 1.0f;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
    struct Case
    {
        uint64_t flags;
        uint32_t extraSize;
    };
    // The plain routines with 0 to 2 carried words, and the three sprite routines.
    const Case cases[] = {
        {0, 0},
        {0, 4},
        {0, 8},
        {kTransformSpriteOrientation | kTransformWriteColor, 8},
        {kTransformSpriteOrientation | kTransformWriteColor | kTransformGenerateNormal, 8},
        {kTransformSpriteOrientation | kTransformWriteColor | kTransformGenerateNormal | kTransformGenerateTangent, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const uint32_t size = GetTransformedVertexSize(c.flags, c.extraSize);
        std::vector<uint8_t> simd(300 * size), scalar(300 * size);
        TransformVerticesStrided(simd.data(), m, 300, bytes, 20, bytes + 12, 20, c.extraSize, c.flags, true);
        TransformVerticesStrided(scalar.data(), m, 300, bytes, 20, bytes + 12, 20, c.extraSize, c.flags, false);
        // Bytes are compared rather than floats, so even a difference in the last bit or between
        // 0.0 and -0.0 fails.
        EXPECT_EQ(scalar, simd);
    }
}
