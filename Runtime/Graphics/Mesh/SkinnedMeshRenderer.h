#pragma once
// The renderer that draws a mesh deformed by bones and blend shapes. It keeps the persistent description
// (mesh, bone transforms, root bone, blend-shape weights, quality, off-screen policy, local bounds) and the
// vertex buffers the deformed vertices land in: the manager's per-frame pass skins it while it is visible or
// updated off screen, in geometry jobs or, where the device allows, by its compute kernels; a renderer that has
// just become visible is skinned when its node is filled. Without bone transforms the bones are the skeleton of
// the Animator above it; with a cloth the cloth module takes its CPU-skinned vertices and gives back its own.
// Bounds follow the root bone, or the bones themselves when kept current off screen.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class Mesh;
class Transform;
class MatrixArrayJobOutput;
struct AnimatorSkinningJobData;
struct SkinMeshJob;

class SkinnedMeshRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void RemoveFromScene() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void AddProbeAnchorReference() override;
    void RemoveProbeAnchorReference() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    // ---- Description
    Mesh* GetMesh();
    void SetMesh(Mesh* mesh);
    void SetMeshID(InstanceID mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Transform* GetActualRootBone() const;
    void SetRootBone(Transform* root);
    bool HasRootBone() const { return m_RootBone.GetInstanceID() != kInstanceIDNone; }
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool value) { m_SkinnedMotionVectors = value; }
    const AABB& GetLocalAABBField() const { return m_AABB; }
    void SetLocalAABBField(const AABB& aabb);
    bool IsAABBDirty() const { return m_DirtyAABB; }

    // 0, 1, 2, 4 or 255 (no limit): the smaller of the renderer's quality, the quality level's skin weights
    // (when asked) and the mesh's own bone count.
    int GetBonesPerVertex(bool applyQualitySettings) const;
    int GetActiveBlendShapeCount() const;
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float value);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // ---- Skinning
    static bool IsGPUSkinningEnabled();
    bool ShouldSkinOnGPU() const;
    // Whether the mesh moves with bones: no mesh, or a mesh with bone data.
    bool IsSkinned() const;
    // The root's world-to-local matrix without scale; its world rotation and scale (no translation).
    Matrix4x4f GetRootWorldToLocalNoScale() const;
    Matrix4x4f GetRootRotationScale() const;
    // M[i] = root world-to-local (no scale) x bone local-to-world x bind pose i, count = the bind-pose count.
    // Without bone transforms the matrices come from the bound Animator's skeleton in a job (outFence).
    bool CalculateSkinMatrices(JobFence& outFence, Matrix4x4f* out, int count);
    // The bound Animator's bone matrices, in world space, now; false without a binding or its job.
    bool CalculateAnimatorBoneMatrices(Matrix4x4f* out, int count);
    // The Animator whose skeleton drives the bones (null when not bound), and the skeleton index of each mesh
    // bone and of the root.
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    int32_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    SkinMeshJob* PrepareSkinMeshJob(bool intoClothArray);
    // Skins now: on the GPU when enabled and eligible, else on the CPU as one geometry job.
    bool SkinMeshImmediate();
    // The output buffer for a skinning mode (bit 0 device, bit 1 compute, bit 2 device blend shapes; 0 CPU).
    void EnsureSkinnedVertexBuffer(int mode);
    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    GfxBuffer* GetPreviousSkinnedVertexBuffer() const { return m_PreviousSkinnedVertexBuffer; }
    GfxBuffer* GetComputeSkinPoseBuffer() const { return m_ComputeSkinPoseBuffer; }
    // The matrices go into the compute pose buffer or the device's own; the reference is handed over.
    void UpdateGPUSkinPoseBuffers(GfxDevice& device, MatrixArrayJobOutput* matrices, bool useCompute);
    // Blend shapes and skinning on the device; null matrices: none this time. The reference is handed over.
    void SkinOnGPU(MatrixArrayJobOutput* matrices);
    void SetGeometryJobFence(int32_t fence) { m_GeometryJobFence = fence; }
    void CompleteGeometryJob();
    bool IsSkinDirty() const { return m_SkinDirty != 0; }

    // ---- Cloth (the cloth module drives these)
    Object* GetCloth() const { return m_Cloth; }
    void SetCloth(Object* cloth);
    // Before the simulation: this frame's skin record with the root's pose; false without cloth or mesh.
    bool PrepareClothPreSkin();
    void ReleaseClothPreSkin();
    // Skins into the cloth output at once and hands it to the cloth module (after a mesh change).
    void SkinForClothImmediate();
    // The cloth output's positions, normals and tangents to the cloth module.
    void HandClothOutput(bool reinitialize);
    // After the simulation: the cloth's vertices into the output buffer, its world bounds into the local box.
    void CopyClothOutputToGPU();
    const dynamic_array<uint8_t>& GetClothOutput() const { return m_ClothOutput; }

    // ---- Bounds
    // Matrix, transform type and bounds from the root bone (or, off screen, from the bones).
    void UpdateTransformInfo();
    // The frame hand-over after a refresh: the previous matrix, and the skinned buffers swap for motion vectors.
    void AdvanceFrame(const Matrix4x4f& previousMatrix, int32_t frame);

    // ---- Manager
    int32_t GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int32_t handle) { m_ManagerHandle = handle; }

    // Mesh messages.
    void OnDidModifyMesh();
    void OnDidDeleteMesh(Mesh* mesh);

private:
    void UpdateCachedMesh();
    void ClearCachedAnimatorBinding();
    void CreateCachedAnimatorBinding();
    static void OnAnimatorEvent(void* userData, Object* sender, int eventKind);
    // A skin-matrix record over the binding; null without one or without the animation module's job.
    AnimatorSkinningJobData* PrepareAnimatorJob(Matrix4x4f* out, int count, bool worldSpace);
    // The box of the mesh's bone boxes through the bones' world matrices (after pre, when given).
    bool AccumulateBoneBounds(const Matrix4x4f* pre, AABB& out);
    void ReleaseBuffers();

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    dynamic_array<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    JobFence m_SkinMatrixFence;
    int32_t m_GeometryJobFence = -1;
    Mesh* m_CachedMesh = nullptr;
    // The skin record kept from the cloth pre-skin of this frame, and its root pose.
    SkinMeshJob* m_ClothSkinJob = nullptr;
    Matrix4x4f m_ClothRootRotationScale;
    uint8_t m_ClothRecordValid = 0;
    dynamic_array<uint16_t> m_SkeletonIndices;
    int32_t m_RootSkeletonIndex = 0;
    Object* m_BoundAnimator = nullptr;
    dynamic_array<uint8_t> m_ClothOutput;
    uint32_t m_ChannelMask = 0;
    uint8_t m_SkinDirty = 0;
    Object* m_Cloth = nullptr;
    GfxBuffer* m_GPUSkinPoseBuffer = nullptr;
    GfxBuffer* m_ComputeSkinPoseBuffer = nullptr;
    GfxBuffer* m_SkinnedVertexBuffer = nullptr;
    GfxBuffer* m_PreviousSkinnedVertexBuffer = nullptr;
    IntrusiveListNode<Object> m_MeshNode;
    int32_t m_ManagerHandle = -1;
};
