#pragma once
// Whether render targets keep their depth in memoryless storage, from the player settings'
// "framebufferDepthMemorylessMode": 0 never, 1 always, 2 until a pixel grab needed the depth. Mode 2 keeps
// a flag that the device clears when it must read back a frame with memoryless depth; every scene unload
// sets it again.

#include <cstdint>

// The flag byte, 1 at start-up.
uint8_t* GetMemorylessDepthFlag();
bool IsMemorylessDepth(const uint8_t* flag);
bool IsMemorylessDepthMode1();
