// XR devices in the new input system, against a recording input module: the player setting, the
// description, the state events and the device commands.

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/XRInputToISX.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>

namespace
{
using namespace xrinputtest;

// Stands in for the input module and keeps what the bridge hands over: descriptions, callbacks,
// events and removals. The remaining methods do nothing or return a fixed answer.
class RecordingInput : public IInput
{
public:
    void OnBackendStarted() override {}
    void OnBackendStopped() override {}
    void QueueDeviceConfigurationEvent(int32_t, double) override {}
    // A fixed time lets a test compare the time stamped into an event exactly.
    double GetInputTime() override { return 12.5; }
    void SetBackendState(uint64_t) override {}
    // The event is copied whole, by the size in its header, so the record stays as sent when the
    // device later changes its own buffer.
    bool QueueEvent(const InputEventHeader* event) override
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(event);
        // The size field wraps past 65535 bytes; the tests' states stay below.
        events.emplace_back(bytes, bytes + event->sizeInBytes);
        return true;
    }
    bool QueueTextEvent(uint32_t, int32_t, int32_t, double) override { return true; }
    void RemoveDevice(int32_t deviceId, double) override { removed.push_back(deviceId); }
    int32_t ReportNewInputDevice(const InputDeviceDescriptionFields&, InputDeviceCallbacks*) override { return 0; }
    int32_t ReportNewInputDeviceJSON(const char*, InputDeviceCallbacks*) override { return 0; }
    int32_t ReportNewInputDeviceWithCapabilities(const InputDeviceDescriptionFields& fields,
                                                 InputDeviceCallbacks* callbacks) override
    {
        // The fields are turned into JSON text within the call, so nothing here depends on how
        // long the caller's strings live.
        descriptions.push_back(WriteDeviceDescriptionJSON(fields.interfaceName, fields.type, fields.product,
                                                          fields.manufacturer, fields.serial, fields.version,
                                                          fields.capabilities)
                                   .c_str());
        devices.push_back(callbacks);
        // The description is already added, so ids start at 41: the first device gets 41, the
        // second 42. They differ from list positions, so mixing up the two would show.
        return int32_t(descriptions.size()) + 40;
    }

    std::vector<std::string> descriptions;
    // These pointers are borrowed; the devices belong to the bridge.
    std::vector<InputDeviceCallbacks*> devices;
    std::vector<std::vector<uint8_t>> events;
    std::vector<int32_t> removed;
};

// The recording module and the player settings must be in place before a test connects a device,
// because the bridge consults both at that moment.
class XRInputToISXTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetIInput(&m_Input);
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        // m_Input is a member and dies with the fixture, so the global pointer is cleared before
        // that.
        SetIInput(nullptr);
        EngineTest::TearDown();
    }
    // Copying the bytes avoids reading a wider type through a byte pointer. The offset is not
    // checked: offset plus 4 must lie within the event, so tests check its size first.
    static uint32_t Word(const std::vector<uint8_t>& event, size_t offset)
    {
        uint32_t value;
        std::memcpy(&value, event.data() + offset, 4);
        return value;
    }
    static uint16_t Half(const std::vector<uint8_t>& event, size_t offset)
    {
        uint16_t value;
        std::memcpy(&value, event.data() + offset, 2);
        return value;
    }

    RecordingInput m_Input;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(XRInputToISXTest, NoDeviceIsBridgedWhileTheSettingIsOffNorWhenItTurnsOnLater)
{
    TestInputSubsystem input;
    input.provider.describe[1] = Device("Pad", kXRInputDeviceRoleGamepad, {{"b", kXRInputFeatureTypeBinary, ""}});
    input->ReportDeviceConnected(1);
    input->Update(kXRInputUpdateFrame);
    // The device is already connected and no new report follows. The setting counts when a device
    // connects, so the second update must not pick it up.
    m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
    input->Update(kXRInputUpdateFrame);
    EXPECT_TRUE(XRInputToISX::Get().GetDevices().empty());
    EXPECT_TRUE(m_Input.descriptions.empty());
}

