// The VR input subsystem on an instance of its own over a test block: the devices it makes from node and
// controller records, what it writes into their states, the sweep of stale devices, connection sync, the device
// commands; and the process-wide instance with no VR device.

#include "Modules/VR/VRHaptics.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceState.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What the block's callbacks heard, in call order. Checking it shows which commands reached the
// plug-in, which a command's return value alone does not.
struct Heard
{
    std::vector<std::pair<int32_t, intptr_t>> events;
    // Device id and amplitude; the callback drops the channel and the duration.
    std::vector<std::pair<uint32_t, float>> impulses;
    std::vector<uint32_t> bufferDevices;
};
// The callbacks take no context argument, so they find the running fixture's record through this
// pointer.
Heard* s_Heard = nullptr;

void OnEvent(int32_t code, intptr_t data)
{
    s_Heard->events.push_back({code, data});
}

// Device 50 plays impulses and buffers on two channels; every other id has no haptics.
bool SubsystemHapticCapabilities(uint32_t device, void* out)
{
    if (device != 50)
        return false;
    HapticCapabilities& caps = *static_cast<HapticCapabilities*>(out);
    caps.channelCount = 2;
    caps.supportsImpulse = true;
    caps.supportsBuffer = true;
    caps.bufferFrequency = 320;
    // Smaller than the 1024 samples the DeviceCommands test sends, so that command has to grow the
    // channel's buffer.
    caps.bufferMaxSize = 64;
    caps.bufferOptimalSize = 32;
    return true;
}

bool SubsystemImpulse(uint32_t device, int32_t, float amplitude, float)
{
    s_Heard->impulses.push_back({device, amplitude});
    return true;
}

VRNodeState Node(const char* name, uint32_t id, int32_t type, Vector3f position, uint32_t flags = 3)
{
    VRNodeState record;
    std::memset(&record, 0, sizeof(record));
    // The record is zeroed first and the last byte is left out of the copy, so the name ends in a
    // zero however long it is.
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.uniqueId = id;
    record.nodeType = type;
    record.trackingFlags = flags;
    record.position = position;
    record.rotation = Quaternionf(0, 0, 0, 1);
    record.tracked = 1;
    return record;
}

// Marks every axis and button slot absent, then overlays the listed ones. A slot left at its
// marker yields no feature, while a listed slot counts even when its value is 0.
VRControllerState Controller(const char* name, uint32_t id, std::vector<std::pair<int, float>> axes = {},
                             std::vector<std::pair<int, uint8_t>> buttons = {})
{
    VRControllerState record;
    std::memset(&record, 0, sizeof(record));
    std::strncpy(record.name, name, sizeof(record.name) - 1);
    record.controllerId = id;
    for (float& axis : record.axes)
        axis = kVRControllerAbsentAxis;
    std::memset(record.buttons, kVRControllerAbsentButton, sizeof(record.buttons));
    for (const auto& axis : axes)
        record.axes[axis.first] = axis.second;
    for (const auto& button : buttons)
        record.buttons[button.first] = button.second;
    return record;
}

std::vector<XRInputDeviceId> Ids(VRInputSubsystem& input)
{
    dynamic_array<XRInputDeviceId>* ids = input.GetDeviceIds();
    std::vector<XRInputDeviceId> copy(ids->begin(), ids->end());
    // GetDeviceIds hands over an array the caller has to free, under the same memory label; the
    // ids are copied out first.
    ZORVA_DELETE(ids, kMemVR);
    return copy;
}

// Names in feature order, so a position in the result is also the index the Read functions take.
std::vector<std::string> FeatureNames(const ZorvaXRInputDeviceDefinition& definition)
{
    std::vector<std::string> names;
    for (const XRInputFeatureDefinition& feature : definition.inputFeatures)
        names.push_back(feature.name.c_str());
    return names;
}

class VRInputSubsystemTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Heard = &m_Heard;
        std::memset(&m_Block, 0, sizeof(m_Block));
        // The headset's local id: a node record with this id updates the headset instead of adding
        // a device.
        m_Block.deviceId = 7;
        m_Block.event = &OnEvent;
        m_Block.hapticCapabilities = &SubsystemHapticCapabilities;
        m_Block.hapticImpulse = &SubsystemImpulse;
        m_Haptics = std::make_unique<VRHaptics>(&m_Block);
    }
    void TearDown() override
    {
        // Null in a test that failed before it called Make. Shutdown comes before the reset and
        // while s_Heard is still set, since OnEvent dereferences it.
        if (m_Subsystem != nullptr)
            m_Subsystem->Shutdown();
        m_Subsystem.reset();
        // The registry is shared by the whole process, so a flag left false would keep later
        // tests' devices from being announced.
        XRInputSubsystemRegistry::Get().devicesEnabled = true;
        s_Heard = nullptr;
        EngineTest::TearDown();
    }
    // Builds the subsystem and initializes it on the test's block; with haptics false it gets a
    // null VRHaptics. A second call destroys the first instance, so references into it end there,
    // and a test that calls twice shuts the first one down beforehand.
    VRInputSubsystem& Make(bool haptics = true)
    {
        m_Subsystem = std::make_unique<VRInputSubsystem>();
        m_Subsystem->Initialize(&m_Block, haptics ? m_Haptics.get() : nullptr);
        return *m_Subsystem;
    }
    // One call is one node update, even with an empty list, and that is enough to arm the sweep of
    // stale devices.
    void Nodes(std::vector<VRNodeState> records)
    {
        m_Subsystem->UpdateTrackedNodes(records.data(), uint32_t(records.size()));
    }
    void Controllers(std::vector<VRControllerState> records)
    {
        m_Subsystem->UpdateControllers(records.data(), uint32_t(records.size()));
    }
    // Names in the order the devices were made, which the tests rely on when they index
    // GetDevices.
    std::vector<std::string> DeviceNames() const
    {
        std::vector<std::string> names;
        for (const VRInputDevice* device : m_Subsystem->GetDevices())
            names.push_back(device->state->deviceName.c_str());
        return names;
    }
    // Looks in the registry's list rather than the subsystem's own, so it tells whether the device
    // is announced. A device can exist in the subsystem without being listed, as one made while
    // disconnected does.
    bool Listed(uint32_t localId) const
    {
        const dynamic_array<XRInputDeviceId>& ids = XRInputSubsystemRegistry::Get().GetDeviceIds();
        const XRInputDeviceId id = MakeDeviceId(uint32_t(m_Subsystem->GetSubsystemIndex()), localId);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    Heard m_Heard;
    // Declared ahead of the haptics and the subsystem, which both point at it: members are
    // destroyed in reverse order, so the block outlives them.
    VRDeviceBlock m_Block;
    std::unique_ptr<VRHaptics> m_Haptics;
    std::unique_ptr<VRInputSubsystem> m_Subsystem;
};

// A plain TEST without the fixture, because it looks at the process-wide instance as it stands
// before a device initializes it. An index of -1 means it is not registered.
TEST(VRInputSubsystemInstance, WithoutAVRDeviceItExistsWithNoDevices)
{
    VRInputSubsystem& instance = GetVRInputSubsystem();
    EXPECT_EQ(instance.GetSubsystemIndex(), -1);
    EXPECT_TRUE(Ids(instance).empty());
    EXPECT_EQ(instance.GetDeviceStateByLocalId(0), nullptr);
    EXPECT_EQ(instance.GetDeviceStateByLocalId(7), nullptr);
}

