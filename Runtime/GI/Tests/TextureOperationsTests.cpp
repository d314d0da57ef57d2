// The texture operations of read-back GI images: dilation into empty texels chart by chart, box downsampling and
// the byte order of read-back texels, in both texel layouts.

#include "Runtime/GI/TextureOperations.h"
#include "Runtime/Math/Half.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace textureoperationstest
{
typedef std::array<uint8_t, 4> Texel;

struct Image8
{
    int32_t width, height;
    std::vector<uint8_t> bytes;

    Image8(int32_t w, int32_t h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, 0) {}
    Texel At(int32_t x, int32_t y) const
    {
        const uint8_t* p = bytes.data() + 4 * (size_t(y) * size_t(width) + size_t(x));
        return Texel{p[0], p[1], p[2], p[3]};
    }
    void Set(int32_t x, int32_t y, Texel t) { std::memcpy(bytes.data() + 4 * (size_t(y) * width + x), t.data(), 4); }
};

// One pass of the 8-bit dilation over a copy; the result.
Image8 DilateOnce(const Image8& image, const uint32_t* mask = nullptr)
{
    Image8 source = image, destination(image.width, image.height);
    uint8_t* from = source.bytes.data();
    uint8_t* to = destination.bytes.data();
    DilatePass8(from, to, image.width, image.height, image.width, mask);
    // The pass swapped the pointers: `from` is the result.
    EXPECT_EQ(destination.bytes.data(), from);
    return destination;
}
} // namespace textureoperationstest

using namespace textureoperationstest;

TEST(GITextureOperations, OneTexelFillsItsEightNeighboursAndNothingElse)
{
    const Texel red = {255, 0, 0, 255}, empty = {0, 0, 0, 0};
    Image8 image(4, 4);
    image.Set(1, 1, red);
    const Image8 result = DilateOnce(image);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ((x <= 2 && y <= 2) ? red : empty, result.At(x, y)) << x << ", " << y;
}

