// The VR device's input tracker over a block whose node and controller callbacks fill what a test puts in its
// table: node queries, overrides and their restore, eye view matrices and separation, the active-controller
// report; and on the test plug-in's "ZorvaTestHMD": recentering and head-tracked cameras.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRInput.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace vrtest;

// What the block's callbacks hand the tracker, and what they heard.
struct FakePlugin
{
    // Copied into the tracker's records from the front; the tracker's remaining records stay as it
    // prepared them.
    std::vector<VRNodeState> nodes;
    std::vector<VRControllerState> controllers;
    // How many records the tracker asked for at each call, which is its capacity and not the
    // number of nodes filled.
    std::vector<uint32_t> nodeCounts;
    // Calls of trackerQuery: one when the tracker is constructed and one for each Resync.
    int resets = 0;
    // Transform ids in the order their overrides were announced; the poses passed along are not
    // kept.
    std::vector<int32_t> overrides;
};
FakePlugin* s_InputPlugin = nullptr;

void FillNodes(void* records, uint32_t count)
{
    s_InputPlugin->nodeCounts.push_back(count);
    // Bounded by count as well as by the table, because the buffer belongs to the tracker and
    // holds no more than count records.
    for (size_t i = 0; i < s_InputPlugin->nodes.size() && i < count; ++i)
        static_cast<VRNodeState*>(records)[i] = s_InputPlugin->nodes[i];
}

void FillControllers(void* records, uint32_t count)
{
    // Copies just the name, which is what the report is built from. The fixed 64 bytes, instead of
    // a string copy, let a test pass a name without a terminating zero.
    for (size_t i = 0; i < s_InputPlugin->controllers.size() && i < count; ++i)
        std::memcpy(static_cast<VRControllerState*>(records)[i].name, s_InputPlugin->controllers[i].name, 64);
}

void Reset()
{
    ++s_InputPlugin->resets;
}

void Override(int32_t id, const Vector3f*, const Quaternionf*)
{
    s_InputPlugin->overrides.push_back(id);
}

// Leaves the tracking flags at zero. The tracker's pose queries in these tests answer from such
// records all the same.
VRNodeState InputNode(int32_t type, Vector3f position, Quaternionf rotation = Quaternionf(0, 0, 0, 1))
{
    VRNodeState record;
    std::memset(&record, 0, sizeof(record));
    record.nodeType = type;
    record.position = position;
    record.rotation = rotation;
    return record;
}

VRControllerState InputController(const char* name)
{
    VRControllerState record;
    std::memset(&record, 0, sizeof(record));
    std::strncpy(record.name, name, sizeof(record.name));
    return record;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Compares component by component. A quaternion and its negative mean the same rotation but would
// fail here, so expected values need the sign the code produces.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

// A quarter turn about the y axis, (0, sin 45°, 0, cos 45°): it takes +z to +x and +x to -z.
const Quaternionf kYaw90(0.0f, 0.70710678f, 0.0f, 0.70710678f);

// Destroys what a test made, children with their parents.
class MadeObjects : public EngineTest
{
protected:
    // Remembers the instance id rather than a pointer, so an object that goes away before the
    // cleanup can be recognized as gone.
    GameObject& Made(GameObject& object)
    {
        m_Made.push_back(int32_t(object.GetInstanceID()));
        return object;
    }
    void DestroyMade()
    {
        // The newest go first. When a parent was made after its child, destroying it takes the
        // child along; the child's id then resolves to nothing and is skipped instead of being
        // destroyed twice.
        for (auto id = m_Made.rbegin(); id != m_Made.rend(); ++id)
            if (GameObject* object = object_cast<GameObject>(Object::IDToPointer(*id)))
                DestroyGameObject(*object);
        // Lets a test clean up between its cases; the call in TearDown then has nothing left to
        // do.
        m_Made.clear();
    }
    std::vector<int32_t> m_Made;
};

class VRInputTest : public MadeObjects
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_InputPlugin = &m_Plugin;
        // Callbacks not assigned below stay null. A test that changes this table does so before
        // Make, because the constructor already calls trackerQuery.
        std::memset(&m_Block, 0, sizeof(m_Block));
        m_Block.getNodeStates = &FillNodes;
        m_Block.getControllerStates = &FillControllers;
        m_Block.trackerQuery = &Reset;
        m_Block.cameraRegistered = &Override;
        SetIAnalytics(&m_Analytics);
    }
    void TearDown() override
    {
        // The tracker goes first, while the transforms it has overridden and the record behind its
        // callbacks still exist.
        m_Input.reset();
        DestroyMade();
        SetIAnalytics(nullptr);
        s_InputPlugin = nullptr;
        EngineTest::TearDown();
    }
    VRInput& Make()
    {
        m_Input = std::make_unique<VRInput>(&m_Definition, &m_Block);
        return *m_Input;
    }
    // The local pose set here is what AddTrackingOverride remembers as the untracked one.
    Transform& NewTransform(const char* name, Vector3f position, Quaternionf rotation = Quaternionf(0, 0, 0, 1))
    {
        Transform& transform = *Made(NewGameObject(name)).GetTransformPtr();
        transform.SetLocalPosition(position);
        transform.SetLocalRotation(rotation);
        return transform;
    }
    // Overrides are keyed by the transform's instance id, not by that of its game object.
    static int32_t Id(const Transform& transform) { return int32_t(transform.GetInstanceID()); }

    FakePlugin m_Plugin;
    VRDeviceBlock m_Block;
    // Declared before m_Input, like the block, so both outlive the tracker that was given their
    // addresses.
    VRDeviceDefinition m_Definition{};
    RecordingAnalytics m_Analytics;
    std::unique_ptr<VRInput> m_Input;
};

