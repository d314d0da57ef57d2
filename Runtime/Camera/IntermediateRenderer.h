#pragma once
// Draw requests without a component that live for at most one frame: one mesh (or, for the canvas, one
// generated batch) with one material at one matrix. Each is appended to an intermediate-renderer list, the
// one every camera culls (the renderer scene's) or the list of one camera, so that scene culling treats it
// as a registered renderer; the lists destroy their renderers when their frame or camera is done.
// Mesh intermediate renderers come from the fixed-size pool "MeshIntermediateRenderer" and follow their
// mesh's user list: a mesh destroyed meanwhile leaves them without a mesh, and they add no node.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/AssetUser.h"

#include <cstdint>

class Mesh;
class PageAllocatorBlock;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override = default;

    // A layer outside 0..31 becomes 0; non-finite local bounds make both bounds the zero box.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, int32_t layer,
                    uint32_t shadowCastingMode, bool receiveShadows);
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    InstanceID GetMaterial(int32_t) const override { return m_Material; }

    // Basic data, the single custom property sheet, no LOD mask, no instance ID; the part every
    // intermediate kind shares. False (no node) when the scratch cannot be taken.
    static bool FlattenCommonData(const BaseRenderer& renderer, PageAllocatorBlock& block, RenderNode& node,
                                  float lodFade);

protected:
    InstanceID m_Material = kInstanceIDNone;
    int32_t m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer, public AssetUser
{
public:
    // Made from the pool and added to the list of the camera (ID not 0) or of every camera (ID 0). Null when
    // the list refuses it (locked after culling).
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, InstanceID material, int32_t layer,
                                            uint32_t shadowCastingMode, bool receiveShadows, int32_t subMeshIndex,
                                            InstanceID cameraInstanceID);
    ~MeshIntermediateRenderer() override;
    static void operator delete(void* block);

    // A sub-mesh index outside the mesh's range becomes 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, InstanceID material, int32_t layer,
                    uint32_t shadowCastingMode, bool receiveShadows, int32_t subMeshIndex);
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    // Bounds taken at initialisation stay.
    void OnAssetBoundsChanged() override {}

    Mesh* GetMesh() const { return m_Mesh; }
    int32_t GetSubMeshIndex() const { return m_RendererData.staticBatchInfo.firstSubMesh; }
    void SetLightProbeProxyVolumeOverride(InstanceID object) { m_ProxyVolumeOverride = object; }

    static void InitializePool();
    static void CleanupPool();

private:
    MeshIntermediateRenderer();

    IntrusiveListNode<AssetUser> m_MeshNode;
    Mesh* m_Mesh = nullptr;
    InstanceID m_ProxyVolumeOverride = kInstanceIDNone;
};
