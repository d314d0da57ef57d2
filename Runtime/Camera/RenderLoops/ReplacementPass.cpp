/*
 * Collects one item per drawable material slot, from a whole render-node queue or from a list of
 * render objects, then sorts the items and draws them in a graphics job. Both entry points fill a
 * new pass through the same filter and hand it to RunPass, which gives up the creating reference
 * on either way out. Sort and draw share the item array, so the sort's fence travels with the
 * draw. Items hold node indices, which stay usable because the pass keeps a reference on the
 * prepared data.
 */
#include "Runtime/Camera/RenderLoops/ReplacementPass.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace
{
ProfilerMarker s_ReplacementPassJobMarker(kProfilerCategoryRender, "ReplacementPass.Job");

class ReplacementPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit ReplacementPassScratch(MemLabelId label) : ArgScratch(label) {}
};

void SortReplacementPassJob(void* userData)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(userData);
    std::sort(pass.items.begin(), pass.items.end(),
              [](const ReplacementPassItem& a, const ReplacementPassItem& b)
              {
                  // The reserved field holds the node's sorting sub-order and breaks ties
                  // downwards: (sortingKey, key, reserved) of (1, 9, 0), (0, 5, 2), (0, 5, 7)
                  // sorts to (0, 5, 7), (0, 5, 2), (1, 9, 0).
                  if (a.sortingKey != b.sortingKey)
                      return a.sortingKey < b.sortingKey;
                  if (a.key != b.key)
                      return a.key < b.key;
                  return a.reserved > b.reserved;
              });
}

void ReplacementPassJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    ProfilerMarkerScope scope(s_ReplacementPassJobMarker);
    const ReplacementPass& pass = *static_cast<const ReplacementPass*>(arg);
    GfxDevice& device = *scratch->device;
    const RenderNodeQueue& queue = pass.preparedRenderData->renderNodeQueue;
    DrawBatcher batcher(device, queue, pass.dynamicBatching, true, false);
    device.SetViewMatrix(pass.worldToCamera);
    for (int32_t i = scratch->firstItem; i < scratch->endItem; ++i)
    {
        const ReplacementPassItem& item = pass.items[size_t(i)];
        const RenderNode& node = queue.GetNode(uint32_t(item.nodeIndex));
        // No null check is needed here, as AddItem makes no item for a slot without material data.
        const SharedMaterialData& material = *node.materials[item.materialIndex].sharedMaterialData;
        batcher.SetLODFade(item.lodFade);
        batcher.SetWinding((node.transformInfo.transformType & 4u) != 0);
        const SubShader& subShader = item.shader->GetShaderImpl()->GetSubShader(item.subShaderIndex);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            batcher.DrawSingle(scratch->passContext, material, item.shader, *subShader.GetPass(p),
                               uint32_t(item.nodeIndex), GetMaterialSlotSubMesh(node, item.materialIndex));
    }
    batcher.ResetPerObjectState();
}

void AddItem(ReplacementPass& pass, const RenderNode& node, int32_t nodeIndex, int32_t slot, float depth,
             const ReplacementPair& replacement)
{
    const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
    if (material == nullptr)
        return;
    // The index is -1 when no sub-shader matches. The range check keeps the job's GetSubShader
    // call within the replacement shader: with two sub-shaders, an index of 2 is dropped.
    const int32_t subShader = FindReplacementSubShader(material->m_Shader, replacement, *material);
    if (subShader < 0 || subShader >= replacement.shader->GetShaderImpl()->GetSubShaderCount())
        return;
    const uint64_t key = MakeDepthPassKey(node, subShader, depth, material->m_OwnerMaterial);
    pass.items.push_back(ReplacementPassItem{key, nodeIndex, subShader, replacement.shader, slot, node.lodFade,
                                             node.rendererData.sortingKey, node.rendererData.sortingGroupWord,
                                             node.sortingSubOrder});
}

ReplacementPass* CreatePass(PreparedRenderData& data, const Matrix4x4f& worldToCamera, size_t reserve)
{
    ReplacementPass* pass =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ReplacementPass>(kMemTempJobAlloc, data);
    pass->worldToCamera = worldToCamera;
    const BuildSettings* build = GetBuildSettingsPtr();
    pass->dynamicBatching = build == nullptr || build->enableDynamicBatching;
    // A starting size, not a limit: from the queue it counts nodes, so three nodes with two usable
    // slots each still add six items.
    pass->items.reserve(reserve);
    return pass;
}

