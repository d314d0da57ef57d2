#pragma once
// The owner of run-time navigation: the one navigation mesh into which the baked data of the loaded scenes is
// placed (one surface per data, shared by the scenes that name the same data), its path query, height query
// and crowd. Owner entries remember which scene placed which data; a surface goes with its last owner. It
// keeps the registries of agents, obstacles and off-mesh links and runs navigation's two frame steps: the crowd
// with the agents' transforms before the scripts' update (carved tiles from the jobs started the frame before
// go in first), the obstacles and the carving jobs of the tiles they changed after it.

#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <vector>

class CrowdManager;
class NavMeshBuildManager;
class NavMeshCarving;
struct NavMeshBuildSettings;
class HeightMeshQuery;
class NavMesh;
class NavMeshAgent;
class NavMeshData;
struct NavMeshTileData;
class NavMeshObstacle;
class OffMeshLink;
class NavMeshQuery;
struct TransformHierarchy;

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

    // A baked tile's bounds in its surface's own frame.
    struct TileBoundsEntry
    {
        Vector3f boundsMin;
        Vector3f boundsMax;
        int32_t surfaceId;
        int32_t tileIndex;
    };
    struct ObstacleEntry
    {
        NavMeshObstacle* obstacle;
        // The obstacle's carve record, -1 when none.
        int32_t carveHandle;
        // Its avoidance obstacle in the crowd, 0 when none.
        CrowdHandle crowdObstacle;
    };

    // Write-back jobs: about one per kAgentsPerBatch agents, at most kMaxAgentBatches.
    static constexpr int kAgentsPerBatch = 10;
    static constexpr int kMaxAgentBatches = 16;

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
    // Rebuilt data: the live tiles at the indices leave the mesh before the data's tile list changes, then the
    // surface takes the data's new tiles (unmoved blobs keep their live tiles) and settings.
    void RemoveSurfaceTiles(int32_t surfaceId, const dynamic_array<int32_t>& tileIndices);
    void ReloadSurface(int32_t surfaceId, const NavMeshBuildSettings& settings,
                       const dynamic_array<int32_t>& changedTiles);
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

    // Tile services of the carving: the baked tiles' bounds, their data and settings (the two that carve jobs
    // call, reading only), and the live tile standing for a baked one taken out, restored or replaced by a
    // carved blob (which the mesh then owns and frees).
    void CollectTileBounds(dynamic_array<TileBoundsEntry>& out) const;
    const NavMeshTileData* GetBakedTileData(int32_t surfaceId, int32_t tileIndex) const;
    const NavMeshBuildSettings* GetSurfaceBuildSettings(int32_t surfaceId) const;
    void RemoveLiveTile(int32_t surfaceId, int32_t tileIndex);
    void RestoreBakedTile(int32_t surfaceId, int32_t tileIndex);
    void AddCarvedTile(int32_t surfaceId, int32_t tileIndex, uint8_t* blob, int32_t blobSize);

    // Registries: each component keeps its index; removal moves the last entry into the freed place.
    void RegisterAgent(NavMeshAgent& agent, int32_t& index);
    void UnregisterAgent(int32_t& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index);
    void UnregisterObstacle(int32_t& index);
    // Registered links keep the mesh.
    void RegisterOffMeshLink(OffMeshLink& link, int32_t& index);
    void UnregisterOffMeshLink(int32_t& index);
    const dynamic_array<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const dynamic_array<ObstacleEntry>& GetObstacles() const { return m_Obstacles; }

    // The frame steps: before the scripts' update (the script hook, the crowd and the agents' transforms),
    // and after it (obstacles). The forms without a delta time take the frame's.
    void Update();
    void Update(float deltaTime);
    void UpdatePostScript();
    void UpdatePostScript(float deltaTime);
    void UpdateObstacles(float deltaTime);
    // The carve records brought up to date and their jobs started; finished at once while not playing.
    void ScheduleCarving();
    // Waits for the carving jobs in flight and puts their tiles into the mesh.
    void CompleteCarving();
    // Playing: each link's own per-frame step; otherwise every link rebuilt.
    void UpdateOffMeshLinks();
    // Moves the crowd agent to where its transform was moved.
    void SyncAgentToCrowd(NavMeshAgent& agent);
    // The steps around the crowd's update: agents moved or rescaled by others reach the crowd; the crowd's
    // positions and rotations go back to the transforms in jobs split at hierarchy borders.
    void SyncMovedAgentsToCrowd();
    void SyncAgentTransformsFromCrowd(float deltaTime);
    // Splits n agents sorted by hierarchy into at most min(n / 10 + 1, most) batches (most up to 16), never
    // splitting one hierarchy over two; answers the batch count.
    static int SplitAgentBatches(const TransformHierarchy* const* hierarchies, int n, int* starts, int* counts,
                                 int most = kMaxAgentBatches);

    NavMesh* GetNavMesh() const { return m_NavMesh.get(); }
    NavMeshQuery* GetQuery() const { return m_Query.get(); }
    HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery.get(); }
    CrowdManager* GetCrowd() const { return m_Crowd.get(); }
    NavMeshCarving* GetCarving() const { return m_Carving.get(); }
    NavMeshBuildManager& GetBuildManager() { return *m_BuildManager; }

    // Creates the mesh with its queries and binds the crowd; false (logged) leaves no mesh.
    bool InitializeNavMesh();
    void CleanupNavMesh();

