// The input subsystem: reports queued from any thread and applied at the next frame update after OnFrame, one
// device per provider id, the registry's slots and the legacy table's provider adapter.

#include "Modules/XR/Subsystems/Input/LegacyInterface/XRInputLegacyInterface.h"
#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace xrinputtest;

// It holds no state. Each test makes its TestInputSubsystem as a local, so the subsystem is shut
// down before the engine fixture's teardown runs.
class XRInputSubsystemTest : public EngineTest
{
};

TEST_F(XRInputSubsystemTest, ReportsTakeEffectAtTheNextFrameUpdateInQueueOrder)
{
    TestInputSubsystem input;
    LoggingListener listener;
    const XRInputInterface& table = GetXRInputInterface();
    XRSubsystemHandle handle = input->GetHandle();
    // An invalid id is refused in the call itself, while the reports below are accepted at once
    // and judged only when they are applied.
    EXPECT_EQ(kXRInvalidArguments, table.ReportDeviceConnected(handle, kXRInputInvalidProviderId));
    // Twice before an update: one device. Connected and gone in one frame: announced, then withdrawn.
    EXPECT_EQ(kXRSuccess, table.ReportDeviceConnected(handle, 5));
    EXPECT_EQ(kXRSuccess, table.ReportDeviceConnected(handle, 5));
    EXPECT_EQ(kXRSuccess, table.ReportDeviceConnected(handle, 6));
    EXPECT_EQ(kXRSuccess, table.ReportDeviceDisconnected(handle, 6));
    // No device 7 was ever connected. The report still succeeds, and the update drops it without a
    // description or a listener call.
    EXPECT_EQ(kXRSuccess, table.ReportDeviceDisconnected(handle, 7));
    EXPECT_TRUE(input->GetDevices().empty());
    // A frame-started update applies nothing.
    input->Update(kXRInputUpdateFrameStarted);
    EXPECT_TRUE(input->GetDevices().empty());
    input->Update(kXRInputUpdateFrame);
    // Device 5 is described once despite two reports, and device 6 is described although it leaves
    // in the same update, since listeners need its definition for both calls.
    EXPECT_EQ((std::vector<std::string>{"OnFrame", "Describe 5", "Describe 6"}), input.provider.calls);
    ASSERT_EQ(1u, input->GetDevices().size());
    EXPECT_EQ(input.Id(5), input->GetDevices()[0]->deviceId);
    const std::string five = LoggingListener::Id(*input->GetDevices()[0]);
    // Device 6 is no longer in the device list, so its logged text is rebuilt from its id in the
    // same hexadecimal form the listener uses.
    char six[32];
    std::snprintf(six, sizeof(six), "%llx", static_cast<unsigned long long>(input.Id(6)));
    EXPECT_EQ((std::vector<std::string>{"+" + five, "+" + std::string(six), "-" + std::string(six)}), listener.log);
    // The registry's list must agree with the subsystem's: only device 5 is left.
    EXPECT_EQ(std::vector<XRInputDeviceId>{input.Id(5)},
              std::vector<XRInputDeviceId>(XRInputSubsystemRegistry::Get().GetDeviceIds().begin(),
                                           XRInputSubsystemRegistry::Get().GetDeviceIds().end()));
}

// Four threads report 200 ids each, 800 in all. Round 0 connects them, round 1 reports devices
// that are already there and must add none, and round 2 connects and disconnects each, leaving 0.
TEST_F(XRInputSubsystemTest, ReportsFromOtherThreadsAllArriveAndNodesAreRecycled)
{
    TestInputSubsystem input;
    const XRInputInterface& table = GetXRInputInterface();
    XRSubsystemHandle handle = input->GetHandle();
    constexpr uint32_t kThreads = 4;
    constexpr uint32_t kPerThread = 200;
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::thread> threads;
        // The lambda takes t by value because the loop changes it while threads run. The rest is
        // taken by reference, which holds since all threads are joined before the round ends.
        for (uint32_t t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    for (uint32_t i = 0; i < kPerThread; ++i)
                    {
                        // Each thread has its own id range, thread 2 for example 400 to 599, so
                        // both reports for an id come from one thread and keep their order.
                        const uint32_t id = t * kPerThread + i;
                        table.ReportDeviceConnected(handle, id);
                        if (round == 2)
                            table.ReportDeviceDisconnected(handle, id);
                    }
                });
        // The main thread applies reports while the others are still queueing.
        for (int i = 0; i < 20; ++i)
            XRInputSubsystemRegistry::Get().Update(kXRInputUpdateFrame);
        // After the joins nothing more can be queued, so one further update applies whatever the
        // 20 concurrent ones missed and the count is exact.
        for (std::thread& thread : threads)
            thread.join();
        XRInputSubsystemRegistry::Get().Update(kXRInputUpdateFrame);
        EXPECT_EQ(round == 2 ? 0u : kThreads * kPerThread, input->GetDevices().size()) << round;
    }
}

