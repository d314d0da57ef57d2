// Render textures as render targets on the OpenGL ES device, read back from Mesa: activation with its
// fallback to the back buffer, mips and viewports, the resolve of a multisampled texture switched away from,
// mip generation, grabs of the back buffer, discards and clears.

#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/LogCapture.h"

#include <string>

namespace
{
using rendertexturetest::Pixel;
using rendertexturetest::PixelOf;

// The clears below use 0 or 1 per channel, which become exactly 0 or 255 in an 8 bit target, so
// these colours can be compared for equality without a tolerance.
const Pixel kTargetRed = {255, 0, 0, 255}, kTargetGreen = {0, 255, 0, 255}, kTargetBlue = {0, 0, 255, 255},
            kTargetWhite = {255, 255, 255, 255};

// Viewport and mip level are read back from the device, not from the texture, so a test sees what
// an activation really set up there.
class RenderTextureActivationTest : public RenderTextureGLESTest
{
protected:
    RectInt Viewport() { return m_Device->GetViewport(); }
    // The first render target word holds the level bound after clamping, not the level asked for:
    // a request for level 9 of a 64 x 64 texture with mips reads back as 6.
    int32_t TargetMip() { return m_Device->GetBuiltinParamValues().renderTargetWords[0]; }
    // Paints a square block by limiting a clear to a scissor rectangle. The scissor is switched
    // off again at the end, since a later Clear would otherwise reach only this block.
    void FillQuadrant(int32_t x, int32_t y, int32_t size, float r, float g, float b)
    {
        m_Device->SetScissorRect(RectInt(x, y, size, size));
        Clear(r, g, b, 1);
        m_Device->DisableScissor();
    }
    // Multisampled textures resolve into their own surface when the driver does not resolve them itself.
    bool DriverRendersMultisampled() const
    {
        // The limit of 4 matches the sample count the resolve test asks for.
        return GetGraphicsCaps().hasMultiSample && GetGraphicsCaps().gles.maxSamples >= 4;
    }
};

TEST_F(RenderTextureActivationTest, AClearedTextureIsSampledOntoTheBackBuffer)
{
    RenderTexture& texture = New(64, 64);
    // There is no call to Create before this: activating a texture that does not exist yet creates
    // it.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(&texture, RenderTexture::GetActive(0));
    EXPECT_EQ(RectInt(0, 0, 64, 64), Viewport());
    Clear(1, 0, 0, 1);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer());
    // The back buffer takes the screen's size as its viewport.
    EXPECT_EQ(RectInt(0, 0, kScreenWidth, kScreenHeight), Viewport());
    // Blue under the drawn texture makes a missing or misplaced draw visible, as red can then come
    // only from sampling the texture.
    Clear(0, 0, 1, 1);
    DrawTexture(texture.GetTextureID(), 64, 64);
    const std::vector<uint8_t> pixels = Read(0, 0, 64, 64);
    // The corners and the middle are enough to notice a draw that is shifted, scaled or cut off at
    // an edge.
    for (int32_t y : {0, 31, 63})
        for (int32_t x : {0, 32, 63})
            EXPECT_EQ(kTargetRed, PixelOf(pixels, 64, x, y)) << x << "," << y;
}

TEST_F(RenderTextureActivationTest, ATextureThatCannotBeMadeBindsTheBackBufferWithTheScreensViewport)
{
    // With another texture bound first, the back buffer and its viewport can only be the result of
    // the failed activation, not a state left from before.
    RenderTexture& other = New(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&other));
    RenderTexture& broken = New(0, 16);
    LogCapture log;
    // The call still returns true: falling back to the back buffer counts as a successful
    // activation, so a caller learns of the failure from the log or from IsCreated.
    EXPECT_TRUE(RenderTexture::SetActive(&broken));
    EXPECT_EQ(1, log.Count("RenderTexture.Create failed: width & height must be larger than 0"));
    EXPECT_FALSE(broken.IsCreated());
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer());
    EXPECT_EQ(RectInt(0, 0, kScreenWidth, kScreenHeight), Viewport());
    // Flag bit 0 keeps the viewport as it was.
    m_Device->SetViewport(RectInt(1, 2, 3, 4));
    // Without the flag this activation would set the viewport to the whole 16 x 16 texture, as the
    // first test shows for its 64 x 64 one.
    ASSERT_TRUE(RenderTexture::SetActive(&other, 0, -1, 0, kSetActiveKeepViewport));
    EXPECT_EQ(RectInt(1, 2, 3, 4), Viewport());
}

