// The message box drawn by an overlay canvas on Mesa and read back: hidden when it wakes, its panel and
// confirm button at their layout's place once the registry shows it, gone again after the confirm click.

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/KitsImage.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Vector2;

// Fixture for drawing a game window: it names the script images to load, builds one-coloured
// panels, counts pixels by colour and holds objects through strong handles until the test ends.
class WindowPixelsTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        // The game's classes are registered in kGameImage, so it has to be among the images before
        // the test creates a registry or a window.
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void TearDown() override
    {
        // The handles are freed before the base class tears down what it set up.
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        ImageTest::TearDown();
    }
    // One flat colour for each panel lets the test tell from a pixel alone which panel covers it.
    Image* Panel(const char* name, ZorvaEngine::GameObject* parent, Vector2 size, Vector2 position,
                 ZorvaEngine::Color colour)
    {
        Image* image = NewImage(name, parent, size, position);
        image->set_color(colour);
        return image;
    }

    // Looks at the whole frame, so it also finds a panel drawn at a place that no single-point
    // check looks at.
    static int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }

    // Strong handles keep the registry and the window from being collected while the test uses
    // them.
    std::vector<Tarvik::GCHandle> m_Held;
};

// Builds a message box by hand and draws three frames: after waking, after showing it through the
// registry and after the confirm click. Positions count from the parent's centre with y upwards,
// so the middle of the canvas is screen pixel 200, 150.
TEST_F(WindowPixelsTest, AShownMessageBoxDrawsItsPanelAndButtonWhereTheLayoutPutsThem)
{
    auto* registry = Tarvik::New<Game::KeyedObjectMap>();
    m_Held.push_back(Tarvik::NewStrongHandle(registry));
    ZorvaEngine::GameObject* canvas = CanvasObject();
    // The window object fills the canvas; its root holds a 200 x 100 blue panel with a 60 x 20 green confirm
    // button 30 points below the panel's centre.
    ZorvaEngine::GameObject* host = UIObject("MessageBox", canvas, Vector2(400, 300));
    // Kept inactive until its fields are set, so the window wakes only at SetActive(true) below,
    // with its registry and root in place.
    host->SetActive(false);
    auto* box = host->AddComponent<Game::MessageBoxWindow>();
    m_Held.push_back(Tarvik::NewStrongHandle(box));
    box->registry = registry;
    box->root = UIObject("Root", host, Vector2(400, 300));
    Image* panel = Panel("Panel", box->root, Vector2(200, 100), Vector2(0, 0), ZorvaEngine::Color(0, 0, 1, 1));
    ZorvaEngine::GameObject* row = UIObject("Buttons", panel->get_gameObject(), Vector2(200, 20), Vector2(0, -30));
    Image* confirm = Panel("Confirm", row, Vector2(60, 20), Vector2(0, 0), ZorvaEngine::Color(0, 1, 0, 1));
    box->confirmButton = confirm->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
    Image* cancel = Panel("Cancel", row, Vector2(60, 20), Vector2(-70, 0), ZorvaEngine::Color(1, 0, 0, 1));
    box->cancelButton = cancel->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
    // One button serves as both cancel and close.
    box->closeButton = box->cancelButton;
    // Centred at y 150 + 200 = 350, above the 300 high canvas, which keeps the label texts away
    // from the pixels sampled below.
    ZorvaEngine::GameObject* labels = UIObject("Labels", box->root, Vector2(10, 10), Vector2(0, 200));
    box->messageText = UIObject("Message", labels)->AddComponent<ZorvaEngine::UI::Text>();
    box->confirmLabelText = UIObject("Label1", labels)->AddComponent<ZorvaEngine::UI::Text>();
    box->secondLabelText = UIObject("Label2", labels)->AddComponent<ZorvaEngine::UI::Text>();
    host->SetActive(true);

    // Color takes parts from 0 to 1 and PixelOf takes bytes, so the panel's (0, 0, 1, 1) is looked
    // for as (0, 0, 255).
    const Pixel blue = PixelOf(0, 0, 255), green = PixelOf(0, 255, 0);
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(0, CountColour(pixels, blue) + CountColour(pixels, green)) << "a woken window is hidden";

    auto* args = Tarvik::New<Game::MessageBoxArgs>();
    args->message = Tarvik::String::New("Spend 5 coins?");
    // The test never registers the box itself; that the registry finds it under this id shows that
    // the window did so when it woke.
    registry->Show(Game::WindowIds::kMessageBoxWindow, args);
    pixels = DrawFrame();
    // Panel over screen pixels 100 ... 300 by 100 ... 200; the button over 170 ... 230 by 110 ... 130.
    EXPECT_TRUE(SameColour(blue, At(pixels, 105, 195)));
    // The button ends at y 130, so 170 is bare panel again, while 120 below is the button's centre
    // (150 - 30).
    EXPECT_TRUE(SameColour(blue, At(pixels, 200, 170)));
    EXPECT_TRUE(SameColour(green, At(pixels, 200, 120)));
    EXPECT_TRUE(SameColour(blue, At(pixels, 165, 120))) << "left of the button: the cancel button is hidden";
    // These three points lie 5 pixels outside the panel's left, right and upper edges.
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 95, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 305, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 205)));
    // Exact areas: 1200 green pixels, and 20000 - 1200 = 18800 blue ones. Another button drawn on
    // the panel would take its own area from the blue.
    EXPECT_EQ(60 * 20, CountColour(pixels, green));
    EXPECT_EQ(200 * 100 - 60 * 20, CountColour(pixels, blue));

    // Raises the click event directly, so no pointer input or hit test takes part.
    box->confirmButton->get_onClick()->Invoke();
    pixels = DrawFrame();
    EXPECT_EQ(0, CountColour(pixels, blue) + CountColour(pixels, green)) << "confirmed: hidden";
}
} // namespace
