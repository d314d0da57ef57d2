// Video and camera textures on a recording device: their size and pixel buffer, the errors of sizes too large
// to allocate, the camera search and capture through a camera table the test plays, and the registry that the
// audio module's interface and its player-loop system walk.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/VideoTextureRegistry.h"
#include "Runtime/Video/WebCamDeviceList.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace videotexturetest
{
// A platform with the devices a test lists, whose captures answer as the test says.
struct FakeCamera
{
    // Reported in this order, so a device's position here is the index that startCapture receives.
    std::vector<WebCamDeviceReport> devices;
    // Makes startCapture answer null, but only after it has noted what was asked.
    bool startFails = false;
    bool takesFocus = false;
    // Zero stands for no frame yet: frameSize then leaves the caller's width and height as they
    // were.
    int frameWidth = 0;
    int frameHeight = 0;
    // Copied whole into the destination, so it must not hold more pixels than the texture's width
    // x height.
    std::vector<uint32_t> frame;
    // What the texture asked.
    int startedDevice = -1, startedWidth = 0, startedHeight = 0, startedRate = 0;
    bool startedDepth = false;
    // Borrowed from the texture that started the capture. Tests set frameArrived through it to
    // play the platform's part, and only while the capture runs.
    WebCamCaptureRecord* record = nullptr;
    std::vector<std::string> calls;
    // One offer adds two entries, x and then y.
    std::vector<float> focusOffers;
};

// The lambdas of the function table capture nothing, so they reach the running test's camera
// through this pointer. UseCamera sets it and it must be set before any of them is called.
FakeCamera* s_Camera = nullptr;
// Only its address counts: it is the non-null handle of a started capture, against which later
// calls are compared.
int s_Handle = 0;

const WebCamCaptureFunctions kFakeCameraFunctions = []
{
    WebCamCaptureFunctions f;
    f.listDevices = [](WebCamDeviceList& list)
    {
        for (const WebCamDeviceReport& device : s_Camera->devices)
            list.AddDevice(device);
    };
    f.startCapture = [](int device, int width, int height, int rate, bool depth, WebCamCaptureRecord* record) -> void*
    {
        s_Camera->startedDevice = device;
        s_Camera->startedWidth = width;
        s_Camera->startedHeight = height;
        s_Camera->startedRate = rate;
        s_Camera->startedDepth = depth;
        s_Camera->record = record;
        // The request is recorded before this choice, so a test can also look at what a failed
        // start was asked for.
        return s_Camera->startFails ? nullptr : &s_Handle;
    };
    // A call with any other handle is recorded with a question mark, which makes a comparison of
    // the whole call list fail.
    f.playCapture = [](void* capture) { s_Camera->calls.push_back(capture == &s_Handle ? "play" : "play?"); };
    f.pauseCapture = [](void* capture) { s_Camera->calls.push_back(capture == &s_Handle ? "pause" : "pause?"); };
    f.stopCapture = [](void* capture) { s_Camera->calls.push_back(capture == &s_Handle ? "stop" : "stop?"); };
    f.frameSize = [](void*, int* width, int* height)
    {
        if (s_Camera->frameWidth > 0)
        {
            *width = s_Camera->frameWidth;
            *height = s_Camera->frameHeight;
        }
    };
    // Each copy leaves an entry, which lets a test count how often a frame was fetched.
    f.lockNewestFrame = [](void*, void* destination)
    {
        s_Camera->calls.push_back("lock");
        std::copy(s_Camera->frame.begin(), s_Camera->frame.end(), static_cast<uint32_t*>(destination));
    };
    // 90 and true differ from the 0 and false that a texture answers without a capture, so a test
    // can tell where an answer came from.
    f.rotationAngle = [](void*) { return 90; };
    f.verticallyMirrored = [](void*) { return true; };
    f.setFocusPoint = [](void*, float x, float y)
    {
        s_Camera->focusOffers.push_back(x);
        s_Camera->focusOffers.push_back(y);
        return s_Camera->takesFocus;
    };
    return f;
}();

// With the defaults the device list is expected to give flags of 0 and no depth name.
WebCamDeviceReport Device(const char* name, int32_t kind = 1, bool front = false, bool focus = false)
{
    WebCamDeviceReport report;
    report.name = name;
    report.kind = kind;
    report.isFrontFacing = front;
    report.isAutoFocusPointSupported = focus;
    return report;
}

// Runs each test on a recording graphics device. The graphics device, the camera table and the
// rendering switch are global, so the fixture notes the earlier ones and puts them back for
// whatever test runs next.
class VideoTextureTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_PreviousRendering = IsPlayerLoopRenderingEnabled();
    }
    void TearDown() override
    {
        // Textures go first, while the recording device is still installed, because destroying one
        // makes calls on the current device.
        for (Object* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        m_Textures.clear();
        // m_ShellCamera holds a table only if the test called UseCamera; otherwise there is
        // nothing to put back.
        if (m_Camera != nullptr)
        {
            SetWebCamCaptureFunctions(m_ShellCamera);
            // The camera dies with the fixture, so the global pointer must not outlive it.
            s_Camera = nullptr;
        }
        SetPlayerLoopRenderingEnabled(m_PreviousRendering);
        SetGfxDevice(m_PreviousDevice);
        EngineTest::TearDown();
    }
    template <class T> T& New()
    {
        // TearDown destroys everything made here. A test that destroys a texture itself must first
        // take it off m_Textures.
        T* texture = CreateObjectFromCode<T>();
        m_Textures.push_back(texture);
        return *texture;
    }
    // The test's camera in place of the shell's until the test ends.
    FakeCamera& UseCamera(std::vector<WebCamDeviceReport> devices)
    {
        // Meant for one call per test: a second would save the fake table in m_ShellCamera, and
        // TearDown would then leave the fake installed.
        m_Camera = std::make_unique<FakeCamera>();
        m_Camera->devices = std::move(devices);
        s_Camera = m_Camera.get();
        m_ShellCamera = SetWebCamCaptureFunctions(kFakeCameraFunctions);
        return *m_Camera;
    }
    // The device operations made for the texture's ID, in order.
    std::vector<std::string> DeviceCallsFor(TextureID texture)
    {
        const std::string id = std::to_string(texture);
        std::vector<std::string> names;
        for (const RecordingGfxDevice::Call& call : m_Device.GetCalls())
        {
            // The texture ID is the first argument of the calls of interest. Without a comma, find
            // gives npos and substr keeps the whole text, which suits a call with a single
            // argument.
            const std::string first = call.arguments.substr(0, call.arguments.find(','));
            if (first != id)
                continue;
            // Operations other than these four are left out, so the lists that tests compare do
            // not show them.
            if (call.operation == kGfxOpUploadTexture2D)
                names.push_back("upload");
            else if (call.operation == kGfxOpUploadTextureSubData2D)
                names.push_back("subimage");
            else if (call.operation == kGfxOpDeleteTexture)
                names.push_back("delete");
            else if (call.operation == kGfxOpSetTextureParams)
                names.push_back("sampler");
        }
        return names;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    int32_t m_PreviousRendering = 0;
    std::vector<Object*> m_Textures;
    std::unique_ptr<FakeCamera> m_Camera;
    WebCamCaptureFunctions m_ShellCamera;
    LogCapture m_Log;
};

// Compares addresses only and never looks into the texture, so it can also be asked about one that
// was just destroyed.
bool IsRegistered(const BaseVideoTexture& texture)
{
    const dynamic_array<BaseVideoTexture*>& textures = GetVideoTextures();
    return std::find(textures.begin(), textures.end(), &texture) != textures.end();
}

TEST_F(VideoTextureTest, ANewTextureIsSixteenSquareWithoutPixelsAndStaysRegisteredUntilDestroyed)
{
    BaseVideoTexture& texture = New<BaseVideoTexture>();
    EXPECT_EQ(16, texture.GetDataWidth());
    EXPECT_EQ(16, texture.GetGPUHeight());
    EXPECT_FLOAT_EQ(0.0625f, texture.GetTexelSizeX());
    EXPECT_FLOAT_EQ(0.0625f, texture.GetTexelSizeY());
    EXPECT_EQ(nullptr, texture.GetPixelBuffer());
    EXPECT_TRUE(texture.KeepsOwnBuffer());
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_EQ(kTexDim2D, texture.GetDimension());
    EXPECT_TRUE(IsRegistered(texture));

    m_Device.ClearCalls();
    // Read now because the object cannot be asked once it is destroyed.
    const TextureID id = texture.GetTextureID();
    // Without this, TearDown would destroy the same texture a second time.
    m_Textures.clear();
    DestroyObjectHighLevel(&texture);
    EXPECT_FALSE(IsRegistered(texture));
    // PrepareDestroy makes the one delete; the destructor that follows frees only CPU memory and
    // adds no device call.
    EXPECT_EQ((std::vector<std::string>{"delete"}), DeviceCallsFor(id));
}

TEST_F(VideoTextureTest, VideoMemoryIsOneRowLargerThanThePictureWhichStartsOpaqueBlackAndIsUploaded)
{
    struct Case
    {
        bool webcam;
        uint32_t black;
    };
    // The two classes use different pixel formats, so opaque black is a different word in each:
    // 255 with alpha in the low byte, 0xFF000000 with alpha in the high byte.
    for (const Case& c : {Case{false, 255u}, Case{true, 0xFF000000u}})
    {
        BaseVideoTexture& texture = c.webcam ? New<WebCamTexture>() : New<BaseVideoTexture>();
        m_Device.ClearCalls();
        texture.InitVideoMemory(100, 50);
        const uint32_t* pixels = texture.GetPixelBuffer();
        ASSERT_NE(nullptr, pixels);
        // Steps back over the spare first row of 100 pixels to the start of the block, the address
        // that is aligned and that the allocator knows.
        const void* allocation = pixels - 100;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(allocation) % 16);
        BaseAllocator* owner = GetMemoryManager().FindOwningAllocator(allocation);
        ASSERT_NE(nullptr, owner);
        // 51 rows of 100 pixels at 4 bytes are 20400 bytes. The allocator may round up, so this is
        // a lower bound.
        EXPECT_GE(owner->GetAllocationSize(allocation), size_t(100 * 51 * 4));
        EXPECT_EQ(5000, std::count(pixels, pixels + 5000, c.black)) << c.webcam;
        EXPECT_FLOAT_EQ(0.01f, texture.GetTexelSizeX());
        EXPECT_FLOAT_EQ(0.02f, texture.GetTexelSizeY());
        // The delete appears even on a first upload, because UploadToGPU does not ask whether a
        // texture exists before it replaces it.
        EXPECT_EQ((std::vector<std::string>{"delete", "upload", "sampler"}), DeviceCallsFor(texture.GetTextureID()));
        EXPECT_TRUE(texture.WasUpdatedThisFrame());

        // A new size replaces the buffer.
        texture.InitVideoMemory(3, 1);
        // With a width of 3 the picture starts 12 bytes into the block, so only the block is
        // 16-byte aligned here, not the buffer pointer.
        EXPECT_EQ(3, std::count(texture.GetPixelBuffer(), texture.GetPixelBuffer() + 3, c.black));
        EXPECT_FLOAT_EQ(1.0f / 3.0f, texture.GetTexelSizeX());
    }
    EXPECT_EQ(0, m_Log.Count("overflow"));
}

