// The texture upload jobs over the OpenGL ES device on Mesa, run as the upload manager runs them once a read
// is complete: crunched data decrunched without the dropped levels, cubes repacked face by face after a drop,
// every job inline when there are no workers, failures reported and the request back in its pool; and one
// block-compressed level extracted as an image.

#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/RenderTargetGLESTestSupport.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <vector>

namespace asyncuploadtest
{
// A crunch kit whose data byte 0 is the kit format and byte 2 non-zero refuses the data; each level of each
// face is filled with level × 16 + face.
struct LevelKit
{
    // The kit is a table of plain function pointers, so what it records has to be static. SetUp
    // resets the levels and the face count; firstPitch is overwritten by the first unpack of a
    // test.
    static std::vector<uint32_t>& Levels()
    {
        static std::vector<uint32_t> levels;
        return levels;
    }
    static inline int faces = 1;
    static inline uint32_t firstPitch = 0;
    static void* Begin(const void* data, uint32_t size)
    {
        // The address of faces merely serves as a non-null context, which Unpack and End ignore.
        // Null is the refusal, given for a non-zero byte 2 or for fewer than three bytes.
        return size >= 3 && static_cast<const uint8_t*>(data)[2] == 0 ? &faces : nullptr;
    }
    static bool Info(const void* data, uint32_t, CrunchTextureInfo& info)
    {
        info.format = static_cast<const uint8_t*>(data)[0];
        info.userData0 = 1;
        info.faces = uint32_t(faces);
        return true;
    }
    static bool Unpack(void*, void** destinations, uint32_t size, uint32_t rowPitch, uint32_t level)
    {
        // Must be tested before the level is appended. It keeps the pitch of the first level
        // unpacked, which after a drop is the first kept level and not level 0.
        if (Levels().empty())
            firstPitch = rowPitch;
        Levels().push_back(level);
        // One call fills the level for all faces. Level 1 of face 3 becomes 0x13, so a byte of the
        // output tells which level and face it came from.
        for (int face = 0; face < faces; ++face)
            std::memset(destinations[face], int(level * 16 + uint32_t(face)), size);
        return true;
    }
    static bool End(void*) { return true; }
};

class AsyncTextureUploadGLESTest : public rendertargettest::RenderTargetGLESTest
{
protected:
    void SetUp() override
    {
        RenderTargetGLESTest::SetUp();
        // Static because SetCrunchKit is given its address and the kit is used after SetUp has
        // returned.
        static const CrunchKit kKit = {&LevelKit::Begin, &LevelKit::Info, &LevelKit::Unpack, &LevelKit::End};
        SetCrunchKit(&kKit);
        LevelKit::Levels().clear();
        LevelKit::faces = 1;
    }
    void TearDown() override
    {
        // The test's textures are deleted while the device is still there, before the base class
        // tears down.
        SetCrunchKit(nullptr);
        for (TextureID id : m_IDs)
            m_Device->DeleteTexture(id);
        RenderTargetGLESTest::TearDown();
    }
    // A request over `data` as the texture fills it: one image (or six faces) of `imageSize` bytes.
    AsyncTextureUploadRequest& Request(std::vector<uint8_t>& data, int32_t width, int32_t mipCount, uint32_t format,
                                       int32_t dimension, int32_t images, uint64_t imageSize, uint32_t drop)
    {
        // The request comes from a pool and goes back to it in the finishing upload step. After
        // that step the tests use the returned reference for its address only.
        AsyncTextureUploadRequest& request = *AllocateAsyncTextureUploadRequest();
        request.textureID = CreateTextureID();
        m_IDs.push_back(request.textureID);
        request.width = request.height = width;
        request.sourceFormat = request.format = format;
        request.settingsWord = PackAsyncTextureSettingsWord(mipCount, 1, dimension, 0, 1, 1, 1, 1);
        request.imageCount = images;
        request.imageDataSize = imageSize;
        request.faceSize = dimension == kTexDimCube ? imageSize : 0;
        request.mipSkipCount = drop;
        request.textureName = "Streamed";
        // The frame stands for a completed read: the request as user data, the bytes and their
        // count. It keeps a bare pointer, so the caller's vector must outlive both the completion
        // and the upload step.
        m_Frame.userData = &request;
        m_Frame.allocation = data.data();
        m_Frame.readSize = uint32_t(images * imageSize);
        return request;
    }

