#pragma once
// How large a light's shadow map is, the shadow keywords of a pass context and the shadow-fade values the
// lit shaders read. Plain functions of their inputs and the device's capabilities, so they can be checked
// without a device.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct GraphicsCaps;
struct ShadowCullData;
class ShaderKeywordSet;

// Built-in keyword indices of the shadow variants.
enum ShadowKeyword
{
    kShadowKeywordDepth = 5,
    kShadowKeywordScreen = 6,
    kShadowKeywordCube = 7,
    kShadowKeywordSoft = 8,
    kShadowKeywordSplitSpheres = 9,
    kShadowKeywordSingleCascade = 10,
};

// The resolution shift of a light: 3 minus its level (0 to 3), the quality's level where the light's is below 0.
// Levels outside 0 to 3 in stored data take the nearest one, so the shift never turns negative or past 3.
int32_t GetShadowResolutionShift(int32_t lightResolution, int32_t qualityResolution);
// The largest map the light type gets at the resolution shift (3 minus the level), within the device's limit.
int32_t GetShadowMapMaxSize(const GraphicsCaps& caps, int32_t lightType, int32_t customResolution,
                            int32_t resolutionShift);
// The map's side in pixels. projectedSize is the light's screen rectangle as fractions of the viewport.
int32_t CalculateShadowMapSize(const GraphicsCaps& caps, float viewportWidth, float viewportHeight, int32_t lightType,
                               const Vector2f& projectedSize, int32_t resolutionShift, int32_t customResolution);

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection,
                       bool screenSpace, bool softAllowed);
void ClearShadowKeywords(ShaderKeywordSet& keywords);

// Where a directional light's cascades split along the view: distances[0] is the near plane,
// distances[cascadeCount] the shadow distance, the slots above the count are each 1.01 times the one below
// (fractions alike). Two cascades split at split2, four at split4 (x, y, z).
void CalculateCascadeSplits(int32_t cascadeCount, float nearPlane, float shadowDistance, float split2,
                            const Vector3f& split4, float distances[5], float fractions[5]);
// How far along the view a stable-fit cascade sphere's centre sits, as a fraction of the shadow distance.
float GetCascadeSphereFactor(float fieldOfView, bool orthographic);

// Soft shadows collected in screen space: both build flags, soft shadows in the quality level and a shadow
// distance.
bool UsesSoftScreenSpaceShadows(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance);

// How many cascades a light's map is split into: the quality level's count for a directional light seen by a
// perspective camera with cascaded maps on, else one.
int32_t GetShadowCascadeCount(int32_t lightType, bool orthographic, bool useCascadedShadowMaps,
                              int32_t qualityCascades);
// The format a light's map is drawn in, or 0 when the device can render none (the light gets no map). A point
// light's cube holds depth when the device renders depth cube maps, else its distance in a float colour format.
int32_t ChooseShadowMapFormat(const GraphicsCaps& caps, int32_t lightType);

// The fade of shadows toward the shadow distance: a sphere in stable fit (type 1), the view depth otherwise
// (type 0, centre zero). Returns `zorva_ShadowFadeCenterAndType`.
Vector4f GetShadowFadeCenterAndType(const ShadowCullData& cullData, float& fadeDistance, float& fadeEnd);

// The `_LightShadowData` vector: x 1 - strength, then the fade from fadeEnd - 0.2 fadeDistance to fadeEnd.
Vector4f ComputeLightShadowData(float cameraFarClip, float strength, float fadeDistance, float fadeEnd);