TEST_F(VRInputTest, APlugInThatFillsNoRecordAnswersZeroOrIdentityEverywhere)
{
    VRInput& input = Make();
    EXPECT_EQ(m_Plugin.resets, 1);
    input.UpdateNodeStates();
    // The tracker offers room for 20 records at each update.
    ASSERT_EQ(m_Plugin.nodeCounts, std::vector<uint32_t>{20});
    EXPECT_EQ(input.GetTracking().GetUpdateCount(), 1u);
    // Types 0 to 5 are the ones a pose can be asked for by type; the 0 passed as transform id
    // means no override applies.
    for (int32_t node = 0; node < 6; ++node)
    {
        ExpectNear(input.GetNodeLocalPosition(node, 0), Vector3f(0, 0, 0));
        ExpectNear(input.GetNodeLocalRotation(node, 0), Quaternionf(0, 0, 0, 1));
    }
    dynamic_array<VRNodeState> states(kMemTempAlloc);
    input.GetNodeStates(states);
    // Records the plug-in left unfilled are not passed on.
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(input.GetEyeSeparation(), 0.0f);
    const Matrix4x4f view = input.GetEyeViewMatrix(0, 0);
    // Expects the identity with its third row negated, the diagonal being 1, 1, -1, 1. The zeros
    // of that row come out as -0.0f, which compares equal to 0.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(view.Get(row, column), (row == column ? 1.0f : 0.0f) * (row == 2 ? -1.0f : 1.0f));
}

TEST_F(VRInputTest, RecordsOfOneTypeAnswerPosesFromTheFirstAndTheViewFromTheLast)
{
    // Two heads with different poses, so the first and the last can be told apart. The last stands
    // at the centre eye's height of 1.5 m, which therefore cancels in the view.
    m_Plugin.nodes = {InputNode(kVRNodeCenterEye, Vector3f(0, 1.5f, 0)), InputNode(kVRNodeHead, Vector3f(0, 1, 0)),
                      InputNode(kVRNodeHead, Vector3f(1, 1.5f, 0), kYaw90), InputNode(kVRNodeNone, Vector3f(5, 5, 5))};
    VRInput& input = Make();
    input.UpdateNodeStates();
    ExpectNear(input.GetNodeLocalPosition(kVRNodeHead, 0), Vector3f(0, 1, 0));
    ExpectNear(input.GetNodeLocalRotation(kVRNodeHead, 0), Quaternionf(0, 0, 0, 1));
    // The last head is one metre right of the centre eye and turned a quarter: its view takes the point one
    // metre further right to 1 m in front (z negated into camera space).
    const Matrix4x4f view = input.GetEyeViewMatrix(kVRNodeHead, 0);
    ExpectNear(view.MultiplyPoint3(Vector3f(2, 0, 0)), Vector3f(0, 0, -1));
    dynamic_array<VRNodeState> states(kMemTempAlloc);
    input.GetNodeStates(states);
    // Four records went in; the one of type none is left out and the others keep their order, so
    // index 2 is the second head.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[2].position.x, 1.0f);
}

