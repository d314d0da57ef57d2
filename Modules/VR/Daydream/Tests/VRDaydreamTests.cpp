// The built-in phone-viewer device over a library table of our own: its registration, what a start leaves in the
// device block, failed starts, the XR display taking the eyes over, the distortion grid, the viewport scale's
// way to the library, node records and the input description, and on Mesa the stereo sample rendered into the
// library's swap-chain framebuffers and read back at its submit.

#include "Modules/VR/Daydream/VRDaydream.h"
#include "Modules/VR/Tests/SplashTestSupport.h"
#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/StereoSampleGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestCardboardLibrary.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace testcardboard;

// The scale event carries a float in its integer argument. Copying the bits keeps the value, where
// a cast would cut 0.8 to 0; 1.0 becomes 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The distorted image of a point as the test library computes it.
Vector2f Distort(const Vector2f& p)
{
    // The point moves along its line from the centre, by 1 plus the distortion times its squared
    // distance. With a distortion of 0.2, say, the corner (0, 0) has a squared distance of 0.5 and
    // a scale of 1.1, and lands at (-0.05, -0.05); the centre stays.
    const float dx = p.x - 0.5f, dy = p.y - 0.5f;
    const float scale = 1.0f + GetScript().distortion * (dx * dx + dy * dy);
    return Vector2f(0.5f + dx * scale, 0.5f + dy * scale);
}

// Records what the device describes.
class RecordingDefinition : public IZorvaXRInputDeviceDefinition
{
public:
    int32_t SetName(const char* text) override
    {
        name = text;
        return 0;
    }
    int32_t SetRole(int32_t value) override
    {
        role = value;
        return 0;
    }
    int32_t SetManufacturer(const char* text) override
    {
        manufacturer = text;
        return 0;
    }
    int32_t SetSerialNumber(const char*) override { return 0; }
    uint32_t AddFeature(const char*, int32_t) override { return 0; }
    uint32_t AddCustomFeature(const char*, uint32_t) override { return 0; }
    // Keeps each feature as name, type and usage in one string, in the order added; the other ways
    // of adding features leave no trace here.
    uint32_t AddFeatureWithUsage(const char* feature, int32_t type, const char* usage) override
    {
        features.push_back(std::string(feature) + ":" + std::to_string(type) + ":" + usage);
        return uint32_t(features.size() - 1);
    }
    int32_t AddFeatureUsage(uint32_t, const char*) override { return 0; }

    std::string name, manufacturer;
    int32_t role = -1;
    std::vector<std::string> features;
};

