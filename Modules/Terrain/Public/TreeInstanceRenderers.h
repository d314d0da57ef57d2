#pragma once
// The small renderers a terrain draws its tree instances through, one per instance of a plain-mesh prototype:
// culled with the camera's other renderers through the culling items their tree renderer adds. They live in
// the tree renderer's page allocator and are never freed one by one.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;
class Mesh;
class Renderer;
class TreeRenderer;

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum Kind : uint32_t
    {
        kKindLegacy = 0,
        kKindLODMesh = 1,
        kKindBillboard = 2,
    };
    // Packed word: bits 0..1 the kind, bit 2 the probe comes from the terrain, bits 3..18 the LOD record.
    static constexpr uint32_t kProbeFromTerrain = 1u << 2;

    TreeIntermediateRenderer(TreeRenderer& owner, uint32_t packed, int32_t instance);
    // Instances live in their tree renderer's pages: nothing is freed here.
    static void operator delete(void*) {}

    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The renderer's own layer (its prototype's) when the tree renderer keeps prototype layers, else the
    // tree renderer's layer.
    int32_t GetLayer() const override;

    uint32_t GetKind() const { return m_Packed & 3u; }
    bool TakesProbeFromTerrain() const { return (m_Packed & kProbeFromTerrain) != 0; }
    int32_t GetInstanceIndex() const { return m_Instance; }
    int32_t GetLightProbeIndex() const { return m_LightProbeIndex; }
    // Mode 3 with an index into the terrain's probes, or mode 1 (interpolated) with -1.
    void SetLightProbe(int32_t mode, int32_t index);

protected:
    TreeRenderer& m_Owner;
    uint32_t m_Packed;
    int32_t m_Instance;
    int32_t m_LightProbeIndex = -1;
};

class LegacyTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // Interpolated probes and reflection probes; the source renderer's layer and shadows; a property sheet of
    // its own.
    LegacyTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, Renderer& source, Mesh* mesh,
                               const dynamic_array<PPtr<Material>>& materials, const Matrix4x4f& matrix,
                               const AABB& localBox);

    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    InstanceID GetMaterial(int32_t index) const override { return m_Materials[size_t(index)].GetInstanceID(); }

    Mesh* GetMesh() const { return m_Mesh; }
    void SetMesh(Mesh* mesh) { m_Mesh = mesh; }
    // Squashed trees cast no shadows; a full-size tree casts with its prototype's mode again.
    void SetCastsShadows(bool casts);
    uint32_t GetSourceShadowMode() const { return m_SourceShadowMode; }
    void SetPlacement(const Matrix4x4f& matrix, const AABB& localBox);

private:
    const dynamic_array<PPtr<Material>>& m_Materials;
    Mesh* m_Mesh;
    uint32_t m_SourceShadowMode;
    bool m_SourceReceivesShadows;
    int32_t m_SourceLayer;
};
