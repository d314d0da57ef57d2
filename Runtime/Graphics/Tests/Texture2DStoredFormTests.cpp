// 2D textures made from code and read back from their stored form: size limits, mip counts, the fresh pixel
// block, and stored sizes that disagree with the layout they describe (which must leave the texture without
// pixels instead of writing or reading past the block).

#include "Runtime/Graphics/AsyncTextureUpload.h"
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
#include <vector>

namespace
{
class Texture2DStoredFormTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        EngineTest::TearDown();
    }
    Texture2D& NewTexture()
    {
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
        std::vector<uint8_t> pattern(values.size() * 4);
        std::memcpy(pattern.data(), values.data(), pattern.size());
        auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
        return at == bytes.end() ? SIZE_MAX : size_t(at - bytes.begin());
    }
    static void Put(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

    std::vector<Texture2D*> m_Textures;
};

TEST_F(Texture2DStoredFormTest, CreationLimitsMipCountsAndTheFreshBlock)
{
    LogCapture log;
    EXPECT_TRUE(NewTexture().InitTexture(16384, 1, 4, 0));
    EXPECT_FALSE(NewTexture().InitTexture(16385, 4, 4, 0));
    EXPECT_EQ(1, log.Count("Texture has out of range width / height"));

    Texture2D& twenty = NewTexture();
    ASSERT_TRUE(twenty.InitTexture(256, 256, 4, 0, 1, 20));
    EXPECT_EQ(1, twenty.CountMipmaps()) << "without the mip-map flag one level";
    Texture2D& full = NewTexture();
    ASSERT_TRUE(full.InitTexture(256, 256, 4, Texture2D::kMipmapFlag, 1, -1));
    EXPECT_EQ(9, full.CountMipmaps());

    // A new 4 x 4 RGBA32 block: 64 bytes of 0xCD.
    Texture2D& fresh = NewTexture();
    ASSERT_TRUE(fresh.InitTexture(4, 4, 4, 0));
    const SharedTextureData* block = fresh.GetSharedTextureData();
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(64u, block->GetDataSize());
    for (uint64_t i = 0; i < 64; ++i)
        ASSERT_EQ(0xCD, block->GetData()[i]) << i;

    // Crunched DXT1 (format 10 with creation flag bit 6) stores the crunched code 28.
    Texture2D& crunched = NewTexture();
    ASSERT_TRUE(crunched.InitTexture(8, 8, 10, Texture2D::kCrunchedFlag));
    EXPECT_EQ(28u, crunched.GetTextureFormat());
}

TEST_F(Texture2DStoredFormTest, StoredSizesThatDisagreeWithTheLayoutLeaveNoPixels)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(5, 3, 4, 0));
    source.SetIsReadable(true);
    ImageReference pixels;
    ASSERT_TRUE(source.GetWritableImageData(pixels));
    for (int32_t y = 0; y < 3; ++y)
        std::memset(pixels.GetRowPtr(y), 0x10 + y, 20);
    const std::vector<uint8_t> good = Write(source);
    const size_t header = Find(good, {5, 3, 60, 4});
    ASSERT_NE(SIZE_MAX, header);
    const size_t dataAt = size_t(std::search_n(good.begin() + header, good.end(), 20, 0x10) - good.begin());
    ASSERT_LT(dataAt, good.size());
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
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"more image bytes than the block", byteCountAt, 64},
        {"a complete image size smaller than the level", header + 8, 40},
        {"more levels than the complete image size holds", SIZE_MAX, 3},
        {"a negative width", header, -5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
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

// A readable texture stored without its pixel bytes gets a filled block of its layout's size: only within the
// limits of a new texture, so that a stored layout cannot ask for any amount of memory.
TEST_F(Texture2DStoredFormTest, ALayoutWithoutStoredBytesIsHeldToTheLimitsOfANewTexture)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(5, 3, 4, 0));
    source.SetIsReadable(true);
    std::vector<uint8_t> good = Write(source);
    const size_t header = Find(good, {5, 3, 60, 4});
    ASSERT_NE(SIZE_MAX, header);
    const size_t imageCountAt = header + 28;
    int32_t imageCount = 0;
    std::memcpy(&imageCount, &good[imageCountAt], 4);
    ASSERT_EQ(1, imageCount);
    // The pixel bytes go: their count (60, after the image count) becomes 0 and the 60 bytes are taken out.
    const int32_t sixty = 60;
    const uint8_t* countBytes = reinterpret_cast<const uint8_t*>(&sixty);
    const size_t countAt =
        size_t(std::search(good.begin() + imageCountAt, good.end(), countBytes, countBytes + 4) - good.begin());
    ASSERT_LE(countAt + 4 + 60, good.size());
    Put(good, countAt, 0);
    good.erase(good.begin() + countAt + 4, good.begin() + countAt + 4 + 60);

    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        bool kept;
    };
    const Case cases[] = {
        {"two images", imageCountAt, 2, true},
        {"a block past 32 bits", imageCountAt, 0x4500000, false},
        {"a width past the largest texture", header, 20000, false},
        {"a height past the largest texture", header + 4, 16385, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        Put(bad, c.at, c.value);
        // A larger width or height comes with a complete image size that holds its level.
        int32_t width = 0, height = 0;
        std::memcpy(&width, &bad[header], 4);
        std::memcpy(&height, &bad[header + 4], 4);
        Put(bad, header + 8, width * height * 4);
        LogCapture log;
        Texture2D& back = Read(bad);
        EXPECT_EQ(c.kept, back.GetSharedTextureData() != nullptr);
        EXPECT_EQ(c.kept ? 0 : 1, log.Count("does not match its stored size"));
    }
}

// Streamed pixels are queued only when their bytes lie in a file that opens: a file that does not open bounds
// nothing, and its read is refused with the load error before any upload buffer is sized for it.
TEST_F(Texture2DStoredFormTest, StreamedPixelsOfAFileThatDoesNotOpenAreRefusedBeforeQueueing)
{
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(texture.InitTexture(16, 16, 4, 0));
    texture.GetStreamData().path = "/nonexistent-folder/zorva-missing.resS";
    texture.GetStreamData().offset = 0;
    texture.GetStreamData().size = 16 * 16 * 4;
    LogCapture log;
    const AsyncUploadFence fence = QueueTextureUpload(texture, 0, false);
    EXPECT_EQ(nullptr, fence.record);
    EXPECT_EQ(1, log.Count("async texture load: failed to load"));
}

TEST_F(Texture2DStoredFormTest, LegacyFormatCodesLoadAsTheirCurrentOnes)
{
    Texture2D& source = NewTexture();
    ASSERT_TRUE(source.InitTexture(4, 4, 51, 0));
    std::vector<uint8_t> bytes = Write(source);
    const size_t header = Find(bytes, {4, 4, 16, 51});
    ASSERT_NE(SIZE_MAX, header);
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
    EXPECT_EQ(2, level.GetWidth());
    EXPECT_EQ(1, level.GetHeight());
    EXPECT_EQ(8, level.GetRowBytes());
    EXPECT_FALSE(block->GetImageReference(level, 1, 0)) << "one image only";
    block->Release();
}
} // namespace
