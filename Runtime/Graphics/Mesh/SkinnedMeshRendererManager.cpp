/*
 * Keeps a handle-indexed table of skinned renderers, schedules their CPU or GPU skinning, and
 * refreshes their matrices and bounds once the transforms have moved. A renderer enters through
 * AddRenderer and gets a handle; bit sets on that handle say whether it is visible, updated off
 * screen, dirty or pending, and one slot holds its flattened copy of the bone tree. Before the
 * update jobs, interested handles are marked pending and dirty copies are rebuilt; the jobs then
 * refresh renderers from those copies, and FinishUpdate does the rest on the main thread. Copies
 * sit in hash chains keyed by the lowest common ancestor of root and bones, so a hierarchy change
 * there can find and drop them. Copies are built, replaced and dropped on the main thread while no
 * update job is reading them.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Set by Create and reset by Destroy; the hierarchy callbacks and the update hook are static and
// return early while it is null.
SkinnedMeshRendererManager* s_Manager = nullptr;
constexpr int kStackSlots = 31;

// Robert Jenkins' 32-bit integer hash.
uint32_t JenkinsHash(uint32_t a)
{
    // The arithmetic relies on unsigned wraparound, so the parameter must not become a signed
    // type.
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Matrices on the stack up to kStackSlots, else in temporary memory.
class MatrixScratch
{
public:
    // The heap matrices start uninitialized, so a caller has to write an element before reading
    // it. m_Data may point into this very object, so a plain copy would still refer to the
    // source's stack array.
    explicit MatrixScratch(size_t count) : m_Heap(kMemTempAlloc)
    {
        m_Data = m_Stack;
        if (count > size_t(kStackSlots))
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
    }
    Matrix4x4f* Get() { return m_Data; }

private:
    Matrix4x4f m_Stack[kStackSlots];
    dynamic_array<Matrix4x4f> m_Heap;
    Matrix4x4f* m_Data;
};

// The test is inclusive: a transform counts as under itself. RebuildCache depends on that when a
// bone is the root bone or the common ancestor.
bool IsUnder(const Transform& transform, const Transform& top)
{
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
        if (t == &top)
            return true;
    return false;
}

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// A renderer refreshed in a job, with its matrix from before, for the frame hand-over on the main thread.
struct HandledRenderer
{
    // The array of these comes from raw memory, so an entry is meaningful only below the clamped
    // handledCount.
    SkinnedMeshRenderer* renderer;
    Matrix4x4f previous;
};

// The job data of type 2: changed transforms of renderers with a copy of their tree are refreshed from it in
// the job; the others (whose bones may lie in any tree) are collected for the main thread.
struct SkinnedUpdateData
{
    RendererUpdateJobData base;
    RendererScene* scene;
    // When set, the job ignores which transform changed and defers just this renderer to the main
    // thread.
    SkinnedMeshRenderer* only;
    // Both counters count claims, not stored entries, so they can run past capacity; readers must
    // take the smaller of the two.
    std::atomic<uint32_t> deferredCount;
    std::atomic<uint32_t> handledCount;
    uint32_t capacity;
    SkinnedMeshRenderer** deferred;
    HandledRenderer* handled;
    MemLabelId label;
};

// With a capacity of 0 both arrays stay null and no claim passes the slot test, so the jobs can
// still run without storing anything. The label is kept because FinishUpdate must free with the
// one used here.
SkinnedUpdateData* NewUpdateData(RendererScene& scene, MemLabelId label, uint32_t capacity)
{
    SkinnedUpdateData* data = ZORVA_NEW(SkinnedUpdateData, label)();
    data->base.nodes = scene.GetNodes();
    data->base.reserved = 0;
    data->base.systemBit = 0;
    data->scene = &scene;
    data->only = nullptr;
    data->deferredCount.store(0, std::memory_order_relaxed);
    data->handledCount.store(0, std::memory_order_relaxed);
    data->capacity = capacity;
    data->label = label;
    data->deferred =
        capacity != 0 ? static_cast<SkinnedMeshRenderer**>(ZORVA_MALLOC(label, sizeof(SkinnedMeshRenderer*) * capacity))
                      : nullptr;
    data->handled = capacity != 0
                        ? static_cast<HandledRenderer*>(ZORVA_MALLOC(label, sizeof(HandledRenderer) * capacity))
                        : nullptr;
    return data;
}

void* CreateUpdateData(RendererScene& scene, MemLabelId label)
{
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    if (manager == nullptr)
        return NewUpdateData(scene, label, 0);
    // Copies of dirty handles are rebuilt before any job reads them.
    for (uint32_t h = 0; h < manager->GetHandleCount(); ++h)
        if (manager->IsDirty(int32_t(h)))
            if (SkinnedMeshRenderer* renderer = manager->GetRenderer(int32_t(h)))
                if (!renderer->IsAABBDirty() || renderer->GetUpdateWhenOffscreen())
                    manager->RebuildCache(*renderer);
    return NewUpdateData(scene, label, manager->GetHandleCount());
}

void* CreateUpdateDataForOne(BaseRenderer& renderer, RendererScene& scene, MemLabelId label)
{
    SkinnedUpdateData* data = NewUpdateData(scene, label, 1);
    // One slot is enough here: the job defers this renderer and FinishUpdate refreshes it without
    // running the pending pass.
    data->only = static_cast<SkinnedMeshRenderer*>(static_cast<Renderer*>(&renderer));
    return data;
}

void Defer(SkinnedUpdateData& data, SkinnedMeshRenderer& renderer)
{
    // The atomic add gives each caller its own slot, so parallel jobs never write the same
    // element. Relaxed order is enough for handing out distinct numbers.
    const uint32_t slot = data.deferredCount.fetch_add(1, std::memory_order_relaxed);
    if (slot < data.capacity)
        data.deferred[slot] = &renderer;
}

// Runs in jobs, for a transform that changed. It goes from the transform to its GameObject and
// from there to the skinned renderers on it, refreshing those with a usable copy and deferring the
// others.
void UpdateChangedTransform(void* jobData, const TransformAccess& transform, uint64_t)
{
    SkinnedUpdateData& data = *static_cast<SkinnedUpdateData*>(jobData);
    if (data.only != nullptr)
    {
        Defer(data, *data.only);
        return;
    }
    Transform* owner = transform.hierarchy->mainThreadOnlyTransformPointers[transform.index];
    GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    const SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    // Walks the whole component list instead of stopping at the first match, so several skinned
    // renderers on one GameObject are all updated.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        if (!component.Is<SkinnedMeshRenderer>() || !static_cast<SkinnedMeshRenderer&>(component).IsInScene())
            continue;
        SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(component);
        // Copies change only on the main thread, outside these jobs.
        const SkinnedHierarchyCache* cache =
            manager != nullptr ? manager->GetCache(renderer.GetManagerHandle()) : nullptr;
        // GetCache also gives null for a dirty handle. The tree comparison keeps the job to the
        // hierarchy it was handed; a copy that reads another tree is left to the main thread.
        if (cache == nullptr || cache->hierarchy != transform.hierarchy)
        {
            Defer(data, renderer);
            continue;
        }
        const uint32_t slot = data.handledCount.fetch_add(1, std::memory_order_relaxed);
        if (slot >= data.capacity)
            continue;
        // The old matrix has to be saved before CalculateTransformInfo overwrites it, since
        // AdvanceFrame later needs it as the previous matrix.
        data.handled[slot] = HandledRenderer{&renderer, renderer.GetTransformInfo().worldMatrix};
        cache->CalculateTransformInfo(renderer.GetTransformInfo());
    }
}

// Main-thread refresh for renderers without a usable copy. The old matrix is read first because
// UpdateTransformInfo replaces it.
void Refresh(SkinnedMeshRenderer& renderer, RendererScene& scene, int32_t frame)
{
    const Matrix4x4f previous = renderer.GetTransformInfo().worldMatrix;
    renderer.UpdateTransformInfo();
    renderer.AdvanceFrame(previous, frame);
    // The scene keeps its own array of node bounds, so the new box must be copied there; the scene
    // handle is used only while the renderer is in the scene.
    if (renderer.IsInScene())
        scene.GetNodeBounds(renderer.GetSceneHandle()) = renderer.GetTransformInfo().worldAABB;
}

// Completes the work of the jobs: hands over the frame for renderers they refreshed, refreshes the
// deferred ones, runs the pending pass and frees the job data.
void FinishUpdate(void* jobData)
{
    SkinnedUpdateData* data = static_cast<SkinnedUpdateData*>(jobData);
    const int32_t frame = CurrentFrame();
    const uint32_t count = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
    dynamic_array<SkinnedMeshRenderer*> refreshed(kMemTempAlloc);
    const uint32_t handled = std::min(data->handledCount.load(std::memory_order_relaxed), data->capacity);
    for (uint32_t i = 0; i < handled; ++i)
    {
        SkinnedMeshRenderer& renderer = *data->handled[i].renderer;
        renderer.AdvanceFrame(data->handled[i].previous, frame);
        if (renderer.IsInScene())
            data->scene->GetNodeBounds(renderer.GetSceneHandle()) = renderer.GetTransformInfo().worldAABB;
        // Collected so that RefreshPendingBounds can clear their pending bits and not refresh them
        // a second time.
        refreshed.push_back(&renderer);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        Refresh(*data->deferred[i], *data->scene, frame);
        refreshed.push_back(data->deferred[i]);
    }
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    // An update for a single renderer leaves the pending bits of the others alone; they wait for a
    // full update.
    if (data->only == nullptr && manager != nullptr)
        manager->RefreshPendingBounds(refreshed);
    // Copied to a local because the field goes away with data, while the label is still needed to
    // free the arrays and data itself.
    const MemLabelId label = data->label;
    if (data->deferred != nullptr)
        ZORVA_FREE(label, data->deferred);
    if (data->handled != nullptr)
        ZORVA_FREE(label, data->handled);
    ZORVA_DELETE(data, label);
}

void PreUpdate(RendererScene&)
{
    SkinnedMeshRendererManager::BeforeUpdate();
}
} // namespace

void SkinnedMeshRendererManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(SkinnedMeshRendererManager, kMemDefault)();
    // Without an update manager the instance still exists and can be used for skinning, but no
    // transform callbacks reach it.
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
    {
        updates->RegisterRendererType(kRendererSkinnedMesh, 0, &UpdateChangedTransform, &CreateUpdateData,
                                      &CreateUpdateDataForOne, &FinishUpdate);
        updates->SetPreUpdateHook(kRendererSkinnedMesh, &PreUpdate);
    }
}

void SkinnedMeshRendererManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // The hook is taken off before the instance is deleted. s_Manager is cleared only after that,
    // so Get still returns the instance while its destructor runs.
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
        updates->SetPreUpdateHook(kRendererSkinnedMesh, nullptr);
    ZORVA_DELETE(s_Manager, kMemDefault);
    s_Manager = nullptr;
}

SkinnedMeshRendererManager* SkinnedMeshRendererManager::Get()
{
    return s_Manager;
}

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
{
    // Handle 0 is valid, so -1 marks an empty bucket and the end of a chain.
    std::fill(m_Buckets, m_Buckets + kBucketCount, -1);
    // The dirty bit starts set because a new handle has no copy yet; a successful RebuildCache is
    // what clears it. The other four bits start clear.
    m_Handles.RegisterBitSet(&m_Dirty, &m_DirtyCount, true);
    m_Handles.RegisterBitSet(&m_Visible, &m_VisibleCount, false);
    m_Handles.RegisterBitSet(&m_Offscreen, &m_OffscreenCount, false);
    m_Handles.RegisterBitSet(&m_Interested, &m_InterestedCount, false);
    m_Handles.RegisterBitSet(&m_Pending, &m_PendingCount, false);
    // The default values are static so that the addresses given to the handle table outlive this
    // constructor.
    static SkinnedMeshRenderer* const kNone = nullptr;
    m_Handles.RegisterData(sizeof(SkinnedMeshRenderer*), reinterpret_cast<void**>(&m_Renderers), &kNone, &kNone);
    static SkinnedHierarchyCache* const kNoCache = nullptr;
    m_Handles.RegisterData(sizeof(SkinnedHierarchyCache*), reinterpret_cast<void**>(&m_Caches), &kNoCache, &kNoCache);
    static const int32_t kNoLink = -1;
    m_Handles.RegisterData(sizeof(int32_t), reinterpret_cast<void**>(&m_ChainLinks), &kNoLink, &kNoLink);
    // Without a dispatch no system is registered; later code tests the system ids with >= 0 before
    // it uses them.
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        m_RendererSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRenderer",
                                                    TransformHierarchyChangeDispatch::kInterestedInTransformAccess,
                                                    &OnRendererHierarchyChanged);
        m_RootSystem = dispatch->RegisterSystem("SkinnedMeshRendererManager::kHierarchySystemInvalidationRoot", 15,
                                                &OnRootHierarchyChanged);
    }
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    // Copies go first: DropCache still needs the chain links, the renderer slots and the
    // registered systems, all of which are given up below.
    for (uint32_t h = 0; h < m_Handles.GetHandleCount(); ++h)
        DropCache(int32_t(h));
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        if (m_RendererSystem >= 0)
            dispatch->UnregisterSystem(m_RendererSystem);
        if (m_RootSystem >= 0)
            dispatch->UnregisterSystem(m_RootSystem);
    }
    // Arrays and bit sets are unregistered in the reverse of the order in which the constructor
    // registered them.
    m_Handles.UnregisterData(reinterpret_cast<void**>(&m_ChainLinks));
    m_Handles.UnregisterData(reinterpret_cast<void**>(&m_Caches));
    m_Handles.UnregisterData(reinterpret_cast<void**>(&m_Renderers));
    m_Handles.UnregisterBitSet(&m_Pending);
    m_Handles.UnregisterBitSet(&m_Interested);
    m_Handles.UnregisterBitSet(&m_Offscreen);
    m_Handles.UnregisterBitSet(&m_Visible);
    m_Handles.UnregisterBitSet(&m_Dirty);
}

// Gives null for a handle out of range as well as for a freed one, so callers can pass loop
// indices or -1.
SkinnedMeshRenderer* SkinnedMeshRendererManager::GetRenderer(int32_t handle) const
{
    return handle >= 0 && uint32_t(handle) < m_Handles.GetHandleCount() ? m_Renderers[handle] : nullptr;
}

// ---- Registration

void SkinnedMeshRendererManager::UpdateInterest(const SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    // Reads the visible and off-screen bits, so callers must update those first. A root bone
    // counts even for an unseen renderer: its bounds follow that bone, which can move without the
    // renderer's own transform changing.
    SetBit(m_Interested, handle, IsVisible(handle) || IsOffscreen(handle) || renderer.HasRootBone());
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    // A second call for a registered renderer does nothing, so it cannot end up with two handles.
    if (renderer.GetManagerHandle() >= 0)
        return;
    const int32_t handle = int32_t(m_Handles.Allocate());
    renderer.SetManagerHandle(handle);
    m_Renderers[handle] = &renderer;
    // This bit is set before UpdateInterest, which reads it to decide whether the renderer takes
    // part in the pending pass.
    SetBit(m_Offscreen, handle, renderer.GetUpdateWhenOffscreen());
    UpdateInterest(renderer);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    // Must come before the slot is set to null: DropCache withdraws the interest in the renderer's
    // transform only while m_Renderers still holds the renderer.
    DropCache(handle);
    // Bits beyond the allocation defaults are cleared so a reused handle starts clean.
    SetBit(m_Visible, handle, false);
    SetBit(m_Offscreen, handle, false);
    SetBit(m_Interested, handle, false);
    SetBit(m_Pending, handle, false);
    // The loops over all handles recognise a free one by this null.
    m_Renderers[handle] = nullptr;
    m_Handles.Free(uint32_t(handle));
    renderer.SetManagerHandle(-1);
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    // The bit is stored even when a root bone keeps the interest on, because skinning selects
    // renderers by the visible bit and not by interest.
    SetBit(m_Visible, handle, visible);
    UpdateInterest(renderer);
}

// Marks the handle dirty and frees its copy. Nothing is rebuilt here; CreateUpdateData does that
// before the next jobs, and until then GetCache returns null and callers read the transforms
// directly.
void SkinnedMeshRendererManager::InvalidateCache(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    SetBit(m_Dirty, handle, true);
    DropCache(handle);
}

// Brings the handle in line with the renderer's current settings after a change: the copy is
// dropped, and the off-screen and interest bits are derived anew.
void SkinnedMeshRendererManager::RefreshRegistration(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    InvalidateCache(renderer);
    SetBit(m_Offscreen, handle, renderer.GetUpdateWhenOffscreen());
    UpdateInterest(renderer);
}

// ---- Matrices

bool SkinnedMeshRendererManager::CalculateBoneWorldMatrices(SkinnedMeshRenderer& renderer, Matrix4x4f* out,
                                                            int count) const
{
    // World matrices come from one of three sources: the copied tree, the bound Animator's
    // skeleton, or the bone transforms themselves. The result is false when no bone could be
    // found.
    const SkinnedHierarchyCache* cache = GetCache(renderer.GetManagerHandle());
    // A copy with fewer bones than asked for is passed over here, and the transforms are tried
    // instead.
    if (cache != nullptr && count > 0 && cache->boneSlots.size() >= size_t(count))
    {
        MatrixScratch slots(cache->slotParents.size());
        // Starting from identity leaves the slots in world space. A missing bone refers to slot 0
        // and so becomes identity, just as in the loop over the transforms below.
        cache->CalculateSlotMatrices(Matrix4x4f::identity, slots.Get());
        for (int i = 0; i < count; ++i)
            out[i] = slots.Get()[cache->boneSlots[size_t(i)]];
        return cache->hasValidBones != 0;
    }
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    // Bind poses without bone transforms: the bound Animator's skeleton.
    const Mesh* mesh = renderer.GetCachedMesh();
    if (bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty())
        return count > 0 && renderer.CalculateAnimatorBoneMatrices(out, count);
    // Too few bones fails before out is touched; reading on would run past the end of the list.
    if (count <= 0 || bones.size() < size_t(count))
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = bones[size_t(i)].Dereference();
        if (bone == nullptr)
        {
            out[i].SetIdentity();
            continue;
        }
        bone->GetLocalToWorldMatrix(out[i]);
        any = true;
    }
    // One live bone is enough for success; missing ones stay identity. Only a list without any
    // live bone fails.
    return any;
}

bool SkinnedMeshRendererManager::CalculateSkinMatricesFromHierarchy(SkinnedMeshRenderer& renderer,
                                                                    const Matrix4x4f& rootWorldToLocal,
                                                                    const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                                                    int count) const
{
    const SkinnedHierarchyCache* cache = GetCache(renderer.GetManagerHandle());
    if (cache != nullptr && count > 0)
    {
        // Unlike CalculateBoneWorldMatrices, a copy that is too short is a failure here and does
        // not fall back to the transforms.
        if (cache->boneSlots.size() < size_t(count))
            return false;
        MatrixScratch slots(cache->slotParents.size());
        // Seeding slot 0 with the root matrix carries it into every slot, which saves one
        // multiplication per bone compared with the path below.
        cache->CalculateSlotMatrices(rootWorldToLocal, slots.Get());
        for (int i = 0; i < count; ++i)
        {
            out[i] = slots.Get()[cache->boneSlots[size_t(i)]];
            MultiplyMatrices4x4InPlace(out[i], bindPoses[i]);
        }
        return cache->hasValidBones != 0;
    }
    if (!CalculateBoneWorldMatrices(renderer, out, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // The product is root x bone x bind pose, so a vertex meets the bind pose first. It is
        // built in a local because the multiplication overwrites its left operand and out[i] is
        // the middle factor.
        Matrix4x4f m = rootWorldToLocal;
        MultiplyMatrices4x4InPlace(m, out[i]);
        MultiplyMatrices4x4InPlace(m, bindPoses[i]);
        out[i] = m;
    }
    return true;
}

// ---- Per-frame pass

void SkinnedMeshRendererManager::UpdateWeightRange()
{
    // Sets the limits for blend-shape weights: 0 to 1 when the legacy clamp is on, otherwise
    // infinite limits that clamp nothing. It runs at the start of each pass, so a changed setting
    // takes effect with the next one.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool legacy = settings != nullptr && settings->legacyClampBlendShapeWeights;
    m_WeightRangeMin = legacy ? 0.0f : -INFINITY;
    m_WeightRangeMax = legacy ? 1.0f : INFINITY;
}

void SkinnedMeshRendererManager::UpdateAllSkinnedMeshes(int kind, dynamic_array<SkinnedMeshRenderer*>* out)
{
    UpdateWeightRange();
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    const uint32_t handles = m_Handles.GetHandleCount();
    for (uint32_t h = 0; h < handles; ++h)
    {
        SkinnedMeshRenderer* renderer = m_Renderers[h];
        if (renderer == nullptr || !(IsVisible(int32_t(h)) || IsOffscreen(int32_t(h))))
            continue;
        // Both sides are booleans, so the cloth kind selects renderers with a cloth and any other
        // kind selects those without.
        if ((kind == kSkinWithCloth) == (renderer->GetCloth() != nullptr))
            renderers.push_back(renderer);
    }
    SkinRenderers(kind, renderers);
    // The list holds the renderers that were selected, including those SkinRenderers then skips
    // for want of matrices or a job.
    if (out != nullptr)
        out->assign(renderers.begin(), renderers.end());
}

// Splits the renderers between device and CPU. Pose matrices and job records are gathered for all
// of them first, and the work is started after the loop.
void SkinnedMeshRendererManager::SkinRenderers(int kind, const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (renderers.empty())
        return;
    if (kind == kSkinWithCloth)
    {
        SkinForCloth(renderers);
        return;
    }
    const bool gpu = SkinnedMeshRenderer::IsGPUSkinningEnabled();
    dynamic_array<SkinnedMeshRenderer*> onGPU(kMemTempAlloc);
    dynamic_array<MatrixArrayJobOutput*> poses(kMemTempAlloc);
    dynamic_array<SkinMeshJob*> jobs(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (gpu && renderer->ShouldSkinOnGPU())
        {
            Mesh* mesh = renderer->GetCachedMesh();
            // A mesh without bind poses keeps matrices null and still goes to the device, since
            // SkinOnGPU accepts null and handles blend shapes alone.
            const int count = mesh != nullptr ? int(mesh->GetBindPoses().size()) : 0;
            MatrixArrayJobOutput* matrices = nullptr;
            if (count > 0)
            {
                // CalculateSkinMatrices may fill the matrices in a job, so the fence lives in the
                // same reference-counted object and travels with them to SkinOnGPU.
                matrices = MatrixArrayJobOutput::Create(uint32_t(count), kMemTempJobAlloc);
                if (matrices == nullptr ||
                    !renderer->CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), count))
                {
                    // On failure SkinOnGPU will not take the reference over, so it is released
                    // here and the renderer is skipped for this pass.
                    if (matrices != nullptr)
                        matrices->Release();
                    continue;
                }
            }
            onGPU.push_back(renderer);
            poses.push_back(matrices);
            continue;
        }
        SkinMeshJob* job = renderer->PrepareSkinMeshJob(false);
        if (job == nullptr)
            continue;
        // The geometry jobs may still be running when this function returns, so the record is left
        // for the job side to release.
        job->releaseAfterJob = 1;
        jobs.push_back(job);
        skinned.push_back(renderer);
    }
    // A separate loop, so that matrix jobs started above can proceed side by side before the first
    // renderer is submitted. SkinOnGPU takes over the reference in poses[i].
    for (size_t i = 0; i < onGPU.size(); ++i)
        onGPU[i]->SkinOnGPU(poses[i]);
    // jobs and skinned are filled together, so the same index refers to a record and its renderer.
    ScheduleCPUSkinningGeometryJobs(jobs.data(), skinned.data(), int(jobs.size()));
}

// Skins into the cloth output arrays and waits for the result, because the cloth module needs the
// vertices before this returns.
void SkinnedMeshRendererManager::SkinForCloth(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    dynamic_array<SkinMeshJob*> jobs(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : renderers)
        if (SkinMeshJob* job = renderer->PrepareSkinMeshJob(true))
        {
            // The record must outlive its job here: it is released by hand below, after the output
            // has been passed on.
            job->releaseAfterJob = 0;
            jobs.push_back(job);
            skinned.push_back(renderer);
        }
    dynamic_array<JobFence> fences(jobs.size(), kMemTempAlloc);
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        // Without a job queue the work runs inline and the fence stays empty, which the loop below
        // takes as nothing to wait for.
        if (JobQueueExists())
            ScheduleJob(fences[i], &SkinMeshJobFunc, jobs[i]);
        else
            SkinMeshJobFunc(jobs[i]);
    }
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        if (!fences[i].IsEmpty())
            CompleteFence(fences[i]);
        // Has to follow the fence, since the job writes the array handed over here. The record and
        // the renderer's pre-skin state are let go only afterwards.
        skinned[i]->HandClothOutput(false);
        SkinMeshJob::Release(jobs[i]);
        skinned[i]->ReleaseClothPreSkin();
    }
}

void SkinnedMeshRendererManager::PrepareClothRenderers(dynamic_array<SkinnedMeshRenderer*>& out)
{
    out.clear();
    for (uint32_t h = 0; h < m_Handles.GetHandleCount(); ++h)
    {
        SkinnedMeshRenderer* renderer = m_Renderers[h];
        // PrepareClothPreSkin stands last because it does real work; it runs only for a visible or
        // off-screen renderer with a cloth, and a false result keeps the renderer out of the list.
        if (renderer != nullptr && renderer->GetCloth() != nullptr &&
            (IsVisible(int32_t(h)) || IsOffscreen(int32_t(h))) && renderer->PrepareClothPreSkin())
            out.push_back(renderer);
    }
}

// ---- Bounds

void SkinnedMeshRendererManager::BeforeUpdate()
{
    SkinnedMeshRendererManager* manager = s_Manager;
    // The bit arrays are null until the handle table has storage, so there is nothing to mark.
    if (manager == nullptr || manager->m_Pending == nullptr)
        return;
    // Rounds up to whole 32-bit words; 33 handles give (33 + 31) / 32 = 2 words.
    const uint32_t words = (manager->m_Handles.GetHandleCount() + 31) / 32;
    for (uint32_t w = 0; w < words; ++w)
        manager->m_Pending[w] |= manager->m_Interested[w];
}

// Refreshes interested renderers the transform jobs did not reach, for instance when bones moved
// but the renderer's own transform did not. Those with a clean copy go to jobs, the others are
// refreshed here one by one.
void SkinnedMeshRendererManager::RefreshPendingBounds(dynamic_array<SkinnedMeshRenderer*>& refreshed)
{
    for (SkinnedMeshRenderer* renderer : refreshed)
        if (renderer->GetManagerHandle() >= 0)
            SetBit(m_Pending, renderer->GetManagerHandle(), false);
    RendererScene& scene = GetRendererScene();
    const int32_t frame = CurrentFrame();
    const uint32_t handles = m_Handles.GetHandleCount();
    dynamic_array<SkinnedMeshRenderer*> cached(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> uncached(kMemTempAlloc);
    for (uint32_t h = 0; h < handles; ++h)
    {
        if (!IsPending(int32_t(h)))
            continue;
        // Cleared before the renderer is looked up, so a bit left on a free handle does not return
        // on the next pass.
        SetBit(m_Pending, int32_t(h), false);
        if (SkinnedMeshRenderer* renderer = m_Renderers[h])
            (m_Caches[h] != nullptr && !IsDirty(int32_t(h)) ? cached : uncached).push_back(renderer);
    }
    RefreshCachedBounds(cached);
    for (SkinnedMeshRenderer* renderer : uncached)
        Refresh(*renderer, scene, frame);
}

namespace
{
struct CachedRefresh
{
    SkinnedMeshRenderer* renderer;
    // Borrowed from the manager. The main thread waits for the jobs before it could drop a copy,
    // so the pointer holds for the whole batch.
    const SkinnedHierarchyCache* cache;
    Matrix4x4f previous;
};

struct CachedBatch
{
    // A half-open range into the shared entries array; the ranges of different batches do not
    // overlap.
    CachedRefresh* begin;
    CachedRefresh* end;
};

// Writes only the TransformInfo of the renderers in its own range. AdvanceFrame and the scene's
// bounds are left to the main thread.
void RefreshCachedBatch(void* data)
{
    const CachedBatch& batch = *static_cast<const CachedBatch*>(data);
    for (CachedRefresh* entry = batch.begin; entry != batch.end; ++entry)
        entry->cache->CalculateTransformInfo(entry->renderer->GetTransformInfo());
}
} // namespace

void SkinnedMeshRendererManager::RefreshCachedBounds(dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (renderers.empty())
        return;
    // Renderers of one tree side by side, so that no tree is split between two jobs.
    dynamic_array<CachedRefresh> entries(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        // The caller passes only renderers whose handle has a clean copy, so the pointer is not
        // tested before it is used.
        const SkinnedHierarchyCache* cache = m_Caches[renderer->GetManagerHandle()];
        entries.push_back(CachedRefresh{renderer, cache, renderer->GetTransformInfo().worldMatrix});
    }
    // Ordering by address merely brings equal trees together. The stable sort keeps renderers of
    // one tree in handle order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CachedRefresh& a, const CachedRefresh& b)
                     { return a.cache->hierarchy < b.cache->hierarchy; });
    dynamic_array<const void*> keys(kMemTempAlloc);
    for (const CachedRefresh& entry : entries)
    {
        keys.push_back(entry.cache->hierarchy);
        // The jobs read the trees; whatever still writes them finishes first.
        if (!entry.cache->hierarchy->fence.IsEmpty())
            CompleteFence(entry.cache->hierarchy->fence);
    }
    dynamic_array<uint32_t> ends(kMemTempAlloc);
    SplitIntoBatches(keys.data(), uint32_t(keys.size()), ends);
    // Jobs hold pointers into these arrays and into entries, so none of them may go out of scope
    // or be resized before the fences below are complete.
    CachedBatch batches[kMaxBatchJobs];
    JobFence fences[kMaxBatchJobs];
    uint32_t start = 0;
    for (size_t b = 0; b < ends.size(); ++b)
    {
        batches[b] = CachedBatch{entries.data() + start, entries.data() + ends[b]};
        start = ends[b];
        if (JobQueueExists())
            ScheduleJob(fences[b], &RefreshCachedBatch, &batches[b]);
        else
            RefreshCachedBatch(&batches[b]);
    }
    // Waiting for all batches first means the loop below reads finished matrices and bounds.
    for (size_t b = 0; b < ends.size(); ++b)
        if (!fences[b].IsEmpty())
            CompleteFence(fences[b]);
    RendererScene& scene = GetRendererScene();
    const int32_t frame = CurrentFrame();
    for (CachedRefresh& entry : entries)
    {
        entry.renderer->AdvanceFrame(entry.previous, frame);
        if (entry.renderer->IsInScene())
            scene.GetNodeBounds(entry.renderer->GetSceneHandle()) = entry.renderer->GetTransformInfo().worldAABB;
    }
}

// Cuts a sorted key list into runs and writes the exclusive end of each. A run grows past the
// target size until its key changes, so equal keys stay together. With a limit of 4, the ten keys
// AAAABBCCCD have a target of 3 and give the ends 4, 9 and 10.
void SkinnedMeshRendererManager::SplitIntoBatches(const void* const* keys, uint32_t count,
                                                  dynamic_array<uint32_t>& ends)
{
    ends.clear();
    if (count == 0)
        return;
    // Rounded up, so runs of at least this size, apart from the last, cover the list in no more
    // than kMaxBatchJobs pieces. RefreshCachedBounds relies on that for its fixed arrays.
    const uint32_t target = (count + kMaxBatchJobs - 1) / kMaxBatchJobs;
    uint32_t start = 0;
    while (start < count)
    {
        uint32_t last = std::min(start + target - 1, count - 1);
        while (last + 1 < count && keys[last + 1] == keys[last])
            ++last;
        ends.push_back(last + 1);
        start = last + 1;
    }
}

uint32_t SkinnedMeshRendererManager::BucketOf(int32_t key)
{
    // The mask selects the low bits of the hash and stays below kBucketCount. Hashing first
    // spreads out instance IDs that lie close together.
    return JenkinsHash(uint32_t(key)) & (kBucketCount - 1);
}

// ---- Hierarchy caches

SkinnedHierarchyCache::SkinnedHierarchyCache()
    : slotParents(kMemDefault), slotElements(kMemDefault), boneSlots(kMemDefault), boxSlots(kMemDefault),
      boxes(kMemDefault), localAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

// Slot 0 is the given origin; each other slot is its parent's matrix times its own local one.
// Parents have lower slots than their children, so one forward pass is enough. If slot 1 hangs on
// 0 and slot 2 on 1, out[2] is origin x local 1 x local 2. out needs room for slotParents.size()
// matrices.
void SkinnedHierarchyCache::CalculateSlotMatrices(const Matrix4x4f& origin, Matrix4x4f* out) const
{
    if (slotParents.empty())
        return;
    out[0] = origin;
    for (size_t k = 1; k < slotParents.size(); ++k)
    {
        // Positions, rotations and scales are read live from the hierarchy. The copy stores only
        // the structure, so a moving bone needs no rebuild while a change of parents does.
        const TransformTRS& trs = hierarchy->localTRS[slotElements[k]];
        Matrix4x4f local;
        local.SetTRS(trs.t, trs.q, trs.s);
        out[k] = out[slotParents[k]];
        MultiplyMatrices4x4InPlace(out[k], local);
    }
}

void SkinnedHierarchyCache::GetRootPose(SkinnedRootPose& out) const
{
    CalculateLocalToWorldMatrix(*hierarchy, rootIndex, out.full);
    out.flags = CalculateTransformType(*hierarchy, rootIndex);
    // The fourth column of the matrix is its translation.
    out.position = Vector3f(out.full.Get(0, 3), out.full.Get(1, 3), out.full.Get(2, 3));
    Quaternionf rotation = hierarchy->localTRS[rootIndex].q;
    // Multiplies the local rotations from the root bone up to the top, leaving scale out. A parent
    // and a child each turned 90 degrees about Y give 180 degrees. A negative parent index ends
    // the walk.
    for (int32_t i = hierarchy->parentIndices[rootIndex]; i >= 0; i = hierarchy->parentIndices[i])
        rotation = hierarchy->localTRS[i].q * rotation;
    // Removes the length error that builds up over a long chain, so that the rigid matrix made
    // from the rotation does not scale.
    out.rotation = Normalize(rotation);
}

void SkinnedHierarchyCache::CalculateTransformInfo(TransformInfo& out) const
{
    SkinnedRootPose root;
    GetRootPose(root);
    if (boundsFromBones)
    {
        // Bounds from bones need the matrices of all slots; the local-box path below needs just
        // the root pose, so it skips that cost.
        MatrixScratch slots(slotParents.size());
        CalculateSlotMatrices(Matrix4x4f::identity, slots.Get());
        SkinnedBoxAccumulator world;
        for (size_t i = 0; i < boxes.size(); ++i)
            world.Add(boxes[i], slots.Get()[boxSlots[i]]);
        const AABB box = world.Result();
        ComposeSkinnedTransformInfo(root, !matrixWithoutScale, notOneBone != 0, localAABB, &box, out);
        return;
    }
    ComposeSkinnedTransformInfo(root, !matrixWithoutScale, notOneBone != 0, localAABB, nullptr, out);
}

void SkinnedBoxAccumulator::Add(const AABB& box, const Matrix4x4f& m)
{
    // Encloses the transformed box in an axis-aligned one before merging, so the result covers the
    // bone's box but can be larger than the exact fit.
    const AABB moved = TransformAABB(box, m);
    const Vector3f low = moved.GetMin();
    const Vector3f high = moved.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] = std::min(min[axis], low[axis]);
        max[axis] = std::max(max[axis], high[axis]);
    }
    any = true;
}

bool SkinnedBoneBox(const MinMaxAABB& box, AABB& out)
{
    const Vector3f& low = box.m_Min;
    const Vector3f& high = box.m_Max;
    // A box still at its starting infinities holds no vertices. Converting it would add +infinity
    // to -infinity and give a NaN center, so it is reported as absent.
    if ((low.x == INFINITY && low.y == INFINITY && low.z == INFINITY) ||
        (high.x == -INFINITY && high.y == -INFINITY && high.z == -INFINITY))
        return false;
    // Converts corners to center and extent: (0, 0, 0) to (2, 4, 6) becomes center (1, 2, 3) with
    // extent (1, 2, 3).
    out = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    return true;
}

AABB SkinnedBoxAccumulator::Result() const
{
    // Without a single box the limits hold no usable values, so an empty box at the origin is
    // returned.
    return any ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Turns a root pose into the renderer's matrix, type bits and bounds. The matrix is either the
// full one or a rigid one of position and rotation, and the local box is always expressed in the
// space of the matrix chosen.
void ComposeSkinnedTransformInfo(const SkinnedRootPose& root, bool fullMatrixAllowed, bool notOneBone,
                                 const AABB& localAABB, const AABB* worldFromBones, TransformInfo& out)
{
    Matrix4x4f rigid;
    rigid.SetTR(root.position, root.rotation);
    // With no flags set the full and the rigid matrix describe the same pose, so the rigid one
    // serves for both.
    const bool useFull = fullMatrixAllowed && root.flags != 0;
    out.worldMatrix = useFull ? root.full : rigid;
    // With the rigid matrix only bit 4 of the root's flags is kept; bit 2 is added when notOneBone
    // is set. Flags of 5 with notOneBone give 5 | 2 = 7 for the full matrix and 4 | 2 = 6 for the
    // rigid one.
    out.transformType = (useFull ? root.flags : (root.flags & 4u)) | (notOneBone ? 2u : 0u);
    if (worldFromBones != nullptr)
    {
        out.worldAABB = *worldFromBones;
        // The bones give the box in world space; undoing the root's position and rotation yields
        // the matching local box.
        out.localAABB = InverseTransformAABBRigid(*worldFromBones, root.position, root.rotation);
        return;
    }
    out.localAABB = localAABB;
    if (root.flags == 0)
    {
        out.worldAABB = TransformAABBRigid(localAABB, root.position, root.rotation);
        return;
    }
    out.worldAABB = TransformAABB(localAABB, root.full);
    if (!useFull)
    {
        // The rigid matrix has lost the root's scale, so the local box must carry it. The inverse
        // rigid pose times the full matrix leaves just that part: with a uniform root scale of 2,
        // a box with center 1 and extent 1 becomes center 2 and extent 2.
        Matrix4x4f scalePart;
        scalePart.SetTRInverse(root.position, root.rotation);
        MultiplyMatrices4x4InPlace(scalePart, root.full);
        out.localAABB = TransformAABB(localAABB, scalePart);
    }
}

// Null means no usable copy: handle out of range, dirty, or never built. The pointer is valid
// until the handle's copy is next dropped.
const SkinnedHierarchyCache* SkinnedMeshRendererManager::GetCache(int32_t handle) const
{
    if (handle < 0 || uint32_t(handle) >= m_Handles.GetHandleCount() || IsDirty(handle))
        return nullptr;
    return m_Caches[handle];
}

// Builds the flattened tree a job can evaluate without touching Transform objects. A false result
// leaves the handle without a copy, and the renderer is then refreshed on the main thread.
bool SkinnedMeshRendererManager::RebuildCache(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return false;
    // The old copy goes first, so its chain link and its interest in transforms are undone under
    // the old key before a new key is chosen.
    DropCache(handle);
    GameObject* owner = renderer.GetGameObjectPtr();
    Transform* rootBone = renderer.GetActualRootBone();
    Mesh* mesh = renderer.GetCachedMesh();
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
    // Without bone transforms the bones are an Animator's skeleton: such a renderer keeps no copy and is
    // refreshed on the main thread from the skeleton.
    if (owner == nullptr || rootBone == nullptr || owner->GetTransformPtr() == nullptr ||
        (bones.empty() && mesh != nullptr && !mesh->GetBindPoses().empty()))
        return false;
    Transform& rendererTransform = *owner->GetTransformPtr();
    const TransformAccess rendererAccess = rendererTransform.GetTransformAccess();
    const TransformAccess rootAccess = rootBone->GetTransformAccess();
    // A copy reads a single hierarchy, so the renderer, its root bone and, further down, every
    // live bone must be in the same one.
    if (rendererAccess.hierarchy == nullptr || rendererAccess.hierarchy != rootAccess.hierarchy)
        return false;
    TransformHierarchy& h = *rendererAccess.hierarchy;

    // The top: the lowest common ancestor of the root and every bone.
    dynamic_array<Transform*> resolved(kMemTempAlloc);
    Transform* top = rootBone;
    for (const PPtr<Transform>& bone : bones)
    {
        Transform* transform = bone.Dereference();
        // Missing bones are kept as null entries so that positions here still match the mesh's
        // bone indices.
        resolved.push_back(transform);
        if (transform == nullptr)
            continue;
        if (transform->GetTransformAccess().hierarchy != &h)
            return false;
        // Climbs until the bone lies below top. With the root bone at Hips and a bone under a
        // sibling of Hips, top moves up to their common parent. Earlier bones stay covered, since
        // moving up only widens the subtree.
        while (top != nullptr && !IsUnder(*transform, *top))
            top = top->GetParent();
        // The ancestor's GameObject supplies the key, so without one the copy could not be found
        // again after a hierarchy change.
        if (top == nullptr || top->GetGameObjectPtr() == nullptr)
            return false;
    }

    SkinnedHierarchyCache* cache = ZORVA_NEW(SkinnedHierarchyCache, kMemDefault)();
    // Slot 0 stands for the origin and not for a transform. Its element is a filler that
    // CalculateSlotMatrices does not read, as its loop starts at 1.
    cache->slotParents.push_back(0);
    cache->slotElements.push_back(0);
    // Maps a hierarchy index to its slot, with -1 for transforms not yet placed. Shared ancestors
    // thus get one slot however many bones lie below them.
    dynamic_array<int32_t> slotOf(size_t(h.capacity), kMemTempAlloc);
    std::fill(slotOf.begin(), slotOf.end(), -1);
    dynamic_array<uint32_t> chain(kMemTempAlloc);
    bool anyBone = false;
    for (Transform* bone : resolved)
    {
        if (bone == nullptr)
        {
            cache->boneSlots.push_back(0);
            continue;
        }
        anyBone = true;
        chain.clear();
        const uint32_t element = bone->GetTransformAccess().index;
        // Collects the bone and its ancestors up to the first one that already has a slot, or past
        // the top of the tree. It goes beyond the common ancestor because world matrices need the
        // whole chain.
        for (int32_t i = int32_t(element); i >= 0 && slotOf[size_t(i)] < 0; i = h.parentIndices[i])
            chain.push_back(uint32_t(i));
        // Walked backwards so that parents get their slots before children. Take elements 0, 1, 2
        // and 3 where 1 is under 0, and 2 and 3 are under 1, with bones 2 and 3. Bone 2 adds slots
        // 1, 2 and 3; bone 3 adds only slot 4. The slot parents end up as 0, 0, 1, 2, 2.
        for (size_t c = chain.size(); c-- > 0;)
        {
            const uint32_t index = chain[c];
            const int32_t parent = h.parentIndices[index];
            slotOf[index] = int32_t(cache->slotParents.size());
            cache->slotParents.push_back(parent >= 0 ? uint32_t(slotOf[size_t(parent)]) : 0u);
            cache->slotElements.push_back(index);
        }
        cache->boneSlots.push_back(uint32_t(slotOf[element]));
    }

    const bool skinned = renderer.IsSkinned();
    cache->boundsFromBones = renderer.GetUpdateWhenOffscreen() && skinned ? 1 : 0;
    if (cache->boundsFromBones)
    {
        if (mesh == nullptr)
        {
            // The copy belongs to this function until InsertCache, so each early return from here
            // on must delete it.
            ZORVA_DELETE(cache, kMemDefault);
            return false;
        }
        const int boneCount = int(bones.size());
        if (mesh->HasBoneWeights())
        {
            // The boxes are used only if the weights refer to no bone beyond the renderer's list;
            // otherwise a box would have no slot to follow.
            const dynamic_array<MinMaxAABB>* boxes =
                mesh->IsMaxBoneIndexBelow(boneCount) ? &mesh->GetCachedBonesAABB() : nullptr;
            if (boxes == nullptr || boxes->size() != size_t(boneCount))
            {
                ZORVA_DELETE(cache, kMemDefault);
                return false;
            }
            for (int b = 0; b < boneCount; ++b)
            {
                AABB box;
                // Bones that move no vertices are skipped, which keeps an empty box from
                // stretching the bounds.
                if (!SkinnedBoneBox((*boxes)[size_t(b)], box))
                    continue;
                cache->boxSlots.push_back(cache->boneSlots[size_t(b)]);
                cache->boxes.push_back(box);
            }
        }
    }
    // Skin matrices are relative to the root without its scale, so a skinned mesh is drawn with a
    // matrix that also has no scale. Cloth and a missing mesh are treated the same way.
    cache->matrixWithoutScale = mesh == nullptr || mesh->HasBoneWeights() || renderer.GetCloth() != nullptr ? 1 : 0;
    cache->notOneBone = renderer.GetBonesPerVertex(true) != 1 ? 1 : 0;
    cache->hasValidBones = anyBone ? 1 : 0;
    // OnRootHierarchyChanged forms the same key from the changed transform's GameObject, which is
    // how it finds this copy.
    cache->key = top->GetGameObjectPtr()->GetInstanceID();
    cache->hierarchy = &h;
    cache->rendererIndex = rendererAccess.index;
    cache->rootIndex = rootAccess.index;
    cache->localAABB = renderer.GetLocalAABBField();
    cache->keyTransform = top;
    cache->rendererTransform = &rendererTransform;
    InsertCache(handle, cache);
    // Only a finished build clears the bit, since GetCache hides the copy while it is set.
    SetBit(m_Dirty, handle, false);
    return true;
}

bool SkinnedMeshRendererManager::HasCacheWithKey(int32_t key) const
{
    for (int32_t h = m_Buckets[BucketOf(key)]; h >= 0; h = m_ChainLinks[h])
        if (m_Caches[h] != nullptr && m_Caches[h]->key == key)
            return true;
    return false;
}

void SkinnedMeshRendererManager::InsertCache(int32_t handle, SkinnedHierarchyCache* cache)
{
    // Tested before the new copy is linked: the first copy with a key switches the interest in
    // that transform on, and later ones share it.
    if (!HasCacheWithKey(cache->key) && m_RootSystem >= 0)
    {
        const TransformAccess access = cache->keyTransform->GetTransformAccess();
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_RootSystem, true);
    }
    if (m_RendererSystem >= 0)
    {
        const TransformAccess access = cache->rendererTransform->GetTransformAccess();
        TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_RendererSystem, true);
    }
    m_Caches[handle] = cache;
    const uint32_t bucket = BucketOf(cache->key);
    // Links the handle in at the front. With a bucket holding 3, adding handle 7 gives 7, then 3,
    // then -1.
    m_ChainLinks[handle] = m_Buckets[bucket];
    m_Buckets[bucket] = handle;
}

void SkinnedMeshRendererManager::DropCache(int32_t handle)
{
    if (handle < 0 || uint32_t(handle) >= m_Handles.GetHandleCount() || m_Caches[handle] == nullptr)
        return;
    SkinnedHierarchyCache* cache = m_Caches[handle];
    const uint32_t bucket = BucketOf(cache->key);
    // Follows the address of each link instead of the handle, so the bucket head and an inner link
    // are changed in the same way. Removing 3 from the chain 7, 3 sets the link of 7 to -1.
    for (int32_t* link = &m_Buckets[bucket]; *link >= 0; link = &m_ChainLinks[*link])
        if (*link == handle)
        {
            *link = m_ChainLinks[handle];
            break;
        }
    m_ChainLinks[handle] = -1;
    // Cleared before HasCacheWithKey runs below, so the copy being dropped does not count and the
    // last one with a key switches the interest off.
    m_Caches[handle] = nullptr;
    // The transforms may be on their way out with their tree; only live ones are told.
    if (!HasCacheWithKey(cache->key) && m_RootSystem >= 0 && Object::IDToPointer(cache->key) != nullptr)
    {
        // keyTransform is a raw pointer, so it is used only after the instance ID in key has
        // resolved to a live object.
        const TransformAccess access = cache->keyTransform->GetTransformAccessNoFence();
        if (access.hierarchy != nullptr)
            TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_RootSystem, false);
    }
    if (m_RendererSystem >= 0 && m_Renderers[handle] != nullptr)
    {
        const TransformAccess access = cache->rendererTransform->GetTransformAccessNoFence();
        if (access.hierarchy != nullptr)
            TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, m_RendererSystem,
                                                                  false);
    }
    // The key and both transform pointers are read from the copy above, so it is deleted last.
    ZORVA_DELETE(cache, kMemDefault);
}

bool SkinnedMeshRendererManager::IsRootInterested(const Transform& transform) const
{
    const TransformAccess access = transform.GetTransformAccessNoFence();
    return m_RootSystem >= 0 && access.hierarchy != nullptr &&
           TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, m_RootSystem);
}

void SkinnedMeshRendererManager::SetCachedLocalAABB(SkinnedMeshRenderer& renderer, const AABB& aabb)
{
    const int32_t handle = renderer.GetManagerHandle();
    // Writes the new box straight into the copy, which avoids rebuilding the tree. A dirty handle
    // can be passed over because a rebuild reads the box from the renderer.
    if (handle >= 0 && !IsDirty(handle) && m_Caches[handle] != nullptr)
        m_Caches[handle]->localAABB = aabb;
}

// Called with renderer transforms whose hierarchy changed. The copy may hold outdated indices, so
// it is dropped and rebuilt before the next jobs.
void SkinnedMeshRendererManager::OnRendererHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    SkinnedMeshRendererManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        if (SkinnedMeshRenderer* renderer = gameObject->QueryComponent<SkinnedMeshRenderer>())
            manager->InvalidateCache(*renderer);
    }
}

// Called for common ancestors below which something changed. Several renderers can share an
// ancestor, so the whole chain is searched and each copy with its key is dropped.
void SkinnedMeshRendererManager::OnRootHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    SkinnedMeshRendererManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        TransformHierarchy& h = *accesses[i].hierarchy;
        Transform* transform = h.mainThreadOnlyTransformPointers[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        const int32_t key = gameObject->GetInstanceID();
        for (int32_t handle = manager->m_Buckets[BucketOf(key)]; handle >= 0;)
        {
            // Read before DropCache, which resets this handle's link to -1 and would end the walk
            // early.
            const int32_t next = manager->m_ChainLinks[handle];
            if (manager->m_Caches[handle] != nullptr && manager->m_Caches[handle]->key == key)
            {
                SetBit(manager->m_Dirty, handle, true);
                manager->DropCache(handle);
            }
            handle = next;
        }
        // No copy with this key remains, so the interest is switched off here as well; the next
        // InsertCache for the key turns it on again.
        if (manager->m_RootSystem >= 0)
            TransformHierarchyChangeDispatch::SetSystemInterested(h, accesses[i].index, manager->m_RootSystem, false);
    }
}
