/*
 * Registers batch groups and turns their visible instances into render nodes. AddBatch appends to
 * parallel arrays that share the batch index. For a camera, BuildBatchCullingData gives each
 * registered group a record, runs its culling callback and makes that record current;
 * AddAsRenderNode later reads the visible indices from it and copies the valid ones into node
 * memory, which DrawInstances walks. ReleaseBatchCullingData waits for the fences, frees the
 * records and detaches the groups that still point at them. So nodes must be filled between the
 * build and the last release, once the culling jobs have written their results.
 */
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/TransformType.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
namespace batch_groups
{
// Holds the created groups until Destroy takes them out. Records are built in this order, and
// Destroy moves the last group into the gap, so an index kept across a Destroy may name another
// group.
dynamic_array<BatchRendererGroup*> s_Groups(kMemRenderer);

// What a batch node draws: its mesh references, the batch's matrices and the indices of its visible instances.
struct InstancedDrawData
{
    MeshDataRefs refs;
    const Matrix4x4f* matrices;
    const int32_t* visible;
    int32_t visibleCount;
    int32_t subMeshIndex;
};

// Sets up the mesh buffers and custom properties once, then issues one draw per kept index with
// that instance's matrix. A node without per-type data, or a sub-mesh that cannot be prepared,
// draws nothing.
void DrawInstances(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const InstancedDrawData* data = static_cast<const InstancedDrawData*>(node.perTypeData);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    MeshDrawRange range;
    if (!Mesh::PrepareSubMeshDraw(buffers, range, device, data->refs, channels, int(subMeshIndex), false, false))
        return;
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    // The loop overwrites the device's world matrix, so the caller's matrix is saved here and put
    // back after the last instance.
    const Matrix4x4f saved = device.GetWorldMatrix();
    for (int32_t i = 0; i < data->visibleCount; ++i)
    {
        const Matrix4x4f& matrix = data->matrices[data->visible[i]];
        // The transform type is computed for each instance, because the batch's renderer carries
        // only an identity matrix with type 0, which says nothing about the instances.
        device.SetWorldMatrixAndType(matrix, ComputeTransformType(matrix));
        DrawUtil::DrawMeshRange(device, buffers, range);
    }
    device.SetWorldMatrix(saved);
}

// The data was built with placement new in the fill's allocator block, so its destructor is run by
// hand to drop the mesh references and the memory is not freed here. Clearing the pointer makes a
// second call harmless.
void ReleaseInstances(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.perTypeData != nullptr)
        static_cast<InstancedDrawData*>(node.perTypeData)->~InstancedDrawData();
    node.perTypeData = nullptr;
}
} // namespace batch_groups
} // namespace

// ---- InstancedMeshRenderer

InstancedMeshRenderer::InstancedMeshRenderer(BatchRendererGroup& group, int32_t batchIndex, Mesh* mesh,
                                             int32_t subMeshIndex, InstanceID material, int32_t layer,
                                             const AABB& bounds)
    : BaseRenderer(kRendererInstancedMesh), m_MeshNode(this), m_Group(group), m_BatchIndex(batchIndex), m_Mesh(mesh),
      m_SubMeshIndex(subMeshIndex), m_Material(material), m_Layer(layer >= 0 && layer <= 31 ? layer : 0)
{
    // Joining the mesh's user list is what brings OnAssetDeleted, which nulls m_Mesh; from then on
    // the batch adds no node.
    if (mesh != nullptr)
        mesh->AddAssetUser(m_MeshNode);
    m_RendererData.flags |= kRendererVisible;
    m_RendererData.staticBatchInfo.firstSubMesh = uint16_t(std::max(subMeshIndex, 0));
    m_RendererData.staticBatchInfo.subMeshCount = 0;
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.prevWorldMatrix = Matrix4x4f::identity;
    m_TransformInfo.transformType = 0;
    // The batch bounds are already in world space and the matrix is identity, so local and world
    // bounds are the same box.
    m_TransformInfo.localAABB = m_TransformInfo.worldAABB = bounds;
}

InstancedMeshRenderer::~InstancedMeshRenderer()
{
    // Unlinks from the mesh's user list, so that the mesh does not call back into a freed
    // renderer.
    m_MeshNode.RemoveFromList();
}

