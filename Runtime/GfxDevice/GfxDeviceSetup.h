#pragma once
// The process-wide graphics device as the rest of the engine reaches it.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The renderer of the main graphics device; kGfxRendererNull while no device exists.
GfxDeviceRenderer GetGfxDeviceRenderer();
