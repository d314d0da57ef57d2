#pragma once
// A source of XR input devices, as the input registry drives it: every XR input subsystem, and the VR device
// layer's own tracked nodes. Main thread only.

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include <cstdint>

class IXRInputSubsystem
{
public:
    virtual ~IXRInputSubsystem() = default;
    // Update type 0 (the frame update) or 1 (frame started).
    virtual void Update(int32_t updateType) = 0;
    // True only when the device's provider handled the command.
    virtual bool SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size) = 0;
    // The device when the id's high half names this source; null otherwise.
    virtual ZorvaXRInputDeviceDefinition* GetOwnedDevice(XRInputDeviceId id) = 0;
    // A new array (label "DynamicArray") of the connected devices' ids, in connection order.
    virtual dynamic_array<XRInputDeviceId>* GetDeviceIds() = 0;
    // The first device whose provider id (low half) matches; the high half is not looked at.
    virtual ZorvaXRInputDeviceDefinition* FindDevice(XRInputDeviceId id) = 0;
};
