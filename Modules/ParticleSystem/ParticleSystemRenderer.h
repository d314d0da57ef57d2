#pragma once
// The renderer component of a particle system (renderer type 7). It holds how the particles are drawn (render
// mode, sort mode, alignment, pivot, flip, stretching, vertex streams, meshes, sprite-mask interaction) and the
// per-frame draw record: for every camera that sees it the will-render callback snapshots its settings and the
// camera into a geometry job that reads the live particles and writes their quads into the camera's buffer,
// and its render node draws them. The particle system drives it: it has no per-frame update of its own.

#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct DeviceStencilState;
struct DynamicVBOGeometryJobRecord;
class ComputeBuffer;
struct GeometryJobBlockInstruction;
class Mesh;
class MeshVertexFormat;
class ParticleSystem;
class RenderNodeQueue;
struct RenderNodeQueuePrepareContext;
struct WillRenderCameraInfo;

class ParticleSystemRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum RenderMode : uint16_t
    {
        kBillboard = 0,
        kStretchedBillboard = 1,
        kHorizontalBillboard = 2,
        kVerticalBillboard = 3,
        kMesh = 4,
        kNone = 5,
    };
    enum RenderAlignment : int32_t
    {
        kAlignView = 0,
        kAlignWorld = 1,
        kAlignLocal = 2,
        kAlignFacing = 3,
        kAlignVelocity = 4,
    };
    // Codes of the vertex-stream list; the list ends at the terminator or after kMaxVertexStreams codes.
    static constexpr int kMaxVertexStreams = 46;
    static constexpr uint8_t kStreamTerminator = 46;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The sibling system resumes when a camera sees it again, and may pause when none does.
    void BecameVisible() override;
    void BecameInvisible() override;
    // Defaults of this class's own settings only.
    void ResetSettings();
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    uint16_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(uint16_t mode)
    {
        m_RenderMode = mode;
        m_VertexLayout.hash = 0;
    }
    uint16_t GetSortMode() const { return m_SortMode; }
    void SetSortMode(uint16_t mode) { m_SortMode = mode; }
    int32_t GetRenderAlignment() const { return m_RenderAlignment; }
    void SetRenderAlignment(int32_t alignment) { m_RenderAlignment = alignment; }
    // Stretching by particle velocity and by particle size (stretched billboards).
    float GetVelocityScale() const { return m_VelocityScale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetStretching(float velocityScale, float lengthScale)
    {
        m_VelocityScale = velocityScale;
        m_LengthScale = lengthScale;
    }
    float GetMinParticleSize() const { return m_MinParticleSize; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    // Offset of each particle in particle-size units.
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    const Vector3f& GetFlip() const { return m_Flip; }
    // Sprite-mask interaction: 0 none, 1 visible inside, 2 visible outside; other values become 0..2.
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t mask);
    // The stencil state of a mask interaction while graphics runs; null for 0 or without a device.
    static const DeviceStencilState* GetMaskInteractionStencilState(int32_t mask);
    // The codes before the terminator.
    int GetVertexStreamCount() const;
    const uint8_t* GetVertexStreams() const { return m_VertexStreams; }
    bool GetUseCustomVertexStreams() const { return m_UseCustomVertexStreams; }
    // The stream list (at most 46 codes kept) and whether it is used instead of the default one.
    void SetVertexStreams(const uint8_t* codes, int count, bool custom);
    // The layout of this renderer's vertices, rebuilt when the streams, the render mode or the first material
    // changed (its hash 0 until then).
    const ParticleGeometry::ParticleVertexLayout& GetVertexLayout() const { return m_VertexLayout; }
    void UpdateVertexLayout();
    void SetMaterial(InstanceID material, int32_t index) override;
    bool GetEnableGPUInstancing() const { return m_EnableGPUInstancing; }
    void SetEnableGPUInstancing(bool enable) { m_EnableGPUInstancing = enable; }
    // Mesh particles draw by GPU instancing: enabled, a device that reads storage buffers in vertex programs
    // and instances, and a first material whose active sub-shader has a procedural-instancing pass.
    bool UsesMeshInstancing() const;
    ComputeBuffer* GetInstanceBuffer() const { return m_InstanceBuffer; }
    bool GetApplyActiveColorSpace() const { return m_ApplyActiveColorSpace; }
    void SetApplyActiveColorSpace(bool apply) { m_ApplyActiveColorSpace = apply; }
    // Added to the renderer's distance when transparent renderers are sorted.
    float GetSortingFudge() const { return m_SortingFudge; }
    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }
    // 1 faces the camera, 0 bends the corner normals out from the centre.
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    bool GetAllowRoll() const { return m_AllowRoll; }
    void SetAllowRoll(bool allow) { m_AllowRoll = allow; }
    void SetFlip(const Vector3f& flip) { m_Flip = flip; }
    float GetShadowBias() const { return m_ShadowBias; }
    void SetShadowBias(float bias) { m_ShadowBias = bias; }
    void SetParticleSizeLimits(float minSize, float maxSize)
    {
        m_MinParticleSize = minSize;
        m_MaxParticleSize = maxSize;
    }
    // The stored mesh references (m_Mesh, m_Mesh1..3) and the meshes accepted from them, from index 0 without
    // gaps: readable meshes of exactly one sub-mesh.
    void SetMesh(int index, InstanceID mesh) { m_Meshes[index].SetInstanceID(mesh); }
    InstanceID GetMeshReference(int index) const { return m_Meshes[index].GetInstanceID(); }
    Mesh* GetAcceptedMesh(int index) const { return m_AcceptedMeshes[index]; }
    // The mesh slots up to the last one that holds a reference, and the mesh of one (null when it names none
    // or one that is gone).
    int GetMeshCount() const
    {
        int count = 0;
        for (int i = 0; i < 4; ++i)
            if (m_Meshes[i].GetInstanceID() != kInstanceIDNone)
                count = i + 1;
        return count;
    }
    Mesh* GetMesh(int index) const;
    // Triangle-list indices of an accepted mesh whose sub-mesh is a strip; empty otherwise.
    const dynamic_array<uint32_t>& GetStripIndices(int index) const { return m_StripIndices[index]; }
    // Resolves the mesh references again: accepted meshes, their strip indices, users and bounds.
    void UpdateCachedMeshes();
    // The union of the bounds of the meshes it draws; empty (min above max) without one.
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    void SetMeshBounds(const Vector3f& min, const Vector3f& max)
    {
        m_MeshBoundsMin = min;
        m_MeshBoundsMax = max;
    }
    // The system's simulation space or scaling changed: matrices and bounds are recomputed before their use.
    void SetTransformDirty()
    {
        m_TransformDirty = true;
        Renderer::SetTransformDirty();
    }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsSystemActive() const { return m_SystemActive; }
    const ParticleDrawRecord& GetDrawRecord() const { return m_DrawRecord; }

    // Records whether the system is active: an active system follows its transform and its renderer is in the
    // renderer scene.
    void SetSystemActive(bool active, ParticleSystem* system);

    // The renderer-update body: the simulation matrix and the particle bounds.
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed = 0,
                             uint64_t systemBit = 0);

    // On the will-render list of type 7: one job group for the camera's visible particle renderers.
    static void PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count, const WillRenderCameraInfo& camera);
    static void PrepareMainThread(RenderNodeQueuePrepareContext& context);
    static void PrepareJob(RenderNodeQueuePrepareContext& context);

