#pragma once
// A usage tag of a device feature ("Trigger", "DevicePosition"): its name and the name's XXH32 hash. Usages
// are equal when their hashes are; names are never compared, so lookups during updates cost one 32-bit
// compare per usage.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// XXH32 of the name's bytes (no terminator).
uint32_t XRInputUsageHash(const char* name);

struct XRInputUsage
{
    XRInputUsage() = default;
    explicit XRInputUsage(const char* usageName) : name(usageName, kMemVR), hash(XRInputUsageHash(usageName)) {}

    bool operator==(const XRInputUsage& other) const { return hash == other.hash; }

    core::string name{kMemVR};
    uint32_t hash = 0;
};
