#pragma once
// The terrain module's service to the rest of the engine: its active terrains, their per-camera culling (the
// scene ranges of their trees and heightmap patches, and the render nodes of the visible instanced patches),
// and small queries on terrains and terrain data. The slot (GetITerrainManager) is null without the terrain
// module; callers then skip their terrain work.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class ExtraRenderNodeSource;
class GameObject;
class Heightmap;
class Material;
class Mesh;
class Object;
class Terrain;
namespace physx
{
class PxHeightField;
}
struct CameraLODParameters;
struct CullingParameters;

// One camera's culled terrains; made by CullTerrains, owned by the camera's culling results.
struct TerrainCullRecords;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;

    // The kit height field of the heightmap, cooked on first request; null without one.
    virtual physx::PxHeightField* GetHeightmapPhysicsShape(Heightmap* heightmap) = 0;
    virtual bool GetPreserveTreePrototypeLayers(const GameObject* gameObject) const = 0;
    virtual Vector3f GetHeightmapSize(const Heightmap* heightmap) const = 0;
    // The terrain data's height under a world point, for a terrain at `position`; false outside (the far edges
    // count as inside) or for anything that is not a terrain data.
    virtual bool SampleTerrainHeight(Object* terrainData, const Vector3f& position, const Vector3f& point,
                                     float& height) const = 0;
    // One readable mesh per finest patch of the terrain data at `position`, row by row, appended (the caller
    // owns them); false for anything that is not a terrain data. The second takes the patches meeting `box`.
    virtual bool CollectTerrainPatchMeshes(Object* terrainData, const Vector3f& position,
                                           dynamic_array<Mesh*>& meshes) = 0;
    virtual bool CollectTerrainPatchMeshesInBounds(Object* terrainData, const Vector3f& position,
                                                   dynamic_array<Mesh*>& meshes, const AABB& box) = 0;
    // The terrains the camera draws, each with its patches chosen; never null.
    virtual TerrainCullRecords* CullTerrains(const Camera& camera, const CullingParameters& parameters) = 0;
    // Null is ignored.
    virtual void ReleaseTerrainCullRecords(TerrainCullRecords* records) = 0;
    virtual void ClearAllTerrainLightmaps() = 0;
    virtual void AddActiveTerrain(Terrain* terrain) = 0;
    virtual void RemoveActiveTerrain(Terrain* terrain) = 0;
    virtual Terrain* GetFirstActiveTerrain() const = 0;
    // Every active terrain's device buffers: its shared patch grid and its renderers' patches.
    virtual void ReleaseTerrainRenderResources() = 0;
    virtual Material* GetTerrainBasemapMaterial(const Terrain* terrain) const = 0;
    virtual const int32_t* GetMainTexturePropertyID() const = 0;
    // A terrain without terrain data has a zero box.
    virtual AABB GetTerrainWorldBounds(const Terrain* terrain) const = 0;
    virtual AABB GetTerrainWorldBoundsForLighting(const Terrain* terrain) const = 0;
    virtual AABB GetTerrainLocalBounds(const Terrain* terrain) const = 0;
    virtual Object* GetTerrainData(const Terrain* terrain) const = 0;
    virtual Vector3f GetTerrainPosition(const Terrain* terrain) const = 0;
    // The terrain's unit quad (positions and first texture coordinates), made once.
    virtual Mesh* GetTerrainQuadMesh(Terrain* terrain) = 0;
    // The scene ranges of the camera's tree instances and instanced heightmap patches (one culling item per
    // patch); both stay valid until the records are released.
    virtual void CollectTerrainRenderNodes(TerrainCullRecords* records, SceneRange& trees, SceneRange& patches) = 0;
    // Each culled tree renderer's LOD-group selection for the camera, at its manager's index of `table` (grown
    // as needed); other entries are left as they are.
    virtual void CollectTreeRendererTable(TerrainCullRecords* records, int32_t cameraID,
                                          const CameraLODParameters& parameters, float deltaTime,
                                          dynamic_array<LODDataArray>& table) = 0;
    // After culling: the visible patches (ascending culling items of the patch range) become render-node
    // sources appended to `sources`; they live as long as the records.
    virtual void AddTerrainRenderNodes(TerrainCullRecords* records, const IndexList& visiblePatches,
                                       dynamic_array<ExtraRenderNodeSource*>& sources) = 0;
    // Indices at or above a threshold move by its offset; 0xFFFE and 0xFFFF never move.
    virtual void OffsetTerrainLightmapIndices(Terrain* const* terrains, size_t count, uint32_t staticThreshold,
                                              uint32_t staticOffset, uint32_t dynamicThreshold,
                                              uint32_t dynamicOffset) = 0;
    virtual void SetAutoConnectDirty() = 0;
    // An active game object "Terrain" with a Transform and a Terrain of the data (which may be null) that may
    // connect to its neighbours, using the render pipeline's default terrain material when it has one.
    virtual GameObject* CreateTerrainObject(Object* terrainData) = 0;
    virtual AABB GetTerrainLocalBoundsForLighting(const Terrain* terrain) const = 0;
    // The object as a terrain component; null for anything else.
    virtual Terrain* ToTerrain(Object* object) const = 0;
};
