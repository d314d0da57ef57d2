#pragma once
// What the two deferred paths share: the camera's depth-normals texture combined from the G-buffer, and the
// lights they draw (every directional and on-screen spot and point light, the main directional light kept
// apart to be drawn last) with the shadow map each one will use, decided before the lights are drawn.

#include "Runtime/Geometry/AABB.h"

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class CullResults;
class PersistentShadowMaps;
struct RenderSurfaceBase;
class RenderTexture;
class ShaderPassContext;
class ShadowMapJobHeader;
struct PersistentShadowMap;
struct VisibleLight;
struct VisibleLightSet;

struct DeferredShadowLight
{
    const VisibleLight* light = nullptr;
    // Prepared for this frame (one reference held), or null.
    ShadowMapJobHeader* prepared = nullptr;
    // Drawn earlier for the camera, or null.
    PersistentShadowMap* cached = nullptr;
};

struct DeferredShadowLights
{
    int32_t count = 0;
    DeferredShadowLight* entries = nullptr;
    // Its light is null without a main directional light.
    DeferredShadowLight main;
};

// Renders and returns the camera's depth-normals texture from the G-buffer; null without the combine shader
// or a texture. Both depth-normals globals name it.
RenderTexture* CombineDepthNormals(Camera& camera);
void CollectDeferredShadowLights(DeferredShadowLights& out, const VisibleLightSet& lights, CullResults& results,
                                 PersistentShadowMaps* cache, const MinMaxAABB& receiverBounds);
// Waits for and drops the prepared maps, then frees the array.
void ReleaseDeferredShadowLights(DeferredShadowLights& lights);
// The material of a built-in pass shader setting (a BuiltinShaderKind), kept from frame to frame and retargeted
// when the setting changes; null when the setting is off or its shader has fewer passes than asked.
Material* RefreshBuiltinPassMaterial(int32_t kind, int32_t minimumPasses);
// The deferred paths' materials (the built-in pass ones and the combine material) go with the render manager.
void ReleaseDeferredMaterials();

// Which single-pass stereo modes an activation binds every eye's slice for.
enum DeferredStereoTargets : int32_t
{
    // Instancing and multiview (2, 3): both eyes are slices of one target.
    kDeferredStereoSlices = 0,
    // Double-wide (1).
    kDeferredStereoDoubleWide = 1,
};
// The depth slice of an activation: -1 (every slice) while the device renders single-pass stereo in the modes
// named, else 0.
int32_t DeferredStereoSlice(const GfxDevice& device, DeferredStereoTargets modes);

// Whether the leftovers' depth goes into the G-buffer depth before lighting: the device samples depth textures
// and the camera asks for its depth texture or the main directional light casts shadows.
bool ForwardObjectsNeedDepth(const Camera& camera, const VisibleLightSet& lights);
// The leftovers' shadow-caster passes into the surfaces given (target the texture's), so the lights and
// screen-space shadows see them; unless drawAll, only the ones that receive shadows.
void RenderForwardObjectsIntoDepth(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& leftovers,
                                   RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* target,
                                   bool drawAll, ShaderPassContext& passContext);
