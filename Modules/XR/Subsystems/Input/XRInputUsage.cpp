#include "Modules/XR/Subsystems/Input/XRInputUsage.h"

#include <cstring>
#include <xxhash.h>

namespace
{
// Shared with the trackable ids' keys.
constexpr uint32_t kXRInputUsageSeed = 0x8F37154Bu;
} // namespace

uint32_t XRInputUsageHash(const char* name)
{
    return XXH32(name, std::strlen(name), kXRInputUsageSeed);
}