TEST_F(VRInputSubsystemTest, TheHeadsetIsAnnouncedWithItsBuiltInDefinition)
{
    VRInputSubsystem& input = Make();
    ASSERT_GE(input.GetSubsystemIndex(), 0);
    // Initialize alone makes the headset; no node record has arrived yet.
    ASSERT_EQ(input.GetDevices().size(), 1u);
    const ZorvaXRInputDeviceDefinition& hmd = *input.GetDevices()[0]->state;
    EXPECT_EQ(std::string(hmd.deviceName.c_str()), "HMD");
    EXPECT_EQ(hmd.deviceRole, 1);
    EXPECT_EQ(hmd.inputFeatures.size(), 26u);
    const std::vector<std::string> names = FeatureNames(hmd);
    EXPECT_EQ(names[0], "TrackingState");
    EXPECT_EQ(names[2], "Device - Position");
    EXPECT_EQ(names[25], "CenterEye - AngularAcceleration");
    EXPECT_TRUE(Listed(7));
    // The registry has to hand back the very object the subsystem writes into, not a copy of it,
    // hence the comparison of addresses.
    EXPECT_EQ(XRInputSubsystemRegistry::Get().GetDevice(MakeDeviceId(uint32_t(input.GetSubsystemIndex()), 7)),
              &hmd);
    EXPECT_EQ(Ids(input), std::vector<XRInputDeviceId>{7});
    // The headset's own eye nodes land in its eye features.
    Nodes({Node("eye", 7, kVRNodeCenterEye, Vector3f(0, 1.6f, 0))});
    float centre[3] = {};
    // In a pose's index array entry 0 is the position feature and entry 1 the rotation feature.
    EXPECT_TRUE(ReadAxis3D(hmd, uint32_t(input.GetDevices()[0]->centerEye.index[0]), centre));
    EXPECT_FLOAT_EQ(centre[1], 1.6f);
}

TEST_F(VRInputSubsystemTest, NodeRecordsMakeAndUpdateDevices)
{
    VRInputSubsystem& input = Make();
    // A record of type none makes no device, although it carries an id and a pose.
    Nodes({Node("nothing", 20, kVRNodeNone, Vector3f(1, 1, 1))});
    EXPECT_EQ(input.GetDevices().size(), 1u);

    // A right eye of a device nobody announced: the node definition has no eye features to take it.
    Nodes({Node("Stray Eye", 21, kVRNodeRightEye, Vector3f(1, 2, 3))});
    ASSERT_EQ(DeviceNames(), (std::vector<std::string>{"HMD", "Stray Eye"}));
    const VRInputDevice& stray = *input.GetDevices()[1];
    EXPECT_EQ(stray.rightEye.index[0], -1);
    const XRInputDeviceState& state = stray.state->state;
    // Walks every byte of every feature, so a pose written through the index of -1, or into some
    // other feature, would show up here.
    for (uint32_t i = 0; i < state.featureCount; ++i)
        for (uint32_t b = 0; b < state.GetSpace(i); ++b)
            EXPECT_EQ(state.GetFeatureBytes(i)[b], 0);
    EXPECT_TRUE(Listed(21));

    // A hand: pose values by their tracking flags, the tracked byte and the flags.
    Nodes({Node("Hand", 22, kVRNodeLeftHand, Vector3f(4, 5, 6), kVRTrackedPosition)});
    // Its record flags the position alone as tracked, which makes the two reads below differ.
    const VRInputDevice& hand = *input.GetDevices()[2];
    float position[3] = {};
    ASSERT_TRUE(ReadAxis3D(*hand.state, uint32_t(hand.device.index[0]), position));
    EXPECT_EQ(position[2], 6.0f);
    float rotation[4] = {};
    ASSERT_TRUE(ReadRotation(*hand.state, uint32_t(hand.device.index[1]), rotation));
    // The record's rotation has w = 1, but its flag is not set, so the feature keeps its initial
    // zeros.
    EXPECT_EQ(rotation[3], 0.0f);
    uint32_t flags = 0;
    ASSERT_TRUE(ReadDiscrete(*hand.state, uint32_t(hand.trackingState), flags));
    EXPECT_EQ(flags, kVRTrackedPosition);
    bool tracked = false;
    ASSERT_TRUE(ReadBinary(*hand.state, uint32_t(hand.isTracked), tracked));
    EXPECT_TRUE(tracked);
}