TEST_F(VRInputTest, AnOverriddenTransformPlacesTheNodeInItsUntrackedFrame)
{
    // A small step along +z and a quarter turn, so that both the rotation of an offset and the
    // order of rotations show in the results.
    m_Plugin.nodes = {InputNode(kVRNodeCenterEye, Vector3f(0, 0, 0.1f), kYaw90)};
    VRInput& input = Make();
    input.UpdateNodeStates();
    Transform& upright = NewTransform("camera", Vector3f(0, 1.7f, 0));
    Transform& turned = NewTransform("turned", Vector3f(1, 0, 0), kYaw90);
    input.AddTrackingOverride(Id(upright));
    input.AddTrackingOverride(Id(turned));
    EXPECT_EQ(m_Plugin.overrides, (std::vector<int32_t>{Id(upright), Id(turned)}));
    struct Case
    {
        int32_t id;
        Vector3f position;
        Quaternionf rotation;
    };
    // The tracked pose is applied inside the transform's own: position plus rotated offset, then
    // rotation times rotation. For the turned transform the 0.1 along +z becomes 0.1 along +x,
    // giving 1.1, and two quarter turns make the half turn (0, 1, 0, 0). With id 0 the tracked
    // pose comes back unchanged.
    const Case cases[] = {
        {Id(upright), Vector3f(0, 1.7f, 0.1f), kYaw90},
        {Id(turned), Vector3f(1.1f, 0, 0), Quaternionf(0, 1, 0, 0)},
        {0, Vector3f(0, 0, 0.1f), kYaw90},
    };
    for (const Case& c : cases)
    {
        ExpectNear(input.GetNodeLocalPosition(kVRNodeCenterEye, c.id), c.position);
        ExpectNear(input.GetNodeLocalRotation(kVRNodeCenterEye, c.id), c.rotation);
    }
}

