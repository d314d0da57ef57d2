// The built-in "Vuforia" device over a library table of our own: its registration, failed loads, what a start and
// the device information leave in the block, node records and the input devices they become, projections and
// culling matrices, and distortion meshes copied no further than the engine's arrays.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Modules/VR/Vuforia/VRVuforia.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestVuforiaLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace testvuforia;

// The constructor's Reset runs after the base and integrationClass are set up, and the
// destructor's before they go, so the integration class is in place both times.
struct Environment : vrtest::DeviceEnvironment
{
    Environment() { Reset(); }
    ~Environment() { Reset(); }
    IntegrationClassScope integrationClass;
};

class VuforiaTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Environment = std::make_unique<Environment>();
    }
    // Stop reads previousDevice from the environment, so the environment must outlive it.
    void TearDown() override
    {
        Stop();
        m_Environment.reset();
        EngineTest::TearDown();
    }
    // The device becomes the engine's current one before Initialize runs on it. On failure null is
    // returned but m_Device is still set, so a failed start needs a Stop too.
    VRDevice* Start()
    {
        m_Gfx = std::make_unique<vrtest::RecordingGfxScope>();
        const VRDeviceDefinition definition = MakeVuforiaDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        SetIVRDevice(m_Device.get());
        m_Initialized = m_Device->Initialize(false);
        return m_Initialized ? m_Device.get() : nullptr;
    }
    // Can be called twice or without a start. Shutdown runs only for a device that initialised,
    // the previous device is put back before this one is destroyed, and the graphics scope goes
    // last.
    void Stop()
    {
        if (m_Device != nullptr && m_Initialized)
            m_Device->Shutdown();
        m_Initialized = false;
        SetIVRDevice(m_Environment->previousDevice);
        m_Device.reset();
        m_Gfx.reset();
    }
    VRDeviceBlock& Block() { return m_Device->GetBlock(); }

    std::unique_ptr<Environment> m_Environment;
    std::unique_ptr<vrtest::RecordingGfxScope> m_Gfx;
    std::unique_ptr<VRDevice> m_Device;
    bool m_Initialized = false;
};

TEST_F(VuforiaTest, TheRegistrationNamesTheDeviceAndItsPresenceIsTheLibrarys)
{
    const VRDeviceDefinition definition = MakeVuforiaDefinition();
    EXPECT_STREQ("Vuforia", definition.deviceName);
    EXPECT_STREQ("Vuforia", definition.productName);
    EXPECT_EQ(0u, definition.libraryCount);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&definition);
    // Read by byte offset, so these four checks hold only for the present layout of
    // VRDeviceDefinition: adding or moving a member ahead of them changes what they look at.
    EXPECT_EQ(1, bytes[784]);
    EXPECT_EQ(1, bytes[785]);
    EXPECT_EQ(0, bytes[786]);
    EXPECT_EQ(0, bytes[789]);
    ASSERT_NE(nullptr, definition.isPresent);
    EXPECT_FALSE(definition.isPresent()) << "no library before a start";
    EXPECT_EQ(0, GetRecord().Count("QueryDevicePresence"));
    ASSERT_NE(nullptr, Start());
    // The answer follows each change of the script at once: it is asked from the library each time
    // and not remembered.
    for (bool present : {true, false})
    {
        GetScript().present = present;
        EXPECT_EQ(present, definition.isPresent());
    }
    EXPECT_EQ(2, GetRecord().Count("QueryDevicePresence"));
    {
        // The build lists the name in lower case while the device registers as "Vuforia": the two
        // are matched without regard to case.
        vrtest::BuildSettingsScope build({"vuforia"});
        EXPECT_STREQ("Vuforia", RegisterVuforiaDevice());
        EXPECT_NE(nullptr, FindVRDeviceDefinition("Vuforia"));
    }
}

TEST_F(VuforiaTest, ALibraryThatFailsToLoadLogsBothErrorsAndTheDeviceDoesNotStart)
{
    // The library refuses to load in both rounds; in the second the integration class is gone as
    // well. The result must look the same from outside: two errors in this order, no integration,
    // no device.
    for (bool classRegistered : {true, false})
    {
        Reset();
        GetScript().loads = false;
        if (!classRegistered)
            IntegrationClassScope::Remove();
        LogCapture log;
        EXPECT_EQ(nullptr, Start());
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(2u, entries.size()) << classRegistered;
        EXPECT_NE(std::string::npos, entries[0].message.find("VRVuforia: Loading Vuforia Plugin failed."));
        EXPECT_NE(std::string::npos,
                  entries[1].message.find("VRVuforia: Initialization failed, can't initialize VRVuforia."));
        EXPECT_EQ(nullptr, GetVuforiaIntegration());
        Stop();
        if (!classRegistered)
            IntegrationClassScope::Install();
    }
}