// A recording graphics device of the given kind as the engine's for one scope.
class RendererScope
{
public:
    explicit RendererScope(GfxDeviceRenderer renderer) : device(renderer)
    {
        m_Previous = HasGfxDevice() ? &GetGfxDevice() : nullptr;
        m_PreviousReal = GetUncheckedRealGfxDevice();
        // The engine holds the device in two places, so both are replaced and both restored.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    // Scopes that overlap must end in reverse order, or a later one puts back a pointer to a
    // device already gone.
    ~RendererScope()
    {
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
    }
    RecordingGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};

// The environment with the test library's integration class and script, reset before and after.
struct DeviceEnvironment : vrtest::DeviceEnvironment
{
    // The base and the integration class are built before this body and destroyed after the
    // destructor's, so both resets run while the class is installed.
    DeviceEnvironment() { Reset(); }
    ~DeviceEnvironment() { Reset(); }
    IntegrationClassScope integrationClass;
};

// Runs the device over the test library: Start builds it on a recording graphics device, tests
// drive it through the callbacks in its block, and Stop takes it apart. Start may be called again
// after Stop within one test.
class DaydreamTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Environment = std::make_unique<DeviceEnvironment>();
        m_Settings = m_Environment->settings;
    }
    void TearDown() override
    {
        // The device goes first: its shutdown still calls the library, and Stop reads the previous
        // device from the environment.
        Stop();
        m_Environment.reset();
        m_Renderer.reset();
        EngineTest::TearDown();
    }
    // The cardboard device initialised (not rendering) on a recording device of that kind; null when it failed.
    VRDevice* Start(GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x)
    {
        // Scopes put back what they found: the last one goes first.
        m_Renderer.reset();
        m_Renderer = std::make_unique<RendererScope>(renderer);
        const VRDeviceDefinition definition = MakeCardboardDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        // The device is the engine's current one before it initialises, and stays so after a
        // failed start until Stop.
        SetIVRDevice(m_Device.get());
        m_Initialized = m_Device->Initialize(false);
        return m_Initialized ? m_Device.get() : nullptr;
    }
    void Stop()
    {
        // A device that failed to initialise is not shut down. A second call finds no device and
        // has nothing to shut down, which TearDown relies on after tests that stop by themselves.
        if (m_Device != nullptr && m_Initialized)
            m_Device->Shutdown();
        m_Initialized = false;
        SetIVRDevice(m_Environment->previousDevice);
        m_Device.reset();
    }
    VRDeviceBlock& Block() { return m_Device->GetBlock(); }
    // Calls the graphics thread's callback on the calling thread, so the tests decide the order of
    // events by the order of their calls.
    void RenderEvent(int32_t code, intptr_t data = 0)
    {
        Block().renderThreadEvent(code, data, &GetPluginRenderHelpers());
    }

    std::unique_ptr<DeviceEnvironment> m_Environment;
    std::unique_ptr<RendererScope> m_Renderer;
    std::unique_ptr<VRDevice> m_Device;
    bool m_Initialized = false;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(DaydreamTest, TheRegistrationNamesTheViewerItsLibrariesAndAnAlwaysPresentDevice)
{
    const VRDeviceDefinition definition = MakeCardboardDefinition();
    EXPECT_STREQ("cardboard", definition.deviceName);
    EXPECT_STREQ("Cardboard", definition.productName);
    ASSERT_EQ(3u, definition.libraryCount);
    EXPECT_STREQ("gvr", definition.libraryNames[0]);
    EXPECT_STREQ("libprotobuf-java-nano", definition.libraryNames[1]);
    EXPECT_STREQ("zorvagvr", definition.libraryNames[2]);
    // The flags are read at their byte offsets, so the struct's layout is tested too: of bytes 784
    // to 790 just 785 is set.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&definition);
    EXPECT_EQ(1, bytes[785]);
    for (int offset : {784, 786, 787, 788, 789, 790})
        EXPECT_EQ(0, bytes[offset]) << offset;
    ASSERT_NE(nullptr, definition.isPresent);
    EXPECT_TRUE(definition.isPresent());
    EXPECT_NE(nullptr, definition.initialize);

    // Kept only by a build that enables it; found without regard to case.
    {
        // With no device enabled in the build, registering still returns the name but leaves
        // nothing to find.
        vrtest::BuildSettingsScope build({});
        EXPECT_STREQ("cardboard", RegisterCardboardDevice());
        EXPECT_EQ(nullptr, FindVRDeviceDefinition("cardboard"));
    }
    vrtest::BuildSettingsScope build({"cardboard"});
    RegisterCardboardDevice();
    const VRDeviceDefinition* kept = FindVRDeviceDefinition("Cardboard");
    ASSERT_NE(nullptr, kept);
    // Compares padding too, so two definitions must come out the same byte for byte.
    EXPECT_EQ(0, std::memcmp(kept, &definition, sizeof(definition)));
}