TEST_F(VRInputSubsystemTest, ControllersAreToldApartByIdAndNameAndNodesUpdateTheFirstOfAnId)
{
    VRInputSubsystem& input = Make();
    // One id with two names makes two devices; sending the same pair again finds both and adds
    // none.
    Controllers({Controller("Left", 30, {{0, 0.5f}}), Controller("Right", 30, {{0, 0.75f}})});
    ASSERT_EQ(DeviceNames(), (std::vector<std::string>{"HMD", "Left", "Right"}));
    Controllers({Controller("Left", 30, {{0, 0.5f}}), Controller("Right", 30, {{0, 0.75f}})});
    EXPECT_EQ(input.GetDevices().size(), 3u);
    // Nodes are matched by id alone. The name differs from both controllers, and the pose still
    // lands in the first device with id 30, leaving the second at zero.
    Nodes({Node("Whoever", 30, kVRNodeRightHand, Vector3f(0, 0, 9))});
    const VRInputDevice& left = *input.GetDevices()[1];
    const VRInputDevice& right = *input.GetDevices()[2];
    float position[3] = {};
    ASSERT_TRUE(ReadAxis3D(*left.state, uint32_t(left.device.index[0]), position));
    EXPECT_EQ(position[2], 9.0f);
    ASSERT_TRUE(ReadAxis3D(*right.state, uint32_t(right.device.index[0]), position));
    EXPECT_EQ(position[2], 0.0f);
    // Lookup by local id follows the same rule: the first device with that id answers.
    EXPECT_EQ(input.GetDeviceStateByLocalId(30), left.state);
}

TEST_F(VRInputSubsystemTest, ControllerAxesAndButtonsKeepTheirSlotNumbersAndMapInOrder)
{
    VRInputSubsystem& input = Make();
    // The slots have gaps, and button 3 is listed with the value 0. Features take the present axes
    // first and then the present buttons, each named after its slot, so button 3 becomes feature
    // 4.
    Controllers({Controller("Pad", 40, {{0, 0.1f}, {2, 0.2f}, {5, 0.3f}}, {{0, 1}, {3, 0}})});
    const VRInputDevice& pad = *input.GetDevices()[1];
    const std::vector<std::string> names = FeatureNames(*pad.state);
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"Axis0", "Axis2", "Axis5", "Button0", "Button3"}));
    EXPECT_EQ(names.back(), "IsTracked");
    EXPECT_EQ(pad.state->deviceRole, -1);

    // Values travel by order, not by slot number: axes 0, 2 and 5 go to features 0, 1 and 2,
    // buttons 0 and 3 to features 3 and 4. A button value of 9 reads as pressed, like any other
    // non-zero one here.
    Controllers({Controller("Pad", 40, {{0, 0.6f}, {2, 0.7f}, {5, 0.8f}}, {{0, 0}, {3, 9}})});
    const float expected[] = {0.6f, 0.7f, 0.8f};
    for (uint32_t f = 0; f < 3; ++f)
    {
        float value = 0.0f;
        ASSERT_TRUE(ReadAxis1D(*pad.state, f, value));
        EXPECT_FLOAT_EQ(value, expected[f]);
    }
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails the
    // check.
    bool pressed = true;
    ASSERT_TRUE(ReadBinary(*pad.state, 3, pressed));
    EXPECT_FALSE(pressed);
    ASSERT_TRUE(ReadBinary(*pad.state, 4, pressed));
    EXPECT_TRUE(pressed);
}

// A plug-in describing a three-axis feature and a custom one ahead of it.
void WideAxes(uint32_t localId, IZorvaXRInputDeviceDefinition* definition)
{
    if (localId != 41)
        return;
    // Becomes feature 0 and consumes no axis slot, so Stick is feature 1 and still begins at the
    // first axis present.
    definition->AddCustomFeature("Opaque", 2);
    definition->AddFeature("Stick", kXRInputFeatureTypeAxis3D);
    definition->AddFeature("Pressed", kXRInputFeatureTypeBinary);
}