TEST_F(XRInputSubsystemTest, SlotsTellSubsystemsApartAndAreReused)
{
    auto first = std::make_unique<TestInputSubsystem>();
    TestInputSubsystem second;
    for (TestInputSubsystem* input : {first.get(), &second})
    {
        // Both subsystems get provider id 1 on purpose, so only the slot index in the high half of
        // the device id tells the two devices apart.
        input->provider.describe[1] = Device("pad", kXRInputDeviceRoleGamepad, {});
        (*input)->ReportDeviceConnected(1);
        (*input)->Update(kXRInputUpdateFrame);
    }
    const int32_t firstIndex = (*first)->GetSubsystemIndex();
    ASSERT_NE(firstIndex, second->GetSubsystemIndex());
    const XRInputDeviceId secondId = second.Id(1);
    // Found by the low half alone, owned by the high half.
    EXPECT_NE(nullptr, (*first)->FindDevice(secondId));
    // Lookups that start from a full device id need GetOwnedDevice: FindDevice would hand back the
    // first subsystem's own pad for the second one's id.
    EXPECT_EQ(nullptr, (*first)->GetOwnedDevice(secondId));
    EXPECT_EQ(second->GetDevices()[0], second->GetOwnedDevice(secondId));
    EXPECT_EQ(second->GetDevices()[0], XRInputSubsystemRegistry::Get().GetDevice(secondId));
    dynamic_array<XRInputDeviceId>* ids = second->GetDeviceIds();
    EXPECT_EQ(1u, ids->size());
    EXPECT_EQ(secondId, (*ids)[0]);
    // The caller owns the list GetDeviceIds returns and must free it.
    ZORVA_DELETE(ids, kMemVR);

    XRInputSubsystem* shutDown = first->subsystem;
    shutDown->Shutdown();
    EXPECT_EQ(-1, shutDown->GetSubsystemIndex());
    EXPECT_TRUE(shutDown->GetDevices().empty());
    // The id is built from the saved index, because first->Id would now use the index -1. The old
    // id must not resolve while the slot is empty.
    EXPECT_EQ(nullptr, XRInputSubsystemRegistry::Get().GetDevice(MakeDeviceId(uint32_t(firstIndex), 1)));
    TestInputSubsystem third;
    // The freed slot is handed out again, so a device id kept past its subsystem's shutdown can
    // later name a device of another subsystem.
    EXPECT_EQ(firstIndex, third->GetSubsystemIndex());
    // The fixture's destructor calls Shutdown a second time here, on a subsystem that has already
    // given up its slot.
    first.reset();
}

TEST_F(XRInputSubsystemTest, AnIncompleteProviderLeavesTheDefaults)
{
    TestInputSubsystem input;
    input.provider.describe[2] = Device("named", kXRInputDeviceRoleTracker, {{"f", kXRInputFeatureTypeBinary, ""}});
    // Record returns a copy, so clearing a callback here leaves the fixture's provider as it was.
    XRInputProvider incomplete = input.provider.Record();
    incomplete.OnDeviceCommand = nullptr;
    // The refusal also takes away the complete provider the fixture registered. That is why not
    // even OnFrame is logged below, and the device keeps an empty name, role -1 and no features
    // despite its description.
    EXPECT_EQ(kXRInvalidArguments, input->RegisterInputProvider(&incomplete));
    input->ReportDeviceConnected(2);
    input->Update(kXRInputUpdateFrame);
    ASSERT_EQ(1u, input->GetDevices().size());
    const ZorvaXRInputDeviceDefinition& device = *input->GetDevices()[0];
    EXPECT_TRUE(device.deviceName.empty());
    EXPECT_EQ(-1, device.deviceRole);
    EXPECT_TRUE(device.inputFeatures.empty());
    EXPECT_FALSE(input->SendDeviceCommand(0x54455354u, device.deviceId, nullptr, 0));
    EXPECT_TRUE(input.provider.calls.empty());

    // OnFrame may be left out.
    XRInputProvider withoutFrame = input.provider.Record();
    withoutFrame.OnFrame = nullptr;
    EXPECT_EQ(kXRSuccess, input->RegisterInputProvider(&withoutFrame));
    input->Update(kXRInputUpdateFrame);
    // The device connected without a provider can be reached once one is registered. The result
    // follows the provider's answer: it accepts this command and fails command 1.
    EXPECT_TRUE(input->SendDeviceCommand(0x54455354u, device.deviceId, nullptr, 0));
    EXPECT_FALSE(input->SendDeviceCommand(1, device.deviceId, nullptr, 0));
}

