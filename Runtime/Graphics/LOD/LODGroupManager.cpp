#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <algorithm>

float ComputeLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade)
{
    const int bits = __builtin_popcount(groupMask);
    if (bits == 1)
        return std::min(-groupFade, 0.0f);
    if ((groupMask & ~rendererMask) == 0 || bits > 2)
        return 0.0f;
    const float f = groupFade <= 0.5f ? std::clamp(groupFade, 0.001f, 0.499f) : std::clamp(groupFade, 0.501f, 0.999f);
    // In the coarser level of the pair the renderer fades out as the finer one fades in.
    return (groupMask & (rendererMask >> 1)) != 0 ? 1.0f - f : f;
}
