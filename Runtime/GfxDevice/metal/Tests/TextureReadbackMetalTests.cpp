/*
 * Reads pixels back from the active colour target, into images with ReadbackImage and into other
 * surfaces with GrabIntoRenderTexture. The usual source stores its row number in every byte, so a
 * single byte of a result tells which texture row it came from. Engine rows count from the bottom
 * and texture rows from the top, and most expected values follow from that flip. Images can be
 * checked as soon as the call returns, whereas grabs are flushed first because they may be GPU
 * work.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/MemorylessDepth.h"

namespace
{
class MetalReadbackTest : public MetalValidatedTextureTest
{
protected:
    // A colour target whose texture row r holds the value r in every byte, made the active target.
    RenderSurfaceMetal* RowNumberedTarget(uint32_t width, uint32_t height)
    {
        RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, width, height);
        std::vector<uint8_t> rows(size_t(width) * height * 4);
        // Row numbers stay distinct up to 256 rows; the tallest target used here has 100.
        for (uint32_t r = 0; r < height; ++r)
            std::fill_n(rows.begin() + size_t(r) * width * 4, width * 4, uint8_t(r));
        target->mainTexture->replaceRegion(MTLRegionMake2D(0, 0, width, height), 0, rows.data(), width * 4);
        // Makes the surface colour target 0, which is where both the readback and the grab take
        // their source.
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
        return target;
    }
};
} // namespace

TEST_F(MetalReadbackTest, TheRectangleMayReachTheTargetsEdgeButNotPassIt)
{
    RowNumberedTarget(8, 8);
    struct Case
    {
        RectInt rect;
        bool accepted;
    };
    // The bound is inclusive: 4 + 4 = 8 and 6 + 2 = 8 just fit the 8 x 8 target, while 5 + 4 and 7
    // + 2 give 9 and are refused.
    const Case cases[] = {
        {RectInt(4, 0, 4, 1), true},  // right edge = width
        {RectInt(5, 0, 4, 1), false}, // one pixel more
        {RectInt(0, 6, 1, 2), true},  // top edge = height
        {RectInt(0, 7, 1, 2), false},
    };
    for (const Case& c : cases)
    {
        // The 0xAA fill makes a write by a refused call visible.
        std::vector<uint8_t> pixels(8 * 8 * 4, 0xAA);
        ImageReference image(8, 8, 32, TextureFormat(4), pixels.data());
        // A new capture for each case, so the message count starts at zero.
        LogCapture log;
        EXPECT_EQ(c.accepted, Device().ReadbackImage(image, c.rect, 0, 0)) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(c.accepted ? 0 : 1, log.Count("Reading pixels out of bounds of the current active render texture"));
        if (!c.accepted)
        {
            EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0xAA), pixels);
        }
    }
}

TEST_F(MetalReadbackTest, TheBottomLeftPixelIsTheLastTextureRowUnlessTheProjectionIsInverted)
{
    // With 100 rows, engine row 0 of height 1 is texture row 100 - (0 + 1) = 99. With the
    // projection inverted the row is used as it stands, giving 0.
    RowNumberedTarget(4, 100);
    for (const bool inverted : {false, true})
    {
        Device().SetInvertProjectionMatrix(inverted);
        uint8_t pixel[4] = {};
        ImageReference image(1, 1, 4, TextureFormat(4), pixel);
        ASSERT_TRUE(Device().ReadbackImage(image, RectInt(0, 0, 1, 1), 0, 0));
        EXPECT_EQ(inverted ? 0 : 99, pixel[0]) << inverted;
    }
    // The flag is device state and would turn the row order of later reads around.
    Device().SetInvertProjectionMatrix(false);
}

TEST_F(MetalReadbackTest, RowsLandBottomRowFirstAtTheDestinationOffset)
{
    // The rectangle starts at engine row 2 and is 2 high, so it begins at texture row 10 - (2 + 2)
    // = 6. Rows 6 and 7 are read, then flipped, which puts 7 first.
    RowNumberedTarget(4, 10);
    std::vector<uint8_t> pixels(3 * 4 * 4, 0xEE);
    ImageReference image(3, 4, 12, TextureFormat(4), pixels.data());
    // Engine rows 2 and 3 from the bottom are texture rows 7 and 6.
    ASSERT_TRUE(Device().ReadbackImage(image, RectInt(1, 2, 2, 2), 1, 1));
    for (int32_t y = 0; y < 4; ++y)
    {
        for (int32_t x = 0; x < 3; ++x)
        {
            // The 2 x 2 block lands at offset (1, 1) and covers columns 1 to 2 and rows 1 to 2.
            // Everything else, including column 0 of the rows written, must keep 0xEE.
            const bool inside = x >= 1 && y >= 1 && y < 3;
            const uint8_t expected = inside ? uint8_t(y == 1 ? 7 : 6) : uint8_t(0xEE);
            EXPECT_EQ(expected, pixels[size_t(y * 12 + x * 4)]) << x << "," << y;
        }
    }
}

TEST_F(MetalReadbackTest, ADestinationRectangleOutsideTheImageIsRefusedAndNothingWritten)
{
    RowNumberedTarget(8, 8);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x33);
    ImageReference image(4, 4, 16, TextureFormat(4), pixels.data());
    LogCapture log;
    // The source rectangle is valid in both calls, so only the destination check can refuse: 3 + 2
    // = 5 exceeds the image's 4, first across and then up.
    EXPECT_FALSE(Device().ReadbackImage(image, RectInt(0, 0, 2, 2), 3, 0));
    EXPECT_FALSE(Device().ReadbackImage(image, RectInt(0, 0, 2, 2), 0, 3));
    EXPECT_EQ(2, log.Count("destination rectangle lies outside the image"));
    EXPECT_EQ(std::vector<uint8_t>(4 * 4 * 4, 0x33), pixels);
}

TEST_F(MetalReadbackTest, AWriteOnlyTargetLogsAndIsNotRead)
{
    RenderSurfaceMetal* target = RowNumberedTarget(4, 4);
    target->mainTexture->SetFramebufferOnly(true);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x77);
    ImageReference image(4, 4, 16, TextureFormat(4), pixels.data());
    LogCapture log;
    // True here means that the rectangles were accepted, not that pixels arrived; the log entry is
    // what reports the write-only texture.
    EXPECT_TRUE(Device().ReadbackImage(image, RectInt(0, 0, 4, 4), 0, 0));
    EXPECT_EQ(1, log.Count("Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only "
                           "Backbuffer' in PlayerSettings."));
}

TEST_F(MetalReadbackTest, AMultisampledTargetIsReadFromItsResolvedTexture)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
    // The single-sample texture the surface resolves into.
    RenderSurfaceMetal* single = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // The helper gives a multisampled surface no resolved texture, so the test supplies one.
    ASSERT_EQ(nullptr, target->secondTexture);
    // Takes a reference of its own, because the surface called single keeps holding the same
    // texture.
    target->secondTexture = Retain(single->mainTexture);
    const std::vector<uint8_t> resolved(4 * 4 * 4, 0x42);
    target->secondTexture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, resolved.data(), 16);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    uint8_t pixel[4] = {};
    ImageReference image(1, 1, 4, TextureFormat(4), pixel);
    ASSERT_TRUE(Device().ReadbackImage(image, RectInt(2, 2, 1, 1), 0, 0));
    // 0x42 was written to the second texture alone, so it shows which of the two was read.
    EXPECT_EQ(0x42, pixel[0]);
}

// ---- Grabs into render textures

TEST_F(MetalReadbackTest, AFullSameFormatGrabIsOneBlitFromRowZero)
{
    RenderSurfaceMetal* source = RowNumberedTarget(4, 6);
    RenderSurfaceMetal* destination = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 6);
    Device().GrabIntoRenderTexture(destination, RectInt(0, 0, 4, 6));
    Device().FlushCommands();
    // Equal bytes over the whole texture also prove that the rows were not flipped on the way.
    EXPECT_EQ(Bytes(source->mainTexture), Bytes(destination->mainTexture));
    // A clear at the start of the destination's next pass would throw the grabbed pixels away.
    EXPECT_EQ(kLoadActionLoad, destination->loadAction);
}

TEST_F(MetalReadbackTest, AGrabOfAnotherFormatConvertsIntoTheDestinationsFormat)
{
    // All four channels of a row hold the same value, so the change from RGBA to BGRA can't alter
    // the expected bytes; the test pins row order. The first row taken is 4 - (1 + 2) = 1.
    RowNumberedTarget(2, 4);
    RenderSurfaceMetal* destination = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 2, 2);
    // The engine's rows 1 and 2 from the bottom are texture rows 2 and 1; they keep the texture's order, as the
    // blit of a same-format grab does.
    Device().GrabIntoRenderTexture(destination, RectInt(0, 1, 2, 2));
    Device().FlushCommands();
    EXPECT_EQ(1, m_Env->Pixel(destination->mainTexture, 0, 0)[0]);
    EXPECT_EQ(2, m_Env->Pixel(destination->mainTexture, 1, 1)[0]);
}

TEST_F(MetalReadbackTest, MemorylessDepthInAutomaticModeStopsTheGrabSilentlyAndEndsMemorylessDepth)
{
    RenderSurfaceMetal* source = RowNumberedTarget(4, 4);
    RenderSurfaceMetalDepth* depth = m_Env->MakeDepthSurface(4, 4);
    // The grab looks only at this flag, so setting it on an ordinary depth surface is enough to
    // take the memoryless path.
    depth->flags |= kMetalSurfaceMemoryless;
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(source, depth));
    RenderSurfaceMetal* destination = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // Taken before the call, so that the comparison at the end shows whether anything was copied.
    const std::vector<uint8_t> before = Bytes(destination->mainTexture);
    *GetMemorylessDepthFlag() = 1;
    LogCapture log;
    Device().GrabIntoRenderTexture(destination, RectInt(0, 0, 4, 4));
    Device().FlushCommands();
    // The warning belongs to another memoryless mode; in this one the grab gives up without a word
    // and only clears the flag.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(0, *GetMemorylessDepthFlag());
    EXPECT_EQ(before, Bytes(destination->mainTexture));
    *GetMemorylessDepthFlag() = 1;
}

TEST_F(MetalReadbackTest, AGrabFromAWriteOnlyTargetLogsAndLeavesTheDestination)
{
    RenderSurfaceMetal* source = RowNumberedTarget(4, 4);
    source->mainTexture->SetFramebufferOnly(true);
    RenderSurfaceMetal* destination = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    const std::vector<uint8_t> before = Bytes(destination->mainTexture);
    LogCapture log;
    Device().GrabIntoRenderTexture(destination, RectInt(0, 0, 4, 4));
    Device().FlushCommands();
    // One message and an unchanged destination: the write-only check returns before any copy is
    // encoded.
    EXPECT_EQ(1, log.Count("Cannot read pixels from write-only backbuffer"));
    EXPECT_EQ(before, Bytes(destination->mainTexture));
}