TEST_F(VideoTextureTest, SizesWhoseByteCountOverflowsAreRefusedWithoutAllocating)
{
    struct Case
    {
        int32_t width, height;
        const char* error;
    };
    // A height of 2147483647 fails when the spare row is added. A width of -1 passes that step and
    // is refused as negative; a height of -5 becomes -4 rows and is refused by the same check.
    const Case cases[] = {
        {100, 2147483647, "integer overflow in addition"},
        {-1, 10, "integer overflow in multiplication"},
        {10, -5, "integer overflow in multiplication"},
    };
    for (const Case& c : cases)
    {
        BaseVideoTexture& texture = New<BaseVideoTexture>();
        m_Log.Clear();
        m_Device.ClearCalls();
        texture.InitVideoMemory(c.width, c.height);
        EXPECT_EQ(1, m_Log.Count(c.error)) << c.width << " x " << c.height;
        // The first error returns at once, so a second one must not follow it.
        EXPECT_EQ(1u, m_Log.Entries().size());
        EXPECT_EQ(nullptr, texture.GetPixelBuffer());
        EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTexture2D));
        // The refused size has been stored, but with no buffer UpdateFrame returns before it
        // reaches the device.
        texture.UpdateFrame();
        EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpUploadTextureSubData2D));
    }
}

