#pragma once
// The input kind: XRInputSubsystem, its descriptor ("disablesLegacyInput") and list object. An input plug-in
// registers a provider, reports its devices' connections and disconnections by its own 32-bit ids (from any
// thread: they only go onto a lock-free queue), and at every frame update the subsystem calls the provider's
// OnFrame, applies the queued reports in order (describing each new device and building its state), tells
// the input registry, and asks the provider to write every device's state. A frame-started update only
// refreshes the states.
//
// Everything but the two reports runs on the main thread.

#include "Modules/XR/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class AtomicQueue;
class JSONRead;

class XRInputSubsystem : public XRSubsystem, public IXRInputSubsystem
{
public:
    XRInputSubsystem();
    // Frees the queued reports and any definition left, without telling anyone.
    ~XRInputSubsystem() override;

    // The base steps; Initialize takes a registry slot, Start and Stop clear and restore the registry's legacy
    // input flag when the descriptor asks for it.
    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    // Every device disconnected (and announced) in order, the slot given back, then the base shutdown.
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // 0 with a provider whose three required callbacks exist; else the defaults again and 2.
    int32_t RegisterInputProvider(const XRInputProvider* provider);
    // Any thread: 2 for the invalid id, else the report is queued for the next frame update.
    int32_t ReportDeviceConnected(uint32_t providerId);
    int32_t ReportDeviceDisconnected(uint32_t providerId);
    int32_t GetVRDevicePointer(void** pointer) const;

    void Update(int32_t updateType) override;
    bool SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size) override;
    ZorvaXRInputDeviceDefinition* GetOwnedDevice(XRInputDeviceId id) override;
    dynamic_array<XRInputDeviceId>* GetDeviceIds() override;
    ZorvaXRInputDeviceDefinition* FindDevice(XRInputDeviceId id) override;

    int32_t GetSubsystemIndex() const { return subsystemIndex; }
    const dynamic_array<ZorvaXRInputDeviceDefinition*>& GetDevices() const { return devices; }
    XRSubsystemHandle GetHandle() { return static_cast<XRSubsystem*>(this); }

private:
    int32_t QueueReport(uint32_t providerId, uint32_t kind);
    void ConnectDevice(uint32_t providerId);
    void DisconnectDevice(uint32_t providerId);

    XRInputProvider provider;
    int32_t subsystemIndex = -1;
    dynamic_array<ZorvaXRInputDeviceDefinition*> devices{kMemVR};
    AtomicQueue* pendingConnections;
    AtomicQueue* freeNodes;
};

class XRInputSubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "inputs"; }

    void ReadManifestEntry(JSONRead& reader);

    bool disablesLegacyInput = false;
};

class XRInputJsonObject : public XRJsonObjectOf<XRInputSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

// The current table, as registered.
const XRInputInterface& GetXRInputInterface();
