#pragma once
// Cascaded shadows in screen space: a directional light's map is read once per pixel of the camera's target by
// the graphics settings' screen-space shadow shader, which rebuilds each pixel's world position from the
// camera's depth texture and far-plane rays, picks its cascade and writes the light's shadow attenuation into
// "Screenspace ShadowMap". Objects then sample that texture with "SHADOWS_SCREEN".

#include <cstdint>

class Camera;
class RenderTexture;
class ShaderPassContext;
struct SharedLightData;

// The screen-space shadow texture of the light, from its map, or null: without the shader (warned once per
// run) or a texture. The map goes back to the temporary pool either way. The device matrices are kept; the
// collected texture is left active. The cascade values must be set (SetCascadedShadowShaderParams).
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t shadowProjection, ShaderPassContext& passContext,
                                         uint32_t targetFlags);
// The engine-wide collection material goes (with the render manager); it is made again on the next use.
void ReleaseScreenSpaceShadowMaterial();

// The device's own shadow support.
bool SupportsShadows();
// Whether shadows can be drawn at all (build, device and quality level); with requireDistance, also a shadow
// distance above 0.
bool NeedsShadowCollectorDepth(bool requireDistance);
// A camera's forward render needs its depth texture for the collection: cascaded maps on the active tier, the
// shader set, a shadowed directional light among the visible lights and shadows drawn.
bool NeedsScreenSpaceShadowDepth(bool hasShadowedDirectionalLight);
