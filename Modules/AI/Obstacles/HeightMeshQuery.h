#pragma once
// Exact ground heights for agents from the surfaces baked with height data: height meshes (triangles with
// BV trees) and terrains. The answer is the highest point in a small square around the query point, up to
// the surface's climb above it for meshes and strictly below it for terrains. Entries point into the
// navigation data's own arrays, so the data outlives its registration. Height meshes are checked when
// offered: one whose nodes or indices point outside its arrays is left out and never answers.

#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>

class Object;

// The terrain module's height of terrain data placed at `position` under `point`; false outside it or for
// anything that is not terrain data.
typedef bool (*TerrainHeightSampler)(Object* terrainData, const Vector3f& position, const Vector3f& point,
                                     float& height);

class HeightMeshQuery
{
public:
    // Without a sampler (no terrain module) terrains answer nothing.
    explicit HeightMeshQuery(TerrainHeightSampler sampleTerrain = nullptr) : m_SampleTerrain(sampleTerrain) {}
    virtual ~HeightMeshQuery() = default;

    // Nothing is stored for a surface with neither height meshes nor heightmaps.
    void AddSurface(int32_t surfaceId, const dynamic_array<HeightMeshData>& heightMeshes,
                    const dynamic_array<HeightmapData>& heightmaps, float cellSize, float agentClimb);
    void RemoveSurface(int32_t surfaceId);
    bool HasSurface(int32_t surfaceId) const { return m_Surfaces.count(surfaceId) != 0; }
    // Some surface gave height meshes or heightmaps.
    bool HasHeightData() const { return !m_Surfaces.empty(); }

    // Replaces position.y by the height found; false leaves the position as it was.
    bool GetHeight(Vector3f& position) const;

    // Every leaf range within the indices, every index within the vertices, every skip within the nodes.
    static bool IsValidHeightMesh(const HeightMeshData& mesh);

private:
    struct Surface
    {
        dynamic_array<const HeightMeshData*> heightMeshes{kMemAI};
        const dynamic_array<HeightmapData>* heightmaps = nullptr;
        float radius = 0.0f;
        float climb = 0.0f;
    };
    typedef std::map<int32_t, Surface, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Surface>, kMemAIId>>
        SurfaceMap;

    bool SearchMeshes(const Vector3f& p, float& height) const;
    bool SearchTerrains(const Vector3f& p, float& height) const;

    SurfaceMap m_Surfaces;
    TerrainHeightSampler m_SampleTerrain;
};