TEST_F(VuforiaTest, AStartedDeviceAsksForItsEyesAndTheDeviceInformationComesFromTheLibrary)
{
    VRDevice* device = Start();
    ASSERT_NE(nullptr, device);
    // Starting only loads the library. Sizes and meshes are not asked for yet, so the values
    // checked next are the device's own defaults.
    EXPECT_EQ((std::vector<std::string>{"loadPlugin:withName: VuforiaWrapper"}), GetRecord().calls);
    VRDeviceBlock& block = Block();
    EXPECT_EQ(20, block.distortionMeshColumns);
    EXPECT_EQ(20, block.distortionMeshRows);
    EXPECT_EQ(1024u, block.eyeTextureWidth);
    EXPECT_EQ(1024u, block.eyeTextureHeight);
    EXPECT_EQ(1, block.eyeTextureSetCount);
    EXPECT_EQ(1u, block.supportedLayouts);
    EXPECT_EQ(5, block.mirrorBlitMode);
    EXPECT_EQ(2u, block.submitMode);
    EXPECT_FALSE(block.mirrorModeLocked);
    EXPECT_TRUE(block.skyboxInsideFarPlane && block.trackedEyePoses && block.providesFieldOfView &&
                block.providesAspectRatio && block.providesStereoSeparation);
    EXPECT_FALSE(block.providesMirrorRects || block.invertEyeOffset || block.alwaysPause || block.cannotBeUnloaded);
    EXPECT_EQ(nullptr, block.nativePointer);
    EXPECT_EQ(0u, block.deviceId);
    EXPECT_FLOAT_EQ(1.0f, device->GetRenderScale());

    // Now the library's answers replace the defaults: 1024 x 1024 becomes 1024 x 512 and the 20 x
    // 20 mesh becomes 3 x 2.
    block.refreshDeviceInfo(&block);
    EXPECT_STREQ("Vuforia", block.modelName);
    EXPECT_FLOAT_EQ(2.0f, block.aspectRatio);
    // The aspect turns a horizontal half-angle of 0.6 rad into the vertical field of view:
    // tan(0.6) = 0.684, halved 0.342, whose arctangent is 0.3296 rad; doubled and in degrees that
    // is about 37.77.
    EXPECT_NEAR(2.0 * std::atan(std::tan(0.6) / 2.0) * 180.0 / 3.14159265358979, block.fieldOfView, 1e-4);
    EXPECT_EQ(3, block.distortionMeshColumns);
    EXPECT_EQ(2, block.distortionMeshRows);
    EXPECT_EQ(1024u, block.eyeTextureWidth);
    EXPECT_EQ(512u, block.eyeTextureHeight);
    // The whole call list is compared, so order and number count: the queries lie between
    // UpdateState and EndUpdate, and OnDeviceInfoRead comes last.
    EXPECT_EQ(
        (std::vector<std::string>{"loadPlugin:withName: VuforiaWrapper", "UpdateState", "GetRenderSize",
                                  "GetFieldOfView", "GetDistortionMeshResolution", "EndUpdate", "OnDeviceInfoRead"}),
        GetRecord().calls);

    // The render-thread shutdown brackets an empty plug-in render; other codes do nothing.
    static int s_Before = 0, s_After = 0;
    // Lambdas stored as plain function pointers cannot capture, hence static counters; they
    // outlive the test, so a repeated run needs them set back to zero.
    s_Before = s_After = 0;
    const PluginRenderHelpers helpers = {[] { ++s_Before; }, [] { ++s_After; }};
    block.renderThreadEvent(kVRRenderThreadEventBeginFrame, 0, &helpers);
    block.renderThreadEvent(kVRRenderThreadEventShutdown, 0, &helpers);
    EXPECT_EQ(1, s_Before);
    EXPECT_EQ(1, s_After);
    // The shutdown event frees the state.
    Stop();
    EXPECT_EQ(nullptr, GetVuforiaIntegration());
}