void RunPass(ReplacementPass* pass, ShaderPassContext& passContext)
{
    if (!HasGfxDevice() || pass->items.empty())
    {
        pass->Release();
        return;
    }
    // Without a job queue the sort runs right here and the fence keeps its initial state;
    // otherwise the draw must wait for the fence, or it would read items while they are being
    // moved.
    if (JobQueueExists())
        ScheduleJob(pass->sortFence, &SortReplacementPassJob, pass);
    else
        SortReplacementPassJob(pass);
    ReplacementPassScratch* scratch =
        SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ReplacementPassScratch>(kMemTempJobAlloc);
    scratch->passContext.CopyFrom(passContext);
    scratch->firstItem = 0;
    // Reading the size while the sort may be running is fine, because sorting reorders the items
    // without changing their number.
    scratch->endItem = int32_t(pass->items.size());
    GfxDeviceAsyncCommand::ArgScratch* scratches[1] = {scratch};
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsync(1, &ReplacementPassJob, scratches, pass, pass->sortFence);
    scratch->Release();
    device.ReleaseAsyncCommandArg(pass);
}

ReplacementPair MakePair(Shader& replacement, const char* tagName)
{
    ReplacementPair pair;
    pair.shader = &replacement;
    // A null name and an empty one both leave the tag unset, which selects the replacement's first
    // sub-shader for every material.
    if (tagName != nullptr && tagName[0] != '\0')
        pair.tag = GetShaderTagID(tagName);
    return pair;
}
} // namespace

ReplacementPass::ReplacementPass(MemLabelId label, PreparedRenderData& data)
    : GfxDeviceAsyncCommand::Arg(label), preparedRenderData(&data), items(label)
{
    data.AddRef();
}

ReplacementPass::~ReplacementPass()
{
    // The sort job writes into this object's items, so it has to finish before they are destroyed.
    CompleteFence(sortFence);
    preparedRenderData->Release();
}

void RenderReplacementPassFromQueue(PreparedRenderData& data, Shader& replacement, const char* tagName,
                                    ShaderPassContext& passContext, const Matrix4x4f& worldToCamera)
{
    const RenderNodeQueue& queue = data.renderNodeQueue;
    // AddItem uses the shader's implementation unchecked, so it is tested here, before a pass
    // exists that would need releasing.
    if (queue.GetNodeCount() == 0 || replacement.GetShaderImpl() == nullptr)
        return;
    const ReplacementPair pair = MakePair(replacement, tagName);
    ReplacementPass* pass = CreatePass(data, worldToCamera, size_t(queue.GetNodeCount()));
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        if (node.materials == nullptr)
            continue;
        // Measured at the centre of the node's bounds, so all its slots share one depth.
        const float depth = worldToCamera.MultiplyPoint3(node.transformInfo.worldAABB.m_Center).z;
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddItem(*pass, node, n, slot, depth, pair);
    }
    RunPass(pass, passContext);
}

void RenderReplacementPassFromList(const dynamic_array<RenderObjectEntry>& list, PreparedRenderData& data,
                                   Shader& replacement, const char* tagName, ShaderPassContext& passContext,
                                   const Matrix4x4f& worldToCamera)
{
    if (list.empty() || replacement.GetShaderImpl() == nullptr)
        return;
    const ReplacementPair pair = MakePair(replacement, tagName);
    ReplacementPass* pass = CreatePass(data, worldToCamera, list.size());
    const RenderNodeQueue& queue = data.renderNodeQueue;
    // Only the node, slot and distance of an entry are used; its own shader and sub-shader index
    // are ignored and the choice is made anew. Material bits of 6 give slot 3.
    for (const RenderObjectEntry& entry : list)
        AddItem(*pass, queue.GetNode(entry.nodeIndex), int32_t(entry.nodeIndex), int32_t(entry.GetMaterialIndex()),
                entry.sortDistance, pair);
    RunPass(pass, passContext);
}
