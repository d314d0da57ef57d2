// Tracked nodes of the XR input devices: the node table, the node events and their sending to the script side,
// the position and rotation queries and the facade's fall-backs.

#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <gtest/gtest.h>

namespace
{
using namespace xrinputtest;

// Flattens each event to "type node device tracked" with the enums as plain numbers, so a failed
// vector comparison prints both sequences readably. Event builds the expected side in the same
// order with the same single spaces, so the two must change together.
std::vector<std::string> TrackingEventNames(const dynamic_array<XRTrackingEvent>& events)
{
    std::vector<std::string> text;
    for (const XRTrackingEvent& event : events)
        text.push_back(std::to_string(event.eventType) + " " + std::to_string(event.nodeType) + " " +
                       std::to_string(event.deviceId) + " " + (event.tracked ? "true" : "false"));
    return text;
}

// Builds one expected entry in the format of TrackingEventNames. The tracked flag is the one
// carried by the event itself, which need not be the node's state at the time of the check.
std::string Event(int32_t type, int32_t node, XRInputDeviceId id, bool tracked)
{
    return std::to_string(type) + " " + std::to_string(node) + " " + std::to_string(id) + " " +
           (tracked ? "true" : "false");
}

// The tracking table is reached through XRInputTracking::Get() and the enabled flag is static, so
// both outlive a test. The fixture therefore starts with an empty queue and events off, and each
// test only sees the events of its own devices.
class XRInputTrackingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Whatever earlier tests queued goes (no script side is up), and events start disabled.
        XRInputTracking::s_TrackingEventsEnabled = true;
        // An update empties the queue only while events are enabled, so it has to sit between the
        // two assignments. With the flag off, leftover events would stay pending and show up in
        // the comparisons of GetPendingEvents.
        Tracking().OnUpdate(kXRInputUpdateFrame);
        XRInputTracking::s_TrackingEventsEnabled = false;
    }
    void TearDown() override
    {
        // A test may leave events on, also by ending early at a failed ASSERT, so the static flag
        // is reset here whatever the test did.
        XRInputTracking::s_TrackingEventsEnabled = false;
        EngineTest::TearDown();
    }
    static XRInputTracking& Tracking() { return XRInputTracking::Get(); }
    static std::vector<int32_t> NodeTypes()
    {
        std::vector<int32_t> types;
        for (const XRTrackedNode& node : Tracking().GetNodes())
            types.push_back(node.nodeType);
        return types;
    }
    // Connects one device and lets the subsystem take the report in. The description is stored
    // before the report so that it is there when the provider is asked for it, and the update at
    // the end means callers can look at the nodes at once.
    static void Connect(TestInputSubsystem& input, uint32_t id, Describe describe)
    {
        input.provider.describe[id] = describe;
        input->ReportDeviceConnected(id);
        input->Update(kXRInputUpdateFrame);
    }
};

TEST_F(XRInputTrackingTest, ALateListenerHearsOfEveryConnectedDeviceInOrder)
{
    TestInputSubsystem input;
    // The ids are deliberately unsorted: id 3 must end up at index 1, where a table sorted by id
    // would have it at index 0.
    for (uint32_t id : {7u, 3u, 5u})
        input->ReportDeviceConnected(id);
    input->Update(kXRInputUpdateFrame);
    // The listener is made after the update and nothing is updated afterwards, so its three log
    // entries can only come from the devices being reported to it as it registers.
    LoggingListener late;
    ASSERT_EQ(3u, late.log.size());
    EXPECT_EQ("+" + LoggingListener::Id(*input->GetDevices()[0]), late.log[0]);
    EXPECT_EQ("+" + LoggingListener::Id(*input->GetDevices()[2]), late.log[2]);
    EXPECT_EQ(input.Id(3), input->GetDevices()[1]->deviceId);

    XRInputSubsystemRegistry& registry = XRInputSubsystemRegistry::Get();
    // A device id combines the subsystem's index with the device's own number. The number of
    // sources is one past the last valid index, so the lookup has to check the range before it
    // uses the index.
    EXPECT_EQ(nullptr, registry.GetDevice(MakeDeviceId(uint32_t(registry.GetSources().size()), 7)));
    uint32_t emptySlot = 0;
    {
        TestInputSubsystem gone;
        // The index is noted while the subsystem lives. After the block it belongs to no live
        // subsystem, and both the lookup and the command must cope with such an id.
        emptySlot = uint32_t(gone->GetSubsystemIndex());
    }
    EXPECT_EQ(nullptr, registry.GetDevice(MakeDeviceId(emptySlot, 7)));
    EXPECT_FALSE(registry.SendDeviceCommand(0x54455354u, MakeDeviceId(emptySlot, 7), nullptr, 0));
}