TEST(GITextureOperations, AnEmptyTexelTakesTheAlphaWeightedColourAndTheMeanAlpha)
{
    struct Case
    {
        const char* name;
        std::vector<Texel> neighbours;
        Texel expected;
    };
    const Case cases[] = {
        {"alpha 255 and 51", {{255, 0, 0, 255}, {0, 0, 0, 51}}, {212, 0, 0, 153}},
        {"one half-covered", {{100, 200, 50, 128}}, {100, 200, 50, 128}},
        {"three greys", {{60, 60, 60, 255}, {120, 120, 120, 255}, {180, 180, 180, 255}}, {120, 120, 120, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Neighbours around the empty centre of a 3 x 3 image.
        Image8 image(3, 3);
        const int32_t spots[][2] = {{0, 0}, {2, 0}, {0, 2}};
        for (size_t i = 0; i < c.neighbours.size(); ++i)
            image.Set(spots[i][0], spots[i][1], c.neighbours[i]);
        EXPECT_EQ(c.expected, DilateOnce(image).At(1, 1));
    }
}

TEST(GITextureOperations, AChartMaskKeepsChartsApartAndDrawnImagesPassUnchanged)
{
    // A white texel in chart 1 (the left half) and a blue one in chart 2 (the right half).
    Image8 image(4, 2);
    image.Set(1, 0, {255, 255, 255, 255});
    image.Set(3, 1, {0, 0, 255, 255});
    const uint32_t mask[8] = {1, 1, 2, 2, 1, 1, 2, 2};
    const Image8 result = DilateOnce(image, mask);
    for (int32_t x : {0, 1})
        for (int32_t y : {0, 1})
        {
            if (x != 1 || y != 0)
            {
                EXPECT_EQ((Texel{255, 255, 255, 255}), result.At(x, y)) << x << ", " << y;
            }
        }
    EXPECT_EQ((Texel{0, 0, 255, 255}), result.At(2, 0));
    EXPECT_EQ((Texel{0, 0, 255, 255}), result.At(2, 1));
    // Without the mask the two mix at the border.
    EXPECT_EQ((Texel{127, 127, 255, 255}), DilateOnce(image).At(2, 0));

    // A texel whose drawn neighbours are all of other charts stays empty.
    Image8 lone(3, 1);
    lone.Set(0, 0, {9, 9, 9, 255});
    const uint32_t otherCharts[3] = {1, 2, 3};
    EXPECT_EQ((Texel{0, 0, 0, 0}), DilateOnce(lone, otherCharts).At(1, 0));

    Image8 full(3, 2);
    for (size_t i = 0; i < full.bytes.size(); ++i)
        full.bytes[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(full.bytes, DilateOnce(full).bytes);
}

TEST(GITextureOperations, NarrowImagesUseOnlyNeighboursInside)
{
    // One row and one column: an empty texel between two drawn ones, and one at the end.
    for (bool row : {true, false})
    {
        SCOPED_TRACE(row ? "row" : "column");
        Image8 image(row ? 4 : 1, row ? 1 : 4);
        auto set = [&](int32_t i, Texel t) { image.Set(row ? i : 0, row ? 0 : i, t); };
        auto at = [&](const Image8& im, int32_t i) { return im.At(row ? i : 0, row ? 0 : i); };
        set(0, {200, 0, 0, 255});
        set(2, {0, 100, 0, 255});
        const Image8 result = DilateOnce(image);
        EXPECT_EQ((Texel{100, 50, 0, 255}), at(result, 1));
        EXPECT_EQ((Texel{0, 100, 0, 255}), at(result, 3));
    }
    Image8 single(1, 1);
    EXPECT_EQ((Texel{0, 0, 0, 0}), DilateOnce(single).At(0, 0));
}

// The pass as its definition reads: every texel, each of its eight neighbours tested against the image's bounds
// and its chart.
Image8 DilateWithBoundsTests(const Image8& image, const uint32_t* mask)
{
    Image8 result(image.width, image.height);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            const Texel own = image.At(x, y);
            if (own[3] != 0)
            {
                result.Set(x, y, own);
                continue;
            }
            float sums[3] = {0, 0, 0}, alpha = 0;
            int32_t count = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                for (int32_t nx = x - 1; nx <= x + 1; ++nx)
                {
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height)
                        continue;
                    if (mask != nullptr && mask[ny * image.width + nx] != mask[y * image.width + x])
                        continue;
                    const Texel n = image.At(nx, ny);
                    const float a = float(n[3]) / 255.0f;
                    if (a == 0.0f)
                        continue;
                    ++count;
                    alpha += a;
                    for (int c = 0; c < 3; ++c)
                        sums[c] += float(n[c]) / 255.0f * a;
                }
            if (count == 0)
                continue;
            const auto byte = [](float v) { return uint8_t(std::min(255.0f, std::max(0.0f, v * 255.0f))); };
            result.Set(
                x, y,
                {byte(sums[0] / alpha), byte(sums[1] / alpha), byte(sums[2] / alpha), byte(alpha / float(count))});
        }
    return result;
}

TEST(GITextureOperations, ThePassFillsEdgesCornersAndInteriorAsTheBoundsTestedFormAtAnySize)
{
    std::mt19937 random(17);
    const int32_t sizes[][2] = {{1, 1}, {2, 1}, {1, 3}, {2, 2}, {3, 3}, {4, 2}, {5, 7}, {16, 9}};
    for (const auto& size : sizes)
        for (const bool masked : {false, true})
        {
            SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + (masked ? " masked" : ""));
            Image8 image(size[0], size[1]);
            std::vector<uint32_t> mask(size_t(size[0]) * size_t(size[1]));
            for (int32_t y = 0; y < size[1]; ++y)
                for (int32_t x = 0; x < size[0]; ++x)
                {
                    mask[size_t(y * size[0] + x)] = random() % 3;
                    // About a third drawn, some half covered.
                    if (random() % 3 == 0)
                        image.Set(x, y,
                                  {uint8_t(random()), uint8_t(random()), uint8_t(random()),
                                   uint8_t(random() % 2 == 0 ? 255 : 1 + random() % 254)});
                }
            const uint32_t* chartMask = masked ? mask.data() : nullptr;
            EXPECT_EQ(DilateWithBoundsTests(image, chartMask).bytes, DilateOnce(image, chartMask).bytes);
        }
}