// Rejects the batch before touching the node when there is nothing to draw, then fills the node
// and hands it a filtered copy of the visible indices. The index check against batchCount covers
// batches added after the current record was built, which have no visibility entry.
uint32_t InstancedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    const BatchCullingRecord* record = m_Group.GetCurrentRecord();
    if (m_Mesh == nullptr || record == nullptr || m_BatchIndex >= record->batchCount)
        return kRenderNodeNone;
    const BatchVisibility& visibility = record->visibility[m_BatchIndex];
    // A visibleCount still at -1 means the callback wrote nothing for this batch. The range must
    // also lie inside the record: offset 4 with 3 visible in a record of 6 instances ends at 7 and
    // is refused.
    if (visibility.visibleCount <= 0 || visibility.offset < 0 ||
        visibility.offset + visibility.visibleCount > record->instanceCount)
        return kRenderNodeNone;
    UploadPending(*m_Mesh);
    RenderNode& node = queue.GetNode(info.nodeIndex);
    if (!IntermediateRenderer::FlattenCommonData(*this, *info.allocator, node, info.lodFade))
        return kRenderNodeNone;
    ClearRenderNodeProbeData(node);
    // The probe data was just cleared, so the node's usage bits are cleared with it; the
    // renderer's own flags word is left as it is.
    node.rendererData.flags &= ~(kRendererReflectionProbeUsageMask | kRendererLightProbeUsageMask);
    // Indices a callback wrote outside the batch are dropped.
    const int32_t instances = m_Group.GetInstanceCount(m_BatchIndex);
    void* memory = nullptr;
    int32_t* visible = nullptr;
    // Evaluation stops at the first failure, so no scratch is taken when the materials fail.
    // Whatever the node already references by then is given back before returning.
    if (!FlattenSharedMaterialData(*this, *info.allocator, node) ||
        (memory = info.allocator->Allocate(uint32_t(sizeof(batch_groups::InstancedDrawData)))) == nullptr ||
        (visible = static_cast<int32_t*>(
             info.allocator->Allocate(uint32_t(sizeof(int32_t)) * uint32_t(visibility.visibleCount)))) == nullptr)
    {
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    // Compacts the indices in order: with 5 instances, 0, 7, 2 becomes 0, 2 and kept is 2. If none
    // survives, the node is still added and its draw loop runs zero times.
    int32_t kept = 0;
    for (int32_t i = 0; i < visibility.visibleCount; ++i)
    {
        const int32_t index = record->visibleIndices[visibility.offset + i];
        if (index >= 0 && index < instances)
            visible[kept++] = index;
    }
    // The mesh references are held by the data itself until cleanup, while the matrices stay in
    // the group's array and are only pointed to.
    auto* data = new (memory) batch_groups::InstancedDrawData{MeshDataRefs(*m_Mesh), m_Group.GetMatrices(m_BatchIndex),
                                                              visible, kept, m_SubMeshIndex};
    node.geometryID = m_Mesh->GetMeshID();
    node.perTypeData = data;
    node.draw = &batch_groups::DrawInstances;
    node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.cleanup = &batch_groups::ReleaseInstances;
    node.batchFlags = 0;
    node.batchParameter = 0;
    return info.nodeIndex;
}

// ---- BatchRendererGroup

BatchRendererGroup* BatchRendererGroup::Create(ScriptingObjectPtr scriptObject)
{
    BatchRendererGroup* group = ZORVA_NEW(BatchRendererGroup, kMemRenderer)();
    // The weak handle does not keep the script object alive; Cull resolves it on each pass and
    // skips the callback when it is gone.
    group->m_ScriptObject.AcquireWeak(scriptObject);
    batch_groups::s_Groups.push_back(group);
    return group;
}

BatchRendererGroup* BatchRendererGroup::Create(CullingFunction function, void* userData)
{
    BatchRendererGroup* group = ZORVA_NEW(BatchRendererGroup, kMemRenderer)();
    group->m_Function = function;
    group->m_UserData = userData;
    batch_groups::s_Groups.push_back(group);
    return group;
}

void BatchRendererGroup::Destroy(BatchRendererGroup* group)
{
    dynamic_array<BatchRendererGroup*>& groups = batch_groups::s_Groups;
    // The search makes an unregistered pointer, including null, a no-op.
    auto found = std::find(groups.begin(), groups.end(), group);
    if (found == groups.end())
        return;
    *found = groups.back();
    groups.pop_back();
    ZORVA_DELETE(group, kMemRenderer);
}

BatchRendererGroup::~BatchRendererGroup()
{
    m_ScriptObject.Release();
    // The group owns its renderers; the scene nodes hold plain pointers to the same objects and
    // need no release of their own.
    for (InstancedMeshRenderer* renderer : m_Renderers)
        ZORVA_DELETE(renderer, kMemRenderer);
}

const dynamic_array<BatchRendererGroup*>& BatchRendererGroup::GetGroups()
{
    return batch_groups::s_Groups;
}

// Appends one entry to each per-batch array, so they stay in step and the returned index fits all
// of them. Besides a negative count, a positive count with null matrices also gives -1; zero
// instances are accepted.
int32_t BatchRendererGroup::AddBatch(Mesh* mesh, int32_t subMeshIndex, InstanceID material, int32_t layer,
                                     const AABB& bounds, const Matrix4x4f* matrices, int32_t instanceCount)
{
    if (instanceCount < 0 || (instanceCount > 0 && matrices == nullptr))
        return -1;
    const int32_t index = GetBatchCount();
    InstancedMeshRenderer* renderer =
        ZORVA_NEW(InstancedMeshRenderer, kMemRenderer)(*this, index, mesh, subMeshIndex, material, layer, bounds);
    m_Renderers.push_back(renderer);
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint32_t(renderer->GetLayer());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_InstanceCounts.push_back(instanceCount);
    // Must be taken before the matrices are appended: after a batch of 3 instances, the next one
    // starts at 3.
    m_FirstInstances.push_back(int32_t(m_Matrices.size()));
    for (int32_t i = 0; i < instanceCount; ++i)
        m_Matrices.push_back(matrices[i]);
    return index;
}

