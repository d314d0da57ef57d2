// Canvas scalers: the scale of each mode for given screens (as a table), the limits of the setters, nested
// canvases left alone, disabling and enabling again, and writes to the canvas only when a value changed.

#include "packages/ui/Tests/ImageTestSupport.h"

#include <cmath>

namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::CanvasScaler;

// Each test adds a scaler to the same object as the Canvas, calls Update by hand and reads the
// outcome back from that Canvas, so no frame has to pass. The scaler setters change the scaler;
// the Canvas is expected to follow at the next Update, while disabling restores it at once. The
// last test also draws a frame, to show that the scale reaches the pixels.
class CanvasScalerTest : public ImageTest
{
protected:
    CanvasScaler* NewScaler(ZorvaEngine::GameObject* canvas) { return canvas->AddComponent<CanvasScaler>(); }
    static ZorvaEngine::Canvas* CanvasOf(ZorvaEngine::GameObject* go)
    {
        return go->GetComponent<ZorvaEngine::Canvas>();
    }
};

struct ScaleCase
{
    const char* name;
    int32_t width, height;
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchWidthOrHeight;
    float scale;
    float referencePixelsPerUnit;
};

TEST_F(CanvasScalerTest, EachModeScalesTheCanvasForTheScreen)
{
    using Mode = CanvasScaler::ScaleMode;
    using Match = CanvasScaler::ScreenMatchMode;
    // No row sets a reference resolution, so the figures rest on the default of 800 x 600. At 1600
    // x 600 the width ratio is 2 and the height ratio is 1: expand takes the smaller, shrink the
    // larger. Halfway is the geometric mean, sqrt(2 * 1) = 1.414, not the plain mean 1.5. For
    // points, 96 / 72 gives the scale and 100 * 72 / 96 = 75 the reference pixels.
    const ScaleCase cases[] = {
        {"twice the reference, match width", 1600, 1200, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 2,
         100},
        {"wider, match width", 1600, 600, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 2, 100},
        {"wider, match height", 1600, 600, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, 1, 100},
        {"wider, halfway", 1600, 600, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f), 100},
        {"wider, expand", 1600, 600, Mode::ScaleWithScreenSize, Match::Expand, 0, 1, 100},
        {"wider, shrink", 1600, 600, Mode::ScaleWithScreenSize, Match::Shrink, 0, 2, 100},
        {"physical points at the fallback DPI", 1600, 600, Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0,
         96.0f / 72.0f, 75},
        {"constant pixel size", 1600, 600, Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, 1.5f, 100},
    };
    for (const ScaleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made before the canvas and gone at the end of the iteration, so each row has its own
        // screen size.
        TestScreen screen(c.width, c.height);
        ZorvaEngine::GameObject* canvas = CanvasObject();
        CanvasScaler* scaler = NewScaler(canvas);
        scaler->set_uiScaleMode(c.mode);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(c.matchWidthOrHeight);
        // Set in every row but expected in the constant pixel size row alone; the others show that
        // their modes ignore it.
        scaler->set_scaleFactor(1.5f);
        scaler->Update();
        EXPECT_NEAR(c.scale, CanvasOf(canvas)->get_scaleFactor(), 1e-5f);
        EXPECT_NEAR(c.referencePixelsPerUnit, CanvasOf(canvas)->get_referencePixelsPerUnit(), 1e-4f);
        // The canvases pile up over the loop, so the used one is switched off before the next row.
        canvas->SetActive(false);
    }
}

TEST_F(CanvasScalerTest, SettersKeepTheirLimits)
{
    CanvasScaler* scaler = NewScaler(CanvasObject());
    // The limit is on the magnitude: 0 counts as positive and becomes 1e-5, while -1e-6 below
    // keeps its sign and becomes -1e-5.
    scaler->set_referenceResolution(Vector2(0, 600));
    EXPECT_EQ(1e-5f, scaler->get_referenceResolution().x);
    EXPECT_EQ(600.0f, scaler->get_referenceResolution().y);
    scaler->set_referenceResolution(Vector2(-1e-6f, 600));
    EXPECT_EQ(-1e-5f, scaler->get_referenceResolution().x);
    // Both parts are already beyond 1e-5 in magnitude, so they pass unchanged, the negative one
    // included.
    scaler->set_referenceResolution(Vector2(2e-5f, -3));
    EXPECT_EQ(2e-5f, scaler->get_referenceResolution().x);
    EXPECT_EQ(-3.0f, scaler->get_referenceResolution().y);
    scaler->set_scaleFactor(0);
    EXPECT_EQ(0.01f, scaler->get_scaleFactor());
    scaler->set_defaultSpriteDPI(0.5f);
    EXPECT_EQ(1.0f, scaler->get_defaultSpriteDPI());
}

