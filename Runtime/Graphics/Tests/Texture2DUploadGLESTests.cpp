// 2D textures uploaded through the OpenGL ES device and drawn texel for pixel: pixels loaded inline, padded
// and scaled images on a device with restricted non-power-of-two support, pixels streamed from a resource
// file through the asynchronous upload, and the quality level's texture limit re-uploading from the second
// level.

#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/ETCBlockSupport.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecompressionETC.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using texturedraw::ExpectSamePixels;

// Uploads textures through a real OpenGL ES device, draws them one texel to a pixel and compares
// the pixels read back. Tests fill levels with Pattern and WriteLevel, upload directly or through
// the loading steps, and compare Draw's result with the pattern or with PlacedTopLeft's enlarged
// copy of it. Several tests first change the process-wide graphics capabilities to imitate a
// weaker device, so SetUp saves them and TearDown puts them back.
class Texture2DUploadGLESTest : public TextureDrawGLESTest<LoadingEngineTest>
{
protected:
    void SetUp() override
    {
        TextureDrawGLESTest<LoadingEngineTest>::SetUp();
        // Read before SetGfxDevice replaces it, so that TearDown can restore it.
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
        // A copy, because tests write through the reference that GetGraphicsCaps returns.
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // The textures go first, while the device that holds their texture IDs is still the
        // current one; the rest is undone in the reverse order of SetUp.
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<LoadingEngineTest>::TearDown();
    }

    Texture2D& NewTexture()
    {
        m_Textures.push_back(CreateObjectFromCode<Texture2D>());
        Texture2D& texture = *m_Textures.back();
        // With nearest filtering each drawn pixel is one unblended texel, and with clamping the
        // pixels past the edge repeat the last texel. The values are just stored here; Draw
        // applies them.
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        texture.GetSettings().m_WrapU = texture.GetSettings().m_WrapV = kTexWrapClamp;
        return texture;
    }

    // A render target large enough for the texture drawn.
    void UseTarget(int32_t width, int32_t height)
    {
        m_Device->DestroyRenderSurface(m_Target);
        // The target's texture ID goes into the same list as the other IDs the tests create.
        m_TextureIDs.push_back(m_Device->CreateTextureID());
        m_Target =
            m_Device->CreateRenderColorSurface(m_TextureIDs.back(), width, height, 1, 1, 2, kFormatRGBA8_UNorm, 0);
        // The ASSERT macros return without a value, so the helpers that use them are void.
        ASSERT_NE(nullptr, m_Target);
    }

    // RGBA8 texels that differ in every pixel, rows in the texture's order.
    static std::vector<uint8_t> Pattern(int32_t width, int32_t height, uint8_t seed)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // Red depends on x alone and green on y alone, so a shifted or swapped texel shows
                // up. Neither wraps at the sizes used: at x = 99, y = 59 with seed 3 they are 201
                // and 236. The seed tells two patterns apart.
                p[0] = uint8_t(x * 2 + seed);
                p[1] = uint8_t(y * 4);
                // Blue may wrap at 256: x = 99, y = 59 gives 870, stored as 102. That does no
                // harm, as red and green already identify the texel.
                p[2] = uint8_t(x * 7 + y * 3);
                p[3] = 255;
            }
        return pixels;
    }
    static void WriteLevel(Texture2D& texture, int32_t mip, const std::vector<uint8_t>& pixels)
    {
        ImageReference level;
        ASSERT_TRUE(texture.GetWritableImageData(level, 0, mip));
        const size_t rowBytes = size_t(level.GetWidth()) * 4;
        // The pixels must fill the level exactly, at 4 bytes each, so this helper suits
        // uncompressed four-byte formats.
        ASSERT_EQ(rowBytes * size_t(level.GetHeight()), pixels.size());
        // The target rows are reached through the level's own row pointers, while the source rows
        // lie without gaps.
        for (int32_t y = 0; y < level.GetHeight(); ++y)
            std::memcpy(level.GetRowPtr(y), &pixels[size_t(y) * rowBytes], rowBytes);
    }
    // Draws the texture's binding ID with its settings over width x height pixels.
    std::vector<uint8_t> Draw(Texture2D& texture, int32_t width, int32_t height)
    {
        // Settings were written straight into the texture, so the device has to receive them
        // before the draw. The ID drawn is the one binding uses, which is the unscaled texture
        // where there is one.
        texture.ApplySettings();
        return DrawAndReadBack(texture.GetCurrentTextureID(), width, height);
    }
    // The image placed top-left in a larger one, its last column and row repeated beyond it.
    static std::vector<uint8_t> PlacedTopLeft(const std::vector<uint8_t>& image, int32_t width, int32_t height,
                                              int32_t toWidth, int32_t toHeight)
    {
        std::vector<uint8_t> placed(size_t(toWidth) * size_t(toHeight) * 4);
        // Coordinates past the image are held at its last column and row. For 100 x 60 placed in
        // 128 x 64, pixel (110, 62) takes texel (99, 59).
        for (int32_t y = 0; y < toHeight; ++y)
            for (int32_t x = 0; x < toWidth; ++x)
                std::memcpy(
                    &placed[(size_t(y) * size_t(toWidth) + size_t(x)) * 4],
                    &image[(size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))) * 4], 4);
        return placed;
    }

    std::vector<Texture2D*> m_Textures;
    GfxDevice* m_PreviousClient = nullptr;
    GraphicsCaps m_SavedCaps;
};