TEST_F(RenderTextureActivationTest, MipsChooseTheTargetLevelAndItsViewport)
{
    // A 64 x 64 texture has levels 0 to 6. Level 5 has a side of 64 >> 5 = 2, a request for 9 is
    // clamped to 6 with a side of 1, and -3 is clamped to 0. Without mips any request ends at
    // level 0.
    const struct
    {
        bool mips;
        int32_t asked, mip, viewport;
    } cases[] = {
        {true, 5, 5, 2}, {true, 0, 0, 64}, {true, 9, 6, 1}, {true, -3, 0, 64}, {false, 5, 0, 64},
    };
    for (const auto& c : cases)
    {
        RenderTexture& texture = New(64, 64);
        texture.SetMipMap(c.mips);
        texture.SetAutoGenerateMips(false);
        ASSERT_TRUE(RenderTexture::SetActive(&texture, c.asked));
        EXPECT_EQ(c.mip, TargetMip()) << c.mips << " " << c.asked;
        EXPECT_EQ(RectInt(0, 0, c.viewport, c.viewport), Viewport()) << c.mips << " " << c.asked;
    }
    // The level a texture was bound at is the level drawn into: mip 5 of a cleared 64 x 64 texture.
    RenderTexture& texture = New(64, 64);
    texture.SetMipMap(true);
    // Automatic generation is off so that level 5 holds only what is cleared into it below.
    texture.SetAutoGenerateMips(false);
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0));
    Clear(0, 0, 1, 1);
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 5));
    Clear(0, 1, 0, 1);
    // Level 5 is 2 x 2, so (1, 1) is its last pixel.
    EXPECT_EQ(kTargetGreen, ReadPixel(1, 1));
    // Going back to level 0 shows that the green clear touched level 5 alone.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0));
    EXPECT_EQ(kTargetBlue, ReadPixel(1, 1));
}

TEST_F(RenderTextureActivationTest, AMultisampledTextureSwitchedAwayFromResolvesFirstUnlessAskedNotTo)
{
    if (!DriverRendersMultisampled())
        GTEST_SKIP() << "the driver renders no multisampled targets";
    RenderTexture& texture = New(32, 32);
    // The sample count has to be set before the activation, because that is when the surfaces are
    // created from the descriptor.
    texture.SetAntiAliasing(4);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Everything below compares the multisampled surface with a separate resolved one, so the test
    // stops here if the texture has none.
    ASSERT_NE(nullptr, texture.GetResolvedColorSurface());
    Clear(0, 0, 1, 1);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    Clear(0, 0, 0, 1);
    // Drawing by texture ID samples the resolved surface. The colour on the screen is therefore
    // that of the last resolve, not of the last clear of the multisampled surface.
    DrawTexture(texture.GetTextureID(), 32, 32);
    EXPECT_EQ(kTargetBlue, ReadPixel(16, 16));

    // With setup bit 5 the switch leaves the resolved surface as it was.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // From here the two surfaces differ: the multisampled one is green, the resolved one still
    // blue.
    Clear(0, 1, 0, 1);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, kSetActiveSkipResolve));
    Clear(0, 0, 0, 1);
    DrawTexture(texture.GetTextureID(), 32, 32);
    EXPECT_EQ(kTargetBlue, ReadPixel(16, 16));

    // Switched away normally, the green of the multisampled surface comes through.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Nothing is drawn between the two switches, so the green that arrives is the clear made
    // before the skipped resolve. The multisampled surface kept it while it was unbound.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    Clear(0, 0, 0, 1);
    DrawTexture(texture.GetTextureID(), 32, 32);
    EXPECT_EQ(kTargetGreen, ReadPixel(16, 16));

    // Bound again with bit 1, a texture that stays bound resolves too.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    Clear(1, 0, 0, 1);
    // The texture is already bound, so no switch away triggers this resolve; the flag does.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0, kSetActiveResolveBoundTargets));
    // Leaving with the resolve skipped makes sure that the red seen below came from the flagged
    // activation and not from this switch.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0, kSetActiveSkipResolve));
    Clear(0, 0, 0, 1);
    DrawTexture(texture.GetTextureID(), 32, 32);
    EXPECT_EQ(kTargetRed, ReadPixel(16, 16));
}

