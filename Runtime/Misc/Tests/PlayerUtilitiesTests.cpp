/*
 * Checks the language code lookup, ASCII lowering and vertex welding on small fixed inputs.
 * Welding runs both with and without per-vertex data, because that data takes part in deciding
 * whether two vertices are equal.
 */
#include "Runtime/Misc/PlayerUtilities.h"

#include <gtest/gtest.h>

namespace
{
TEST(PlayerUtilities, LanguageCodesAndLowering)
{
    EXPECT_STREQ(GetSystemLanguageCode(0), "af");
    EXPECT_STREQ(GetSystemLanguageCode(10), "en");
    EXPECT_STREQ(GetSystemLanguageCode(41), "zh-hant");
    // Values outside the table answer an empty string, not null.
    EXPECT_STREQ(GetSystemLanguageCode(42), "");
    EXPECT_STREQ(GetSystemLanguageCode(-1), "");
    core::string text("Assets/ÄRT/Sprite.PNG");
    ToLowerASCII(text);
    // Only A to Z change: the non-ASCII letter stays upper case while the RT after it becomes rt.
    EXPECT_STREQ(text.c_str(), "assets/Ärt/sprite.png");
}

TEST(PlayerUtilities, WeldingMergesEqualVerticesAndRewritesIndices)
{
    // A quad as two triangles of six vertices.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 0),
                              Vector3f(1, 1, 0), Vector3f(0, 1, 0)})
        positions.push_back(p);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (uint32_t i = 0; i < 6; ++i)
        indices.push_back(i);
    dynamic_array<float> data(kMemTempAlloc);
    data.resize_initialized(6 * 8, 0.5f);
    // Vertex 4 differs from vertex 2 in a bit-exact float: it stays.
    data[4 * 8 + 5] = 0.25f;
    // Vertex 3 repeats vertex 0 in position and data and is dropped, so old vertices 4 and 5
    // become 3 and 4.
    EXPECT_TRUE(WeldVertices(positions, &data, indices));
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_EQ(data.size(), 5u * 8);
    const uint32_t expected[] = {0, 1, 2, 0, 3, 4};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expected[i]) << i;
    // The changed float moved with its vertex from block 4 to block 3.
    EXPECT_EQ(data[3 * 8 + 5], 0.25f);

    // Without per-vertex data the quad keeps four; nothing more to merge afterwards.
    dynamic_array<Vector3f> again(kMemTempAlloc);
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 0),
                              Vector3f(1, 1, 0), Vector3f(0, 1, 0)})
        again.push_back(p);
    dynamic_array<uint32_t> quad(kMemTempAlloc);
    for (uint32_t i = 0; i < 6; ++i)
        quad.push_back(i);
    EXPECT_TRUE(WeldVertices(again, nullptr, quad));
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(quad[3], 0u);
    EXPECT_EQ(quad[4], 2u);
    // False tells the caller that nothing was merged.
    EXPECT_FALSE(WeldVertices(again, nullptr, quad));
    EXPECT_EQ(again.size(), 4u);
}
} // namespace