TEST_F(XRInputTrackingTest, RolesAndRotationUsagesMakeTheNodes)
{
    // One device description and the nodes expected from it. nodes and names run in parallel, one
    // entry per node in table order.
    struct Case
    {
        int32_t role;
        std::vector<FeatureRow> features;
        std::vector<int32_t> nodes;
        std::vector<std::string> names;
    };
    const FeatureRow position = {"p", kXRInputFeatureTypeAxis3D, "DevicePosition"};
    const FeatureRow rotation = {"r", kXRInputFeatureTypeRotation, "DeviceRotation"};
    // In the third case the features come as camera, centre eye, left eye, but the nodes come out
    // as left eye, centre eye, centre eye. So node order is not feature order, a camera rotation
    // counts as a centre eye, and two rotations for the same node type are not merged. The
    // head-mounted nodes get a suffix after the device name, while the hand and the tracker keep
    // the bare name.
    const Case cases[] = {
        {kXRInputDeviceRoleHeadMounted, {position, rotation}, {kXRNodeHead}, {"Dev - Head"}},
        // A position alone makes no node.
        {kXRInputDeviceRoleHeadMounted, {position}, {}, {}},
        {kXRInputDeviceRoleHeadMounted,
         {{"c", kXRInputFeatureTypeRotation, "CameraRotation"},
          {"e", kXRInputFeatureTypeRotation, "CenterEyeRotation"},
          {"l", kXRInputFeatureTypeRotation, "LeftEyeRotation"}},
         {kXRNodeLeftEye, kXRNodeCenterEye, kXRNodeCenterEye},
         {"Dev - Left Eye", "Dev - Center Eye", "Dev - Center Eye"}},
        {kXRInputDeviceRoleLeftController, {rotation}, {kXRNodeLeftHand}, {"Dev"}},
        {kXRInputDeviceRoleTracker, {rotation}, {kXRNodeTracker}, {"Dev"}},
        {kXRInputDeviceRoleUnspecified, {position, rotation}, {}, {}},
        {kXRInputDeviceRoleOther, {position, rotation}, {}, {}},
    };
    for (const Case& c : cases)
    {
        // The subsystem lives for one round only, and its nodes leave the table with it. Otherwise
        // the next case would find them in front of its own.
        TestInputSubsystem input;
        Connect(input, 1, Device("Dev", c.role, c.features));
        EXPECT_EQ(c.nodes, NodeTypes()) << c.role;
        std::vector<std::string> names;
        for (const XRTrackedNode& node : Tracking().GetNodes())
            names.push_back(node.name.c_str());
        EXPECT_EQ(c.names, names) << c.role;
    }
    EXPECT_TRUE(Tracking().GetNodes().empty());
}

TEST_F(XRInputTrackingTest, DisconnectingSendsTrackingLostOnlyForTrackedNodes)
{
    TestInputSubsystem input;
    // Both devices have an "IsTracked" feature at index 1, but only the left one ever gets a value
    // written to it, so the right one stays untracked.
    const std::vector<FeatureRow> features = {{"r", kXRInputFeatureTypeRotation, "DeviceRotation"},
                                              {"t", kXRInputFeatureTypeBinary, "IsTracked"}};
    Connect(input, 1, Device("Left", kXRInputDeviceRoleLeftController, features));
    Connect(input, 2, Device("Right", kXRInputDeviceRoleRightController, features));
    // Installed after Connect, so the node was added while still untracked. The next update runs
    // the callback, which sets feature 1, "IsTracked", to 1.
    input.provider.write[1] = [](XRInputDeviceState& state) { XRInputWriteBinary(&state, 1, 1); };
    input->Update(kXRInputUpdateFrame);
    const XRInputDeviceId left = input.Id(1), right = input.Id(2);
    // Only connections and disconnections queue while events are disabled.
    EXPECT_EQ((std::vector<std::string>{Event(kXRTrackingEventNodeAdded, kXRNodeLeftHand, left, false),
                                        Event(kXRTrackingEventNodeAdded, kXRNodeRightHand, right, false)}),
              TrackingEventNames(Tracking().GetPendingEvents()));
    XRInputTracking::s_TrackingEventsEnabled = true;
    // Queued; with no script side they are dropped at the send.
    input->ReportDeviceDisconnected(1);
    input->ReportDeviceDisconnected(2);
    XRInputTracking& tracking = Tracking();
    // Takes the tracked flags over from the device states and clears the queue, including the two
    // additions checked above. The disconnections are only reported so far: both nodes are still
    // in the table until the subsystem's next update.
    tracking.OnUpdate(kXRInputUpdateFrame);
    ASSERT_TRUE(tracking.GetNodes()[0].tracked);
    EXPECT_FALSE(tracking.GetNodes()[1].tracked);
    // Switched off again so that the events of the disconnections stay in the queue, where they
    // can be read.
    XRInputTracking::s_TrackingEventsEnabled = false;
    input->Update(kXRInputUpdateFrame);
    // The left node was tracked, so its loss is queued ahead of its removal, and both events still
    // carry the last tracked value, true. The right node was never tracked and only gets a
    // removal.
    EXPECT_EQ((std::vector<std::string>{Event(kXRTrackingEventTrackingLost, kXRNodeLeftHand, left, true),
                                        Event(kXRTrackingEventNodeRemoved, kXRNodeLeftHand, left, true),
                                        Event(kXRTrackingEventNodeRemoved, kXRNodeRightHand, right, false)}),
              TrackingEventNames(tracking.GetPendingEvents()));
}

