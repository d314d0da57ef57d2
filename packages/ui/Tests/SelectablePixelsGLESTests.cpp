// A held button drawn by an overlay canvas on Mesa and read back: its white image shows the pressed tint once
// the fade is over.

#include "packages/ui/Tests/SelectableSupport.h"

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::Button;
using ZorvaEngine::UI::InputButton;

TEST_F(SelectableTest, AHeldButtonsWhiteImageShowsThePressedTintInPixels)
{
    ZorvaEngine::UI::EventSystem* system = NewEventSystem();
    Button* button = NewControl<Button>("button", CanvasObject(), Vector2(0, 0), Vector2(100, 100));
    DrawCanvases();
    EXPECT_TRUE(SameColour(PixelOf(255, 255, 255), At(DrawFrame(), 200, 150)));
    button->OnPointerDown(Pointer(system, InputButton::Left));
    for (int i = 0; i < 4; ++i)
        Frame(0.04);
    WillRender();
    const Pixel held = At(DrawFrame(), 200, 150);
    EXPECT_TRUE(SameColour(PixelOf(200, 200, 200), held)) << int(held[0]) << " " << int(held[1]) << " " << int(held[2]);
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 0), At(DrawFrame(), 100, 150))) << "outside the button";
}
} // namespace