TEST_F(XRInputSubsystemTest, TheLegacyTableRelaysToTheOlderProvider)
{
    TestInputSubsystem input;
    const XRInputLegacyInterface& legacy = GetXRInputLegacyInterface();
    const XRInputInterface& current = GetXRInputInterface();
    // Calls that didn't change between the tables are the very same functions, so only provider
    // registration needs adapting.
    EXPECT_EQ(current.ReportDeviceConnected, legacy.ReportDeviceConnected);
    EXPECT_EQ(current.WriteRotation, legacy.WriteRotation);
    const XRInputProvider record = input.provider.Record();
    // The older record carries the same user data and callbacks as the current one, so its calls
    // land in the fixture's own log.
    XRInputLegacyProvider older = {record.userData, record.OnFrame, record.DescribeDevice, record.WriteDeviceState,
                                   record.OnDeviceCommand};
    input.provider.describe[3] = Device("old", kXRInputDeviceRoleOther, {{"v", kXRInputFeatureTypeAxis1D, ""}});
    input.provider.write[3] = [](XRInputDeviceState& state) { XRInputWriteAxis1D(&state, 0, 0.75f); };
    EXPECT_EQ(kXRSuccess, legacy.RegisterInputProvider(input->GetHandle(), &older));
    // The subsystem holds exactly one block once the older provider is registered.
    const size_t owned = input->ownedBlocks.size();
    EXPECT_EQ(1u, owned);
    legacy.ReportDeviceConnected(input->GetHandle(), 3);
    input->Update(kXRInputUpdateFrame);
    EXPECT_EQ((std::vector<std::string>{"OnFrame", "Describe 3"}), input.provider.calls);
    float value = 0;
    // The value written by the older provider's callback is read back from feature 0, which shows
    // that state writes are relayed as well as descriptions.
    ASSERT_TRUE(ReadAxis1D(*input->GetDevices()[0], 0, value));
    EXPECT_EQ(0.75f, value);
    // An older record without a required callback is refused through the current registration.
    older.WriteDeviceState = nullptr;
    EXPECT_EQ(kXRInvalidArguments, legacy.RegisterInputProvider(input->GetHandle(), &older));
}

// Invoking the callback lists stands in for the engine's loop: xrUpdate must reach listeners as
// type 0 and frameStarted as type 1.
TEST_F(XRInputSubsystemTest, TheHubsListsDriveBothUpdateTypes)
{
    TestInputSubsystem input;
    LoggingListener listener;
    XRModuleCallbacks::Get().xrUpdate.Invoke();
    XRModuleCallbacks::Get().frameStarted.Invoke();
    EXPECT_EQ((std::vector<std::string>{"update 0", "update 1"}), listener.log);
    // Two updates but one OnFrame: the provider is not called for the frame-started one.
    EXPECT_EQ((std::vector<std::string>{"OnFrame"}), input.provider.calls);
    listener.log.clear();
    GetModuleCallbackRecord().exitPlayMode.Invoke();
    EXPECT_EQ((std::vector<std::string>{"reset"}), listener.log);
}

TEST_F(XRInputSubsystemTest, ADescriptorThatDisablesLegacyInputClearsTheFlagWhileStarted)
{
    XRInputSubsystemDescriptor prototype;
    // The second entry leaves the key out, which must read as false. The caller owns the returned
    // list and deletes it below.
    XRJsonObject* list =
        prototype.ReadManifestList("{\"inputs\": [{\"id\": \"a\", \"disablesLegacyInput\": true}, {\"id\": \"b\"}]}");
    ASSERT_EQ(2u, list->GetDescriptorCount());
    EXPECT_TRUE(static_cast<XRInputSubsystemDescriptor*>(list->GetDescriptor(0))->disablesLegacyInput);
    EXPECT_FALSE(static_cast<XRInputSubsystemDescriptor*>(list->GetDescriptor(1))->disablesLegacyInput);
    EXPECT_STREQ("inputs", list->GetKey());
    ZORVA_DELETE(list, kMemVR);

    XRInputSubsystemRegistry& registry = XRInputSubsystemRegistry::Get();
    // With false the flag stays true throughout. With true it drops on Start and is back after
    // Stop, so the next subsystem finds it set.
    for (bool disables : {false, true})
    {
        TestInputSubsystem input;
        input.descriptor.disablesLegacyInput = disables;
        ASSERT_EQ(kXRSuccess, input->Start());
        EXPECT_EQ(!disables, registry.legacyInputEnabled);
        input->Stop();
        EXPECT_TRUE(registry.legacyInputEnabled);
    }
    // A start the provider refuses leaves the flag.
    TestInputSubsystem refused;
    refused.descriptor.disablesLegacyInput = true;
    // The recorder answers Start with a failure. The flag may change only once the provider has
    // accepted, since a failed start has no Stop to restore it.
    refused.recorder.startAnswer = kXRFailure;
    EXPECT_EQ(kXRFailure, refused->Start());
    EXPECT_TRUE(registry.legacyInputEnabled);
}
} // namespace