TEST_F(DaydreamTest, AStartFillsTheBlockAndNamesTheDeviceAfterTheViewerModel)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        // Null for a viewer without a model name, which takes the fixed unnamed id in place of a
        // hash.
        const char* model;
        // On, the colour format is 0; off, it is 4.
        bool use32Bit;
        // Setting 0 gives key 2, 1 gives 1 and 2 gives 0; 7 lies outside these and gives 3.
        int32_t depthFormat;
        // 0 on both OpenGL ES kinds, 5 on the others; the loop also uses 5 to pick the cases
        // without a swap chain.
        int32_t mirrorBlitMode;
        uint32_t colorFormat;
        uint32_t depthKey;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, "Test Viewer 1", true, 0, 0, 0, 2},
        {kGfxRendererOpenGLES20, "Other", false, 1, 0, 4, 1},
        {kGfxRendererMetal, nullptr, true, 2, 5, 0, 0},
        {kGfxRendererNull, "Test Viewer 1", true, 7, 5, 0, 3},
    };
    for (const Case& c : cases)
    {
        // Clears the script and the records of the case before, so the counts below belong to one
        // start.
        Reset();
        GetScript().model = c.model;
        m_Settings->use32BitDisplayBuffer = c.use32Bit;
        m_Settings->vrSettings.cardboard.depthFormat = c.depthFormat;
        LogCapture log;
        VRDevice* device = Start(c.renderer);
        ASSERT_NE(nullptr, device) << c.renderer;
        const VRDeviceBlock& block = Block();
        EXPECT_FLOAT_EQ(0.7f, device->GetRenderScale()) << c.renderer;
        EXPECT_EQ(2u, block.submitMode);
        EXPECT_EQ(c.mirrorBlitMode, block.mirrorBlitMode) << c.renderer;
        EXPECT_TRUE(block.mirrorModeLocked && block.trackedEyePoses && block.providesFieldOfView &&
                    block.updateWhenInactive && !block.presentsFrames && !block.pacesFrames);
        // The hash covers the name's characters without the terminating zero, as the 24 for the
        // controller's name does.
        const uint32_t id =
            c.model != nullptr ? XXH32(c.model, std::strlen(c.model), kDaydreamHashSeed) : kDaydreamUnnamedViewerId;
        EXPECT_EQ(id, block.deviceId) << c.renderer;
        EXPECT_EQ(id, GetDaydreamDeviceIds().display);
        EXPECT_EQ(XXH32("Daydream Controller Left", 24, kDaydreamHashSeed), GetDaydreamDeviceIds().leftController);
        EXPECT_EQ(1u, block.supportedLayouts);
        EXPECT_EQ(1, block.eyeTextureSetCount);
        EXPECT_EQ(c.colorFormat, block.colorFormat) << c.renderer;
        EXPECT_EQ(c.depthKey, block.depthFormatKey) << c.renderer;
        ASSERT_NE(nullptr, GetDaydreamIntegration());
        EXPECT_EQ(GetDaydreamIntegration()->GetContext(), block.nativePointer);
        EXPECT_EQ(c.use32Bit, GetDaydreamIntegration()->GetRenderParamsSnapshot().color32Bit);
        // The fields of view the library recommends.
        EXPECT_EQ(GetScript().fov[1].left, GetDaydreamIntegration()->GetEyeFov(1).left);
        EXPECT_EQ((std::vector<std::string>{"loadPlugin:withName: gvr", "setEnableTransitionView: NO"}),
                  GetRecord().messages);
        EXPECT_EQ(0, log.Count("XR Display Subsystem Active"));
        if (c.mirrorBlitMode == 5)
        {
            // Off OpenGL ES the eye textures are the engine's own: the library's swap chain is never made.
            const VRSurfaceDescription surface = {64, 64, 1, 1, 0};
            // A marker: the callback must return 0 and leave the slot as it was.
            uint32_t slot = 77;
            EXPECT_EQ(0, block.eyeSurfaceCreated(0, 0, nullptr, 1, &surface, &slot));
            EXPECT_EQ(77u, slot);
            EXPECT_EQ(0, GetRecord().Count(kDaydreamCreateSwapChain));
        }
        Stop();
        EXPECT_EQ(nullptr, GetDaydreamIntegration()) << "the shutdown event frees the state";
        EXPECT_EQ(1, GetRecord().destroyedContexts);
    }
}

TEST_F(DaydreamTest, AStartWithoutTheLibraryOrItsContextFailsAndLeavesNoState)
{
    struct Case
    {
        bool classRegistered;
        bool loads;
        bool makesContext;
        // 1 in the last row: once the library has loaded, a start that gets no context still calls
        // the library's destroy entry.
        int destroyedContexts;
    };
    const Case cases[] = {{false, true, true, 0}, {true, false, true, 0}, {true, true, false, 1}};
    for (const Case& c : cases)
    {
        Reset();
        if (!c.classRegistered)
            IntegrationClassScope::Remove();
        GetScript().loads = c.loads;
        GetScript().makesContext = c.makesContext;
        LogCapture log;
        EXPECT_EQ(nullptr, Start()) << c.loads << c.makesContext;
        EXPECT_EQ(nullptr, GetDaydreamIntegration());
        EXPECT_EQ(c.destroyedContexts, GetRecord().destroyedContexts);
        EXPECT_TRUE(log.Entries().empty()) << "nothing is logged";
        // Puts the engine's previous device back; nothing is shut down, as the start failed.
        Stop();
        if (!c.classRegistered)
            IntegrationClassScope::Install();
    }
}

// Answers yes to whatever capability is asked, with no state of its own.
bool AnswerCapabilities(void*, uint32_t)
{
    return true;
}

