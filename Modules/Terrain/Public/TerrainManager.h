#pragma once
// The terrain module's one service object: the active terrains, their culling for each camera (level of
// detail, neighbour links for stitching, the patch renderers or the instanced patches with their culling
// items), the script-side automatic neighbour connection and the small queries other modules ask of terrains.

#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Terrain;
struct CullingOutput;

// One terrain that survived culling for one camera.
struct TerrainCullRecord
{
    InstanceID terrain = kInstanceIDNone;
    // The camera whose renderer set draws it.
    InstanceID renderer = kInstanceIDNone;
    bool drawHeightmap = false;
    bool drawTrees = false;
    bool drawDetails = false;
    // The patches are drawn instanced from `patches`; otherwise they are intermediate renderers.
    bool instanced = false;
    TerrainBatchedPatches* patches = nullptr;
    // The first culling item of these patches in the patch range.
    int32_t renderNodeBase = 0;
};

struct TerrainCullRecords
{
    dynamic_array<TerrainCullRecord> records{kMemTempJobAlloc};
    // The patch range: one culling item per instanced patch.
    dynamic_array<SceneNode> patchNodes{kMemTempJobAlloc};
    dynamic_array<AABB> patchBounds{kMemTempJobAlloc};
    dynamic_array<ExtraRenderNodeSource*> sources{kMemTempJobAlloc};
    // The tree range: one culling item per tree instance renderer drawn this frame.
    dynamic_array<SceneNode> treeNodes{kMemTempJobAlloc};
    dynamic_array<AABB> treeBounds{kMemTempJobAlloc};
};

class TerrainManager final : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;

    physx::PxHeightField* GetHeightmapPhysicsShape(Heightmap* heightmap) override;
    bool GetPreserveTreePrototypeLayers(const GameObject* gameObject) const override;
    Vector3f GetHeightmapSize(const Heightmap* heightmap) const override;
    bool CollectTerrainPatchMeshes(Object* terrainData, const Vector3f& position,
                                   dynamic_array<Mesh*>& meshes) override;
    bool CollectTerrainPatchMeshesInBounds(Object* terrainData, const Vector3f& position, dynamic_array<Mesh*>& meshes,
                                           const AABB& box) override;
    bool SampleTerrainHeight(Object* terrainData, const Vector3f& position, const Vector3f& point,
                             float& height) const override;
    TerrainCullRecords* CullTerrains(const Camera& camera, const CullingParameters& parameters) override;
    void ReleaseTerrainCullRecords(TerrainCullRecords* records) override;
    void ClearAllTerrainLightmaps() override;
    void AddActiveTerrain(Terrain* terrain) override;
    void RemoveActiveTerrain(Terrain* terrain) override;
    Terrain* GetFirstActiveTerrain() const override;
    void ReleaseTerrainRenderResources() override;
    Material* GetTerrainBasemapMaterial(const Terrain* terrain) const override;
    const int32_t* GetMainTexturePropertyID() const override;
    AABB GetTerrainWorldBounds(const Terrain* terrain) const override;
    AABB GetTerrainWorldBoundsForLighting(const Terrain* terrain) const override;
    AABB GetTerrainLocalBounds(const Terrain* terrain) const override;
    Object* GetTerrainData(const Terrain* terrain) const override;
    Vector3f GetTerrainPosition(const Terrain* terrain) const override;
    Mesh* GetTerrainQuadMesh(Terrain* terrain) override;
    void CollectTerrainRenderNodes(TerrainCullRecords* records, SceneRange& trees, SceneRange& patches) override;
    void CollectTreeRendererTable(TerrainCullRecords* records, int32_t cameraID, const CameraLODParameters& parameters,
                                  float deltaTime, dynamic_array<LODDataArray>& table) override;
    void AddTerrainRenderNodes(TerrainCullRecords* records, const IndexList& visiblePatches,
                               dynamic_array<ExtraRenderNodeSource*>& sources) override;
    void OffsetTerrainLightmapIndices(Terrain* const* terrains, size_t count, uint32_t staticThreshold,
                                      uint32_t staticOffset, uint32_t dynamicThreshold,
                                      uint32_t dynamicOffset) override;
    void SetAutoConnectDirty() override { m_AutoConnectPending = true; }
    GameObject* CreateTerrainObject(Object* terrainData) override;
    AABB GetTerrainLocalBoundsForLighting(const Terrain* terrain) const override;
    Terrain* ToTerrain(Object* object) const override;

    bool IsAutoConnectPending() const { return m_AutoConnectPending; }
    // The enabled terrains in the order they were enabled.
    void GetActiveTerrains(dynamic_array<Terrain*>& out) const;
    // The same as a script array of Terrain, each element the terrain's wrapper.
    ScriptingArrayPtr GetActiveTerrainsArray() const;

    // The base-map distance of terrains that draw nothing but their ground.
    static constexpr float kUnlimitedBasemapDistance = 3.4028235e38f;

private:
    // After each culling pass (the camera's and its shadows'): the visible LOD-tree renderers take their wind.
    static void PrepareVisibleTreeInstances(const void* manager, const CullingOutput& output, const SceneRange* ranges);

    bool m_AutoConnectPending = true;
    // One per tree culling item of the camera being drawn, set once its renderer took its wind.
    dynamic_array<uint8_t> m_ProcessedTrees{kMemTerrain};
};

// Made at module start-up and published as the terrain manager interface; freed at clean-up.
void CreateTerrainManager();
void DestroyTerrainManager();
