#pragma once
// A shadowed light's map for a forward-rendered camera: the casters' shadow-caster passes drawn into a pooled
// depth texture from the light, one atlas tile per cascade, then bound for the base pass
// (`_ShadowMapTexture`, `zorva_WorldToShadow0..3`, the split distances, `_LightShadowData`, "SHADOWS_DEPTH").

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class GfxDevice;
class RenderTexture;
class ShaderPassContext;
class ShadowMapJobHeader;
struct RenderLoopContext;
struct SharedLightData;
struct VisibleLight;

struct ForwardShadowMap
{
    ShadowMapJobHeader* header = nullptr;
    RenderTexture* texture = nullptr;
    int32_t lightType = 0;
    int32_t shadowType = 0;
    float strength = 1.0f;
    int32_t cascadeCount = 1;
    // World to the map's texture space per cascade, in the device's form.
    Matrix4x4f worldToShadow[4];
    // The view distances each cascade covers; 0 to 0 for the unused ones.
    float splitsNear[4] = {};
    float splitsFar[4] = {};
};

// The maps of one forward loop's lights: the main directional light's for the base pass, the spot lights' by
// shadow slot for their additive passes (no texture where a slot has none).
struct ForwardShadowMaps
{
    ForwardShadowMap main;
    dynamic_array<ForwardShadowMap> local{kMemTempAlloc};
};

// The first visible directional light whose casters were culled, when the quality settings allow shadows.
const VisibleLight* FindShadowedDirectionalLight(const CullResults& results);
// Right after culling: the preparation of the main light's and the spot lights' maps (in jobs).
void PrepareForwardShadowMaps(CullResults& results, ForwardShadowMaps& maps);
// Draws every prepared map.
void RenderForwardShadowMaps(RenderLoopContext& context, ForwardShadowMaps& maps);
void ReleaseForwardShadowMaps(ForwardShadowMaps& maps);
// Draws the prepared map; false (nothing drawn, no texture) without casters, device or pool. The active target
// is restored to the camera's.
bool RenderShadowMap(RenderLoopContext& context, ShadowMapJobHeader& header, ForwardShadowMap& map);
// Binds the map into the (private) pass context a pass draws with; without a texture, turns shadows off.
void BindForwardShadowMap(const ForwardShadowMap& map, ShaderPassContext& context, GfxDevice& device);
// Returns the texture to the pool once the draws that read it are issued, and drops the header.
void ReleaseForwardShadowMap(ForwardShadowMap& map);