TEST_F(DaydreamTest, WithTheXRDisplayActiveTheSwapChainIsNeverTouchedAndTheEyesAreLeftToTheDisplay)
{
    // The display's capability answered through the shim, as a running display subsystem would.
    m_Renderer = std::make_unique<RendererScope>(kGfxRendererOpenGLES3x);
    // Start is not used because the shim's answer has to go in between setting the device and
    // initialising it.
    const VRDeviceDefinition definition = MakeCardboardDefinition();
    m_Device = std::make_unique<VRDevice>(&definition);
    SetIVRDevice(m_Device.get());
    IVRDeviceShim& shim = GetIVRDeviceShim();
    // The operation's number must match the template argument below, or the answer would sit in
    // another operation's entry.
    const int32_t entry = VRDeviceShimEntryOfOperation(107);
    shim.SetEntry(entry, MakeVRDeviceShimEntry<107>(&AnswerCapabilities, nullptr));
    // A changed entry is followed by an Update, here and after the reset, so that the shim takes
    // it up.
    shim.Update();
    LogCapture log;
    m_Initialized = m_Device->Initialize(false);
    // The entry is taken out before the assertion, which would leave the test on failure and let
    // the answer reach later tests.
    shim.ResetEntry(entry);
    shim.Update();
    ASSERT_TRUE(m_Initialized);
    EXPECT_NE(std::string::npos, log.Console().find("[VRDaydream] XR Display Subsystem Active\n"));
    EXPECT_EQ(0u, Block().supportedLayouts);
    EXPECT_EQ(0, Block().eyeTextureSetCount);
    EXPECT_FALSE(GetDaydreamIntegration()->GetRenderParamsSnapshot().color32Bit);
    // A whole rendering life, from start to stop with a frame in between, passes without the
    // library's swap chain being used.
    for (int32_t code : {kVRRenderThreadEventStartRendering, kVRRenderThreadEventBeginFrame,
                         kVRRenderThreadEventFrameSubmitted, kVRRenderThreadEventStopRendering})
        RenderEvent(code);
    Block().event(kVRDeviceEventWaitedForGPU, 0);
    for (int32_t touched : {kDaydreamCreateSwapChain, kDaydreamAcquireFrame, kDaydreamSubmitFrame,
                            kDaydreamGetRecommendedSize, kDaydreamInitializeGraphics})
        EXPECT_EQ(0, GetRecord().Count(touched)) << touched;
    EXPECT_EQ(0u, Block().eyeTextureWidth);
    // The pause still reaches the library's tracking.
    RenderEvent(kVRRenderThreadEventPauseChanged, 1);
    EXPECT_EQ(1, GetRecord().Count(kDaydreamPauseTracking));
}

TEST_F(DaydreamTest, TheDistortionGridHoldsTheUndistortedPointsAndTwoTrianglesPerCell)
{
    ASSERT_NE(nullptr, Start());
    struct Case
    {
        // Counts of vertices, not cells: 3 by 2 holds 6 vertices and 2 cells, so 12 indices.
        int32_t columns, rows;
        // Vertices run row by row. In the 3 by 2 grid the first cell has corners 0, 1, 3, 4 and
        // gives 4 1 0 and 0 3 4; the second has each index one higher.
        std::vector<int32_t> indices;
    };
    const Case cases[] = {
        {2, 2, {3, 1, 0, 0, 2, 3}},
        {3, 2, {4, 1, 0, 0, 3, 4, 5, 2, 1, 1, 4, 5}},
    };
    for (const Case& c : cases)
    {
        const size_t vertices = size_t(c.columns) * size_t(c.rows);
        // Filled with -1 so that an entry left unwritten fails the checks.
        std::vector<float> positions(vertices * 2, -1.0f), coordinates(vertices * 2, -1.0f);
        std::vector<int32_t> indices(c.indices.size(), -1);
        Block().distortionMesh(0, c.columns, c.rows, positions.data(), coordinates.data(), indices.data());
        EXPECT_EQ(c.indices, indices) << c.columns;
        for (size_t k = 0; k < vertices; ++k)
        {
            const Vector2f uv(coordinates[2 * k], coordinates[2 * k + 1]);
            // The remainder is the column: vertex 4 of 3 columns is in column 1, at 1 / 2 = 0.5.
            EXPECT_FLOAT_EQ(float(k % size_t(c.columns)) / float(c.columns - 1), uv.x);
            // The position is where the library's distortion sends the texture coordinate.
            const Vector2f image = Distort(Vector2f(positions[2 * k], positions[2 * k + 1]));
            EXPECT_NEAR(uv.x, image.x, 0.001f) << k;
            EXPECT_NEAR(uv.y, image.y, 0.001f) << k;
            // In the middle column the horizontal distance from the centre is 0, so distortion
            // leaves x as it is.
            if (uv.x != 0.5f)
            {
                EXPECT_NE(uv.x, positions[2 * k]) << "the corners move inwards";
            }
        }
    }
    // One column or one row has no cells: nothing is written.
    for (const auto& grid : {std::pair<int32_t, int32_t>{1, 4}, {4, 1}})
    {
        std::vector<float> positions(8, -1.0f), coordinates(8, -1.0f);
        std::vector<int32_t> indices(8, -1);
        Block().distortionMesh(1, grid.first, grid.second, positions.data(), coordinates.data(), indices.data());
        EXPECT_EQ(std::vector<float>(8, -1.0f), positions);
        EXPECT_EQ(std::vector<int32_t>(8, -1), indices);
    }
}