int32_t BatchRendererGroup::GetTotalInstanceCount() const
{
    int32_t total = 0;
    for (int32_t count : m_InstanceCounts)
        total += count;
    return total;
}

// The range points straight into the group's arrays, so it has to be fetched again after AddBatch,
// which may move them.
SceneRange BatchRendererGroup::GetSceneRange() const
{
    return SceneRange{m_Bounds.data(), m_Nodes.data(), m_Nodes.size()};
}

JobFence BatchRendererGroup::Cull(BatchCullingRecord& record, const LODParameters& lod)
{
    if (m_Function != nullptr)
    {
        // With no batch or no instance there is nothing for a native callback to write, so an
        // empty fence is returned.
        if (record.batchCount == 0 || record.instanceCount == 0)
            return JobFence();
        return m_Function(*this, record, lod, m_UserData);
    }
    // A script group is asked whatever its counts; a group whose script object is gone is not.
    if (ScriptingObjectPtr object = m_ScriptObject.Resolve())
    {
        LODParameters copy = lod;
        Invoke_BatchRendererGroup_InvokeOnPerformCulling(object, &record, &copy);
    }
    // A script callback returns nothing here; a fence for its jobs reaches the caller through the
    // record it was given.
    return record.fence;
}

// Gives each group its own buffers, since the callbacks may leave jobs running that still read the
// planes and write the indices after this returns. The result starts with one reference, owned by
// the caller.
BatchCullingData* BuildBatchCullingData(int32_t planeCount, const Plane* planes, const LODParameters& lod,
                                        uint64_t /*sceneCullingMask*/)
{
    const dynamic_array<BatchRendererGroup*>& groups = batch_groups::s_Groups;
    if (groups.empty())
        return nullptr;
    BatchCullingData* data = ZORVA_NEW(BatchCullingData, kMemTempJobAlloc)();
    // Sized once, up front: groups and jobs keep pointers to these records, so the array must not
    // grow afterwards.
    data->records.resize_initialized(groups.size(), BatchCullingRecord{});
    data->groups.assign(groups.begin(), groups.end());
    for (size_t g = 0; g < groups.size(); ++g)
    {
        BatchRendererGroup& group = *groups[g];
        BatchCullingRecord& record = data->records[g];
        record.batchCount = group.GetBatchCount();
        record.instanceCount = group.GetTotalInstanceCount();
        record.planeCount = planeCount;
        // Room for at least one element is requested, so a group without batches or instances
        // still gets a real allocation.
        record.visibility = static_cast<BatchVisibility*>(
            ZORVA_MALLOC(kMemTempJobAlloc, sizeof(BatchVisibility) * size_t(std::max(record.batchCount, 1))));
        record.visibleIndices = static_cast<int32_t*>(
            ZORVA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(std::max(record.instanceCount, 1))));
        record.planes =
            static_cast<Plane*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(Plane) * size_t(std::max(planeCount, 1))));
        if (planeCount > 0)
            std::memcpy(static_cast<void*>(record.planes), planes, sizeof(Plane) * size_t(planeCount));
        int32_t first = 0;
        for (int32_t b = 0; b < record.batchCount; ++b)
        {
            // Batches get consecutive index ranges sized for their full instance counts, so they
            // cannot overlap: counts 3 and 2 give offsets 0 and 3 in a buffer of 5.
            record.visibility[b] = BatchVisibility{first, group.GetInstanceCount(b), -1};
            first += group.GetInstanceCount(b);
        }
        record.fence = group.Cull(record, lod);
        group.m_CurrentRecord = &record;
    }
    return data;
}

void ReleaseBatchCullingData(BatchCullingData* data)
{
    if (data == nullptr || --data->referenceCount > 0)
        return;
    for (size_t g = 0; g < data->records.size(); ++g)
    {
        BatchCullingRecord& record = data->records[g];
        // Jobs may still be writing into the buffers, so the wait has to come before the frees.
        CompleteFence(record.fence);
        ZORVA_FREE(kMemTempJobAlloc, record.visibility);
        ZORVA_FREE(kMemTempJobAlloc, record.visibleIndices);
        ZORVA_FREE(kMemTempJobAlloc, record.planes);
        // A group destroyed meanwhile is no longer registered; a live one forgets this pass.
        BatchRendererGroup* group = data->groups[g];
        const dynamic_array<BatchRendererGroup*>& groups = batch_groups::s_Groups;
        // The record is compared too, because a later camera's culling may already have replaced
        // it; that newer record must stay current.
        if (std::find(groups.begin(), groups.end(), group) != groups.end() && group->m_CurrentRecord == &record)
            group->m_CurrentRecord = nullptr;
    }
    ZORVA_DELETE(data, kMemTempJobAlloc);
}