TEST_F(VRInputTest, OverridesKeepTheFirstPoseAndAResyncPutsEveryTransformBack)
{
    VRInput& input = Make();
    Transform& a = NewTransform("a", Vector3f(1, 2, 3));
    Transform& b = NewTransform("b", Vector3f(4, 5, 6), kYaw90);
    input.AddTrackingOverride(Id(a));
    // Stands in for the tracker moving the transform. Were the second AddTrackingOverride to store
    // this pose, the original would be lost and the restore would put the object at (9, 9, 9).
    a.SetLocalPosition(Vector3f(9, 9, 9));
    input.AddTrackingOverride(Id(a));
    input.AddTrackingOverride(Id(b));
    // Two and not three: repeating an override does not announce it to the plug-in again.
    EXPECT_EQ(m_Plugin.overrides.size(), 2u);
    ExpectNear(input.GetOverride(Id(a)).position, Vector3f(1, 2, 3));
    ExpectNear(input.GetOverride(Id(b)).rotation, kYaw90);
    b.SetLocalPosition(Vector3f(0, 0, 0));
    b.SetLocalRotation(Quaternionf(0, 0, 0, 1));

    // Removing one override restores that transform alone; b keeps both its override and its moved
    // pose until the Resync.
    input.RemoveTrackingOverride(Id(a));
    ExpectNear(a.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_FALSE(input.HasOverride(Id(a)));
    EXPECT_TRUE(input.HasOverride(Id(b)));

    // Restores what is left, empties the table and calls trackerQuery again, the second time since
    // construction.
    input.Resync();
    ExpectNear(b.GetLocalPosition(), Vector3f(4, 5, 6));
    ExpectNear(b.GetLocalRotation(), kYaw90);
    EXPECT_EQ(input.GetOverrideCount(), 0u);
    EXPECT_EQ(m_Plugin.resets, 2);
    // An id without an override answers with a zero position instead of failing.
    ExpectNear(input.GetOverride(Id(b)).position, Vector3f(0, 0, 0));
}

TEST_F(VRInputTest, AnOverrideWhoseTransformIsGoneIsDroppedWithoutARestore)
{
    VRInput& input = Make();
    // Not registered through Made, since the test destroys the object itself.
    GameObject& gone = NewGameObject("gone");
    // Taken while the transform is alive; afterwards the id is all that is left of it.
    const int32_t id = Id(*gone.GetTransformPtr());
    input.AddTrackingOverride(id);
    DestroyGameObject(gone);
    input.RemoveTrackingOverride(id);
    input.Resync();
    EXPECT_EQ(input.GetOverrideCount(), 0u);
    // The id no longer resolves to a transform, so there is no pose to remember and no entry is
    // made.
    input.AddTrackingOverride(id);
    EXPECT_EQ(input.GetOverrideCount(), 0u);
}

TEST_F(VRInputTest, NonSingletonNodesAreRefusedWithAWarning)
{
    // Types past 5 may occur several times, so no single pose can answer for them. Both records
    // carry poses that differ from the defaults, which shows that the queries ignore them.
    m_Plugin.nodes = {InputNode(6, Vector3f(1, 1, 1), kYaw90), InputNode(8, Vector3f(2, 2, 2))};
    VRInput& input = Make();
    input.UpdateNodeStates();
    // Opened after the update, so it counts the warnings of the two queries alone.
    LogCapture log;
    ExpectNear(input.GetNodeLocalRotation(6, 0), Quaternionf(0, 0, 0, 1));
    ExpectNear(input.GetNodeLocalPosition(8, 0), Vector3f(0, 0, 0));
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use "
                        "InputTracking.GetNodeStates to retrieve variable quantity XRNode types."),
              1);
    EXPECT_EQ(log.Count("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use "
                        "InputTracking.GetNodeStates to retrieve variable quantity XRNode types."),
              1);
    dynamic_array<VRNodeState> states(kMemTempAlloc);
    // The records themselves are kept; this is the way to reach nodes of such types.
    input.GetNodeStates(states);
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(VRInputTest, EyeSeparationAndViewsComeFromTheEyesInTheHeadFrame)
{
    // Both eyes turned a quarter: their offsets along the head's x axis are what separates them.
    m_Plugin.nodes = {InputNode(kVRNodeLeftEye, Vector3f(0, 1.6f, 0.032f), kYaw90),
                      InputNode(kVRNodeRightEye, Vector3f(0, 1.6f, -0.032f), kYaw90),
                      InputNode(kVRNodeCenterEye, Vector3f(0, 1.6f, 0), kYaw90)};
    VRInput& input = Make();
    input.UpdateNodeStates();
    // A quarter turn takes the head's right to -z, so the right eye at z = -0.032 and the left at
    // +0.032 are 0.064 apart along the head's own x axis. Their x coordinates are equal, so a
    // plain difference in x would give 0.
    EXPECT_NEAR(input.GetEyeSeparation(), 0.064f, 1e-5f);
    // Through a camera transform at (0, 1, 0): the right eye sits 3.2 cm right of it and looks along +z.
    Transform& camera = NewTransform("camera", Vector3f(0, 1, 0));
    // The eye is taken relative to the centre eye, so the 1.6 m height and the shared turn drop
    // out and an offset of (0.032, 0, 0) remains. That puts the eye at (0.032, 1, 0), and the
    // point two metres ahead maps to z = -2.
    const Matrix4x4f view = input.GetEyeViewMatrix(kVRNodeRightEye, Id(camera));
    ExpectNear(view.MultiplyPoint3(Vector3f(0.032f, 1, 2)), Vector3f(0, 0, -2));
    // A scaled parent scales the eye offset too.
    GameObject& parent = Made(NewGameObject("parent"));
    parent.GetTransformPtr()->SetLocalScale(Vector3f(10, 10, 10));
    SetParent(camera.GetGameObject(), &parent);
    // Set after the parenting, so the camera's local values are these whatever SetParent made of
    // them.
    camera.SetLocalPosition(Vector3f(0, 0, 0));
    camera.SetLocalScale(Vector3f(1, 1, 1));
    // With a scale of 10 the offset of 0.032 becomes 0.32, so the point at (0.32, 0, 0) is the eye
    // itself and maps to the origin.
    ExpectNear(input.GetEyeViewMatrix(kVRNodeRightEye, Id(camera)).MultiplyPoint3(Vector3f(0.32f, 0, 0)),
               Vector3f(0, 0, 0));
}

