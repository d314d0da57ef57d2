/*
 * Resolves two mesh IDs to raw pointers, keeps bounds and world matrices for them, and turns scene
 * nodes into render nodes. InitializeClass hooks up three paths: mesh messages that refresh the
 * bounds or drop the pointers, a transform-update pass that creates its data, visits and finishes,
 * and node preparation on the main thread or in a job. Bounds flow one way: a mesh change
 * recomputes the local box and marks the transform dirty, and the update pass derives the world
 * box and copies it to the scene. The job fill does no uploads; it lists a renderer with work
 * outstanding as pending and moves on.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(MeshRenderer, 23, kTypeNoFlags, &MeshRenderer::InitializeClass, nullptr,
                                      &MeshRenderer::CleanupClass)

std::atomic<uint32_t> MeshRenderer::s_RegisteredCount{0};

namespace
{
// The renderer-update context of type 1: renderers whose rendering transform lies in another hierarchy than
// the one a visit holds are deferred to the finishing step on the calling thread.
struct MeshRendererUpdateData
{
    RendererUpdateJobData base;
    RendererScene* scene;
    int32_t frame;
    // The one renderer of an immediate update; null for a batch.
    MeshRenderer* only;
    // Counts the slots claimed, not the pointers stored, so it can pass capacity and has to be
    // clamped before it is used as a length.
    std::atomic<uint32_t> deferredCount;
    uint32_t capacity;
    MeshRenderer** deferred;
    MemLabelId label;
};

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    // With no time manager the frame stays 0, so repeated updates count as one frame and the
    // previous matrix is not moved on.
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The label is kept in the data so that FinishUpdate can free the array and the data with the one
// they were allocated with. A capacity of 0 leaves the array null.
MeshRendererUpdateData* NewUpdateData(RendererScene& scene, MemLabelId label, uint32_t capacity)
{
    MeshRendererUpdateData* data = ZORVA_NEW(MeshRendererUpdateData, label)();
    data->base.nodes = scene.GetNodes();
    data->base.reserved = 0;
    data->base.systemBit = 0;
    data->scene = &scene;
    data->frame = CurrentFrame();
    data->only = nullptr;
    data->deferredCount.store(0, std::memory_order_relaxed);
    data->capacity = capacity;
    data->label = label;
    data->deferred =
        capacity != 0 ? static_cast<MeshRenderer**>(ZORVA_MALLOC(label, sizeof(MeshRenderer*) * capacity)) : nullptr;
    return data;
}

void* CreateUpdateData(RendererScene& scene, MemLabelId label)
{
    // One slot per registered renderer is allocated up front, so visits can store a deferred
    // renderer without growing the array.
    return NewUpdateData(scene, label, MeshRenderer::GetRegisteredCount());
}

void* CreateUpdateDataForOne(BaseRenderer& renderer, RendererScene& scene, MemLabelId label)
{
    MeshRendererUpdateData* data = NewUpdateData(scene, label, 1);
    data->only = static_cast<MeshRenderer*>(static_cast<Renderer*>(&renderer));
    // With the nodes null, WriteSceneBounds leaves the scene alone, while the renderer's own
    // matrices and world box are still updated.
    if (!data->only->IsInScene())
        data->base.nodes = nullptr;
    return data;
}

void WriteSceneBounds(const MeshRendererUpdateData& data, const MeshRenderer& renderer)
{
    if (data.base.nodes != nullptr && renderer.IsInScene())
        data.scene->GetNodeBounds(renderer.GetSceneHandle()) = renderer.GetTransformInfo().worldAABB;
}

void UpdateRenderer(MeshRendererUpdateData& data, MeshRenderer& renderer, const TransformAccess& visited)
{
    TransformAccess access = visited;
    // A static-batched renderer may be drawn through a transform other than the visited one, so
    // its matrix has to come from the rendering transform.
    if (renderer.GetRendererData().staticBatchInfo.subMeshCount != 0)
    {
        Transform& rendering = renderer.GetRenderingTransform();
        access = rendering.GetTransformAccessNoFence();
        Transform* identity = Renderer::GetIdentityTransform();
        const TransformHierarchy* identityHierarchy =
            identity != nullptr ? identity->GetTransformAccessNoFence().hierarchy : nullptr;
        // Only the visited hierarchy and the identity transform's are read during the visit. A
        // rendering transform in a third hierarchy is left to FinishUpdate, which asks the
        // Transform itself for the matrix.
        if (access.hierarchy != visited.hierarchy && access.hierarchy != identityHierarchy)
        {
            // The atomic add gives each caller a slot of its own, so visits may defer at the same
            // time without a lock. With a capacity of 4, slots 0 to 3 are stored and a claim of
            // slot 4 writes nothing. Relaxed order does not publish the stored pointer, so the
            // visits must be joined before FinishUpdate reads the array.
            const uint32_t slot = data.deferredCount.fetch_add(1, std::memory_order_relaxed);
            if (slot < data.capacity)
                data.deferred[slot] = &renderer;
            return;
        }
    }
    // A null hierarchy gets past the test above when there is no identity transform, because both
    // sides of the second comparison are then null.
    if (access.hierarchy == nullptr)
        return;
    Matrix4x4f world;
    CalculateLocalToWorldMatrix(*access.hierarchy, access.index, world);
    renderer.UpdateTransformData(world, CalculateTransformType(*access.hierarchy, access.index), data.frame);
    WriteSceneBounds(data, renderer);
}

void UpdateChangedTransform(void* jobData, const TransformAccess& transform, uint64_t)
{
    MeshRendererUpdateData& data = *static_cast<MeshRendererUpdateData*>(jobData);
    if (data.only != nullptr)
    {
        UpdateRenderer(data, *data.only, transform);
        return;
    }
    // A batch visit is given a hierarchy slot, not a renderer, so the way leads from the slot to
    // its Transform, then to the game object and its components.
    Transform* owner = transform.hierarchy->mainThreadOnlyTransformPointers[transform.index];
    GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    // The loop does not stop at the first match, so every mesh renderer on the object that is in
    // the scene gets the visited transform.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        if (component.Is<MeshRenderer>() && static_cast<MeshRenderer&>(component).IsInScene())
            UpdateRenderer(data, static_cast<MeshRenderer&>(component), transform);
    }
}

void FinishUpdate(void* jobData)
{
    MeshRendererUpdateData* data = static_cast<MeshRendererUpdateData*>(jobData);
    // The clamp keeps the loop inside the array when more slots were claimed than it holds.
    const uint32_t count = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
    for (uint32_t i = 0; i < count; ++i)
    {
        MeshRenderer& renderer = *data->deferred[i];
        Transform& rendering = renderer.GetRenderingTransform();
        renderer.UpdateTransformData(rendering.GetLocalToWorldMatrix(), rendering.GetTransformType(), data->frame);
        WriteSceneBounds(*data, renderer);
    }
    // The label lives inside the block that is deleted last, so it is copied out before anything
    // is freed.
    const MemLabelId label = data->label;
    if (data->deferred != nullptr)
        ZORVA_FREE(label, data->deferred);
    ZORVA_DELETE(data, label);
}

bool FlattenRendererCustomProperties(const Renderer& renderer, PageAllocatorBlock& allocator, RenderNode& node)
{
    // Per-material properties take over the whole flattening; the renderer-wide sheet is read here
    // only when there are none.
    if (renderer.GetPerMaterialPropertyCount() != 0)
        return renderer.FlattenCustomPropertiesPerMaterial(allocator, node);
    ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    return BaseRenderer::FlattenCustomProperties(&sheet, 1, allocator, node);
}
} // namespace

// Both list nodes are built with this renderer as their object, so a mesh that walks its user list
// reaches the renderer from either node.
MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode), m_MeshNode(this), m_AdditionalNode(this)
{
}

void MeshRenderer::InitializeClass()
{
    // A change of the mesh and a change of only its bounds share one handler, since the local box
    // is all that is derived again in either case.
    RegisterMessageCallback<&MeshRenderer::OnDidModifyMesh>(kDidModifyMesh);
    RegisterMessageCallback<&MeshRenderer::OnDidModifyMesh>(kDidModifyMeshBounds);
    RegisterMessageCallback<&MeshRenderer::OnDidDeleteMesh>(kDidDeleteMesh);
    RegisterRenderNodePrepareCallbacks(kRendererMesh, &MeshRenderer::PrepareMainThread, &MeshRenderer::PrepareJob,
                                       nullptr, nullptr, nullptr);
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        manager->RegisterRendererType(kRendererMesh, 0, &UpdateChangedTransform, &CreateUpdateData,
                                      &CreateUpdateDataForOne, &FinishUpdate, kRendererUpdateJobDataOnlyWithChanges);
}

void MeshRenderer::CleanupClass()
{
    RegisterRenderNodePrepareCallbacks(kRendererMesh, nullptr, nullptr, nullptr, nullptr, nullptr);
}

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The main mesh ID is not transferred here: it arrives through SetMeshID from the MeshFilter,
    // which serializes it.
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", MetaHideInEditor);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MeshRenderer)

void MeshRenderer::MainThreadCleanup()
{
    // Both links go before the base cleanup, so neither mesh's user list still leads to this
    // renderer while it is being torn down.
    m_MeshNode.RemoveFromList();
    m_AdditionalNode.RemoveFromList();
    Renderer::MainThreadCleanup();
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Loading fills in IDs, not the raw pointers, so the pointers, the user-list links and the
    // local box are set up here.
    UpdateCachedMeshes();
}

void MeshRenderer::AddProbeAnchorReference()
{
    Renderer::AddProbeAnchorReference();
    // CreateUpdateData sizes its deferral array from this count, so each add must be paired with
    // one RemoveProbeAnchorReference; a missed add would leave too few slots.
    s_RegisteredCount.fetch_add(1, std::memory_order_relaxed);
}

void MeshRenderer::RemoveProbeAnchorReference()
{
    Renderer::RemoveProbeAnchorReference();
    // The counter is unsigned: a remove without its add would wrap 0 to 4294967295, and the next
    // batch update would take that as its capacity.
    s_RegisteredCount.fetch_sub(1, std::memory_order_relaxed);
}

InstanceID MeshRenderer::GetStaticBatchMeshID() const
{
    return m_Mesh != nullptr && m_RendererData.staticBatchInfo.subMeshCount != 0 ? m_Mesh->GetInstanceID()
                                                                                 : kInstanceIDNone;
}

void MeshRenderer::SetMeshID(InstanceID mesh)
{
    m_MeshID.SetInstanceID(mesh);
    UpdateCachedMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(InstanceID mesh)
{
    m_AdditionalVertexStreams.SetInstanceID(mesh);
    UpdateCachedMeshes();
}

void MeshRenderer::UpdateCachedMeshes()
{
    Mesh* mesh = m_MeshID.Dereference();
    // The resolved pointers are compared, not the IDs, so a new ID that leads to the same mesh
    // keeps the link and the static-batch range.
    if (mesh != m_Mesh)
    {
        // The range holds sub-mesh indices of the old mesh and means nothing for another one. When
        // no mesh was cached there is nothing to invalidate, so a range set before the first mesh
        // resolves is kept.
        if (m_Mesh != nullptr)
            ClearStaticBatchInfo();
        m_Mesh = mesh;
        // An intrusive node has room for one list's links, so it leaves the old mesh's list before
        // it joins the new one.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUserAtFront(m_MeshNode);
    }
    Mesh* additional = m_AdditionalVertexStreams.Dereference();
    if (additional != m_AdditionalMesh)
    {
        m_AdditionalMesh = additional;
        m_AdditionalNode.RemoveFromList();
        if (additional != nullptr)
            additional->AddObjectUserAtFront(m_AdditionalNode);
    }
    // Runs even when neither pointer changed, so each call also marks the transform dirty.
    UpdateLocalBounds();
}

void MeshRenderer::OnDidDeleteMesh(Mesh*)
{
    // The argument is not looked at: both pointers and links are dropped whichever mesh went. The
    // IDs stay, so the next UpdateCachedMeshes resolves them again and links what it finds. As
    // m_Mesh is null by then, that call does not clear the static-batch range.
    m_Mesh = nullptr;
    m_AdditionalMesh = nullptr;
    m_MeshNode.RemoveFromList();
    m_AdditionalNode.RemoveFromList();
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    AABB& local = m_TransformInfo.localAABB;
    const StaticBatchInfo& batch = m_RendererData.staticBatchInfo;
    const int subMeshes = m_Mesh != nullptr ? m_Mesh->GetSubMeshCount() : 0;
    if (m_Mesh == nullptr)
        local = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else if (batch.subMeshCount == 0)
        local = m_Mesh->GetLocalAABB();
    else
    {
        // Sub-meshes past the mesh's own are left out of the union.
        Vector3f min(INFINITY, INFINITY, INFINITY);
        Vector3f max(-INFINITY, -INFINITY, -INFINITY);
        // Stays false when the range starts at or past the mesh's last sub-mesh. The corners are
        // then still infinite, and their sum would make the centre NaN, so an empty box is used
        // instead.
        bool any = false;
        // With first 2, count 4 and a mesh of 5 sub-meshes, the loop visits 2, 3 and 4 and stops
        // before 5.
        for (int i = batch.firstSubMesh; i < int(batch.firstSubMesh) + int(batch.subMeshCount) && i < subMeshes; ++i)
        {
            const AABB& bounds = m_Mesh->GetSubMesh(i).localAABB;
            const Vector3f low = bounds.GetMin();
            const Vector3f high = bounds.GetMax();
            for (int axis = 0; axis < 3; ++axis)
            {
                min[axis] = std::min(min[axis], low[axis]);
                max[axis] = std::max(max[axis], high[axis]);
            }
            any = true;
        }
        // The box is stored as centre and half size: corners at 2 and 8 on an axis give centre 5
        // and extent 3.
        local = any ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    // The world box is derived from the local one, so a change of bounds needs a transform update
    // even when the object has not moved.
    SetTransformDirty();
}

void MeshRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame)
{
    TransformInfo& info = m_TransformInfo;
    // Only the first update in a frame moves the current matrix to the previous one. If frame 10
    // left A, an update to B in frame 11 sets the previous matrix to A, and a second one to C in
    // frame 11 still leaves it at A.
    if (m_LastUpdateFrame != frame)
    {
        // A last frame of -1 means there is no earlier matrix, so the current one is used for both
        // and the renderer shows no motion.
        info.prevWorldMatrix = m_LastUpdateFrame == -1 ? world : info.worldMatrix;
        m_LastUpdateFrame = frame;
        info.transformUpdateFrame = uint32_t(frame);
    }
    info.worldMatrix = world;
    info.transformType = transformType;
    const Vector3f& c = info.localAABB.m_Center;
    const Vector3f& e = info.localAABB.m_Extent;
    info.worldAABB.m_Center = world.MultiplyPoint3(c);
    // Taking absolute values gives the axis-aligned box around the transformed box, whatever the
    // rotation or sign of scale. For a quarter turn about z, extents (1, 2, 3) become (2, 1, 3).
    for (int row = 0; row < 3; ++row)
        info.worldAABB.m_Extent[row] = std::fabs(world.Get(row, 0)) * e.x + std::fabs(world.Get(row, 1)) * e.y +
                                       std::fabs(world.Get(row, 2)) * e.z;
}

// ---- Render nodes

void MeshRenderer::FinishMeshNode(RenderNode& node, MeshDataRefs* refs) const
{
    // Both callers have already skipped a null m_Mesh, which is dereferenced here without a test.
    node.geometryID = m_Mesh->GetMeshID();
    node.perTypeData = refs;
    node.draw = &DrawUtil::DrawMeshNodeCallback;
    node.secondDraw = nullptr;
    node.batchDraw = &RenderMeshNodesBatched;
    // From here on the node carries its own cleanup; a fill that fails earlier has to call
    // ReleaseRenderNodeReferences itself.
    node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
}

uint32_t MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Mesh == nullptr)
        return kRenderNodeNone;
    // The uploads come before MeshDataRefs is built below, because that object refers to the
    // meshes' data and buffers.
    UploadPending(*m_Mesh);
    if (m_AdditionalMesh != nullptr)
        UploadPending(*m_AdditionalMesh);
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    void* memory = info.allocator->Allocate(sizeof(MeshDataRefs));
    if (memory == nullptr)
    {
        // The base call has already filled the node, so the references it holds are given back
        // before the caller is told that there is no node.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    FinishMeshNode(node, new (memory) MeshDataRefs(*m_Mesh, m_AdditionalMesh));
    return index;
}

void MeshRenderer::PrepareMainThread(RenderNodeQueuePrepareContext& context)
{
    Prepare(context, false);
}

void MeshRenderer::PrefetchOwnData() const
{
    // A prefetch is only a hint and does not fault on a bad address, but the size of m_Materials
    // and the game object below are really read, so the renderer must be alive.
    __builtin_prefetch(&m_Mesh);
    __builtin_prefetch(&m_Materials);
    __builtin_prefetch(&m_ProbeAnchor);
    __builtin_prefetch(&m_DrawFlags);
    if (m_Materials.size() != 0)
        __builtin_prefetch(m_Materials.data());
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->PrefetchLayer();
}

void MeshRenderer::PrepareJob(RenderNodeQueuePrepareContext& context)
{
    Prepare(context, true);
}

void MeshRenderer::Prepare(RenderNodeQueuePrepareContext& context, bool inJob)
{
    const ProbeSamplingContext* lighting = context.batch->GetLighting();
    // A fill waits mostly for the renderer's own lines, which no cache holds when the fill runs on another
    // thread than last frame: the renderers ahead are asked for early, in two steps (the data the record
    // copies, then, once its type word is in, the mesh renderer's own members). The records and page data it
    // writes were last held by the thread that cleared the queue: they are asked for to be written.
    constexpr int32_t kFar = 8, kNear = 4;
    constexpr size_t kPageAhead = 512;
    // The main loop asks only for the renderer kFar ahead, so the first ones are asked for here.
    // From position 0 of 100, this covers 0 to 7 and the loop's first turn asks for 8.
    for (int32_t ahead = context.position; ahead < context.position + kFar && ahead < context.end; ++ahead)
        if (const BaseRenderer* renderer = context.GetRenderer(ahead))
            renderer->PrefetchFillData();
    // The loop ends at the first renderer of another type and leaves the position there, so the
    // caller can see where this run stopped.
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererMesh;
         ++context.position)
    {
        if (context.position + kFar < context.end)
        {
            if (const BaseRenderer* renderer = context.GetRenderer(context.position + kFar))
                renderer->PrefetchFillData();
            context.PrefetchNodeForWrite(kFar);
        }
        if (context.position + kNear < context.end)
            if (const BaseRenderer* renderer = context.GetRenderer(context.position + kNear);
                renderer != nullptr && renderer->GetRendererType() == kRendererMesh)
                static_cast<const MeshRenderer*>(static_cast<const Renderer*>(renderer))->PrefetchOwnData();
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        // The cast rests on the loop condition, which has just checked the renderer type at this
        // position.
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(static_cast<Renderer*>(sceneNode.renderer));
        Mesh* mesh = renderer.m_Mesh;
        if (mesh == nullptr)
            continue;
        const bool staticBatched = renderer.m_RendererData.staticBatchInfo.subMeshCount != 0;
        // A static-batched renderer is drawn without the additional streams. The null also keeps a
        // pending upload of that second mesh from holding the renderer back.
        Mesh* additional = staticBatched ? nullptr : renderer.m_AdditionalMesh;
        if (inJob)
        {
            // These checks come before the node is touched, so a renderer put on the pending list
            // leaves nothing to undo.
            if (HasPendingUpload(*mesh) || (additional != nullptr && HasPendingUpload(*additional)) ||
                !AreMaterialsReady(renderer, &context.materials))
            {
                context.AppendPendingRenderer();
                continue;
            }
        }
        else
        {
            UploadPending(*mesh);
            if (additional != nullptr)
                UploadPending(*additional);
        }

        // nodeIndex moves only at the end of a full turn, so each skip leaves this slot to the
        // next renderer and the records have no gaps. If positions 0 and 2 are filled and 1 is
        // skipped, slots 0 and 1 hold renderers 0 and 2.
        RenderNode& node = context.nodes[context.nodeIndex];
        FlattenBasicData(renderer, node, context.GetLODFade(sceneNode));
        if (!FlattenRendererCustomProperties(renderer, context.allocator, node))
            continue;
        node.lodMask = renderer.GetLODMask();
        node.instanceID = renderer.GetInstanceID();
        if (lighting != nullptr)
            FlattenProbeData(renderer.m_ProbeAnchor.GetInstanceID(), renderer.m_LightProbeHint, -1, lighting, node);
        else
        {
            // The slot may hold probe data from a renderer that was dropped after this step, so it
            // is cleared rather than left alone.
            ClearRenderNodeProbeData(node);
            FlattenReflectionProbeData(renderer.m_ProbeAnchor.GetInstanceID(), renderer.m_RendererData.flags, node);
        }
        const bool materials =
            inJob ? FlattenSharedMaterialDataInJob(renderer, context.allocator, node, &context.materials,
                                                     &context.references)
                  : FlattenSharedMaterialData(renderer, context.allocator, node);
        // Failed materials and a failed allocation both end as a null pointer, so one branch below
        // undoes either.
        void* memory = materials ? context.allocator.Allocate(sizeof(MeshDataRefs)) : nullptr;
        if (memory == nullptr)
        {
            // The batched references count before the node gives its own back.
            if (inJob)
                context.references.Flush();
            ReleaseRenderNodeReferences(node);
            continue;
        }
        // The records ahead take their data from the same page, right after this one's.
        PrefetchLineForWrite(static_cast<const char*>(memory) + kPageAhead);
        PrefetchLineForWrite(static_cast<const char*>(memory) + kPageAhead + 64);
        MeshDataRefs* refs = nullptr;
        if (inJob)
        {
            // With kCallerAddsReferences the counting is left to this code. All four pointers have
            // to be added to the batch, or the node's cleanup would give back references that were
            // never taken.
            refs = new (memory) MeshDataRefs(*mesh, additional, MeshDataRefs::kCallerAddsReferences);
            context.references.Add(refs->sharedData);
            context.references.Add(refs->buffers);
            context.references.Add(refs->additionalSharedData);
            context.references.Add(refs->additionalBuffers);
        }
        else
            refs = new (memory) MeshDataRefs(*mesh, additional);
        renderer.FinishMeshNode(node, refs);
        // The two bits are independent: draw flags rule out batching, and a static-batch range
        // rules out instancing. Draw flags 0 with 3 batched sub-meshes give kRenderNodeBatchable
        // alone.
        node.batchFlags = (renderer.m_DrawFlags == 0 ? kRenderNodeBatchable : 0u) |
                          (node.rendererData.staticBatchInfo.subMeshCount == 0 ? kRenderNodeInstancing : 0u);
        ++context.nodeIndex;
    }
}
