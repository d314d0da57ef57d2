// 2D textures made from code and read back from their stored form: size limits, mip counts, the fresh pixel
// block, and stored sizes that disagree with the layout they describe (which must leave the texture without
// pixels instead of writing or reading past the block).

#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryRead.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds 2D textures from code, writes them to their stored bytes, patches single int32 values in
// those bytes and reads the result into a new texture. Find locates the layout by its values, Put
// overwrites a value without moving what follows, and Read runs the transfer alone, so a test sees
// the pixel block as reading left it, before any upload. The textures come from NewTexture, and
// TearDown destroys them. The last test of the file needs no fixture and works on pixel blocks
// directly.
class Texture2DStoredFormTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        // The base fixture's step comes last, so the textures are destroyed while what it set up
        // is still in place.
        EngineTest::TearDown();
    }
    Texture2D& NewTexture()
    {
        // The list holds pointers, so references handed out earlier stay valid when it grows.
        m_Textures.push_back(CreateObjectFromCode<Texture2D>());
        return *m_Textures.back();
    }
    std::vector<uint8_t> Write(Texture2D& texture)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        texture.TransferFastBinaryWrite(write);
        // The bytes pass through a cached writer, so they are copied out after it has finished.
        write.GetCachedWriter().FinishWriting();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    Texture2D& Read(const std::vector<uint8_t>& bytes)
    {
        Texture2D& texture = NewTexture();
        dynamic_array<uint8_t> data;
        data.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader cache(data);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, data.size());
        texture.TransferFastBinaryRead(read);
        return texture;
    }
    // Where the four int32 values stand in a row.
    static size_t Find(const std::vector<uint8_t>& bytes, const std::vector<int32_t>& values)
    {
        // Compares byte by byte at any offset and takes the first match. Callers pass several
        // neighbouring values where they can, because one small number may also stand elsewhere.
        // SIZE_MAX means not found.
        std::vector<uint8_t> pattern(values.size() * 4);
        std::memcpy(pattern.data(), values.data(), pattern.size());
        auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
        return at == bytes.end() ? SIZE_MAX : size_t(at - bytes.begin());
    }
    // Uses the machine's own byte order, as Find does. The caller keeps at + 4 within the vector.
    static void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

    std::vector<Texture2D*> m_Textures;
};

