#pragma once
// The graphics-device globals' callback array: rendering modules that keep device resources of their own
// rebuild them here when the device reloads its render textures (ReloadResources).

#include "Runtime/Core/Callbacks/CallbackArray.h"

CallbackArray<>& GetGfxDeviceReloadResourcesCallbacks();