TEST_F(VideoTextureTest, FramesUploadAsSubImagesAndWithoutABufferOnlyATextureFedFromOutsideCountsAsUpdated)
{
    BaseVideoTexture& texture = New<BaseVideoTexture>();
    texture.UpdateFrame();
    EXPECT_FALSE(texture.WasUpdatedThisFrame()) << "its own buffer is still missing";
    texture.InitVideoMemory(8, 4);
    // The upload inside InitVideoMemory has set the flag already; unless it is cleared, the check
    // after UpdateFrame would prove nothing.
    texture.ClearUpdatedThisFrame();
    m_Device.ClearCalls();
    texture.UpdateFrame();
    EXPECT_TRUE(texture.WasUpdatedThisFrame());
    EXPECT_EQ((std::vector<std::string>{"subimage"}), DeviceCallsFor(texture.GetTextureID()));
    ASSERT_EQ(1u, m_Device.CountCalls(kGfxOpUploadTextureSubData2D));

    // A camera texture that plays takes its frames from the platform: no buffer of its own, nothing uploaded.
    UseCamera({Device("Back")});
    WebCamTexture& camera = New<WebCamTexture>();
    // Starting to play is what turns KeepsOwnBuffer off, so it has to come before InitVideoMemory
    // for the path without a buffer to be taken.
    camera.Play();
    EXPECT_FALSE(camera.KeepsOwnBuffer());
    m_Device.ClearCalls();
    camera.InitVideoMemory(8, 4);
    EXPECT_EQ(nullptr, camera.GetPixelBuffer());
    // Without its own buffer UploadToGPU skips the delete and the upload, yet still applies the
    // sampler settings.
    EXPECT_EQ((std::vector<std::string>{"sampler"}), DeviceCallsFor(camera.GetTextureID()));
    camera.ClearUpdatedThisFrame();
    camera.UpdateFrame();
    EXPECT_TRUE(camera.WasUpdatedThisFrame());
}