TEST_F(Texture2DStoredFormTest, CreationLimitsMipCountsAndTheFreshBlock)
{
    LogCapture log;
    EXPECT_TRUE(NewTexture().InitTexture(16384, 1, 4, 0));
    // 16384 is the largest side accepted and 16385 the first refused, so the single message
    // belongs to this texture.
    EXPECT_FALSE(NewTexture().InitTexture(16385, 4, 4, 0));
    EXPECT_EQ(1, log.Count("Texture has out of range width / height"));

    // A count above the full chain of 9 levels is not clamped: one level.
    Texture2D& twenty = NewTexture();
    // A side of 256 halves down to 1 in 9 levels. A count of 20 falls back to one level, 9 is
    // taken as given, and -1 asks for the whole chain.
    ASSERT_TRUE(twenty.InitTexture(256, 256, 4, Texture2D::kMipmapFlag, 1, 20));
    EXPECT_EQ(1, twenty.CountMipmaps());
    Texture2D& nine = NewTexture();
    ASSERT_TRUE(nine.InitTexture(256, 256, 4, Texture2D::kMipmapFlag, 1, 9));
    EXPECT_EQ(9, nine.CountMipmaps());
    Texture2D& full = NewTexture();
    ASSERT_TRUE(full.InitTexture(256, 256, 4, Texture2D::kMipmapFlag, 1, -1));
    EXPECT_EQ(9, full.CountMipmaps());

    // A new 4 x 4 RGBA32 block: 64 bytes of 0xCD and a one-pixel tail; compressed formats have no tail.
    Texture2D& fresh = NewTexture();
    ASSERT_TRUE(fresh.InitTexture(4, 4, 4, 0));
    const SharedTextureData* block = fresh.GetSharedTextureData();
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(64u, block->GetDataSize());
    // 4 x 4 pixels of 4 bytes make 64; the tail adds one more pixel of 4 bytes, which the data
    // size does not include.
    EXPECT_EQ(68u, block->GetBufferSize());
    for (uint64_t i = 0; i < 64; ++i)
        ASSERT_EQ(0xCD, block->GetData()[i]) << i;
    Texture2D& blocks = NewTexture();
    ASSERT_TRUE(blocks.InitTexture(8, 8, 12, 0));
    // The 8 x 8 pixels take 64 bytes in this format, so an equal buffer size shows that nothing
    // was added.
    EXPECT_EQ(64u, blocks.GetSharedTextureData()->GetBufferSize());
    // Creation flag bit 2 leaves new pixels as they come.
    Texture2D& raw = NewTexture();
    ASSERT_TRUE(raw.InitTexture(16, 16, 4, Texture2D::kDontInitializePixels));
    // The size alone is compared, 16 x 16 x 4, because the contents are unspecified with this
    // flag.
    EXPECT_EQ(1024u, raw.GetSharedTextureData()->GetDataSize());

    // Crunched DXT1 (format 10 with creation flag bit 6) stores the crunched code 28.
    Texture2D& crunched = NewTexture();
    ASSERT_TRUE(crunched.InitTexture(8, 8, 10, Texture2D::kCrunchedFlag));
    EXPECT_EQ(28u, crunched.GetTextureFormat());
    EXPECT_EQ(0u, crunched.GetSharedTextureData()->GetDataSize()) << "the crunched bytes come later";

    // Formats that are no creation formats.
    for (int32_t format : {0, 35, 54, 61, 1001})
    {
        EXPECT_FALSE(NewTexture().InitTexture(4, 4, format, 0));
        // The log gathers messages over the whole test; the format number in the text keeps each
        // count at 1.
        EXPECT_EQ(1, log.Count("Invalid texture format (" + std::to_string(format) + ") for Texture2D")) << format;
    }
}

TEST_F(Texture2DStoredFormTest, StoredSizesThatDisagreeWithTheLayoutLeaveNoPixels)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(5, 3, 4, 0));
    source.SetIsReadable(true);
    ImageReference pixels;
    ASSERT_TRUE(source.GetWritableImageData(pixels));
    // Each row gets a value of its own, 0x10 to 0x12, over 5 x 4 = 20 bytes, so the first row can
    // be found later as a run of 20 bytes of 0x10.
    for (int32_t y = 0; y < 3; ++y)
        std::memset(pixels.GetRowPtr(y), 0x10 + y, 20);
    const std::vector<uint8_t> good = Write(source);
    // Width, height, complete image size (5 x 3 x 4 = 60) and format stand in a row. Counted from
    // header, the width is at 0, the size at 8, the format at 12 and the mip count at 16.
    const size_t header = Find(good, {5, 3, 60, 4});
    ASSERT_NE(SIZE_MAX, header);
    const size_t dataAt = size_t(std::search_n(good.begin() + header, good.end(), 20, 0x10) - good.begin());
    // search_n returns the end when there is no such run, which would make dataAt equal to the
    // size.
    ASSERT_LT(dataAt, good.size());
    // The int32 byte count stands directly before the pixels; the check for 60 below confirms it.
    const size_t byteCountAt = dataAt - 4;
    int32_t stored = 0;
    std::memcpy(&stored, &good[byteCountAt], 4);
    ASSERT_EQ(60, stored);

    {
        // The faithful form reads back with its pixels.
        Texture2D& back = Read(good);
        ASSERT_NE(nullptr, back.GetSharedTextureData());
        EXPECT_EQ(0, std::memcmp(back.GetSharedTextureData()->GetData(), &good[dataAt], 60));
        EXPECT_EQ(4u, back.GetTextureFormat());
    }

    struct Case
    {
        const char* what;
        // SIZE_MAX stands for the mip count at header + 16.
        size_t at;
        int32_t value;
    };
    // Each row breaks one agreement. 64 bytes do not fit a block of 60, and 40 bytes cannot hold
    // level 0. Three levels of 5 x 3, 2 x 1 and 1 x 1 need 60 + 8 + 4 = 72 bytes where 60 are
    // declared.
    const Case cases[] = {
        {"more image bytes than the block", byteCountAt, 64},
        {"a complete image size smaller than the level", header + 8, 40},
        {"more levels than the complete image size holds", SIZE_MAX, 3},
        {"a negative width", header, -5},
        {"a format no texture is made in", header + 12, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new copy for each case keeps the patches from adding up.
        std::vector<uint8_t> bad = good;
        if (c.at == SIZE_MAX)
        {
            // The mip count follows the format.
            Put(bad, header + 16, c.value);
        }
        else
            Put(bad, c.at, c.value);
        LogCapture log;
        Texture2D& back = Read(bad);
        EXPECT_EQ(nullptr, back.GetSharedTextureData());
        EXPECT_EQ(1, log.Count("does not match its stored size"));
    }
}