private:
    ParticleSystem* GetSystem() const;
    // The main-thread snapshot of one system for one camera's geometry job; takes a reference on its data.
    void FillJobData(ParticleSystem& system, const WillRenderCameraInfo& camera, ParticleGeometry::GeometryJobData& job);
    // Sets up this frame's instancing job for the camera and fills its request; false (nothing taken) when
    // the renderer has no usable mesh or no instance buffer.
    bool PrepareInstancedJob(ParticleSystem& system, const WillRenderCameraInfo& camera,
                             GeometryJobBlockInstruction& request);
    // The trail job of this renderer's system for one camera, placed at `total` bytes of the trail buffer;
    // false (nothing taken) when the system has no trail vertices this frame.
    bool FillTrailJobData(ParticleSystem& system, const WillRenderCameraInfo& camera,
                          ParticleGeometry::TrailJobData& job, DynamicVBOGeometryJobRecord& record, uint64_t& total);
    void OnMeshDelete(Mesh* mesh);
    // The stream list of older data, from its bit mask.
    void SetVertexStreamsFromMask(int32_t mask);
    void UpdateMaskInteractionProperty();

    uint16_t m_RenderMode;
    uint16_t m_SortMode;
    float m_MinParticleSize;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    float m_ShadowBias;
    int32_t m_RenderAlignment;
    Vector3f m_Pivot;
    Vector3f m_Flip;
    bool m_UseCustomVertexStreams;
    bool m_EnableGPUInstancing;
    bool m_ApplyActiveColorSpace;
    bool m_AllowRoll;
    uint8_t m_VertexStreams[kMaxVertexStreams + 1];
    PPtr<Mesh> m_Meshes[4];
    int32_t m_MaskInteraction;

    Vector3f m_MeshBoundsMin;
    Vector3f m_MeshBoundsMax;
    Mesh* m_AcceptedMeshes[4];
    // Links into the user lists of the accepted meshes, so that their deletion reaches the renderer.
    IntrusiveListNode<Object> m_MeshLinks[4];
    dynamic_array<uint32_t> m_StripIndices[4];
    ParticleDrawRecord m_DrawRecord;
    // The instance records of GPU-instanced mesh particles; kept while large enough.
    ComputeBuffer* m_InstanceBuffer = nullptr;
    ParticleGeometry::ParticleVertexLayout m_VertexLayout;
    MeshVertexFormat* m_VertexFormat;
    bool m_TransformDirty;
    bool m_SystemActive;
};