TEST_F(VideoTextureTest, WithoutCamerasPlayingReportsWhatIsMissingAndTheTextureNeverCaptures)
{
    struct Case
    {
        const char* deviceName;
        const char* error;
    };
    // UseCamera is not called, so the table already installed answers and is expected to list no
    // device. An empty name accepts any camera and gets the general message; a given name is
    // repeated in its message.
    const Case cases[] = {
        {"", "No available webcams are found. Either there is no webcam connected, or they are all in use by other "
             "applications (like Skype)."},
        {"Front Camera", "Cannot find webcam device Front Camera."},
    };
    for (const Case& c : cases)
    {
        WebCamTexture& texture = New<WebCamTexture>();
        texture.SetDeviceName(c.deviceName);
        m_Log.Clear();
        texture.Play();
        ASSERT_EQ(1u, m_Log.Entries().size());
        EXPECT_EQ(c.error, m_Log.Entries()[0].message);
        EXPECT_EQ(kLogTypeError, m_Log.Entries()[0].type);
        EXPECT_FALSE(texture.IsCapturing());
        // Play sets the playing state even though no capture began, so IsPlaying says nothing
        // about IsCapturing.
        EXPECT_TRUE(texture.IsPlaying());

        // Drops the error from Play, so that exactly the two warnings are counted.
        m_Log.Clear();
        EXPECT_EQ(0, texture.GetVideoRotationAngle());
        EXPECT_FALSE(texture.IsVideoVerticallyMirrored());
        const std::vector<LogCapture::Entry> warnings = m_Log.Entries();
        ASSERT_EQ(2u, warnings.size());
        EXPECT_EQ("Accesing WebCamTexture.videoRotationAngle before it is fully inited. Returning 0",
                  warnings[0].message);
        EXPECT_EQ("Accesing WebCamTexture.videoVerticallyMirrored before it is fully inited. Returning false",
                  warnings[1].message);
        // The warnings carry the texture's instance ID, which ties each message to the object it
        // is about.
        EXPECT_EQ(texture.GetInstanceID(), warnings[0].instanceID);
        EXPECT_EQ(texture.GetInstanceID(), warnings[1].instanceID);
        texture.Stop();
        EXPECT_FALSE(texture.IsPlaying());
    }
}

