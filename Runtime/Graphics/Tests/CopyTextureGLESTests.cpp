// Texture copies and conversions on Mesa: the checks and their messages, the processor pixels kept in step,
// and region copies and conversions read back from the device.

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/RenderTargetGLESTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/LogCapture.h"

#include <climits>
#include <functional>
#include <string>

namespace copytexturetest
{
using namespace materialtest;
using rendertargettest::Pixel;

// Keeps only entries whose mode has the error bit, in log order, so warnings and plain messages do
// not disturb the exact counts the tests expect. Tests that want no entry of any kind look at
// log.Entries() instead.
std::vector<std::string> Errors(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (const LogCapture::Entry& entry : log.Entries())
        if ((entry.mode & kLogModeError) != 0)
            errors.push_back(entry.message);
    return errors;
}

// A readable texture has two sets of pixels, and these tests must tell them apart. Pixels shows
// the processor copy. The device copy is seen by copying or drawing into a render target and
// calling Read on that.
class CopyTextureGLESTest : public rendertargettest::RenderTargetGLESTest
{
protected:
    // Needed before the tests that convert 2D textures or blit them back. The cube test adds a
    // different shader.
    void LoadBlitShader() { m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader")); }
    // A readable, uploaded 2D texture; RGBA32 pixels (x, y, 0, 255) scaled by 16 when the format takes them.
    Texture2D& Readable(int32_t width, int32_t height, TextureFormat format, bool mips = false)
    {
        Texture2D& texture = Own(CreateObjectFromCode<Texture2D>());
        // Nearest filtering lets a same-size draw take one texel per pixel, so expected colours
        // can be compared without blending from neighbours.
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        EXPECT_TRUE(texture.InitTexture(width, height, int32_t(format), mips ? Texture2D::kMipmapFlag : 0));
        texture.SetIsReadable(true);
        // Other formats get no pattern, so tests using them write the pixels first or compare
        // against a saved copy. The value x * 16 fits a byte up to x = 15; the 256-wide textures
        // go past that, but only the test of the checks uses them and it never compares the
        // pattern.
        if (format == 4)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    texture.SetPixel(0, x, y, ColorRGBAf(x * 16 / 255.0f, y * 16 / 255.0f, 0, 1));
        texture.Apply(false, false);
        return texture;
    }
    // The pointer refers to the texture's own memory. A test that wants a before-and-after
    // comparison has to copy the bytes out first. Rows start at y = 0 without padding, so texel
    // (x, y) lies at (y * width + x) * bytes per texel.
    const uint8_t* Pixels(Texture2D& texture) { return texture.GetSharedTextureData()->GetData(); }
};

TEST_F(CopyTextureGLESTest, ChecksRefuseWithTheirMessagesBeforeAnythingIsCopied)
{
    Texture2D& a = Readable(256, 256, 4, true);
    // The level count follows the longer side, so 128x256 also has 9 levels (256 down to 1). The
    // size case below therefore differs from a in size alone.
    Texture2D& b = Readable(128, 256, 4, true);
    ASSERT_EQ(9, a.CountMipmaps());
    ASSERT_EQ(9, b.CountMipmaps());
    // Made without the mip flag, so it has one level: copying the whole element from a compares 9
    // levels with 1.
    Texture2D& eight = Readable(256, 256, 4, false);
    Texture2DArray& array = Own(CreateObjectFromCode<Texture2DArray>());
    ASSERT_TRUE(array.InitTexture(4, 4, 2, kFormatRGBA8_UNorm, false));
    array.Apply(false);
    const uint8_t before = Pixels(eight)[0];

    struct Case
    {
        const char* what;
        // Held as a function so that the copy runs inside the log capture of its own row, not
        // while the table is built.
        std::function<bool()> copy;
        bool result;
        // Empty means that the copy is accepted and must log no error.
        std::string message;
    };
    // Each refusal must report one reason even where several apply: array element 2 also differs
    // from a in size, yet only the index is named. Level 8 of a 256x256 texture is 1x1, so a 1x1
    // region fits at (0, 0) but not at (1, 0). For the wrapping corners, 2147483647 + 2 overflows
    // a 32-bit int, so a plain corner-plus-size comparison could let them through. Copying within
    // one texture is allowed as long as the element differs.
    const Case cases[] = {
        {"itself", [&] { return CopyTexture(&a, &a); }, false,
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture."},
        {"null source", [&] { return CopyTexture(nullptr, &a); }, false,
         "Graphics.CopyTexture called with null source texture"},
        {"sizes", [&] { return CopyTexture(&a, &b); }, false,
         "Graphics.CopyTexture called with mismatching texture sizes (src 256x256x1 dst 128x256x1)"},
        {"array element onto element", [&] { return CopyTexture(&array, 0, 0, &array, 1, 0); }, true, ""},
        {"same element", [&] { return CopyTexture(&array, 1, 0, &array, 1, 0); }, false,
         "Graphics.CopyTexture called with identical source and destination element (srcElement 1, srcMip 0, "
         "dstElement 1, dstMip 0)."},
        {"element out of range", [&] { return CopyTexture(&array, 2, &a, 0); }, false,
         "Graphics.CopyTexture called with invalid source element index (got 2, have 2 elements/layers)"},
        {"9 mips onto 8", [&] { return CopyTexture(&a, 0, &eight, 0); }, false,
         "Graphics.CopyTexture called with mismatching mip counts (src 9 dst 1)"},
        {"mip 8 at 0,0", [&] { return CopyTexture(&a, 0, 8, 0, 0, 1, 1, &b, 0, 8, 0, 0); }, true, ""},
        {"mip 8 at 1,0", [&] { return CopyTexture(&a, 0, 8, 1, 0, 1, 1, &b, 0, 8, 0, 0); }, false,
         "Graphics.CopyTexture called with region not fitting in source element (srcX 1, srcY 0, srcWidth 1, "
         "srcHeight 1, srcMip 8)"},
        {"corner that wraps", [&] { return CopyTexture(&a, 0, 0, INT_MAX, 0, 2, 1, &eight, 0, 0, 0, 0); }, false,
         "Graphics.CopyTexture called with region not fitting in source element (srcX 2147483647, srcY 0, "
         "srcWidth 2, srcHeight 1, srcMip 0)"},
        {"destination corner that wraps", [&] { return CopyTexture(&a, 0, 0, 0, 0, 2, 2, &eight, 0, 0, 0, INT_MAX); },
         false,
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 0, dstY 2147483647, "
         "srcWidth 2, srcHeight 2, dstMip 0)"},
        {"negative", [&] { return CopyTexture(&a, 0, 0, 0, -1, 1, 1, &eight, 0, 0, 0, 0); }, false,
         "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY -1, srcWidth 1, "
         "srcHeight 1, dstX 0, dstY 0)"},
        {"mip out of range", [&] { return CopyTexture(&a, 0, 9, &b, 0, 0); }, false,
         "Graphics.CopyTexture called with invalid source mip level (got 9, have 9 mips)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.result, c.copy()) << c.what;
        if (c.message.empty())
            EXPECT_TRUE(Errors(log).empty()) << c.what << ": " << (Errors(log).empty() ? "" : Errors(log)[0]);
        else
        {
            // An assertion, because the next line indexes the first error. A mismatch ends the
            // test without running the remaining rows.
            ASSERT_EQ(1u, Errors(log).size()) << c.what;
            EXPECT_EQ(c.message, Errors(log)[0]) << c.what;
        }
    }
    EXPECT_EQ(before, Pixels(eight)[0]);
}

TEST_F(CopyTextureGLESTest, ElementCopiesConvertReadablePixelsAndRefuseCompressedOnes)
{
    Texture2D& rgba = Readable(4, 4, 4);
    Texture2D& rgb = Readable(4, 4, 3);
    // The device copy itself refuses texel sizes that differ; the readable pixels are converted.
    EXPECT_TRUE(CopyTexture(&rgba, 0, &rgb, 0));
    // Three bytes per texel here against four in the source. Texel (3, 2) starts at (2 * 4 + 3) *
    // 3 = 33 and must hold 48, 32, 0, which shows alpha was dropped rather than the bytes copied
    // straight across.
    const uint8_t* converted = Pixels(rgb);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint8_t* texel = converted + (y * 4 + x) * 3;
            EXPECT_EQ(x * 16, texel[0]);
            EXPECT_EQ(y * 16, texel[1]);
            EXPECT_EQ(0, texel[2]);
        }

    Texture2D& etc = Readable(4, 4, 34);
    // One 4x4 block takes 8 bytes. They are copied into a vector because comparing through the
    // live pointer later would compare the data with itself.
    const std::vector<uint8_t> blocks(Pixels(etc), Pixels(etc) + 8);
    LogCapture log;
    EXPECT_FALSE(CopyTexture(&rgba, 0, &etc, 0));
    // Counts entries of every mode, so the refusal must be the only thing logged.
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ("Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
              "(destination texture format 34)",
              log.Entries()[0].message);
    EXPECT_EQ(blocks, std::vector<uint8_t>(Pixels(etc), Pixels(etc) + 8));
}

TEST_F(CopyTextureGLESTest, ARegionCopyReachesTheDeviceAndTheReadablePixels)
{
    Texture2D& source = Readable(8, 8, 4);
    Texture2D& readable = Readable(8, 8, 4);
    // The source has no blue, so a blue texel in the result is one the copy left alone.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            readable.SetPixel(0, x, y, ColorRGBAf(0, 0, 1, 1));
    readable.Apply(false, false);
    // Takes the 3x2 block at (2, 3) to (4, 5), covering x 4 to 6 and y 5 to 6. Both offsets are 2,
    // so destination (4, 5) must show source (2, 3), which is (32, 48, 0).
    ASSERT_TRUE(CopyTexture(&source, 0, 0, 2, 3, 3, 2, &readable, 0, 0, 4, 5));
    RenderTexture& target = Target(8, 8);
    ASSERT_TRUE(CopyTexture(&source, 0, 0, 2, 3, 3, 2, &target, 0, 0, 4, 5));

    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            const Pixel expected =
                inside ? Pixel{uint8_t((x - 2) * 16), uint8_t((y - 2) * 16), 0, 255} : Pixel{0, 0, 255, 255};
            const uint8_t* texel = Pixels(readable) + (y * 8 + x) * 4;
            EXPECT_EQ(expected, (Pixel{texel[0], texel[1], texel[2], texel[3]})) << x << "," << y;
            // The render target is compared only inside the region, as this test gives it no
            // contents elsewhere.
            if (inside)
            {
                EXPECT_EQ(expected, Read(target, x, y)) << x << "," << y;
            }
        }
}

TEST_F(CopyTextureGLESTest, ADepthRegionCopiesOnlyAsTheWholeLevel)
{
    RenderTexture& depth = Target(8, 8, kFormatDepthAuto);
    ASSERT_TRUE(depth.IsDepthTexture());
    RenderTexture& other = Target(8, 8, kFormatDepthAuto);
    {
        LogCapture log;
        EXPECT_TRUE(CopyTexture(&depth, 0, 0, 0, 0, 8, 8, &other, 0, 0, 0, 0));
        EXPECT_TRUE(Errors(log).empty());
    }
    // Both regions lie within the 8x8 level, so the range check cannot be what refuses them. The
    // first starts at the origin but is half as wide; the second reaches the right edge (1 + 7 =
    // 8) but starts one texel in.
    for (const RectInt& region : {RectInt(0, 0, 4, 8), RectInt(1, 0, 7, 8)})
    {
        LogCapture log;
        EXPECT_FALSE(CopyTexture(&depth, 0, 0, region.x, region.y, region.width, region.height, &other, 0, 0, 0, 0));
        ASSERT_EQ(1u, Errors(log).size());
        EXPECT_EQ("Graphics.CopyTexture called with depth resource with region not fitting whole subresource",
                  Errors(log)[0]);
    }
}

TEST_F(CopyTextureGLESTest, ConversionDrawsIntoTheDestinationsFormatAndRefusesWhatItCannotDraw)
{
    LoadBlitShader();
    Texture2D& source = Readable(4, 4, 4);
    // Channels are all 0 or 1, values that a 16-bit format holds exactly, so the read-back below
    // can demand equality.
    const ColorRGBAf colours[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 1, 1)};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.SetPixel(0, x, y, colours[(y / 2) * 2 + x / 2]);
    // The conversion draws from the device texture, so the new pixels must be uploaded first.
    source.Apply(false, false);
    Texture2D& rgb565 = Readable(4, 4, 7);
    // 4x4 texels at 2 bytes each make 32 bytes.
    const std::vector<uint8_t> untouched(Pixels(rgb565), Pixels(rgb565) + 32);
    {
        LogCapture log;
        ASSERT_TRUE(ConvertTexture(&source, 0, &rgb565, 0));
        // The streamed text is evaluated only when the expectation fails, so an empty error list
        // is never indexed.
        EXPECT_TRUE(Errors(log).empty()) << Errors(log)[0];
    }
    // The conversion writes the device texture only. The destination's processor pixels keep their
    // old contents, which is why the result is checked by drawing it.
    EXPECT_EQ(untouched, std::vector<uint8_t>(Pixels(rgb565), Pixels(rgb565) + 32));