TEST_F(Texture2DUploadGLESTest, ANonReadableTextureLoadedInlineDrawsItsPixelsAndKeepsNone)
{
    const std::vector<uint8_t> pixels = Pattern(6, 5, 1);
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(6, 5, 4, 0));
    // The source is not made readable, and the loaded texture takes that over from the stored
    // form.
    WriteLevel(source, 0, pixels);
    dynamic_array<uint8_t> stored;
    {
        MemoryCacheWriter cache(stored);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        source.TransferFastBinaryWrite(write);
        write.GetCachedWriter().FinishWriting();
    }

    Texture2D& loaded = NewTexture();
    {
        MemoryCacheReader cache(stored);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, stored.size());
        loaded.TransferFastBinaryRead(read);
    }
    // The draw below relies on nearest filtering and clamping, so the settings are set again after
    // the read.
    loaded.GetSettings() = source.GetSettings();
    ASSERT_NE(nullptr, loaded.GetSharedTextureData()) << "inline pixels are read";
    // The loading steps run in this order after the transfer. The block was present just before
    // them, so finding none afterwards shows that the upload released it.
    loaded.PostRead();
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(loaded.IsUploaded());
    EXPECT_EQ(nullptr, loaded.GetSharedTextureData()) << "not readable: no pixels after the first upload";
    ExpectSamePixels(pixels, Draw(loaded, 6, 5), 6);

    // A readable one keeps them.
    Texture2D& readable = NewTexture();
    ASSERT_TRUE(readable.InitTexture(6, 5, 4, 0));
    readable.SetIsReadable(true);
    WriteLevel(readable, 0, pixels);
    readable.UploadTexture();
    EXPECT_NE(nullptr, readable.GetSharedTextureData());
    ExpectSamePixels(pixels, Draw(readable, 6, 5), 6);
}