TEST_F(RenderTextureActivationTest, GenerateMipsAveragesTheQuadrantsIntoTheLastLevel)
{
    // The smallest size with a second level: level 1 is a single pixel that averages all four of
    // level 0.
    RenderTexture& texture = New(2, 2);
    texture.SetMipMap(true);
    texture.SetAutoGenerateMips(false);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Red, green, blue and white give each colour channel two full and two empty pixels, so each
    // averages (255 + 255 + 0 + 0) / 4 = 127.5. Alpha is 255 in all four and has to stay so.
    FillQuadrant(0, 0, 1, 1, 0, 0);
    FillQuadrant(1, 0, 1, 0, 1, 0);
    FillQuadrant(0, 1, 1, 0, 0, 1);
    FillQuadrant(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(kTargetGreen, ReadPixel(1, 0));
    {
        // The counter lives only in this block, so it sees the calls of GenerateMips and none of
        // the setup.
        GLCallCounter counter(m_Device->GetApi());
        texture.GenerateMips();
        EXPECT_EQ(1, counter.Count("glGenerateMipmap"));
    }
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 1));
    const Pixel average = ReadPixel(0, 0);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(127.5, average[channel], 1.0) << channel;
    EXPECT_EQ(255, average[3]);
}

TEST_F(RenderTextureActivationTest, GenerateMipsRefusesTexturesItCannotServe)
{
    // Each row breaks one condition and meets the other two, so the message tells which check
    // refused the texture.
    const struct
    {
        bool create, mips, automatic;
        const char* message;
    } cases[] = {
        {false, true, false,
         "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color "
         "surface."},
        {true, false, false,
         "RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true)."},
        {true, true, true,
         "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set "
         "autoGenerateMips to false to disable that behavior)."},
    };
    for (const auto& c : cases)
    {
        RenderTexture& texture = New(16, 16);
        texture.SetMipMap(c.mips);
        texture.SetAutoGenerateMips(c.automatic);
        // The first row leaves the texture without surfaces; the others need them to get past the
        // check for a colour surface.
        if (c.create)
        {
            ASSERT_TRUE(texture.Create());
        }
        LogCapture log;
        GLCallCounter counter(m_Device->GetApi());
        texture.GenerateMips();
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(c.message, log.Entries()[0].message);
        // The message carries the texture's instance ID, which ties the log entry to the object it
        // is about.
        EXPECT_EQ(texture.GetInstanceID(), log.Entries()[0].instanceID);
        // A refusal has to come before the driver is called, so that no level is overwritten.
        EXPECT_EQ(0, counter.Count("glGenerateMipmap"));
    }
}