    std::vector<TextureID> m_IDs;
    AsyncUploadCallbackFrame m_Frame;
};

TEST_F(AsyncTextureUploadGLESTest, ACrunchedTextureDropsItsTopLevelInlineAndUploads)
{
    ASSERT_TRUE(!JobQueueExists() || GetJobQueueThreadCount() == 0) << "the test wants no workers";
    // Crunched ETC (64), kit format 10: it decodes to plain ETC (34).
    std::vector<uint8_t> crunched = {10, 1, 0, 0};
    // 11 levels from 1024 down to 1 with one to drop, which leaves 10 levels from 512. The image
    // size is that of the four crunched bytes.
    AsyncTextureUploadRequest& request = Request(crunched, 1024, 11, 64, kTexDim2D, 1, crunched.size(), 1);
    LogCapture log;
    AsyncTextureReadComplete(true, m_Frame);
    // Done before the call returned: nothing was scheduled.
    EXPECT_EQ(512, request.width);
    EXPECT_EQ(512, request.height);
    EXPECT_EQ(10, GetAsyncTextureMipCount(request.settingsWord));
    EXPECT_EQ(34u, request.format);
    // The size no longer describes the crunched bytes but the whole decoded chain of the kept
    // levels.
    EXPECT_EQ(GetMipChainSize(512, 512, 34), request.imageDataSize);
    // The kit is asked in the numbering of the source: level 0 is never decrunched, and the kept
    // levels come in order from 1.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), LevelKit::Levels());
    // The first level unpacked is 512 pixels wide, and a block covers 4 of them.
    EXPECT_EQ(8u * 128u, LevelKit::firstPitch) << "rows of 128 blocks of 8 bytes";
    ASSERT_NE(nullptr, request.decodedData);
    // Level 1 × 16 + face 0: the output starts with the first kept level and has no gap for the
    // dropped one.
    EXPECT_EQ(0x10, request.decodedData[0]);

    EXPECT_EQ(kAsyncUploadStepFinished, AsyncTextureUploadStep(*m_Device, m_Frame));
    EXPECT_EQ(0, log.Count("AsyncResourceUpload failed."));
    // The streamed message is evaluated only when the check fails, so entry 0 is not touched while
    // the log is empty.
    EXPECT_EQ(0u, log.Entries().size()) << log.Entries()[0].message;
    // The pool hands the returned request out first.
    AsyncTextureUploadRequest* next = AllocateAsyncTextureUploadRequest();
    EXPECT_EQ(&request, next);
    // Handed back at once, since it was taken only to compare its address.
    FreeAsyncTextureUploadRequest(next);
}

TEST_F(AsyncTextureUploadGLESTest, AFailedDecrunchIsReportedAndThenTheUpload)
{
    // Byte 2 is non-zero, so the kit's Begin returns null.
    std::vector<uint8_t> refused = {10, 1, 1, 0};
    AsyncTextureUploadRequest& request = Request(refused, 64, 7, 64, kTexDim2D, 1, refused.size(), 0);
    LogCapture log;
    AsyncTextureReadComplete(true, m_Frame);
    // The failed decrunch does not end the request. The step still has to run and reports itself
    // finished, although the upload fails as well.
    EXPECT_EQ(kAsyncUploadStepFinished, AsyncTextureUploadStep(*m_Device, m_Frame));
    std::vector<std::string> errors;
    // Only errors are compared, in the order they were logged; entries of other kinds do not
    // disturb the list.
    for (const LogCapture::Entry& entry : log.Entries())
        if ((entry.mode & kLogModeError) != 0)
            errors.push_back(entry.message);
    EXPECT_EQ((std::vector<std::string>{"Failed getting crunch texture info.", "DoDeCruncherJob failed.",
                                        "AsyncResourceUpload failed."}),
              errors);
    AsyncTextureUploadRequest* next = AllocateAsyncTextureUploadRequest();
    // A failed request returns to the pool just like an uploaded one.
    EXPECT_EQ(&request, next);
    FreeAsyncTextureUploadRequest(next);
}

TEST_F(AsyncTextureUploadGLESTest, ACubeDroppingALevelKeepsEachFacesSmallerLevelsTogether)
{
    // RGBA32 faces of 32 × 32 with 6 levels, each level of each face filled with face × 16 + level.
    const uint64_t face = GetMipChainSize(32, 32, 4), reduced = GetMipChainSize(16, 16, 4);
    // Six full chains, the format's tail bytes, then room for six reduced chains; the read size
    // covers only the first part. The filler 0xEE is above the highest level value, 5 × 16 + 5 =
    // 85, so an unwritten byte cannot pass for a level.
    std::vector<uint8_t> data(size_t(6 * face + GetTextureFormatTailBytes(4) + 6 * reduced), 0xEE);
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t level = 0; level < 6; ++level)
            std::memset(&data[size_t(f * face + GetMipChainOffset(32, 32, 4, level))], f * 16 + level,
                        size_t(GetTextureLevelSize(32 >> level, 32 >> level, 4)));
    AsyncTextureUploadRequest& request = Request(data, 32, 6, 4, kTexDimCube, 6, face, 1);
    AsyncTextureReadComplete(true, m_Frame);
    EXPECT_EQ(16, request.width);
    EXPECT_EQ(5, GetAsyncTextureMipCount(request.settingsWord));
    EXPECT_EQ(reduced, request.faceSize);
    EXPECT_EQ(6 * reduced, request.imageDataSize);
    const uint8_t* packed = request.readData;
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t level = 0; level < 5; ++level)
        {
            // Faces now follow one another at the size of the reduced chain. Had the top levels
            // merely been skipped in place, they would still be a full chain apart.
            const uint64_t at = f * reduced + GetMipChainOffset(16, 16, 4, level);
            const uint64_t size = GetTextureLevelSize(16 >> level, 16 >> level, 4);
            // Level 0 of the result was level 1 of the source, hence the + 1: face 2 starts with 2
            // × 16 + 1 = 33. Checking the first and the last byte covers the extent of the level
            // as well as its start.
            EXPECT_EQ(f * 16 + level + 1, packed[at]) << "face " << f << " level " << level;
            EXPECT_EQ(f * 16 + level + 1, packed[at + size - 1]) << "face " << f << " level " << level;
        }
    LogCapture log;
    EXPECT_EQ(kAsyncUploadStepFinished, AsyncTextureUploadStep(*m_Device, m_Frame));
    EXPECT_EQ(0, log.Count("AsyncResourceUpload failed."));
}