    // The 16-bit texels drawn back into an RGBA8 target.
    RenderTexture& target = Target(4, 4);
    ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), &rgb565, &target, 0, 0, Vector2f(1, 1),
                                          Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
    const Pixel expected[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(expected[(y / 2) * 2 + x / 2], Read(target, x, y)) << x << "," << y;

    Texture2DArray& array = Own(CreateObjectFromCode<Texture2DArray>());
    ASSERT_TRUE(array.InitTexture(4, 4, 2, kFormatRGBA8_UNorm, false));
    array.Apply(false);
    struct Case
    {
        Texture* source;
        Texture* destination;
        const char* message;
    };
    const Case cases[] = {
        {&source, &target,
         "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit "
         "instead."},
        {&array, &rgb565,
         "Graphics.ConvertTexture called with unsupported source and destination texture types (src=5 dst=2)"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(ConvertTexture(c.source, 0, c.destination, 0));
        ASSERT_EQ(1u, Errors(log).size());
        EXPECT_EQ(c.message, Errors(log)[0]);
    }
    // Every temporary render texture has been returned, after the refused conversions as well as
    // the successful one.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(CopyTextureGLESTest, ACubeFaceConvertsIntoTheSameFaceOfACubeWithoutMips)
{
    m_Mapper->AddShader(*LoadPlayerDataShader("ConvertTexture.shader"));
    // Each face its own colour per quadrant: a face drawn from another face, turned or mirrored shows.
    const auto texel = [](int32_t face, int32_t x, int32_t y)
    { return Pixel{uint8_t(40 * face + 20), uint8_t(x < 2 ? 60 : 180), uint8_t(y < 2 ? 90 : 230), 255}; };
    Cubemap& source = Own(CreateObjectFromCode<Cubemap>());
    source.SetIsReadable(true);
    ASSERT_TRUE(source.InitCubemap(4, 4, kFormatRGBA8_UNorm, 0, -1, nullptr));
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                const Pixel p = texel(face, x, y);
                source.SetPixel(face, x, y, ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f));
            }
    source.Apply(false, false);
    Cubemap& destination = Own(CreateObjectFromCode<Cubemap>());
    destination.SetIsReadable(true);
    ASSERT_TRUE(destination.InitCubemap(4, 4, kFormatRGBA8_UNorm, 0, -1, nullptr));
    ASSERT_EQ(1, destination.CountMipmaps());
    // Opaque black matches no source face, since their red is at least 20. A face that has not
    // been converted is therefore recognisable.
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                destination.SetPixel(face, x, y, ColorRGBAf(0, 0, 0, 1));
    destination.Apply(false, false);
    RenderTexture& view = Target(4, 4);
    // Copies one face into the 2D target, because Read works on a render target. A failed
    // assertion inside the lambda leaves only the lambda; the test carries on.
    const auto expectFace = [&](int32_t face, bool converted)
    {
        ASSERT_TRUE(CopyTexture(&destination, face, &view, 0));
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(converted ? texel(face, x, y) : (Pixel{0, 0, 0, 255}), Read(view, x, y))
                    << "face " << face << " at " << x << "," << y;
    };

    {
        LogCapture log;
        ASSERT_TRUE(ConvertTexture(&source, 3, &destination, 3));
        EXPECT_TRUE(Errors(log).empty()) << Errors(log)[0];
    }
    expectFace(3, true);
    // Checked before the loop converts the rest, while a neighbouring face can still show that
    // converting face 3 touched nothing else.
    expectFace(2, false);
    for (int32_t face : {0, 1, 2, 4, 5})
    {
        ASSERT_TRUE(ConvertTexture(&source, face, &destination, face));
        expectFace(face, true);
    }
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(CopyTextureGLESTest, AConversionRecordedInACommandBufferConvertsItsListedTexturesAtReplay)
{
    LoadBlitShader();
    Texture2D& source = Readable(4, 4, 4);
    Texture2D& rgb565 = Readable(4, 4, 7);
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Convert");
    // The record names its textures by index into the buffer's texture list, not by pointer.
    rcb::ConvertTextureArgs args = {buffer->TextureRef(&source).index, 0, buffer->TextureRef(&rgb565).index, 0};
    // The same args are altered and appended again below, so this record must keep the bytes as
    // they are now.
    buffer->AppendRecord(kRCConvertTexture, &args, sizeof(args));
    // A destination index past the list converts nothing.
    args.destination = 7;
    buffer->AppendRecord(kRCConvertTexture, &args, sizeof(args));
    // Made active before the replay, so that the check afterwards can tell whether the
    // conversion's own target switch was undone.
    RenderTexture& target = Target(4, 4);
    RenderTexture::SetActive(&target);
    {
        LogCapture log;
        RenderNodeQueue queue(kMemTempAlloc);
        ExecuteCommandBuffer(*buffer, GetGlobalPassContext(), queue, false, nullptr, kComputeQueueGraphics, nullptr);
        // Exactly one error: the first record converts silently, and the second finds no texture
        // at index 7.
        EXPECT_EQ(std::vector<std::string>{"Graphics.CopyTexture called with null destination texture"}, Errors(log));
    }
    buffer->Release();
    EXPECT_EQ(&target, RenderTexture::GetActive(0)) << "the replay's target is put back";

    // Texel (x, y) of the source is (16 x, 16 y, 0); 16-bit red and green keep 5 and 6 bits of it.
    ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), &rgb565, &target, 0, 0, Vector2f(1, 1),
                                          Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
    // A 5-bit step is about 8.2 and a 6-bit step about 4, so rounding may move red by 4 and green
    // by 2. Red 48, for example, is stored as 6 of 31 and comes back as 49.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            const Pixel pixel = Read(target, x, y);
            EXPECT_NEAR(x * 16, pixel[0], 4) << x << "," << y;
            EXPECT_NEAR(y * 16, pixel[1], 2) << x << "," << y;
            EXPECT_EQ(0, pixel[2]);
        }
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}
} // namespace copytexturetest
