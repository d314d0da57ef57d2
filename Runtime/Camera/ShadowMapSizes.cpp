/*
 * Works out a light's shadow map size, format, cascade splits, keywords and fade values from its
 * type, its screen coverage and the quality settings. For the size, the shift from
 * GetShadowResolutionShift scales down a power-of-two estimate, which GetShadowMapMaxSize then
 * caps. For the fade, GetShadowFadeCenterAndType yields the distance and end that
 * ComputeLightShadowData takes to build a linear ramp. No state is kept between calls: results go
 * to the return value, the output arguments or the keyword set passed in.
 */
#include "Runtime/Camera/ShadowMapSizes.h"

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <algorithm>
#include <limits>

namespace
{
// Rounds up: 1000 gives 1024, and 0 or a negative value gives 1.
int32_t NextPowerOfTwoSize(int32_t x)
{
    int32_t size = 1;
    // The second bound stops at 2^30, since one more doubling would overflow int32_t.
    while (size < x && size < (1 << 30))
        size <<= 1;
    return size;
}
} // namespace

int32_t GetShadowMapMaxSize(const GraphicsCaps& caps, int32_t lightType, int32_t customResolution,
                            int32_t resolutionShift)
{
    const int32_t deviceLimit = lightType == kLightPoint ? caps.maxCubeMapSize : caps.maxRenderTextureSize;
    const int32_t limit = std::min(deviceLimit, 16384);
    // A custom resolution skips the per-type table below, so only the device and 16384 bound it.
    if (customResolution > 0)
        return limit;
    // Devices with little video memory get half the maps.
    const bool large = caps.videoMemoryMB >= 480.0f;
    int32_t size;
    switch (lightType)
    {
    case kLightDirectional:
        size = large ? (resolutionShift > 0 ? 2048 : 4096) : (resolutionShift > 0 ? 1024 : 2048);
        break;
    case kLightSpot:
        size = large ? 2048 : 1024;
        break;
    case kLightPoint:
        size = large ? 1024 : 512;
        break;
    default:
        return 16384;
    }
    return std::min(size, limit);
}

int32_t GetShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution)
{
    // With a light at -1 and a quality level of 2, the level is 2 and the shift 1, which halves
    // the map.
    const int32_t level = lightResolution >= 0 ? lightResolution : qualityResolution;
    return 3 - std::clamp(level, 0, 3);
}

// Example: a directional light on a 1920x1080 viewport at shift 1 gives 1920 * 3.8 = 7296, rounded
// up to 8192 and shifted to 4096. The cap for that shift then brings it to 2048 on a device with
// enough video memory. A custom resolution ignores both the viewport and the shift.
int32_t CalculateShadowMapSize(const GraphicsCaps& caps, float viewportWidth, float viewportHeight, int32_t lightType,
                               const Vector2f& projectedSize, int32_t resolutionShift, int32_t customResolution)
{
    int32_t size;
    if (customResolution > 0)
        size = NextPowerOfTwoSize(customResolution);
    else if (lightType == kLightDirectional)
        size = NextPowerOfTwoSize(int32_t(float(int32_t(std::max(viewportWidth, viewportHeight))) * 3.8f)) >>
               resolutionShift;
    else if (lightType == kLightSpot || lightType == kLightPoint)
    {
        // A spot light covering 0.25 by 0.4 of a 1920x1080 viewport spans 480 by 432 pixels; the
        // larger, doubled to 960, rounds up to 1024. A point light would get 512.
        const float factor = lightType == kLightSpot ? 2.0f : 1.0f;
        size = NextPowerOfTwoSize(
                   int32_t(factor * std::max(projectedSize.x * viewportWidth, projectedSize.y * viewportHeight))) >>
               resolutionShift;
    }
    else
        size = 128;
    // The lower bound wins over the device's limit: a map below it is useless.
    const int32_t minimum = lightType == kLightDirectional ? 32 : 16;
    // Shifting a tiny size can reach 0 (4 >> 3), which this raises to the minimum.
    if (size < minimum && (lightType == kLightDirectional || lightType == kLightSpot || lightType == kLightPoint))
        return minimum;
    return std::min(size, GetShadowMapMaxSize(caps, lightType, customResolution, resolutionShift));
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection,
                       bool screenSpace, bool softAllowed)
{
    auto set = [&](int index, bool on)
    {
        if (on)
            keywords.Enable(index);
        else
            keywords.Disable(index);
    };
    set(kShadowKeywordSoft, shadowType == 2 && softAllowed);
    set(kShadowKeywordSplitSpheres, shadowProjection == 1 && shadowType != 0 && lightType == kLightDirectional);
    // Screen space wins over the cube choice. The loop also disables the two keywords not chosen,
    // so nothing set for an earlier light stays on beside the new one.
    const int chosen =
        screenSpace ? kShadowKeywordScreen : (lightType == kLightPoint ? kShadowKeywordCube : kShadowKeywordDepth);
    for (int index : {int(kShadowKeywordDepth), int(kShadowKeywordScreen), int(kShadowKeywordCube)})
        set(index, index == chosen);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the enum values being contiguous from depth to single cascade; a keyword added
    // outside that range would not be cleared.
    for (int index = kShadowKeywordDepth; index <= kShadowKeywordSingleCascade; ++index)
        keywords.Disable(index);
}

