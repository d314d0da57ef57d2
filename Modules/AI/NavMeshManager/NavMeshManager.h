#pragma once
// The owner of run-time navigation: the one navigation mesh into which the baked data of the loaded scenes is
// placed (one surface per data, shared by the scenes that name the same data), its path query, height query
// and crowd. Owner entries remember which scene placed which data; a surface goes with its last owner.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <vector>

class CrowdManager;
class HeightMeshQuery;
class NavMesh;
class NavMeshData;
class NavMeshQuery;

class NavMeshManager
{
public:
    struct SurfaceEntry
    {
        int32_t surfaceId = 0;
        NavMeshData* data = nullptr;
        // One per baked tile of the data: the tile standing for it in the mesh, 0 when none.
        dynamic_array<NavMeshPolyRef> tileRefs;
        // The connections made from the data's generated links, in creation order.
        dynamic_array<NavMeshPolyRef> linkRefs;
    };
    struct OwnerEntry
    {
        NavMeshData* data;
        int32_t owner;
        // 0 when placing failed.
        int32_t surfaceId;
    };

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Placing data for a scene; a further scene naming placed data shares its surface.
    void AddOwnedData(int32_t owner, NavMeshData* data);
    // The new surface's id, 0 on failure.
    int32_t AddData(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation);
    // Drops the scene's first owner entry and the surface when nobody else uses it.
    void RemoveOwner(int32_t owner);
    void UnloadSurface(int32_t surfaceId);
    // Every surface of the data and every owner entry of it; called before the data goes.
    void UnloadData(const NavMeshData* data);
    // The owners of `source` become owners of `destination`; the surfaces stay.
    void MoveOwners(int32_t source, int32_t destination);
    // Takes the mesh away when no surface, link component or connection needs it.
    void PurgeIfEmpty();

    int32_t GetLoadedSurfaceCount() const { return int32_t(m_Surfaces.size()); }
    void GetSurfacesOfData(const NavMeshData* data, dynamic_array<int32_t>& out) const;
    const SurfaceEntry* FindSurface(int32_t surfaceId) const;
    const std::vector<SurfaceEntry>& GetSurfaces() const { return m_Surfaces; }
    const dynamic_array<OwnerEntry>& GetOwners() const { return m_Owners; }

    // Off-mesh connections; all but the extents do nothing without a mesh.
    NavMeshPolyRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId,
                                        uint8_t linkDirection, uint8_t area, int32_t agentTypeID);
    void RemoveOffMeshConnection(NavMeshPolyRef ref);
    void SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost);
    void SetOffMeshConnectionActive(NavMeshPolyRef ref, bool active);
    bool GetOffMeshConnectionEnds(NavMeshPolyRef ref, Vector3f& start, Vector3f& end) const;
    // The agent type's radius, climb and radius; the data placed last answers for unknown types.
    Vector3f GetLinkQueryExtents(int32_t agentTypeID) const;
    const Vector3f& GetLinkExtents() const { return m_LinkExtents; }

    // The off-mesh link components keep the mesh while they are registered.
    void SetRegisteredOffMeshLinkCount(int32_t count) { m_RegisteredLinkCount = count; }

    NavMesh* GetNavMesh() const { return m_NavMesh.get(); }
    NavMeshQuery* GetQuery() const { return m_Query.get(); }
    HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery.get(); }
    CrowdManager* GetCrowd() const { return m_Crowd.get(); }

    // Creates the mesh with its queries and binds the crowd; false (logged) leaves no mesh.
    bool InitializeNavMesh();
    void CleanupNavMesh();

private:
    bool InitializeCrowd();
    int32_t LoadSurface(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation);
    SurfaceEntry* FindSurfaceMutable(int32_t surfaceId);
    void RemoveSurfaceContents(SurfaceEntry& entry);

    float m_TimeHorizon = 2.0f;
    int32_t m_PathIterationsPerFrame = 100;
    Vector3f m_LinkExtents = Vector3f(0.5f, 0.4f, 0.5f);
    int32_t m_RegisteredLinkCount = 0;
    std::unique_ptr<CrowdManager> m_Crowd;
    std::unique_ptr<NavMesh> m_NavMesh;
    std::unique_ptr<NavMeshQuery> m_Query;
    std::unique_ptr<HeightMeshQuery> m_HeightQuery;
    // Sorted by surface id.
    std::vector<SurfaceEntry> m_Surfaces;
    dynamic_array<OwnerEntry> m_Owners;
};