TEST_F(Texture2DStoredFormTest, ALayoutWithoutStoredBytesIsHeldToTheCreationLimits)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(5, 3, 4, 0));
    source.SetIsReadable(true);
    const std::vector<uint8_t> withPixels = Write(source);
    const size_t header = Find(withPixels, {5, 3, 60, 4});
    ASSERT_NE(SIZE_MAX, header);
    int32_t imageCount = 0;
    // After the mip count at 16, the two flags, padded to four bytes, and the priority fill 20 to
    // 27, which puts the image count at 28.
    std::memcpy(&imageCount, &withPixels[header + 28], 4);
    ASSERT_EQ(1, imageCount) << "the image count follows the two flags and the priority";
    // The same form with no stored bytes: a readable texture still gets its block, from the layout. The byte
    // count is the 60 behind the settings, the usage mode and the colour space.
    const size_t countAt =
        Find(std::vector<uint8_t>(withPixels.begin() + long(header + 32), withPixels.end()), {60}) + header + 32;
    // The search starts behind the image count because 60 also stands at header + 8 as the
    // complete image size. The strict comparison means that stored data still follows the pixels.
    ASSERT_LT(countAt + 4 + 60, withPixels.size());
    // The new form is everything before the count, a count of zero, and everything behind the 60
    // pixel bytes.
    std::vector<uint8_t> bare(withPixels.begin(), withPixels.begin() + long(countAt));
    bare.insert(bare.end(), {0, 0, 0, 0});
    bare.insert(bare.end(), withPixels.begin() + long(countAt + 4 + 60), withPixels.end());
    {
        Texture2D& back = Read(bare);
        ASSERT_NE(nullptr, back.GetSharedTextureData());
        EXPECT_EQ(60u, back.GetSharedTextureData()->GetDataSize());
        // Byte 59 is the last one, so the fill reaches the end of the block.
        EXPECT_EQ(0xCD, back.GetSharedTextureData()->GetData()[59]);
    }
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        size_t secondAt;
        int32_t secondValue;
    };
    // Where a second value is patched, it keeps the sizes in agreement so that the named limit is
    // what refuses the form. 16385 x 3 x 4 matches the new width, and 200 bytes would hold five
    // levels (60 + 8 + 4 + 4 + 4 = 80) although 5 x 3 has three. 1 << 27 images of 60 bytes come
    // to 8053063680, more than 32 bits hold. The other cases write the same value twice.
    const Case cases[] = {
        {"a width above the limit", header, 16385, header + 8, 16385 * 3 * 4},
        {"images beyond 32 bits", header + 28, 1 << 27, header + 28, 1 << 27},
        {"no image at all", header + 28, 0, header + 28, 0},
        {"two images of a 2D texture", header + 28, 2, header + 28, 2},
        {"levels beyond the full chain", header + 16, 5, header + 8, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = bare;
        Put(bad, c.at, c.value);
        Put(bad, c.secondAt, c.secondValue);
        LogCapture log;
        Texture2D& back = Read(bad);
        EXPECT_EQ(nullptr, back.GetSharedTextureData());
        EXPECT_EQ(1, log.Count("does not match its stored size"));
    }
}

