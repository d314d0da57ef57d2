/*
 * Deforms a mesh by bones and blend shapes and feeds the result to rendering. When a skin is due,
 * AddAsRenderNode runs SkinMeshImmediate, which prepares a CPU job or calculates matrices and
 * issues GPU work; both write m_SkinnedVertexBuffer, which the render node draws. Matrices come
 * from the bone transforms through the manager or, for bind poses without bones, from an Animator
 * up the hierarchy. Cloth takes a side path through m_ClothOutput. One fence tracks the matrix job
 * and another the geometry job; they must be completed before the data those jobs use is freed or
 * replaced.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ICloth.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SkinnedMeshRenderer, 137, kTypeNoFlags, &SkinnedMeshRenderer::InitializeClass,
                                      nullptr, &SkinnedMeshRenderer::CleanupClass)

namespace
{
// Bits tested in GraphicsCaps::skinningCaps. kComputeWritesVertexBuffers belongs to
// computeBufferCaps instead, so it must not be tested against the same field.
constexpr uint8_t kSkinningCapsGPUSkinning = 1u << 0;
constexpr uint8_t kSkinningCapsStreamWeights = 1u << 2;
constexpr uint8_t kSkinningCapsComputeFixed = 1u << 5;
constexpr uint8_t kSkinningCapsComputeVariable = 1u << 6;
constexpr uint8_t kSkinningCapsBlendShapes = 1u << 7;
constexpr uint8_t kComputeWritesVertexBuffers = 1u << 1;
// The skinning modes of the output buffer.
constexpr int kSkinModeDevice = 1;
// Modes are flags that combine: compute skinning with blend shapes asks for 2 | 4 = 6, and the
// cloth copy asks for 0.
constexpr int kSkinModeCompute = 2;
constexpr int kSkinModeBlendShapes = 4;
// The usage of an output buffer device skinning without compute writes.
constexpr uint32_t kSkinnedOutputUsageDevice = 3;
// Position, normal and tangent: what skinning deforms.
constexpr uint32_t kSkinnedStreamChannels = 0x7;

ProfilerMarker s_SkinOnGPUMarker(kProfilerCategoryRender, "MeshSkinning.SkinOnGPU");
// Bounds keep up to this many bone matrices on the stack; larger skeletons use a temporary
// allocation.
constexpr int kStackBones = 31;

// The bonesPerVertex class of a requested count; below 1 is `belowOne`.
int ClassOfBoneCount(int32_t count, int belowOne)
{
    if (count < 1)
        return belowOne;
    // The classes are 1, 2, 4 and 255 (a variable count), so 3 rounds up to 4 and 5 or more
    // becomes 255.
    if (count <= 2)
        return count;
    return count <= 4 ? 4 : 255;
}

// Installed in the player loop by InitializeClass. Skinning can issue device work, so nothing
// happens when rendering is off, there is no device or no frame is open.
void UpdateAllSkinnedMeshesSystem()
{
    if (!IsPlayerLoopRenderingEnabled())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !device->GetFrameStats().IsInsideFrame())
        return;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->UpdateAllSkinnedMeshes(SkinnedMeshRendererManager::kSkinWithoutCloth, nullptr);
}

void CompleteClothWork(Object* cloth)
{
    if (cloth != nullptr)
        if (ICloth* module = GetICloth())
            module->CompletePendingWork(*cloth);
}

bool IsGLESRenderer(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_Bones(label), m_BlendShapeWeights(label),
      m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_SkeletonIndices(kMemDynamicArray),
      m_ClothOutput(kMemDynamicArray), m_MeshNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A scheduled matrix job reads m_SkeletonIndices, which dies with this object, so the job must
    // end first.
    if (!m_SkinMatrixFence.IsEmpty())
        CompleteFence(m_SkinMatrixFence);
    // A bound Animator is still there (its going clears the binding): it stops telling this renderer.
    if (m_BoundAnimator != nullptr)
        Object::RemoveEvent(m_BoundAnimator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    ReleaseClothPreSkin();
}

void SkinnedMeshRenderer::InitializeClass()
{
    // The manager exists before the callbacks and the player loop entry that reach it through Get;
    // CleanupClass takes the loop entry out before it destroys the manager.
    SkinnedMeshRendererManager::Create();
    RegisterAllowNameConversion(GetClassStringStatic(), "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterBlendShapeAnimationBinding();
    RegisterMessageCallback<&SkinnedMeshRenderer::OnDidModifyMesh>(kDidModifyMesh);
    RegisterMessageCallback<&SkinnedMeshRenderer::OnDidDeleteMesh>(kDidDeleteMesh);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateAllSkinnedMeshes] = &UpdateAllSkinnedMeshesSystem;
}

void SkinnedMeshRenderer::CleanupClass()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateAllSkinnedMeshes] = nullptr;
    UnregisterBlendShapeAnimationBinding();
    SkinnedMeshRendererManager::Destroy();
}

// The order of the fields, their names and the Align calls define the stored layout. An Align
// after bools or arrays pads the data so that the next field starts on a boundary, so a new field
// has to respect the existing groups.
template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", MetaReferenceMember);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Align();
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SkinnedMeshRenderer)

// ---- Lifecycle

void SkinnedMeshRenderer::Reset()
{
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Loading may have changed the mesh reference, so the cached pointer is refreshed before the
    // manager looks at the renderer again.
    UpdateCachedMesh();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->RefreshRegistration(*this);
    // Motion vectors start again from the next skin.
    DeleteSkinningBuffer(m_PreviousSkinnedVertexBuffer);
}

void SkinnedMeshRenderer::MainThreadCleanup()
{
    // Cloth work may still be using this renderer's data, so it is finished before the mesh link
    // and the buffers go.
    CompleteClothWork(m_Cloth);
    m_MeshNode.RemoveFromList();
    ReleaseBuffers();
    Renderer::MainThreadCleanup();
}

void SkinnedMeshRenderer::ReleaseBuffers()
{
    if (m_GPUSkinPoseBuffer != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteSkinPoseBuffer(m_GPUSkinPoseBuffer);
    // Deleting needs a device, but the pointer is cleared either way so that it is not used again.
    m_GPUSkinPoseBuffer = nullptr;
    // A CPU skinning job may still be writing m_SkinnedVertexBuffer, so it is completed before the
    // buffers are deleted.
    CompleteGeometryJob();
    DeleteSkinningBuffer(m_ComputeSkinPoseBuffer);
    DeleteSkinningBuffer(m_SkinnedVertexBuffer);
    DeleteSkinningBuffer(m_PreviousSkinnedVertexBuffer);
}

void SkinnedMeshRenderer::RemoveFromScene()
{
    CompleteClothWork(m_Cloth);
    Renderer::RemoveFromScene();
    ClearCachedAnimatorBinding();
}

// Besides the base class work this is where the renderer joins the manager.
// RemoveProbeAnchorReference is the counterpart, so the two calls must stay paired.
void SkinnedMeshRenderer::AddProbeAnchorReference()
{
    Renderer::AddProbeAnchorReference();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->AddRenderer(*this);
}

void SkinnedMeshRenderer::RemoveProbeAnchorReference()
{
    Renderer::RemoveProbeAnchorReference();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->RemoveRenderer(*this);
}

void SkinnedMeshRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    // The skin may be out of date after a time off screen, so the next AddAsRenderNode skins again
    // even though a buffer exists.
    m_SkinDirty = 1;
    // In these cases the bounds follow transforms other than the renderer's own, so the transform
    // info is calculated again.
    if (m_UpdateWhenOffscreen || HasRootBone())
        SetTransformDirty();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->SetVisible(*this, false);
}

void SkinnedMeshRenderer::OnDidModifyMesh()
{
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
}

void SkinnedMeshRenderer::OnDidDeleteMesh(Mesh*)
{
    OnDidModifyMesh();
    // m_Mesh keeps its reference; the raw pointer is dropped so that later calls see no mesh
    // instead of a deleted one.
    m_CachedMesh = nullptr;
    m_MeshNode.RemoveFromList();
}

// ---- Description

Mesh* SkinnedMeshRenderer::GetMesh()
{
    return m_Mesh.Dereference();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    SetMeshID(mesh != nullptr ? mesh->GetInstanceID() : kInstanceIDNone);
}

void SkinnedMeshRenderer::SetMeshID(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    UpdateCachedMesh();
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
}

// Brings m_CachedMesh in line with the m_Mesh reference. Skinning, bounds and weights work on the
// cached pointer, so code that changes the reference must end here.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        SetTransformDirty();
        // The node links this renderer into the user list of one mesh at a time, so it leaves the
        // old list before joining the new one.
        m_MeshNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUserAtFront(m_MeshNode);
        if (m_Cloth != nullptr)
        {
            if (ICloth* module = GetICloth())
                module->CheckMeshChanged(*m_Cloth, *this);
            // The cloth may have let go of this renderer while it rebuilt.
            if (m_Cloth != nullptr)
                SkinForClothImmediate();
        }
    }
    // Runs even when the mesh pointer is unchanged, because AwakeFromLoad also comes here after
    // other fields were loaded. PrepareAnimatorJob builds the binding again on demand.
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone.SetInstanceID(root != nullptr ? root->GetInstanceID() : kInstanceIDNone);
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->RefreshRegistration(*this);
    // m_AABB is relative to the root bone, so a new root changes the world bounds as well as the
    // matrix.
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    // An empty list has a meaning of its own: for a mesh with bind poses CalculateSkinMatrices
    // then turns to the Animator's skeleton.
    m_Bones.assign(bones.begin(), bones.end());
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->RefreshRegistration(*this);
    SetTransformDirty();
}

void SkinnedMeshRenderer::SetLocalAABBField(const AABB& aabb)
{
    m_AABB = aabb;
    // An explicit box replaces the calculated one; clearing the flag keeps UpdateTransformInfo
    // from computing m_AABB from the bones or the mesh.
    m_DirtyAABB = false;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->SetCachedLocalAABB(*this, m_AABB);
    SetTransformDirty();
}

// The transform that skinned vertices and bounds are relative to: the root bone if its ID leads to
// a Transform, else the renderer's own transform. Without a game object the result is null, so
// callers have to check it.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    Object* root = Object::IDToPointer(m_RootBone.GetInstanceID());
    if (root != nullptr && root->Is<Transform>())
        return static_cast<Transform*>(root);
    return m_GameObject != nullptr ? &GetRenderingTransform() : nullptr;
}

// Takes the smallest of the renderer's quality, the current quality level if asked for, and what
// the mesh holds. With m_Quality 0 (no limit), a level of 3 weights and a mesh value of 255 this
// is min(255, 4, 255) = 4. Without a mesh it is 0.
int SkinnedMeshRenderer::GetBonesPerVertex(bool applyQualitySettings) const
{
    int requested = ClassOfBoneCount(m_Quality, 255);
    if (applyQualitySettings)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        // The index is checked before GetCurrent uses it; the conversion to size_t also makes a
        // negative index fail the test.
        if (quality != nullptr && size_t(quality->GetCurrentIndex()) < quality->GetLevels().size())
            requested =
                int(std::min(uint32_t(requested), uint32_t(ClassOfBoneCount(quality->GetCurrent().skinWeights, 0))));
    }
    const int meshClass = m_CachedMesh != nullptr ? m_CachedMesh->GetBonesPerVertex() : 0;
    return std::min(requested, meshClass);
}

// Counts the leading channels to evaluate, not the non-zero weights: with four channels the
// weights 30, 0, 50, 0 give 3, because the idle channel in the middle has to stay.
int SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    if (m_BlendShapeWeights.empty() || m_CachedMesh == nullptr)
        return 0;
    const BlendShapeData& data = m_CachedMesh->GetBlendShapeData();
    int count = int(std::min(m_BlendShapeWeights.size(), data.channels.size()));
    // With a negative full weight, 0 may lie between two frames of a channel. A weight near 0 is
    // then no proof that the channel is idle, so nothing is trimmed.
    for (float full : data.fullWeights)
        if (full < 0.0f)
            return count;
    while (count > 0 && std::fabs(m_BlendShapeWeights[size_t(count) - 1]) <= 1e-4f)
        --count;
    return count;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weight array can be shorter or longer than the mesh's channel list, so both limit the
    // index; a channel without a stored weight reads 0.
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeData().channels.size() : 0;
    return index < std::min(m_BlendShapeWeights.size(), channels) ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    const size_t channels = m_CachedMesh != nullptr ? m_CachedMesh->GetBlendShapeData().channels.size() : 0;
    if (index >= channels)
    {
        ErrorStringMsg("Array index (%d) is out of bounds (size=%d)", int(index), int(channels));
        return;
    }
    // The array can stay short until a weight beyond its end is set; it then grows to one entry
    // per channel at once, with 0 in the new ones.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(channels, 0.0f);
    m_BlendShapeWeights[index] = value;
}

// ---- Animator binding

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_BoundAnimator != nullptr)
        Object::RemoveEvent(m_BoundAnimator, &SkinnedMeshRenderer::OnAnimatorEvent, this);
    // A job still reading the index map finishes first.
    if (!m_SkinMatrixFence.IsEmpty())
        CompleteFence(m_SkinMatrixFence);
    m_SkeletonIndices.clear_dealloc();
    m_RootSkeletonIndex = 0;
    // A null pointer is also the sign for PrepareAnimatorJob to try a new binding.
    m_BoundAnimator = nullptr;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    if (eventKind == kObjectWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

// Finds the Animator and maps the mesh's bones to its skeleton by name hash. Three outcomes are
// possible: no Animator (tried again at the next request), an Animator with an empty index array
// (binding failed, not tried again until it is cleared), and an Animator with one index per bind
// pose.
void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    ClearCachedAnimatorBinding();
    if (m_CachedMesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = m_CachedMesh->GetBoneNameHashes();
    // Index i of the map belongs to bind pose i, so both lists must have the same length.
    if (hashes.size() != m_CachedMesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", m_CachedMesh->GetInstanceID());
        return;
    }
    // The Animator class belongs to the animation module: it is looked up by name.
    static const RuntimeType* const s_AnimatorType = TypeManager::Get().FindTypeByName("Animator");
    IAnimation* animation = GetIAnimation();
    if (s_AnimatorType == nullptr || animation == nullptr || m_GameObject == nullptr)
        return;
    Component* animator = nullptr;
    // Starts at the renderer's own transform and stops at the first Animator on the way up, so the
    // nearest one wins.
    for (Transform* t = m_GameObject->GetTransformPtr(); t != nullptr && animator == nullptr; t = t->GetParent())
        if (GameObject* owner = t->GetGameObjectPtr())
            animator = owner->QueryComponentByType(s_AnimatorType);
    if (animator == nullptr)
        return;
    // Told when the Animator goes, also when the skeleton does not bind: the pointer is never left dangling.
    m_BoundAnimator = animator;
    Object::AddEvent(animator, &SkinnedMeshRenderer::OnAnimatorEvent, this);

    uint32_t rootHash = 0;
    // An Animator on the renderer's own object leaves the root index at 0, as
    // ClearCachedAnimatorBinding set it. Otherwise the root is looked up by the hash stored in the
    // mesh or, if that is 0, by the CRC32 of this object's path relative to the Animator.
    if (animator->GetGameObjectPtr() != m_GameObject)
    {
        rootHash = m_CachedMesh->GetRootBoneNameHash();
        if (rootHash == 0)
        {
            const core::string path =
                m_GameObject->GetTransformPtr()->CalculateTransformPath(animator->GetGameObject().GetTransformPtr());
            rootHash = Crc32Compute(path.c_str(), path.size());
        }
        uint16_t root = 0;
        if (rootHash == 0 || !animation->GetSkeletonBoneIndices(*animator, &rootHash, 1, &root))
            return;
        m_RootSkeletonIndex = root;
    }
    m_SkeletonIndices.resize_initialized(hashes.size(), 0);
    // A map that is not fully resolved is of no use to the job. The failed lookup empties the
    // array, which PrepareAnimatorJob treats as unbound.
    if (!hashes.empty() &&
        !animation->GetSkeletonBoneIndices(*animator, hashes.data(), int32_t(hashes.size()), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear_dealloc();
}

// Fills the record used by both the immediate and the scheduled path. Null means that nothing is
// bound, no matrix function is available, more bones are asked for than were mapped, or the
// allocation failed. The record points into m_SkeletonIndices without a copy, so the array must
// not change until the work is done.
AnimatorSkinningJobData* SkinnedMeshRenderer::PrepareAnimatorJob(Matrix4x4f* out, int count, bool worldSpace)
{
    if (m_BoundAnimator == nullptr)
        CreateCachedAnimatorBinding();
    if (m_BoundAnimator == nullptr || m_SkeletonIndices.empty() || GetCalculateAnimatorSkinMatrices() == nullptr ||
        size_t(count) > m_SkeletonIndices.size())
        return nullptr;
    AnimatorSkinningJobData* data = AnimatorSkinningJobData::Create();
    if (data == nullptr)
        return nullptr;
    // A misaligned output is the job's to report: it logs once and still writes it.
    Transform* animatorTransform = static_cast<Component*>(m_BoundAnimator)->GetGameObject().GetTransformPtr();
    const TransformAccess access =
        animatorTransform != nullptr ? animatorTransform->GetTransformAccess() : TransformAccess{nullptr, 0};
    data->animator = m_BoundAnimator;
    data->skeletonIndices = m_SkeletonIndices.data();
    data->rootIndex = m_RootSkeletonIndex;
    data->count = count;
    // World-space requests leave the mesh data out. For skin matrices a reference is acquired,
    // since the job may run after this method has returned.
    data->sharedMeshData = worldSpace ? nullptr : m_CachedMesh->AcquireSharedMeshData();
    data->worldSpace = worldSpace ? 1 : 0;
    data->animatorHierarchy = access.hierarchy;
    data->animatorIndex = access.index;
    data->output = out;
    return data;
}

// Writes world-space bone matrices before it returns. The Animator's pose jobs are completed first
// because the calculation runs on this thread and reads their result.
bool SkinnedMeshRenderer::CalculateAnimatorBoneMatrices(Matrix4x4f* out, int count)
{
    AnimatorSkinningJobData* data = PrepareAnimatorJob(out, count, true);
    if (data == nullptr)
        return false;
    JobFence& pose = GetIAnimation()->GetAnimatorJobFence(*m_BoundAnimator);
    if (!pose.IsEmpty())
        CompleteFence(pose);
    GetCalculateAnimatorSkinMatrices()(data);
    // freeWhenDone is not set on this path, unlike in CalculateSkinMatrices, so the record is
    // freed by hand.
    AnimatorSkinningJobData::Free(data);
    return true;
}

// ---- GPU eligibility

bool SkinnedMeshRenderer::IsGPUSkinningEnabled()
{
    // Covers the player setting and the device capability; whether this renderer's mesh fits is
    // decided by ShouldSkinOnGPU.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning && (GetGraphicsCaps().skinningCaps & kSkinningCapsGPUSkinning);
}

bool SkinnedMeshRenderer::ShouldSkinOnGPU() const
{
    const uint8_t caps = GetGraphicsCaps().skinningCaps;
    // Active blend shapes are reason enough to skin, even without bones, but need device support.
    // Without them there must be bind poses and weights, as otherwise there is nothing to deform.
    if (GetActiveBlendShapeCount() >= 1)
    {
        if ((caps & kSkinningCapsBlendShapes) == 0)
            return false;
    }
    else if (m_CachedMesh == nullptr || m_CachedMesh->GetBindPoses().empty() || !m_CachedMesh->HasBoneWeights())
        return false;
    if (m_CachedMesh == nullptr || m_CachedMesh->GetSharedMeshData().m_VariableBoneCountWeights.empty())
        return true;
    // Class 255 needs the compute program for variable bone counts. A quality limit of 4 or fewer
    // weights lowers the class, so such a mesh is then eligible without that capability.
    return !(GetBonesPerVertex(true) == 255 && (caps & kSkinningCapsComputeVariable) == 0);
}

// A missing mesh counts as skinned. UpdateTransformInfo relies on this: its branch for unskinned
// meshes reads m_CachedMesh without a null check.
bool SkinnedMeshRenderer::IsSkinned() const
{
    return m_CachedMesh == nullptr || m_CachedMesh->HasBoneWeights();
}

// ---- Skin matrices and jobs

Matrix4x4f SkinnedMeshRenderer::GetRootWorldToLocalNoScale() const
{
    // Inverts the root's position and rotation but not its scale, so scale in the bones' world
    // matrices stays in the skinned vertices.
    Transform* root = GetActualRootBone();
    Matrix4x4f out;
    if (root == nullptr)
        return out.SetIdentity();
    Vector3f position;
    Quaternionf rotation;
    root->GetPositionAndRotation(position, rotation);
    return out.SetTRInverse(position, rotation);
}

// Fills out with skin matrices, at once or through a job. A caller must complete outFence before
// reading them unless it is empty. False means that no matrices were produced.
bool SkinnedMeshRenderer::CalculateSkinMatrices(JobFence& outFence, Matrix4x4f* out, int count)
{
    outFence.Clear();
    if (m_CachedMesh == nullptr)
        return false;
    const dynamic_array<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindPoses();
    if (!m_Bones.empty() || bindPoses.empty())
    {
        SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
        return manager != nullptr && manager->CalculateSkinMatricesFromHierarchy(*this, GetRootWorldToLocalNoScale(),
                                                                                 bindPoses.data(), out, count);
    }
    // Bind poses without bone transforms: the Animator's skeleton, after its pose jobs.
    AnimatorSkinningJobData* data = PrepareAnimatorJob(out, count, false);
    if (data == nullptr)
        return false;
    // From here the record frees itself once the function has run, so it is not touched after the
    // call or the scheduling.
    data->freeWhenDone = 1;
    JobFence& pose = GetIAnimation()->GetAnimatorJobFence(*m_BoundAnimator);
    if (!JobQueueExists())
    {
        if (!pose.IsEmpty())
            CompleteFence(pose);
        GetCalculateAnimatorSkinMatrices()(data);
        return true;
    }
    JobFence fence;
    ScheduleJobDepends(
        fence, [](void* record) { GetCalculateAnimatorSkinMatrices()(static_cast<AnimatorSkinningJobData*>(record)); },
        data, pose);
    // The Animator's fence now covers this job too, so whoever waits on it also waits until the
    // pose has been read. The copy in m_SkinMatrixFence lets ClearCachedAnimatorBinding and the
    // destructor wait before the index array goes.
    pose = fence;
    m_SkinMatrixFence = fence;
    outFence = fence;
    return true;
}

// Builds the CPU skinning job, or returns null if the mesh has no vertex data in the needed
// layout, its weights do not fit its bind poses or the matrices fail. The caller receives one
// reference to the job and has to pass it on or release it.
SkinMeshJob* SkinnedMeshRenderer::PrepareSkinMeshJob(bool intoClothArray)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || !mesh->HasVertexData())
        return nullptr;
    const VertexData& data = mesh->GetVertexData();
    const uint32_t channels = data.GetChannelMask();
    const bool normals = (channels & (1u << kVertexChannelNormal)) != 0;
    const bool tangents = (channels & (1u << kVertexChannelTangent)) != 0;
    // Stream 0 must be position, normal and tangent as 32-bit floats in that order: that is what is deformed.
    const VertexStream& stream = data.GetStream(0);
    const ChannelInfo& position = data.GetChannel(kVertexChannelPosition);
    const ChannelInfo& normal = data.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kVertexChannelTangent);
    // Without normals the tangent moves up to byte 12. The smallest stride is 12 for positions
    // alone, 24 with normals, 28 with tangents only and 40 with both.
    const uint32_t tangentOffset = normals ? 24 : 12;
    const uint32_t needed = tangents ? tangentOffset + 16 : (normals ? 24 : 12);
    // The last term also demands that the full stride of the last vertex lies within the vertex
    // data, since the job steps through it by stride.
    const bool layout = (channels & 1u) != 0 && position.stream == 0 && position.offset == 0 &&
                        position.format == kVertexFormatFloat32 && position.GetDimension() == 3 &&
                        (!normals || (normal.stream == 0 && normal.offset == 12 &&
                                      normal.format == kVertexFormatFloat32 && normal.GetDimension() == 3)) &&
                        (!tangents || (tangent.stream == 0 && tangent.offset == tangentOffset &&
                                       tangent.format == kVertexFormatFloat32 && tangent.GetDimension() == 4)) &&
                        stream.stride >= needed &&
                        size_t(stream.offset) + size_t(stream.stride) * mesh->GetVertexCount() <= data.GetDataSize();
    if (!layout)
        return nullptr;

    const int bindPoses = int(mesh->GetBindPoses().size());
    const int shapes = GetActiveBlendShapeCount();
    const bool boneData = mesh->HasBoneWeights() && bindPoses >= 1;
    // A weight that names a bone beyond the bind poses would send the job past the end of the
    // matrix array, so no job is made.
    if (bindPoses >= 1 && mesh->HasBoneWeights() && !mesh->IsMaxBoneIndexBelow(bindPoses))
    {
        ErrorStringObject("Bone weights do not match bones.", GetInstanceID());
        return nullptr;
    }
    m_ChannelMask = channels;
    // The cloth pre-skin of this frame already holds the matrices.
    const bool reused = m_ClothRecordValid != 0 && m_ClothSkinJob != nullptr;
    SkinMeshJob* job = reused ? m_ClothSkinJob : SkinMeshJob::Create(boneData ? bindPoses : 0, shapes);
    if (job == nullptr)
        return nullptr;
    // The cloth keeps its own reference in m_ClothSkinJob; the second one lets the caller release
    // the job like a new one.
    if (reused)
        job->Retain();
    job->vertexCount = int32_t(mesh->GetVertexCount());
    if (boneData)
    {
        job->boneCount = bindPoses;
        job->bonesPerVertex = GetBonesPerVertex(true);
        uint32_t size = 0;
        job->boneWeights = job->bonesPerVertex != 0 ? GetBoneWeights(*mesh, job->bonesPerVertex, size) : nullptr;
        if (!reused && !CalculateSkinMatrices(job->skinMatricesFence, job->cachedPose, bindPoses))
        {
            // This branch is entered only for a new job, so the cloth's job is not released here.
            SkinMeshJob::Release(job);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr)
    {
        // Cloth simulates in world orientation and scale: the positions turn and scale by the root.
        job->boneCount = 0;
        job->cachedPose[0] = reused ? m_ClothRootRotationScale : GetRootRotationScale();
    }
    else
        job->cachedPose = nullptr;
    if (shapes > 0)
    {
        // The weights are copied because SetBlendShapeWeight may change them while the job runs.
        // GetActiveBlendShapeCount does not exceed the array size, so the range is valid.
        std::copy(m_BlendShapeWeights.begin(), m_BlendShapeWeights.begin() + shapes, job->blendShapeWeights);
        job->blendShapeWeightCount = shapes;
        job->blendShapes = &mesh->GetBlendShapeData();
        if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        {
            job->weightRangeMin = manager->GetWeightRangeMin();
            job->weightRangeMax = manager->GetWeightRangeMax();
        }
    }
    // The data the weights and source point into stays alive while the job runs.
    job->sharedMeshData = mesh->AcquireSharedMeshData();
    job->source = data.GetData() + stream.offset;
    job->stride = int32_t(stream.stride);
    job->hasNormals = normals ? 1 : 0;
    job->hasTangents = tangents ? 1 : 0;
    if (intoClothArray)
    {
        // The array takes the layout of vertex stream 0, stride included. The job writes straight
        // into it, so it must not be resized until the job is done.
        m_ClothOutput.resize_uninitialized(size_t(stream.stride) * mesh->GetVertexCount());
        job->destination = m_ClothOutput.data();
    }
    return job;
}

// ---- Cloth

Matrix4x4f SkinnedMeshRenderer::GetRootRotationScale() const
{
    Transform* root = GetActualRootBone();
    Matrix4x4f m;
    if (root == nullptr)
        return m.SetIdentity();
    m = root->GetLocalToWorldMatrix();
    // The fourth column holds the translation; with it cleared the matrix turns and scales
    // positions without moving them.
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
    return m;
}

void SkinnedMeshRenderer::SetCloth(Object* cloth)
{
    m_Cloth = cloth;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->InvalidateCache(*this);
}

void SkinnedMeshRenderer::ReleaseClothPreSkin()
{
    // Drops only this renderer's reference; a job handed out by PrepareSkinMeshJob has its own.
    // With m_ClothRecordValid cleared the next skin calculates its matrices anew.
    SkinMeshJob::Release(m_ClothSkinJob);
    m_ClothSkinJob = nullptr;
    m_ClothRecordValid = 0;
}

// Captures the pose for the cloth step: bone matrices and the root's rotation and scale are kept,
// and a later PrepareSkinMeshJob skins with exactly these. The module is told before the capture
// and again when the pose is ready; the second call is left out if the capture fails.
bool SkinnedMeshRenderer::PrepareClothPreSkin()
{
    Mesh* mesh = m_CachedMesh;
    if (m_Cloth == nullptr || mesh == nullptr)
        return false;
    ICloth* module = GetICloth();
    if (module != nullptr)
        module->BeginPreSkin(*m_Cloth);
    ReleaseClothPreSkin();
    const int bindPoses = int(mesh->GetBindPoses().size());
    m_ClothSkinJob = SkinMeshJob::Create(bindPoses, GetActiveBlendShapeCount());
    if (m_ClothSkinJob == nullptr)
        return false;
    m_ClothRootRotationScale = GetRootRotationScale();
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    // A mesh without weights or bind poses needs no bone matrices; m_ClothRootRotationScale alone
    // places its vertices.
    if (mesh->HasBoneWeights() && bindPoses > 0 &&
        (manager == nullptr ||
         !manager->CalculateSkinMatricesFromHierarchy(*this, GetRootWorldToLocalNoScale(), mesh->GetBindPoses().data(),
                                                      m_ClothSkinJob->cachedPose, bindPoses)))
    {
        ReleaseClothPreSkin();
        return false;
    }
    // Set only after the matrices succeeded, because PrepareSkinMeshJob takes the flag as proof
    // that the job's pose is filled.
    m_ClothRecordValid = 1;
    if (module != nullptr)
        module->PoseReady(*m_Cloth);
    return true;
}

// Passes pointers into m_ClothOutput at the offsets PrepareSkinMeshJob demands of stream 0:
// normals at 12, tangents at 24 or, without normals, at 12. A missing attribute is passed as null.
void SkinnedMeshRenderer::HandClothOutput(bool reinitialize)
{
    ICloth* module = GetICloth();
    Mesh* mesh = m_CachedMesh;
    if (module == nullptr || m_Cloth == nullptr || mesh == nullptr || m_ClothOutput.empty())
        return;
    const uint32_t channels = mesh->GetVertexData().GetChannelMask();
    const bool normals = (channels & (1u << kVertexChannelNormal)) != 0;
    const bool tangents = (channels & (1u << kVertexChannelTangent)) != 0;
    const uint8_t* positions = m_ClothOutput.data();
    module->SetSkinnedVertices(
        *m_Cloth, positions, normals ? positions + 12 : nullptr, tangents ? positions + (normals ? 24 : 12) : nullptr,
        int32_t(mesh->GetVertexData().GetStream(0).stride), int32_t(mesh->GetVertexCount()), reinitialize);
}

// Skins on the calling thread and hands the result over with reinitialize set, for a cloth whose
// mesh has just changed. If no job can be prepared the cloth receives nothing.
void SkinnedMeshRenderer::SkinForClothImmediate()
{
    SkinMeshJob* job = PrepareSkinMeshJob(true);
    if (job == nullptr)
        return;
    DeformSkinnedMesh(*job);
    SkinMeshJob::Release(job);
    HandClothOutput(true);
}

void SkinnedMeshRenderer::CopyClothOutputToGPU()
{
    ICloth* module = GetICloth();
    Mesh* mesh = m_CachedMesh;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (module == nullptr || m_Cloth == nullptr || mesh == nullptr || m_ClothOutput.empty() || device == nullptr)
        return;
    EnsureSkinnedVertexBuffer(0);
    // m_ClothOutput may still have the size of an earlier mesh; copied into a buffer of another
    // size it would overrun it or fill only a part.
    if (m_SkinnedVertexBuffer == nullptr || m_SkinnedVertexBuffer->GetSize() != m_ClothOutput.size())
        return;
    if (void* target = device->BeginBufferWrite(m_SkinnedVertexBuffer, 0, m_ClothOutput.size()))
    {
        std::memcpy(target, m_ClothOutput.data(), m_ClothOutput.size());
        device->EndBufferWrite(m_SkinnedVertexBuffer, m_ClothOutput.size());
    }
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return;
    // The module reports world bounds while m_AABB is relative to the root bone, hence the
    // conversion. With m_DirtyAABB cleared the box is not replaced by one computed from the bones.
    m_AABB = TransformAABB(module->GetWorldBounds(*m_Cloth), root->GetWorldToLocalMatrix());
    m_DirtyAABB = false;
    if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
        manager->SetCachedLocalAABB(*this, m_AABB);
    SetTransformDirty();
}

// Waits for the job that writes the skinned vertices. -1 in m_GeometryJobFence means that none is
// pending, so repeated calls do nothing.
void SkinnedMeshRenderer::CompleteGeometryJob()
{
    if (m_GeometryJobFence < 0)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        uint32_t fence = uint32_t(m_GeometryJobFence);
        device->CompleteGeometryJob(fence);
    }
    m_GeometryJobFence = -1;
}

// Makes m_SkinnedVertexBuffer fit the mesh's stream 0 and the mode, and keeps the present buffer
// if its description matches. Otherwise the buffer is replaced and its contents are lost, so the
// caller must write it again. It can be null afterwards, for a mesh without vertices or when
// creation fails.
void SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(int mode)
{
    if (m_CachedMesh == nullptr)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // The buffer may be deleted below, so a job still writing to it has to end first.
    CompleteGeometryJob();
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxBufferDesc desc;
    desc.stride = m_CachedMesh->GetVertexData().GetStream(0).stride;
    desc.size = m_CachedMesh->GetVertexCount() * desc.stride;
    if ((mode & kSkinModeDevice) != 0)
        desc.usage = kSkinnedOutputUsageDevice;
    else
        desc.usage = IsGLESRenderer(device->GetRenderer()) && caps.gles.useStreamUsageForSkinnedOutput
                         ? uint32_t(kGfxBufferUsageStream)
                         : uint32_t(kGfxBufferUsageDynamic);
    // The async fence identifier passes from the old buffer to its replacement; 0 means there is
    // none.
    const uint32_t currentID = m_SkinnedVertexBuffer != nullptr ? m_SkinnedVertexBuffer->GetDesc().fenceID : 0;
    // If compute programs may write vertex buffers, the output is made structured as well and the
    // usage chosen above is overridden.
    if ((mode & (kSkinModeCompute | kSkinModeBlendShapes)) != 0 &&
        (caps.computeBufferCaps & kComputeWritesVertexBuffers) != 0)
    {
        desc.target = kGfxBufferTargetVertex | kGfxBufferTargetStructured;
        desc.usage = kGfxBufferUsageStatic;
        desc.fenceID = currentID;
    }
    else
        desc.target = kGfxBufferTargetVertex;
    if ((mode & kSkinModeBlendShapes) != 0)
        desc.target |= kGfxBufferTargetCopyDestination;
    if (m_SkinnedVertexBuffer != nullptr)
    {
        // fenceID is part of the comparison: desc keeps 0 when a plain vertex buffer is wanted, so
        // a buffer that carries an identifier does not match and is replaced.
        const GfxBufferDesc& current = m_SkinnedVertexBuffer->GetDesc();
        if (current.size == desc.size && current.target == desc.target && current.usage == desc.usage &&
            current.usageFlags == desc.usageFlags && current.stride == desc.stride && current.fenceID == desc.fenceID)
            return;
        // An identifier the new buffer carries on is not given back.
        if (desc.fenceID != 0)
            device->DeleteBuffer(m_SkinnedVertexBuffer);
        else
            DeleteSkinningBuffer(m_SkinnedVertexBuffer);
        m_SkinnedVertexBuffer = nullptr;
    }
    if (desc.size == 0)
        return;
    // A new identifier is made only if none was carried over. If CreateBuffer then fails, no
    // buffer owns the identifier, so it is given back below.
    if (desc.fenceID == 0 && (desc.target & kGfxBufferTargetStructured) != 0)
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    m_SkinnedVertexBuffer = device->CreateBuffer(desc);
    if (m_SkinnedVertexBuffer != nullptr)
        device->InitializeBuffer(m_SkinnedVertexBuffer, nullptr, 0);
    else if (desc.fenceID != 0)
        GetRealGfxDevice().ReleaseAsyncFence(desc.fenceID);
}

// Brings the matrices to the GPU and uses up the caller's reference: it is either released here or
// handed on to UpdateSkinPoseBuffer. Null stands for a mesh without bind poses and leaves the pose
// buffers as they are.
void SkinnedMeshRenderer::UpdateGPUSkinPoseBuffers(GfxDevice& device, MatrixArrayJobOutput* matrices, bool useCompute)
{
    if (matrices == nullptr)
        return;
    if (!useCompute)
    {
        if (m_GPUSkinPoseBuffer == nullptr)
            m_GPUSkinPoseBuffer = device.CreateSkinPoseBuffer(uint32_t(matrices->count * sizeof(Matrix4x4f)));
        if (m_GPUSkinPoseBuffer == nullptr)
        {
            ErrorStringObject("Failed to create GPU skin pose buffer!", GetInstanceID());
            matrices->Release();
            return;
        }
        // This path reads the matrices on the calling thread, so the job that fills them must be
        // done. The compute path passes the matrices together with their fence to the device
        // instead.
        if (!matrices->fence.IsEmpty())
            CompleteFence(matrices->fence);
        device.UpdateSkinningResource(matrices->matrices, int32_t(matrices->count), m_GPUSkinPoseBuffer);
        matrices->Release();
        return;
    }
    const uint32_t size = uint32_t(matrices->count * sizeof(Matrix4x4f));
    // A matrix takes 64 bytes, so 50 bones need 3200. Another bone count changes the size and
    // leads to a new buffer.
    if (m_ComputeSkinPoseBuffer != nullptr && m_ComputeSkinPoseBuffer->GetSize() == size)
    {
        device.UpdateSkinPoseBuffer(m_ComputeSkinPoseBuffer, matrices);
        return;
    }
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kGfxBufferTargetStructured;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = sizeof(Matrix4x4f);
    if (m_ComputeSkinPoseBuffer != nullptr)
    {
        // The replacement takes over the identifier, so the old buffer goes through DeleteBuffer
        // and not through DeleteSkinningBuffer, which would give it back.
        desc.fenceID = m_ComputeSkinPoseBuffer->GetDesc().fenceID;
        device.DeleteBuffer(m_ComputeSkinPoseBuffer);
        m_ComputeSkinPoseBuffer = nullptr;
    }
    if (desc.fenceID == 0)
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    m_ComputeSkinPoseBuffer = device.CreateBuffer(desc);
    if (m_ComputeSkinPoseBuffer == nullptr)
    {
        GetRealGfxDevice().ReleaseAsyncFence(desc.fenceID);
        ErrorStringObject("Failed to create compute skin pose buffer!", GetInstanceID());
        matrices->Release();
        return;
    }
    device.InitializeBuffer(m_ComputeSkinPoseBuffer, nullptr, 0);
    device.UpdateSkinPoseBuffer(m_ComputeSkinPoseBuffer, matrices);
}

// Issues the GPU work in a fixed order: output buffer, matrices, mesh upload, blend shapes, bones.
// It takes over the caller's reference to matrices, also when it returns early.
void SkinnedMeshRenderer::SkinOnGPU(MatrixArrayJobOutput* matrices)
{
    Mesh* mesh = m_CachedMesh;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (mesh == nullptr || device == nullptr)
    {
        if (matrices != nullptr)
            matrices->Release();
        return;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    const int active = GetActiveBlendShapeCount();
    const bool blend = active >= 1 && !shapes.channels.empty() && !shapes.vertices.empty();
    const bool skinned = !mesh->GetBindPoses().empty() && mesh->HasBoneWeights();
    const int bonesPerVertex = GetBonesPerVertex(true);
    // Variable and fixed bone counts have separate capabilities. Without the matching one the mesh
    // is skinned by the device path, which uses m_GPUSkinPoseBuffer.
    const uint8_t computeBit = bonesPerVertex == 255 ? kSkinningCapsComputeVariable : kSkinningCapsComputeFixed;
    const bool useCompute = skinned && (caps.skinningCaps & computeBit) != 0;
    EnsureSkinnedVertexBuffer((skinned ? (useCompute ? kSkinModeCompute : kSkinModeDevice) : 0) |
                              (blend ? kSkinModeBlendShapes : 0));
    // Comes before the check that may end the method, so that the matrices are consumed in that
    // case too.
    UpdateGPUSkinPoseBuffers(*device, matrices, useCompute);
    // Read only after EnsureSkinnedVertexBuffer, which may have replaced the buffer.
    GfxBuffer* output = m_SkinnedVertexBuffer;
    // Stream 0 of the mesh is the source of the deformation, so changed vertex data must reach its
    // buffers first.
    if ((mesh->GetChangeFlags() & Mesh::kVertexDataChanged) != 0)
        mesh->UploadBuffers();
    const MeshBuffers::Stream& stream0 = mesh->GetMeshBuffersRecord().vertexStreams[0];
    if (output == nullptr || stream0.buffer == nullptr)
        return;

    ProfilerMarkerScope scope(s_SkinOnGPUMarker);
    device->BeginProfileEvent(&s_SkinOnGPUMarker);
    const uint32_t channelMask = mesh->GetVertexData().GetChannelMask() & kSkinnedStreamChannels;
    GpuSkinSource source;
    source.buffers[0] = stream0.buffer;
    source.strides[0] = stream0.stride;
    source.bufferCount = 1;
    // The weights are bound as a second buffer, except on the device path with
    // kSkinningCapsStreamWeights. If the mesh yields no such buffer, the count stays at 1.
    if (skinned && (useCompute || (caps.skinningCaps & kSkinningCapsStreamWeights) == 0))
    {
        source.buffers[1] = mesh->GetSkinBuffer(bonesPerVertex, source.strides[1]);
        source.bufferCount = source.buffers[1] != nullptr ? 2 : 1;
    }
    const bool inPlace = (caps.computeBufferCaps & kComputeWritesVertexBuffers) != 0;
    RenderBufferManager::Buffers* temporaries =
        GetRenderBufferManagerPtr() != nullptr ? &GetRenderBufferManagerPtr()->GetBuffers() : nullptr;
    GfxBuffer* scratch[2] = {nullptr, nullptr};
    GfxBuffer* deltas = blend ? mesh->GetBlendShapeBuffer() : nullptr;
    if (deltas != nullptr)
    {
        // Skinning reads the blended copy; without in-place writes compute programs write only a copy.
        const bool copied = skinned || !inPlace;
        // Without bones and with in-place writes the shapes are blended directly in output. The
        // other cases work in scratch[0]; a skinned mesh needs output for the result of the bone
        // step.
        GfxBuffer* target = output;
        if (copied)
            target = scratch[0] =
                temporaries != nullptr
                    ? temporaries->GetTempBuffer(output->GetSize(), inPlace ? 0x18u : 0x1Cu, output->GetStride())
                    : nullptr;
        // If no temporary buffer is available, the shapes are left out and the bone step reads the
        // mesh's undeformed stream.
        if (target != nullptr)
        {
            // The shapes add their deltas to what target holds, so the undeformed vertices have to
            // be copied in first.
            device->CopyBuffer(source.buffers[0], target);
            dynamic_array<ActiveBlendShapeFrame> frames(kMemTempAlloc);
            SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
            BuildActiveBlendShapeFrames(m_BlendShapeWeights.data(), active, shapes,
                                        manager != nullptr ? manager->GetWeightRangeMin() : 0.0f,
                                        manager != nullptr ? manager->GetWeightRangeMax() : 1.0f, frames);
            for (const ActiveBlendShapeFrame& frame : frames)
            {
                // Only the deltas the buffer holds are read, as on the CPU.
                const MeshBlendShape& shape = shapes.shapes[size_t(frame.shape)];
                if (shape.firstVertex >= shapes.vertices.size())
                    continue;
                // Cuts off a shape that runs past the delta array: firstVertex 90 with 20 vertices
                // in an array of 100 leaves 10. The test before it keeps the subtraction from
                // wrapping.
                const uint32_t count =
                    uint32_t(std::min<size_t>(shape.vertexCount, shapes.vertices.size() - shape.firstVertex));
                device->ApplyBlendShapesOnGPU(target, deltas, shape.firstVertex, count, channelMask, frame.weight);
            }
            source.buffers[0] = target;
            if (copied && !inPlace)
            {
                // The blended vertices go on by a buffer copy: to output if there are no bones,
                // else to scratch[1], which the bone step then reads. If scratch[1] cannot be had,
                // the source stays at scratch[0].
                if (!skinned)
                    device->CopyBuffer(target, output);
                else if (temporaries != nullptr && (scratch[1] = temporaries->GetTempBuffer(
                                                        output->GetSize(), 0x9u, output->GetStride())) != nullptr)
                {
                    device->CopyBuffer(target, scratch[1]);
                    source.buffers[0] = scratch[1];
                }
            }
        }
    }
    // Without a pose buffer there is nothing to skin with: the step is not issued.
    GfxBuffer* pose = useCompute ? m_ComputeSkinPoseBuffer : m_GPUSkinPoseBuffer;
    if (skinned && pose != nullptr)
        device->SkinOnGPU(source, pose, output, int32_t(mesh->GetVertexCount()), bonesPerVertex, channelMask);
    // Given back only after the bone step, because source.buffers[0] may be one of them.
    for (GfxBuffer* buffer : scratch)
        if (buffer != nullptr && temporaries != nullptr)
            temporaries->ReleaseTempBuffer(buffer, 0);
    device->EndProfileEvent(&s_SkinOnGPUMarker);
}

// Chooses between CPU and GPU for this renderer. True means that a vertex buffer exists; on the
// CPU path a job may still be filling it until CompleteGeometryJob returns.
bool SkinnedMeshRenderer::SkinMeshImmediate()
{
    if (!IsGPUSkinningEnabled() || !ShouldSkinOnGPU())
    {
        SkinMeshJob* job = PrepareSkinMeshJob(false);
        if (job == nullptr)
            return false;
        SkinnedMeshRenderer* self = this;
        // The job's reference goes to the scheduler, so it is not released here.
        ScheduleCPUSkinningGeometryJobs(&job, &self, 1);
        return m_SkinnedVertexBuffer != nullptr;
    }
    MatrixArrayJobOutput* matrices = nullptr;
    const int poses = m_CachedMesh != nullptr ? int(m_CachedMesh->GetBindPoses().size()) : 0;
    // A mesh with blend shapes but no bind poses has no matrices; SkinOnGPU is then called with
    // null.
    if (poses > 0)
    {
        matrices = MatrixArrayJobOutput::Create(uint32_t(poses), kMemTempJobAlloc);
        if (matrices == nullptr || !CalculateSkinMatrices(matrices->fence, matrices->GetMatrices(), poses))
        {
            // SkinOnGPU, which would consume the reference, is not reached on this path.
            if (matrices != nullptr)
                matrices->Release();
            return false;
        }
    }
    SkinOnGPU(matrices);
    return m_SkinnedVertexBuffer != nullptr;
}

// ---- Bounds

bool SkinnedMeshRenderer::AccumulateBoneBounds(const Matrix4x4f* pre, AABB& out)
{
    // Unites the per-bone vertex boxes, placed by the bones' current world matrices. If pre is
    // given, it takes them from world space to another one, such as the root's local space. On
    // failure out is left untouched, so a caller can go on using its old box.
    Mesh* mesh = m_CachedMesh;
    SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get();
    if (mesh == nullptr || manager == nullptr)
        return false;
    const int count = int(mesh->GetBindPoses().size());
    // A weight index beyond the bind poses would belong to a bone without a box, and the bounds
    // could miss its vertices.
    if (count == 0 || !mesh->IsMaxBoneIndexBelow(count))
        return false;
    const dynamic_array<MinMaxAABB>& boxes = mesh->GetCachedBonesAABB();
    if (boxes.size() < size_t(count))
        return false;
    Matrix4x4f onStack[kStackBones];
    dynamic_array<Matrix4x4f> onHeap(kMemTempAlloc);
    Matrix4x4f* matrices = onStack;
    if (count > kStackBones)
    {
        onHeap.resize_uninitialized(size_t(count));
        matrices = onHeap.data();
    }
    if (!manager->CalculateBoneWorldMatrices(*this, matrices, count))
        return false;
    SkinnedBoxAccumulator bounds;
    for (int i = 0; i < count; ++i)
    {
        AABB box;
        // A bone for which no box results is skipped, so that it does not widen the bounds.
        if (!SkinnedBoneBox(boxes[size_t(i)], box))
            continue;
        Matrix4x4f m = matrices[i];
        if (pre != nullptr)
        {
            m = *pre;
            MultiplyMatrices4x4InPlace(m, matrices[i]);
        }
        bounds.Add(box, m);
    }
    out = bounds.Result();
    return true;
}

// The bounds come from one of three sources: with m_UpdateWhenOffscreen from the bones at every
// call, without being stored; with m_DirtyAABB from a box computed once and kept in m_AABB;
// otherwise from the stored m_AABB. If the first fails, the other two still apply.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return;
    SkinnedRootPose pose;
    root->GetPositionAndRotation(pose.position, pose.rotation);
    pose.flags = root->GetTransformType();
    pose.full = root->GetLocalToWorldMatrix();
    const bool skinned = IsSkinned();
    const bool notOneBone = GetBonesPerVertex(true) != 1;
    AABB bones;
    if (m_UpdateWhenOffscreen && skinned && AccumulateBoneBounds(nullptr, bones))
    {
        ComposeSkinnedTransformInfo(pose, !skinned && m_Cloth == nullptr, notOneBone, m_AABB, &bones, m_TransformInfo);
        return;
    }
    if (m_DirtyAABB)
    {
        bool computed = false;
        if (!skinned)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            computed = true;
        }
        else
        {
            // The boxes are converted to root space because m_AABB is kept relative to the root,
            // and so remains usable when the root moves.
            const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
            computed = AccumulateBoneBounds(&worldToLocal, m_AABB);
        }
        // If no box could be computed the flag stays set and the next call tries again; until then
        // the present m_AABB is used.
        if (computed)
        {
            m_DirtyAABB = false;
            if (SkinnedMeshRendererManager* manager = SkinnedMeshRendererManager::Get())
                manager->SetCachedLocalAABB(*this, m_AABB);
        }
    }
    ComposeSkinnedTransformInfo(pose, !skinned && m_Cloth == nullptr, notOneBone, m_AABB, nullptr, m_TransformInfo);
}

void SkinnedMeshRenderer::AdvanceFrame(const Matrix4x4f& previousMatrix, int32_t frame)
{
    // The step runs once per frame number: a second swap in the same frame would undo the first
    // and mix up current and previous vertices.
    if (m_LastUpdateFrame == frame)
        return;
    TransformInfo& info = m_TransformInfo;
    // -1 marks a renderer that has not been updated before. Its previous matrix is set to the
    // current one, so it shows no motion of its own in the first frame.
    info.prevWorldMatrix = m_LastUpdateFrame == -1 ? info.worldMatrix : previousMatrix;
    m_LastUpdateFrame = frame;
    info.transformUpdateFrame = uint32_t(frame);
    if (m_SkinnedMotionVectors)
    {
        // The fence stands for a job that writes the current buffer, so it ends before the two
        // change places. After the swap the current buffer is the one from the swap before, or
        // null at first.
        CompleteGeometryJob();
        std::swap(m_SkinnedVertexBuffer, m_PreviousSkinnedVertexBuffer);
    }
}

// ---- Render nodes

uint32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return kRenderNodeNone;
    // GPU skinning reads the mesh's buffers, so a pending upload and changed data are dealt with
    // before the skin.
    if (mesh->HasAsyncUpload())
        mesh->CompleteAsyncUpload();
    if ((mesh->GetChangeFlags() & (Mesh::kVertexDataChanged | Mesh::kIndexDataChanged)) != 0)
        mesh->UploadBuffers();
    // Skins if BecameVisible or other code marked the renderer, or if there is no buffer, as on
    // first use or after a swap with an empty previous buffer.
    if (m_SkinDirty || m_SkinnedVertexBuffer == nullptr)
    {
        m_SkinDirty = 0;
        if (!SkinMeshImmediate())
            return kRenderNodeNone;
    }
    // The draw waits for the CPU skinning that writes the buffer.
    CompleteGeometryJob();
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    void* memory = info.allocator->Allocate(sizeof(MeshDataRefs));
    if (memory == nullptr)
    {
        // The base class has already filled the node; its references are given back here because
        // the node's mesh cleanup is set only further down.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    node.geometryID = mesh->GetMeshID();
    // Built by placement new in the allocator's memory, so it must not be deleted; the cleanup
    // callback set below is its counterpart. Both vertex buffers are passed, the previous one
    // being null until a swap has filled it.
    node.perTypeData = new (memory) MeshDataRefs(*mesh, nullptr, m_SkinnedVertexBuffer, m_PreviousSkinnedVertexBuffer);
    node.draw = &DrawUtil::DrawMeshNodeCallback;
    node.secondDraw = &DrawUtil::DrawMeshNodeWithExtraStreamCallback;
    // The deformed vertices belong to this renderer alone, so no batch callback is offered.
    node.batchDraw = nullptr;
    // The flag is set or cleared explicitly, whatever the base class left in it.
    if (m_SkinnedMotionVectors)
        node.rendererData.flags |= kRendererDrawsOwnMotion;
    else
        node.rendererData.flags &= ~kRendererDrawsOwnMotion;
    node.cleanup = &DrawUtil::ReleaseMeshNodeCallback;
    return index;
}
