// PNG and JPEG bytes loaded into 2D textures, uploaded through the OpenGL ES device and drawn: the pixels
// read back must equal libpng's and libjpeg-turbo's own decode, upright. Also the replacement image for bytes
// that are neither, and PNG writing.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using texturedraw::ExpectSamePixels;

// RGBA pixels, top row first, that vary in every channel.
std::vector<uint8_t> TestPattern(int32_t width, int32_t height)
{
    // Width and height must both be at least 2, because the ramps below divide by width - 1 and
    // height - 1.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Red rises from left to right and green from top to bottom, each from 0 to 255, so a
            // mirrored or turned image cannot match. At width 37, x = 18 gives 18 * 255 / 36 =
            // 127.
            p[0] = uint8_t(x * 255 / (width - 1));
            p[1] = uint8_t(y * 255 / (height - 1));
            // Blue wraps round: at x = 36, y = 22 the sum is 252 + 286 = 538, which leaves 26.
            p[2] = uint8_t((x * 7 + y * 13) & 0xFF);
            // Alpha runs between 192 and 255. It varies enough to show a lost alpha channel.
            p[3] = uint8_t(255 - ((x + y) & 0x3F));
        }
    return pixels;
}

// Written without a gamma chunk, so that no gamma correction applies on either side.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rows, int32_t width, int32_t height, int bitDepth,
                               int colorType, size_t rowBytes)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng passes each piece of the file to this callback, which finds the vector through the
    // pointer registered here and appends to it. The vector must stay alive and in place until
    // png_write_end returns.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n)
        {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    // rowBytes has to agree with what libpng derives from this header, since it reads that many
    // bytes from each row: 37 RGBA pixels take 148 bytes, 9 one-bit pixels take 2.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, &rows[size_t(y) * rowBytes]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> EncodeWithLibpng(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    return EncodePng(rgba, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, size_t(width) * 4);
}

// libpng's own decode: RGBA, top row first.
std::vector<uint8_t> DecodeWithLibpng(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height)
{
    png_image image = {};
    // The simplified libpng reader requires a zeroed structure with its version filled in before
    // the first call.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // The output format is set between the two read calls: the header is known by then, and both
    // the buffer size below and the conversion to four 8-bit channels depend on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows with the top one first, the layout of
    // TestPattern.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    width = int32_t(image.width);
    height = int32_t(image.height);
    return pixels;
}

