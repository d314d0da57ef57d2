/*
 * Runs texture copies, the blit to a target, plug-in updates and mip generation on the device and
 * compares the bytes read back. The formats decide how a copy is made: equal formats go through a
 * blit encoder, formats of equal texel size through a format view, and others are drawn level by
 * level. Device calls only encode work, so a case calls Run before it reads a texture. Most cases
 * copy from ID 10 to ID 11, and the base fixture also fails a case that leaves a validation error.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/TextureDecompression.h"

#include <numeric>

namespace
{
// The bytes count up from `start` and wrap after 255, so neighbouring texels differ and a shifted
// copy shows up.
std::vector<uint8_t> CopyPattern(size_t size, uint8_t start)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

class MetalTextureCopyTest : public MetalValidatedTextureTest
{
protected:
    // PVRTC levels are read whole, both strides 0.
    static std::vector<uint8_t> PVRTCBytes(MTLTexture* texture)
    {
        MTLExecution::WaitUntilIdle();
        // The chain size covers at least level 0, the one level read here. Any bytes beyond it
        // stay zero and compare equal on both sides.
        std::vector<uint8_t> bytes(size_t(GetMipChainSize(int32_t(texture->width()), int32_t(texture->height()), 33)));
        texture->ReadRegion(MTLRegionMake3D(0, 0, 0, texture->width(), texture->height(), 1), 0, 0, bytes.data(), 0, 0);
        return bytes;
    }
    void Run()
    {
        // The flush has to come before the wait: work that has not been submitted is nothing to
        // wait for.
        Device().FlushCommands();
        MTLExecution::WaitUntilIdle();
    }
};
} // namespace

TEST_F(MetalTextureCopyTest, AWholeCopyOfTheSameFormatCopiesEveryLevel)
{
    // Four levels of 8 x 8 with 4 bytes per pixel: (64 + 16 + 4 + 1) * 4 = 340 bytes.
    const std::vector<uint8_t> source = CopyPattern(size_t(GetMipChainSize(8, 8, 4)), 1);
    const std::vector<uint8_t> zeros(source.size(), 0);
    Upload2D(10, 4, source.data(), 8, 8, 4);
    Upload2D(11, 4, zeros.data(), 8, 8, 4);
    // Inside an open pass: the copy ends it and runs on a blit encoder.
    Context().EnsureRenderEncoder();
    Device().CopyTexture(10, 11);
    // Checked before Run, so it must be the copy that ended the pass and not the flush.
    EXPECT_FALSE(Context().IsRenderEncoderOpen());
    Run();
    for (uint32_t level = 0; level < 4; ++level)
        EXPECT_EQ(Bytes(Textures().GetTexture(10), level), Bytes(Textures().GetTexture(11), level)) << level;
}

TEST_F(MetalTextureCopyTest, ARegionCopyWritesOnlyItsRectangle)
{
    // These 256 bytes hold each value exactly once, so a texel taken from the wrong place cannot
    // match.
    const std::vector<uint8_t> source = CopyPattern(8 * 8 * 4, 3);
    const std::vector<uint8_t> destination(8 * 8 * 4, 0xEE);
    Upload2D(10, 4, source.data(), 8, 8);
    Upload2D(11, 4, destination.data(), 8, 8);
    // Takes 3 x 2 texels from (1, 2) and puts them at (4, 5), which covers columns 4 to 6 and rows
    // 5 and 6 of the destination.
    Device().CopyTextureRegion(10, 0, 0, RectInt(1, 2, 3, 2), 11, 0, 0, 4, 5);
    Run();
    const std::vector<uint8_t> after = Bytes(Textures().GetTexture(11));
    for (int32_t y = 0; y < 8; ++y)
    {
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            for (int32_t c = 0; c < 4; ++c)
            {
                // Maps a destination texel back to its source. (4, 5) comes from (1, 2), byte (2 *
                // 8 + 1) * 4 = 68, which holds 3 + 68 = 71. Outside the rectangle the old 0xEE has
                // to remain.
                const uint8_t expected =
                    inside ? source[size_t(((y - 5 + 2) * 8 + (x - 4 + 1)) * 4 + c)] : uint8_t(0xEE);
                ASSERT_EQ(expected, after[size_t((y * 8 + x) * 4 + c)]) << x << "," << y;
            }
        }
    }
}

TEST_F(MetalTextureCopyTest, AnotherViewCompatibleFormatIsWrittenThroughAFormatView)
{
    const std::vector<uint8_t> source = CopyPattern(4 * 4 * 4, 9);
    const std::vector<uint8_t> zeros(source.size(), 0);
    Device().UploadTexture2D(10, Desc(4, source.data(), 4, 4, 1, true)); // sRGB
    Upload2D(11, 4, zeros.data(), 4, 4);
    // Used only up to the copy, which puts another texture under ID 11; that is why the ID is
    // looked up again afterwards.
    MTLTexture* before = Textures().GetTexture(11);
    // These two conditions make the case meaningful: the formats must differ, and the destination
    // must still lack the usage that a format view needs.
    ASSERT_NE(Textures().GetTexture(10)->pixelFormat(), before->pixelFormat());
    ASSERT_EQ(0u, before->usage() & MTLTextureUsagePixelFormatView);
    Device().CopyTexture(10, 11);
    Run();
    // The destination was re-created with view usage under its ID, keeping its format, and holds the bytes.
    MTLTexture* after = Textures().GetTexture(11);
    EXPECT_NE(0u, after->usage() & MTLTextureUsagePixelFormatView);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, after->pixelFormat());
    // The bytes arrive unchanged, so no sRGB conversion takes place on the way.
    EXPECT_EQ(source, Bytes(after));
}

TEST_F(MetalTextureCopyTest, FormatsOfAnotherSizeAreDrawnMipByMipThroughTheFinalBlit)
{
    // One byte per pixel: 16 for the 4 x 4 level and 4 for the 2 x 2 level. The RGBA destination
    // needs four times that, 64 + 16.
    const std::vector<uint8_t> source(16 + 4, 0x40);
    const std::vector<uint8_t> destination(64 + 16, 0x11);
    Upload2D(10, 63, source.data(), 4, 4, 2); // R8
    Upload2D(11, 4, destination.data(), 4, 4, 2);
    // Neither texture starts with the usage the drawn copy needs, so the copy has to re-create
    // both.
    ASSERT_EQ(0u, Textures().GetTexture(10)->usage() & MTLTextureUsagePixelFormatView);
    ASSERT_EQ(0u, Textures().GetTexture(11)->usage() & MTLTextureUsageRenderTarget);
    std::vector<MTLRecordedCall> calls;
    {
        // setLevel: belongs to the attachment of the pass and the others to the encoder. Together
        // they show which level a pass writes and what it draws there.
        MetalRecording recording(MTLRecorder::Selectors(
            {"setRenderPipelineState:", "setFragmentTexture:atIndex:", "setLevel:",
             "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:"}));
        Device().CopyTexture(10, 11);
        calls = MTLRecorder::Calls();
    }
    Run();
    // Both are re-created under their IDs with the usage the drawn copy needs.
    MTLTexture* from = Textures().GetTexture(10);
    MTLTexture* to = Textures().GetTexture(11);
    EXPECT_NE(0u, from->usage() & MTLTextureUsagePixelFormatView);
    EXPECT_NE(0u, to->usage() & MTLTextureUsageRenderTarget);
    EXPECT_EQ(MTLPixelFormatRGBA8Unorm, to->pixelFormat());
    ASSERT_NE(nullptr, Metal().GetFinalBlitPipeline());
    EXPECT_EQ("Final Blit", Metal().GetFinalBlitPipeline()->Descriptor().label());
    std::vector<std::string> selectors;
    std::vector<int64_t> levels, indexCounts;
    for (const MTLRecordedCall& call : calls)
    {
        selectors.push_back(call.selector);
        // The first argument is the mip level that the pass renders into.
        if (call.selector == "setLevel:")
            levels.push_back(call.arguments[0].integer);
        // Only the indexed draw was recorded under a name that starts with "draw", and its
        // argument 1 is the index count.
        if (call.selector.compare(0, 4, "draw") == 0)
            indexCounts.push_back(call.arguments[1].integer);
    }
    // One drawn pass per mip: level 0 straight from the texture, level 1 through a one-level view.
    const std::vector<std::string> perMip = {"setLevel:", "setRenderPipelineState:", "setFragmentTexture:atIndex:",
                                             "drawIndexedPrimitives:indexCount:indexType:indexBuffer:"
                                             "indexBufferOffset:"};
    // The whole sequence once per mip. A repeated, missing or reordered call in either pass makes
    // the lists differ.
    std::vector<std::string> expected = perMip;
    expected.insert(expected.end(), perMip.begin(), perMip.end());
    EXPECT_EQ(expected, selectors);
    EXPECT_EQ((std::vector<int64_t>{0, 1}), levels);
    EXPECT_EQ((std::vector<int64_t>{6, 6}), indexCounts);
}

TEST_F(MetalTextureCopyTest, ALetterboxedBlitClearsTheBarsToOpaqueBlackAndDrawsIntoTheFittedRectangle)
{
    struct Case
    {
        const char* name;
        uint32_t sourceWidth, sourceHeight;
        MTLPixelFormat targetFormat;
        bool fit;
        bool preserveAlpha;
        // Given as x, y, width, height, near and far.
        std::vector<double> viewport; // empty: the whole target, no clear
    };
    // The fitted size uses the smaller of the two scales and is centred. 8 x 2 into 8 x 8 has
    // scale min(1, 4) = 1, so it stays 8 x 2 with (8 - 2) / 2 = 3 rows above. 2 x 4 has scale
    // min(4, 2) = 2, so it becomes 4 x 8 with 2 columns on the left. 4 x 4 fills the target and
    // needs no bars.
    const Case cases[] = {
        {"wide source", 8, 2, MTLPixelFormatRGBA8Unorm, true, false, {0, 3, 8, 2, 0, 1}},
        // Another target format makes another pipeline, which blends as the setting now says.
        {"narrow source", 2, 4, MTLPixelFormatBGRA8Unorm, true, true, {2, 0, 4, 8, 0, 1}},
        {"same aspect", 4, 4, MTLPixelFormatRGBA8Unorm, true, false, {}},
        {"no fit", 8, 2, MTLPixelFormatRGBA8Unorm, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> source(c.sourceWidth * c.sourceHeight * 4, 0x7F);
        // Each round uploads to ID 10 again, with its own size.
        Upload2D(10, 4, source.data(), int32_t(c.sourceWidth), int32_t(c.sourceHeight));
        MTLTextureDescriptor* descriptor =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(c.targetFormat, 8, 8, false);
        descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
        descriptor->setStorageMode(MTLStorageModeShared);
        // The caller owns this texture, and no fixture member holds it; the Release at the end of
        // the round gives it back.
        MTLTexture* destination = Metal().GetMTLDevice()->newTextureWithDescriptor(descriptor);
        ASSERT_NE(nullptr, destination);
        // Has to be set before the blit, which makes the pipeline that reads it. The settings
        // outlive the round, so the value goes back to false at the end.
        GetPlayerSettings().preserveFramebufferAlpha = c.preserveAlpha;
        std::vector<MTLRecordedCall> viewports;
        {
            MetalRecording recording(MTLRecorder::Selectors({"setViewport:"}));
            Metal().BlitTextureToTarget(TextureID(10), 0, 0, destination, 0, 0, c.fit);
            viewports = MTLRecorder::Calls();
        }
        Run();
        ASSERT_NE(nullptr, Metal().GetFinalBlitPipeline());
        // Blending only when the framebuffer's alpha is kept.
        EXPECT_EQ(c.preserveAlpha,
                  Metal().GetFinalBlitPipeline()->Descriptor().colorAttachments()->objectAtIndexedSubscript(0)->blendingEnabled());
        const std::vector<uint8_t> after = Bytes(destination);
        if (c.viewport.empty())
        {
            EXPECT_TRUE(viewports.empty());
        }
        else
        {
            ASSERT_EQ(1u, viewports.size());
            EXPECT_EQ(c.viewport, viewports[0].arguments[0].numbers);
            // x1 and y1 lie one past the rectangle. For the wide source it spans rows 3 and 4,
            // which leaves rows 0 to 2 and 5 to 7 as bars.
            const int32_t x0 = int32_t(c.viewport[0]), y0 = int32_t(c.viewport[1]);
            const int32_t x1 = x0 + int32_t(c.viewport[2]), y1 = y0 + int32_t(c.viewport[3]);
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    if (x < x0 || x >= x1 || y < y0 || y >= y1)
                    {
                        ASSERT_EQ((std::vector<uint8_t>{0, 0, 0, 255}),
                                  std::vector<uint8_t>(after.begin() + (y * 8 + x) * 4, after.begin() + (y * 8 + x) * 4 + 4))
                            << x << "," << y;
                    }
        }
        Release(destination);
        GetPlayerSettings().preserveFramebufferAlpha = false;
    }
}

TEST_F(MetalTextureCopyTest, APVRTCSubRegionCopyPrintsAndChangesNothing)
{
    const uint64_t size = GetMipChainSize(16, 16, 33);
    const std::vector<uint8_t> source(size_t(size), 0x5A);
    const std::vector<uint8_t> destination(size_t(size), 0x21);
    Upload2D(10, 33, source.data(), 16, 16);
    Upload2D(11, 33, destination.data(), 16, 16);
    // The refusal concerns PVRTC only, so the texture must really have such a pixel format on this
    // device.
    ASSERT_TRUE(IsPVRTCFormat(Textures().GetTexture(11)->pixelFormat()));
    // A copy of the bytes taken ahead of the call, for comparison once the refused copy has run.
    const std::vector<uint8_t> before = PVRTCBytes(Textures().GetTexture(11));
    LogCapture log;
    Device().CopyTextureRegion(10, 0, 0, RectInt(0, 0, 8, 8), 11, 0, 0, 8, 8);
    Run();
    // Compares the whole console text, so the message must appear once and with nothing beside it.
    EXPECT_EQ("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n",
              log.Console());
    EXPECT_EQ(before, PVRTCBytes(Textures().GetTexture(11)));
    // The whole texture is no sub-region and copies.
    Device().CopyTexture(10, 11);
    Run();
    EXPECT_EQ(PVRTCBytes(Textures().GetTexture(10)), PVRTCBytes(Textures().GetTexture(11)));
}

// ---- Plug-in texture update

namespace
{
// The callback is a plain function without a context of the test's own, so the events it sees and
// the data it supplies pass through this shared state.
struct PluginUpdateLog
{
    std::vector<int32_t> events;
    const uint8_t* supply = nullptr; // what the first call hands back
};
PluginUpdateLog s_PluginUpdate;

void PluginUpdateCallback(int32_t event, void* data)
{
    s_PluginUpdate.events.push_back(event);
    // 7 and 9 are the first events of the pairs 7, 8 and 9, 10. The pointer itself is written to
    // `data`, not the bytes it points to, so those must stay alive until the upload has read them.
    if (event == 7 || event == 9)
        std::memcpy(data, &s_PluginUpdate.supply, sizeof(s_PluginUpdate.supply));
}

uint32_t ReadWord(const uint8_t* bytes, size_t offset)
{
    uint32_t value;
    // Copied out because the request is a plain byte array; this needs neither alignment nor a
    // cast to another type.
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}
} // namespace

TEST_F(MetalTextureCopyTest, APluginTextureUpdateRunsBothEventsAndUploadsWhatTheFirstSupplied)
{
    struct Case
    {
        uint8_t version2;
        bool supplies;
        std::vector<int32_t> events;
    };
    // The last case supplies a null pointer: the second event still runs, but nothing is uploaded.
    const Case cases[] = {{0, true, {7, 8}}, {1, true, {9, 10}}, {0, false, {7, 8}}};
    const std::vector<uint8_t> original(4 * 4 * 4, 0x10);
    const std::vector<uint8_t> supplied = CopyPattern(4 * 4 * 4, 40);
    for (const Case& c : cases)
    {
        // Restores the texture in every round, so bytes supplied in an earlier one cannot pass for
        // this round's result.
        Upload2D(30, 4, original.data(), 4, 4);
        s_PluginUpdate = PluginUpdateLog();
        s_PluginUpdate.supply = c.supplies ? supplied.data() : nullptr;
        alignas(8) uint8_t request[48] = {};
        request[0] = c.version2;
        const uint32_t id = 30;
        // Byte 0 selects the layout of the request, and the ID moves with it: offset 16 when the
        // byte is 1 and 20 when it is 0.
        std::memcpy(request + (c.version2 ? 16 : 20), &id, sizeof(id));
        Device().IssuePluginCustomTextureUpdate(&PluginUpdateCallback, request);
        EXPECT_EQ(c.events, s_PluginUpdate.events) << int(c.version2);
        // The device fills in four words in a row: format, width, height and bytes per pixel. With
        // byte 0 at 0 they lie at 24, 28, 32 and 36, and with 1 each lies 4 bytes further on.
        const size_t width = c.version2 ? 32 : 28;
        EXPECT_EQ(4u, ReadWord(request, width));
        EXPECT_EQ(4u, ReadWord(request, width + 4));
        EXPECT_EQ(4u, ReadWord(request, width + 8));          // bytes per pixel
        EXPECT_EQ(uint32_t(4), ReadWord(request, width - 4)); // RGBA32
        Run();
        EXPECT_EQ(c.supplies ? supplied : original, Bytes(Textures().GetTexture(30))) << int(c.version2);
    }
    // An ID without a texture runs no event.
    s_PluginUpdate = PluginUpdateLog();
    alignas(8) uint8_t request[48] = {};
    // Nothing was uploaded under ID 31. Byte 0 of the fresh request is 0, so the ID belongs at
    // offset 20.
    const uint32_t missing = 31;
    std::memcpy(request + 20, &missing, sizeof(missing));
    Device().IssuePluginCustomTextureUpdate(&PluginUpdateCallback, request);
    EXPECT_TRUE(s_PluginUpdate.events.empty());
}

// A render texture with mips gets each level as the layer's downsample of the one above, on a blit encoder that
// ends the open pass; a surface without the mips flag is left as it is.
TEST_F(MetalTextureCopyTest, GenerateMipsFillsEachLevelOfAMippedRenderTextureFromTheOneAbove)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        bool generated;
    };
    const Case cases[] = {{"mips flagged", kMetalSurfaceHasMips, true}, {"no mips flag", 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both surfaces have three levels, 4 x 4, 2 x 2 and 1 x 1; only the flag added below
        // differs.
        RenderSurfaceMetal* surface = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4, 1, 3);
        surface->flags |= c.flags;
        // Level 0: the left half 200, the right half 40, in every channel.
        std::vector<uint8_t> top(4 * 4 * 4);
        // i / 4 is the texel and % 4 its column, so columns 0 and 1 get 200 and columns 2 and 3
        // get 40.
        for (size_t i = 0; i < top.size(); ++i)
            top[i] = (i / 4) % 4 < 2 ? 200 : 40;
        surface->mainTexture->WriteRegion(MTLRegionMake2D(0, 0, 4, 4), 0, 0, top.data(), 16, 0);
        Context().EnsureRenderEncoder();
        Device().GenerateMips(surface);
        // Read before Run flushes: generating mips ended the pass, while the call on the unflagged
        // surface left it open.
        EXPECT_EQ(!c.generated, Context().IsRenderEncoderOpen());
        Run();
        const std::vector<uint8_t> second = Bytes(surface->mainTexture, 1);
        const std::vector<uint8_t> third = Bytes(surface->mainTexture, 2);
        ASSERT_EQ(2u * 2u * 4u, second.size());
        ASSERT_EQ(4u, third.size());
        if (c.generated)
        {
            // Two by two averages: the halves stay apart at level 1 and meet at level 2.
            EXPECT_EQ((std::vector<uint8_t>{200, 200, 200, 200, 40, 40, 40, 40, 200, 200, 200, 200, 40, 40, 40, 40}),
                      second);
            // (200 + 40 + 200 + 40) / 4 = 120, the average of the four texels of level 1.
            EXPECT_EQ((std::vector<uint8_t>{120, 120, 120, 120}), third);
        }
        else
            EXPECT_EQ(std::vector<uint8_t>(second.size(), 0), second);
    }
}