TEST_F(Texture2DUploadGLESTest, RestrictedNonPowerOfTwoSupportPadsOrScalesMipMappedImages)
{
    // With this value a mip-mapped 100 x 60 image cannot go up at its own size; the next powers of
    // two are 128 and 64.
    GetGraphicsCaps().npotSupport = 1;
    UseTarget(128, 64);
    const std::vector<uint8_t> pixels = Pattern(100, 60, 3);

    // Padded: one 128 x 64 texture with the image top-left.
    Texture2D& padded = NewTexture();
    ASSERT_TRUE(padded.InitTexture(100, 60, 4, Texture2D::kMipmapFlag));
    // Set before the upload, because the usage mode decides between padding and scaling.
    padded.SetUsageMode(kTexUsagePadded);
    padded.SetIsReadable(true);
    // The lower levels keep their fresh fill; a draw at full size reads level 0.
    WriteLevel(padded, 0, pixels);
    padded.UploadTexture();
    EXPECT_EQ(128, padded.GetGPUWidth());
    EXPECT_EQ(64, padded.GetGPUHeight());
    EXPECT_FALSE(padded.HasUnscaledTexture());
    EXPECT_EQ(padded.GetTextureID(), padded.GetCurrentTextureID());
    // The texel size follows the padded 128 x 64 here; in the scaled case below it follows the
    // image's own 100 x 60.
    EXPECT_FLOAT_EQ(1.0f / 128.0f, padded.GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 64.0f, padded.GetTexelSizeY());
    const std::vector<uint8_t> placed = PlacedTopLeft(pixels, 100, 60, 128, 64);
    ExpectSamePixels(placed, Draw(padded, 128, 64), 128);

    // Not padded: the image scaled to 128 x 64, and an unscaled texture that binding uses.
    Texture2D& scaled = NewTexture();
    ASSERT_TRUE(scaled.InitTexture(100, 60, 4, Texture2D::kMipmapFlag));
    scaled.SetIsReadable(true);
    WriteLevel(scaled, 0, pixels);
    scaled.UploadTexture();
    ASSERT_TRUE(scaled.HasUnscaledTexture());
    EXPECT_EQ(scaled.GetUnscaledTextureID(), scaled.GetCurrentTextureID());
    EXPECT_FLOAT_EQ(1.0f / 100.0f, scaled.GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 60.0f, scaled.GetTexelSizeY());
    // Draw binds the unscaled texture. Clamping repeats its edge beyond 100 x 60, which gives the
    // same picture as the padded case.
    ExpectSamePixels(placed, Draw(scaled, 128, 64), 128);
    Image source(100, 60, 4), expected(128, 64, 4);
    // One copy of 100 x 60 x 4 = 24000 bytes, which relies on the image's rows lying without gaps.
    std::memcpy(source.GetImageData(), pixels.data(), pixels.size());
    expected.BlitImage(source, kBlitBilinear);
    std::vector<uint8_t> scaledPixels(expected.GetImageData(), expected.GetImageData() + 128 * 64 * 4);
    scaled.ApplySettings();
    // Goes around Draw, which would bind the unscaled ID, to reach the scaled texture behind
    // GetTextureID.
    ExpectSamePixels(scaledPixels, DrawAndReadBack(scaled.GetTextureID(), 128, 64), 128);

    // Without mip maps the image keeps its size and uploads its own pixels.
    Texture2D& plain = NewTexture();
    ASSERT_TRUE(plain.InitTexture(100, 60, 4, 0));
    plain.SetIsReadable(true);
    WriteLevel(plain, 0, pixels);
    const SharedTextureData* own = plain.GetSharedTextureData();
    plain.UploadTexture();
    EXPECT_FALSE(plain.HasUnscaledTexture());
    EXPECT_EQ(100, plain.GetGPUWidth());
    // The same block as before the upload, so no converted copy has taken its place.
    EXPECT_EQ(own, plain.GetSharedTextureData());
    ExpectSamePixels(pixels, Draw(plain, 100, 60), 100);
}

