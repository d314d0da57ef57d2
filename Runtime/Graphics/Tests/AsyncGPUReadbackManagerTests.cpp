// The readback manager scripts use: invalid requests, the life of a node from request to reuse with the
// versions of its handles, callbacks of finished requests through "Invoke", the release on a script domain
// unload, and a texture region read back through a request on Mesa's OpenGL ES device.

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace readbacklistener
{
// The handle as scripts receive it.
struct RequestValue
{
    TARVIK_STRUCT(RequestValue)
    uint64_t node;
    uint32_t version;
};

// A callback object: scripts hand a delegate, whose "Invoke" takes the request.
class Listener : public Tarvik::Object
{
    TARVIK_CLASS(Listener, Tarvik::Object)

public:
    void Invoke(RequestValue request) { calls.push_back(request); }
    // Shared by every listener, so a test can count invocations without keeping the object it
    // passed in; SetUp empties it before each test.
    static inline std::vector<RequestValue> calls;
};
} // namespace readbacklistener

TARVIK_REGISTER(readbacklistener::RequestValue, "GraphicsTests.dll", "Tests", "RequestValue")
{
    r.Field("node", &readbacklistener::RequestValue::node);
    r.Field("version", &readbacklistener::RequestValue::version);
}
TARVIK_REGISTER(readbacklistener::Listener, "GraphicsTests.dll", "Tests", "Listener")
{
    r.Method("Invoke", &readbacklistener::Listener::Invoke);
}

namespace
{
namespace readbackmanagertest
{
using readbacklistener::Listener;

// Readbacks stay in flight until the test lets them finish or a wait finishes them.
class HeldDevice : public RecordingGfxDevice
{
public:
    // The request's description is dropped and no bytes are copied, so tests on this device can
    // check states, counts and versions but not data.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest&) override
    {
        data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        // Counts blocking updates only, which lets a test tell a wait from a poll.
        if (wait)
            ++waits;
        // A poll while finish is false leaves the status alone; that is how a request stays active
        // across updates.
        if (wait || finish)
            data->SetStatus(GfxAsyncReadbackData::kStatusDone);
    }
    GfxAsyncReadbackData* CreateAsyncReadbackData() override { return new GfxAsyncReadbackData(); }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override { delete data; }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override { return new GfxBuffer(desc); }
    void DeleteBuffer(GfxBuffer* buffer) override { delete buffer; }
    bool finish = false;
    int waits = 0;
};

class ReadbackManagerTest : public EngineTest
{
protected:
    static void SetUpTestSuite()
    {
        // The engine comes up first, then one script domain for the whole suite; NewListener
        // creates script objects in the tests.
        EngineTest::SetUpTestSuite();
        scriptingtest::StartScriptDomain("ReadbackTests");
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        // Both device pointers are saved before they are replaced. m_Device dies with the fixture,
        // so TearDown has to put the old ones back or the globals would dangle.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_Previous = GetUncheckedGfxDevice();
        SetRealGfxDevice(&m_Device);
        SetGfxDevice(&m_Device);
        m_SavedCaps = GetGraphicsCaps().shaderCaps;
        // The compute bit is forced on whatever the caps said before; the whole word was saved, so
        // TearDown leaves no trace for later tests.
        GetGraphicsCaps().shaderCaps |= kShaderRequireCompute;
        Listener::calls.clear();
    }
    void TearDown() override
    {
        GetGraphicsCaps().shaderCaps = m_SavedCaps;
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
        EngineTest::TearDown();
    }
    static ScriptingObjectPtr NewListener() { return reinterpret_cast<ScriptingObjectPtr>(Tarvik::New<Listener>()); }