TEST_F(DaydreamTest, TheSecantSearchStopsAfterItsStepsWithItsLastPoint)
{
    ASSERT_NE(nullptr, Start());
    // A library that sends every point to the centre: no point maps onto the corner, and the search gives up.
    GetScript().collapses = true;
    // The start has already called the library, so just the calls from here on are held against
    // the limit.
    const size_t before = GetRecord().calls.size();
    const Vector2f point = GetDaydreamIntegration()->Undistort(0, Vector2f(0.0f, 0.0f), 0.001f);
    const size_t distortions = GetRecord().Count(kDaydreamComputeDistortedPoint);
    // With every image at the centre, two points in a row show no change, and a step divided by
    // that change would give infinity or not a number.
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
    EXPECT_LE(GetRecord().calls.size() - before, size_t(kDaydreamUndistortSteps + 2));
    // Two calls more than the steps: a secant needs two points before its first step.
    EXPECT_EQ(size_t(kDaydreamUndistortSteps + 2), distortions);
}

TEST_F(DaydreamTest, AViewportScaleReachesBothViewportsAtTheFrameAfterTheNextFrameEvent)
{
    ASSERT_NE(nullptr, Start());
    RenderEvent(kVRRenderThreadEventStartRendering);
    ASSERT_EQ(1u, GetRecord().swapChains.size());
    const SwapChainMade made = GetRecord().swapChains[0];
    EXPECT_EQ(64, made.width);
    EXPECT_EQ(64, made.height);
    EXPECT_EQ(2, made.buffers);
    EXPECT_EQ(255, made.depthFormat);
    EXPECT_EQ((std::array<int32_t, 2>{0, 1}), GetRecord().itemBuffers);
    // Left, right, bottom, top, as the library takes them; a scale of 0.8 shrinks right and top
    // and keeps the other two at 0.
    const std::array<float, 4> whole = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(whole, GetRecord().itemRects[0]);

    Block().event(kVRDeviceEventRenderViewportScale, intptr_t(FloatBits(0.8f)));
    RenderEvent(kVRRenderThreadEventBeginFrame);
    EXPECT_EQ(whole, GetRecord().itemRects[1]) << "the graphics thread sees it only after the frame event";
    // Hands the main thread's parameters over to the graphics thread; the scale sent above takes
    // effect at the BeginFrame after this.
    Block().event(kVRDeviceEventWaitedForGPU, 0);
    EXPECT_EQ(64u, Block().eyeTextureWidth) << "the eye size the library recommends";
    RenderEvent(kVRRenderThreadEventBeginFrame);
    const std::array<float, 4> scaled = {0.0f, 0.8f, 0.0f, 0.8f};
    EXPECT_EQ(scaled, GetRecord().itemRects[0]);
    EXPECT_EQ(scaled, GetRecord().itemRects[1]);
    RenderEvent(kVRRenderThreadEventStopRendering);
    EXPECT_EQ(1, GetRecord().destroyedSwapChains);
}

// The graphics thread reads the scale through the copy the frame event takes: each rectangle it writes holds one
// scale in both its sides, one the main thread sent, however the two threads interleave.
TEST_F(DaydreamTest, TheGraphicsThreadSeesWholeFramesOfTheMainThreadsParameters)
{
    ASSERT_NE(nullptr, Start());
    RenderEvent(kVRRenderThreadEventStartRendering);
    // Both differ from the 1.0 in force before the first scale arrives, and all three are exact in
    // binary, so the checks compare without a tolerance.
    const float scales[2] = {0.5f, 0.75f};
    std::vector<std::array<float, 4>> seen;
    std::thread graphics(
        [&]
        {
            for (int i = 0; i < 400; ++i)
            {
                RenderEvent(kVRRenderThreadEventBeginFrame);
                // Copied on the thread that runs the frame; the main thread looks at the list
                // after the join, so the list needs no lock.
                seen.push_back(GetRecord().itemRects[1]);
            }
        });
    for (int i = 0; i < 400; ++i)
    {
        Block().event(kVRDeviceEventRenderViewportScale, intptr_t(FloatBits(scales[i % 2])));
        Block().event(kVRDeviceEventWaitedForGPU, 0);
    }
    graphics.join();
    ASSERT_EQ(400u, seen.size());
    for (const std::array<float, 4>& rect : seen)
    {
        // Right and top come from one scale: 0.5 beside 0.75 would mean a rectangle mixed from two
        // frames.
        EXPECT_EQ(rect[1], rect[3]);
        EXPECT_TRUE(rect[1] == 1.0f || rect[1] == scales[0] || rect[1] == scales[1]) << rect[1];
    }
    RenderEvent(kVRRenderThreadEventStopRendering);
}

