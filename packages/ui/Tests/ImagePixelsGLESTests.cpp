// Images drawn by an overlay canvas on Mesa and read back: a nine-slice keeps its corners texel for texel
// and stretches only its middle, a horizontal fill covers exactly its part, a radial fill its quarter, and
// tiles repeat the sprite.

#include "packages/ui/Tests/ImageTestSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;
using Type = ZorvaEngine::UI::Image::Type;
using FillMethod = ZorvaEngine::UI::Image::FillMethod;

// Each texel tells where it is: red 8 x column, green 8 x row.
ColorRGBA32 Coded(int x, int y)
{
    return ColorRGBA32(uint8_t(x * 8), uint8_t(y * 8), 100, 255);
}

class ImagePixelsTest : public ImageTest
{
protected:
    // The texel a coded pixel came from, or (-1, -1) for anything else.
    static std::pair<int, int> TexelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const Pixel p = At(pixels, x, y);
        if (p[2] != 100 || p[0] % 8 != 0 || p[1] % 8 != 0)
            return {-1, -1};
        return {p[0] / 8, p[1] / 8};
    }
    static int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }
};

const Pixel kWhite = PixelOf(255, 255, 255);

TEST_F(ImagePixelsTest, ASlicedImageKeepsItsCornersTexelExactAndStretchesOnlyTheMiddle)
{
    Image* image = NewImage("panel", CanvasObject(), Vector2(200, 100));
    image->set_sprite(NewSprite(TextureOf(30, 30, &Coded), {10, 10, 10, 10}));
    image->set_type(Type::Sliced);
    const std::vector<uint8_t> pixels = DrawFrame();
    // The image covers screen pixels 100 ... 300 and 100 ... 200.
    const int left = 100, bottom = 100, right = 300, top = 200;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_EQ(std::make_pair(i, j), TexelAt(pixels, left + i, bottom + j)) << "bottom-left " << i << "," << j;
            ASSERT_EQ(std::make_pair(20 + i, j), TexelAt(pixels, right - 10 + i, bottom + j)) << "bottom-right";
            ASSERT_EQ(std::make_pair(i, 20 + j), TexelAt(pixels, left + i, top - 10 + j)) << "top-left";
            ASSERT_EQ(std::make_pair(20 + i, 20 + j), TexelAt(pixels, right - 10 + i, top - 10 + j)) << "top-right";
        }
    // Between the corners only the middle ten texels, stretched 18 times across and 8 times up.
    for (int x = left + 10; x < right - 10; ++x)
    {
        const int expected = 10 + (x - left - 10) * 10 / 180;
        EXPECT_EQ(std::make_pair(expected, 5), TexelAt(pixels, x, bottom + 5)) << x;
        EXPECT_EQ(std::make_pair(expected, 25), TexelAt(pixels, x, top - 5)) << x;
    }
    for (int y = bottom + 10; y < top - 10; ++y)
        EXPECT_EQ(std::make_pair(5, 10 + (y - bottom - 10) * 10 / 80), TexelAt(pixels, left + 5, y)) << y;
    EXPECT_EQ(std::make_pair(-1, -1), TexelAt(pixels, left - 1, 150));
    EXPECT_EQ(std::make_pair(-1, -1), TexelAt(pixels, 200, top));
}

TEST_F(ImagePixelsTest, AHorizontalFillOfHalfCoversExactlyTheLeftHalf)
{
    Image* image = NewImage("bar", CanvasObject(), Vector2(200, 100));
    image->set_sprite(NewSprite(WhiteTexture(4, 4)));
    image->set_type(Type::Filled);
    image->set_fillMethod(FillMethod::Horizontal);
    image->set_fillAmount(0.5f);
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 100, 100)));
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 199, 199)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 150)));
    EXPECT_EQ(100 * 100, CountColour(pixels, kWhite));

    // The same amount radially from the bottom: the left half of the disc's square, as two quarters.
    image->set_fillMethod(FillMethod::Radial360);
    image->get_rectTransform()->set_sizeDelta(Vector2(100, 100));
    image->set_fillAmount(0.5f);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 160, 110)));
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 160, 190)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 240, 190)));
    EXPECT_EQ(50 * 100, CountColour(pixels, kWhite));
}

TEST_F(ImagePixelsTest, TilesRepeatTheSpriteAcrossTheRect)
{
    // A 4 x 4 sprite at 100 pixels per unit under a 100-per-unit canvas: tiles of 4 pixels.
    Image* image = NewImage("tiles", CanvasObject(), Vector2(40, 20));
    image->set_sprite(NewSprite(TextureOf(4, 4, &Coded)));
    image->set_type(Type::Tiled);
    const std::vector<uint8_t> pixels = DrawFrame();
    for (int y = 140; y < 160; ++y)
        for (int x = 180; x < 220; ++x)
            ASSERT_EQ(std::make_pair((x - 180) % 4, (y - 140) % 4), TexelAt(pixels, x, y)) << x << "," << y;
}
} // namespace
