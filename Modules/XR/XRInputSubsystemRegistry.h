#pragma once
// The engine-wide hub between XR input sources and what consumes their devices. Sources take the first free
// slot (a slot index is the high half of its devices' ids; slots are reused, the array never shrinks);
// connected device ids are kept in connection order; connections, disconnections, frame updates and resets
// fan out to the listeners in registration order. Its hooks run Update(0) in the XR update of the player loop
// and Update(1) when the frame starts.
//
// Main thread only; no locks. Built before the listeners at start-up (or on first use).

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IXRInputSubsystem;
class IXRInputSubsystemListener;

class XRInputSubsystemRegistry
{
public:
    static XRInputSubsystemRegistry& Get();
    static XRInputSubsystemRegistry* GetIfExists();

    explicit XRInputSubsystemRegistry(MemLabelId label);
    ~XRInputSubsystemRegistry();
    XRInputSubsystemRegistry(const XRInputSubsystemRegistry&) = delete;
    XRInputSubsystemRegistry& operator=(const XRInputSubsystemRegistry&) = delete;

    // The source's slot; -1 for null.
    int32_t AddInputSubsystem(IXRInputSubsystem* source);
    void RemoveInputSubsystem(uint32_t index);

    // Nothing for an id already connected (or not connected, on disconnection); the listeners hear of a
    // disconnection before the id goes.
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition);
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition);

    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);

    // The source's device, asked with FindDevice at the slot the id names; null for a missing source.
    ZorvaXRInputDeviceDefinition* GetDevice(XRInputDeviceId id) const;
    bool SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size) const;
    // Every source's Update, then every listener's OnUpdate.
    void Update(int32_t updateType);
    void ResetListeners();

    const dynamic_array<XRInputDeviceId>& GetDeviceIds() const { return m_DeviceIds; }
    const dynamic_array<IXRInputSubsystem*>& GetSources() const { return m_Sources; }
    const dynamic_array<IXRInputSubsystemListener*>& GetListeners() const { return m_Listeners; }

    // Cleared while a started input subsystem's descriptor disables legacy input.
    bool legacyInputEnabled = true;
    // While cleared, sources withdraw their devices; set again, they announce them.
    bool devicesEnabled = true;

private:
    dynamic_array<IXRInputSubsystem*> m_Sources;
    dynamic_array<XRInputDeviceId> m_DeviceIds;
    dynamic_array<IXRInputSubsystemListener*> m_Listeners;
};
