// The asynchronous texture upload on the Metal device: 2D textures whose ID has no entry are created through
// the device's asynchronous creation, one sub-upload per upload step, and the IDs get their textures only when
// the request finishes; what the textures hold is read from the layer's bytes.

#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <numeric>

namespace
{
// Runs the upload code against the fixture's Metal device by installing it as both the current and
// the real device. A single callback frame is shared, so a test handles one request at a time.
class AsyncTextureUploadMetalTest : public MetalValidatedTextureTest
{
protected:
    void SetUp() override
    {
        MetalValidatedTextureTest::SetUp();
        // Saved before the setters below overwrite them, so that TearDown can put back exactly
        // what was installed.
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        SetGfxDevice(&Device());
        SetRealGfxDevice(&Device());
    }
    void TearDown() override
    {
        // The globals are restored before the base class tears down, so they no longer name the
        // fixture's device by then.
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
        MetalValidatedTextureTest::TearDown();
    }
    // A 4 × 4 RGBA request over `data` (one level), its flags as a texture fills them on this device.
    AsyncTextureUploadRequest& Request(std::vector<uint8_t>& data, TextureID id, TextureID second)
    {
        AsyncTextureUploadRequest& request = *AllocateAsyncTextureUploadRequest();
        request.textureID = id;
        request.secondTextureID = second;
        request.width = request.height = 4;
        request.sourceFormat = request.format = 4;
        request.settingsWord = PackAsyncTextureSettingsWord(1, 1, kTexDim2D, 0, 1, 1, 1, 1);
        request.imageCount = 1;
        // 16 pixels of 4 bytes make 64, the size of one whole level; a test that wants short data
        // overwrites this field afterwards.
        request.imageDataSize = 4 * 4 * 4;
        request.mipSkipCount = 0;
        request.flags = second != 0 ? uint8_t(kAsyncTexSecondTexture) : uint8_t(0);
        request.subUploadIndex = 0;
        request.textureName = "Streamed";
        uint8_t inUploadStep = 0;
        // The device decides whether creation is asynchronous and, through the out value, whether
        // the objects are made in the upload step, so the flags follow its answer. The ID must not
        // have an entry yet.
        if (Device().CanCreateTextureAsync(id, kTexDim2D, 4, 4, kFormatRGBA8_UNorm, &inUploadStep))
            request.flags |= uint8_t(kAsyncTexPreparedObjects | (inUploadStep ? kAsyncTexObjectsInUploadStep : 0));
        // The frame holds bare pointers to the request and the caller's bytes, so the vector must
        // stay alive and must not grow until the last step has run.
        m_Frame.userData = &request;
        m_Frame.allocation = data.data();
        m_Frame.readSize = uint32_t(data.size());
        return request;
    }

    AsyncUploadCallbackFrame m_Frame;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(AsyncTextureUploadMetalTest, TexturesAreCreatedOneSubUploadPerStepAndReachTheirIDsOnlyWhenTheRequestFinishes)
{
    // The steps below are counted right after the read completes, without waiting for jobs, so
    // worker threads would make the sequence depend on timing.
    ASSERT_TRUE(!JobQueueExists() || GetJobQueueThreadCount() == 0) << "the test wants no workers";
    struct Case
    {
        const char* name;
        bool second;
        std::vector<int32_t> steps;
    };
    // Each texture takes a step of its own: one texture finishes at once, while two need a step
    // that asks to be called again and then a final one.
    const Case cases[] = {
        {"one texture", false, {kAsyncUploadStepFinished}},
        {"with its unscaled texture", true, {kAsyncUploadStepAgain, kAsyncUploadStepFinished}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(4 * 4 * 4);
        // Rising bytes (7 to 70, or 40 to 103) make every byte of the level distinct, so misplaced
        // rows or pixels show up in the comparison; the two cases start at different values.
        std::iota(data.begin(), data.end(), uint8_t(c.second ? 40 : 7));
        const TextureID id = CreateTextureID(), second = c.second ? CreateTextureID() : TextureID(0);
        AsyncTextureUploadRequest& request = Request(data, id, second);
        ASSERT_EQ(kAsyncTexPreparedObjects | kAsyncTexObjectsInUploadStep,
                  request.flags & (kAsyncTexPreparedObjects | kAsyncTexObjectsInUploadStep));
        LogCapture log;
        AsyncTextureReadComplete(true, m_Frame);
        std::vector<int32_t> steps;
        // The bound of 4 ends the loop even if the finished answer never comes; the comparison of
        // the steps then fails instead of the test hanging.
        for (int i = 0; i < 4 && (steps.empty() || steps.back() != kAsyncUploadStepFinished); ++i)
        {
            // Checked before every step, the last one included, so in the two-texture case the
            // first ID must still be without an entry after its own texture was made.
            EXPECT_EQ(nullptr, Textures().GetEntry(id)) << "step " << i;
            steps.push_back(AsyncTextureUploadStep(Device(), m_Frame));
        }
        EXPECT_EQ(c.steps, steps);
        EXPECT_EQ(0, log.Count("AsyncResourceUpload failed."));
        ASSERT_NE(nullptr, Textures().GetTexture(id));
        EXPECT_EQ(data, Bytes(Textures().GetTexture(id)));
        if (c.second)
        {
            ASSERT_NE(nullptr, Textures().GetTexture(second));
            EXPECT_EQ(data, Bytes(Textures().GetTexture(second)));
        }
        // Created once: an ID that has its entry is not created asynchronously again.
        uint8_t flag = 0;
        EXPECT_FALSE(Device().CanCreateTextureAsync(id, kTexDim2D, 4, 4, kFormatRGBA8_UNorm, &flag));
        Device().DeleteTexture(id);
        if (second != 0)
            Device().DeleteTexture(second);
    }
}

TEST_F(AsyncTextureUploadMetalTest, ObjectsPreparedOnTheJobAreFilledThereAndDataTooShortFailsWithoutAnEntry)
{
    struct Case
    {
        const char* name;
        size_t bytes;
        bool uploaded;
    };
    // A 4 × 4 RGBA level needs 64 bytes; 60 is one pixel short.
    const Case cases[] = {{"whole level", 64, true}, {"short data", 60, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(c.bytes, 0x3C);
        const TextureID id = CreateTextureID();
        AsyncTextureUploadRequest& request = Request(data, id, 0);
        request.imageDataSize = c.bytes;
        // Without the upload-step flag the preparation job makes and fills the object.
        request.flags &= uint8_t(~kAsyncTexObjectsInUploadStep);
        LogCapture log;
        AsyncTextureReadComplete(true, m_Frame);
        // Even with the object made by the preparation job, the ID gets its entry only in the
        // upload step that follows.
        EXPECT_EQ(nullptr, Textures().GetEntry(id));
        // Failure also ends the request in one step, so a caller that loops until the finished
        // answer does not spin on bad data.
        EXPECT_EQ(kAsyncUploadStepFinished, AsyncTextureUploadStep(Device(), m_Frame));
        // The short case is expected to log the message exactly twice, and a whole level not at
        // all.
        EXPECT_EQ(c.uploaded ? 0 : 2, log.Count("AsyncResourceUpload failed."));
        if (c.uploaded)
        {
            ASSERT_NE(nullptr, Textures().GetTexture(id));
            EXPECT_EQ(data, Bytes(Textures().GetTexture(id)));
        }
        else
        {
            EXPECT_EQ(nullptr, Textures().GetEntry(id));
        }
        Device().DeleteTexture(id);
    }
}
} // namespace