TEST(GITextureOperations, DownsamplingAveragesFourTexelsAndDropsAnOddEdge)
{
    uint8_t square[16] = {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255};
    Downsample8(square, 2, 2, 2);
    EXPECT_EQ(2, square[0]);
    EXPECT_EQ(255, square[3]);

    // 3 x 3: the last column and row are dropped; one output texel from the top-left 2 x 2.
    Image8 odd(3, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            odd.Set(x, y, {uint8_t(10 * (x + 3 * y)), 0, 0, 255});
    std::vector<uint8_t> out(4);
    DilateAndDownsample8(odd.bytes.data(), 3, 3, 1, 0, out.data(), nullptr);
    EXPECT_EQ(uint8_t((0 + 10 + 30 + 40) >> 2), out[0]);

    // Halves: the float mean, times 0.25 after summing.
    uint16_t halves[16];
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.5f};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            halves[4 * i + c] = FloatToHalf(c == 3 ? 1.0f : values[i]);
    DownsampleHalf(halves, 2, 2, 2);
    EXPECT_EQ(2.625f, HalfToFloat(halves[0]));
    EXPECT_EQ(1.0f, HalfToFloat(halves[3]));
}

TEST(GITextureOperations, DilateAndDownsampleRunThePassesThenTheSteps)
{
    // An 8 x 8 image drawn only at (1, 1): two passes reach (3, 3); one step halves to 4 x 4.
    Image8 image(8, 8);
    image.Set(1, 1, {0, 255, 0, 255});
    std::vector<uint8_t> out(4 * 4 * 4, 0xCD);
    DilateAndDownsample8(image.bytes.data(), 8, 8, 1, 2, out.data(), nullptr);
    auto outAt = [&](int32_t x, int32_t y) {
        return Texel{out[4 * (4 * y + x)], out[4 * (4 * y + x) + 1], out[4 * (4 * y + x) + 2],
                     out[4 * (4 * y + x) + 3]};
    };
    EXPECT_EQ((Texel{0, 255, 0, 255}), outAt(0, 0));
    EXPECT_EQ((Texel{0, 255, 0, 255}), outAt(1, 1));
    EXPECT_EQ((Texel{0, 0, 0, 0}), outAt(2, 2));
    EXPECT_EQ((Texel{0, 0, 0, 0}), outAt(3, 0));

    // The half layout dilates the same way; a 32 x 32 image needs its work buffers from temporary memory.
    std::vector<uint16_t> halves(32 * 32 * 4, 0);
    const uint16_t one = FloatToHalf(1.0f), quarter = FloatToHalf(0.25f);
    uint16_t* texel = halves.data() + 4 * (32 * 5 + 5);
    texel[0] = quarter;
    texel[3] = one;
    std::vector<uint16_t> halfOut(16 * 16 * 4, 0xFFFF);
    DilateAndDownsampleHalf(halves.data(), 32, 32, 1, 1, halfOut.data(), nullptr);
    // Output (2, 2) averages (4..5, 4..5), all four filled by then.
    const uint16_t* filled = halfOut.data() + 4 * (16 * 2 + 2);
    EXPECT_EQ(0.25f, HalfToFloat(filled[0]));
    EXPECT_EQ(1.0f, HalfToFloat(filled[3]));
    EXPECT_EQ(0.0f, HalfToFloat(halfOut[4 * (16 * 8 + 8) + 3]));
}

TEST(GITextureOperations, ARGBBytesBecomeRGBA)
{
    uint8_t pixels[8] = {1, 2, 3, 4, 10, 20, 30, 40};
    ConvertARGBToRGBA(pixels, 2, 1);
    const uint8_t expected[8] = {2, 3, 4, 1, 20, 30, 40, 10};
    EXPECT_EQ(0, std::memcmp(expected, pixels, 8));
}
} // namespace
