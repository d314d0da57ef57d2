#pragma once
// The device that the main thread talks to. In the direct modes (0 and 5) it is the real device itself; in
// modes 1 to 4 a recording client stands in front of the real device, which no build has yet, so creation in
// those modes fails.

#include <cstdint>

class GfxDevice;

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags);
