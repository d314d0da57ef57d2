#pragma once
// The forward loop: for every render object it chooses the sub-shader and the passes forward shading uses
// (or the vertex-lit ones), builds the object's light record, sorts the passes (opaque by state, transparent
// back to front) in a job, and draws them in a graphics job through the draw batcher. The same loop draws
// the opaque geometry of the forward and vertex-lit paths, the transparent geometry of every path and the
// opaque objects a deferred loop hands back.

#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class ShaderPass;
class Texture;
struct LightmapSettingsSharedData;

struct ForwardPassItem
{
    ShaderPass* pass;
    int32_t entryIndex;
    // Bits 0-7 the pass index in its sub-shader, 8-15 the pass type; bit 24 the entry's first pass, bit 25
    // the entry draws two or more passes, bit 26 a grab pass.
    uint32_t flags;

    int32_t GetPassIndex() const { return int32_t(flags & 0xFF); }
    int32_t GetPassType() const { return int32_t((flags >> 8) & 0xFF); }
};

enum ForwardPassItemFlags : uint32_t
{
    kForwardItemFirstPass = 1u << 24,
    kForwardItemMultiPass = 1u << 25,
    kForwardItemGrabPass = 1u << 26,
};

enum ForwardLoopFlags : uint8_t
{
    kForwardLoopShadows = 1u << 0,
    kForwardLoopDynamicBatching = 1u << 1,
    kForwardLoopInstancing = 1u << 2,
    kForwardLoopSoftShadows = 1u << 3,
    kForwardLoopGrabPass = 1u << 4,
};

// What the main thread prepared for the render job.
class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit ForwardShaderRenderLoop(MemLabelId label)
        : Arg(label), entries(label), lightRecordOffsets(label), lightRecords(label), passItems(label)
    {
    }
    // Drops the lightmap record.
    ~ForwardShaderRenderLoop() override;

    const ForwardLightRecord& GetLightRecord(int32_t entryIndex) const
    {
        return GetForwardLightRecord(lightRecords, lightRecordOffsets[size_t(entryIndex)]);
    }

    // Plain: the scratches hold the counted references.
    RenderLoopContext* context = nullptr;
    // Stand in for the cookies of spot and point lights without one.
    const Texture* spotCookie = nullptr;
    const Texture* attenuation = nullptr;
    dynamic_array<RenderObjectEntry> entries;
    // Per entry, where its light record starts in lightRecords.
    dynamic_array<uint32_t> lightRecordOffsets;
    ForwardLightBuffer lightRecords;
    dynamic_array<ForwardPassItem> passItems;
    // Per entry, the reflection probes its base pass samples (SetReflectionProbes).
    dynamic_array<ReflectionProbeBlendData> probeBlends{kMemTempJobAlloc};
    // The shadow maps the additive passes of spot lights read, by shadow slot, and the main light's, which
    // the base passes read and which is bound again after each of those.
    dynamic_array<ForwardShadowMap> localShadowMaps{kMemTempJobAlloc};
    ForwardShadowMap mainShadowMap;
    // The active lightmap settings' record as the frame was prepared (a counted reference), null without
    // settings; and their decode values.
    LightmapSettingsSharedData* lightmaps = nullptr;
    float lightmapDecode[4] = {};
    float realtimeLightmapDecode[4] = {};
    // The quality level's "shadowmaskMode" is 0: shadow-mask lights mix with realtime shadows.
    bool shadowmaskMixing = true;
    uint8_t loopFlags = 0;
    bool opaque = true;
    bool vertexLit = false;
    bool frontToBack = true;
    JobFence sortFence;
};

class ForwardShaderRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit ForwardShaderRenderLoopScratch(MemLabelId label) : ArgScratch(label) {}
    // Drops the scratch's context reference.
    void ThreadedCleanup() override;

    RenderLoopContext* context = nullptr;
    int32_t firstProjector = 0;
    int32_t startQueue = 0;
    int32_t currentQueue = 0;
    int32_t endQueue = 2501;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    bool last = false;
};

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& list,
                               CullResults& results, bool opaque, bool noDynamicBatching, bool clearCameraTarget,
                               uint32_t cameraSetupFlags);

// The preparation alone: passes chosen and the sort scheduled (its fence in the loop). One reference for the
// caller, released with GfxDevice::ReleaseAsyncCommandArg or Release. With `shadows`, the objects that receive
// shadows are gathered there by light.
ForwardShaderRenderLoop* PrepareForwardShaderRenderLoop(RenderLoopContext& context,
                                                        const dynamic_array<RenderObjectEntry>& list,
                                                        const CullResults& results, bool opaque, bool noDynamicBatching,
                                                        ForwardShadowMaps* shadows = nullptr);
// The two pass orders; true when a goes before b.
bool ForwardOpaqueItemLess(const ForwardShaderRenderLoop& loop, const ForwardPassItem& a, const ForwardPassItem& b);
bool ForwardTransparentItemLess(const ForwardShaderRenderLoop& loop, const ForwardPassItem& a,
                                const ForwardPassItem& b);
