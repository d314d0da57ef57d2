// A scroll view drawn on Mesa and read back: of a column of three coloured rows only the row inside the masked
// viewport shows, and after scrolling to the top the first row shows there instead while the others are cut.

#include "packages/ui/Core/RectMask2D.h"
#include "packages/ui/Tests/ScrollRectSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Color;
using ZorvaEngine::Vector2;

TEST_F(ScrollRectTest, OnlyTheScrolledPartOfTheContentInsideTheMaskedViewportIsDrawn)
{
    ZorvaEngine::UI::ScrollRect* rect = NewScrollRect(Vector2(100, 300));
    rect->get_viewport()->get_gameObject()->AddComponent<ZorvaEngine::UI::RectMask2D>();
    // Rows of 100 x 100 from the top: red, green, blue; the view shows the middle one.
    const Color colours[] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    for (int i = 0; i < 3; ++i)
        NewRawImage("row", m_Content, Vector2(100, 100), Vector2(0, 100.0f - 100.0f * float(i)))->set_color(colours[i]);
    DrawCanvases();
    std::vector<uint8_t> frame = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(frame, 200, 150)));
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 0), At(frame, 200, 230))) << "the red row is above the view: cut";
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 0), At(frame, 200, 70))) << "the blue row is below the view: cut";

    // To the top: the content moves down by 100 in the same frame.
    rect->set_verticalNormalizedPosition(1.0f);
    rect->LateUpdate();
    frame = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(255, 0, 0), At(frame, 200, 150)));
    EXPECT_TRUE(SameColour(PixelOf(255, 0, 0), At(frame, 200, 102))) << "up to the view's lower edge";
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 0), At(frame, 200, 97))) << "the green row below is cut";
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 0), At(frame, 140, 150))) << "beside the view";
}
} // namespace