TEST_F(DaydreamTest, AFrameIsAcquiredWithinItsHundredTriesOrTheFrameGoesWithout)
{
    struct Case
    {
        int failures;
        bool acquired;
        // The tries made for one frame: 3 failures and a success make 4, while 100 failures use up
        // the limit.
        int tries;
    };
    const Case cases[] = {{3, true, 4}, {100, false, 100}};
    for (const Case& c : cases)
    {
        Reset();
        GetScript().acquireFailures = c.failures;
        ASSERT_NE(nullptr, Start());
        RenderEvent(kVRRenderThreadEventStartRendering);
        // No frame is held at this first event, so nothing is submitted; in the first case it
        // acquires the frame that the second event submits.
        RenderEvent(kVRRenderThreadEventFrameSubmitted);
        EXPECT_EQ(c.tries, GetRecord().acquires) << c.failures;
        EXPECT_EQ(c.acquired, GetDaydreamIntegration()->GetSwapChainState().frame != nullptr) << c.failures;
        EXPECT_EQ(0, GetRecord().submits);
        RenderEvent(kVRRenderThreadEventFrameSubmitted);
        EXPECT_EQ(c.acquired ? 1 : 0, GetRecord().submits) << "only a held frame is submitted";
        RenderEvent(kVRRenderThreadEventStopRendering);
        Stop();
    }
}

TEST_F(DaydreamTest, NodeRecordsCarryTheEyesTheirCentreAndTheHeadUnderTheDisplaysId)
{
    VRDevice* device = Start();
    ASSERT_NE(nullptr, device);
    VRNodeState records[6];
    std::memset(records, 0, sizeof(records));
    // Node type 0 is the left eye, so a zeroed record could not be told from a written one; none
    // marks it as untouched.
    records[4].nodeType = kVRNodeNone;
    Block().getNodeStates(records, 6);
    const char* const names[4] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
    // The eye sits opposite its offset from the head in the library's view matrix.
    const float x[4] = {-0.03f, 0.03f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(names[i], records[i].name);
        EXPECT_EQ(i, records[i].nodeType);
        EXPECT_EQ(Block().deviceId, records[i].uniqueId);
        EXPECT_EQ(3u, records[i].trackingFlags);
        EXPECT_EQ(1, records[i].tracked);
        EXPECT_NEAR(x[i], records[i].position.x, 1e-6f) << i;
        // A quaternion and its negative are the same rotation, so w may be 1 or -1 for no turn.
        EXPECT_NEAR(1.0f, std::fabs(records[i].rotation.w), 1e-6f) << i;
    }
    EXPECT_EQ(kVRNodeNone, records[4].nodeType) << "no controller records";

    // The input description answers only for the display's id.
    RecordingDefinition other;
    Block().inputDeviceDefinition(GetDaydreamDeviceIds().rightController, &other);
    Block().inputDeviceDefinition(Block().deviceId + 1, &other);
    EXPECT_TRUE(other.name.empty() && other.features.empty());
    RecordingDefinition display;
    Block().inputDeviceDefinition(Block().deviceId, &display);
    EXPECT_EQ("Daydream HMD", display.name);
    EXPECT_EQ(1, display.role);
    EXPECT_EQ("Zorva", display.manufacturer);
    EXPECT_EQ((std::vector<std::string>{
                  "TrackingState:2:TrackingState", "IsTracked:1:IsTracked", "Device - Position:5:DevicePosition",
                  "Device - Rotation:6:DeviceRotation", "LeftEye - Position:5:LeftEyePosition",
                  "LeftEye - Rotation:6:LeftEyeRotation", "RightEye - Position:5:RightEyePosition",
                  "RightEye - Rotation:6:RightEyeRotation", "CenterEye - Position:5:CenterEyePosition",
                  "CenterEye - Rotation:6:CenterEyeRotation"}),
              display.features);
}

TEST_F(DaydreamTest, ProjectionsFollowTheEyesFieldsOfViewAndTheDeviceInformationTheViewer)
{
    ASSERT_NE(nullptr, Start());
    struct Case
    {
        int32_t eye;
        float left, right, bottom, top;
    };
    // Eye 2 takes the wider left and right of the two eyes and eye 0's bottom and top.
    const Case cases[] = {{0, 40, 35, 45, 45}, {1, 35, 40, 45, 45}, {2, 40, 40, 45, 45}};
    for (const Case& c : cases)
    {
        Matrix4x4f projection;
        ASSERT_TRUE(Block().eyeProjection(c.eye, &projection, 0.5f, 100.0f));
        Matrix4x4f expected;
        const float d = 3.14159265358979f / 180.0f;
        // Each edge at the near plane is the tangent of its half-angle times the near distance: 40
        // degrees at 0.5 gives about 0.42. Left and bottom are negated because the library gives
        // their angles as positive.
        expected.SetFrustum(-std::tan(c.left * d) * 0.5f, std::tan(c.right * d) * 0.5f, -std::tan(c.bottom * d) * 0.5f,
                            std::tan(c.top * d) * 0.5f, 0.5f, 100.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], projection[i], 1e-5f) << c.eye << " " << i;
    }
    Block().refreshDeviceInfo(&Block());
    EXPECT_STREQ("Zorva - Test Viewer 1", Block().modelName);
    // 45 below and 45 above. The aspect divides the tangents of half the angles, tan 40 by tan 45,
    // about 0.839.
    EXPECT_FLOAT_EQ(90.0f, Block().fieldOfView);
    // The left of eye 0 and the right of eye 1 make the width: 80 degrees against 90 high.
    EXPECT_NEAR(std::tan(80.0f * 3.14159265f / 360.0f) / std::tan(90.0f * 3.14159265f / 360.0f), Block().aspectRatio,
                1e-5f);
}

