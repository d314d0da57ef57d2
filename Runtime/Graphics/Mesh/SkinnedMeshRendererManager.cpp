#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"

#include <atomic>
#include <cmath>

namespace
{
SkinnedMeshRendererManager* s_Manager = nullptr;

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The job data of type 2: changed transforms only collect their renderers (bones may lie in any hierarchy,
// so the refresh itself runs on the main thread in the finishing step).
struct SkinnedUpdateData
{
    RendererUpdateJobData base;
    RendererScene* scene;
    SkinnedMeshRenderer* only;
    std::atomic<uint32_t> deferredCount;
    uint32_t capacity;
    SkinnedMeshRenderer** deferred;
    MemLabelId label;
};

SkinnedUpdateData* NewUpdateData(RendererScene& scene, MemLabelId label, uint32_t capacity)
{
    SkinnedUpdateData* data = ZORVA_NEW(SkinnedUpdateData, label)();
    data->base.nodes = scene.GetNodes();
    data->base.reserved = 0;
    data->base.systemBit = 0;
    data->scene = &scene;
    data->only = nullptr;
    data->deferredCount.store(0, std::memory_order_relaxed);
    data->capacity = capacity;
    data->label = label;
    data->deferred = capacity != 0 ? static_cast<SkinnedMeshRenderer**>(
                                         ZORVA_MALLOC(label, sizeof(SkinnedMeshRenderer*) * capacity))
                                   : nullptr;
    return data;
}

void* CreateUpdateData(RendererScene& scene, MemLabelId label)
{
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    return NewUpdateData(scene, label, manager != nullptr ? manager->GetHandleCount() : 0);
}

void* CreateUpdateDataForOne(BaseRenderer& renderer, RendererScene& scene, MemLabelId label)
{
    SkinnedUpdateData* data = NewUpdateData(scene, label, 1);
    data->only = static_cast<SkinnedMeshRenderer*>(static_cast<Renderer*>(&renderer));
    return data;
}

void Defer(SkinnedUpdateData& data, SkinnedMeshRenderer& renderer)
{
    const uint32_t slot = data.deferredCount.fetch_add(1, std::memory_order_relaxed);
    if (slot < data.capacity)
        data.deferred[slot] = &renderer;
}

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
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& component = gameObject->GetComponentAtIndex(i);
        if (component.Is<SkinnedMeshRenderer>() && static_cast<SkinnedMeshRenderer&>(component).IsInScene())
            Defer(data, static_cast<SkinnedMeshRenderer&>(component));
    }
}

void Refresh(SkinnedMeshRenderer& renderer, RendererScene& scene, int32_t frame)
{
    const Matrix4x4f previous = renderer.GetTransformInfo().worldMatrix;
    renderer.UpdateTransformInfo();
    renderer.AdvanceFrame(previous, frame);
    if (renderer.IsInScene())
        scene.GetNodeBounds(renderer.GetSceneHandle()) = renderer.GetTransformInfo().worldAABB;
}

void FinishUpdate(void* jobData)
{
    SkinnedUpdateData* data = static_cast<SkinnedUpdateData*>(jobData);
    const int32_t frame = CurrentFrame();
    const uint32_t count = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
    dynamic_array<SkinnedMeshRenderer*> refreshed(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        Refresh(*data->deferred[i], *data->scene, frame);
        refreshed.push_back(data->deferred[i]);
    }
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    if (data->only == nullptr && manager != nullptr)
        manager->RefreshPendingBounds(refreshed);
    const MemLabelId label = data->label;
    if (data->deferred != nullptr)
        ZORVA_FREE(label, data->deferred);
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
    m_Handles.RegisterBitSet(&m_Dirty, &m_DirtyCount, true);
    m_Handles.RegisterBitSet(&m_Visible, &m_VisibleCount, false);
    m_Handles.RegisterBitSet(&m_Offscreen, &m_OffscreenCount, false);
    m_Handles.RegisterBitSet(&m_Interested, &m_InterestedCount, false);
    m_Handles.RegisterBitSet(&m_Pending, &m_PendingCount, false);
    static SkinnedMeshRenderer* const kNone = nullptr;
    m_Handles.RegisterData(sizeof(SkinnedMeshRenderer*), reinterpret_cast<void**>(&m_Renderers), &kNone, &kNone);
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    m_Handles.UnregisterData(reinterpret_cast<void**>(&m_Renderers));
    m_Handles.UnregisterBitSet(&m_Pending);
    m_Handles.UnregisterBitSet(&m_Interested);
    m_Handles.UnregisterBitSet(&m_Offscreen);
    m_Handles.UnregisterBitSet(&m_Visible);
    m_Handles.UnregisterBitSet(&m_Dirty);
}