TEST_F(VRInputTest, TheActiveControllersAreReportedWhenTheirListChanges)
{
    VRInput& input = Make();
    // A first update that finds no controllers counts as no change and sends nothing.
    input.UpdateControllers();
    EXPECT_TRUE(m_Analytics.events.empty());
    m_Plugin.controllers = {InputController("Left"), InputController(""), InputController("Right")};
    input.UpdateControllers();
    // The same list again, so no second report goes out.
    input.UpdateControllers();
    m_Plugin.controllers = {InputController("Right")};
    input.UpdateControllers();
    // A name that fills all 64 bytes is read no further.
    VRControllerState full = InputController("");
    std::memset(full.name, 'n', sizeof(full.name));
    m_Plugin.controllers = {full};
    input.UpdateControllers();
    // Five updates, three changes of the list, three reports.
    ASSERT_EQ(m_Analytics.events.size(), 3u);
    EXPECT_EQ(m_Analytics.events[0], "deviceStatus {\"vr_active_controllers\":[\"Left\",\"Right\"]}");
    EXPECT_EQ(m_Analytics.events[1], "deviceStatus {\"vr_active_controllers\":[\"Right\"]}");
    EXPECT_EQ(m_Analytics.events[2],
              "deviceStatus {\"vr_active_controllers\":[\"" + std::string(64, 'n') + "\"]}");
}

TEST_F(VRInputTest, WithoutCallbacksNothingIsRead)
{
    // Cleared before Make, so the constructor too has to cope with a missing trackerQuery.
    m_Block.getNodeStates = nullptr;
    m_Block.getControllerStates = nullptr;
    m_Block.trackerQuery = nullptr;
    VRInput& input = Make();
    input.UpdateNodeStates();
    input.UpdateControllers();
    // An update that could not read any nodes is not counted as one.
    EXPECT_EQ(input.GetTracking().GetUpdateCount(), 0u);
    EXPECT_TRUE(m_Analytics.events.empty());
    EXPECT_EQ(m_Plugin.resets, 0);
}

// The tracker inside the test plug-in's device.
class VRDeviceInputTest : public MadeObjects
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        vrtest::ResetFrameBufferHMD();
        xrtestplugin::GetTestHMDScript().inputCallbacks = true;
        // The process-wide device is put back in TearDown, so other tests find what they left.
        m_PreviousDevice = GetIVRDevice();
        SetIAnalytics(&m_Analytics);
        SetIAudio(&m_Audio);
        m_Gfx = std::make_unique<RecordingGfxScope>();
    }
    void TearDown() override
    {
        // Null when the test has already shut its device down. Otherwise this comes first, while
        // the recording graphics, audio and analytics it runs against are still installed.
        if (m_Device != nullptr)
        {
            m_Device->Shutdown();
            m_Device.reset();
        }
        SetIVRDevice(m_PreviousDevice);
        DestroyMade();
        // Runs after a PlayingFrame and undoes it: the playing state is restored, one more frame
        // lets the loop see that, and then the loop and its callbacks are cleaned up.
        if (m_LoopCallbacksSaved)
        {
            SetIsWorldPlaying(m_WasPlaying);
            // Taken away around the frame for the same reason as in PlayingFrame.
            DestroyVRModule();
            PlayerLoop();
            CreateVRModule();
            CleanupPlayerLoop();
            CleanupPlayerLoopCallbacks();
            // Last, because the cleanup calls above work on this same table; the copy brings back
            // exactly what was there before the first PlayingFrame.
            std::memcpy(&GetPlayerLoopCallbacks(), &m_SavedCallbacks, sizeof(m_SavedCallbacks));
        }
        m_Gfx.reset();
        SetIAudio(nullptr);
        SetIAnalytics(nullptr);
        xrtestplugin::ResetTestHMD();
        EngineTest::TearDown();
    }
    // Installs the device as the process-wide one before initializing it. The check is an EXPECT
    // because ASSERT needs a function returning void, so after a failed start a test still goes on
    // with the device it gets.
    VRDevice& Started()
    {
        const VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        SetIVRDevice(m_Device.get());
        EXPECT_TRUE(m_Device->Initialize(true));
        return *m_Device;
    }

    // One player frame with the world playing, so that head tracking applies this frame.
    void PlayingFrame()
    {
        // Saves on the first call alone. A second save would store the already initialized table,
        // and TearDown would put that back.
        if (!m_LoopCallbacksSaved)
        {
            std::memcpy(&m_SavedCallbacks, &GetPlayerLoopCallbacks(), sizeof(m_SavedCallbacks));
            InitPlayerLoopCallbacks();
            m_WasPlaying = IsWorldPlaying();
            m_LoopCallbacksSaved = true;
        }
        // Set on every call, so it holds for the frame run just below.
        SetIsWorldPlaying(true);
        // The module's own step would unload a device it did not load.
        DestroyVRModule();
        PlayerLoop();
        CreateVRModule();
    }

    std::unique_ptr<VRDevice> m_Device;
    IVRDevice* m_PreviousDevice = nullptr;
    RecordingAnalytics m_Analytics;
    RecordingAudio m_Audio;
    std::unique_ptr<RecordingGfxScope> m_Gfx;
    PlayerLoopCallbacks m_SavedCallbacks;
    bool m_LoopCallbacksSaved = false;
    bool m_WasPlaying = false;
};

