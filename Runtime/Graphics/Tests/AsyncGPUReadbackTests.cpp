// Asynchronous readback requests: argument checks, the destination memory, the wait of a reset, and the
// copies of compute buffers and texture levels on Mesa's OpenGL ES device.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureGraphicsFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
namespace readbacktest
{
int32_t SelectHighestLevel()
{
    return 6;
}

// Readbacks stay in flight until waited for; the order of the device calls is recorded.
class InFlightDevice : public RecordingGfxDevice
{
public:
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override
    {
        // The recording comes first so that the in-flight status set afterwards wins over whatever
        // the base call leaves.
        RecordingGfxDevice::RequestAsyncReadback(data, request);
        data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        RecordingGfxDevice::UpdateAsyncReadbackData(data, wait);
        order.push_back(wait ? "wait" : "poll");
        if (wait)
            data->SetStatus(GfxAsyncReadbackData::kStatusDone);
    }
    GfxAsyncReadbackData* CreateAsyncReadbackData() override { return new GfxAsyncReadbackData(); }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        // The status is noted at the moment of deletion, so data deleted before its wait would
        // show up as "delete" instead of "delete done".
        order.push_back(data->GetStatus() == GfxAsyncReadbackData::kStatusDone ? "delete done" : "delete");
        delete data;
    }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override { return new GfxBuffer(desc); }
    void DeleteBuffer(GfxBuffer* buffer) override { delete buffer; }
    std::vector<std::string> order;
};

class AsyncGPUReadbackTest : public EngineTest
{
};

TEST_F(AsyncGPUReadbackTest, DestinationsRequestsAndTheWaitOfAReset)
{
    InFlightDevice device;
    GfxDevice* previousReal = GetUncheckedRealGfxDevice();
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetRealGfxDevice(&device);
    SetGfxDevice(&device);
    const uint32_t savedCaps = GetGraphicsCaps().shaderCaps;
    GetGraphicsCaps().shaderCaps |= kShaderRequireCompute;
    {
        // The requests and the buffer live in an inner block so that they are destroyed while the
        // recording device is still installed; the old devices return only after it.
        AsyncGPUReadbackRequest small, large;
        // The two sizes sit on either side of the limit: 64 bytes still fit inside the request, 65
        // need memory of their own. The second argument shows in the label, temporary
        // background-job memory for true and the default for false.
        small.Init(64, false);
        large.Init(65, true);
        EXPECT_TRUE(small.UsesInlineBuffer());
        EXPECT_FALSE(large.UsesInlineBuffer());
        EXPECT_EQ(kMemTempBackgroundJobAlloc, large.GetDestinationLabel());
        EXPECT_EQ(kMemDefault, small.GetDestinationLabel());
        // Requests are linked newest first: large follows small, so it is the head and small is
        // its next.
        EXPECT_EQ(&large, AsyncGPUReadbackRequest::GetFirst());
        EXPECT_EQ(&small, large.GetNext());

        ComputeBuffer buffer(16, 4, 16, 0);
        LogCapture log;
        // Without a size the whole buffer is read, 16 × 4 = 64 bytes, which just fills the
        // destination of small.
        EXPECT_EQ(kAsyncReadbackInFlight, small.RequestBuffer(&buffer));
        EXPECT_EQ(64u, small.GetDescription().width);
        EXPECT_EQ(uint64_t(buffer.GetID()), small.GetDescription().source);
        // The destination has room for 65 bytes, so it is the 64-byte source that refuses the
        // request.
        EXPECT_EQ(kAsyncReadbackInvalid, large.RequestBuffer(&buffer, 65, 0));
        EXPECT_EQ(1, log.Count("AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:65 src size:64"));
        EXPECT_EQ(kAsyncReadbackInvalid, small.RequestBuffer(nullptr));
        EXPECT_EQ(1, log.Count("AsyncGPUReadback - ComputeBuffer is NULL"));
        AsyncGPUReadbackRequest tiny;
        tiny.Init(8, false);
        // The opposite case: 16 bytes lie within the source but the destination holds 8. The
        // message gives the wanted size first, then the room.
        EXPECT_EQ(kAsyncReadbackInvalid, tiny.RequestBuffer(&buffer, 16, 0));
        EXPECT_EQ(1, log.Count("AsyncGPUReadback - Not enough space in the destination buffer: 16/8"));

        // Drops what the requests above recorded, leaving only the calls made by the reset.
        device.order.clear();
        small.Reset();
        ASSERT_EQ(2u, device.order.size());
        EXPECT_EQ("wait", device.order[0]) << "an in-flight readback is finished before its data goes";
        EXPECT_EQ("delete done", device.order[1]);
        EXPECT_EQ(kAsyncReadbackInvalid, small.GetStatus());
        EXPECT_EQ(&tiny, AsyncGPUReadbackRequest::GetFirst());
    }
    // Each request has left the static list by the end of the block; an entry left behind would
    // point at a destroyed local.
    EXPECT_EQ(nullptr, AsyncGPUReadbackRequest::GetFirst());
    GetGraphicsCaps().shaderCaps = savedCaps;
    SetGfxDevice(previous);
    SetRealGfxDevice(previousReal);
}

