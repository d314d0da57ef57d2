/*
 * Collects an item for each node and material slot that has a usable shadow-caster pass, sorts the
 * items so that equal state lands together, and draws them in one graphics job through a
 * DrawBatcher. Both entry points fill a reference-counted DepthPass, which keeps the prepared
 * render data alive, and hand it to RunDepthPass. There the sort is scheduled as a job when a job
 * queue exists, and its fence goes to the device together with the draw job. The draw job changes
 * keywords only in its own copy of the pass context.
 */
#include "Runtime/Camera/RenderLoops/DepthPass.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>

namespace
{
ProfilerMarker s_DepthPassJobMarker(kProfilerCategoryRender, "DepthPass.Job");

const int kBuiltinVectorLightShadowBias = 53;
const int kKeywordLODFadeCrossfade = 16;

class DepthPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit DepthPassScratch(MemLabelId label) : ArgScratch(label) {}
};

// Copies the bytes, since reading a float through an integer pointer would break the language's
// aliasing rules.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void SortDepthPassJob(void* userData)
{
    DepthPass& pass = *static_cast<DepthPass*>(userData);
    // Slots of one node can share a key when their material bits match; the slot index then fixes
    // their order. Items equal in both may come out in either order.
    std::sort(pass.items.begin(), pass.items.end(),
              [](const DepthPassItem& a, const DepthPassItem& b)
              { return a.key != b.key ? a.key < b.key : a.materialIndex < b.materialIndex; });
}

void DepthPassJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_DepthPassJobMarker);
    const DepthPass& pass = *static_cast<const DepthPass*>(arg);
    GfxDevice& device = *scratch->device;
    ShaderPassContext& passContext = scratch->passContext;
    const RenderNodeQueue& queue = pass.preparedRenderData->renderNodeQueue;
    DrawBatcher batcher(device, queue, pass.dynamicBatching, pass.instancing, false);
    device.SetViewMatrix(pass.worldToCamera);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVector(kBuiltinVectorLightShadowBias, 0, 0, 0, 0);
    values.dirty = 1;
    SetShadowKeywords(passContext.m_Keywords, kLightDirectional, 1, pass.shadowProjection, false, true);

    // The null start values make the first drawn item fail the test below, so a pass is prepared
    // before the first AddDraw. The test also stops at the material, before CanContinueBatch looks
    // at a pass that was never prepared.
    const SharedMaterialData* lastMaterial = nullptr;
    const ShaderPass* lastPass = nullptr;
    uint32_t lastFlags = 0;
    for (int32_t i = scratch->firstItem; i < scratch->endItem; ++i)
    {
        const DepthPassItem& item = pass.items[size_t(i)];
        const RenderNode& node = queue.GetNode(uint32_t(item.nodeIndex));
        const SharedMaterialData& material = *node.materials[item.materialIndex].sharedMaterialData;
        int32_t passIndex = 0;
        ShaderPass* caster = item.shader->GetShadowCasterPass(item.subShaderIndex, passIndex);
        if (caster == nullptr)
            continue;
        const bool mirrored = (node.transformInfo.transformType & 4u) != 0;
        const uint32_t flags = (uint32_t(item.subShaderIndex) & kDrawStateSubShaderMask) |
                               (mirrored ? kDrawStateNegativeScale : 0u) |
                               (node.lodFade > 0.0f ? kDrawStateLODFade : 0u);
        // Runs before the comparison because it may flush: waiting draws must go out with the old
        // fade value before the new one is written.
        batcher.SetLODFade(node.lodFade);
        const bool same = &material == lastMaterial && caster == lastPass && flags == lastFlags &&
                          batcher.CanContinueBatch(node, node.customPropertyHash) == 0;
        if (!same)
        {
            // Waiting draws belong to the old program and winding, and neither SetWinding nor
            // PreparePass flushes, so they are issued first.
            batcher.Flush(kFlushOther);
            if (node.lodFade > 0.0f)
                passContext.m_Keywords.Enable(kKeywordLODFadeCrossfade);
            else
                passContext.m_Keywords.Disable(kKeywordLODFadeCrossfade);
            batcher.SetWinding(mirrored);
            batcher.PreparePass(passContext, material, item.shader, *caster, node.batchFlags, false);
            lastMaterial = &material;
            lastPass = caster;
            lastFlags = flags;
        }
        batcher.AddDraw(uint32_t(item.nodeIndex), GetMaterialSlotSubMesh(node, item.materialIndex));
    }
    // The last run has no following state change to push it out.
    batcher.Flush(kFlushOther);
    batcher.ResetPerObjectState();
}