private:
    bool InitializeCrowd();
    int32_t LoadSurface(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation);
    SurfaceEntry* FindSurfaceMutable(int32_t surfaceId);
    void RemoveSurfaceContents(SurfaceEntry& entry);
    void Recarve(int32_t surfaceId);
    void NotifyNavMeshAdded();
    void UpdateLinksAndCrowd(float deltaTime);
    void UpdateCrowd(float deltaTime);
    void RelocateFromTransform(NavMeshAgent& agent, const TransformHierarchy& h, uint32_t index);
    // The write-back's agents in its order with their blocks, the first with a block and the runs of one
    // hierarchy each.
    void GatherWriteBack();

    float m_TimeHorizon = 2.0f;
    int32_t m_PathIterationsPerFrame = 100;
    Vector3f m_LinkExtents = Vector3f(0.5f, 0.4f, 0.5f);
    dynamic_array<NavMeshAgent*> m_Agents;
    // Moves with every registration and removal of an agent.
    uint64_t m_AgentChanges = 0;
    // The registry indices of the agents in the write-back's order (by hierarchy, then index), kept for the next
    // frame.
    dynamic_array<int32_t> m_WriteBackOrder;
    // The write-back's agents, their blocks and hierarchies in that order, and each run's last result (whether it
    // changed a transform), kept too and written only where they changed: the lines that the jobs read and write
    // then stay in their threads' caches from one frame to the next, and the main thread reads one result a
    // hierarchy.
    dynamic_array<NavMeshAgent*> m_WriteBackAgents;
    dynamic_array<TransformAccess> m_WriteBackAccesses;
    dynamic_array<const TransformHierarchy*> m_WriteBackHierarchies;
    dynamic_array<int32_t> m_WriteBackResults;
    // Where each hierarchy's agents begin in that order, the agent count after the last.
    dynamic_array<int32_t> m_WriteBackRuns;
    int32_t m_WriteBackRunCount = 0;
    // The first agent of that order with a transform block.
    int32_t m_WriteBackFirst = 0;
    // The registry's and the transforms' structure change counts the gathering saw.
    bool m_WriteBackGathered = false;
    uint64_t m_WriteBackStructure = 0;
    uint64_t m_WriteBackAgentChanges = 0;
    dynamic_array<ObstacleEntry> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    std::unique_ptr<CrowdManager> m_Crowd;
    std::unique_ptr<NavMeshCarving> m_Carving;
    std::unique_ptr<NavMeshBuildManager> m_BuildManager;
    std::unique_ptr<NavMesh> m_NavMesh;
    std::unique_ptr<NavMeshQuery> m_Query;
    std::unique_ptr<HeightMeshQuery> m_HeightQuery;
    // Sorted by surface id.
    std::vector<SurfaceEntry> m_Surfaces;
    dynamic_array<OwnerEntry> m_Owners;
};

// The one navigation manager: null before the settings class starts up and after its clean-up.
NavMeshManager* GetNavMeshManager();
