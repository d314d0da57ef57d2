/*
 * Keeps the listener in runtime-static storage and hands out that one instance.
 */
#include "Modules/XR/XRInputDevices.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRInputDevices> s_InputDevices(kMemVR, 16, "VR", "XRInputDevices");
} // namespace

XRInputDevices& XRInputDevices::Get()
{
    return *s_InputDevices.Get();
}
