#pragma once
// Deferred shading: a camera's opaque objects are sorted, split into those shaded deferred and those handed
// back to the forward loop (no deferred pass, or lightmapped under a shadow-mask light the G-buffer cannot
// carry), drawn into a G-buffer of four or five targets in graphics jobs, and lit afterwards in screen space:
// reflections into target 3, every light added into the light buffer, then the final pass writes the lit
// image into the camera target (an HDR camera's target is the light buffer itself).
//
// The G-buffer pass marks each covered pixel in the stencil: bit 7 an object is there, bit 6 it has no
// lightmap (baked lights leave it alone), bits 0-3 the layers some light excludes; bit 4 is the scratch bit
// of the two-pass light and probe volumes.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class GfxDevice;
class ShaderPassContext;
class RenderTexture;
struct DeviceStencilState;
struct LightmapSettingsSharedData;
struct RenderNode;
struct RenderSurfaceBase;
struct VisibleLightSet;

enum DeferredStencilBits : uint32_t
{
    kDeferredStencilObject = 0x80,
    kDeferredStencilNotLightmapped = 0x40,
    kDeferredStencilVolume = 0x10,
    kDeferredStencilLightLayers = 0x0F,
};

// Up to four layers that some light excludes get a stencil bit each (3, 2, 1, 0 from the lowest layer up).
struct LightLayerStencilTable
{
    uint32_t layerMask = 0;
    int32_t bitOfLayer[32];
    int32_t layerCount = 0;

    LightLayerStencilTable();
};

void AssignLightLayerStencilBits(LightLayerStencilTable& table, uint32_t layerMask);
// The layers some culled light leaves out: the inverted AND of the non-zero culling masks; 0 without lights.
uint32_t GetLayersExcludedByLights(const VisibleLightSet& lights);
// The stencil bits of the layers a light with this culling mask leaves out.
uint32_t GetLightLayerStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table);
// The stencil reference an object writes into the G-buffer.
uint32_t GetDeferredStencilReference(const RenderNode& node, const LightLayerStencilTable& table);

enum DeferredLoopFlags : uint8_t
{
    kDeferredLoopReflections = 1u << 0,
    kDeferredLoopDynamicBatching = 1u << 1,
};

enum DeferredForwardFlags : uint8_t
{
    kDeferredObjectLeftover = 1u << 0,
};

enum DeferredShadowmaskMode : int32_t
{
    kDeferredShadowmaskNone = 0,
    // The shadow mask goes into G-buffer target 4.
    kDeferredShadowmaskTarget4 = 1,
    // Not enough targets for one: lightmapped objects are drawn forward.
    kDeferredShadowmaskForward = 2,
};

class DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DeferredRenderLoop(MemLabelId label) : Arg(label), objects(label), forwardFlags(label) {}
    // Drops the lightmap record.
    ~DeferredRenderLoop() override;

    RenderLoopContext* context = nullptr;
    LightmapSettingsSharedData* lightmapData = nullptr;
    dynamic_array<RenderObjectEntry> objects;
    dynamic_array<uint8_t> forwardFlags;
    // The bounds of the objects that receive shadows within the shadow distance; empty at +/- infinity.
    Vector3f receiverMin;
    Vector3f receiverMax;
    bool forwardNeedsShadows = false;
    dynamic_array<RenderObjectEntry>* leftovers = nullptr;
    LightLayerStencilTable lightLayers;
    // The layers some light excludes, given to the prepare job.
    uint32_t excludedLayers = 0;
    float lightmapDecode[4] = {};
    float realtimeLightmapDecode[4] = {};
    uint8_t flags = kDeferredLoopDynamicBatching;
    bool distanceSort = true;
    int32_t shadowmaskMode = kDeferredShadowmaskNone;
    // Record 0 of the culled lights is the mixed main light.
    bool mainLightMixed = false;
    float shadowDistance = 0;
    JobFence sortFence;
    JobFence prepareFence;
};

class DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit DeferredRenderLoopScratch(MemLabelId label) : ArgScratch(label) {}
    // Drops the scratch's context reference.
    void ThreadedCleanup() override;

    RenderLoopContext* context = nullptr;
    DeviceStencilState* stencil = nullptr;
};

// G-buffer targets, by slot; slot 3 is the camera target for an HDR camera, slot 4 exists only with the shadow
// mask in target 4.
struct DeferredGBuffer
{
    RenderTexture* targets[5] = {};
    int32_t count = 0;
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* lightBuffer = nullptr;
    // The target the G-buffer clears and lights draw with: the camera's, or the back buffer (null).
    RenderTexture* cameraTarget = nullptr;
    bool hdr = false;
    // The light pre-pass: targets[2] is its normals texture and the first light drawn makes the light buffer.
    bool prePass = false;
};

// True when a is drawn before b.
bool DeferredObjectLess(bool distanceSort, const RenderNodeQueue& nodes, const RenderObjectEntry& a,
                        const RenderObjectEntry& b);
// The prepare job's body: leftovers, receiver bounds and the layer table.
void PrepareDeferredObjects(DeferredRenderLoop& loop);
// The sub-shader (the entry's, else the shader's for that pass's rendering path) with a pass of the type
// (deferred, or the pre-pass base), or -1.
int32_t FindDeferredSubShader(const RenderObjectEntry& entry, int32_t passType);
// An object within the shadow distance that receives shadows widens the loop's receiver bounds; true then.
bool AddDeferredShadowReceiver(DeferredRenderLoop& loop, const RenderObjectEntry& entry, const RenderNode& node);

void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque,
                          dynamic_array<RenderObjectEntry>& leftovers, CullResults& results,
                          RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, bool& depthMade);
void RenderGBuffer(DeferredRenderLoop& loop, DeferredGBuffer& gbuffer);
// The passes of one type of the objects [first, end) that stay deferred, batched, each with its object's stencil
// reference when a stencil state is given; the G-buffer job and the light pre-pass draw through it.
void DrawDeferredPassObjects(const DeferredRenderLoop& loop, int32_t first, int32_t end, int32_t passType,
                             DeviceStencilState* stencil, bool dynamicBatching, ShaderPassContext& passContext,
                             GfxDevice& device);
void DeferredGBufferJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* loop);
void RenderDeferredFinalPass(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer);