TEST_F(Texture2DStoredFormTest, LegacyFormatCodesLoadAsTheirCurrentOnes)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(4, 4, 51, 0));
    std::vector<uint8_t> bytes = Write(source);
    const size_t header = Find(bytes, {4, 4, 16, 51});
    ASSERT_NE(SIZE_MAX, header);
    // The stored size stays at 16 bytes, so it has to fit the format that the code is turned into.
    Put(bytes, header + 12, 57);
    EXPECT_EQ(51u, Read(bytes).GetTextureFormat());
}

TEST(SharedTextureDataTest, ImageReferencesOfLevelsAndExtraction)
{
    SharedTextureData* block = SharedTextureData::Create(kMemTexture, 16, 4, 4, GetMipChainSize(16, 4, 4), 1, 5,
                                                         SharedTextureData::kAllocate | SharedTextureData::kFill);
    ASSERT_NE(nullptr, block);
    ImageReference level;
    ASSERT_TRUE(block->GetImageReference(level, 0, 3));
    // Level 3 of 16 x 4: 16 >> 3 is 2, 4 >> 3 would be 0 and is held at 1, and a row takes 2 x 4 =
    // 8 bytes.
    EXPECT_EQ(2, level.GetWidth());
    EXPECT_EQ(1, level.GetHeight());
    EXPECT_EQ(8, level.GetRowBytes());
    EXPECT_FALSE(block->GetImageReference(level, 1, 0)) << "one image only";
    block->Release();

    // Without the allocate bit: no buffer, no references.
    SharedTextureData* empty = SharedTextureData::Create(kMemTexture, 16, 4, 4, GetMipChainSize(16, 4, 4), 1, 5, 0);
    EXPECT_FALSE(empty->HasData());
    EXPECT_FALSE(empty->GetImageReference(level, 0, 0));
    // A block without a buffer is still an object that has to be released.
    empty->Release();

    // A 256 x 256 chain extracted into 64 x 64 with level matching reads level 2 (each level one grey).
    SharedTextureData* chain = SharedTextureData::Create(kMemTexture, 256, 256, 63, GetMipChainSize(256, 256, 63), 1, 9,
                                                         SharedTextureData::kAllocate);
    // Level n is filled with 10 + n, so a pixel of the target tells which level it came from. The
    // format takes one byte a pixel, hence the row length.
    for (int32_t mip = 0; mip < 9; ++mip)
    {
        ImageReference levelImage;
        ASSERT_TRUE(chain->GetImageReference(levelImage, 0, mip));
        for (int32_t y = 0; y < levelImage.GetHeight(); ++y)
            std::memset(levelImage.GetRowPtr(y), 10 + mip, size_t(levelImage.GetWidth()));
    }
    // 256 >> 2 is 64, the size of the target, so matching picks level 2 and its value 12.
    Image target(64, 64, 63);
    ASSERT_TRUE(ExtractImage(chain->GetView(), target, kBlitBilinear, true, 0));
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(12, target.GetRowPtr(y)[x]) << x << "," << y;
    // Without level matching level 0 is scaled down.
    ASSERT_TRUE(ExtractImage(chain->GetView(), target, kBlitBilinear, false, 0));
    // Level 0 is 10 throughout, so blending its pixels gives 10 again and one pixel is enough to
    // tell the level.
    EXPECT_EQ(10, target.GetRowPtr(5)[5]);
    chain->Release();
}
} // namespace