TEST_F(Texture2DUploadGLESTest, ATopLevelBeyondTheDeviceLimitUploadsTheOnePixelPlaceholder)
{
    // One 8192 x 8192 level on a device that takes 4096: the pixels are never read.
    GetGraphicsCaps().maxTextureSize = 4096;
    static const uint8_t unread[4] = {1, 2, 3, 4};
    TextureUploadDesc desc;
    desc.textureID = m_Device->CreateTextureID();
    m_TextureIDs.push_back(desc.textureID);
    desc.data = unread;
    // The size claims the full 8192 x 8192 x 4 bytes while the array has four, so the test depends
    // on the placeholder being chosen before any pixel is read.
    desc.dataSize = uint64_t(8192) * 8192 * 4;
    desc.width = desc.height = 8192;
    desc.textureFormat = 4;
    ASSERT_TRUE(UploadTexture2DData(*m_Device, desc));
    m_Device->SetTextureParams(desc.textureID, 2, 0, 1, 1, 1, 1, 0.0f);
    const std::vector<uint8_t> drawn = DrawAndReadBack(desc.textureID, 2, 2);
    // Steps through the four drawn pixels, 4 bytes each; every one must show the placeholder's
    // colour.
    for (size_t at = 0; at < drawn.size(); at += 4)
        EXPECT_EQ((std::vector<uint8_t>{128, 128, 255, 255}), std::vector<uint8_t>(&drawn[at], &drawn[at] + 4)) << at;
}

TEST_F(Texture2DUploadGLESTest, ACompressedImageScalesThroughItsDecodedPixels)
{
    GetGraphicsCaps().npotSupport = 1;
    UseTarget(128, 64);
    // ETC2 RGBA blocks of 100 x 60: the scaled texture is the decoded image blitted bilinearly to 128 x 64; the
    // unscaled one keeps the blocks, the image's own top-left.
    const std::vector<uint8_t> blocks = etctest::RandomBlocks(47, 100, 60, 21);
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(100, 60, 47, Texture2D::kMipmapFlag));
    texture.SetIsReadable(true);
    SharedTextureData* pixels = texture.AcquireSharedTextureData();
    ASSERT_NE(nullptr, pixels);
    // The blocks cover level 0, which opens the buffer. 100 and 60 are multiples of 4, so no block
    // is cut.
    std::memcpy(pixels->GetData(), blocks.data(), blocks.size());
    // Gives back the reference taken by AcquireSharedTextureData before the upload.
    pixels->Release();
    texture.UploadTexture();
    ASSERT_TRUE(texture.HasUnscaledTexture());

    Image decoded(100, 60, 4), scaled(128, 64, 4);
    // The expected picture takes the same steps as the upload should: decode all blocks first,
    // then scale the plain pixels, because compressed blocks cannot be blended.
    DecompressETC2RGBAToRGBA32(blocks.data(), decoded.GetImageData(), 100, 60, 100, 60);
    scaled.BlitImage(decoded, kBlitBilinear);
    texture.ApplySettings();
    ExpectSamePixels(std::vector<uint8_t>(scaled.GetImageData(), scaled.GetImageData() + 128 * 64 * 4),
                     DrawAndReadBack(texture.GetTextureID(), 128, 64), 128);

    const std::vector<uint8_t> drawn = Draw(texture, 128, 64);
    std::vector<uint8_t> topLeft;
    // Cuts the 100 x 60 image out of the 128 pixel wide readback. Row y runs from y * 128 * 4 to
    // (y * 128 + 100) * 4, so row 1 is bytes 512 to 912.
    for (int32_t y = 0; y < 60; ++y)
        topLeft.insert(topLeft.end(), drawn.begin() + y * 128 * 4, drawn.begin() + (y * 128 + 100) * 4);
    ExpectSamePixels(std::vector<uint8_t>(decoded.GetImageData(), decoded.GetImageData() + 100 * 60 * 4), topLeft, 100);
}

