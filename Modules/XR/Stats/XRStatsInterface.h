#pragma once
// The statistics table provider plug-ins fetch from the plug-in interface registry: a subsystem handle
// registers, defines named statistics (engine-wide indices; flags bit 0 clears the value every frame), then
// sets or increments float values by index. Plug-ins are built against this layout.

#include "Modules/XR/XRProviderTypes.h"

#include <cstdint>

constexpr uint64_t kXRStatsInterfaceIDHigh = 0xAB695A1C94114266ull;
constexpr uint64_t kXRStatsInterfaceIDLow = 0x0BDB5A1B3F7A54B8ull;

// RegisterStatDefinition's failure answer.
constexpr uint32_t kXRInvalidStatIndex = 0xFFFFFFFFu;

enum XRStatFlags : uint32_t
{
    kXRStatClearEveryFrame = 1,
};

struct XRStatsInterface
{
    // 0.
    int32_t (*RegisterStatsHandle)(XRSubsystemHandle handle);
    // The statistic's index (the same again for a name the handle defined before); kXRInvalidStatIndex for a
    // bad name or an unregistered handle.
    uint32_t (*RegisterStatDefinition)(XRSubsystemHandle handle, const char* name, uint32_t flags);
    // 0, or 2 for a bad index.
    int32_t (*SetStatValue)(uint32_t index, float value);
    int32_t (*IncrementStatValue)(uint32_t index, float amount);
    // 0, or 2 when the handle is not registered.
    int32_t (*UnregisterStatsHandle)(XRSubsystemHandle handle);
};