TEST_F(DaydreamTest, MainThreadEventsReachTheIntegrationClassAndTheLibrary)
{
    ASSERT_NE(nullptr, Start());
    Block().event(kVRDeviceEventStartedRendering, 0);
    Block().event(kVRDeviceEventStoppedRendering, 0);
    Block().event(kVRDeviceEventRecenter, 0);
    EXPECT_EQ(1, GetRecord().Count(kDaydreamRecenterTracking));
    const std::vector<std::string>& messages = GetRecord().messages;
    // Guards the size minus 2 below, which would wrap around on a shorter list.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ("onVRChangedEnableStatus: YES", messages[messages.size() - 2]);
    EXPECT_EQ("onVRChangedEnableStatus: NO", messages.back());
    // A resume makes the next poll report a changed distortion, once.
    EXPECT_FALSE(Block().distortionChanged());
    // The pause itself reports nothing; the resume sets the report, and the first poll clears it.
    Block().event(kVRDeviceEventPauseChanged, 1);
    EXPECT_FALSE(Block().distortionChanged());
    Block().event(kVRDeviceEventPauseChanged, 0);
    EXPECT_TRUE(Block().distortionChanged());
    EXPECT_FALSE(Block().distortionChanged());
    // The head pose is predicted 50 ms ahead at each update and 33 ms ahead for the frame.
    Block().event(kVRDeviceEventUpdate, 0);
    Block().event(kVRDeviceEventWaitedForGPU, 0);
    const std::vector<uint64_t>& times = GetRecord().poseTimes;
    ASSERT_GE(times.size(), 2u);
    // Times are in nanoseconds, so 50 ms is 50,000,000. The update's prediction is second to last
    // and the frame's last, matching the order of the two events.
    EXPECT_EQ(GetScript().now + 50000000ull, times[times.size() - 2]);
    EXPECT_EQ(GetScript().now + 33000000ull, times.back());
    EXPECT_EQ(GetScript().now + 33000000ull, GetDaydreamIntegration()->GetRenderParamsSnapshot().predictionTime);
}

// The viewer's own splash: the quad two metres away, and Escape quits.
class DaydreamSplashTest : public splashtest::SplashTest
{
protected:
    void SetUp() override
    {
        SplashTest::SetUp();
        m_Environment = std::make_unique<DeviceEnvironment>();
        m_Renderer = std::make_unique<RendererScope>(kGfxRendererOpenGLES3x);
        m_Image = CreateObjectFromCode<Texture2D>();
        m_Image->InitTexture(8, 8, 4, 0);
        m_Environment->settings->m_VirtualRealitySplashScreen = PPtr<Object>(m_Image);
        m_Input = CreateObjectFromCode<InputManager>();
        // The key state is set on this manager, so it has to be the one the engine finds in the
        // slot.
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        const VRDeviceDefinition definition = MakeCardboardDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        SetIVRDevice(m_Device.get());
        m_Initialized = m_Device->Initialize(false);
    }
    void TearDown() override
    {
        // The device is shut down while the image, the input manager and the graphics device still
        // exist; those go after it.
        Forget();
        if (m_Initialized)
            m_Device->Shutdown();
        m_Device.reset();
        // The slot is emptied before the manager is deleted, so the engine is not left with a
        // pointer to it.
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        DestroyObjectHighLevel(m_Image);
        m_Renderer.reset();
        m_Environment.reset();
        SplashTest::TearDown();
    }

    std::unique_ptr<DeviceEnvironment> m_Environment;
    std::unique_ptr<RendererScope> m_Renderer;
    std::unique_ptr<VRDevice> m_Device;
    Texture2D* m_Image = nullptr;
    InputManager* m_Input = nullptr;
    bool m_Initialized = false;
};