TEST_F(Texture2DUploadGLESTest, StreamedPixelsArriveThroughTheAsynchronousUpload)
{
    struct Case
    {
        const char* what;
        int32_t width, height, flags, npotSupport;
    };
    const Case cases[] = {
        {"as read", 8, 4, 0, 2},
        {"converted to the device size on a job", 100, 60, Texture2D::kMipmapFlag, 1},
    };
    UseTarget(128, 64);
    // Each case's chain at its own offset; the levels below the top one are not drawn.
    constexpr uint32_t kSpacing = 64 * 1024;
    // The first chain starts at 16 and the second at 65552. The longer one, for 100 x 60, takes
    // 31924 bytes and stays well inside its 65536.
    std::string file(16 + 2 * kSpacing, '\0');
    std::vector<std::vector<uint8_t>> patterns;
    for (size_t i = 0; i < 2; ++i)
    {
        // Seeds 0 and 40 make the two images differ, so reading at the wrong offset would show.
        patterns.push_back(Pattern(cases[i].width, cases[i].height, uint8_t(i * 40)));
        std::memcpy(&file[16 + i * kSpacing], patterns.back().data(), patterns.back().size());
    }
    m_Folder.WriteFile("pixels.resS", file);

    for (size_t i = 0; i < 2; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        GetGraphicsCaps().npotSupport = c.npotSupport;
        Texture2D& texture = NewTexture();
        ASSERT_TRUE(texture.InitTexture(c.width, c.height, 4, c.flags));
        // Drops the block InitTexture made, so the pixels can only come from the file.
        texture.ReleaseTextureData();
        texture.GetStreamData().path = "pixels.resS";
        texture.GetStreamData().offset = uint32_t(16 + i * kSpacing);
        // Covers all levels of the chain, 128 bytes for the single 8 x 4 level.
        texture.GetStreamData().size = uint32_t(GetMipChainOffset(c.width, c.height, 4, texture.CountMipmaps()));
        LogCapture log;
        // PostRead queues the read and AwakeFromLoad completes it, so the handle must be open
        // between the two calls.
        texture.PostRead();
        EXPECT_FALSE(texture.GetUploadHandle().IsFinished()) << "queued on the loading thread's step";
        texture.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(texture.GetUploadHandle().IsFinished());
        EXPECT_EQ(0u, log.Entries().size()) << log.Console();
        EXPECT_EQ(nullptr, texture.GetSharedTextureData());
        EXPECT_EQ(&texture, Texture::FindTextureByID(texture.GetTextureID()));
        // Takes the larger of the image and the device size, so that the second case also shows
        // the repeated edge. The 8 x 4 case is drawn at its own size.
        const int32_t drawnWidth = std::max(c.width, texture.GetGPUWidth());
        const int32_t drawnHeight = std::max(c.height, texture.GetGPUHeight());
        const std::vector<uint8_t> expected = PlacedTopLeft(patterns[i], c.width, c.height, drawnWidth, drawnHeight);
        ExpectSamePixels(expected, Draw(texture, drawnWidth, drawnHeight), drawnWidth);
    }
}

TEST_F(Texture2DUploadGLESTest, ATextureQualityOfOneReuploadsFromTheSecondLevel)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(8, 8, 4, Texture2D::kMipmapFlag));
    // The upload after the quality change needs the pixels again, so they have to survive the
    // first one.
    texture.SetIsReadable(true);
    // The red values run from 9 to 23 in the top level and from 101 to 107 in the second, so the
    // two cannot be mistaken for each other.
    const std::vector<uint8_t> top = Pattern(8, 8, 9), second = Pattern(4, 4, 101);
    WriteLevel(texture, 0, top);
    WriteLevel(texture, 1, second);
    const int32_t previous = Texture::GetMasterTextureLimit();
    const int32_t previousMode = Texture::GetAnisotropicFilteringMode();
    // Starts from the full chain whatever limit was in force before.
    Texture::SetMasterTextureLimit(0, false);
    texture.UploadTexture();
    ExpectSamePixels(top, Draw(texture, 8, 8), 8);

    // The level in force asks for texture quality 1: every mip-mapped texture is uploaded again without its
    // top level.
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    quality->GetCurrent().textureQuality = 1;
    quality->ApplySettings(-1, false);
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    // No upload is called here: applying the quality level must already have replaced the 8 x 8
    // image.
    ExpectSamePixels(second, Draw(texture, 4, 4), 4);
    DestroyObjectHighLevel(quality);
    // The limit and the filtering mode belong to the process, not to a texture, and applying a
    // quality level may change both. The fixture does not restore them, so the test does.
    Texture::SetMasterTextureLimit(previous, false);
    Texture::SetAnisotropicFilteringMode(previousMode, true);
}
} // namespace