TEST_F(CanvasScalerTest, ANestedCanvasIsLeftAlone)
{
    ZorvaEngine::GameObject* root = CanvasObject();
    ZorvaEngine::GameObject* nested = CanvasObject(UI::kRenderModeScreenSpaceOverlay, root);
    CanvasScaler* scaler = NewScaler(nested);
    scaler->set_scaleFactor(3);
    scaler->Update();
    EXPECT_EQ(1.0f, CanvasOf(root)->get_scaleFactor());
    // The scaler remembers the factor it last wrote; had Update gone through, this would be 3.
    EXPECT_EQ(1.0f, scaler->m_PrevScaleFactor) << "nothing was written";
}

TEST_F(CanvasScalerTest, DisablingRestoresTheDefaultsAndEnablingTheComputedScale)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    CanvasScaler* scaler = NewScaler(canvas);
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->set_physicalUnit(CanvasScaler::Unit::Inches);
    scaler->Update();
    // One inch at 96 dots per inch gives 96.
    EXPECT_EQ(96.0f, CanvasOf(canvas)->get_scaleFactor());
    scaler->set_enabled(false);
    EXPECT_EQ(1.0f, CanvasOf(canvas)->get_scaleFactor());
    EXPECT_EQ(100.0f, CanvasOf(canvas)->get_referencePixelsPerUnit());
    scaler->set_enabled(true);
    scaler->Update();
    // Since equal values are not written again, this also needs disabling to reset the remembered
    // factor: with 96 still remembered, the Canvas would stay at 1.
    EXPECT_EQ(96.0f, CanvasOf(canvas)->get_scaleFactor());
    EXPECT_NEAR(100.0f / 96.0f, CanvasOf(canvas)->get_referencePixelsPerUnit(), 1e-5f);

    // Written only on a change: a value put on the canvas by hand stays while the scaler's is the same.
    CanvasOf(canvas)->set_scaleFactor(5);
    scaler->Update();
    EXPECT_EQ(5.0f, CanvasOf(canvas)->get_scaleFactor());
    // The computed factor moves from 96 to 48, which differs from the remembered one, so the 5 is
    // overwritten.
    scaler->set_fallbackScreenDPI(48);
    scaler->Update();
    EXPECT_EQ(48.0f, CanvasOf(canvas)->get_scaleFactor());
}

TEST_F(CanvasScalerTest, AScaledCanvasDrawsItsImagesAtTheScale)
{
    // 400 x 300 against a reference of 200 x 150: everything twice as large.
    ZorvaEngine::GameObject* canvas = CanvasObject();
    CanvasScaler* scaler = NewScaler(canvas);
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(Vector2(200, 150));
    // Both ratios are 2, so the match value has no influence on the result here.
    scaler->set_matchWidthOrHeight(0.5f);
    scaler->Update();
    Image* image = NewImage("image", canvas, Vector2(50, 50));
    image->set_sprite(NewSprite(WhiteTexture(4, 4)));
    const std::vector<uint8_t> pixels = DrawFrame();
    int white = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        white += pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255 ? 1 : 0;
    // The 50 x 50 image covers 100 x 100 pixels around the centre (200, 150), so x runs from 150
    // to 249 and y from 100 to 199. The two probes below lie just inside a corner and just outside
    // the left edge.
    EXPECT_EQ(100 * 100, white);
    EXPECT_EQ(255, At(pixels, 151, 101)[0]);
    EXPECT_EQ(0, At(pixels, 148, 150)[0]);
}
} // namespace
