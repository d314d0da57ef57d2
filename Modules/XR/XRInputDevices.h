#pragma once
// The listener through which the script side reaches the XR input devices ("XRInputDevices::Get()"); it
// hears every notification and keeps nothing of its own.

#include "Modules/XR/IXRInputSubsystemListener.h"

class XRInputDevices : public IXRInputSubsystemListener
{
public:
    static XRInputDevices& Get();

    XRInputDevices() { JoinRegistry(); }

    void Reset() override {}
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition&) override {}
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition&) override {}
    void OnUpdate(int32_t) override {}
};