TEST_F(VuforiaTest, NodeRecordsCarryIdsZeroToTwoSoThatOnlyTheLeftEyeUpdatesTheHeadset)
{
    ASSERT_NE(nullptr, Start());
    VRNodeState records[4];
    std::memset(records, 0, sizeof(records));
    // memset leaves the first three records at node type 0, so the types 1 and 2 found later were
    // written by the call. The fourth must come back as kVRNodeNone, without a pose query of its
    // own.
    records[3].nodeType = kVRNodeNone;
    Block().getNodeStates(records, 4);
    EXPECT_EQ(3, GetRecord().Count("GetEyePoses")) << "once per record";
    const char* const names[3] = {"Left Eye", "Right Eye", "Center Eye"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(names[i], records[i].name);
        EXPECT_EQ(i, records[i].nodeType);
        EXPECT_EQ(uint32_t(i), records[i].uniqueId);
        EXPECT_EQ(3u, records[i].trackingFlags);
        EXPECT_EQ(1, records[i].tracked);
    }
    EXPECT_FLOAT_EQ(GetScript().leftPosition[1], records[0].position.y);
    EXPECT_FLOAT_EQ(GetScript().rightRotation[1], records[1].rotation.y);
    EXPECT_EQ(Vector3f(0, 0, 0), records[2].position);
    EXPECT_FLOAT_EQ(1.0f, records[2].rotation.w);
    EXPECT_EQ(kVRNodeNone, records[3].nodeType);

    // In the input subsystem the block's device id 0 is the headset's: the left eye lands there, the other two
    // become node devices of their own.
    VRInputSubsystem input;
    input.Initialize(&Block(), nullptr);
    input.UpdateTrackedNodes(records, 3);
    std::vector<std::string> devices;
    for (const VRInputDevice* device : input.GetDevices())
        devices.push_back(std::to_string(device->localId) + " " + device->state->deviceName.c_str());
    EXPECT_EQ((std::vector<std::string>{"0 HMD", "1 Right Eye", "2 Center Eye"}), devices);
    input.Shutdown();
    // The registry is shared by the whole process, so the flag is left switched on for the tests
    // that follow.
    XRInputSubsystemRegistry::Get().devicesEnabled = true;
}

TEST_F(VuforiaTest, WithoutTheLibraryEveryRequestLogsItsFailure)
{
    // No start: the block's callbacks of a device that was started once, called after its state went.
    ASSERT_NE(nullptr, Start());
    // Copied before Stop, which destroys the device that Block() reaches through; the copied
    // function pointers can still be called.
    VRDeviceBlock block = Block();
    Stop();
    ASSERT_EQ(nullptr, GetVuforiaIntegration());
    LogCapture log;
    VRNodeState records[3];
    block.getNodeStates(records, 3);
    block.refreshDeviceInfo(&block);
    float positions[4], coordinates[4];
    int32_t indices[6];
    block.distortionMesh(0, 2, 2, positions, coordinates, indices);
    Matrix4x4f m;
    EXPECT_FALSE(block.eyeProjection(0, &m, 0.1f, 10.0f));
    EXPECT_FALSE(block.cullingMatrices(&m, &m));
    EXPECT_FALSE(block.distortionChanged());
    EXPECT_EQ(1, log.Count("VRVuforia: Update tracking failed, can't update tracking from VRVuforia."));
    EXPECT_EQ(1, log.Count("VRVuforia: Update device info failed, can't update device info from VRVuforia."));
    EXPECT_EQ(1, log.Count("VRVuforia: Get distortion mesh failed, can't get distortion mesh from VRVuforia."));
    // Three messages for six requests: the projection, the culling matrices and the distortion
    // poll refuse by returning false and log nothing.
    EXPECT_EQ(3u, log.Entries().size());
}