    HeldDevice m_Device;
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_Previous = nullptr;
    uint32_t m_SavedCaps = 0;
};

TEST_F(ReadbackManagerTest, RequestsOfNoBytesGiveTheEmptyHandle)
{
    AsyncGPUReadbackManager manager;
    ComputeBuffer buffer(16, 4, 16, 0);
    struct Case
    {
        uint32_t size;
        uint32_t offset;
    };
    // The buffer holds 16 elements of 4 bytes, 64 in all. The cases are a size of 0, a range that
    // starts inside but ends at 8 + 60 = 68, and a size that is too large from offset 0.
    for (const Case& c : {Case{0, 0}, Case{60, 8}, Case{65, 0}})
    {
        const AsyncGPUReadbackHandle handle = manager.RequestBufferReadback(buffer, c.size, c.offset);
        EXPECT_EQ(nullptr, handle.node) << c.size << " bytes at " << c.offset;
        EXPECT_EQ(0u, handle.version);
    }
    EXPECT_EQ(0u, manager.GetActiveCount());
    EXPECT_EQ(0u, manager.GetFreeCount()) << "no node is taken for an invalid request";
}

// Three updates carry one node along: the first polls while finish is false and changes nothing,
// the second finds the readback done and runs the callback, the third moves the node to the free
// list.
TEST_F(ReadbackManagerTest, NodesGoFromActiveToDoneToFreeAndOldHandlesStopMatching)
{
    AsyncGPUReadbackManager manager;
    ComputeBuffer buffer(16, 4, 16, 0);
    const AsyncGPUReadbackHandle first = manager.RequestBufferReadback(buffer, 16, 0);
    ASSERT_NE(nullptr, first.node);
    manager.SetRequestCallback(*first.node, NewListener());
    EXPECT_TRUE(Listener::calls.empty()) << "an in-flight request keeps its callback";

    manager.UpdateAsyncReadbacks();
    EXPECT_EQ(1u, manager.GetActiveCount());
    EXPECT_TRUE(Listener::calls.empty());

    m_Device.finish = true;
    manager.UpdateAsyncReadbacks();
    EXPECT_EQ(0u, manager.GetActiveCount());
    EXPECT_EQ(1u, manager.GetDoneCount());
    ASSERT_EQ(1u, Listener::calls.size());
    // The script struct carries the node as a 64-bit integer, so the pointer is cast for the
    // comparison.
    EXPECT_EQ(reinterpret_cast<uint64_t>(first.node), Listener::calls[0].node);
    EXPECT_EQ(first.version, Listener::calls[0].version);
    EXPECT_TRUE(AsyncGPUReadbackManager::Matches(first)) << "a finished request is readable until the next update";
    EXPECT_TRUE(first.node->callback.IsEmpty()) << "the callback is released once it ran";

    manager.UpdateAsyncReadbacks();
    EXPECT_EQ(1u, manager.GetFreeCount());
    // The old handle stops matching when the node is freed, not only once another request takes
    // it.
    EXPECT_FALSE(AsyncGPUReadbackManager::Matches(first));

    const AsyncGPUReadbackHandle second = manager.RequestBufferReadback(buffer, 8, 8);
    EXPECT_EQ(first.node, second.node) << "the free node is reused";
    // One life of the node adds exactly one to its version. The pointer is the same for both
    // handles, so the version alone tells them apart.
    EXPECT_EQ(first.version + 1, second.version);
    EXPECT_FALSE(AsyncGPUReadbackManager::Matches(first));
    EXPECT_TRUE(AsyncGPUReadbackManager::Matches(second));
    // Still one call: the second request did not inherit the listener of the first.
    EXPECT_EQ(1u, Listener::calls.size());
}

TEST_F(ReadbackManagerTest, ACallbackSetOnAFinishedRequestRunsInsideTheCall)
{
    AsyncGPUReadbackManager manager;
    ComputeBuffer buffer(16, 4, 16, 0);
    m_Device.finish = true;
    const AsyncGPUReadbackHandle handle = manager.RequestBufferReadback(buffer, 16, 0);
    manager.UpdateAsyncReadbacks();
    ASSERT_EQ(1u, manager.GetDoneCount());
    // No update runs between this call and the checks, so the listener must be invoked from inside
    // it. Leaving it to the next update would be late, since that one frees the node.
    manager.SetRequestCallback(*handle.node, NewListener());
    ASSERT_EQ(1u, Listener::calls.size());
    EXPECT_EQ(handle.version, Listener::calls[0].version);
    EXPECT_TRUE(handle.node->callback.IsEmpty());
}

TEST_F(ReadbackManagerTest, UnloadingTheDomainWaitsForReadbacksAndReleasesEveryCallback)
{
    AsyncGPUReadbackManager manager;
    ComputeBuffer buffer(16, 4, 16, 0);
    std::vector<AsyncGPUReadbackHandle> handles;
    // Nothing finishes or is freed during the loop, so the three requests occupy three different
    // nodes.
    for (int i = 0; i < 3; ++i)
    {
        handles.push_back(manager.RequestBufferReadback(buffer, 16, 0));
        manager.SetRequestCallback(*handles.back().node, NewListener());
    }
    manager.ReleaseAllAsyncReadbacks();
    // finish stays false, so only a wait can bring these readbacks to done; three requests give
    // exactly three waits.
    EXPECT_EQ(3, m_Device.waits) << "every in-flight readback is finished before its data goes";
    EXPECT_EQ(0u, manager.GetActiveCount());
    EXPECT_EQ(3u, manager.GetFreeCount());
    // The nodes can still be read through the old handles because releasing puts them on the free
    // list; they stay valid as long as the manager lives.
    for (const AsyncGPUReadbackHandle& handle : handles)
    {
        EXPECT_TRUE(handle.node->callback.IsEmpty());
        EXPECT_FALSE(AsyncGPUReadbackManager::Matches(handle));
    }
    EXPECT_TRUE(Listener::calls.empty()) << "released requests call nobody";
}

int32_t SelectHighestLevel()
{
    return 6;
}

TEST(ReadbackManagerGLESTest, ATextureRegionReadBackThroughARequestEqualsTheDevicesReadback)
{
    GLESTestDevice gles(8, 8, &SelectHighestLevel);
    ASSERT_TRUE(gles.IsValid());
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    RenderTextureDesc desc;
    desc.width = 16;
    desc.height = 8;
    desc.flags = 0;
    texture->SetRenderTextureDesc(desc);
    ASSERT_TRUE(texture->Create());
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    // Four coloured quarters, so that a region's offset shows in its pixels.
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    // i % 2 picks the column and i / 2 the row: i = 3 clears the 8 × 4 rectangle at (8, 4) to
    // yellow.
    for (int i = 0; i < 4; ++i)
    {
        device.SetScissorRect(RectInt((i % 2) * 8, (i / 2) * 4, 8, 4));
        device.Clear(kGfxClearColor, colors[i], 1.0f, 0);
    }
    // A scissor left on would keep limiting later drawing and clears to the last quarter.
    device.DisableScissor();
    // 6 × 4 pixels of 4 bytes, 96 in all. The first pixel, (5, 2), lies in the red quarter and the
    // last, (10, 5), in the yellow one, which is why the two ends of this buffer must differ at
    // the end of the test.
    std::vector<uint8_t> direct(6 * 4 * 4);
    // Captured while the texture is still the active target, so the active target may be reset
    // only afterwards.
    ASSERT_TRUE(device.CaptureScreenshot(RectInt(5, 2, 6, 4), direct.data()));
    RenderTexture::SetActive(nullptr);

    AsyncGPUReadbackManager manager;
    // After level 0 the arguments go axis by axis, offset before size: x 5 and width 6, y 2 and
    // height 4, z 0 and depth 1. That is the rectangle captured above.
    const AsyncGPUReadbackHandle handle =
        manager.RequestTextureReadback(*texture, 0, 5, 6, 2, 4, 0, 1, kFormatRGBA8_UNorm);
    ASSERT_NE(nullptr, handle.node);
    // One update only: a second would move the finished node to the free list, and its data has to
    // be read before that.
    manager.UpdateAsyncReadbacks();
    ASSERT_EQ(kAsyncReadbackDone, AsyncGPUReadbackManager::GetStatus(*handle.node));
    EXPECT_EQ(0, std::memcmp(direct.data(), handle.node->readback.GetData(), direct.size()));
    // The region spans all four quarters.
    EXPECT_NE(0, std::memcmp(direct.data(), direct.data() + direct.size() - 4, 4));
    // The readbacks are released before the texture they were taken from is destroyed.
    manager.ReleaseAllAsyncReadbacks();
    DestroyObjectHighLevel(texture);
}
} // namespace readbackmanagertest
} // namespace
