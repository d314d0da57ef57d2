#pragma once
// Deferred lighting: every light the loop collected is one draw of pass 0 of the deferred shading material
// into the light buffer. Directional lights and lights whose volume spans the whole depth range cover the
// screen as a quad; other point lights draw a sphere and spot lights a pyramid. The G-buffer's stencil keeps
// each light to pixels a deferred object covers, that its culling mask lets in and (for mixed lights) that
// no lightmap lights already; volumes inside the depth range first mark the pixels inside them with a
// two-pass stencil test. The light shapes and the full-screen quad serve the reflections and the light
// pre-pass too.

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Camera;
class DeferredRenderLoop;
class GfxDevice;
class Material;
class ShaderPassContext;
struct DeferredGBuffer;
struct DeferredShadowLights;
struct LightLayerStencilTable;
struct VisibleLight;

// How one light is drawn.
struct DeferredLightDraw
{
    bool asQuad = false;
    bool twoPassStencil = false;
    // The light-layer stencil bits the light leaves out.
    uint32_t layerBits = 0;
    GfxStencilState stencil = {};
    int32_t stencilReference = 0;
    GfxRasterState raster = {};
    GfxDepthState depth = {};
    float srcBlend = 1;
    float dstBlend = 1;
};

DeferredLightDraw ChooseDeferredLightDraw(const VisibleLight& light, const LightLayerStencilTable& table, bool hdr);
// `_LightProjectionParams` of a point light whose cube map comes from the camera's persistent cache.
Vector4f GetCachedPointLightProjectionParams(float range, float shadowNearPlane, float shadowBias);
// The cookie matrix `zorva_WorldToLight` of the light.
Matrix4x4f GetDeferredLightCookieMatrix(const VisibleLight& light);

// The light pre-pass lights the same way into its own light buffer, made by the first light drawn.
void RenderDeferredLighting(DeferredRenderLoop& loop, DeferredShadowLights& lights, DeferredGBuffer& gbuffer,
                            const Vector4f& lightShadowData, Material* material);

// A quad per eye over the viewport rectangle at the given camera depth, with the pass already set: texture
// coordinate 0 the viewport position, the normal the world point at that depth under it. One quad unless the
// device renders both eyes in one pass; then one for each eye, with its own rectangle in the per-eye form.
void DrawFullScreenQuad(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf& rect, float depth);
void DrawFullScreenQuadPerEye(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf rects[2],
                              float depth);
// One quad: eye 0 or 1 drawn alone with the full-screen projection and identity view as its stereo matrices
// (restored after) and that eye's world points; Camera::kEyeMono for the mono quad.
void DrawFullScreenQuadForEye(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf& rect,
                              float depth, int32_t eye);
// The two-pass stencil marking of a light or probe volume: the stencil-marking material's pass with colour
// writes off; RestoreColorWrites turns them on again. False without the material.
bool SetupVolumeStencilMark(GfxDevice& device, ShaderPassContext& context, uint32_t layerBits,
                            uint32_t referenceBits, int32_t& channels);
void RestoreColorWrites(GfxDevice& device);
// The built-in light shapes, looked up again when unloaded: 0 "icosahedron.fbx", 1 "icosphere.fbx",
// 2 "pyramid.fbx".
void LoadLightShapeMeshes();
// Draws the light's shape (or a quad) with the prepared pass.
void DrawLightShape(GfxDevice& device, const Camera& camera, const VisibleLight& light, bool asQuad, int32_t channels);
