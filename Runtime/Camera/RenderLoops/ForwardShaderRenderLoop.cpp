/*
 * Draws a camera's visible objects with forward shading, one call for the opaque range of render
 * queues and one for the transparent range. DoForwardShaderRenderLoop has
 * PrepareForwardShaderRenderLoop resolve a sub-shader for each entry, build its light record and
 * probe blend, and expand it into pass items that a job sorts. Shadow maps are drawn while that
 * sort may still run; then ForwardRenderJob walks the sorted items and feeds a DrawBatcher,
 * setting lights, lightmaps and probes again where an item differs from the last. The loop object
 * carries the state between these stages and the drawing job reads it as const, so it has to be
 * complete, shadow maps included, before ExecuteAsync. Projector receivers, stored in the queue
 * behind the regular nodes, are woven in by render queue.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
ProfilerMarker s_OpaqueMarker(kProfilerCategoryRender, "RenderForwardOpaque.Render");
ProfilerMarker s_AlphaMarker(kProfilerCategoryRender, "RenderForwardAlpha.Render");
ProfilerMarker s_JobMarker(kProfilerCategoryRender, "RenderForward.RenderLoopJob");

// Compared with "less than", so both 0xFFFE and 0xFFFF count as having no static lightmap.
constexpr uint16_t kForwardNoLightmap = 0xFFFE;

bool IsLightmapped(const RenderNode& node)
{
    return node.rendererData.lightmapIndex < kForwardNoLightmap;
}

LightmapIndexPair LightmapIndices(const RenderNode& node)
{
    return {node.rendererData.lightmapIndex, node.rendererData.dynamicLightmapIndex};
}

// Packs both indices into one word so that a single comparison covers them: static index 2 with
// dynamic index 0xFFFF gives 0xFFFF0002.
uint32_t LightmapPair(const RenderNode& node)
{
    return uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.dynamicLightmapIndex) << 16);
}

// Copies the bits through memcpy because reading a float through an integer pointer would break
// the aliasing rules.
uint32_t ForwardFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The material lists disabled passes by tag name, so the pass type is first turned into its tag.
// passType has to be a valid index into kPassTypes.
bool IsPassDisabled(const SharedMaterialData& material, int32_t passType)
{
    const ShaderTagID name = shadertag::kPassTypes[passType];
    for (const ShaderTagID& disabled : material.m_DisabledPasses)
        if (disabled == name)
            return true;
    return false;
}

// The pass filter of forward shading.
bool AcceptsPass(const ShaderPass& pass, bool vertexLit, bool lightmapped, int32_t additiveLights,
                 const SharedMaterialData& material, bool softVegetation)
{
    // Checked before the pass type, so a soft-vegetation pass is dropped in either lighting mode
    // while that setting is off.
    if ((pass.GetPassFlags() & kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    const int32_t type = pass.GetPassType();
    // A vertex-lit object takes Vertex or VertexLM depending on its lightmap, not both. Otherwise
    // ForwardAdd is accepted only when a pixel light is left for it, since the job draws that pass
    // once per such light and would draw nothing for zero.
    bool accepted;
    if (vertexLit)
        accepted =
            type == kPassAlways || (type == kPassVertex && !lightmapped) || (type == kPassVertexLM && lightmapped);
    else
        accepted = type == kPassAlways || type == kPassForwardBase || (type == kPassForwardAdd && additiveLights > 0);
    return accepted && !IsPassDisabled(material, type);
}

const RenderNode& NodeOf(const ForwardShaderRenderLoop& loop, const RenderObjectEntry& entry)
{
    return loop.context->queue->GetNode(entry.nodeIndex);
}

// Steps shared by both orders once the leading keys are equal (statically batched first, then state).
int32_t CompareBatchState(const RenderObjectEntry& a, const RenderObjectEntry& b, const RenderNode& na,
                          const RenderNode& nb)
{
    const bool batchedA = na.rendererData.staticBatchInfo.subMeshCount != 0;
    const bool batchedB = nb.rendererData.staticBatchInfo.subMeshCount != 0;
    // Two static-batched nodes are fully decided here. Ordering by material sort key, geometry and
    // then first sub-mesh puts neighbouring pieces of the same combined mesh next to each other,
    // where the batcher can collect them.
    if (batchedA && batchedB)
    {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey ? -1 : 1;
        // The IDs are compared as signed numbers, so IDs with the top bit set come first.
        if (na.geometryID != nb.geometryID)
            return int32_t(na.geometryID) < int32_t(nb.geometryID) ? -1 : 1;
        const uint16_t firstA = na.rendererData.staticBatchInfo.firstSubMesh;
        const uint16_t firstB = nb.rendererData.staticBatchInfo.firstSubMesh;
        return firstA == firstB ? 0 : (firstA < firstB ? -1 : 1);
    }
    if (batchedA != batchedB)
        return batchedA ? -1 : 1;
    // The value 2 lies outside the usual -1, 0 and 1, so the caller can tell "not decided here"
    // from "equal static batches".
    return 2; // neither: the caller goes on with its own keys
}

// The state keys both orders share once their leading keys are equal: static batches, then lightmaps, shader,
// material and pass. 0 when all are equal; staticBatched tells that the static-batch keys decided.
int32_t CompareStateKeys(const ForwardPassItem& ia, const ForwardPassItem& ib, const RenderObjectEntry& a,
                         const RenderObjectEntry& b, const RenderNode& na, const RenderNode& nb, bool& staticBatched)
{
    const int32_t batched = CompareBatchState(a, b, na, nb);
    staticBatched = batched != 2;
    // A result of 0 is returned too: for static batches the lightmap, shader and pass keys below
    // are not consulted, and the caller falls back to the entry index.
    if (staticBatched)
        return batched;
    if (LightmapPair(na) != LightmapPair(nb))
        return LightmapPair(na) < LightmapPair(nb) ? -1 : 1;
    // Ordering by instance ID keeps the result independent of where shaders lie in memory. Neither
    // pointer is null, because only entries with a shader implementation get pass items.
    if (a.shader != b.shader)
        return a.shader->GetInstanceID() < b.shader->GetInstanceID() ? -1 : 1;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey ? -1 : 1;
    if (ia.GetPassIndex() != ib.GetPassIndex())
        return ia.GetPassIndex() < ib.GetPassIndex() ? -1 : 1;
    return 0;
}

// Runs as a job or directly on the calling thread. It reorders passItems in place and reads the
// entries and the queue's nodes, so none of these may change until the sort fence has completed.
void SortPassItemsJob(void* userData)
{
    ForwardShaderRenderLoop& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    if (loop.opaque)
        std::sort(loop.passItems.begin(), loop.passItems.end(),
                  [&loop](const ForwardPassItem& a, const ForwardPassItem& b)
                  { return ForwardOpaqueItemLess(loop, a, b); });
    else
        std::sort(loop.passItems.begin(), loop.passItems.end(),
                  [&loop](const ForwardPassItem& a, const ForwardPassItem& b)
                  { return ForwardTransparentItemLess(loop, a, b); });
}

// Two records light an object alike: the same lights with the same fades.
bool SameLights(const ForwardLightRecord& a, const ForwardLightRecord& b)
{
    // Covers consecutive passes of one object, which share a record.
    if (&a == &b)
        return true;
    // The lighting mode is compared only as zero or not, which is how the drawing job uses it. The
    // harmonics are left out because the job hands them to the batcher for each base-pass item
    // anyway.
    if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
        a.vertexLightCount != b.vertexLightCount || (a.lightingMode == 0) != (b.lightingMode == 0) ||
        std::fabs(a.mainLightFade - b.mainLightFade) > 1e-6f ||
        std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f ||
        std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 1e-6f)
        return false;
    // Compared position by position, so the same lights in another order count as different
    // lighting.
    for (int32_t i = 0; i < a.GetLightCount(); ++i)
        if (a.GetLights()[i] != b.GetLights()[i] || std::fabs(a.GetLightFades()[i] - b.GetLightFades()[i]) > 1e-6f)
            return false;
    return true;
}

// What the last applied item looked like, to re-apply lighting only on change.
struct AppliedState
{
    const SharedMaterialData* material = nullptr;
    const ShaderPass* pass = nullptr;
    uint32_t drawFlags = 0;
    uint32_t lightmapPair = 0;
    int32_t passType = -1;
    // Points into the loop's record storage, which does not change while the job draws.
    const ForwardLightRecord* lights = nullptr;
    const ReflectionProbeBlendData* probes = nullptr;
    // False until the first item has been applied. The change test checks it before it
    // dereferences lights, which is still null then.
    bool valid = false;
};

// Two objects sample the same probes alike.
bool SameProbes(const ReflectionProbeBlendData* a, const ReflectionProbeBlendData& b)
{
    // A bytewise comparison can at worst report a difference that has no effect, which costs one
    // extra set-up. A null pointer, left by a pass that uses no probes, matches nothing.
    return a == &b || (a != nullptr && std::memcmp(a, &b, sizeof(b)) == 0);
}

// Other jobs may still be writing the receiver records.
int32_t ReceiverQueue(const RenderNode& node)
{
    // For these records the layer field is what gets compared with render queues. The acquire load
    // keeps the reads of the record that follow from moving ahead of it.
    return __atomic_load_n(&node.layer, __ATOMIC_ACQUIRE);
}

// Projector receivers: the records after the regular nodes whose render queue is at most `queue`, from
// `next` on, are drawn; next moves past them.
void DrawProjectorReceivers(const RenderNodeQueue& queue, DrawBatcher& batcher, ShaderPassContext& context,
                            int32_t& next, int32_t upToQueue, bool inclusive)
{
    // Receiver records occupy the indices from GetNodeCount() up to this end.
    const int32_t end = queue.GetNodeCount() + queue.GetExtraNodeCount();
    while (next < end)
    {
        const RenderNode& node = queue.GetNode(uint32_t(next));
        const int32_t receiverQueue = ReceiverQueue(node);
        // Stopping at the first record beyond the limit relies on the records being in ascending
        // queue order. With a limit of 2450, inclusive still draws a receiver at 2450, while
        // exclusive leaves it for a later call.
        if (inclusive ? receiverQueue > upToQueue : receiverQueue >= upToQueue)
            break;
        if (node.nodeKind == kRenderNodeProjector)
        {
            // The projector draw sets per-object values without going through the batcher, so its
            // caches would wrongly suppress later uploads. The caller flushes first, so that no
            // collected draw is issued with the projector's values.
            batcher.ResetPerObjectState();
            DrawProjectorNode(queue, uint32_t(next), context);
        }
        // Records of another kind are stepped over too. As next is a reference, the following call
        // resumes here and no receiver is drawn twice.
        ++next;
    }
}

// Moves past receivers that belong to an earlier range. The transparent loop starts at queue 2501,
// for example, so it passes over those below that, which fall in the opaque range.
void SkipProjectorReceiversBelow(const RenderNodeQueue& queue, int32_t& next, int32_t belowQueue)
{
    const int32_t end = queue.GetNodeCount() + queue.GetExtraNodeCount();
    while (next < end && ReceiverQueue(queue.GetNode(uint32_t(next))) < belowQueue)
        ++next;
}

// Draws the scratch's range of sorted items. For each item it first settles whether the lighting
// state has changed, then updates the per-object values, and finally draws one pass per light or
// adds the item to the pending batch. The order matters: collected draws have to be issued before
// any state they depend on is touched.
void ForwardRenderJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_JobMarker);
    ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(base);
    const ForwardShaderRenderLoop& loop = *static_cast<const ForwardShaderRenderLoop*>(arg);
    GfxDevice& device = *scratch.device;
    ShaderPassContext& passContext = scratch.passContext;
    const RenderNodeQueue& queue = *loop.context->queue;
    // Additive lights narrow the scissor rectangle, so the state found here is put back at the
    // end.
    const bool scissor = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();

    DrawBatcher batcher(device, queue, (loop.loopFlags & kForwardLoopDynamicBatching) != 0,
                        (loop.loopFlags & kForwardLoopInstancing) != 0, false);
    int32_t projector = scratch.firstProjector;
    int32_t currentQueue = scratch.currentQueue;
    SkipProjectorReceiversBelow(queue, projector, scratch.startQueue);

    if (loop.lightmaps != nullptr)
        SetLightmapDecodeValues(loop.lightmapDecode, loop.realtimeLightmapDecode, passContext);
    AppliedState applied;
    for (int32_t i = scratch.firstItem; i < scratch.endItem; ++i)
    {
        const ForwardPassItem& item = loop.passItems[size_t(i)];
        const RenderObjectEntry& entry = loop.entries[size_t(item.entryIndex)];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const RenderNodeMaterial& slot = node.materials[entry.GetMaterialIndex()];
        const SharedMaterialData& material = *slot.sharedMaterialData;
        Shader* shader = entry.shader;
        const int32_t passType = item.GetPassType();

        // currentQueue only rises. Items are sorted by sortingKey before render queue, so a later
        // item may have a lower queue, and that draws no receivers. When an item at 2450 follows
        // one at 2000, the receivers up to and including 2450 are drawn before it.
        if (entry.renderQueue > currentQueue)
        {
            batcher.Flush(kFlushOther);
            DrawProjectorReceivers(queue, batcher, passContext, projector, entry.renderQueue, true);
            currentQueue = entry.renderQueue;
        }

        // Sub-shader 3 on a mirrored object with a LOD fade of 0.5 gives 3 | 0x8000 | 0x10000 =
        // 0x18003. A fade of zero or below leaves the fade bit clear.
        const uint32_t drawFlags = (uint32_t(entry.subShaderIndex) & kDrawStateSubShaderMask) |
                                   ((node.transformInfo.transformType & 4u) != 0 ? kDrawStateNegativeScale : 0u) |
                                   (node.lodFade > 0 ? kDrawStateLODFade : 0u);
        const ForwardLightRecord& lights = loop.GetLightRecord(item.entryIndex);
        const ReflectionProbeBlendData& probes = loop.probeBlends[size_t(item.entryIndex)];
        // An additive pass counts as changed on both sides: it sets lights of its own for each
        // draw, so neither it nor the item after it can rely on what was applied before. Probes
        // matter only to the base pass, the one that samples them here.
        bool changed = passType == kPassForwardAdd || applied.passType == kPassForwardAdd || !applied.valid ||
                       applied.material != &material || applied.pass != item.pass || applied.drawFlags != drawFlags ||
                       applied.lightmapPair != LightmapPair(node) || !SameLights(*applied.lights, lights) ||
                       (passType == kPassForwardBase && !SameProbes(applied.probes, probes));
        // The shift drops the lowest bit, so hashes 6 and 7 both become 3. A node with a property
        // array passes 0 instead.
        const uint32_t sheetHash = node.HasCustomPropertyArray() ? 0u : node.customPropertyHash >> 1;
        // The batcher is asked only when the lighting state matches. A refusal is handled like a
        // change, so the pass is prepared again before the node is added.
        if (!changed && batcher.CanContinueBatch(node, sheetHash) != kFlushNone)
            changed = true;
        if (changed)
        {
            // Has to come before the keywords, winding and lightmaps below, or the collected draws
            // would be issued with this item's state.
            batcher.Flush(kFlushOther);
            applied.material = &material;
            applied.pass = item.pass;
            applied.drawFlags = drawFlags;
            applied.lightmapPair = LightmapPair(node);
            applied.lights = &lights;
            applied.probes = passType == kPassForwardBase ? &probes : nullptr;
            applied.valid = true;
            // Set in both directions because the pass context is shared by all items, and before
            // PreparePass, which receives that context.
            if ((drawFlags & kDrawStateLODFade) != 0)
                passContext.m_Keywords.Enable(kKeywordLODFadeCrossfade);
            else
                passContext.m_Keywords.Disable(kKeywordLODFadeCrossfade);
            batcher.SetWinding((drawFlags & kDrawStateNegativeScale) != 0);
            if (loop.lightmaps != nullptr)
                SetObjectLightmaps(*loop.lightmaps, LightmapIndices(node), passContext, device);
        }
        applied.passType = passType;

        // These run for unchanged items as well, since objects in one batch may differ in them;
        // the batcher's caches keep the repeated calls cheap.
        batcher.SetLightmapST(node);
        if (passType == kPassVertexLM)
            batcher.SetLightmapMatrix(node);
        batcher.SetLODFade(node.lodFade);
        // Passes other than the base pass get zero harmonics, so ambient light is not added again
        // by each extra pass.
        if (passType == kPassForwardBase)
            batcher.SetAmbientSH(passContext, lights.sh, lights.lightingMode != 0);
        else
            batcher.ClearAmbientSH(passContext);

        if (passType == kPassForwardAdd)
        {
            const VisibleLight* const* pixelLights = lights.GetLights();
            const float* fades = lights.GetLightFades();
            for (int32_t i = 0; i < lights.pixelLightCount; ++i)
            {
                const VisibleLight& light = *pixelLights[i];
                // Only the last pixel light gets the additional fade. With three lights, a third
                // fade of 0.8 and a lastPixelLightFade of 0.5, the third light is drawn at 0.4 and
                // the first two at their own fades.
                const float fade = fades[i] * (i == lights.pixelLightCount - 1 ? lights.lastPixelLightFade : 1.0f);
                SetupForwardAddLight(*light.light, passContext, light.hasCookie ? light.cookie : TextureID(0),
                                     loop.spotCookie, loop.attenuation, fade, device);
                if (loop.lightmaps != nullptr)
                    SetObjectShadowMask(loop.shadowmaskMixing, *light.light, *loop.lightmaps, LightmapIndices(node),
                                        passContext, device);
                const bool directional = light.lightType == kLightDirectional;
                // Read anew for each light and restored after its draw, so one light's rectangle
                // does not limit the next.
                const bool scissorOn = device.IsScissorEnabled();
                const RectInt scissorRect = device.GetScissorRect();
                // A local light reaches only part of the screen, so its draw is confined to the
                // light's screen rectangles. A directional light has no such bounds.
                if (!directional)
                    SetLightScissorRect(light.screenRects, light.twoEyes, loop.context->cameraPixelRect,
                                        loop.context->stackTargetType != 3, scratch.surfaceWidth, device);
                // A negative slot, a slot beyond the list and a slot whose map has no texture all
                // count as unshadowed.
                const bool shadowed = light.shadowSlot >= 0 && size_t(light.shadowSlot) < loop.localShadowMaps.size() &&
                                      loop.localShadowMaps[size_t(light.shadowSlot)].texture != nullptr;
                // When the main light has a shadow map, an unshadowed light binds an empty one, or
                // it would be darkened by the main light's shadows. With no map on either side
                // there is nothing to replace.
                if (shadowed || loop.mainShadowMap.texture != nullptr)
                    BindForwardShadowMap(shadowed ? loop.localShadowMaps[size_t(light.shadowSlot)] : ForwardShadowMap(),
                                         passContext, device);
                // Drawn at once instead of collected, because the next light overwrites the values
                // this draw depends on.
                batcher.DrawSingle(passContext, material, shader, *item.pass, entry.nodeIndex, entry.subMeshIndex);
                // Puts the main light's map back for base passes that follow, which do not bind it
                // themselves.
                if (shadowed || loop.mainShadowMap.texture != nullptr)
                    BindForwardShadowMap(loop.mainShadowMap, passContext, device);
                if (!directional)
                    RestoreScissorRect(scissorOn, scissorRect, device);
            }
            continue;
        }
        // Additive items have left the loop by now. What remains is set up by pass type, and the
        // pass is prepared last so that it sees the finished keywords and light values.
        if (changed)
        {
            if (passType == kPassVertex || passType == kPassVertexLM)
            {
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupVertexLitLights(lights, passContext, device);
            }
            else if (passType == kPassForwardBase)
            {
                SetReflectionProbes(probes, device);
                SetupForwardBaseLights(lights, passContext, loop.spotCookie, loop.attenuation, device);
                // The shadow mask needs both a main light and lightmap data. Otherwise the keyword
                // is switched off explicitly, or an earlier object's setting would carry over to
                // this one.
                if (lights.mainLight != nullptr && loop.lightmaps != nullptr)
                    SetObjectShadowMask(loop.shadowmaskMixing, *lights.mainLight->light, *loop.lightmaps,
                                        LightmapIndices(node), passContext, device);
                else
                    passContext.m_Keywords.Disable(kKeywordShadowsShadowmask);
            }
            else if (passType == kPassAlways)
                UploadVertexLights(0, nullptr, passContext, device);
            // An Always pass has just had its vertex-light count set to zero, so the lights of the
            // previous object do not reach it.
            batcher.PreparePass(passContext, material, shader, *item.pass, node.batchFlags,
                                (item.flags & kForwardItemMultiPass) != 0, &loop.context->grabPasses);
        }
        batcher.AddDraw(entry.nodeIndex, entry.subMeshIndex);
    }
    // Draws are issued only by a flush, so without this one the last batch would be lost.
    batcher.Flush(kFlushOther);
    batcher.ResetPerObjectState();
    device.SetBackfaceMode(false);
    if (scissor)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    // Only the last scratch draws the receivers left behind the final item. With opaque items
    // ending at queue 2000, those from 2001 to 2500 are drawn here; 2501 is excluded and belongs
    // to the transparent loop. This also covers a loop without items.
    if (scratch.last)
    {
        SkipProjectorReceiversBelow(queue, projector, currentQueue);
        DrawProjectorReceivers(queue, batcher, passContext, projector, scratch.endQueue, false);
    }
}
} // namespace

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    // Gives back the reference taken by AcquireSharedData during preparation; the pointer stays
    // null when there were no lightmap settings.
    if (lightmaps != nullptr)
        lightmaps->Release();
}

void ForwardShaderRenderLoopScratch::ThreadedCleanup()
{
    // Balances the AddRef made when the scratch was filled in. Clearing the pointer makes a second
    // call harmless.
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// Opaque order favours few state changes. Sorting key, render queue, first pass and a coarse
// distance come first, then the batching keys, and the exact distance decides only among items
// that batch alike.
bool ForwardOpaqueItemLess(const ForwardShaderRenderLoop& loop, const ForwardPassItem& ia, const ForwardPassItem& ib)
{
    const RenderObjectEntry& a = loop.entries[size_t(ia.entryIndex)];
    const RenderObjectEntry& b = loop.entries[size_t(ib.entryIndex)];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    // Within one render queue, the first passes of all objects come before any later pass, so
    // depth is largely laid down before the extra passes are shaded.
    const bool firstA = (ia.flags & kForwardItemFirstPass) != 0, firstB = (ib.flags & kForwardItemFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    if (loop.frontToBack)
    {
        // The top eight bits hold the sign and most of the exponent, so one bucket spans a factor
        // of four: -1 falls in 0xBF, -3 and -7 both in 0xC0, and -9 in 0xC1. Objects at roughly
        // the same distance thus tie and can be sorted by state instead.
        const uint32_t bucketA = ForwardFloatBits(a.sortDistance) >> 24,
                       bucketB = ForwardFloatBits(b.sortDistance) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB;
    }
    const RenderNode& na = NodeOf(loop, a);
    const RenderNode& nb = NodeOf(loop, b);
    bool staticBatched = false;
    const int32_t state = CompareStateKeys(ia, ib, a, b, na, nb, staticBatched);
    if (state != 0)
        return state < 0;
    if (staticBatched)
        return ia.entryIndex < ib.entryIndex;
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    if (na.sortingSubOrder != nb.sortingSubOrder)
        return na.sortingSubOrder > nb.sortingSubOrder;
    // std::sort is not stable, so the entry index keeps otherwise equal entries in list order.
    return ia.entryIndex < ib.entryIndex;
}

// Blending depends on draw order, so the exact distance outranks all batching keys here, and the
// smaller sortDistance is drawn first. That is the reverse of the opaque tie-break.
bool ForwardTransparentItemLess(const ForwardShaderRenderLoop& loop, const ForwardPassItem& ia,
                                const ForwardPassItem& ib)
{
    const RenderObjectEntry& a = loop.entries[size_t(ia.entryIndex)];
    const RenderObjectEntry& b = loop.entries[size_t(ib.entryIndex)];
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance < b.sortDistance;
    constexpr uint32_t kNoGroup = 0xFFFFF;
    // The upper 20 bits hold the group. The words are compared when at least one item is in a
    // group; when both have none, the low 12 bits are ignored.
    if (((a.sortingGroupWord >> 12) != kNoGroup || (b.sortingGroupWord >> 12) != kNoGroup) &&
        a.sortingGroupWord != b.sortingGroupWord)
        return a.sortingGroupWord < b.sortingGroupWord;
    const RenderNode& na = NodeOf(loop, a);
    const RenderNode& nb = NodeOf(loop, b);
    if (na.sortingSubOrder != nb.sortingSubOrder)
        return na.sortingSubOrder < nb.sortingSubOrder;
    // Materials of one object are drawn in slot order, so layered materials blend as they were
    // arranged. Equal sort keys skip this step.
    if (a.nodeIndex == b.nodeIndex && a.sortKey != b.sortKey && a.materialIndexBits != b.materialIndexBits)
        return a.materialIndexBits < b.materialIndexBits;
    // Comes after the distance, unlike in the opaque order, so objects at different distances keep
    // their own passes together.
    const bool firstA = (ia.flags & kForwardItemFirstPass) != 0, firstB = (ib.flags & kForwardItemFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    bool staticBatched = false;
    const int32_t state = CompareStateKeys(ia, ib, a, b, na, nb, staticBatched);
    return state != 0 ? state < 0 : ia.entryIndex < ib.entryIndex;
}

// Builds the loop object on the calling thread and returns it while its items may still be being
// sorted. Until sortFence completes, the order of passItems is undefined, though their number is
// final. The caller fills in the shadow maps and later hands the object back to the device.
ForwardShaderRenderLoop* PrepareForwardShaderRenderLoop(RenderLoopContext& context,
                                                        const dynamic_array<RenderObjectEntry>& list,
                                                        const CullResults& results, bool opaque, bool noDynamicBatching,
                                                        ForwardShadowMaps* shadows)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softVegetation = GetSoftVegetation();

    ForwardShaderRenderLoop* loop =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ForwardShaderRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    loop->opaque = opaque;
    // A copy, because the sub-shader index is resolved in the entries below and the caller's list
    // stays const.
    loop->entries = list;
    // Records are reached through offsets, which stay valid when the record storage grows and
    // moves. The array may start uninitialised because the loop below writes an offset for each
    // entry, drawn or not.
    loop->lightRecordOffsets.resize_uninitialized(list.size());
    loop->lightRecords.reserve(list.size() * 176);
    loop->vertexLit = results.parameters.renderingPath == 0;
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        loop->spotCookie = settings->GetSpotCookie();
    loop->attenuation = GetAttenuationTexture();
    loop->shadowmaskMixing = quality == nullptr || quality->GetCurrent().shadowmaskMode == 0;
    if (LightmapSettings* lightmaps = GetLightmapSettings())
    {
        loop->lightmaps = lightmaps->AcquireSharedData();
        lightmaps->GetLightmapDecodeValues(loop->lightmapDecode);
        lightmaps->GetRealtimeLightmapDecodeValues(loop->realtimeLightmapDecode);
    }
    // With no pixel lights allowed, as for vertex lighting or missing quality settings, no light
    // qualifies for an additive pass.
    const int32_t pixelLights = loop->vertexLit || quality == nullptr ? 0 : quality->GetCurrent().pixelLightCount;
    PerObjectCullingData& perObject = context.preparedRenderData->perObjectCulling;
    // The culling jobs write the per-node light and probe lists that the loop below reads, so both
    // have to be finished first.
    CompleteFence(perObject.lightFence);
    CompleteFence(perObject.probeFence);
    loop->probeBlends.resize_uninitialized(list.size());
    const DefaultReflectionData* defaultReflection = context.preparedRenderData->defaultReflection;
    const BuildSettings* build = GetBuildSettingsPtr();
    // Missing build settings count as allowing dynamic batching; the caller's flag overrules
    // either case.
    if ((build == nullptr || build->enableDynamicBatching) && !noDynamicBatching)
        loop->loopFlags |= kForwardLoopDynamicBatching;
    if (context.cameraType != 4)
        loop->loopFlags |= kForwardLoopInstancing;

    const RenderNodeQueue& queue = *context.queue;
    for (size_t k = 0; k < loop->entries.size(); ++k)
    {
        RenderObjectEntry& entry = loop->entries[k];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const ShaderImpl* impl = entry.shader != nullptr ? entry.shader->GetShaderImpl() : nullptr;
        const bool lightmapped = IsLightmapped(node);
        // A copy for each entry: an object whose shader has no active sub-shader falls back to
        // vertex lighting while the others stay in forward mode.
        bool vertexLit = loop->vertexLit;
        // An index of -1 means the sub-shader has not been chosen yet; any other value is kept as
        // given.
        if (impl != nullptr && impl->GetSubShaderCount() != 0 && entry.subShaderIndex == -1)
        {
            int32_t index = vertexLit ? -1 : impl->GetActiveSubShaderIndex();
            if (index < 0)
            {
                index = impl->GetRenderingPathSubShader(lightmapped ? 1 : 0);
                vertexLit = true;
            }
            entry.subShaderIndex = int16_t(index);
        }
        // If the fallback found nothing either, the index is still negative and the entry ends up
        // with no pass items.
        const bool draws =
            impl != nullptr && entry.subShaderIndex >= 0 && entry.subShaderIndex < impl->GetSubShaderCount();
        const SubShader* subShader = draws ? &impl->GetSubShader(entry.subShaderIndex) : nullptr;
        const SharedMaterialData& material = *node.materials[entry.GetMaterialIndex()].sharedMaterialData;

        // Every entry has a record; one that draws nothing gets an empty one.
        ForwardLightInput input;
        input.flags = (lightmapped ? kForwardLightLightmapped : 0u) | (vertexLit ? kForwardLightVertexLitMode : 0u) |
                      ((lightmapped ? 0u : 1u) << kForwardLightingModeShift);
        // Tells the record builder what the sub-shader can use, so that lights are not assigned to
        // an additive pass that does not exist.
        if (subShader != nullptr && !vertexLit)
            input.flags |= (subShader->HasForwardAdd() ? 0u : kForwardLightNoAddPass) |
                           (subShader->IsForwardBaseOnlyDirectional() ? kForwardLightMainLightOnly : 0u);
        input.maxPixelLights = vertexLit ? 0 : pixelLights;
        int32_t lightCount = 0;
        bool offScreen = false;
        const PerObjectLightEntry* nodeLights =
            draws ? GetNodeLights(perObject, entry.nodeIndex, lightCount, &offScreen) : nullptr;
        loop->lightRecordOffsets[k] =
            uint32_t(BuildForwardLightRecord(loop->lightRecords, nodeLights, lightCount, results.visibleLights, node,
                                             &material.GetProperties(), offScreen, input, 0.0f, nullptr));
        int32_t probeCount = 0;
        const int32_t* nodeProbes = GetNodeReflectionProbes(perObject, entry.nodeIndex, probeCount);
        // Also runs for entries that draw nothing, because probeBlends was resized without being
        // initialised.
        SamplePerObjectReflectionProbes(node, results.visibleReflectionProbes.data(), nodeProbes, probeCount,
                                        defaultReflection, loop->probeBlends[k]);
        if (subShader == nullptr)
            continue;
        const int32_t additive = loop->GetLightRecord(int32_t(k)).pixelLightCount;
        // Shadow receivers are gathered only for the opaque loop, which passes a non-null set, and
        // only from objects that receive shadows and lie within shadow range.
        if (shadows != nullptr && results.shadowCullData != nullptr &&
            (node.rendererData.flags & kRendererReceiveShadows) != 0 &&
            IsInShadowRange(node.transformInfo.worldAABB, *results.shadowCullData))
        {
            const AABB& box = node.transformInfo.worldAABB;
            AddForwardShadowReceivers(*shadows, MinMaxAABB(box.GetMin(), box.GetMax()),
                                      loop->GetLightRecord(int32_t(k)), !vertexLit && subShader->HasForwardAdd(),
                                      context.worldToCamera, results.shadowCullData->shadowDistance);
        }

        int32_t accepted = 0;
        // Counted ahead of the second walk because the first item already needs to know whether
        // others follow. Counting stops at two, as only "more than one" matters.
        for (int32_t i = 0; i < subShader->GetPassCount() && accepted < 2; ++i)
            if (AcceptsPass(*subShader->GetPass(i), vertexLit, lightmapped, additive, material, softVegetation))
                ++accepted;
        bool first = true;
        for (int32_t i = 0; i < subShader->GetPassCount(); ++i)
        {
            ShaderPass& pass = *subShader->GetPass(i);
            if (!AcceptsPass(pass, vertexLit, lightmapped, additive, material, softVegetation))
                continue;
            // The pass index sits in the low bits and the pass type from bit 8 up: pass 2 of type
            // 4 gives 0x402.
            uint32_t flags = uint32_t(i) | (uint32_t(pass.GetPassType()) << 8);
            if (first)
                flags |= kForwardItemFirstPass;
            if (accepted >= 2)
                flags |= kForwardItemMultiPass;
            // Prepare is called only for grab passes. When it returns false the pass is still
            // listed, just without the grab flags.
            if (pass.GetKind() == kShaderPassGrab && GrabPasses::Prepare(context.grabPasses, pass, *context.camera))
            {
                flags |= kForwardItemGrabPass;
                loop->loopFlags |= kForwardLoopGrabPass;
            }
            first = false;
            loop->passItems.push_back(ForwardPassItem{&pass, int32_t(k), flags});
        }
    }

    // Front to back unless the GPU removes hidden surfaces itself (cameras keep the default opaque sort).
    loop->frontToBack = !GetGraphicsCaps().hasHiddenSurfaceRemoval;
    // Without a job queue the sort runs here and the fence stays as it was created, with nothing
    // to wait for.
    if (JobQueueExists())
        ScheduleJob(loop->sortFence, &SortPassItemsJob, loop);
    else
        SortPassItemsJob(loop);
    return loop;
}

// Runs on the calling thread and hands only the item drawing to the device. Shadow maps, target
// set-up and the camera's "before" command buffers have to be done before ExecuteAsync, and the
// "after" buffers are issued behind it.
void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& list,
                               CullResults& results, bool opaque, bool noDynamicBatching, bool clearCameraTarget,
                               uint32_t cameraSetupFlags)
{
    (void)cameraSetupFlags;
    ProfilerMarkerScope scope(opaque ? s_OpaqueMarker : s_AlphaMarker);
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The lights' shadow maps are prepared in jobs while the loop sorts, and drawn before the camera's target
    // is set up for the objects.
    ForwardShadowMaps shadowMaps;
    // The transparent loop passes no shadow set, so its objects add no receivers and its shadow
    // map structure stays empty.
    ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(context, list, results, opaque, noDynamicBatching,
                                                                   opaque ? &shadowMaps : nullptr);
    if (opaque)
        PrepareForwardShadowMaps(context, results, shadowMaps);
    RenderForwardShadowMaps(context, shadowMaps);
    // The job reads the textures and matrices; the headers stay with this function.
    loop->mainShadowMap = shadowMaps.main;
    loop->mainShadowMap.header = nullptr;
    loop->localShadowMaps = shadowMaps.local;
    for (ForwardShadowMap& map : loop->localShadowMaps)
        map.header = nullptr;

    // Set again here because drawing shadow maps uses the lights' own views.
    device.SetViewMatrix(context.worldToCamera);
    if (clearCameraTarget)
        context.camera->ClearWithSkybox(false);
    else
        device.ResetActiveSurfacesState();
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    context.camera->ExecuteEventCommandBuffers(opaque ? kCameraEventBeforeForwardOpaque
                                                      : kCameraEventBeforeForwardAlpha);

    // One job on every device here; the several-scratch path with its projector-queue job is not needed.
    const int32_t itemCount = int32_t(loop->passItems.size());
    ForwardShaderRenderLoopScratch* scratch =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ForwardShaderRenderLoopScratch>(kMemTempJobAlloc);
    // The job works on a private copy. It is taken after the ambient set-up and the command
    // buffers, so whatever they changed in the camera's context is included.
    scratch->passContext.CopyFrom(GetCameraRenderPassContext());
    if (shadowMaps.main.texture != nullptr)
        BindForwardShadowMap(shadowMaps.main, scratch->passContext, device);
    // Keeps the context alive while the job uses it; the scratch's cleanup releases it.
    context.AddRef();
    scratch->context = &context;
    scratch->firstItem = 0;
    scratch->endItem = itemCount;
    // Receiver records start right behind the regular nodes.
    scratch->firstProjector = context.queue->GetNodeCount();
    // The two loops split the queues without overlap: opaque covers 0 to 2500 and transparent 2501
    // to 4999, as endQueue is exclusive.
    scratch->startQueue = scratch->currentQueue = opaque ? 0 : 2501;
    scratch->endQueue = opaque ? 2501 : 5000;
    scratch->surfaceWidth = device.GetActiveRenderSurfaceWidth();
    scratch->surfaceHeight = device.GetActiveRenderSurfaceHeight();
    scratch->last = true;
    GfxDeviceAsyncCommand::ArgScratch* scratches[1] = {scratch};
    // The sort fence goes along because the job depends on the final order of passItems.
    device.ExecuteAsync(1, &ForwardRenderJob, scratches, loop, loop->sortFence);
    scratch->Release();

    // Set once more so that the command buffers below start from the camera's view whatever the
    // drawing left behind.
    device.SetViewMatrix(context.worldToCamera);
    context.camera->ExecuteEventCommandBuffers(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    device.ReleaseAsyncCommandArg(loop);
    ReleaseForwardShadowMaps(shadowMaps);
}