TEST_F(VuforiaTest, ProjectionsAndCullingMatricesComeFromTheLibraryOnlyWhenItAnswers)
{
    ASSERT_NE(nullptr, Start());
    Matrix4x4f marked;
    for (int i = 0; i < 16; ++i)
        marked[i] = -7.0f;
    struct Case
    {
        int32_t eye;
        bool answers;
        bool result;
    };
    // Only eyes 0 and 1 are served: 2 and -1 are refused even though the library would answer. The
    // last case is a valid eye with a library that declines.
    const Case cases[] = {{0, true, true}, {1, true, true}, {2, true, false}, {-1, true, false}, {1, false, false}};
    for (const Case& c : cases)
    {
        GetScript().projectionAnswers = c.answers;
        Matrix4x4f out = marked;
        EXPECT_EQ(c.result, Block().eyeProjection(c.eye, &out, 0.1f, 10.0f)) << c.eye;
        // On success element i holds eye * 100 + i, so element 5 for eye 1 must be 105; a refusal
        // must leave all sixteen at the marker -7.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(c.result ? float(c.eye * 100 + i) : -7.0f, out[i]) << c.eye << " " << i;
    }

    // Culling: the view becomes the library's second matrix times the view, the projection its first.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 3) = 2.0f;
    Matrix4x4f projection = marked;
    ASSERT_TRUE(Block().cullingMatrices(&view, &projection));
    Matrix4x4f second, first;
    std::memcpy(second.GetPtr(), CullingView(), sizeof(float) * 16);
    std::memcpy(first.GetPtr(), CullingProjection(), sizeof(float) * 16);
    Matrix4x4f expected = second;
    // The callback has overwritten view, so the matrix it started from is built again for the
    // expected product.
    Matrix4x4f original;
    original.SetIdentity();
    original.Get(1, 3) = 2.0f;
    expected *= original;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i], view[i]) << i;
        EXPECT_FLOAT_EQ(first[i], projection[i]) << i;
    }
    EXPECT_FLOAT_EQ(8.0f, view.Get(1, 3)) << "the library's translation after the view's own";
    // A refusal, or a library without the entry, leaves both alone.
    for (bool entry : {true, false})
    {
        Stop();
        Reset();
        // Set after Reset, which would clear the script, and before Start, so that the library is
        // loaded with or without the entry.
        GetScript().cullingAnswers = false;
        GetScript().cullingEntry = entry;
        ASSERT_NE(nullptr, Start());
        Matrix4x4f v = marked, p = marked;
        EXPECT_FALSE(Block().cullingMatrices(&v, &p)) << entry;
        EXPECT_EQ(-7.0f, v[5]);
        EXPECT_EQ(-7.0f, p[5]);
    }
}

TEST_F(VuforiaTest, DistortionMeshesAreCopiedOnlyAfterAChangedPollAndNoFurtherThanTheEnginesArrays)
{
    // A 3 x 2 grid: six vertices, two cells, twelve indices.
    struct Case
    {
        int32_t indexCount;
        size_t copied;
    };
    // Indices are copied in whole cells of six and no more than the grid holds: 8 gives one cell,
    // 5 gives none (whole triangles would have given 3), and 30 is cut to the 12 of two cells.
    const Case cases[] = {{12, 12}, {8, 6}, {5, 0}, {30, 12}};
    for (const Case& c : cases)
    {
        Stop();
        Reset();
        GetScript().indexCount = c.indexCount;
        ASSERT_NE(nullptr, Start());
        // Larger than the grid needs (12 floats each, 12 indices), so that writing too far lands
        // on a -1 that the checks can see.
        std::vector<float> positions(16, -1.0f), coordinates(16, -1.0f);
        std::vector<int32_t> indices(40, -1);
        // Before the first poll that reports a change there is no mesh: true, nothing written.
        Block().distortionMesh(0, 3, 2, positions.data(), coordinates.data(), indices.data());
        EXPECT_EQ(std::vector<float>(16, -1.0f), positions);
        GetScript().changed = false;
        EXPECT_FALSE(Block().distortionChanged());
        EXPECT_EQ(0, GetRecord().Count("GetDistortionMeshes"));
        GetScript().changed = true;
        EXPECT_TRUE(Block().distortionChanged());
        EXPECT_EQ(1, GetRecord().Count("EndUpdate"));
        Block().refreshDeviceInfo(&Block());
        Block().distortionMesh(0, 3, 2, positions.data(), coordinates.data(), indices.data());
        const std::vector<float>& from = MeshPositions(0);
        for (size_t k = 0; k < 6; ++k)
        {
            // The library stores three floats per vertex and the engine two; the third is dropped.
            // The map turns -1 into 0, 0 into 0.5 and 1 into 1, while texture coordinates are
            // copied unchanged.
            EXPECT_FLOAT_EQ(from[3 * k] * 0.5f + 0.5f, positions[2 * k]) << k;
            EXPECT_FLOAT_EQ(from[3 * k + 1] * 0.5f + 0.5f, positions[2 * k + 1]) << k;
            EXPECT_EQ(MeshCoordinates(0)[2 * k], coordinates[2 * k]) << k;
        }
        EXPECT_EQ(-1.0f, positions[12]) << "six vertices and no more";
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(i < c.copied ? int32_t(MeshIndices(0)[i]) : -1, indices[i]) << c.indexCount << " " << i;
        // Any eye but 0 reads eye 1's mesh.
        Block().distortionMesh(5, 3, 2, positions.data(), coordinates.data(), indices.data());
        EXPECT_FLOAT_EQ(MeshPositions(1)[0] * 0.5f + 0.5f, positions[0]);
        // Three copies were requested, but the one before the first changed poll had no mesh and
        // is not reported to the library.
        EXPECT_EQ(2, GetRecord().Count("OnMeshCopied"));
    }
}
} // namespace