TEST_F(VRDeviceInputTest, TheDeviceAnswersNodesThroughItsTrackerAndRecentersThroughItsPlugIn)
{
    VRDevice& device = Started();
    ASSERT_TRUE(device.HasInputTracker());
    // Reads the nodes and controllers from the plug-in; the poses checked next come from that
    // update.
    device.Update();
    ExpectNear(device.GetNodePosition(kVRNodeCenterEye), Vector3f(0, 1.6f, 0));
    ExpectNear(device.GetNodePosition(kVRNodeRightHand), Vector3f(0.2f, 1.0f, 0.3f));
    // The same data through the tracking interface: queries and switches made there have to agree
    // with the device's own.
    VRInputTracking& tracking = device.GetInputTracker()->GetTracking();
    ExpectNear(tracking.GetLocalPosition(kVRNodeLeftHand), Vector3f(-0.2f, 1.0f, 0.3f));
    dynamic_array<VRNodeState> states(kMemTempAlloc);
    tracking.GetNodeStates(states);
    EXPECT_EQ(states.size(), 6u);
    // Switched on the tracking interface and read back from the device, so the two must share one
    // setting.
    tracking.SetPositionalTrackingDisabled(true);
    EXPECT_TRUE(device.IsPositionalTrackingDisabled());
    EXPECT_TRUE(tracking.Recenter());
    const std::vector<xrtestplugin::TestHMDEvent> events = xrtestplugin::GetTestHMDRecord().events;
    ASSERT_FALSE(events.empty());
    // Recentering ends as an event to the plug-in, the last one it has received at this point.
    EXPECT_EQ(events.back().code, kVRDeviceEventRecenter);
    EXPECT_EQ(m_Analytics.events.back(),
              std::string("deviceStatus {\"vr_active_controllers\":[\"") + xrtestplugin::kVRTestControllerName + "\"]}");
}