TEST_F(XRInputTrackingTest, QueriesNeedTrackingAndTheValidBitAndRotationsAreNormalised)
{
    struct Case
    {
        float rotation[4];
        float expected[4];
    };
    // A rotation of (0, 3, 0, 4) has length 5 and so reads as (0, 0.6, 0, 0.8). A zero rotation
    // has no direction and becomes the identity. So does 1e-20, whose square, 1e-40, lies below
    // the smallest normal float, so dividing by such a length must be avoided.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        {{1e-20f, 0, 0, 0}, {0, 0, 0, 1}},
    };
    TestInputSubsystem input;
    Connect(input, 1,
            Device("Head", kXRInputDeviceRoleHeadMounted,
                   {{"p", kXRInputFeatureTypeAxis3D, "DevicePosition"},
                    {"r", kXRInputFeatureTypeRotation, "DeviceRotation"},
                    {"s", kXRInputFeatureTypeDiscrete, "TrackingState"}}));
    // A reference into the live device. The writes below take effect without another update, since
    // the queries read the state when they are called.
    XRInputDeviceState& state = input->GetDevices()[0]->state;
    XRInputWriteAxis3D(&state, 0, 1, 2, 3);
    // Index 2 is "TrackingState", a bit mask in which 1 stands for a valid position and 2 for a
    // valid rotation. With the value 2 the position is refused although it was written, and the
    // rotation is answered although nothing has been written to it yet.
    XRInputWriteDiscrete(&state, 2, 2);
    Vector3f position;
    Quaternionf rotation;
    // Only the rotation is valid.
    EXPECT_FALSE(Tracking().TryGetNodePosition(kXRNodeHead, position));
    EXPECT_TRUE(Tracking().TryGetNodeRotation(kXRNodeHead, rotation));
    // 3 is 1 | 2, so now the position written earlier comes through as well.
    XRInputWriteDiscrete(&state, 2, 3);
    ASSERT_TRUE(Tracking().TryGetNodePosition(kXRNodeHead, position));
    EXPECT_EQ(Vector3f(1, 2, 3), position);
    // No device provides a left hand, so the query fails for want of a node, whatever the valid
    // bits say.
    EXPECT_FALSE(Tracking().TryGetNodePosition(kXRNodeLeftHand, position));
    for (const Case& c : cases)
    {
        // The facade also answers the identity when it has no node to ask, so it is the 0.6 and
        // 0.8 case that proves the value really came from the device.
        XRInputWriteRotation(&state, 1, c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]);
        const Quaternionf read = XRInputTrackingFacade::Get().GetLocalRotation(kXRNodeHead);
        EXPECT_NEAR(c.expected[0], read.x, 1e-6f);
        EXPECT_NEAR(c.expected[1], read.y, 1e-6f);
        EXPECT_NEAR(c.expected[2], read.z, 1e-6f);
        EXPECT_NEAR(c.expected[3], read.w, 1e-6f);
    }
}

// Answers that can be told from the facade's defaults: the position carries the node number in x,
// which shows which node was asked for, and the rotation has y = 1 and w = 0 where the identity
// has w = 1.
struct FixedBackup : IXRInputBackupTrackingProvider
{
    Vector3f GetLocalPosition(int32_t node) override { return Vector3f(float(node), 0, 0); }
    Quaternionf GetLocalRotation(int32_t) override { return Quaternionf(0, 1, 0, 0); }
};