TEST_F(RenderTextureActivationTest, GrabPixelsCopiesTheClampedRectangleOfTheBackBuffer)
{
    // The rectangle is cut at the edges, not moved inside. Columns -10 to 89 keep 0 to 63, a width
    // of 64, and rows -7 to 12 keep 0 to 12, a height of 13. A rectangle that fits stays as it is.
    const struct
    {
        int32_t x, y, width, height;
        int32_t wantX, wantY, wantWidth, wantHeight;
    } cases[] = {
        {-10, 0, 100, 50, 0, 0, 64, 50},
        {5, -7, 10, 20, 5, 0, 10, 13},
        {0, 0, 64, 64, 0, 0, 64, 64},
    };
    for (const auto& c : cases)
    {
        int32_t x = c.x, y = c.y, width = c.width, height = c.height;
        // The rectangle is changed in place, so copies are passed and the case keeps its input for
        // the failure message.
        RenderTexture::ClampGrabRect(64, 64, x, y, width, height);
        EXPECT_EQ((std::vector<int32_t>{c.wantX, c.wantY, c.wantWidth, c.wantHeight}),
                  (std::vector<int32_t>{x, y, width, height}))
            << c.x << "," << c.y << " " << c.width << "x" << c.height;
    }

    // The back buffer: blue, with a red block at (8, 8) to (15, 15) and a white row at y 60.
    RenderTexture& texture = New(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Green marks the texture's own contents, so a pixel that the grab did not write can be told
    // from a blue one that it did.
    Clear(0, 1, 0, 1);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    Clear(0, 0, 1, 1);
    FillQuadrant(8, 8, 8, 1, 0, 0);
    m_Device->SetScissorRect(RectInt(0, 60, 64, 1));
    Clear(1, 1, 1, 1);
    m_Device->DisableScissor();
    // The rectangle is clamped to 64 x 50 at (0, 0). The 10 columns cut off on the left do not
    // shift the copy: the red block arrives at (8, 8), where it is on the screen.
    texture.GrabPixels(-10, 0, 100, 50);
    EXPECT_EQ(1, m_Device->GetFrameStats().GetDrawStats().grabIntoRenderTextures);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const std::vector<uint8_t> grabbed = Read(0, 0, 64, 64);
    EXPECT_EQ(kTargetBlue, PixelOf(grabbed, 64, 0, 0));
    EXPECT_EQ(kTargetRed, PixelOf(grabbed, 64, 8, 8));
    EXPECT_EQ(kTargetRed, PixelOf(grabbed, 64, 15, 15));
    EXPECT_EQ(kTargetBlue, PixelOf(grabbed, 64, 16, 16));
    // (63, 49) is the last pixel of the clamped rectangle, in its last column and last row.
    EXPECT_EQ(kTargetBlue, PixelOf(grabbed, 64, 63, 49));
    // Rows from 50 up were not grabbed: the texture's own green stays, the white row too.
    EXPECT_EQ(kTargetGreen, PixelOf(grabbed, 64, 0, 50));
    EXPECT_EQ(kTargetGreen, PixelOf(grabbed, 64, 10, 60));

    // A texture not yet made is made for the grab.
    RenderTexture& fresh = New(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    // The source is exactly the red block. It lands at the texture's origin, not at (8, 8), so
    // pixels (0, 0) and (7, 7) are its two corners.
    fresh.GrabPixels(8, 8, 8, 8);
    EXPECT_TRUE(fresh.IsCreated());
    ASSERT_TRUE(RenderTexture::SetActive(&fresh));
    EXPECT_EQ(kTargetRed, ReadPixel(0, 0));
    EXPECT_EQ(kTargetRed, ReadPixel(7, 7));
}

TEST_F(RenderTextureActivationTest, ClearAllClearsATextureThatIsNotBoundAndRestoresTheTarget)
{
    RenderTexture& target = New(32, 32);
    RenderTexture& other = New(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&other));
    // White differs from the zeros ClearAll writes in every channel, alpha included.
    Clear(1, 1, 1, 1);
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    Clear(0, 1, 0, 1);
    // A viewport unlike the full 32 x 32 of the target shows whether ClearAll puts back the one in
    // use or merely binds the target again with its default.
    m_Device->SetViewport(RectInt(2, 3, 4, 5));
    other.ClearAll();
    EXPECT_EQ(&target, RenderTexture::GetActive(0));
    EXPECT_EQ(RectInt(2, 3, 4, 5), Viewport());
    EXPECT_EQ(1, other.GetUpdateCount());
    EXPECT_EQ(kTargetGreen, ReadPixel(1, 1));
    ASSERT_TRUE(RenderTexture::SetActive(&other));
    EXPECT_EQ((Pixel{0, 0, 0, 0}), ReadPixel(3, 3));
    // Bound, it is cleared where it is.
    Clear(1, 0, 0, 1);
    other.ClearAll();
    EXPECT_EQ((Pixel{0, 0, 0, 0}), ReadPixel(3, 3));
    // Clearing the texture while it is bound adds nothing to the count, which still stands at the
    // 1 seen after the clear from outside.
    EXPECT_EQ(1, other.GetUpdateCount());
}

TEST_F(RenderTextureActivationTest, SetActiveTakesThePendingActionsAndDecidesTheTexturesOrientation)
{
    RenderTexture& texture = New(16, 16);
    // The surfaces must exist before the activation, because the pending actions are stored on
    // them.
    ASSERT_TRUE(texture.Create());
    RenderSurfaceBase* color = texture.GetColorSurface();
    // Both values differ from the load and store the surface returns to, so the reset can be seen.
    color->loadAction = kLoadActionClear;
    color->storeAction = kStoreActionDontCare;
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Consumed by the setup.
    EXPECT_EQ(kLoadActionLoad, color->loadAction);
    EXPECT_EQ(kStoreActionStore, color->storeAction);
    // No render texture is upside down on this device.
    EXPECT_TRUE(GetGraphicsCaps().hasNoProjectionFlip);
    EXPECT_FALSE(m_Device->IsInvertProjectionMatrix());
    EXPECT_TRUE(texture.IsUpright());
    EXPECT_FALSE(RenderTexture::NeedsProjectionInversion(&texture));
    const float texelHeight = texture.GetTexelSizeY();
    // Asking for the flipped sign has no effect on a device that does not flip: the texel height
    // stays positive.
    texture.SetTexelHeightSign(false);
    EXPECT_EQ(texelHeight, texture.GetTexelSizeY());

    // On a device that flips, a texture that allows it renders upside down with a negative texel height.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole device, so the results from here on are kept in locals and
    // compared after the value is put back.
    caps.hasNoProjectionFlip = false;
    // The texture is already bound, yet its orientation is decided anew: each activation works it
    // out from the caps and the descriptor.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const bool upright = texture.IsUpright();
    const bool needs = RenderTexture::NeedsProjectionInversion(&texture);
    texture.SetTexelHeightSign(false);
    const float flipped = texture.GetTexelSizeY();
    // A texture that does not allow the flip stays upright.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    // The texture is unbound first, since releasing an active one posts a warning. With its
    // surfaces gone, the next activation creates it from the changed descriptor.
    texture.Release();
    RenderTextureDesc desc = texture.GetRenderTextureDesc();
    desc.flags &= ~uint32_t(kRenderTextureAllowVerticalFlip);
    texture.SetRenderTextureDesc(desc);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const bool uprightWithoutFlip = texture.IsUpright();
    caps.hasNoProjectionFlip = true;
    EXPECT_FALSE(upright);
    EXPECT_TRUE(needs);
    EXPECT_EQ(-texelHeight, flipped);
    EXPECT_TRUE(uprightWithoutFlip);
}

TEST_F(RenderTextureActivationTest, DiscardingMarksTheChosenSurfacesOnlyOnceCreated)
{
    RenderTexture& texture = New(16, 16);
    {
        GLCallCounter counter(m_Device->GetApi());
        // Discarding before creation makes no driver call and does not create the texture; there
        // are no surfaces to mark yet.
        texture.DiscardContents(true, true);
        EXPECT_EQ(0, counter.Total());
        EXPECT_FALSE(texture.IsCreated());
    }
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    RenderSurfaceBase* color = texture.GetColorSurface();
    RenderSurfaceBase* depth = texture.GetDepthSurface();
    EXPECT_EQ(kLoadActionLoad, color->loadAction);
    // The first argument chooses the colour surface, the second the depth surface, and one does
    // not affect the other.
    texture.DiscardContents(true, false);
    EXPECT_EQ(kLoadActionDontCare, color->loadAction);
    EXPECT_EQ(kLoadActionLoad, depth->loadAction);
    texture.DiscardContents(false, true);
    EXPECT_EQ(kLoadActionDontCare, depth->loadAction);
    // The next activation takes the actions and starts again from loading.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(kLoadActionLoad, color->loadAction);
    EXPECT_EQ(kLoadActionLoad, depth->loadAction);
}
TEST_F(RenderTextureActivationTest, AMemorylessColourSurfaceNeitherLoadsNorStoresNorTakesGrabs)
{
    RenderTexture& texture = New(16, 16);
    RenderTextureDesc desc = texture.GetRenderTextureDesc();
    // Only the colour surface is memoryless. The depth surface stays ordinary and serves as the
    // comparison below.
    desc.memoryless = kMemorylessColor;
    texture.SetRenderTextureDesc(desc);
    ASSERT_TRUE(texture.Create());
    RenderSurfaceBase* color = texture.GetColorSurface();
    ASSERT_NE(nullptr, color);
    // Someone asks the memoryless surface to load and store its contents.
    color->loadAction = kLoadActionLoad;
    color->storeAction = kStoreActionStore;
    RenderSurfaceBase* depth = texture.GetDepthSurface();
    // A clear action differs from the load it falls back to, so a consumed action on the depth
    // surface can be recognised.
    depth->loadAction = kLoadActionClear;
    // The warnings are posted once in the run.
    ClearLogStringOnce();
    LogCapture log;
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(1, log.Count("Ignoring color surface load action as it is memoryless"));
    EXPECT_EQ(1, log.Count("Ignoring color surface store action as it is memoryless"));
    EXPECT_EQ(2u, log.Entries().size()) << "the depth surface is not memoryless";
    // A memoryless surface keeps its pending actions; the other one's are used up.
    EXPECT_EQ(kLoadActionLoad, color->loadAction);
    EXPECT_EQ(kStoreActionStore, color->storeAction);
    EXPECT_EQ(kLoadActionLoad, depth->loadAction);

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    log.Clear();
    // The grab is refused with an error instead of being copied, so the counter of grabs stays at
    // 0.
    texture.GrabPixels(0, 0, 8, 8);
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.",
              log.Entries()[0].message);
    EXPECT_EQ(texture.GetInstanceID(), log.Entries()[0].instanceID);
    EXPECT_EQ(0, m_Device->GetFrameStats().GetDrawStats().grabIntoRenderTextures);
}
} // namespace