TEST_F(VRDeviceInputTest, HeadTrackedCamerasFollowTheCentreEyeAndGetTheirPoseBackAfterASingleLoad)
{
    xrtestplugin::TestHMDScript& script = xrtestplugin::GetTestHMDScript();
    script.trackedEyePoses = true;
    // The centre eye's rotation gets the y and w components of a quarter turn.
    script.centreEyeRotation[1] = kYaw90.y;
    script.centreEyeRotation[3] = kYaw90.w;
    // Runs before the device exists, so the frame itself moves no camera; the Update calls below
    // then count as part of a playing frame.
    PlayingFrame();
    VRDevice& device = Started();
    GameObject& object = Made(NewGameObject("head camera"));
    Camera& camera = AddComponent<Camera>(object);
    camera.SetTargetEye(3);
    GameObject& still = Made(NewGameObject("eyeless camera"));
    Camera& eyeless = AddComponent<Camera>(still);
    // With no target eye the camera is not head-tracked: it stays at x = 3 and no override is
    // announced for it.
    eyeless.SetTargetEye(0);
    Transform& transform = *object.GetTransformPtr();
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    still.GetTransformPtr()->SetLocalPosition(Vector3f(3, 0, 0));

    device.Update();
    // The camera's own (1, 0, 0) is the frame and the centre eye at (0, 1.6, 0) the pose inside
    // it, giving (1, 1.6, 0).
    ExpectNear(transform.GetLocalPosition(), Vector3f(1, 1.6f, 0));
    ExpectNear(transform.GetLocalRotation(), kYaw90);
    ExpectNear(still.GetTransformPtr()->GetLocalPosition(), Vector3f(3, 0, 0));
    EXPECT_EQ(xrtestplugin::GetTestHMDRecord().overrides, std::vector<int32_t>{int32_t(transform.GetInstanceID())});

    // Without positional tracking only the rotation follows.
    device.SetPositionalTrackingDisabled(true);
    // An arbitrary position that the next Update must leave alone, although the camera's override
    // is still in place.
    transform.SetLocalPosition(Vector3f(5, 5, 5));
    device.Update();
    ExpectNear(transform.GetLocalPosition(), Vector3f(5, 5, 5));

    // Taken as a baseline, because starting the device may already have reset the nodes.
    const int resets = xrtestplugin::GetTestHMDRecord().nodeResets;
    // A scene loaded with mode 1 leaves the override in place. With mode 0, the single load, the
    // tracker resyncs: the camera returns to (1, 0, 0), the pose from before its first override
    // and not the (5, 5, 5) set since, and the nodes are reset once more.
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 1);
    EXPECT_EQ(device.GetInputTracker()->GetOverrideCount(), 1u);
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 0);
    ExpectNear(transform.GetLocalPosition(), Vector3f(1, 0, 0));
    ExpectNear(transform.GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(device.GetInputTracker()->GetOverrideCount(), 0u);
    EXPECT_EQ(xrtestplugin::GetTestHMDRecord().nodeResets, resets + 1);

    // A camera whose tracking was turned off is left alone and gets its own pose back.
    device.Update();
    // The Update before this has overridden the camera again; the one after notices the switch,
    // drops the override and restores the pose.
    device.SetAutoCameraTrackingDisabled(&camera, true);
    device.Update();
    ExpectNear(transform.GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(device.GetInputTracker()->GetOverrideCount(), 0u);
}

TEST_F(VRDeviceInputTest, TrackedEyePosesPlaceTheEyeViewsAndGiveTheSeparation)
{
    struct Case
    {
        bool tracked;
        float plugInSeparation;
    };
    // Two separations with tracked eyes show that the plug-in's value is followed. The untracked
    // case reports 0.08 as well, which the views then must not use.
    const Case cases[] = {{true, 0.08f}, {true, 0.05f}, {false, 0.08f}};
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.tracked) + " " + std::to_string(c.plugInSeparation);
        xrtestplugin::GetTestHMDScript().trackedEyePoses = c.tracked;
        xrtestplugin::GetTestHMDScript().eyeSeparation = c.plugInSeparation;
        VRDevice& device = Started();
        GameObject& object = Made(NewGameObject("eye camera"));
        Camera& camera = AddComponent<Camera>(object);
        // Away from the origin, so the views have to include the camera's position. With 0.08 the
        // eyes stand at x = 0.96 and 1.04, and the translations are -0.96 and -1.04.
        object.GetTransformPtr()->SetLocalPosition(Vector3f(1, 0, 0));
        device.Update();
        // The view's x translation is minus the eye's world x: tracked eyes sit half the plug-in's separation
        // either side of the camera, untracked ones half the camera's.
        const float half = (c.tracked ? c.plugInSeparation : camera.GetStereoSeparation()) * 0.5f;
        EXPECT_NEAR(-(1.0f - half), device.GetEyeViewMatrix(&camera, 0).Get(0, 3), 1e-5f) << label;
        EXPECT_NEAR(-(1.0f + half), device.GetEyeViewMatrix(&camera, 1).Get(0, 3), 1e-5f) << label;
        // With untracked eyes the device answers 0.064, whatever the plug-in reports.
        EXPECT_NEAR(c.tracked ? c.plugInSeparation : 0.064f, device.GetStereoSeparation(), 1e-5f) << label;
        // Both eyes' nodes are known either way.
        EXPECT_NEAR(c.plugInSeparation, device.GetEyeDistance(), 1e-5f) << label;
        Matrix4x4f view, projection;
        float separation = 0.0f;
        // Culling has to cover both eyes where they are drawn, so its separation follows the same
        // choice as the views.
        device.GetStereoCullingMatrices(&camera, &view, &projection, &separation);
        EXPECT_NEAR(c.tracked ? c.plugInSeparation : camera.GetStereoSeparation(), separation, 1e-5f) << label;
        // Each case starts a device of its own, so this one is uninstalled, shut down and
        // released, and its camera destroyed, before the next begins. TearDown then finds m_Device
        // null.
        SetIVRDevice(nullptr);
        m_Device->Shutdown();
        m_Device.reset();
        DestroyMade();
    }
}
} // namespace