SkinnedMeshRenderer* SkinnedMeshRendererManager::GetRenderer(int32_t handle) const
{
    return handle >= 0 && uint32_t(handle) < m_Handles.GetHandleCount() ? m_Renderers[handle] : nullptr;
}

// ---- Registration

void SkinnedMeshRendererManager::UpdateInterest(const SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    SetBit(m_Interested, handle, IsVisible(handle) || IsOffscreen(handle) || renderer.HasRootBone());
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetManagerHandle() >= 0)
        return;
    const int32_t handle = int32_t(m_Handles.Allocate());
    renderer.SetManagerHandle(handle);
    m_Renderers[handle] = &renderer;
    SetBit(m_Offscreen, handle, renderer.GetUpdateWhenOffscreen());
    UpdateInterest(renderer);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    // Bits beyond the allocation defaults are cleared so a reused handle starts clean.
    SetBit(m_Visible, handle, false);
    SetBit(m_Offscreen, handle, false);
    SetBit(m_Interested, handle, false);
    SetBit(m_Pending, handle, false);
    m_Renderers[handle] = nullptr;
    m_Handles.Free(uint32_t(handle));
    renderer.SetManagerHandle(-1);
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle < 0)
        return;
    SetBit(m_Visible, handle, visible);
    UpdateInterest(renderer);
}

void SkinnedMeshRendererManager::InvalidateCache(SkinnedMeshRenderer& renderer)
{
    const int32_t handle = renderer.GetManagerHandle();
    if (handle >= 0)
        SetBit(m_Dirty, handle, true);
}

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

bool SkinnedMeshRendererManager::CalculateBoneWorldMatrices(const SkinnedMeshRenderer& renderer, Matrix4x4f* out,
                                                            int count) const
{
    const dynamic_array<PPtr<Transform>>& bones = renderer.GetBones();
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
    return any;
}

bool SkinnedMeshRendererManager::CalculateSkinMatricesFromHierarchy(const SkinnedMeshRenderer& renderer,
                                                                    const Matrix4x4f& rootWorldToLocal,
                                                                    const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                                                    int count) const
{
    if (!CalculateBoneWorldMatrices(renderer, out, count))
        return false;
    for (int i = 0; i < count; ++i)
    {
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
        // No cloth module drives a renderer here, so every renderer is of the kind without cloth.
        if (kind == kSkinWithoutCloth)
            renderers.push_back(renderer);
    }
    SkinRenderers(kind, renderers);
    if (out != nullptr)
        out->assign(renderers.begin(), renderers.end());
}

void SkinnedMeshRendererManager::SkinRenderers(int kind, const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (kind != kSkinWithoutCloth || renderers.empty())
        return;
    dynamic_array<SkinMeshJob*> jobs(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        SkinMeshJob* job = renderer->PrepareSkinMeshJob(false);
        if (job == nullptr)
            continue;
        job->releaseAfterJob = 1;
        jobs.push_back(job);
        skinned.push_back(renderer);
    }
    ScheduleCPUSkinningGeometryJobs(jobs.data(), skinned.data(), int(jobs.size()));
}

// ---- Bounds

void SkinnedMeshRendererManager::BeforeUpdate()
{
    SkinnedMeshRendererManager* manager = s_Manager;
    if (manager == nullptr || manager->m_Pending == nullptr)
        return;
    const uint32_t words = (manager->m_Handles.GetHandleCount() + 31) / 32;
    for (uint32_t w = 0; w < words; ++w)
        manager->m_Pending[w] |= manager->m_Interested[w];
}

void SkinnedMeshRendererManager::RefreshPendingBounds(dynamic_array<SkinnedMeshRenderer*>& refreshed)
{
    for (SkinnedMeshRenderer* renderer : refreshed)
        if (renderer->GetManagerHandle() >= 0)
            SetBit(m_Pending, renderer->GetManagerHandle(), false);
    RendererScene& scene = GetRendererScene();
    const int32_t frame = CurrentFrame();
    const uint32_t handles = m_Handles.GetHandleCount();
    for (uint32_t h = 0; h < handles; ++h)
    {
        if (!IsPending(int32_t(h)))
            continue;
        SetBit(m_Pending, int32_t(h), false);
        if (SkinnedMeshRenderer* renderer = m_Renderers[h])
            Refresh(*renderer, scene, frame);
    }
}