TEST_F(VRInputSubsystemTest, AWideFeatureNearTheLastSlotTakesOnlyTheSlotsThereAre)
{
    m_Block.inputDeviceDefinition = &WideAxes;
    VRInputSubsystem& input = Make();
    // Stick wants three axes and starts at slot 26: it gets 0.25 from there and 0.5 from slot 27,
    // and its third component has no slot left to read, so it stays 0.
    Controllers({Controller("Wide", 41, {{26, 0.25f}, {27, 0.5f}}, {{1, 1}})});
    const VRInputDevice& wide = *input.GetDevices()[1];
    EXPECT_EQ(std::string(wide.state->deviceName.c_str()), "Wide");
    // Filled with ones, so the 0 expected in the third component must come from the read.
    float stick[3] = {1, 1, 1};
    ASSERT_TRUE(ReadAxis3D(*wide.state, 1, stick));
    EXPECT_EQ(stick[0], 0.25f);
    EXPECT_EQ(stick[1], 0.5f);
    EXPECT_EQ(stick[2], 0.0f);
    bool pressed = false;
    ASSERT_TRUE(ReadBinary(*wide.state, 2, pressed));
    EXPECT_TRUE(pressed);
}

TEST_F(VRInputSubsystemTest, OnlyAControllerUpdateAfterANodeUpdateSweepsStaleDevices)
{
    Make();
    // Arms the sweep. The controller update that follows uses it up, but headset, A and B have all
    // been seen, so nothing is removed.
    Nodes({Node("Head", 7, kVRNodeHead, Vector3f(0, 1, 0))});
    Controllers({Controller("A", 60), Controller("B", 61)});
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"HMD", "A", "B"}));
    // No node update since: nothing goes, however many controller updates miss B.
    Controllers({Controller("A", 60)});
    Controllers({Controller("A", 60)});
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"HMD", "A", "B"}));
    // Arms the sweep again. B has been missing from the controller updates, so the next one
    // removes it and takes it off the registry's list.
    Nodes({Node("Head", 7, kVRNodeHead, Vector3f(0, 1, 0))});
    Controllers({Controller("A", 60)});
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"HMD", "A"}));
    EXPECT_FALSE(Listed(61));
    // The headset lives only while its nodes come: the next sweep takes it.
    Nodes({});
    Controllers({Controller("A", 60)});
    EXPECT_EQ(DeviceNames(), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(Listed(7));
}

TEST_F(VRInputSubsystemTest, ConnectionsFollowTheRegistrysDevicesFlag)
{
    VRInputSubsystem& input = Make();
    Nodes({Node("Hand", 22, kVRNodeLeftHand, Vector3f(0, 0, 0))});
    XRInputSubsystemRegistry::Get().devicesEnabled = false;
    // The flag alone changes nothing; Update compares it with the current connection state and
    // withdraws or announces the devices.
    input.Update(0);
    EXPECT_FALSE(input.IsConnected());
    EXPECT_FALSE(Listed(7));
    EXPECT_FALSE(Listed(22));
    // Made while disconnected: not announced.
    Nodes({Node("Other", 23, kVRNodeRightHand, Vector3f(0, 0, 0))});
    EXPECT_FALSE(Listed(23));
    XRInputSubsystemRegistry::Get().devicesEnabled = true;
    // Reconnecting announces every device the subsystem holds, including the one made in between.
    input.Update(0);
    EXPECT_TRUE(Listed(7));
    EXPECT_TRUE(Listed(22));
    EXPECT_TRUE(Listed(23));
    input.Shutdown();
    EXPECT_FALSE(Listed(7));
    EXPECT_EQ(input.GetSubsystemIndex(), -1);
    EXPECT_TRUE(input.GetDevices().empty());
}