TEST_F(AsyncGPUReadbackTest, BuffersAndTextureLevelsReadBackOnOpenGLES)
{
    GLESTestDevice gles(8, 8, &SelectHighestLevel);
    ASSERT_TRUE(gles.IsValid());
    {
        ComputeBuffer buffer(8, 4, 16, 0);
        const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        buffer.SetData(values, sizeof(values), 0);
        AsyncGPUReadbackRequest request;
        request.Init(32, false);
        // Size comes before offset: 16 bytes from byte 8 are the floats 3, 4, 5 and 6, hence
        // values + 2 below. The request is done on return, with no update in between.
        EXPECT_EQ(kAsyncReadbackDone, request.RequestBuffer(&buffer, 16, 8));
        EXPECT_EQ(0, std::memcmp(values + 2, request.GetData(), 16));

        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(16, 8, 4, Texture2D::kMipmapFlag));
        // The larger side sets the count: 16, 8, 4, 2, 1 makes five levels.
        ASSERT_EQ(5, texture->CountMipmaps());
        std::vector<ColorRGBA32> level3 = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80)};
        // Each level is filled with its own index in red, except level 3, which gets two distinct
        // pixels. A readback of the wrong level or with swapped pixels therefore cannot match.
        for (int32_t mip = 0; mip < 5; ++mip)
        {
            // A side that shifts down to 0 is held at 1: level 4 is 16 >> 4 = 1 wide and 8 >> 4 =
            // 0, so 1, high.
            const int64_t count = int64_t(std::max(16 >> mip, 1)) * std::max(8 >> mip, 1);
            std::vector<ColorRGBA32> colors(size_t(count), ColorRGBA32(uint8_t(mip), 0, 0, 255));
            texture->SetPixels32(mip, mip == 3 ? level3.data() : colors.data(), mip == 3 ? 2 : count);
        }
        texture->Apply(false, false);
        EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), GetTextureGraphicsFormat(*texture));

        AsyncGPUReadbackRequest level;
        level.Init(64, false);
        // Only the level is given, so the request covers all of it: 16 >> 3 = 2 by 8 >> 3 = 1
        // pixels, 8 bytes at 4 per pixel, well within the 64 bytes of the destination.
        EXPECT_EQ(kAsyncReadbackDone, level.RequestTexture(texture, 3));
        EXPECT_EQ(2u, level.GetDescription().width);
        EXPECT_EQ(1u, level.GetDescription().height);
        EXPECT_EQ(8u, level.GetLayerDataSize());
        const uint8_t expected[8] = {10, 20, 30, 40, 50, 60, 70, 80};
        EXPECT_EQ(0, std::memcmp(expected, level.GetData(), 8));

        LogCapture log;
        // Levels run from 0 to 4, so 5 is the first index out of range.
        EXPECT_EQ(kAsyncReadbackInvalid, level.RequestTexture(texture, 5));
        EXPECT_EQ(1, log.Count("AsyncGPUReadback - Invalid mipIndex: 5"));
        // Offset 0 with width 17 passes the 16 pixels of level 0 by one; the other two axes are in
        // range.
        EXPECT_EQ(kAsyncReadbackInvalid, level.RequestTexture(texture, 0, 0, 17, 0, 1, 0, 1, kFormatRGBA8_UNorm));
        EXPECT_EQ(1, log.Count("AsyncGPUReadback - Out of bounds arguments - src offset:(0,0,0) dst dim:(17,1,1) src "
                               "dim:(16,8,1)"));
        // A single pixel at the origin is in range, so the compressed destination format is the
        // only ground for refusal.
        EXPECT_EQ(kAsyncReadbackInvalid, level.RequestTexture(texture, 0, 0, 1, 0, 1, 0, 1, kFormatRGBA_DXT5_UNorm));
        EXPECT_EQ(1, log.Count("is a compressed format which is not supported by async read back"));
        DestroyObjectHighLevel(texture);
    }
}
} // namespace readbacktest
} // namespace