TEST_F(AsyncTextureUploadGLESTest, ACrunchedCubeDroppingALevelIsDecrunchedFromTheKeptLevel)
{
    // Has to be set before the read completes, because the kit reports this number of faces to the
    // decruncher.
    LevelKit::faces = 6;
    std::vector<uint8_t> crunched(64 + 6 * size_t(GetMipChainSize(16, 16, 34)), 0);
    crunched[0] = 10;
    crunched[1] = 1;
    // One image and not six: the crunched data holds all faces together, unlike the plain cube
    // above. Its stated size, and so the read size, is 4 bytes.
    AsyncTextureUploadRequest& request = Request(crunched, 32, 6, 64, kTexDimCube, 1, 4, 1);
    LogCapture log;
    AsyncTextureReadComplete(true, m_Frame);
    // Each kept level appears once, not six times, since one unpack call serves all faces.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), LevelKit::Levels());
    EXPECT_EQ(16, request.width);
    EXPECT_EQ(5, GetAsyncTextureMipCount(request.settingsWord));
    EXPECT_EQ(34u, request.format);
    const uint64_t face = GetMipChainSize(16, 16, 34);
    // The face size given with the request was that of the crunched image; it now is the decoded
    // chain of one face, the stride between faces.
    EXPECT_EQ(face, request.faceSize);
    ASSERT_NE(nullptr, request.decodedData);
    for (int32_t f = 0; f < 6; ++f)
        EXPECT_EQ(0x10 + f, request.decodedData[f * face]) << "face " << f << " starts at its first kept level";
    EXPECT_EQ(kAsyncUploadStepFinished, AsyncTextureUploadStep(*m_Device, m_Frame));
    EXPECT_EQ(0u, log.Entries().size()) << log.Entries()[0].message;
}

TEST_F(AsyncTextureUploadGLESTest, ABlockCompressedSixBySixLevelIsTheTopLeftOfItsBlocksDecode)
{
    // Four ETC blocks of different base colours (individual mode, all pixel indices 0).
    const uint8_t blocks[4][8] = {{0xFF, 0x00, 0x00, 0, 0, 0, 0, 0},
                                  {0x00, 0xFF, 0x00, 0, 0, 0, 0, 0},
                                  {0x00, 0x00, 0xFF, 0, 0, 0, 0, 0},
                                  {0x88, 0x88, 0x88, 0, 0, 0, 0, 0}};
    // 6 pixels round up to 2 blocks a side, so the level takes 4 blocks of 8 bytes, 32 in all.
    ASSERT_EQ(sizeof(blocks), GetTextureLevelSize(6, 6, 34));
    SharedTextureData* data =
        SharedTextureData::Create(kMemTexture, 6, 6, 34, sizeof(blocks), 1, 1, SharedTextureData::kAllocate);
    std::memcpy(data->GetData(), blocks, sizeof(blocks));
    std::vector<uint8_t> decoded(8 * 8 * 4);
    // The reference decodes the same blocks at their full 8 × 8 extent, where no cropping is
    // needed.
    ASSERT_TRUE(DecompressNativeTextureFormat(34, 4, 8, 8, blocks, 8, 8, decoded.data()));
    Image image(6, 6, 4);
    ASSERT_TRUE(ExtractImage(data->GetView(), image, 0, false, 0));
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            // The reference has rows of 8 pixels, the image only 6; its own rows are reached
            // through GetRowPtr, so no stride is assumed.
            const uint8_t* expected = &decoded[size_t((y * 8 + x) * 4)];
            EXPECT_EQ(0, std::memcmp(expected, image.GetRowPtr(y) + x * 4, 4)) << x << "," << y;
        }
    // Each corner shows its own block.
    EXPECT_NE(image.GetRowPtr(0)[0], image.GetRowPtr(0)[5 * 4]);
    // Offset 2 is the blue byte of a pixel. Row 5 starts in the third block, whose base colour is
    // blue, and row 0 in the first, which is red.
    EXPECT_NE(image.GetRowPtr(5)[2], image.GetRowPtr(0)[2]);
    data->Release();
}
} // namespace asyncuploadtest
