// UI texts drawn by an overlay canvas on Mesa and read back: a 24-point word lights pixels only inside its
// rect, in each of its letters' columns, and a rich-text colour tag colours its word alone.

#include "packages/ui/Core/Tests/TextTestSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;

class TextPixelsTest : public TextTest
{
protected:
    static bool Lit(const Pixel& p) { return p[0] > 60 || p[1] > 60 || p[2] > 60; }
    static bool Reddish(const Pixel& p) { return p[0] > 120 && p[1] < 60 && p[2] < 60; }
    static bool Whitish(const Pixel& p) { return p[0] > 120 && p[1] > 120 && p[2] > 120; }
};

TEST_F(TextPixelsTest, A24PointWordLightsPixelsInsideItsRectOnlyAndInEveryLetter)
{
    Text* text = NewText("hello", CanvasObject(), DynamicFont(), "Hello", Vector2(200, 60), Vector2(0, 0));
    text->set_fontSize(24);
    const std::vector<uint8_t> pixels = DrawFrame();
    // The rect covers screen pixels 100 ... 300 and 120 ... 180.
    const int left = 100, right = 300, bottom = 120, top = 180;
    int inside = 0, outside = 0, minX = kWidth, maxX = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (!Lit(At(pixels, x, y)))
                continue;
            const bool in = x >= left && x < right && y >= bottom && y < top;
            (in ? inside : outside) += 1;
            if (in)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    EXPECT_EQ(0, outside);
    EXPECT_GT(inside, 150) << "five glyphs of 24 points";
    // Upper-left alignment: the word starts at the left edge and is about 60 pixels wide at this size.
    EXPECT_LT(minX, left + 6);
    EXPECT_GT(maxX - minX, 45);
    EXPECT_LT(maxX - minX, 90);
    // Glyphs, not a filled block: the rect's lit share stays low, and the gaps between letters are dark.
    EXPECT_LT(inside, (maxX - minX + 1) * 30);
    // Every fifth of the word's width has ink.
    for (int part = 0; part < 5; ++part)
    {
        const int x0 = minX + (maxX - minX + 1) * part / 5, x1 = minX + (maxX - minX + 1) * (part + 1) / 5;
        int ink = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = x0; x < x1; ++x)
                ink += Lit(At(pixels, x, y)) ? 1 : 0;
        EXPECT_GT(ink, 5) << "fifth " << part;
    }
    // The top of the rect holds the line: nothing in its lower half.
    for (int y = bottom; y < bottom + 20; ++y)
        for (int x = left; x < right; ++x)
            ASSERT_FALSE(Lit(At(pixels, x, y))) << x << "," << y;
}

TEST_F(TextPixelsTest, AColorTagColoursItsWordAndTheRestKeepsTheTextColour)
{
    Text* text = NewText("rich", CanvasObject(), DynamicFont(), "<color=red>RED</color> WHITE", Vector2(300, 60));
    text->set_fontSize(24);
    const std::vector<uint8_t> pixels = DrawFrame();
    int red = 0, white = 0, redMaxX = -1, whiteMinX = kWidth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const Pixel p = At(pixels, x, y);
            if (Reddish(p))
            {
                ++red;
                redMaxX = std::max(redMaxX, x);
            }
            if (Whitish(p))
            {
                ++white;
                whiteMinX = std::min(whiteMinX, x);
            }
        }
    EXPECT_GT(red, 40) << "the tagged word is red";
    EXPECT_GT(white, 80) << "the rest keeps the white text colour";
    EXPECT_LT(redMaxX, whiteMinX) << "red only in the first word, white only after it";
    EXPECT_LT(redMaxX - 50, 150) << "the red word starts the line at the rect's left edge (screen x 50)";
}
} // namespace