// A grey PNG of one bit a pixel; `bits` holds one byte (0 or 1) a pixel, top row first.
std::vector<uint8_t> EncodeGreyOneBitPng(const std::vector<uint8_t>& bits, int32_t width, int32_t height)
{
    // Each row starts on a new byte, so the width is rounded up: 9 pixels take (9 + 7) / 8 = 2
    // bytes.
    const size_t rowBytes = size_t((width + 7) / 8);
    std::vector<uint8_t> rows(rowBytes * size_t(height));
    // The leftmost pixel is the highest bit of its byte. Pixel 0 sets 0x80 in byte 0, pixel 8 sets
    // 0x80 in byte 1. The rows start out zeroed, so only the set bits need writing.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (bits[size_t(y) * size_t(width) + size_t(x)] != 0)
                rows[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return EncodePng(rows, width, height, 1, PNG_COLOR_TYPE_GRAY, rowBytes);
}

std::vector<uint8_t> EncodeWithLibjpeg(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard handler ends the process on a fatal error, so a failed encode never returns to
    // the test.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer with size 0 tells jpeg_mem_dest to allocate the memory itself and to enlarge
    // it as needed. The caller then owns the result and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // The defaults are chosen from the input colour space, so that must be set first. The quality
    // comes after, because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline with every row written, which ends the loop.
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<uint8_t*>(&rgba[size_t(info.next_scanline) * size_t(width) * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Size and buffer are final only once jpeg_finish_compress has run, since the buffer may have
    // moved while it grew.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return bytes;
}

// libjpeg-turbo's own decode: RGBA (opaque), top row first.
std::vector<uint8_t> DecodeWithLibjpeg(const std::vector<uint8_t>& bytes)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // The decoder reads straight from this memory without copying it, so the bytes must outlive
    // the decompression.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the choice of RGBA has to follow
    // it, and must come before decompression starts.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The output size is filled in by jpeg_start_decompress, so the buffer cannot be sized
    // earlier.
    std::vector<uint8_t> pixels(size_t(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = &pixels[size_t(info.output_scanline) * info.output_width * 4];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Owns the textures the tests create and makes the test's device the current one for as long as
// they live. A test loads an image into a texture from NewTexture and compares DrawTopDown with
// the reference decode.
class ImageLoadingTest : public TextureDrawGLESTest<EngineTest>
{
protected:
    // Textures upload through the current device: the test's own.
    void SetUp() override
    {
        TextureDrawGLESTest<EngineTest>::SetUp();
        // The base SetUp has to come first, as it provides the m_Device that is made current here.
        // The device that was current before is kept so that it can be put back.
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // The textures go while the test's device is still current, because it holds their
        // uploads. Only then is the previous device put back, and the base fixture comes down
        // last.
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<EngineTest>::TearDown();
    }

    Texture2D& NewTexture(int32_t format)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        // Every texture starts as 4 x 4 in the requested format, so a load that finds another size
        // or format has to rebuild it.
        EXPECT_TRUE(texture->InitTexture(4, 4, format, 0));
        // Point sampling, clamped: one texel for each pixel drawn.
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        texture->GetSettings().m_WrapU = texture->GetSettings().m_WrapV = kTexWrapClamp;
        return *texture;
    }

    // Draws the texture at its own size; the pixels come back top row first, as a file holds them.
    std::vector<uint8_t> DrawTopDown(Texture2D& texture)
    {
        texture.ApplySettings();
        const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
        std::vector<uint8_t> drawn = DrawAndReadBack(texture.GetCurrentTextureID(), width, height);
        std::vector<uint8_t> flipped(drawn.size());
        const size_t rowBytes = size_t(width) * 4;
        // The device returns the bottom row first, so rows are copied in reverse: output row 0
        // comes from row height - 1.
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(&drawn[size_t(height - 1 - y) * rowBytes], rowBytes, &flipped[size_t(y) * rowBytes]);
        return flipped;
    }

    std::vector<Texture2D*> m_Textures;
    GfxDevice* m_PreviousClient = nullptr;
};

TEST_F(ImageLoadingTest, PngDrawsAsLibpngDecodesIt)
{
    // Odd, unequal sides that are no powers of two: swapped sides, or a size rounded up somewhere,
    // would fail the checks below.
    const std::vector<uint8_t> file = EncodeWithLibpng(TestPattern(37, 23), 37, 23);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> expected = DecodeWithLibpng(file, width, height);

    Texture2D& texture = NewTexture(4);
    ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), false));
    EXPECT_EQ(5u, texture.GetTextureFormat()) << "a PNG becomes ARGB8";
    EXPECT_EQ(37, texture.GetDataWidth());
    EXPECT_EQ(23, texture.GetDataHeight());
    ExpectSamePixels(expected, DrawTopDown(texture), width);

    // The same size and format again reuses the texture's pixel block.
    const SharedTextureData* before = texture.GetSharedTextureData();
    ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), false));
    EXPECT_EQ(before, texture.GetSharedTextureData());
}

