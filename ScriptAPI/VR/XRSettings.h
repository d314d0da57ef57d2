#pragma once
// ZorvaEngine.XR.XRSettings and ZorvaEngine.XR.XRDevice: the VR module's script side. Scripts read whether a VR
// device runs and hear the name of each device the engine loads.

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::XR
{
constexpr const char* kVRModuleImage = "ZorvaEngine.VRModule.dll";

class XRSettings final : public Tarvik::Object
{
    TARVIK_CLASS(XRSettings, Tarvik::Object)

public:
    // False while the engine has no VR device.
    static bool get_enabled();
};

class XRDevice final : public Tarvik::Object
{
    TARVIK_CLASS(XRDevice, Tarvik::Object)

public:
    using DeviceLoadedHandler = Tarvik::Action<Tarvik::String*>;

    static void add_deviceLoaded(DeviceLoadedHandler* handler);
    static void remove_deviceLoaded(DeviceLoadedHandler* handler);

    // Engine entry point: the loaded device's name, to the handlers if there are any.
    static void InvokeDeviceLoaded(Tarvik::String* deviceName);

    static DeviceLoadedHandler* DeviceLoadedEvent;
};
} // namespace ZorvaEngine::XR
