#pragma once
// The lighting inputs of one draw that every built-in render loop prepares the same way: the object's baked
// and realtime lightmaps with their keywords, the shadow mask and the occlusion-mask selector of the light
// being applied, and the lightmap decode values. Writes only the caller's pass context and the built-in
// parameters of the current device; keeps no state, takes no locks, so render jobs call it freely.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class Material;
class ShaderPassContext;
struct LightmapSettingsSharedData;
struct SharedLightData;

// Bake type in the low 32 bits, mixed lighting mode in the high 32 bits.
typedef uint64_t LightmapBakeModeWord;
constexpr LightmapBakeModeWord MakeLightmapBakeMode(int32_t bakeType, int32_t mixedLightingMode)
{
    return uint64_t(uint32_t(bakeType)) | (uint64_t(uint32_t(mixedLightingMode)) << 32);
}
// A mixed light with mixed lighting mode 2: the shadow-mask case.
constexpr LightmapBakeModeWord kShadowMaskBakeMode = MakeLightmapBakeMode(1, 2);

// Baked and realtime lightmap index of a node: an index above 0xFFFD means none of that kind.
struct LightmapIndexPair
{
    uint16_t baked;
    uint16_t realtime;
};

// The light's effective bake type (realtime unless baked; area lights by the graphics settings' switch).
LightmapBakeModeWord GetLightmapBakeMode(const SharedLightData& light, bool realtimeAreaLights);
LightmapBakeModeWord GetLightmapBakeMode(const SharedLightData& light);

// The device is the one the draw goes to: a render job's, which is not the main thread's client device.
void SetLightOcclusionMaskState(bool mixing, const SharedLightData& light, ShaderPassContext& context,
                                GfxDevice& device);
void SetShadowMaskTexture(bool useMask, const LightmapSettingsSharedData& lightmaps, LightmapIndexPair pair,
                          ShaderPassContext& context, bool setKeyword, GfxDevice& device);
void SetObjectShadowMask(bool mixing, const SharedLightData& light, const LightmapSettingsSharedData& lightmaps,
                         LightmapIndexPair pair, ShaderPassContext& context, GfxDevice& device);
void SetObjectLightmaps(const LightmapSettingsSharedData& lightmaps, LightmapIndexPair pair,
                        ShaderPassContext& context, GfxDevice& device);
void SetLightmapDecodeValues(const float baked[4], const float realtime[4], ShaderPassContext& context);
// The current quality level's "softVegetation".
bool GetSoftVegetation();
// Whether pass `passIndex` of the material's shader (the error shader without one) may draw: not when it requires
// soft vegetation while the quality level has it off. A shader without a parsed form, or a pass index outside
// its active sub-shader, allows nothing.
bool PassAllowedBySoftVegetation(int32_t passIndex, const Material& material);
