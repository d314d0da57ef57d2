// Graphics drawn by an overlay canvas on Mesa and read back: a raw image's texels in its rect, rect-mask
// clipping at the mask's edge, a stencil mask showing only the overlap with its graphic, and a shadow.

#include "packages/ui/Core/MeshEffects.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::RawImage;

const Pixel kWhite = PixelOf(255, 255, 255);

// The tests check single pixels for position and count a colour over the whole frame for area, so
// a stray or missing row of pixels fails even where the samples match.
class GraphicPixelsTest : public GraphicTest
{
protected:
    int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }
};

TEST_F(GraphicPixelsTest, ARawImageOfFourTexelsFillsItsRectInQuadrants)
{
    // Texels are given from the bottom row up: red and green below, blue and white above. Sampling
    // is unfiltered, so each fills a sharp 50 x 50 quadrant.
    RawImage* image = NewRawImage("image", CanvasObject());
    image->set_texture(ScriptTexture(2, 2,
                                     {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                      ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 255)}));
    const std::vector<uint8_t> pixels = DrawFrame();
    // The rect spans screen pixels 150 ... 250 and 100 ... 200.
    EXPECT_TRUE(SameColour(kRed, At(pixels, 160, 110)));
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(pixels, 240, 110)));
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 255), At(pixels, 160, 190)));
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 240, 190)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 145, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 205)));
    EXPECT_EQ(50 * 50, CountColour(pixels, kWhite));
}

TEST_F(GraphicPixelsTest, ARectMaskCutsItsChildAtTheMasksEdge)
{
    ZorvaEngine::GameObject* mask = UIObject("mask", CanvasObject());
    mask->AddComponent<ZorvaEngine::UI::RectMask2D>();
    // The mask spans 150 ... 250 across and the child, moved 50 to the right, 200 ... 300. What
    // remains is 200 ... 250, a strip 50 wide and 100 high.
    NewRawImage("image", mask, Vector2(100, 100), Vector2(50, 0));
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 245, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 255, 150))) << "beyond the mask's right edge at 250";
    EXPECT_EQ(50 * 100, CountColour(pixels, kWhite));
}

TEST_F(GraphicPixelsTest, AStencilMaskShowsOnlyTheOverlapWithItsGraphic)
{
    RawImage* maskImage = NewRawImage("mask", CanvasObject());
    auto* mask = maskImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Mask>();
    // The child spans 200 ... 300 by 150 ... 250 and the mask 150 ... 250 by 100 ... 200, so they
    // share 200 ... 250 by 150 ... 200, the 50 x 50 counted below.
    RawImage* child = NewRawImage("child", maskImage->get_gameObject(), Vector2(100, 100), Vector2(50, 50));
    child->set_color(ZorvaEngine::Color(1, 0, 0, 1));
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 225, 175))) << "the overlap";
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 275, 225))) << "the child outside the mask";
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 175, 125))) << "the mask's own graphic";
    EXPECT_EQ(50 * 50, CountColour(pixels, kRed));

    // Hiding the graphic must not end the masking: the child still shows in the overlap while the
    // white is gone.
    mask->set_showMaskGraphic(false);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 225, 175)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 175, 125))) << "a hidden mask graphic draws nothing";
    EXPECT_EQ(0, CountColour(pixels, kWhite));
}

TEST_F(GraphicPixelsTest, AShadowAppearsBehindAtItsOffset)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    auto* shadow = image->get_gameObject()->AddComponent<ZorvaEngine::UI::Shadow>();
    // Opaque, unlike the default half-transparent black, so that the shadow's pixels match kRed
    // exactly.
    shadow->set_effectColor(ZorvaEngine::Color(1, 0, 0, 1));
    shadow->set_effectDistance(Vector2(10, -10));
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 200, 150)));
    EXPECT_TRUE(SameColour(kWhite, At(pixels, 245, 105))) << "the image over its shadow";
    EXPECT_TRUE(SameColour(kRed, At(pixels, 255, 150)));
    EXPECT_TRUE(SameColour(kRed, At(pixels, 200, 95)));
    // The shadow starts at x = 160, ten to the right of the image, so this point lies beside it.
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 155, 95)));
    // The shadow covers 160 ... 260 by 90 ... 190. Outside the image that leaves a strip of 10 x
    // 100 on the right and one of 10 x 90 below, 1900 pixels on top of the image's 10000.
    EXPECT_EQ(100 * 100 + 10 * 100 + 10 * 90, CountColour(pixels, kWhite) + CountColour(pixels, kRed));
}
} // namespace