TEST_F(VRInputSubsystemTest, DeviceCommands)
{
    VRInputSubsystem& input = Make();
    Nodes({Node("Haptic Hand", 50, kVRNodeRightHand, Vector3f(0, 0, 0))});
    const XRInputDeviceId known = MakeDeviceId(uint32_t(input.GetSubsystemIndex()), 50);
    const XRInputDeviceId unknown = MakeDeviceId(uint32_t(input.GetSubsystemIndex()), 99);
    // The impulse command's data as sent: channel, amplitude and duration at four bytes each, 12
    // in all.
    struct Impulse
    {
        uint32_t channel;
        float amplitude;
        float duration;
    };
    // The buffer command's data: two four-byte words and a fixed array of 1024 samples, 1032
    // bytes. The size stays the same whatever length says, so length has to be checked against
    // 1024 separately.
    struct Buffer
    {
        uint32_t channel;
        uint32_t length;
        uint8_t samples[1024];
    };
    Impulse impulse{1, 0.75f, 0.1f};
    Buffer buffer{};
    buffer.channel = 0;
    std::memset(buffer.samples, 200, sizeof(buffer.samples));
    uint8_t caps[20] = {};
    // The state command's data: the caller puts the channel in word 0, the answer comes back in
    // words 1 and 2.
    uint32_t words[3] = {0, 0, 0};
    uint8_t any[4] = {};
    struct Case
    {
        const char* what;
        uint32_t command;
        XRInputDeviceId id;
        void* data;
        uint32_t size;
        // Does double duty: the length field for buffer commands and the channel for state
        // commands. The other commands ignore it.
        uint32_t length;
        bool result;
    };
    // The order matters: the accepted buffer has to come before the state query that reads its
    // effect. An impulse to an unknown device reports success, yet the record checked below shows
    // it did not reach the plug-in. The stop command takes a size of 3, and recentering needs no
    // data.
    const Case cases[] = {
        {"impulse to an unknown device", kVRCommandHapticImpulse, unknown, &impulse, 12, 0, true},
        {"capabilities of an unknown device", kVRCommandHapticCapabilities, unknown, caps, 20, 0, false},
        {"impulse of the wrong size", kVRCommandHapticImpulse, known, &impulse, 16, 0, false},
        {"impulse", kVRCommandHapticImpulse, known, &impulse, 12, 0, true},
        {"capabilities", kVRCommandHapticCapabilities, known, caps, 20, 0, true},
        {"capabilities of the wrong size", kVRCommandHapticCapabilities, known, caps, 16, 0, false},
        {"buffer of length 0", kVRCommandHapticBuffer, known, &buffer, 1032, 0, false},
        {"buffer longer than it carries", kVRCommandHapticBuffer, known, &buffer, 1032, 1025, false},
        {"buffer of the wrong size", kVRCommandHapticBuffer, known, &buffer, 1024, 10, false},
        {"buffer", kVRCommandHapticBuffer, known, &buffer, 1032, 1024, true},
        {"buffer state of an unknown channel", kVRCommandHapticState, known, words, 12, 5, false},
        {"buffer state", kVRCommandHapticState, known, words, 12, 0, true},
        {"stop", kVRCommandHapticStop, known, any, 3, 0, true},
        {"recenter", kVRCommandRecenter, known, nullptr, 0, 0, true},
        {"an unknown command", 0x41424344, known, any, 4, 0, false},
    };
    for (const Case& c : cases)
    {
        // Both are rewritten for each case, so a refused length or channel does not leak into the
        // next one.
        buffer.length = c.length;
        words[0] = c.length;
        EXPECT_EQ(input.SendDeviceCommand(c.command, c.id, c.data, c.size), c.result) << c.what;
    }
    // Three impulse commands went out, but just the one with a known device and the right size got
    // through.
    EXPECT_EQ(m_Heard.impulses, (std::vector<std::pair<uint32_t, float>>{{50, 0.75f}}));
    // The two support flags, which the callback sets to true, right behind the four-byte channel
    // count.
    EXPECT_EQ(caps[4], 1);
    EXPECT_EQ(caps[5], 1);
    // The state after the 1024-sample buffer: nothing sent yet, the channel's buffer grown to 1024.
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 1024u);
    // The event carries the full device id, subsystem index included, not the local id 50.
    EXPECT_EQ(m_Heard.events, (std::vector<std::pair<int32_t, intptr_t>>{{kVRDeviceEventRecenter, intptr_t(known)}}));

    // Without haptics every haptic command fails; recentering still goes.
    input.Shutdown();
    // The reference named input ends here, since Make replaces the object behind it.
    VRInputSubsystem& bare = Make(false);
    EXPECT_FALSE(bare.SendDeviceCommand(kVRCommandHapticImpulse, known, &impulse, 12));
    EXPECT_FALSE(bare.SendDeviceCommand(kVRCommandHapticStop, known, any, 0));
    EXPECT_TRUE(bare.SendDeviceCommand(kVRCommandRecenter, known, nullptr, 0));
}
} // namespace