TEST_F(XRInputToISXTest, TheDescriptionIsCompactJSONWithTheFeaturesCapabilities)
{
    m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
    TestInputSubsystem input;
    // Written out by hand because the Device helper sets no manufacturer and adds neither a second
    // usage nor a custom feature.
    input.provider.describe[4] = [](IZorvaXRInputDeviceDefinition& definition)
    {
        // The quotes test escaping at two levels: the capabilities are JSON text stored as a
        // string inside the description's JSON.
        definition.SetName("Hand \"L\"");
        definition.SetManufacturer("Zorva");
        definition.SetSerialNumber("S-1");
        definition.SetRole(kXRInputDeviceRoleLeftController);
        definition.AddFeatureWithUsage("trigger", kXRInputFeatureTypeAxis1D, "Trigger");
        // 0 is the index of the trigger feature just added, which thereby lists two usages in the
        // order they were given.
        definition.AddFeatureUsage(0, "Squeeze");
        definition.AddCustomFeature("blob", 3);
    };
    input->ReportDeviceConnected(4);
    input->Update(kXRInputUpdateFrame);
    ASSERT_EQ(1u, m_Input.descriptions.size());
    const std::string& description = m_Input.descriptions[0];
    // Compact: no blank between members.
    EXPECT_EQ(0u, description.find("{\"interface\":\"XRInputV1\",\"type\":\"\",\"product\":"));
    EXPECT_EQ(std::string::npos, description.find("\": "));
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(description.c_str()).HasParseError());
    EXPECT_STREQ("XRInputV1", document["interface"].GetString());
    EXPECT_STREQ("", document["type"].GetString());
    EXPECT_STREQ("Hand \"L\"", document["product"].GetString());
    EXPECT_STREQ("S-1", document["serial"].GetString());
    // Parsing the outer document removes one level of escaping. What remains is compared as text,
    // so member order and spacing count too.
    const std::string capabilities = document["capabilities"].GetString();
    // The id is the full device id, slot included, not the provider's 4. A feature that isn't
    // custom carries the largest 32-bit value as customSize, while the blob has its real size of
    // 3.
    const std::string expected =
        "{\"deviceName\":\"Hand \\\"L\\\"\",\"manufacturer\":\"Zorva\",\"serialNumber\":\"S-1\",\"deviceRole\":2,"
        "\"deviceId\":" +
        std::to_string(input.Id(4)) +
        ",\"inputFeatures\":[{\"name\":\"trigger\",\"usageHints\":[{\"content\":"
        "\"Trigger\",\"id\":" +
        std::to_string(XRInputUsageHash("Trigger")) +
        "},{\"content\":\"Squeeze\",\"id\":" + std::to_string(XRInputUsageHash("Squeeze")) +
        "}],\"featureType\":3,\"customSize\":4294967295},{\"name\":\"blob\",\"usageHints\":[],\"featureType\":0,"
        "\"customSize\":3}]}";
    EXPECT_EQ(expected, capabilities);
    // Disconnection removes it by its id.
    input->ReportDeviceDisconnected(4);
    input->Update(kXRInputUpdateFrame);
    // 41 is the id the recording module gave the first device it was told of.
    EXPECT_EQ(std::vector<int32_t>{41}, m_Input.removed);
    EXPECT_TRUE(XRInputToISX::Get().GetDevices().empty());
}

