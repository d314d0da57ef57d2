/*
 * Compares the vector converters with the scalar ones, which serve as the reference. Every pair of
 * format codes is looked up; a pair with a vector path gets rows of several lengths, converted by
 * the scalar function, by RunConversion, and by the vector function alone over whole groups. The
 * results must match byte for byte, including the float inputs where clamping and rounding are
 * easiest to get wrong.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/BlitOperations/BlitterRemapVector.h"
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/Tests/ImageTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Every code a pixel format can have: the legacy codes and the image codes.
std::vector<uint32_t> AllFormatCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0; c < 72; ++c)
        codes.push_back(c);
    for (uint32_t c = 1000; c <= 1002; ++c)
        codes.push_back(c);
    return codes;
}

// Source pixels: random bytes, or for float formats values around and past [0, 1], the rounding edges
// (k + 0.5) / 255, NaN, infinities and negative zero.
std::vector<uint8_t> SourceRow(uint32_t format, uint64_t pixels, uint32_t seed)
{
    const uint32_t bpp = GetPixelLayout(format).bytesPerPixel;
    imagetest::Bytes bytes(seed);
    std::vector<uint8_t> row = bytes.Take(size_t(pixels * bpp));
    // Random bytes will do for the other layouts. Float rows are overwritten below, because random
    // bit patterns would seldom land near the clamping and rounding edges.
    if (GetPixelLayout(format).kind != kPixelLayoutFloat)
        return row;
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              -0.0f,
                              0.0f,
                              1.0f,
                              1.0000001f,
                              0.99999994f};
    std::vector<float> floats(row.size() / 4);
    for (size_t i = 0; i < floats.size(); ++i)
    {
        // Picks 0 to 23 reach each of the eight specials three times. Picks up to 127 give
        // rounding edges, for example 127.5 / 255 = 0.5. The rest step by 1/128 from -0.5, so 64
        // gives 0 and 192 gives 1.
        const uint32_t pick = bytes.Next();
        if (pick < 24)
            floats[i] = specials[pick % 8];
        else if (pick < 128)
            floats[i] = (float(bytes.Next()) + 0.5f) / 255.0f;
        else
            floats[i] = float(int(bytes.Next()) - 64) / 128.0f;
    }
    std::memcpy(row.data(), floats.data(), row.size());
    return row;
}

TEST(BlitterRemapVectorTest, VectorPathsGiveTheScalarConvertersValues)
{
    int cells = 0;
    const std::vector<uint32_t> codes = AllFormatCodes();
    for (uint32_t from : codes)
        for (uint32_t to : codes)
        {
            const RemapVectorPath* path = FindRemapVectorPath(from, to);
            if (path == nullptr)
                continue;
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            // Pairs without a path are skipped silently, so a lookup that found nothing would test
            // nothing and still pass. The final check on this count prevents that.
            ++cells;
            RemapChain chain = GetConversion(from, to);
            // A vector path belongs to a direct converter, so its pair must not resolve to a
            // two-step chain. The lookup and the chain must also agree on function and group size.
            ASSERT_FALSE(chain.twoStep);
            ASSERT_EQ(path->function, chain.first.vector);
            ASSERT_EQ(path->group, chain.first.group);
            const uint8_t srcBpp = uint8_t(GetPixelLayout(from).bytesPerPixel);
            const uint8_t dstBpp = uint8_t(GetPixelLayout(to).bytesPerPixel);
            for (uint64_t pixels : {1ull, 7ull, 16ull, 45ull, 64ull})
            {
                SCOPED_TRACE(pixels);
                // Exactly sized rows: a vector step past the row's end would be caught.
                const std::vector<uint8_t> src = SourceRow(from, pixels, uint32_t(from * 131 + to + pixels));
                std::vector<uint8_t> scalar(size_t(pixels * dstBpp)), split(scalar.size());
                // Zeroed, so the fields used for scaling do not hold stray values.
                BlitRow row{};
                row.src = src.data();
                row.srcBytesPerPixel = srcBpp;
                row.dstBytesPerPixel = dstBpp;
                row.count = pixels;
                row.srcWidth = pixels;
                row.dst = scalar.data();
                chain.first.scalar(row);
                row.dst = split.data();
                // The whole chain runs on the same row, also for counts that are not a multiple of
                // the group.
                RunConversion(chain, row);
                EXPECT_EQ(scalar, split);

                // The vector function alone over whole groups, with the margin's room behind.
                const uint64_t groups = pixels / path->group * path->group;
                if (groups == 0)
                    continue;
                std::vector<uint8_t> srcRoom(src);
                // Both buffers get the margin, as the bare vector function may reach past its last
                // group. The comparison below leaves the margin's bytes out.
                srcRoom.resize(src.size() + path->margin);
                std::vector<uint8_t> vector(size_t(groups * dstBpp) + path->margin);
                row.src = srcRoom.data();
                row.dst = vector.data();
                row.count = groups;
                path->function(row);
                EXPECT_EQ(0, std::memcmp(scalar.data(), vector.data(), size_t(groups * dstBpp)));
            }
        }
    // The cells the conversion table lists with a vector path.
    EXPECT_EQ(27, cells);
}
} // namespace