TEST_F(ImageLoadingTest, JpegDrawsAsLibjpegDecodesItAndCutDataStillDecodes)
{
    const std::vector<uint8_t> file = EncodeWithLibjpeg(TestPattern(64, 48), 64, 48);
    // JPEG is lossy, so the expected pixels come from decoding the same file, not from the pattern
    // it was made from.
    const std::vector<uint8_t> expected = DecodeWithLibjpeg(file);

    Texture2D& texture = NewTexture(4);
    ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), false));
    EXPECT_EQ(3u, texture.GetTextureFormat()) << "a JPEG always becomes RGB8";
    ASSERT_EQ(64, texture.GetDataWidth());
    ASSERT_EQ(48, texture.GetDataHeight());
    ExpectSamePixels(expected, DrawTopDown(texture), 64);

    // The last quarter cut off: the appended end-of-image marker ends the data and the image keeps its size.
    Texture2D& cut = NewTexture(4);
    // Cut data still counts as a successful load. The missing part shows only in the lower pixels,
    // not in the result, the format or the size.
    ASSERT_TRUE(LoadImageIntoTexture(cut, file.data(), file.size() * 3 / 4, false));
    EXPECT_EQ(3u, cut.GetTextureFormat());
    ASSERT_EQ(64, cut.GetDataWidth());
    ASSERT_EQ(48, cut.GetDataHeight());
    // The first block rows arrived whole: they equal the full decode.
    const std::vector<uint8_t> drawnCut = DrawTopDown(cut);
    ASSERT_EQ(expected.size(), drawnCut.size());
    // 64 * 8 * 4 bytes are the top eight rows. The encoder's default settings halve the colour
    // resolution, so colour blocks span 16 rows; eight rows stay clear of the edge where smoothing
    // would mix in later data.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 64 * 8 * 4, drawnCut.begin()));
}

TEST_F(ImageLoadingTest, GreyOneBitPngGivesOpaqueBlackAndWhite)
{
    // A width of 9 puts the last pixel of every row into a second byte, so a reader that ignores
    // the padding bits gets the following rows wrong.
    std::vector<uint8_t> bits(size_t(9 * 5));
    // The first bits are 0, 0, 0, 1, 1, 1, 0: for i = 3, 21 / 3 = 7 is odd.
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = uint8_t((i * 7 / 3) & 1);
    const std::vector<uint8_t> file = EncodeGreyOneBitPng(bits, 9, 5);
    Texture2D& texture = NewTexture(4);
    ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), false));
    EXPECT_EQ(5u, texture.GetTextureFormat());
    std::vector<uint8_t> expected;
    for (uint8_t bit : bits)
        expected.insert(expected.end(), {uint8_t(bit * 255), uint8_t(bit * 255), uint8_t(bit * 255), 255});
    ExpectSamePixels(expected, DrawTopDown(texture), 9);
}

TEST_F(ImageLoadingTest, UndecodableBytesGiveTheQuestionMark)
{
    // Red texels of each row from the top, as bit masks of the eight columns.
    const uint8_t kRedRows[8] = {0x3C, 0x66, 0x66, 0x0C, 0x18, 0x00, 0x18, 0x18};
    std::vector<uint8_t> expected;
    for (uint8_t row : kRedRows)
        for (int x = 0; x < 8; ++x)
        {
            // The highest bit is the left column. 0x3C is 00111100, so columns 2 to 5 are red and
            // the rest white.
            const bool red = (row >> (7 - x)) & 1;
            expected.insert(expected.end(), {255, uint8_t(red ? 0 : 255), uint8_t(red ? 0 : 255), 255});
        }
    // A JPEG starts with FF D8. Here only the first byte fits, so a check of that byte alone would
    // take it for one.
    const std::vector<uint8_t> noJpeg = {0xFF, 0x00, 0x12, 0x34, 0x56};
    // The others are a PNG signature wrong in its fourth byte, the start of a GIF, and no bytes at
    // all, where data() may be null.
    const std::vector<uint8_t> cases[] = {noJpeg, {0x89, 'P', 'N', 'X'}, {'G', 'I', 'F', '8'}, {}};
    for (const std::vector<uint8_t>& bytes : cases)
    {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        Texture2D& texture = NewTexture(4);
        // The load answers true even for these bytes. A caller can tell the failure only by the
        // picture: 8 x 8 in format 3.
        EXPECT_TRUE(LoadImageIntoTexture(texture, bytes.data(), bytes.size(), false));
        EXPECT_EQ(3u, texture.GetTextureFormat());
        ASSERT_EQ(8, texture.GetDataWidth());
        ExpectSamePixels(expected, DrawTopDown(texture), 8);
    }
}