TEST_F(VideoTextureTest, DeviceNamesAreMadeUniqueAndDepthDevicesGetADepthName)
{
    WebCamDeviceReport back = Device("Back", 1, false, true);
    back.resolutions.push_back({640, 480, 30});
    // The order matters, because a name that is already taken gets its number as the device
    // arrives.
    const WebCamDeviceReport reports[] = {back, Device("Back", 2, true), Device("Lidar", kWebCamKindDepth),
                                          Device("Lidar DepthData"), Device("Back")};
    WebCamDeviceList list;
    for (const WebCamDeviceReport& report : reports)
        list.AddDevice(report);
    struct Expected
    {
        const char* name;
        const char* depthName;
        int32_t flags;
    };
    // The second and third Back become Back 1 and Back 2. Lidar's depth name claims Lidar
    // DepthData, so the later device reported under that very name becomes Lidar DepthData 1:
    // plain and depth names must not clash with each other.
    const Expected expected[] = {{"Back", "", kWebCamAutoFocusPointSupported},
                                 {"Back 1", "", kWebCamFrontFacing},
                                 {"Lidar", "Lidar DepthData", 0},
                                 {"Lidar DepthData 1", "", 0},
                                 {"Back 2", "", 0}};
    ASSERT_EQ(5u, list.GetCount());
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        EXPECT_EQ(expected[i].name, std::string(list.GetDevice(i).name.c_str())) << i;
        EXPECT_EQ(expected[i].depthName, std::string(list.GetDevice(i).depthCameraName.c_str())) << i;
        EXPECT_EQ(expected[i].flags, list.GetDevice(i).flags) << i;
    }
    ASSERT_EQ(1u, list.GetDevice(0).resolutions.size());
    EXPECT_EQ(640, list.GetDevice(0).resolutions[0].width);
    EXPECT_EQ(0, list.GetDevice(0).resolutions[0].refreshRate) << "the platform reports no refresh rate";

    // The same reports now come through the camera table, so the search below meets the names and
    // indices just checked.
    UseCamera(std::vector<WebCamDeviceReport>(std::begin(reports), std::end(reports)));
    struct Search
    {
        const char* name;
        int index;
        bool depth;
    };
    // An empty name finds device 0. Lidar and Lidar DepthData both lead to index 2, and only the
    // depth flag tells which of the two was asked for.
    for (const Search& s : {Search{"", 0, false}, Search{"Back 1", 1, false}, Search{"Lidar DepthData", 2, true},
                            Search{"Lidar", 2, false}, Search{"Lidar DepthData 1", 3, false}})
    {
        // Starts as the opposite of the expected answer, so a search that leaves it unwritten
        // fails the check.
        bool depth = !s.depth;
        EXPECT_EQ(s.index, WebCamTexture::FindWebCamDevice(s.name, depth)) << s.name;
        EXPECT_EQ(s.depth, depth) << s.name;
    }
    EXPECT_EQ(0, m_Log.Count("webcam"));
}