// One device has no features and one has 2000 bytes of state, which covers the empty event and a
// large one.
TEST_F(XRInputToISXTest, StatesGoAsOneEventWhenTheyChange)
{
    m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
    TestInputSubsystem input;
    input.provider.describe[1] = Device("Empty", kXRInputDeviceRoleOther, {});
    input.provider.describe[2] = [](IZorvaXRInputDeviceDefinition& definition)
    {
        // 15 parts of 128 bytes make 1920, and the rest of 80 brings the state to 2000. With the
        // 24 bytes ahead of it the event is 2024 bytes long.
        for (int i = 0; i < 15; ++i)
            definition.AddCustomFeature("part", 128);
        definition.AddCustomFeature("rest", 80);
    };
    float value = 0.0f;
    // Bytes 1990 to 1993 lie in the last feature, so a change near the very end of the state must
    // be noticed. The lambda holds a reference, so assigning value below changes the next write.
    input.provider.write[2] = [&value](XRInputDeviceState& state) { std::memcpy(state.buffer + 1990, &value, 4); };
    input->ReportDeviceConnected(1);
    input->ReportDeviceConnected(2);
    input->Update(kXRInputUpdateFrame);
    const dynamic_array<XRToISXDevice*>& bridged = XRInputToISX::Get().GetDevices();
    ASSERT_EQ(2u, bridged.size());
    EXPECT_EQ(24u, bridged[0]->GetEvent().size());
    EXPECT_EQ(2024u, bridged[1]->GetEvent().size());
    // Unchanged states send nothing, on either update type.
    EXPECT_TRUE(m_Input.events.empty());
    value = 0.5f;
    // Both update types run after the change, yet one event is expected: the first to see the new
    // state sends it, and the other finds nothing different.
    XRInputSubsystemRegistry::Get().Update(kXRInputUpdateFrameStarted);
    XRInputSubsystemRegistry::Get().Update(kXRInputUpdateFrame);
    ASSERT_EQ(1u, m_Input.events.size());
    const std::vector<uint8_t>& event = m_Input.events[0];
    ASSERT_EQ(2024u, event.size());
    // The offsets checked here are the type at 0, size at 4, device id at 6, time at 12 and the
    // state's format code at 20. The state itself starts at 24.
    EXPECT_EQ(kInputEventState, Word(event, 0));
    EXPECT_EQ(2024, Half(event, 4));
    // The device with features was reported second, hence 42.
    EXPECT_EQ(42, Half(event, 6));
    double time = 0;
    std::memcpy(&time, event.data() + 12, 8);
    EXPECT_EQ(12.5, time);
    EXPECT_EQ(0x58525330u, Word(event, 20));
    float sent = 0;
    std::memcpy(&sent, event.data() + 24 + 1990, 4);
    EXPECT_EQ(0.5f, sent);

    // "SYNC" sends the bytes last sent, also for a device without features.
    EXPECT_EQ(1, bridged[0]->IOCTL(kXRInputCommandSync, nullptr, 0));
    // This is the second event in all, and it comes from the first device: only the 24 leading
    // bytes, with id 41.
    ASSERT_EQ(2u, m_Input.events.size());
    EXPECT_EQ(24u, m_Input.events[1].size());
    EXPECT_EQ(41, Half(m_Input.events[1], 6));
}

TEST_F(XRInputToISXTest, CommandsAreAnsweredOrForwardedToTheProvider)
{
    m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
    TestInputSubsystem input;
    input->ReportDeviceConnected(9);
    input->Update(kXRInputUpdateFrame);
    XRToISXDevice& device = *XRInputToISX::Get().GetDevices()[0];
    // Only the first byte differs from the rest, so the answer written into it can be told from
    // untouched memory.
    uint8_t buffer[4] = {0, 7, 7, 7};
    EXPECT_EQ(1, device.IOCTL(kXRInputCommandQueryRIB, buffer, 1));
    EXPECT_EQ(1, buffer[0]);
    buffer[0] = 0;
    // With 4 bytes instead of 1 the query is refused and the buffer is left alone. The byte was
    // set back to 0 so that a stray write would show.
    EXPECT_EQ(-1, device.IOCTL(kXRInputCommandQueryRIB, buffer, 4));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_FALSE(device.WantsPolling());
    // A command the bridge doesn't answer itself goes to the provider, whose success becomes 1 and
    // whose failure becomes -1.
    EXPECT_EQ(1, device.IOCTL(0x54455354u, buffer, 4));
    EXPECT_EQ(-1, device.IOCTL(0x4E4F5045u, buffer, 4));
    // The provider saw just the two forwarded commands. Both queries above were settled in the
    // bridge, the refused one included.
    EXPECT_EQ((std::vector<uint32_t>{0x54455354u, 0x4E4F5045u}), input.provider.commands);
}
} // namespace