TEST_F(DaydreamSplashTest, TheViewersSplashStandsTwoMetresAwayAndEscapeQuitsIt)
{
    ASSERT_TRUE(m_Initialized);
    ASSERT_TRUE(m_Device->HasSplashScreen());
    m_Device->CreateSplashScreen();
    VRSplashScreen* splash = m_Device->GetSplashScreen();
    ASSERT_NE(nullptr, splash);
    Keep(*splash);
    EXPECT_TRUE(splash->Update(nullptr));
    ASSERT_NE(nullptr, splash->GetQuad());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), splash->GetQuad()->GetTransformPtr()->GetLocalPosition());
    // 27 is the character code of Escape.
    m_Input->SetKeyState(27, true);
    // This update ends the splash, so the pointer taken above must not be used after it.
    m_Device->UpdateSplashScreen();
    EXPECT_EQ(nullptr, m_Device->GetSplashScreen()) << "Escape ended it";
    EXPECT_TRUE(m_Input->GetShouldQuit());
}

// The stereo sample's picture on Mesa, each eye seeing one side of the middle column.
class DaydreamPixelTest : public stereosample::StereoSampleOn<cameraglestest::CameraGLESTest>
{
protected:
    DaydreamPixelTest() : StereoSampleOn(64, 32) {}
    void SetUp() override
    {
        // Leaves SetUp at once when the base failed, since the lines after it need its shader
        // mapper.
        ASSERT_NO_FATAL_FAILURE(CameraGLESTest::SetUp());
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
        m_Environment = std::make_unique<DeviceEnvironment>();
        GetScript().realFramebuffers = true;
        // A right half-angle of -2 puts the left eye's right edge 2 degrees left of straight
        // ahead, and the right eye mirrors it. Looking from the same point, with no eye offset,
        // neither eye sees the 4 degrees in the middle.
        GetScript().fov[0] = {30.0f, -2.0f, 30.0f, 30.0f};
        GetScript().fov[1] = {-2.0f, 30.0f, 30.0f, 30.0f};
        GetScript().eyeOffset[0] = GetScript().eyeOffset[1] = 0.0f;
    }
    void DestroyAfterGameObjects() override
    {
        // Null when the test ended before making the device. The device must go before the
        // environment, which holds the library it calls.
        if (m_VR != nullptr)
        {
            m_VR->Shutdown();
            m_VR.reset();
        }
        m_Environment.reset();
    }

    std::unique_ptr<DeviceEnvironment> m_Environment;
    std::unique_ptr<VRDevice> m_VR;
};

TEST_F(DaydreamPixelTest, TheEnginesEyesRenderIntoTheLibrarysFramebuffersWhichReadBackRedLeftAndBlueRight)
{
    const VRDeviceDefinition definition = MakeCardboardDefinition();
    m_VR = std::make_unique<VRDevice>(&definition);
    SetIVRDevice(m_VR.get());
    // Initialised with rendering on, unlike the other tests, so the frames below can be drawn at
    // once.
    ASSERT_TRUE(m_VR->Initialize(true));
    ASSERT_TRUE(m_VR->IsActive());
    MakeStereoSample();
    for (int frame = 0; frame < 2; ++frame)
    {
        m_VR->BeginFrame();
        RenderTexture::SetActive(nullptr);
        GetRenderManager().RenderCameras(0);
        m_VR->EndFrame();
        m_VR->PostPresent();
    }
    // The eye textures are the swap chain's: made at the eyes' own size, one buffer per eye.
    ASSERT_FALSE(GetRecord().swapChains.empty());
    const SwapChainMade made = GetRecord().swapChains.back();
    EXPECT_EQ(2, made.buffers);
    RenderTexture* left = m_VR->GetEyeTexture(0);
    ASSERT_NE(nullptr, left);
    EXPECT_EQ(left->GetWidth(), made.width);
    EXPECT_EQ(left->GetHeight(), made.height);
    const std::array<int32_t, 2> framebuffers = GetFramebuffers();
    EXPECT_EQ(framebuffers[0], GetDaydreamIntegration()->GetSwapChainState().framebuffers[0]);

    const Record& record = GetRecord();
    ASSERT_EQ(2, record.submits);
    EXPECT_EQ(made.width, record.submittedWidth);
    const std::array<std::vector<uint8_t>, 2>& pixels = record.submittedPixels.back();
    // A share of 1 means every pixel, so not one of the other eye's colour has got in.
    EXPECT_EQ(1.0f, stereosample::Share(pixels[0], stereosample::kRed)) << "the left eye all red";
    EXPECT_EQ(1.0f, stereosample::Share(pixels[1], stereosample::kBlue)) << "the right eye all blue";
    EXPECT_EQ(0, GetDaydreamIntegration()->GetSwapChainState().setIndex) << "the library's frame is set 0's";
}
} // namespace
