#pragma once
// The main directional light's shadow map for a forward-rendered camera: one cascade fitted to the view, the
// opaque objects' shadow-caster passes drawn into a pooled depth texture from the light, then bound for the
// base pass (`_ShadowMapTexture`, `zorva_WorldToShadow0`, `_LightShadowData`, "SHADOWS_DEPTH").
//
// Casters are the camera's own opaque objects until per-light caster culling feeds the map.

#include "Runtime/Math/Matrix4x4.h"

class CullResults;
class RenderTexture;
class ShaderPassContext;
struct RenderLoopContext;
struct SharedLightData;

struct ForwardShadowMap
{
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow;
};

// The first visible directional light that casts shadows, when the quality settings allow shadows.
SharedLightData* FindShadowedDirectionalLight(const CullResults& results);
// Draws the map; false (nothing drawn, no texture) without casters, device or pool. The active target is
// restored to the camera's.
bool RenderDirectionalShadowMap(RenderLoopContext& context, const SharedLightData& light, ForwardShadowMap& map);
// Binds the map into the (private) pass context the base pass draws with.
void BindForwardShadowMap(const ForwardShadowMap& map, const SharedLightData& light, ShaderPassContext& context);
// Returns the texture to the pool once the draws that read it are issued.
void ReleaseForwardShadowMap(ForwardShadowMap& map);