TEST_F(ImageLoadingTest, MarkNonReadableDropsTheCpuPixelsAfterTheUpload)
{
    const std::vector<uint8_t> file = EncodeWithLibpng(TestPattern(16, 8), 16, 8);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> expected = DecodeWithLibpng(file, width, height);
    Texture2D& texture = NewTexture(4);
    // With the last argument true, the pixels are uploaded first and then released on the CPU
    // side. The final draw shows that the device copy is complete without them.
    ASSERT_TRUE(LoadImageIntoTexture(texture, file.data(), file.size(), true));
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsMadeNonReadable());
    EXPECT_EQ(nullptr, texture.GetSharedTextureData());
    ExpectSamePixels(expected, DrawTopDown(texture), width);
}

// The quality level's texture limit drops top levels at upload: with limit 1 the device holds the second
// level as its first.
TEST_F(ImageLoadingTest, TextureLimitUploadsFromTheSecondLevel)
{
    Texture2D& texture = NewTexture(4);
    // Initialised again with mips: level 0 is 8 x 8 and level 1 is 4 x 4.
    ASSERT_TRUE(texture.InitTexture(8, 8, 4, Texture2D::kMipmapFlag));
    const uint8_t top[4] = {200, 10, 10, 255}, second[4] = {10, 200, 30, 255};
    // The two levels get different colours, so the colour drawn tells which one was uploaded as
    // the first. The smaller levels are left unset, as the draw below does not depend on them.
    for (int32_t mip = 0; mip < 2; ++mip)
    {
        ImageReference level;
        ASSERT_TRUE(texture.GetWritableImageData(level, 0, mip));
        for (int32_t y = 0; y < level.GetHeight(); ++y)
            for (int32_t x = 0; x < level.GetWidth(); ++x)
                std::memcpy(level.GetRowPtr(y) + x * 4, mip == 0 ? top : second, 4);
    }
    const int32_t previous = Texture::GetMasterTextureLimit();
    // The limit is global to all textures, so it is raised only around this upload and put back at
    // once. The levels were already chosen during the upload, and restoring the limit does not
    // change them.
    Texture::SetMasterTextureLimit(1, false);
    texture.UploadTexture();
    Texture::SetMasterTextureLimit(previous, false);
    texture.ApplySettings();
    // Drawn at 4 x 4, the size of the second level. Every pixel is the same, so the rows need no
    // reversing.
    const std::vector<uint8_t> drawn = DrawAndReadBack(texture.GetCurrentTextureID(), 4, 4);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 16; ++i)
        expected.insert(expected.end(), second, second + 4);
    ExpectSamePixels(expected, drawn, 4);
}

TEST(ImageEncodingTest, PngRoundTripsTopRowFirstAndWriterErrorsAnswerFalse)
{
    // RGBA8 bottom row first; the file holds the top row first.
    Image image(3, 2, 4);
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    std::memcpy(image.GetImageData(), pixels, sizeof(pixels));
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeImageToPNG(image, file));
    // The buffer must have room for 4096 bytes even though six pixels need far less.
    EXPECT_GE(file.capacity(), 4096u);
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> decoded = DecodeWithLibpng(file, width, height);
    ASSERT_EQ(3, width);
    ASSERT_EQ(2, height);
    // A row is 3 * 4 = 12 bytes. The first decoded row must be the second half of the input, which
    // starts with the value 13.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 12, pixels + 12));
    EXPECT_TRUE(std::equal(decoded.begin() + 12, decoded.end(), pixels));

    // RGB8 without alpha stays three channels.
    Image rgb(2, 1, 3);
    std::memset(rgb.GetImageData(), 0x40, 6);
    file.clear();
    ASSERT_TRUE(EncodeImageToPNG(rgb, file));
    // The colour type is byte 25 of a PNG: 8 bytes of signature, 4 of length, 4 of chunk name, 4
    // of width, 4 of height and 1 of bit depth come before it.
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, file[25]);

    // libpng refuses a width above its limit after the buffer already holds the signature: no PNG.
    Image wide(1000001, 1, 3);
    // The image itself is valid, so the false below can only come from the writer. The width is
    // one more than libpng's default limit of 1000000.
    ASSERT_TRUE(wide.IsValid());
    file.clear();
    EXPECT_FALSE(EncodeImageToPNG(wide, file));
}
} // namespace
