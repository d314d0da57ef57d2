#pragma once
// Fixtures of the XR input tests: an input subsystem made from a descriptor of the test's own (no manifest),
// served by a provider whose devices the test describes and writes by provider id, and a listener that logs
// what the registry tells it.

#include "Modules/XR/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRInputSubsystemRegistry.h"
#include "ScriptAPI/XR/InputTracking.h"
#include "Tests/Support/EngineTestHarness.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace xrinputtest
{
typedef std::function<void(IZorvaXRInputDeviceDefinition&)> Describe;
typedef std::function<void(XRInputDeviceState&)> WriteState;

// Describes and writes devices by provider id; logs "OnFrame" and "Describe <id>".
struct TestInputProvider
{
    std::map<uint32_t, Describe> describe;
    std::map<uint32_t, WriteState> write;
    std::vector<std::string> calls;
    std::vector<uint32_t> commands;

    XRInputProvider Record() { return {this, &OnFrame, &DescribeDevice, &WriteDeviceState, &OnDeviceCommand}; }
    static TestInputProvider& From(void* data) { return *static_cast<TestInputProvider*>(data); }
    static void OnFrame(XRSubsystemHandle, void* data) { From(data).calls.push_back("OnFrame"); }
    static int32_t DescribeDevice(XRSubsystemHandle, void* data, uint32_t id, IZorvaXRInputDeviceDefinition* definition)
    {
        TestInputProvider& self = From(data);
        self.calls.push_back("Describe " + std::to_string(id));
        auto found = self.describe.find(id);
        if (found != self.describe.end())
            found->second(*definition);
        return kXRSuccess;
    }
    static int32_t WriteDeviceState(XRSubsystemHandle, void* data, uint64_t id, int32_t, XRInputDeviceState* state)
    {
        TestInputProvider& self = From(data);
        auto found = self.write.find(uint32_t(id));
        if (found != self.write.end())
            found->second(*state);
        return kXRSuccess;
    }
    static int32_t OnDeviceCommand(XRSubsystemHandle, void* data, uint32_t command, uint64_t, void*, uint32_t)
    {
        From(data).commands.push_back(command);
        return command == 0x54455354u ? kXRSuccess : kXRFailure; // "TEST"
    }
};

// Logs "+<id>" and "-<id>" (hexadecimal device ids) and "update <type>".
class LoggingListener : public IXRInputSubsystemListener
{
public:
    LoggingListener() { JoinRegistry(); }
    void Reset() override { log.push_back("reset"); }
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition) override
    {
        log.push_back("+" + Id(definition));
    }
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition) override
    {
        log.push_back("-" + Id(definition));
    }
    void OnUpdate(int32_t type) override { log.push_back("update " + std::to_string(type)); }
    static std::string Id(const ZorvaXRInputDeviceDefinition& definition)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(definition.deviceId));
        return text;
    }
    std::vector<std::string> log;
};

// One input subsystem, initialised and served by `provider`; shut down and destroyed with the fixture.
struct TestInputSubsystem
{
    TestInputSubsystem()
    {
        lifecycle = recorder.Record();
        descriptor.lifecycleProvider.provider = lifecycle;
        subsystem = static_cast<XRInputSubsystem*>(descriptor.CreateSubsystemObject());
        subsystem->descriptor = &descriptor;
        EXPECT_EQ(kXRSuccess, subsystem->Initialize());
        const XRInputProvider record = provider.Record();
        EXPECT_EQ(kXRSuccess, subsystem->RegisterInputProvider(&record));
    }
    ~TestInputSubsystem()
    {
        subsystem->Shutdown();
        ZORVA_DELETE(subsystem, kMemVR);
    }
    XRInputSubsystem* operator->() { return subsystem; }
    XRInputDeviceId Id(uint32_t providerId) const
    {
        return MakeDeviceId(uint32_t(subsystem->GetSubsystemIndex()), providerId);
    }

    xrtest::RecordingProvider recorder;
    XRLifecycleProvider lifecycle;
    XRInputSubsystemDescriptor descriptor;
    TestInputProvider provider;
    XRInputSubsystem* subsystem = nullptr;
};

// Usages as (name, type, usage) rows; an empty usage adds the feature without one.
struct FeatureRow
{
    const char* name;
    int32_t type;
    const char* usage;
};
inline Describe Device(const char* name, int32_t role, std::vector<FeatureRow> features, const char* serial = "")
{
    return [=](IZorvaXRInputDeviceDefinition& definition)
    {
        definition.SetName(name);
        definition.SetRole(role);
        definition.SetSerialNumber(serial);
        for (const FeatureRow& row : features)
        {
            if (row.usage[0] != 0)
                definition.AddFeatureWithUsage(row.name, row.type, row.usage);
            else
                definition.AddFeature(row.name, row.type);
        }
    };
}
// The script side's tracking events as "<type> <node> <id> <tracked>", while a TrackingEventListener hears them.
inline std::vector<std::string>& TrackingEvents()
{
    static std::vector<std::string> events;
    return events;
}
inline void RecordTrackingEvent(int32_t type, const ZorvaEngine::XR::XRNodeState& state)
{
    TrackingEvents().push_back(std::to_string(type) + " " + std::to_string(int32_t(state.get_nodeType())) + " " +
                               std::to_string(uint64_t(state.get_uniqueID())) + " " +
                               (state.get_tracked() ? "true" : "false"));
}
// Handlers on InputTracking's four events for the listener's lifetime.
class TrackingEventListener
{
public:
    TrackingEventListener()
    {
        using ZorvaEngine::XR::InputTracking;
        InputTracking::add_nodeAdded(Handler(InputTracking::NodeAdded));
        InputTracking::add_nodeRemoved(Handler(InputTracking::NodeRemoved));
        InputTracking::add_trackingAcquired(Handler(InputTracking::TrackingAcquired));
        InputTracking::add_trackingLost(Handler(InputTracking::TrackingLost));
    }
    ~TrackingEventListener()
    {
        using ZorvaEngine::XR::InputTracking;
        InputTracking::nodeAdded = InputTracking::nodeRemoved = nullptr;
        InputTracking::trackingAcquired = InputTracking::trackingLost = nullptr;
    }

private:
    static ZorvaEngine::XR::InputTracking::NodeStateHandler* Handler(int32_t type)
    {
        using Handler = ZorvaEngine::XR::InputTracking::NodeStateHandler;
        return Handler::FromLambda<Handler>([type](ZorvaEngine::XR::XRNodeState state)
                                            { RecordTrackingEvent(type, state); });
    }
};
} // namespace xrinputtest