TEST_F(VideoTextureTest, ACaptureStartsOnTheChosenDeviceOffersTheFocusPointAndStopsWithItsRecord)
{
    FakeCamera& camera = UseCamera({Device("Back"), Device("Lidar", kWebCamKindDepth)});
    WebCamTexture& texture = New<WebCamTexture>();
    // Choosing the device by its depth name is what asks for depth: the capture must start on
    // index 1 with the depth flag set.
    texture.SetDeviceName("Lidar DepthData");
    texture.SetRequestedSize(640, 480);
    texture.SetRequestedFrameRate(29.97f);
    // No capture runs yet, so the point is only stored; Play offers it to the platform once the
    // capture has started.
    texture.SetFocusPoint(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(0.5f, texture.GetFocusPointX());
    texture.Play();
    ASSERT_TRUE(texture.IsCapturing());
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_EQ(1, camera.startedDevice);
    EXPECT_EQ(640, camera.startedWidth);
    EXPECT_EQ(480, camera.startedHeight);
    EXPECT_EQ(29, camera.startedRate) << "the rate is cut to an integer";
    EXPECT_TRUE(camera.startedDepth);
    EXPECT_TRUE(texture.IsDepthCamera());
    EXPECT_EQ(TextureFormat(15), texture.GetBufferTextureFormat());
    ASSERT_EQ(camera.record, texture.GetCaptureRecord());
    EXPECT_EQ(texture.GetTextureID(), camera.record->textureID);
    // The platform refused the stored point.
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f}), camera.focusOffers);
    // -1 on both axes means that no focus point is set.
    EXPECT_FLOAT_EQ(-1.0f, texture.GetFocusPointX());
    EXPECT_FLOAT_EQ(-1.0f, texture.GetFocusPointY());
    EXPECT_EQ(90, texture.GetVideoRotationAngle());
    EXPECT_TRUE(texture.IsVideoVerticallyMirrored());

    // While capturing the platform decides first; outside 0..1 is no point.
    texture.SetFocusPoint(0.75f, 0.5f);
    // takesFocus is still false, so this point is refused as well and none is kept.
    EXPECT_FLOAT_EQ(-1.0f, texture.GetFocusPointX());
    camera.takesFocus = true;
    texture.SetFocusPoint(0.75f, 0.5f);
    EXPECT_FLOAT_EQ(0.75f, texture.GetFocusPointX());
    // An x of 1.5 clears both coordinates, although y is in range and the camera would accept a
    // point.
    texture.SetFocusPoint(1.5f, 0.5f);
    EXPECT_FLOAT_EQ(-1.0f, texture.GetFocusPointX());
    EXPECT_FLOAT_EQ(-1.0f, texture.GetFocusPointY());

    // Play during a capture reaches the platform again, which is why the call list below begins
    // with two plays.
    texture.Play();
    texture.Pause();
    EXPECT_FALSE(texture.IsPlaying());
    EXPECT_TRUE(texture.IsCapturing());
    // Stop must end the capture even from the paused state; pausing alone has kept it.
    texture.Stop();
    EXPECT_FALSE(texture.IsCapturing());
    EXPECT_EQ(nullptr, texture.GetCaptureRecord());
    EXPECT_EQ((std::vector<std::string>{"play", "play", "pause", "stop"}), camera.calls);
    EXPECT_EQ(0u, m_Log.Entries().size());

    // A capture the platform cannot start leaves the texture playing, not capturing.
    camera.startFails = true;
    texture.SetDeviceName("Back");
    texture.Play();
    EXPECT_FALSE(texture.IsCapturing());
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsDepthCamera());
    // The format follows the chosen device even without a capture: 14 for the plain camera, where
    // the depth camera gave 15.
    EXPECT_EQ(TextureFormat(14), texture.GetBufferTextureFormat());
}