// Adds one material slot if it can be drawn, else does nothing. The shader, sub-shader and caster
// pass are all checked here, before the item costs a place in the sort. The caller must make sure
// that node.materials is not null.
void AddItem(DepthPass& pass, const RenderNode& node, int32_t nodeIndex, int32_t slot, float depth,
             const ReplacementPair& replacement, bool opaqueOnly)
{
    const RenderNodeMaterial& slotData = node.materials[slot];
    const SharedMaterialData* material = slotData.sharedMaterialData;
    Shader* shader = material != nullptr ? material->m_Shader : nullptr;
    if (shader == nullptr || shader->GetShaderImpl() == nullptr)
        return;
    // A queue set on the slot wins over the shader's own; a negative value means none is set.
    // Queue 2500 itself still passes the opaque test.
    const int32_t queue =
        slotData.customRenderQueue >= 0 ? slotData.customRenderQueue : shader->GetShaderImpl()->GetQueue();
    if (opaqueOnly && queue > 2500)
        return;
    const int32_t subShader = FindReplacementSubShader(shader, replacement, *material);
    if (subShader < 0)
        return;
    // The sub-shader index belongs to the replacement shader when there is one, so the range check
    // and the pass lookup must use that shader and not the material's.
    Shader* drawn = replacement.shader != nullptr ? replacement.shader : shader;
    if (drawn->GetShaderImpl() == nullptr || subShader >= drawn->GetShaderImpl()->GetSubShaderCount())
        return;
    int32_t passIndex = 0;
    if (drawn->GetShadowCasterPass(subShader, passIndex) == nullptr)
        return;
    const uint64_t key = MakeDepthPassKey(node, subShader, depth, material->m_OwnerMaterial);
    pass.items.push_back(DepthPassItem{key, nodeIndex, subShader, drawn, slot});
}

// Returns a pass whose creating reference the caller owns; RunDepthPass gives it up on each of its
// paths. The reserve counts nodes or entries, so the list may still grow when nodes have several
// slots.
DepthPass* CreateDepthPass(PreparedRenderData& data, bool noDynamicBatching, const Matrix4x4f& worldToCamera,
                           size_t reserve)
{
    DepthPass* pass = SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DepthPass>(kMemTempJobAlloc, data);
    pass->worldToCamera = worldToCamera;
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        pass->shadowProjection = quality->GetCurrent().shadowProjection;
    const BuildSettings* build = GetBuildSettingsPtr();
    // Without build settings dynamic batching counts as enabled; the caller's flag can only turn
    // it off.
    pass->dynamicBatching = (build == nullptr || build->enableDynamicBatching) && !noDynamicBatching;
    pass->instancing = true;
    pass->items.reserve(reserve);
    return pass;
}

void RunDepthPass(DepthPass* pass, ShaderPassContext& passContext)
{
    if (!HasGfxDevice() || pass->items.empty())
    {
        pass->Release();
        return;
    }
    if (JobQueueExists())
        ScheduleJob(pass->sortFence, &SortDepthPassJob, pass);
    else
        SortDepthPassJob(pass);
    // One job: every device here answers one for any item count.
    DepthPassScratch* scratch =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<DepthPassScratch>(kMemTempJobAlloc);
    scratch->passContext.CopyFrom(passContext);
    scratch->firstItem = 0;
    // Sorting reorders the items without changing their number, so the size can be read while the
    // sort job may still be running.
    scratch->endItem = int32_t(pass->items.size());
    GfxDeviceAsyncCommand::ArgScratch* scratches[1] = {scratch};
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsync(1, &DepthPassJob, scratches, pass, pass->sortFence);
    scratch->Release();
    device.ReleaseAsyncCommandArg(pass);
}
} // namespace

