/*
 * Picks the lights for real-time GI and turns a light's data into the hash that tells whether it
 * changed. The gather pass walks the light manager's list and appends the lights that pass its
 * tests without clearing what the caller's array already holds. The hash is a chain in which every
 * step folds one value into the running result, so both the set of values and their order make the
 * key.
 */
#include "Runtime/GI/RealtimeGILights.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/GI/QuantizedHash.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <cstdint>

Hash128 ComputeLightPropertyHash(const SharedLightData& light)
{
    Hash128 hash;
    SpookyHash128Value(light.type, hash);
    Matrix4x4f placement = light.worldToLocal;
    if (light.type == kLightDirectional)
    {
        // The position sits in elements 12 to 14 of the world-to-local matrix, so it is reset on a
        // copy before hashing, leaving the caller's light untouched.
        placement.m_Data[12] = 0.0f;
        placement.m_Data[13] = 0.0f;
        placement.m_Data[14] = 0.0f;
        placement.m_Data[15] = 1.0f;
    }
    SpookyHash128Value(HashMatrixQuantized(placement.m_Data), hash);
    const bool area = light.type == kLightRectangle || light.type == kLightDisc;
    // Rectangle and disc lights hash areaRange in place of range, so a change to range alone
    // leaves their hash as it was.
    SpookyHash128Value(area ? light.areaRange : light.range, hash);
    SpookyHash128Value(light.spotAngle, hash);
    SpookyHash128Value(light.finalColor, hash);
    SpookyHash128Value(light.bounceIntensity, hash);
    SpookyHash128Value(light.shadows.m_Type, hash);
    SpookyHash128Value(light.colorTemperature, hash);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without graphics settings both switches count as off.
    const uint8_t linearIntensity = settings != nullptr && settings->GetLightsUseLinearIntensity() ? 1 : 0;
    const uint8_t colorTemperature = settings != nullptr && settings->GetLightsUseColorTemperature() ? 1 : 0;
    SpookyHash128Value(linearIntensity, hash);
    SpookyHash128Value(colorTemperature, hash);
    // Three zero steps close every key; leaving them out would change every key.
    const uint32_t zero4 = 0;
    const uint64_t zero8 = 0;
    SpookyHash128Value(zero4, hash);
    SpookyHash128Value(zero4, hash);
    SpookyHash128Value(zero8, hash);
    return hash;
}

size_t GatherRealtimeGILights(dynamic_array<Light*>& out)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    size_t added = 0;
    // A light joins the manager's list from its awake, after its data was read: no listed light is still
    // loading.
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = LightManager::GetNextLight(*light))
    {
        const GameObject* gameObject = light->GetGameObjectPtr();
        if (!light->GetEnabled() || gameObject == nullptr || !gameObject->IsActive())
            continue;
        const SharedLightData& data = light->GetLightData();
        // Written as a negated comparison so that a NaN intensity is skipped too.
        if (!(data.intensity > 0.0f))
            continue;
        if (uint32_t(GetLightmapBakeMode(data)) != uint32_t(kLightmapRealtime))
            continue;
        out.push_back(light);
        ++added;
    }
    return added;
}
