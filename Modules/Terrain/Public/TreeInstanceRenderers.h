#pragma once
// The small renderers a terrain draws its tree instances through: one per instance of a plain-mesh prototype,
// one per mesh or billboard renderer of a LOD-group prototype's group. Culled with the camera's other
// renderers through the culling items their tree renderer adds. They live in the tree renderer's page
// allocator and are never freed one by one.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BillboardAsset;
class Material;
class Mesh;
class Renderer;
class ShaderPropertySheet;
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
    // LOD and billboard renderers: their record among the prototype's cached LOD renderers.
    uint32_t GetRecordIndex() const { return (m_Packed >> 3) & 0xFFFFu; }
    int32_t GetLightProbeIndex() const { return m_LightProbeIndex; }
    // Mode 3 with an index into the terrain's probes, or mode 1 (interpolated) with -1.
    void SetLightProbe(int32_t mode, int32_t index);

protected:
    // Interpolated probes when the source uses light probes, its reflection probes and baked lightmap.
    void TakeProbesFrom(const Renderer& source);
    // The whole mesh, holding the mesh data for the draw; none without a mesh. With `own` the node also holds
    // that sheet and applies it before each draw, else it draws with the standard mesh draw.
    uint32_t AddMeshNode(Mesh* mesh, RenderNodeQueue& queue, const RenderNodePrepareInfo& info,
                         ShaderPropertySheet* own = nullptr);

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

// One mesh renderer of a LOD-group tree's group, placed for one instance.
class LODTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // The source renderer's probes, lightmap, layer and shadows. A mesh renderer of a last level drawn as a
    // billboard gets a property sheet of its own for its wind time.
    LODTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, uint32_t record, Renderer& source,
                            const Matrix4x4f& matrix, int32_t windRecord, bool lastLODBillboard);
    ~LODTreeInstanceRenderer() override;

    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The source renderer's materials.
    int32_t GetMaterialCount() const override;
    InstanceID GetMaterial(int32_t index) const override;

    // The box becomes the mesh's bounds under the renderer's matrix, the empty box without a mesh.
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const { return m_Mesh; }
    int32_t GetWindRecord() const { return m_WindRecord; }
    // The first material has no "_WindQuality", or has it at 0.
    bool HasNoWind() const { return m_NoWind; }
    ShaderPropertySheet* GetOwnProperties() const { return m_OwnProperties; }
    // Keeps the mesh; the box follows.
    void SetMatrix(const Matrix4x4f& matrix);
    void SetBakedLightmapIndex(uint16_t index) { m_RendererData.lightmapIndex = index; }
    uint16_t GetBakedLightmapIndex() const { return m_RendererData.lightmapIndex; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // Takes its wind record's sheet (none without wind) as its properties; an own sheet gets the wind time.
    void RefreshWind();
    bool IsWindValid() const { return m_WindValid; }

private:
    const Renderer& m_Source;
    Mesh* m_Mesh = nullptr;
    Matrix4x4f m_Matrix;
    ShaderPropertySheet* m_OwnProperties = nullptr;
    int32_t m_WindRecord;
    bool m_WindValid = false;
    bool m_NoWind;
    uint32_t m_SourceShadowMode;
    bool m_SourceReceivesShadows;
    int32_t m_SourceLayer;
};

// The billboard renderer of a LOD-group tree's last level, placed for one instance: drawn with the billboard
// renderers' batched draw, scaled by the instance and turned by its rotation in the shader.
class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    BillboardTreeInstanceRenderer(TreeRenderer& owner, int32_t instance, uint32_t record, Renderer& source,
                                  const Matrix4x4f& matrix, const AABB& localBox, int32_t windRecord);

    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    // Takes the asset's material as the renderer's.
    void SetBillboard(BillboardAsset* asset);
    BillboardAsset* GetBillboard() const { return m_Billboard; }
    void SetSize(float width, float height, float rotation);
    // Keeps the local box.
    void SetMatrix(const Matrix4x4f& matrix);
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetRotation() const { return m_Rotation; }
    int32_t GetWindRecord() const { return m_WindRecord; }
    // Set until the first refresh; then the asset's material decides.
    bool HasNoWind() const { return m_NoWind; }
    void RefreshWind();
    float GetWindTime() const { return m_WindTime; }

private:
    BillboardAsset* m_Billboard = nullptr;
    int32_t m_WindRecord;
    float m_Width = 1.0f;
    float m_Height = 1.0f;
    float m_Rotation = 0.0f;
    float m_WindTime = 0.0f;
    bool m_NoWind = true;
};
