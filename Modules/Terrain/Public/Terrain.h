#pragma once
// The component that puts a terrain data into a scene. It keeps the drawing settings, the material choice, its
// four neighbours and one renderer set per camera; while enabled it stands in the terrain manager's active
// list, whose per-camera culling asks it for the camera's set. It never draws itself. Changes of the terrain
// data arrive as change flags, applied to its renderers before the next draw.

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/TerrainDataUser.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class Mesh;
class TerrainData;
class TerrainMaterialSet;
class TerrainRenderer;

class TreeRenderer;
class DetailRenderer;

class Terrain : public Behaviour, public TerrainDataUser
{
    ZORVA_DECLARE_OBJECT(Terrain, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum MaterialType
    {
        kMaterialBuiltinStandard = 0,
        kMaterialBuiltinDiffuse = 1,
        kMaterialBuiltinSpecular = 2,
        kMaterialCustom = 3,
    };
    enum RenderFlags : uint32_t
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4,
    };
    // A camera's renderers.
    struct RendererSet
    {
        InstanceID camera;
        TerrainRenderer* terrain;
        uint32_t lastUsedFrame;
        TreeRenderer* trees;
        DetailRenderer* details;
    };
    static constexpr uint32_t kUnusedFramesBeforeRelease = 100;

    Terrain(MemLabelId label, ObjectCreationMode mode);
    ~Terrain() override;

    void Reset() override;
    // Device buffers of the patch geometry and the unit quad go; also run by destruction.
    void MainThreadCleanup();

    // TerrainDataUser
    void HandleTerrainChanged(uint32_t flags) override;
    GameObject* GetTerrainGameObject() override { return GetGameObjectPtr(); }
    InstanceID GetTerrainDataInstanceID() const override { return m_TerrainData.GetInstanceID(); }

    void SetTerrainData(PPtr<TerrainData> data);
    TerrainData* GetTerrainData() const;
    void SetMaterialTemplate(PPtr<Material> material);
    PPtr<Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialType(int type);
    int GetMaterialType() const { return m_MaterialType; }
    // Shared: every active terrain takes the value.
    void SetDrawInstanced(bool instanced);
    bool GetDrawInstanced() const { return m_DrawInstanced; }
    void SetAllowAutoConnect(bool allow);
    bool GetAllowAutoConnect() const { return m_AllowAutoConnect; }
    // Left -x, top +z, right +x, bottom -z; null for none.
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* GetLeftNeighbor() const;
    Terrain* GetTopNeighbor() const;
    Terrain* GetRightNeighbor() const;
    Terrain* GetBottomNeighbor() const;
    // `which` 0 static, 1 dynamic; 0xFFFFFFFF and anything above 65535 mean none.
    void SetLightmapIndex(uint32_t index, int which);
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    // Static index in the low half.
    void SetPackedLightmapIndex(uint32_t packed);
    uint32_t GetPackedLightmapIndex() const { return uint32_t(m_LightmapIndex) | uint32_t(m_LightmapIndexDynamic) << 16; }
    void SetLightmapScaleOffset(const Vector4f& scaleOffset, int which);
    Vector4f GetRendererLightmapScaleOffset(int which) const;
    void SetDynamicUVST(const Vector4f& uvst) { m_DynamicUVST = uvst; }

    Vector3f GetPosition() const;
    // The root patch's bounds; a zero box without terrain data.
    AABB GetLocalBounds() const;
    AABB GetWorldBounds() const;
    Material* GetBasemapMaterial() const;
    TerrainMaterialSet* GetMaterialSet() const { return m_MaterialSet; }
    Mesh* GetUnitQuadMesh();

    // Per frame, in this order, from the terrain manager's culling.
    void SetRendererPositions(const Vector3f& position);
    void ReleaseUnusedRenderers();
    void FlushChanges();
    void UpdateMaterials();
    // The camera's set, made on first use; null without terrain data.
    RendererSet* GetRenderers(InstanceID camera);
    RendererSet* FindRenderers(InstanceID camera);
    const dynamic_array<RendererSet>& GetRendererSets() const { return m_RendererSets; }
    void DestroyRenderers();
    // This terrain in the middle, then left, top, right, bottom, top-left, top-right, bottom-left, bottom-right.
    void CollectNeighbourhood(Terrain* out[9]) const;
    void MarkNeighbourhoodNormalMapsDirty();

    TerrainPatchGeometry& GetPatchGeometry() { return m_PatchGeometry; }
    bool IsRegistered() const { return m_Registered; }
    bool HasCachedPosition() const { return m_HasCachedPosition; }
    const Vector3f& GetCachedPosition() const { return m_CachedPosition; }
    void SetCachedPosition(const Vector3f& position)
    {
        m_CachedPosition = position;
        m_HasCachedPosition = true;
    }

    uint32_t renderFlags = kRenderHeightmap | kRenderTrees | kRenderDetails;
    bool collectDetailPatches = true;

    float m_HeightmapPixelError;
    int32_t m_HeightmapMaximumLOD;
    float m_SplatMapDistance;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int32_t m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_DetailObjectDensity;
    int32_t m_ShadowCastingMode;
    int32_t m_ReflectionProbeUsage;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    int32_t m_GroupingID;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    Vector4f m_ChunkDynamicUVST;
    bool m_BakeLightProbesForTrees;
    bool m_PreserveTreePrototypeLayers;
    Hash128 m_ExplicitProbeSetHash;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void ReleaseRendererSet(size_t index);
    void DestroyUnitQuadMesh();

    bool m_Registered = false;
    bool m_HasCachedPosition = false;
    Vector3f m_CachedPosition;
    PPtr<TerrainData> m_TerrainData;
    bool m_DrawInstanced;
    int32_t m_MaterialType;
    PPtr<Material> m_MaterialTemplate;
    TerrainMaterialSet* m_MaterialSet = nullptr;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_DynamicUVST;
    Mesh* m_UnitQuadMesh = nullptr;
    bool m_AllowAutoConnect;
    PPtr<Terrain> m_LeftNeighbor, m_RightNeighbor, m_BottomNeighbor, m_TopNeighbor;
    uint32_t m_PendingChanges = 0;
    dynamic_array<RendererSet> m_RendererSets;
    TerrainPatchGeometry m_PatchGeometry;
};

// The default shaders' names by material type; null for the custom type.
const char* GetDefaultTerrainShaderName(int materialType);