TEST_F(XRInputTrackingTest, TheFacadeFallsBackAndRefusesNonSingletonNodes)
{
    LogCapture log;
    XRInputTrackingFacade& facade = XRInputTrackingFacade::Get();
    // The right hand is a singleton node that merely has no device here, so the default comes back
    // without a message.
    EXPECT_EQ(Vector3f(0, 0, 0), facade.GetLocalPosition(kXRNodeRightHand));
    EXPECT_TRUE(log.Entries().empty());
    // Several gamepads may exist at once, so asking for "the" gamepad logs a message, yet still
    // answers the default position. The tracker below does the same for rotations.
    EXPECT_EQ(Vector3f(0, 0, 0), facade.GetLocalPosition(kXRNodeGamepad));
    const Quaternionf identity = facade.GetLocalRotation(kXRNodeTracker);
    EXPECT_EQ(1.0f, identity.w);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // Must be an ASSERT, because the checks below index both entries. Two entries also mean that
    // the right hand query added none.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use "
              "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.",
              entries[0].message);
    EXPECT_EQ("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use "
              "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.",
              entries[1].message);

    FixedBackup backup, other;
    // The provider lives on this test's stack while the facade outlasts the test, so it has to be
    // cleared again before the function returns.
    facade.SetBackupProvider(&backup);
    EXPECT_EQ(Vector3f(5, 0, 0), facade.GetLocalPosition(kXRNodeRightHand));
    EXPECT_EQ(1.0f, facade.GetLocalRotation(kXRNodeHead).y);
    // Clearing takes effect only for the provider that is currently set. other was never set, so
    // backup stays in place and still answers 4 for the left hand.
    facade.ClearBackupProvider(&other);
    EXPECT_EQ(Vector3f(4, 0, 0), facade.GetLocalPosition(kXRNodeLeftHand));
    facade.ClearBackupProvider(&backup);
    EXPECT_EQ(Vector3f(0, 0, 0), facade.GetLocalPosition(kXRNodeLeftHand));
}

// With the script side up: the table's InputTracking.InvokeTrackingEvent hears every event queued while
// events were off at the first update after they come on.
class XRInputTrackingScriptTest : public XRInputTrackingTest
{
protected:
    // The base goes first, so leftovers of earlier tests are dropped while no script side is up
    // and cannot reach the listener. The listener needs the scope, and the recorded events are
    // cleared last so that the test starts from an empty list.
    void SetUp() override
    {
        XRInputTrackingTest::SetUp();
        m_Scope = new scriptingtest::CoreModuleScriptScope("XR Tracking Tests", {XRScriptingClasses::kAssembly});
        m_Listener = new TrackingEventListener();
        TrackingEvents().clear();
    }
    // Undoes SetUp in reverse: the listener goes before the script scope it was made in, and the
    // scripting classes are cleaned up after the scope, but only if they were built.
    void TearDown() override
    {
        delete m_Listener;
        delete m_Scope;
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        XRInputTrackingTest::TearDown();
    }
    // Both pointers start as null, so the deletes in TearDown do nothing if SetUp ended before
    // making the objects.
    scriptingtest::CoreModuleScriptScope* m_Scope = nullptr;
    TrackingEventListener* m_Listener = nullptr;
};

TEST_F(XRInputTrackingScriptTest, EventsQueuedWhileDisabledAreAllSentAtTheFirstEnabledUpdate)
{
    TestInputSubsystem input;
    const std::vector<FeatureRow> features = {{"r", kXRInputFeatureTypeRotation, "DeviceRotation"}};
    Connect(input, 1, Device("Pad", kXRInputDeviceRoleGamepad, features));
    Connect(input, 2, Device("Base", kXRInputDeviceRoleTrackingBase, features));
    input->ReportDeviceDisconnected(1);
    input->Update(kXRInputUpdateFrame);
    EXPECT_TRUE(TrackingEvents().empty());
    // The three are Pad added, Base added and Pad removed. Pad was never marked tracked while
    // events were off, so its removal brings no tracking-lost event.
    EXPECT_EQ(3u, Tracking().GetPendingEvents().size());
    // The engine's notification for the first scene turns them on.
    GetModuleCallbackRecord().beforeFirstSceneLoad.Invoke();
    EXPECT_TRUE(XRInputTracking::s_TrackingEventsEnabled);
    // The sending hangs on the registry's update at the start of a frame. The subsystem updates
    // above only changed the node table and queued events.
    XRInputSubsystemRegistry::Get().Update(kXRInputUpdateFrameStarted);
    // A node without "IsTracked" counts as tracked: acquired at the first enabled update, sent after the rest.
    EXPECT_EQ(
        (std::vector<std::string>{Event(kXRTrackingEventNodeAdded, kXRNodeGamepad, input.Id(1), false),
                                  Event(kXRTrackingEventNodeAdded, kXRNodeTrackingBase, input.Id(2), false),
                                  Event(kXRTrackingEventNodeRemoved, kXRNodeGamepad, input.Id(1), false),
                                  Event(kXRTrackingEventTrackingAcquired, kXRNodeTrackingBase, input.Id(2), true)}),
        TrackingEvents());
    // Sending empties the queue, so no event is sent a second time at the next update.
    EXPECT_TRUE(Tracking().GetPendingEvents().empty());
}
} // namespace