TEST_F(VideoTextureTest, ANewCameraFrameResizesTheTextureAndItsPixelsAreLockedOnceIntoTheBuffer)
{
    FakeCamera& camera = UseCamera({Device("Back")});
    WebCamTexture& texture = New<WebCamTexture>();
    texture.Play();
    ASSERT_TRUE(texture.IsCapturing());
    WebCamCaptureRecord* record = camera.record;

    // No frame yet: nothing changes.
    texture.Update();
    EXPECT_EQ(16, texture.GetDataWidth());
    EXPECT_FALSE(texture.WasUpdatedThisFrame());

    camera.frameWidth = 4;
    camera.frameHeight = 2;
    camera.frame = {1, 2, 3, 4, 5, 6, 7, 8};
    // The fake never sets this itself; the test does, in place of the platform's signal.
    record->frameArrived = true;
    // Before the texture took the frame's size, the frame is not copied.
    EXPECT_EQ(nullptr, texture.GetPixelBufferForWriting());
    texture.Update();
    EXPECT_EQ(4, texture.GetDataWidth());
    EXPECT_EQ(2, texture.GetDataHeight());
    EXPECT_FLOAT_EQ(0.25f, texture.GetTexelSizeX());
    EXPECT_FLOAT_EQ(0.5f, texture.GetTexelSizeY());
    EXPECT_TRUE(texture.WasUpdatedThisFrame());
    // Update uses up the signal, so one frame is not counted as new twice.
    EXPECT_FALSE(record->frameArrived);

    const uint32_t* pixels = texture.GetPixelBufferForWriting();
    ASSERT_NE(nullptr, pixels);
    // 4 x 2 pixels are the 8 words of the fake's frame, in the same order.
    EXPECT_EQ(camera.frame, std::vector<uint32_t>(pixels, pixels + 8));
    EXPECT_TRUE(record->frameLocked);
    // With frameLocked set, a second request gives the same buffer without another copy, so the
    // call list holds a single lock.
    EXPECT_EQ(pixels, texture.GetPixelBufferForWriting());
    EXPECT_EQ(1, std::count(camera.calls.begin(), camera.calls.end(), "lock"));
}

TEST_F(VideoTextureTest, TheAudioInterfaceAndItsFrameSystemDriveEveryRegisteredTexture)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    FakeCamera& camera = UseCamera({Device("Back")});
    BaseVideoTexture& video = New<BaseVideoTexture>();
    // The flag needs a buffer: without one UpdateFrame would leave it unset, and the later check
    // that it was cleared would prove nothing.
    video.InitVideoMemory(4, 4);
    WebCamTexture& webcam = New<WebCamTexture>();
    webcam.Play();
    video.Play();
    video.UpdateFrame();
    ASSERT_TRUE(video.WasUpdatedThisFrame());

    // The frame's system: every texture's flag is cleared, a playing camera texture takes its new frame.
    PlayerLoopFunction system = GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateVideoTextures];
    ASSERT_NE(nullptr, system);
    camera.frameWidth = 2;
    camera.frameHeight = 2;
    camera.record->frameArrived = true;
    // With rendering off the system must leave the flags alone, so the one set above survives this
    // call.
    SetPlayerLoopRenderingEnabled(0);
    system();
    EXPECT_TRUE(video.WasUpdatedThisFrame()) << "nothing updates while the loop does not render";
    SetPlayerLoopRenderingEnabled(1);
    system();
    // Both flags are cleared. Update does nothing in the base class, so the video's flag stays
    // false, while the camera texture sets its own again when it takes the 2 x 2 frame.
    EXPECT_FALSE(video.WasUpdatedThisFrame());
    EXPECT_TRUE(webcam.WasUpdatedThisFrame());
    EXPECT_EQ(2, webcam.GetDataWidth());
    // The frame was used up by the pass before, so this one clears the flag and nothing sets it
    // again.
    audio->UpdateVideoTextures();
    EXPECT_FALSE(webcam.WasUpdatedThisFrame()) << "no new frame";

    // Suspend and Resume are empty in the base class, so the video goes on playing; the call list
    // at the end shows that the camera got no call from them either.
    audio->SuspendVideoTextures();
    audio->ResumeVideoTextures();
    EXPECT_TRUE(video.IsPlaying());
    audio->PauseVideoTextures();
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_FALSE(webcam.IsPlaying());
    EXPECT_TRUE(webcam.IsCapturing()) << "a pause keeps the capture";
    // Both play again, so that the stop has a playing state and a running capture to end.
    webcam.Play();
    video.Play();
    audio->StopVideoTextures();
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_FALSE(webcam.IsPlaying());
    EXPECT_FALSE(webcam.IsCapturing());
    // Only the camera texture has a capture, so nothing the plain video did appears among the
    // calls.
    EXPECT_EQ((std::vector<std::string>{"play", "pause", "play", "stop"}), camera.calls);
}
} // namespace videotexturetest
