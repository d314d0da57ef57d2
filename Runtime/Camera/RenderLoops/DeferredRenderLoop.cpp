/*
 * Draws a camera's opaque objects by deferred shading: surfaces go into a G-buffer, and light is
 * then added in screen space. DoDeferredRenderLoop drives it: it copies the object list, has it
 * sorted and split into deferred and leftover objects, then runs the G-buffer, reflections,
 * lighting and, without HDR, a final pass onto the camera's target. The steps share one
 * reference-counted DeferredRenderLoop. Sorting and splitting may run as jobs that write its
 * objects, flags and receiver bounds, so the main thread completes prepareFence before it reads
 * those results or the leftovers. Stencil bits written with the G-buffer tell later passes which
 * pixels are deferred and which light layers they belong to.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
ProfilerMarker s_GBufferMarker(kProfilerCategoryRender, "RenderDeferred.GBuffer");
ProfilerMarker s_GBufferJobMarker(kProfilerCategoryRender, "RenderDeferred.GBufferJob");
ProfilerMarker s_FinalPassMarker(kProfilerCategoryRender, "RenderDeferred.FinalPass");
ProfilerMarker s_CombineMarker(kProfilerCategoryRender, "RenderDeferred.CombineDepthNormals");
ProfilerMarker s_ForwardToDepthMarker(kProfilerCategoryRender, "RenderDeferred.ForwardObjectsToDepth");

// Indices below this value count as a lightmap, so both 0xFFFE and 0xFFFF mean none in
// IsDeferredLightmapped. PrepareDeferredObjects compares with 0xFFFF itself in its shadowmask
// test, where 0xFFFE therefore behaves like a used index.
constexpr uint16_t kDeferredNoLightmap = 0xFFFE;
// Lower bound on the objects per G-buffer job, so a short list is not cut into many tiny ranges.
constexpr int32_t kDeferredMinJobBatch = 128;
// Camera-stack temporaries of the G-buffer targets 0 to 4.
constexpr int kGBufferTemporaryTypes[5] = {10, 11, 12, 13, 16};
constexpr uint32_t kFormatRGB10A2 = 75;
constexpr uint32_t kRenderUsage = 5;

// Copies the bits with memcpy because reading a float through an integer pointer breaks the
// aliasing rules. DeferredObjectLess takes its distance buckets from the result.
uint32_t DeferredFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Compares the tag of the pass type with the material's disabled list. passType indexes the tag
// table unchecked, so it must be a valid pass type.
bool IsDeferredPassDisabled(const SharedMaterialData& material, int32_t passType)
{
    const ShaderTagID name = shadertag::kPassTypes[passType];
    for (const ShaderTagID& disabled : material.m_DisabledPasses)
        if (disabled == name)
            return true;
    return false;
}

bool IsDeferredLightmapped(const RenderNode& node)
{
    return node.rendererData.lightmapIndex < kDeferredNoLightmap;
}

// A lightmapped node reports mode 0 whatever its flags say. Callers that need to tell
// "lightmapped" from "mode 0" must therefore also ask IsDeferredLightmapped.
int32_t EffectiveLightProbeMode(const RenderNode& node)
{
    if (IsDeferredLightmapped(node))
        return 0;
    return int32_t((node.rendererData.flags & kRendererLightProbeUsageMask) >> kRendererLightProbeUsageShift);
}

// Must finish before PrepareDeferredObjects runs, since the flags written there are matched to
// objects by index. The sort is stable, so entries that compare as equivalent keep the order they
// arrived in.
void SortDeferredObjectsJob(void* userData)
{
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    const RenderNodeQueue& nodes = *loop.context->queue;
    const bool distance = loop.distanceSort;
    std::stable_sort(loop.objects.begin(), loop.objects.end(),
                     [&nodes, distance](const RenderObjectEntry& a, const RenderObjectEntry& b)
                     { return DeferredObjectLess(distance, nodes, a, b); });
}

void PrepareDeferredObjectsJob(void* userData)
{
    PrepareDeferredObjects(*static_cast<DeferredRenderLoop*>(userData));
}

// Projected half-size of the bounds along the view direction (the view matrix's third row).
float ViewExtent(const Matrix4x4f& view, const AABB& bounds)
{
    // Absolute values pick the box corner that reaches furthest along the view axis, whatever the
    // signs in the row. With a row of (0, 0.6, 0.8) and extents (1, 2, 3) the result is 0 + 1.2 +
    // 2.4 = 3.6.
    return std::fabs(view.Get(2, 0)) * bounds.m_Extent.x + std::fabs(view.Get(2, 1)) * bounds.m_Extent.y +
           std::fabs(view.Get(2, 2)) * bounds.m_Extent.z;
}

// Relies on the receiver box starting inverted, minimum at +infinity and maximum at -infinity, so
// that the first box added simply replaces it.
void GrowBounds(DeferredRenderLoop& loop, const AABB& bounds)
{
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    loop.receiverMin = Vector3f(std::min(loop.receiverMin.x, lo.x), std::min(loop.receiverMin.y, lo.y),
                                std::min(loop.receiverMin.z, lo.z));
    loop.receiverMax = Vector3f(std::max(loop.receiverMax.x, hi.x), std::max(loop.receiverMax.y, hi.y),
                                std::max(loop.receiverMax.z, hi.z));
}

void SetPassTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    TexturePropertyKey key(GetPropertyID(name));
    context.m_Properties.SetTexture(key, texture);
}

// A name the built-in table does not know is ignored without an error. Setting the dirty mark goes
// with each write to the values.
void SetBuiltinVectorByName(GfxDevice& device, const char* name, const Vector4f& value)
{
    int32_t index = -1;
    if (!FindBuiltinVectorParam(name, index) || index < 0)
        return;
    device.GetBuiltinParamValues().SetVector(index, value.x, value.y, value.z, value.w);
    device.GetBuiltinParamValues().dirty = 1;
}

// Writes the fourth component alone and leaves x, y and z as the device last had them, which
// SetBuiltinVectorByName could not do.
void SetBuiltinVectorW(GfxDevice& device, const char* name, float w)
{
    int32_t index = -1;
    if (FindBuiltinVectorParam(name, index) && index >= 0)
    {
        device.GetBuiltinParamValues().vectors[index][3] = w;
        device.GetBuiltinParamValues().dirty = 1;
    }
}

// A null texture stands for the back buffer. A texture not yet created is created here, because
// its surface is needed for binding straight away.
RenderSurfaceBase* ColorSurfaceOf(RenderTexture* texture, GfxDevice& device)
{
    if (texture == nullptr)
        return device.GetBackBufferColorSurface();
    if (!texture->IsCreated())
        texture->Create();
    return texture->GetColorSurface();
}

// Follows the same rule as ColorSurfaceOf: null means the back buffer, and an uncreated texture is
// created first.
RenderSurfaceBase* DepthSurfaceOf(RenderTexture* texture, GfxDevice& device)
{
    if (texture == nullptr)
        return device.GetBackBufferDepthSurface();
    if (!texture->IsCreated())
        texture->Create();
    return texture->GetDepthSurface();
}
} // namespace

// -1 means that a layer has no stencil bit; the lookups test for it before they shift by the
// value.
LightLayerStencilTable::LightLayerStencilTable()
{
    for (int32_t& bit : bitOfLayer)
        bit = -1;
}

// Hands out stencil bits 3, 2, 1 and 0 in rising layer order. A mask of 0x124 (layers 2, 5 and 8)
// gives layer 2 bit 3, layer 5 bit 2 and layer 8 bit 1. From the fifth layer on there is no bit
// left: the entry stays -1, though layerCount still counts the layer.
void AssignLightLayerStencilBits(LightLayerStencilTable& table, uint32_t layerMask)
{
    table.layerMask = layerMask;
    table.layerCount = 0;
    int32_t nextBit = 3;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        table.bitOfLayer[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
            continue;
        ++table.layerCount;
        if (nextBit >= 0)
            table.bitOfLayer[layer] = nextBit--;
    }
}

// Returns the layers that at least one light leaves out, by inverting the intersection of the
// culling masks. Masks 0xFFFFFFFF and 0xFFFFFFDF intersect to 0xFFFFFFDF and give 0x20, which is
// layer 5.
uint32_t GetLayersExcludedByLights(const VisibleLightSet& lights)
{
    if (lights.lights.empty())
        return 0;
    // Starting from all ones means that lights with an empty mask, which are skipped, do not mark
    // every layer as excluded. If all masks are empty the result is 0.
    uint32_t common = ~0u;
    for (const VisibleLight& light : lights.lights)
        if (light.cullingMask != 0)
            common &= light.cullingMask;
    return ~common;
}

// Collects the stencil bits of the layers this light must not touch. With layers 2, 5 and 8 on
// bits 3, 2 and 1, a mask lacking layers 5 and 8 gives 4 | 2 = 6. A left-out layer without a bit
// adds nothing, so this value cannot express it.
uint32_t GetLightLayerStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table)
{
    if (cullingMask == ~0u)
        return 0;
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.bitOfLayer[layer] != -1)
            bits |= 1u << table.bitOfLayer[layer];
    return bits;
}

// Builds the value an object writes to the stencil: the deferred-object mark, the not-lightmapped
// mark where it applies, and the bit of its layer if the table gave it one. The layer bits match
// those GetLightLayerStencilBits returns.
uint32_t GetDeferredStencilReference(const RenderNode& node, const LightLayerStencilTable& table)
{
    uint32_t reference = kDeferredStencilObject;
    // The second test is needed because a lightmapped node has an effective probe mode of 0 and
    // would pass the first.
    if (EffectiveLightProbeMode(node) < 2 && !IsDeferredLightmapped(node))
        reference |= kDeferredStencilNotLightmapped;
    const int32_t layer = node.layer;
    // The range check protects both the table index and the shift.
    if (layer >= 0 && layer < 32 && table.bitOfLayer[layer] != -1)
        reference |= 1u << table.bitOfLayer[layer];
    return reference;
}

// Compares from the coarsest key to the finest, so that draws able to share state end up next to
// each other. The keys above the static-batch split must stay the same for both kinds of object,
// or the ordering would stop being consistent and std::stable_sort would have undefined behaviour.
bool DeferredObjectLess(bool distanceSort, const RenderNodeQueue& nodes, const RenderObjectEntry& a,
                        const RenderObjectEntry& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    if (distanceSort)
    {
        // The top eight bits are the sign and the upper seven exponent bits, so a bucket spans a
        // factor of four: 2.0 up to just under 8.0 gives 0x40, and 8.0 starts 0x41. Such coarse
        // steps order by distance roughly and leave room for the state keys below to group objects
        // inside a bucket.
        const uint32_t bucketA = DeferredFloatBits(a.sortDistance) >> 24;
        const uint32_t bucketB = DeferredFloatBits(b.sortDistance) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB;
    }
    const RenderNode& na = nodes.GetNode(a.nodeIndex);
    const RenderNode& nb = nodes.GetNode(b.nodeIndex);
    const uint16_t batchA = na.rendererData.staticBatchInfo.subMeshCount;
    const uint16_t batchB = nb.rendererData.staticBatchInfo.subMeshCount;
    // Two static-batched objects are ordered by sort key, then geometry, then first sub-mesh,
    // which puts neighbouring pieces of one geometry side by side. Their lightmap indices are not
    // compared in this branch.
    if (batchA != 0 && batchB != 0)
    {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        if (na.geometryID != nb.geometryID)
            return int32_t(na.geometryID) < int32_t(nb.geometryID);
        return na.rendererData.staticBatchInfo.firstSubMesh < nb.rendererData.staticBatchInfo.firstSubMesh;
    }
    // Exactly one of the two is static-batched here, and it goes first, which keeps the two kinds
    // from mixing within a bucket.
    if ((batchA != 0) != (batchB != 0))
        return batchA != 0;
    // Packs both 16-bit indices into one value: lightmap 3 with dynamic index 0xFFFF becomes
    // 0xFFFF0003. DrawDeferredPassObjects packs its draw key the same way, so objects sorted
    // together here also match there.
    const uint32_t lightmapsA =
        uint32_t(na.rendererData.lightmapIndex) | (uint32_t(na.rendererData.dynamicLightmapIndex) << 16);
    const uint32_t lightmapsB =
        uint32_t(nb.rendererData.lightmapIndex) | (uint32_t(nb.rendererData.dynamicLightmapIndex) << 16);
    if (lightmapsA != lightmapsB)
        return lightmapsA < lightmapsB;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    // Descending, unlike the keys above.
    if (a.instancingKey != b.instancingKey)
        return a.instancingKey > b.instancingKey;
    // Last tie-break, larger value first. Entries equal here as well are equivalent, and the
    // stable sort keeps their order.
    return a.sortDistance > b.sortDistance;
}

// Returns a sub-shader index only if that sub-shader really holds a pass of the requested type. It
// returns -1 for a missing shader, an index out of range or no matching pass, and
// PrepareDeferredObjects then sends the object to the leftovers.
int32_t FindDeferredSubShader(const RenderObjectEntry& entry, int32_t passType)
{
    const ShaderImpl* impl = entry.shader != nullptr ? entry.shader->GetShaderImpl() : nullptr;
    if (impl == nullptr)
        return -1;
    // A sub-shader already chosen for the entry wins; -1 means none was, and the shader is asked
    // for the one that suits the rendering path of the pass.
    const int32_t index = entry.subShaderIndex != -1
                              ? entry.subShaderIndex
                              : impl->GetRenderingPathSubShader(GetPassTypeRenderingPath(passType));
    if (index < 0 || index >= impl->GetSubShaderCount())
        return -1;
    const SubShader& subShader = impl->GetSubShader(index);
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetPassType() == passType)
            return index;
    return -1;
}

// Returns true, and grows the receiver box, when the object receives shadows and its nearest point
// lies within the shadow distance. The box later limits which shadow work
// CollectDeferredShadowLights has to consider.
bool AddDeferredShadowReceiver(DeferredRenderLoop& loop, const RenderObjectEntry& entry, const RenderNode& node)
{
    const AABB& bounds = node.transformInfo.worldAABB;
    // Subtracting the extent gives the depth of the nearest point. With a shadow distance of 50
    // and an extent of 3.6, an object at depth 52 counts (48.4) and one at 60 does not (56.4). An
    // object exactly at the limit counts.
    const bool nearby = !(loop.shadowDistance < entry.viewDepth - ViewExtent(loop.context->worldToCamera, bounds));
    if (!nearby || (node.rendererData.flags & kRendererReceiveShadows) == 0)
        return false;
    GrowBounds(loop, bounds);
    return true;
}

// Splits the sorted objects: those that can be deferred get their sub-shader index, the others are
// copied to the leftovers and flagged. It may run as a job and writes several fields of the loop,
// so those may not be read elsewhere before prepareFence completes.
void PrepareDeferredObjects(DeferredRenderLoop& loop)
{
    dynamic_array<RenderObjectEntry>& leftovers = *loop.leftovers;
    // New entries are appended after whatever the list already holds, hence the sum of both sizes.
    leftovers.reserve(leftovers.size() + loop.objects.size());
    loop.forwardNeedsShadows = false;
    loop.forwardFlags.resize_initialized(loop.objects.size(), 0);
    std::fill(loop.forwardFlags.begin(), loop.forwardFlags.end(), uint8_t(0));
    const RenderNodeQueue& nodes = *loop.context->queue;
    uint32_t deferredLayers = 0;
    for (size_t k = 0; k < loop.objects.size(); ++k)
    {
        RenderObjectEntry& entry = loop.objects[k];
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        // Called for each object before the split, so the receiver box covers deferred and
        // leftover objects alike.
        const bool needsShadows = AddDeferredShadowReceiver(loop, entry, node);
        const int32_t subShader = FindDeferredSubShader(entry, kPassDeferred);
        const bool lightmapped = IsDeferredLightmapped(node);
        // An object goes forward if it has no deferred pass, if it is lightmapped or has probe
        // mode 2 or higher while the main light is mixed, or if its lightmap index is not 0xFFFF
        // while shadowmasks are left to the forward path.
        const bool forward =
            subShader == -1 || ((lightmapped || EffectiveLightProbeMode(node) >= 2) && loop.mainLightMixed) ||
            (node.rendererData.lightmapIndex != 0xFFFF && loop.shadowmaskMode == kDeferredShadowmaskForward);
        if (forward)
        {
            // The forward loop chooses its own sub-shader.
            leftovers.push_back(entry);
            // The entry stays in the list and is only flagged. Removing it would shift the indices
            // that forwardFlags and the job ranges depend on.
            loop.forwardFlags[k] |= kDeferredObjectLeftover;
            loop.forwardNeedsShadows = loop.forwardNeedsShadows || needsShadows;
            continue;
        }
        // Stored so that DrawDeferredPassObjects can use the sub-shader directly without searching
        // the passes again.
        entry.subShaderIndex = int16_t(subShader);
        if (node.layer >= 0 && node.layer < 32)
            deferredLayers |= 1u << node.layer;
    }
    // There are four layer bits, so they go to layers that both hold a deferred object and are
    // left out by some light. Objects on layers 0 and 5 with lights excluding 5 and 9 leave a mask
    // of 0x20, and layer 5 gets bit 3.
    AssignLightLayerStencilBits(loop.lightLayers, deferredLayers & loop.excludedLayers);
}

// Gives back the shared lightmap data that RenderGBuffer acquired. It stays null when there were
// no lightmap settings.
DeferredRenderLoop::~DeferredRenderLoop()
{
    if (lightmapData != nullptr)
        lightmapData->Release();
}

// Balances the context AddRef that RenderGBuffer makes for each scratch. Clearing the pointer
// makes a second call harmless.
void DeferredRenderLoopScratch::ThreadedCleanup()
{
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// Walks one range of the sorted list and joins consecutive draws into a batch until some state
// differs. It needs the results of PrepareDeferredObjects, and the entries it draws must have a
// shader and material data, which it uses without null checks.
void DrawDeferredPassObjects(const DeferredRenderLoop& loop, int32_t first, int32_t end, int32_t passType,
                             DeviceStencilState* stencil, bool dynamicBatching, ShaderPassContext& passContext,
                             GfxDevice& device)
{
    const RenderNodeQueue& nodes = *loop.context->queue;
    DrawBatcher batcher(device, nodes, dynamicBatching, true, false);
    DrawKey previous;
    bool havePrevious = false;
    for (int32_t k = first; k < end; ++k)
    {
        const RenderObjectEntry& entry = loop.objects[size_t(k)];
        if ((loop.forwardFlags[size_t(k)] & kDeferredObjectLeftover) != 0 || entry.subShaderIndex < 0)
            continue;
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        const SharedMaterialData* material = node.materials[entry.GetMaterialIndex()].sharedMaterialData;
        const SubShader& subShader = entry.shader->GetShaderImpl()->GetSubShader(entry.subShaderIndex);
        const bool negative = (node.transformInfo.transformType & 4u) != 0;
        batcher.SetLightmapST(node);
        batcher.SetLODFade(node.lodFade);
        const uint32_t reference = stencil != nullptr ? GetDeferredStencilReference(node, loop.lightLayers) : 0u;
        // The loop does not stop at the first match: each pass of the requested type that the
        // material leaves enabled is drawn.
        for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        {
            ShaderPass& pass = *subShader.GetPass(i);
            if (pass.GetPassType() != passType || IsDeferredPassDisabled(*material, passType))
                continue;
            // Holds what must be equal for two draws to share a batch: material, shader, pass,
            // sub-shader, mirrored scale, LOD fading, both lightmap indices and the stencil
            // reference. A state set inside the block below needs a place in this key, or a draw
            // could continue a batch that was set up differently.
            DrawKey key;
            key.material = material;
            key.shader = entry.shader;
            key.pass = &pass;
            key.stateWord = (uint32_t(entry.subShaderIndex) & kDrawStateSubShaderMask) |
                            (negative ? kDrawStateNegativeScale : 0u) | (node.lodFade > 0 ? kDrawStateLODFade : 0u);
            key.lightmapIndices =
                uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.dynamicLightmapIndex) << 16);
            key.stencilRef = int32_t(reference);
            // The first draw has nothing to compare with, so it takes a non-zero reason, which
            // forces the state setup below.
            int32_t reason = havePrevious ? CompareDrawKeys(key, previous) : kFlushOther;
            // Equal keys are not enough; the batcher may still refuse the node.
            if (reason == 0)
                reason = batcher.CanContinueBatch(node, node.customPropertyHash);
            if (reason != 0)
            {
                // Flushing comes before any state change, because the pending draws belong to the
                // old state.
                batcher.Flush(reason);
                if ((key.stateWord & kDrawStateLODFade) != 0)
                    passContext.m_Keywords.Enable(kKeywordLODFadeCrossfade);
                else
                    passContext.m_Keywords.Disable(kKeywordLODFadeCrossfade);
                batcher.SetWinding(negative);
                const bool shadowmask = loop.shadowmaskMode == kDeferredShadowmaskTarget4;
                if (loop.lightmapData != nullptr)
                {
                    const LightmapIndexPair pair{node.rendererData.lightmapIndex,
                                                 node.rendererData.dynamicLightmapIndex};
                    SetObjectLightmaps(*loop.lightmapData, pair, passContext, device);
                    SetShadowMaskTexture(shadowmask, *loop.lightmapData, pair, passContext, false, device);
                }
                if (shadowmask)
                    passContext.m_Keywords.Enable(kKeywordShadowsShadowmask);
                else
                    passContext.m_Keywords.Disable(kKeywordShadowsShadowmask);
                // Comes after the keywords and lightmap textures, so that the pass is prepared
                // with the values chosen for this batch.
                batcher.PreparePass(passContext, *material, entry.shader, pass, node.batchFlags, false);
                if (stencil != nullptr)
                    device.SetStencilState(stencil, int32_t(reference | device.GetStencilRefMask()));
                // Updating the key on a state change is enough: a draw that continues the batch
                // compared equal to it.
                previous = key;
                havePrevious = true;
            }
            batcher.AddDraw(entry.nodeIndex, entry.subMeshIndex);
        }
    }
    // The last batch has no later state change to flush it.
    batcher.Flush(kFlushOther);
    batcher.ResetPerObjectState();
    // The instancing keyword and the winding may be left over from the last batch, so both are
    // reset for whatever draws next.
    passContext.m_Keywords.Disable(kKeywordInstancingOn);
    device.SetBackfaceMode(false);
}

// Runs one range of the G-buffer on its own copy of the pass context, while the loop is shared and
// read as const. The decode values are set here because RenderGBuffer copies them to the loop, not
// to the context.
void DeferredGBufferJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_GBufferJobMarker);
    DeferredRenderLoopScratch& scratch = *static_cast<DeferredRenderLoopScratch*>(base);
    const DeferredRenderLoop& loop = *static_cast<const DeferredRenderLoop*>(arg);
    SetLightmapDecodeValues(loop.lightmapDecode, loop.realtimeLightmapDecode, scratch.passContext);
    DrawDeferredPassObjects(loop, scratch.firstItem, scratch.endItem, kPassDeferred, scratch.stencil,
                            (loop.flags & kDeferredLoopDynamicBatching) != 0, scratch.passContext, *scratch.device);
}

// Chooses and clears the G-buffer targets, then issues the object draws as jobs over ranges of the
// sorted list. The jobs depend on prepareFence, so this function avoids the results of the prepare
// step, which may still be running.
void RenderGBuffer(DeferredRenderLoop& loop, DeferredGBuffer& gbuffer)
{
    ProfilerMarkerScope scope(s_GBufferMarker);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.context->camera;
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    device.SetBackfaceMode(false);
    GfxStencilState stencilDesc = {};
    stencilDesc.enabled = 1;
    stencilDesc.readMask = 0xFF;
    // 0xCF leaves out bits 4 and 5, so their contents survive the pass. The layer bits 0 to 3 lie
    // inside the mask.
    stencilDesc.writeMask = 0xCF;
    stencilDesc.frontFunction = stencilDesc.backFunction = 8;
    stencilDesc.frontPassOp = stencilDesc.backPassOp = 2;
    DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t colorFormat = caps.GetDefaultFormat(kDefaultFormatLDR);
    // A result of 0 means that there is no linear counterpart, and the colour format itself is
    // used.
    const uint32_t linear = GetLinearFormat(colorFormat) != 0 ? GetLinearFormat(colorFormat) : colorFormat;
    // Targets 2 and 3 use this format if the device supports it exactly for rendering, and
    // otherwise fall back to the linear one.
    const uint32_t packed = caps.IsFormatSupported(kFormatRGB10A2, kRenderUsage, kFormatSupportExact) ? kFormatRGB10A2
                                                                                                          : linear;
    const uint32_t formats[5] = {colorFormat, colorFormat, packed, packed, linear};
    const uint32_t dynamicScale = stack != nullptr && stack->IsDynamicallyScaled() ? kRenderBufferDynamicScale : 0u;
    gbuffer.count = 5;
    RenderTexture* clearList[4] = {};
    int32_t clearCount = 0;
    for (int32_t i = 0; i < 5; ++i)
    {
        gbuffer.targets[i] = nullptr;
        // With HDR, target 3 is the camera's own texture. It is kept out of clearList because
        // ClearWithSkybox clears it further down.
        if (i == 3 && gbuffer.hdr)
        {
            gbuffer.targets[i] = gbuffer.cameraTarget;
            continue;
        }
        // Target 4 exists only to carry shadowmasks; without it the G-buffer has four targets.
        if (i == 4 && loop.shadowmaskMode != kDeferredShadowmaskTarget4)
        {
            gbuffer.count = 4;
            continue;
        }
        RenderTexture* target =
            stack != nullptr ? stack->GetOrCreateTemporary(kGBufferTemporaryTypes[i], -1, -1, 0, formats[i],
                                                           dynamicScale, 1, 0)
                             : nullptr;
        if (target != nullptr)
        {
            target->SetFilterMode(0);
            target->SetName("Deferred GBuffer");
        }
        gbuffer.targets[i] = target;
        // Target 4 is left out of this list because it is cleared to white, while the listed
        // targets are cleared to zero.
        if (i < 4 && target != nullptr)
            clearList[clearCount++] = target;
    }
    gbuffer.lightBuffer = gbuffer.targets[3];
    if (gbuffer.depth == nullptr)
        gbuffer.depth = DepthSurfaceOf(gbuffer.cameraTarget, device);

    // A camera that does not clear keeps its depth, but the temporaries still get a colour clear,
    // since their old contents mean nothing to this camera.
    const bool keepDepth = camera.GetClearFlags() == Camera::kDontClear;
    const uint32_t clearFlags = keepDepth ? kGfxClearColor : kGfxClearAll;
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    // Must precede the object draws, which add to this same texture. There is no final pass in HDR
    // that could draw the background later.
    if (gbuffer.hdr)
    {
        RenderSurfaceBase* color = ColorSurfaceOf(gbuffer.cameraTarget, device);
        RenderTexture::SetActive(1, &color, gbuffer.depth, gbuffer.cameraTarget, 0, -1, 0, 0);
        camera.ClearWithSkybox(false);
    }
    // Pixels that no deferred object covers keep 1 in each channel.
    if (gbuffer.targets[4] != nullptr)
    {
        RenderTexture::SetActive(gbuffer.targets[4]);
        GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1.0f, 0, passContext);
    }
    RenderSurfaceBase* colors[5] = {};
    for (int32_t i = 0; i < clearCount; ++i)
        colors[i] = ColorSurfaceOf(clearList[i], device);
    if (clearCount > 0 && device.GetSinglePassStereo() == kSinglePassStereoSideBySide)
    {
        // Double-wide: each target cleared alone across both eyes, then all of them bound together.
        for (int32_t i = 0; i < clearCount; ++i)
        {
            RenderTexture::SetActive(1, &colors[i], gbuffer.depth, clearList[i], 0, -1, 0, 0);
            GraphicsHelper::Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, passContext);
        }
        RenderTexture::SetActive(clearCount, colors, gbuffer.depth, clearList[0], 0, -1, 0, 0);
    }
    else if (clearCount > 0)
    {
        RenderTexture::SetActive(clearCount, colors, gbuffer.depth, clearList[0], 0, -1, 0, 0);
        GraphicsHelper::Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, passContext);
    }
    // Rebuilds the list with the targets that were cleared separately. With HDR and no shadowmask,
    // three were cleared and four are needed, so they are bound again; without either, both counts
    // are four and the binding above already fits.
    int32_t activeCount = 0;
    for (int32_t i = 0; i < gbuffer.count; ++i)
        if (gbuffer.targets[i] != nullptr || (i == 3 && gbuffer.hdr))
            colors[activeCount++] = ColorSurfaceOf(gbuffer.targets[i], device);
    if (activeCount != clearCount && activeCount > 0)
        RenderTexture::SetActive(activeCount, colors, gbuffer.depth, gbuffer.targets[0], 0, -1, 0, 0);
    // The G-buffer passes fill the whole surface; the camera's own viewport is restored in the
    // final pass and at the end of the loop.
    device.SetViewport(RectInt(0, 0, device.GetActiveRenderSurfaceWidth(), device.GetActiveRenderSurfaceHeight()));
    device.SetViewMatrix(loop.context->worldToCamera);
    camera.ExecuteEventCommandBuffers(kCameraEventBeforeGBuffer);

    // Without deferred reflections the objects take their probes in this pass, so the probe data
    // must be ready before they are drawn.
    if ((loop.flags & kDeferredLoopReflections) == 0)
        CompleteFence(loop.context->preparedRenderData->perObjectCulling.probeFence);
    if (LightmapSettings* lightmaps = GetLightmapSettings())
    {
        // Acquired once per loop and released by the loop's destructor. It must be in place before
        // the jobs start, as they read it from the loop.
        if (loop.lightmapData == nullptr)
            loop.lightmapData = lightmaps->AcquireSharedData();
        lightmaps->GetLightmapDecodeValues(loop.lightmapDecode);
        lightmaps->GetRealtimeLightmapDecodeValues(loop.realtimeLightmapDecode);
    }
    // Missing build settings count as dynamic batching being on.
    const BuildSettings* build = GetBuildSettingsPtr();
    loop.flags = uint8_t((loop.flags & ~kDeferredLoopDynamicBatching) |
                         ((build == nullptr || build->enableDynamicBatching) ? kDeferredLoopDynamicBatching : 0));

    // An HDR camera's light buffer is its target: objects write no encoded emission there.
    if (gbuffer.hdr)
        passContext.m_Keywords.Enable(kKeywordHDROn);
    else
        passContext.m_Keywords.Disable(kKeywordHDROn);

    // One job on every device here; each job draws its range in sorted order.
    const int32_t count = int32_t(loop.objects.size());
    const int32_t jobCount = std::max(1, device.GetRenderJobCount(count));
    // For 300 objects and a job count of 1 this gives 301, a single range. A job count of 4 gives
    // 76, raised to 128, which makes the ranges 0-128, 128-256 and 256-300.
    const int32_t perJob = std::max(kDeferredMinJobBatch, count / jobCount + 1);
    GfxDeviceAsyncCommand::ArgScratch* scratches[16] = {};
    int32_t scratchCount = 0;
    // The first test creates one job even for an empty list. The array limits the number of ranges
    // to 16.
    for (int32_t first = 0; scratchCount == 0 || (first < count && scratchCount < 16); first += perJob)
    {
        DeferredRenderLoopScratch* scratch =
            SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DeferredRenderLoopScratch>(kMemTempJobAlloc);
        // Each job gets its own copy, taken after the HDR keyword is set, so that jobs can change
        // keywords and textures independently.
        scratch->passContext.CopyFrom(passContext);
        scratch->stencil = stencil;
        scratch->firstItem = first;
        scratch->endItem = std::min(count, first + perJob);
        loop.context->AddRef();
        scratch->context = loop.context;
        scratches[scratchCount++] = scratch;
    }
    // Stretches the last range to the end, so no object is dropped if the limit of 16 is reached
    // first.
    if (scratchCount > 0)
        static_cast<DeferredRenderLoopScratch*>(scratches[scratchCount - 1])->endItem = count;
    device.ExecuteAsync(scratchCount, &DeferredGBufferJob, scratches, &loop, loop.prepareFence);
    camera.ExecuteEventCommandBuffers(kCameraEventAfterGBuffer);
    // Drops the references held since creation; the context reference of each scratch goes in
    // ThreadedCleanup.
    for (int32_t i = 0; i < scratchCount; ++i)
        scratches[i]->Release();
}

// Draws the background and then puts the light buffer over it, on a camera target that is not HDR.
// It must follow the lighting, which finishes the light buffer.
void RenderDeferredFinalPass(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer)
{
    ProfilerMarkerScope scope(s_FinalPassMarker);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    Material* material = RefreshBuiltinPassMaterial(kBuiltinShaderDeferredShading, 2);
    device.SetBackfaceMode(false);
    RenderSurfaceBase* color = ColorSurfaceOf(gbuffer.cameraTarget, device);
    // Binds the G-buffer's depth surface along with the camera's colour, because the quad depends
    // on the stencil stored there.
    RenderTexture::SetActive(1, &color, gbuffer.depth, gbuffer.cameraTarget, 0, -1, 0, 0);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    // Wireframe would draw just the outlines of the full-screen quad, so it is turned off here and
    // put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    passContext.m_Properties.SetFloat(GetPropertyID("_StencilNonBackground"), float(kDeferredStencilObject));
    // Colour only: the stencil the G-buffer wrote picks the pixels the quad writes.
    camera.ClearWithSkybox(true);
    // Black stands in for a missing light buffer, so the shader does not sample an unset texture.
    const Texture* lightBuffer = gbuffer.lightBuffer != nullptr ? static_cast<const Texture*>(gbuffer.lightBuffer)
                                                                : static_cast<const Texture*>(GetBlackTexture());
    SetPassTexture(passContext, "_LightBuffer", lightBuffer);
    camera.ExecuteEventCommandBuffers(kCameraEventBeforeFinalPass);
    if (material != nullptr)
    {
        // The quad keeps the camera's depth and stencil bound: only pixels a deferred object covers are written.
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        device.SetWorldMatrix(Matrix4x4f::identity);
        const int32_t channels = material->SetPass(1, passContext, material->GetShader()->GetActiveSubShaderIndex());
        // A negative result means the pass could not be set, so nothing is drawn. The quad lies
        // slightly beyond the near plane, at 0.3003 for a near distance of 0.3, so that rounding
        // does not clip it.
        if (channels >= 0)
            DrawFullScreenQuad(device, camera, channels, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
    }
    camera.ExecuteEventCommandBuffers(kCameraEventAfterFinalPass);
    device.SetWireframe(wireframe);
}

// Runs the deferred steps in order and restores the camera's target, view and keywords afterwards.
// Objects that cannot be deferred are appended to leftovers for the caller to draw.
void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& opaque,
                          dynamic_array<RenderObjectEntry>& leftovers, CullResults& results,
                          RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture, bool& depthMade)
{
    // The outputs are reset before the early returns, so the caller gets defined values in those
    // cases too.
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthMade = false;
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    const ShaderKeywordSet savedKeywords = passContext.m_Keywords;
    Material* shading = RefreshBuiltinPassMaterial(kBuiltinShaderDeferredShading, 2);
    Camera& camera = *context.camera;
    if (shading == nullptr)
    {
        // Nothing opaque is drawn, but the target is still cleared as the camera asks: the final pass would.
        camera.ClearWithSkybox(false);
        return;
    }

    DeferredRenderLoop* loop =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    loop->leftovers = &leftovers;
    // A copy, because the loop sorts the entries and writes sub-shader indices into them while the
    // caller's list is const.
    loop->objects = opaque;
    const float infinity = std::numeric_limits<float>::infinity();
    // An inverted box means no receivers yet; GrowBounds depends on this start.
    loop->receiverMin = Vector3f(infinity, infinity, infinity);
    loop->receiverMax = Vector3f(-infinity, -infinity, -infinity);
    // Cameras keep the default opaque sort: front to back unless the GPU removes hidden surfaces itself.
    loop->distanceSort = !GetGraphicsCaps().hasHiddenSurfaceRemoval;
    const VisibleLightSet& lights = results.visibleLights;
    // The first light in the list is taken as the main light when there is one.
    loop->mainLightMixed = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].lightMode == 1;
    // The shadowmask needs a fifth render target. A device limited to four sends the affected
    // objects to the forward path instead.
    if (lights.hasShadowMaskLight)
        loop->shadowmaskMode =
            GetGraphicsCaps().maxMRTs < 5 ? kDeferredShadowmaskForward : kDeferredShadowmaskTarget4;
    loop->excludedLayers = GetLayersExcludedByLights(lights);
    // Without shadow data the distance is 0, which leaves only objects whose bounds reach the
    // camera plane or lie behind it as receivers.
    loop->shadowDistance = results.shadowCullData != nullptr ? results.shadowCullData->shadowDistance : 0.0f;

    // Preparing depends on the sort, so the jobs are chained by sortFence. Without a job queue
    // both run here in the same order.
    if (JobQueueExists())
    {
        ScheduleJob(loop->sortFence, &SortDeferredObjectsJob, loop);
        ScheduleJobDepends(loop->prepareFence, &PrepareDeferredObjectsJob, loop, loop->sortFence);
    }
    else
    {
        SortDeferredObjectsJob(loop);
        PrepareDeferredObjectsJob(loop);
    }

    // Shadow fading and the ambient colour the deferred passes read.
    float fadeDistance = 0, fadeEnd = 0;
    Vector4f lightShadowData(1, 0, 0, 0);
    if (results.shadowCullData != nullptr)
    {
        const Vector4f fadeCenter = GetShadowFadeCenterAndType(*results.shadowCullData, fadeDistance, fadeEnd);
        SetBuiltinVectorByName(device, "zorva_ShadowFadeCenterAndType", fadeCenter);
        lightShadowData = ComputeLightShadowData(camera.GetFar(), 1.0f, fadeDistance, fadeEnd);
    }
    // The G-buffer pass reads the fade with z and w held at 1; the full vector is set just before
    // lighting.
    SetBuiltinVectorByName(device, "zorva_LightmapFade", Vector4f(lightShadowData.x, lightShadowData.y, 1, 1));

    DeferredGBuffer gbuffer;
    gbuffer.cameraTarget = camera.GetCurrentTargetTexture();
    if (gbuffer.cameraTarget != nullptr && !gbuffer.cameraTarget->IsCreated())
        gbuffer.cameraTarget->Create();
    // HDR when the stack gave the camera a float target: a tier without HDR leaves it an 8-bit one.
    gbuffer.hdr = camera.GetHDR() && gbuffer.cameraTarget != nullptr &&
                  IsFloatFormat(gbuffer.cameraTarget->GetColorFormat());
    // Decided before RenderGBuffer, which checks the flag to know whether it has to wait for the
    // per-object probes.
    Material* reflections = RefreshDeferredReflectionsMaterial();
    if (reflections != nullptr)
        loop->flags |= kDeferredLoopReflections;

    RenderGBuffer(*loop, gbuffer);
    // From here on the receiver box, the flags and the leftovers are final and may be read on this
    // thread.
    CompleteFence(loop->prepareFence);
    // Padding gives flat receivers some thickness: a floor at y = 0 becomes -0.01 to 0.01. The
    // test skips a box that was never grown.
    if (loop->receiverMin.x != infinity || loop->receiverMax.x != -infinity)
    {
        loop->receiverMin -= Vector3f(0.01f, 0.01f, 0.01f);
        loop->receiverMax += Vector3f(0.01f, 0.01f, 0.01f);
    }
    DeferredShadowLights shadowLights;
    CollectDeferredShadowLights(shadowLights, lights, results, camera.GetPersistentShadowMaps(),
                                MinMaxAABB(loop->receiverMin, loop->receiverMax));
    // Leftovers are added to the depth so that the screen-space passes see them. This has to wait
    // for prepareFence, which completes the list.
    if (ForwardObjectsNeedDepth(camera, lights) && gbuffer.targets[0] != nullptr)
    {
        ProfilerMarkerScope scope(s_ForwardToDepthMarker);
        RenderForwardObjectsIntoDepth(context, leftovers, gbuffer.targets[0]->GetColorSurface(), gbuffer.depth,
                                      gbuffer.targets[0], (camera.GetDepthTextureMode() & 1u) != 0, passContext);
        if (gbuffer.hdr)
            RenderTexture::SetActive(gbuffer.cameraTarget);
    }

    // The camera's depth pass ran before the loop: its texture is the one the deferred passes read.
    depthTexture = camera.GetBuiltinRenderTarget(3);
    // A depth texture of its own, with its own depth buffer.
    depthMade = depthTexture != nullptr;
    if (depthTexture != nullptr && GetGraphicsCaps().hasDepthTextures)
    {
        SetPassTexture(passContext, "_CameraDepthTexture", depthTexture);
        SetPassTexture(passContext, "_LastCameraDepthTexture", depthTexture);
    }
    const char* const gbufferNames[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2",
                                         "_CameraGBufferTexture3", "_CameraGBufferTexture4"};
    // Binds as many textures as the G-buffer has; with four targets the fifth name is not set
    // here.
    for (int32_t i = 0; i < gbuffer.count; ++i)
        SetPassTexture(passContext, gbufferNames[i], gbuffer.targets[i]);

    // Reflections are added into target 3 before lighting, which continues on the same light
    // buffer.
    if ((loop->flags & kDeferredLoopReflections) != 0)
    {
        RenderTexture* reflectionsTexture = RenderDeferredReflections(*loop, gbuffer);
        RenderReflectionsToEmissive(*loop, gbuffer, reflectionsTexture);
    }
    SetBuiltinVectorByName(device, "zorva_LightmapFade", lightShadowData);
    RenderDeferredLighting(*loop, shadowLights, gbuffer, lightShadowData, shading);

    // The keyword is off during the final steps. Its state is remembered because the saved set
    // restored at the end dates from before the G-buffer and may not contain it.
    const bool cubemap = passContext.m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn);
    passContext.m_Keywords.Disable(kKeywordStereoCubemapRenderOn);
    if (!gbuffer.hdr)
        RenderDeferredFinalPass(*loop, gbuffer);
    else
    {
        // HDR needs no final pass, but command buffers attached to these two events still run.
        camera.ExecuteEventCommandBuffers(kCameraEventBeforeFinalPass);
        camera.ExecuteEventCommandBuffers(kCameraEventAfterFinalPass);
    }
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        ProfilerMarkerScope scope(s_CombineMarker);
        depthNormalsTexture = CombineDepthNormals(camera);
    }
    // The steps above leave other targets and matrices bound, so the camera's own are set again
    // for the drawing that follows.
    RenderTexture::SetActive(gbuffer.cameraTarget, 0, -1, DeferredStereoSlice(device, kDeferredStereoSlices));
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
    SetBuiltinVectorW(device, "zorva_WorldTransformParams", 1.0f);
    ReleaseDeferredShadowLights(shadowLights);
    // The loop was an argument of the asynchronous G-buffer jobs, so the device releases it
    // instead of a direct delete. It must not be used after this line.
    device.ReleaseAsyncCommandArg(loop);
    passContext.m_Keywords = savedKeywords;
    if (cubemap)
        passContext.m_Keywords.Enable(kKeywordStereoCubemapRenderOn);
}
