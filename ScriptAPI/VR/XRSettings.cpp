/*
 * Connects two script classes to the VR module in opposite directions. XRSettings asks the engine
 * through an internal call, while XRDevice is called by the engine and passes the device name on
 * to script handlers. Those handlers live in one static field, shared by all code that adds,
 * removes or raises.
 */
#include "ScriptAPI/VR/XRSettings.h"

#include "Modules/VR/VRDeviceRegistry.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::XR
{
namespace
{
Tarvik::InternalCall<XRSettings_get_enabled_Function> s_GetEnabled("ZorvaEngine.XR.XRSettings::get_enabled");
} // namespace

bool XRSettings::get_enabled()
{
    return s_GetEnabled();
}

// Null means that no handler is registered, which InvokeDeviceLoaded treats as nothing to do.
XRDevice::DeviceLoadedHandler* XRDevice::DeviceLoadedEvent = nullptr;

void XRDevice::add_deviceLoaded(DeviceLoadedHandler* handler)
{
    Tarvik::AddHandler(DeviceLoadedEvent, handler);
}

void XRDevice::remove_deviceLoaded(DeviceLoadedHandler* handler)
{
    Tarvik::RemoveHandler(DeviceLoadedEvent, handler);
}

void XRDevice::InvokeDeviceLoaded(Tarvik::String* deviceName)
{
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a handler changes the event.
    if (DeviceLoadedHandler* handler = DeviceLoadedEvent)
        handler->Invoke(deviceName);
}
} // namespace ZorvaEngine::XR

TARVIK_REGISTER(ZorvaEngine::XR::XRSettings, ZorvaEngine::XR::kVRModuleImage, "ZorvaEngine.XR", "XRSettings")
{
    r.Method("get_enabled", &ZorvaEngine::XR::XRSettings::get_enabled);
}

TARVIK_REGISTER(ZorvaEngine::XR::XRDevice, ZorvaEngine::XR::kVRModuleImage, "ZorvaEngine.XR", "XRDevice")
{
    using ZorvaEngine::XR::XRDevice;
    r.StaticField("DeviceLoadedEvent", &XRDevice::DeviceLoadedEvent)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("add_deviceLoaded", &XRDevice::add_deviceLoaded);
    r.Method("remove_deviceLoaded", &XRDevice::remove_deviceLoaded);
    r.Method("InvokeDeviceLoaded", &XRDevice::InvokeDeviceLoaded);
}
