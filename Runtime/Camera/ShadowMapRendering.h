#pragma once
// A shadowed light's map for a forward-rendered camera: the casters' shadow-caster passes drawn into a pooled
// depth texture from the light, one atlas tile per cascade, then bound for the base pass
// (`_ShadowMapTexture`, `zorva_WorldToShadow0..3`, the split distances, `_LightShadowData`, "SHADOWS_DEPTH").

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class GfxDevice;
class RenderNodeQueue;
class RenderTexture;
class RenderingEvents;
class ShaderPassContext;
class ShadowMapJobHeader;
struct ForwardLightRecord;
struct RenderLoopContext;
struct RenderNode;
struct ShadowCasterPass;
struct ShadowCasterRange;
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
    int32_t width = 0, height = 0;
    // A point light's cube is looked up by direction and depth along the face's axis.
    Vector3f lightPosition{0, 0, 0};
    float range = 1.0f;
    Vector4f projectionParams{0, 0, 0, 0};
    // The texture belongs to the camera's persistent maps, which hand it back to the pool.
    bool cached = false;
    // The texture is the light's shadow collected in screen space (cascaded maps of a directional light).
    bool screenSpace = false;
    // World to the map's texture space per cascade, in the device's form.
    Matrix4x4f worldToShadow[4];
    // Where the cascades split along the view, and their spheres (centre, radius squared).
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
};

// The maps of one forward loop's lights: the main directional light's for the base pass, the spot lights' by
// shadow slot for their additive passes (no texture where a slot has none).
struct ForwardShadowMaps
{
    ForwardShadowMap main;
    dynamic_array<ForwardShadowMap> local{kMemTempAlloc};
    // The receivers of the loop's objects: the main shadow light, the one the base passes apply, and every
    // other shadowed light that reaches a receiver, each with its receivers' bounds.
    struct Receivers
    {
        const VisibleLight* light;
        MinMaxAABB bounds;
    };
    const VisibleLight* mainLight = nullptr;
    MinMaxAABB mainBounds;
    dynamic_array<Receivers> others{kMemTempAlloc};
};

// While the loop prepares its objects: one object receiving the shadows of the lights of its light record.
// collectOthers: its additive passes take shadows. Lights other than directional ones whose reach ends
// before the shadow distance get no record; area lights never do.
void AddForwardShadowReceivers(ForwardShadowMaps& maps, const MinMaxAABB& receiverBounds,
                               const ForwardLightRecord& lights, bool collectOthers, const Matrix4x4f& worldToCamera,
                               float shadowDistance);

// After the loop's preparation: for each light with receivers, the map the camera drew earlier in its render,
// or the preparation of a new one (in jobs) for the receivers' bounds grown by 0.01.
void PrepareForwardShadowMaps(RenderLoopContext& context, CullResults& results, ForwardShadowMaps& maps);
// Draws every prepared map and leaves it with the camera's persistent maps.
void RenderForwardShadowMaps(RenderLoopContext& context, ForwardShadowMaps& maps);
void ReleaseForwardShadowMaps(ForwardShadowMaps& maps);
// One caster pass to draw into a split: sorted by key so that draws of one material and state follow each
// other, two-sided casters last.
struct ShadowCasterSortRecord
{
    uint64_t key;
    uint32_t nodeIndex;
    uint32_t casterPass;
};
uint64_t MakeShadowCasterSortKey(const RenderNode& node, const ShadowCasterPass& pass, const Matrix4x4f& cullingMatrix);
// One record per caster pass of the range; returns how many were written.
int32_t MakeShadowCasterSortKeys(const ShadowCasterRange& range, const RenderNodeQueue& queue,
                                 const ShadowCasterPass* passes, const Matrix4x4f& cullingMatrix,
                                 ShadowCasterSortRecord* records);

// A split's graphics job: which split of the header it draws, with its own copy of the pass context.
class ShadowMapJobHeaderScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit ShadowMapJobHeaderScratch(MemLabelId label) : ArgScratch(label) {}
    int32_t splitIndex = 0;
};
// Draws the casters the split sees with the device's current view and projection.
void RenderShadowCasters(GfxDevice& device, int32_t splitIndex, const ShadowMapJobHeader& header,
                         ShaderPassContext& passContext);
void ShadowMapRenderJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* header);
// Draws the prepared map into a pooled texture, one graphics job per split (cascade tile, cube face or the
// spot map), with the light's command-buffer events around; null without a texture. The header's
// world-to-shadow matrices become the device's form. The map is left active; the caller releases it.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t targetFlags);
// The forward loop's use of it: false (no texture) without casters, device or pool; the camera's target is
// active again afterwards.
bool RenderForwardShadowMap(RenderLoopContext& context, ShadowMapJobHeader& header, ForwardShadowMap& map);
// The cascade values the lit and collection shaders read: world-to-shadow matrices 1 to 3 (0 is the loop's),
// split distances and spheres, each cascade's texel scale against the first, and "SHADOWS_SINGLE_CASCADE"
// below two cascades.
void SetCascadedShadowShaderParams(const Matrix4x4f worldToShadow[4], int32_t cascadeCount,
                                   const float splitDistances[5], const Vector4f splitSpheres[4],
                                   ShaderPassContext& context, GfxDevice& device);
// Binds the map into the (private) pass context a pass draws with; without a texture, turns shadows off.
void BindForwardShadowMap(const ForwardShadowMap& map, ShaderPassContext& context, GfxDevice& device);
// The light component's command-buffer events, or null when the light has no component.
RenderingEvents* GetLightEvents(const SharedLightData& light);
// Runs the event's buffers that share a bit with the mask, over an empty render-node queue.
void RaiseLightEvent(RenderingEvents* events, int32_t event, uint32_t mask, ShaderPassContext& passContext);
// Returns the texture to the pool once the draws that read it are issued, and drops the header.
void ReleaseForwardShadowMap(ForwardShadowMap& map);
