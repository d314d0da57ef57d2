#pragma once
// The renderer that draws the mesh of its game object's MeshFilter, one sub-mesh per material slot, with an
// optional second mesh whose vertex channels supplement the first. It keeps counted-free references to both
// meshes (the meshes tell it through their user lists when they change or go), derives its local bounds from
// the mesh or from the sub-meshes of its static batch, has its world matrix and bounds brought up to date by
// the renderer-update pass of type 1, and fills mesh render nodes on the main thread or in jobs.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Graphics/Renderer.h"

#include <atomic>
#include <cstdint>

class Mesh;
class MeshDataRefs;
struct RenderNodeQueuePrepareContext;

class MeshRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(MeshRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddProbeAnchorReference() override;
    void RemoveProbeAnchorReference() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    InstanceID GetStaticBatchMeshID() const override;

    // Set by the MeshFilter when its mesh changes.
    void SetMeshID(InstanceID mesh);
    InstanceID GetMeshID() const { return m_MeshID.GetInstanceID(); }
    void SetAdditionalVertexStreams(InstanceID mesh);
    InstanceID GetAdditionalVertexStreamsID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    Mesh* GetCachedMesh() const { return m_Mesh; }
    Mesh* GetAdditionalVertexStreamsMesh() const { return m_AdditionalMesh; }

    // Both references follow their IDs; a changed mesh loses the static-batch range.
    void UpdateCachedMeshes();
    void UpdateLocalBounds();

    // Mesh messages.
    void OnDidModifyMesh() { UpdateLocalBounds(); }
    void OnDidDeleteMesh(Mesh* mesh);

    // How many mesh renderers are in the renderer scene.
    static uint32_t GetRegisteredCount() { return s_RegisteredCount.load(std::memory_order_relaxed); }

    // The renderer-update body of one renderer: world matrix, previous matrix and world bounds for the frame.
    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame);

    // The node-preparation callbacks of type 1.
    static void PrepareMainThread(RenderNodeQueuePrepareContext& context);
    static void PrepareJob(RenderNodeQueuePrepareContext& context);

private:
    // The per-type part of a node shared by both fills: geometry, mesh references, draw operations.
    void FinishMeshNode(RenderNode& node, MeshDataRefs* refs) const;
    static void Prepare(RenderNodeQueuePrepareContext& context, bool inJob);
    // Starts the loads of the members a fill reads beyond the renderer data (mesh, materials, probe anchor,
    // draw flags, the game object's layer).
    void PrefetchOwnData() const;

    Mesh* m_Mesh = nullptr;
    Mesh* m_AdditionalMesh = nullptr;
    uint8_t m_DrawFlags = 0;
    IntrusiveListNode<Object> m_MeshNode;
    IntrusiveListNode<Object> m_AdditionalNode;
    PPtr<Mesh> m_MeshID;
    PPtr<Mesh> m_AdditionalVertexStreams;

    static std::atomic<uint32_t> s_RegisteredCount;
};