namespace
{
TEST_F(VRDeviceInputTest, ThePlugInsControllerDrivesItsLegacyJoystick)
{
    InputManager* joysticks = CreateObjectFromCode<InputManager>();
    // The joystick values are written into whichever input manager sits in this slot, so the test
    // installs its own and reads the axes from it.
    SetManagerInSlot(ManagerContext::kInputManager, joysticks);
    // The manager is process-wide; resetting it here and again at the end keeps devices and
    // mappings from passing between tests.
    XRInputManager::Get().Reset();
    xrtestplugin::GetTestHMDScript().inputDefinitionCallback = true;
    xrtestplugin::GetTestHMDScript().trigger = 0.75f;
    VRDevice& device = Started();
    device.Update();
    // The second half of a frame: the device's Update fills the subsystem's device states, and the
    // registry's Update carries them on to the joystick axes.
    XRInputSubsystemRegistry::Get().Update(0);

    // The headset (described by the plug-in), the two hands and the controller.
    const dynamic_array<VRInputDevice*>& devices = GetVRInputSubsystem().GetDevices();
    // An ASSERT, because the indices 0 and 3 below depend on there being four.
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(std::string(devices[0]->state->deviceName.c_str()), xrtestplugin::kVRDeviceName);
    const ZorvaXRInputDeviceDefinition& controller = *devices[3]->state;
    EXPECT_EQ(std::string(controller.deviceName.c_str()), xrtestplugin::kVRTestControllerName);
    EXPECT_EQ(controller.deviceRole, kXRInputDeviceRoleRightController);
    // Rows in the input manager start one above the index of the name, so a row of 0 or less means
    // the controller has no joystick. The false is passed so that a plain lookup is made.
    const int32_t row = GetJoystickNames().GetJoystickIndex(xrtestplugin::kVRTestControllerName, false) + 1;
    ASSERT_GT(row, 0);
    // The trigger shows up on two axes of the same joystick, 9 and 2, with the same value.
    EXPECT_FLOAT_EQ(joysticks->GetJoystickAxis(row, 9), 0.75f);
    EXPECT_FLOAT_EQ(joysticks->GetJoystickAxis(row, 2), 0.75f);
    // The headset's centre eye reaches the XR input layer's tracking through its device.
    float centre[3] = {};
    ASSERT_TRUE(ReadAxis3D(*devices[0]->state, uint32_t(devices[0]->centerEye.index[0]), centre));
    EXPECT_FLOAT_EQ(centre[1], 1.6f);

    // A second value proves that the axis follows the plug-in each frame and does not just keep
    // what it was first given.
    xrtestplugin::GetTestHMDScript().trigger = 0.25f;
    device.Update();
    XRInputSubsystemRegistry::Get().Update(0);
    EXPECT_FLOAT_EQ(joysticks->GetJoystickAxis(row, 9), 0.25f);

    // Shutting the device down also ends the process-wide subsystem: its index goes back to -1 and
    // its devices are gone.
    m_Device->Shutdown();
    m_Device.reset();
    EXPECT_EQ(GetVRInputSubsystem().GetSubsystemIndex(), -1);
    EXPECT_TRUE(GetVRInputSubsystem().GetDevices().empty());
    XRInputManager::Get().Reset();
    // The slot is emptied before the object is deleted, so nothing can reach a destroyed manager
    // through it.
    SetManagerInSlot(ManagerContext::kInputManager, nullptr);
    DeleteObjectAndUnregister(joysticks);
}
} // namespace