DepthPass::DepthPass(MemLabelId label, PreparedRenderData& data)
    : GfxDeviceAsyncCommand::Arg(label), preparedRenderData(&data), items(label)
{
    data.AddRef();
}

DepthPass::~DepthPass()
{
    // The sort job writes into items, so it has to finish before the members are destroyed.
    CompleteFence(sortFence);
    preparedRenderData->Release();
}

uint32_t GetMaterialSlotSubMesh(const RenderNode& node, int32_t materialIndex)
{
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    uint32_t subMesh = uint32_t(batch.firstSubMesh) + uint32_t(materialIndex);
    // Slots beyond the batch's sub-meshes draw its last one: first 4, count 2 and slot 3 give
    // min(7, 5) = 5. A count of zero means no static batch, and nothing is clamped.
    if (batch.subMeshCount != 0)
        subMesh = std::min(subMesh, uint32_t(batch.firstSubMesh) + batch.subMeshCount - 1u);
    return subMesh;
}

uint64_t MakeDepthPassKey(const RenderNode& node, int32_t subShaderIndex, float depth, int32_t materialInstanceID)
{
    const StaticBatchInfo& batch = node.rendererData.staticBatchInfo;
    // Nodes outside a static batch share the highest value, so within a sub-shader they sort by
    // depth straight away, after the batches with lower values.
    const uint64_t batchKey = batch.subMeshCount != 0 ? uint64_t(node.geometryID & 0x3FFFu) : 0x3FFFu;
    // From the top: 8 bits sub-shader, 14 batch, 10 depth, 8 material, 8 first sub-mesh, 16
    // geometry. The depth bits are the sign, the exponent and one mantissa bit, so each power of
    // two splits into two steps: -10 gives 772 and -13 gives 773. Among negative depths the
    // smaller magnitude therefore sorts first.
    return (uint64_t(uint32_t(subShaderIndex) & 0xFFu) << 56) | (batchKey << 42) |
           (uint64_t(FloatBits(depth) >> 22) << 32) | (uint64_t((uint32_t(materialInstanceID) >> 1) & 0xFFu) << 24) |
           (uint64_t(batch.firstSubMesh & 0xFFu) << 16) | uint64_t(node.geometryID & 0xFFFFu);
}

void RenderDepthPassFromQueue(PreparedRenderData& data, const ReplacementPair& replacement, bool noDynamicBatching,
                              ShaderPassContext& passContext, const Matrix4x4f& worldToCamera)
{
    const RenderNodeQueue& queue = data.renderNodeQueue;
    if (queue.GetNodeCount() == 0)
        return;
    DepthPass* pass = CreateDepthPass(data, noDynamicBatching, worldToCamera, size_t(queue.GetNodeCount()));
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        const uint32_t castingMode =
            (node.rendererData.flags & kRendererShadowCastingMask) >> kRendererShadowCastingShift;
        // Only casting mode 3 is left out; renderers with any other mode go into the depth
        // texture. The null test covers AddItem, which indexes the materials directly.
        if (castingMode == 3 || node.materials == nullptr)
            continue;
        // The view-space z of the bounds' centre, worked out once and shared by all slots of the
        // node.
        const float depth = worldToCamera.MultiplyPoint3(node.transformInfo.worldAABB.m_Center).z;
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddItem(*pass, node, n, slot, depth, replacement, true);
    }
    RunDepthPass(pass, passContext);
}

void RenderDepthPassFromList(const dynamic_array<RenderObjectEntry>& list, PreparedRenderData& data,
                             const ReplacementPair& replacement, bool noDynamicBatching, ShaderPassContext& passContext,
                             const Matrix4x4f& worldToCamera)
{
    if (list.empty())
        return;
    DepthPass* pass = CreateDepthPass(data, noDynamicBatching, worldToCamera, list.size());
    const RenderNodeQueue& queue = data.renderNodeQueue;
    // The list has already chosen its objects, so the queue limit is off, and each entry's own
    // sort distance serves as the depth.
    for (const RenderObjectEntry& entry : list)
        AddItem(*pass, queue.GetNode(entry.nodeIndex), int32_t(entry.nodeIndex), int32_t(entry.GetMaterialIndex()),
                entry.sortDistance, replacement, false);
    RunDepthPass(pass, passContext);
}
