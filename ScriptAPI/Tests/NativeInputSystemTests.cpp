// The script-side input system as the input module calls it through its table: without callbacks an update
// falls back to the module's own decision and consumes the events; with them, devices and events reach the
// script layer. The internal calls reach the module's state.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/Input/Private/InputSystem.h"
#include "ScriptAPI/Input/NativeInputSystem.h"
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"

#include <cstring>
#include <string>
#include <vector>

namespace modulescripts
{
namespace
{
using ZorvaEngineInternal::Input::NativeInputSystem;
using ZorvaEngineInternal::Input::NativeInputUpdateType;

struct Seen
{
    std::vector<std::pair<int32_t, std::string>> devices;
    std::vector<int32_t> eventCounts;
};
Seen* s_Seen = nullptr;

class NativeInputSystemTest : public ModuleScriptTest
{
protected:
    void SetUp() override
    {
        ModuleScriptTest::SetUp();
        s_Seen = &m_Seen;
        InstallInputScriptCalls();
        GetInputModuleState().SetUpdateMask(int32_t(0x80000003u));
    }
    void TearDown() override
    {
        NativeInputSystem::updateCallback = nullptr;
        NativeInputSystem::deviceDiscoveredCallback = nullptr;
        GetInputModuleState().SetDeviceDiscoveredCallback(false);
        GetInputModuleState().SetUpdateMask(3);
        RemoveInputScriptCalls();
        s_Seen = nullptr;
        ModuleScriptTest::TearDown();
    }
    Seen m_Seen;
};
} // namespace

TEST_F(NativeInputSystemTest, WithoutCallbacksUpdatesFollowTheFallbackAndConsumeTheEvents)
{
    alignas(8) uint8_t bytes[64] = {};
    NativeInputEventBuffer record{bytes, 3, 48, 64};
    Invoke_NativeInputSystem_NotifyUpdate(kInputUpdateDynamic, &record);
    EXPECT_EQ(record.eventCount, 0);
    EXPECT_EQ(record.sizeInBytes, 0);
    EXPECT_EQ(record.eventBuffer, bytes);

    // The mask's sign bit stands in for focus.
    const uint32_t types[] = {1, 2, 4, 8, 0x80000000u};
    for (int32_t mask : {3, 0x18, int32_t(0x80000003u)})
    {
        GetInputModuleState().SetUpdateMask(mask);
        for (uint32_t type : types)
            EXPECT_EQ(Invoke_NativeInputSystem_ShouldRunUpdate(type), GetInputModuleState().ShouldUpdateFallback(type))
                << type << " mask " << mask;
    }
    EXPECT_TRUE(Invoke_NativeInputSystem_ShouldRunUpdate(kInputUpdateDynamic));
    EXPECT_FALSE(Invoke_NativeInputSystem_ShouldRunUpdate(kInputUpdateEditor));

    // Nothing to call: no effect, nothing raised.
    Invoke_NativeInputSystem_NotifyBeforeUpdate(kInputUpdateFixed);
    Invoke_NativeInputSystem_NotifyDeviceDiscovered(3, "{}");
    EXPECT_EQ(m_Log->Entries().size(), 0u) << m_Log->Console();

    // A whole update: the queued event is handed over and consumed.
    const int32_t device = GetInputModuleState().RegisterDevice("{\"type\":\"Test\"}", nullptr);
    ASSERT_TRUE(GetInputModuleState().QueueTextEvent(kInputEventText, device, 'a', 0.0));
    GetInputModuleState().UpdateInput(kInputUpdateDynamic);
    EXPECT_EQ(GetInputModuleState().GetBufferedEventCount(), 0);
}

TEST_F(NativeInputSystemTest, ScriptCallbacksReceiveDiscoveredDevicesAndEventsOnceDiscoveryIsAnnounced)
{
    // The class's static initialisation (at its first call) says there is no discovery callback.
    GetInputModuleState().SetDeviceDiscoveredCallback(true);
    Invoke_NativeInputSystem_NotifyBeforeUpdate(kInputUpdateDynamic);
    Invoke_NativeInputSystem_NotifyBeforeUpdate(kInputUpdateDynamic);
    NativeInputSystem::deviceDiscoveredCallback =
        NativeInputSystem::DeviceDiscoveredCallback::FromLambda<NativeInputSystem::DeviceDiscoveredCallback>(
            [](int32_t id, Tarvik::String* descriptor) { s_Seen->devices.emplace_back(id, descriptor->ToUtf8()); });
    NativeInputSystem::updateCallback =
        NativeInputSystem::UpdateCallback::FromLambda<NativeInputSystem::UpdateCallback>(
            [](NativeInputUpdateType, void* buffer)
            {
                auto* record = static_cast<ZorvaEngineInternal::Input::NativeInputEventBuffer*>(buffer);
                s_Seen->eventCounts.push_back(record->eventCount);
                record->eventCount = 0;
                record->sizeInBytes = 0;
            });
    const int32_t device = GetInputModuleState().RegisterDevice("{\"type\":\"Pad\"}", nullptr);
    ASSERT_TRUE(GetInputModuleState().QueueTextEvent(kInputEventText, device, 'a', 0.0));

    // The script layer announces its discovery callback through the internal call.
    NativeInputSystem::set_hasDeviceDiscoveredCallback(true);
    EXPECT_TRUE(GetInputModuleState().HasDeviceDiscoveredCallback());
    GetInputModuleState().UpdateInput(kInputUpdateDynamic);
    ASSERT_FALSE(m_Seen.devices.empty());
    EXPECT_EQ(m_Seen.devices.back(), (std::pair<int32_t, std::string>(device, "{\"type\":\"Pad\"}")));
    ASSERT_EQ(m_Seen.eventCounts.size(), 1u);
    EXPECT_GE(m_Seen.eventCounts[0], 1);
    EXPECT_EQ(GetInputModuleState().GetBufferedEventCount(), 0);
    NativeInputSystem::set_hasDeviceDiscoveredCallback(false);
    EXPECT_FALSE(GetInputModuleState().HasDeviceDiscoveredCallback());
}
} // namespace modulescripts
