#pragma once
// Lets XR subsystems answer single operations of the VR device interface: one overridable entry per operation
// from slot 2 to 127 (entry indices as VRDeviceShimEntryOfOperation gives them). While at least one entry
// differs from its default the shim's own device is the engine's IVRDevice, and every entry nobody overrides
// reaches the device installed before it. Changes are double-buffered: SetEntry and ResetEntry write a pending
// table that callers see only after the next Update (once a frame from the XR hub's renderThreadSync list, and
// whenever an overriding subsystem calls it). An Update that finds no override left puts the previous device back.
//
// Main thread only; no locks: callers on the main thread read the table of the last Update.

#include "Modules/XR/VRDeviceShim.h"

#include <cstdint>

struct VRDeviceShimTables
{
    VRDeviceShimTable tables[2];
    int32_t writeIndex = 1;
    VRDeviceShimTable* readTable = nullptr;
    VRDeviceShimTable* writeTable = nullptr;
};

class IVRDeviceShim
{
public:
    IVRDeviceShim() = default;
    virtual ~IVRDeviceShim();
    IVRDeviceShim(const IVRDeviceShim&) = delete;
    IVRDeviceShim& operator=(const IVRDeviceShim&) = delete;

    // Entry 0..125; others are refused with an error.
    void SetEntry(int32_t entry, const VRDeviceShimEntry& value);
    // Back to the default, only while active (an override still staged before the first Update stays).
    void ResetEntry(int32_t entry);
    void Update();
    bool IsActive() const { return m_Active; }

private:
    void Deactivate();

    VRDeviceShimTables* m_Tables = nullptr;
    VRDeviceShimTable** m_Pending = nullptr;
    // Before activation the overrides collected so far; after it the reference table of defaults.
    VRDeviceShimTable* m_Staging = nullptr;
    VRDeviceShim* m_Device = nullptr;
    bool m_Active = false;
};

// The engine-wide shim, created on first use.
IVRDeviceShim& GetIVRDeviceShim();
// The device the active shim wraps (possibly null); null while the shim is inactive.
IVRDevice* GetPreviousVRDevice();
// The real device under the shim: the previous device while the shim is installed, else the engine's IVRDevice.
IVRDevice* GetVRDeviceBelowShim();
// A device about to be destroyed that the shim may wrap: the shim's defaults then answer without it.
void ForgetPreviousVRDevice(const IVRDevice* device);
