#include "Runtime/GfxDevice/GfxDeviceSetup.h"

GfxDeviceRenderer GetGfxDeviceRenderer()
{
    // No device can be created yet.
    return kGfxRendererNull;
}