void CalculateCascadeSplits(int32_t cascadeCount, float nearPlane, float shadowDistance, float split2,
                            const Vector3f& split4, float distances[5], float fractions[5])
{
    // Any other count, 3 included, becomes 1, so the writes at cascadeCount stay inside the five
    // slots.
    if (cascadeCount != 2 && cascadeCount != 4)
        cascadeCount = 1;
    fractions[0] = 0.0f;
    fractions[cascadeCount] = 1.0f;
    if (cascadeCount == 2)
        fractions[1] = split2;
    else if (cascadeCount == 4)
    {
        fractions[1] = split4.x;
        fractions[2] = split4.y;
        fractions[3] = split4.z;
    }
    distances[0] = nearPlane;
    distances[cascadeCount] = shadowDistance;
    // Two cascades with near plane 1, shadow distance 101 and split2 0.25 give distances 1, 26,
    // 101, then 102.01 and 103.03 from the loop below.
    for (int i = 1; i < cascadeCount; ++i)
        distances[i] = nearPlane + (shadowDistance - nearPlane) * fractions[i];
    for (int i = cascadeCount + 1; i < 5; ++i)
    {
        distances[i] = distances[i - 1] * 1.01f;
        fractions[i] = fractions[i - 1] * 1.01f;
    }
}

float GetCascadeSphereFactor(float fieldOfView, bool orthographic)
{
    if (orthographic)
        return 0.4f;
    // A 60 degree view gives 0.4 * (1 - 60/180), about 0.267; the wider the view, the nearer the
    // centre, reaching 0 at 180 degrees.
    const float open = 1.0f - fieldOfView / 180.0f;
    return open < 0.0f ? 0.0f : 0.4f * std::min(open, 1.0f);
}

Vector4f ComputeLightShadowData(float cameraFarClip, float strength, float fadeDistance, float fadeEnd)
{
    // Without a fade range the ramp is the constant 1, with slope 0 and offset 1. Returning here
    // also avoids the divisions below, which need a non-zero fadeDistance.
    if (fadeEnd <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    const float start = fadeEnd - 0.2f * fadeDistance;
    // z and w form the ramp d * z + w. With fadeEnd and fadeDistance both 100, start is 80, z is
    // 0.05 and w is -4, so it is 0 at 80 and 1 at 100.
    const float z = 1.0f / (fadeEnd - start);
    return Vector4f(1.0f - strength, cameraFarClip / fadeDistance, z, -start * z);
}

bool UsesSoftScreenSpaceShadows(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance)
{
    return hasShadows && hasSoftShadows && qualityShadows > 1 && shadowDistance > 0.0f;
}

int32_t GetShadowCascadeCount(int32_t lightType, bool orthographic, bool useCascadedShadowMaps, int32_t qualityCascades)
{
    if (lightType != kLightDirectional || orthographic || !useCascadedShadowMaps)
        return 1;
    // Yields only 1, 2 or 4, the counts CalculateCascadeSplits handles as they are.
    return qualityCascades == 2 || qualityCascades == 4 ? qualityCascades : 1;
}

int32_t ChooseShadowMapFormat(const GraphicsCaps& caps, int32_t lightType)
{
    if (lightType != kLightPoint)
        return caps.hasNativeShadowMap ? kFormatShadowAuto : kFormatDepthAuto;
    if (caps.hasRenderToDepthCubemap)
        return kFormatShadowAuto;
    // The order is the preference: the first format the device can render to wins, and the 16-bit
    // one comes last.
    for (int32_t format : {int32_t(kFormatR32_SFloat), int32_t(kFormatRG32_SFloat), int32_t(kFormatR16_SFloat)})
        if (caps.IsFormatSupported(uint32_t(format), kUsageRender, kFormatSupportExact))
            return format;
    return 0;
}

Vector4f GetShadowFadeCenterAndType(const ShadowCullData& cullData, float& fadeDistance, float& fadeEnd)
{
    fadeDistance = cullData.shadowDistance;
    if (cullData.useFadeSphere)
    {
        fadeEnd = cullData.fadeSphereRadius;
        const Vector3f& c = cullData.fadeSphereCentre;
        return Vector4f(c.x, c.y, c.z, 1.0f);
    }
    // Without a sphere the fade ends at the shadow distance itself. With one, a radius of 120 and
    // a shadow distance of 100 make the fade run from 100 to 120.
    fadeEnd = cullData.shadowDistance;
    return Vector4f(0, 0, 0, 0);
}
