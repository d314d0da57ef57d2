#pragma once
// The run-time navigation mesh of every loaded scene: surfaces (one per loaded navigation data asset, each
// with its placement and a map from grid cell to tile), tile blobs read in place, the links between polygons
// inside and across tiles, and the off-mesh connections. References carry salts, so a reference to a removed
// tile or connection fails its check. Changed only on the main thread; every change first completes the jobs
// registered as readers.

#include "Modules/AI/NavMesh/FreeList.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshTileMapEntry
{
    int32_t x;
    int32_t y;
    int32_t tileIndex;
};

struct NavMeshSurface
{
    int32_t id = 0;
    NavMeshBuildSettings settings;
    Vector3f boundsMin;
    Vector3f boundsMax;
    Quaternionf rotation;
    Vector3f position;
    dynamic_array<NavMeshTileMapEntry> tileMap{kMemAI};
};

class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Surfaces.
    int32_t CreateSurface(int32_t tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                          const Quaternionf& rotation);
    bool RemoveSurface(int32_t surfaceId);
    void SetSurfaceSettings(int32_t surfaceId, const NavMeshBuildSettings& settings);
    NavStatus GetSurfaceTransform(int32_t surfaceId, Vector3f& position, Quaternionf& rotation) const;
    const NavMeshSurface* GetSurface(int32_t surfaceId) const;

    // Tiles. The blob must stay alive while the tile is in the mesh unless kTileFreeData hands it over
    // (then it was allocated under the AI label).
    NavStatus AddTile(const uint8_t* data, int32_t dataSize, uint32_t flags, int32_t surfaceId,
                      NavMeshPolyRef* result = nullptr);
    NavStatus RemoveTile(NavMeshPolyRef ref, int32_t surfaceId, const uint8_t** data = nullptr,
                         int32_t* dataSize = nullptr);

    // Look-ups.
    const NavMeshTile* GetTileByRef(NavMeshPolyRef ref) const;
    NavStatus GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    bool IsValidPolyRef(NavMeshPolyRef ref) const;
    NavMeshPolyRef GetTileRef(const NavMeshTile* tile) const;
    uint32_t GetPolyFlags(NavMeshPolyRef ref) const;
    uint8_t GetPolyArea(NavMeshPolyRef ref) const;
    void GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const;
    // Vertex count (0 for connections and invalid references); vertices in tile space; neighbours n per edge.
    int GetPolyGeometry(NavMeshPolyRef ref, Vector3f* verts, NavMeshPolyRef* neighbours, int n) const;
    const NavMeshLink* GetFirstLink(NavMeshPolyRef ref) const;
    const NavMeshLink& GetLink(int32_t index) const { return m_Links[uint32_t(index)]; }
    const NavMeshTile& GetTile(uint32_t index) const { return m_Tiles[index]; }
    uint32_t GetTileCapacity() const { return m_Tiles.Capacity(); }

    // Polygons of the surfaces of an agent type (-1: all) overlapping the world box.
    void QueryPolygons(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                       NavMeshProcessCallback* callback) const;
    // The polygon whose detail surface is nearest in 3D, 0 when none; the point in world space.
    NavMeshPolyRef FindNearestPoly(int32_t agentTypeID, const Vector3f& center, const Vector3f& extents,
                                   Vector3f* nearestPoint = nullptr) const;
    // Polygons crossed by the segment in x and z, with the segment's parameter range over each.
    void FindPolygonsOverlappingSegment(int32_t agentTypeID, const Vector3f& start, const Vector3f& end, float height,
                                        NavMeshPolyRef* refs, float* ranges, int* count, int maxCount) const;
    static void ClosestPointOnPolyDetail(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& pos,
                                         Vector3f* closest);
    // Polygons of target on the opposite side that the border points connect to.
    int FindConnectingPolys(const Vector3f* points, int pointCount, const NavMeshTile* target, int side,
                            NavMeshPolyRef* refs, float* ranges, int maxCount, float cellSize) const;

    // Off-mesh connections.
    NavMeshPolyRef AddOffMeshConnection(const OffMeshConnectionParams& params, float radius, float height);
    NavStatus RemoveOffMeshConnection(NavMeshPolyRef ref);
    NavStatus SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float costModifier);
    NavStatus SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags);
    const OffMeshConnection* GetOffMeshConnection(NavMeshPolyRef ref) const;
    NavStatus GetOffMeshConnectionUserId(NavMeshPolyRef ref, int32_t* userId) const;
    const OffMeshConnection* GetFirstOffMeshConnection() const;
    const OffMeshConnection* GetNextOffMeshConnection(const OffMeshConnection* connection) const;
    NavStatus GetOffMeshConnectionEndPoints(NavMeshPolyRef previous, NavMeshPolyRef connection, Vector3f* start,
                                            Vector3f* end) const;
    NavStatus GetOffMeshConnectionSegmentPoints(NavMeshPolyRef previous, NavMeshPolyRef connection, NavMeshPolyRef next,
                                                const Vector3f& agentPosition, Vector3f* start, Vector3f* end) const;
    int32_t GetChangeStamp() const { return m_ChangeStamp; }

    // Jobs reading the mesh: every change completes them first.
    void AddReaderFence(const JobFence& fence);
    void PurgeFinishedFences();
    size_t GetReaderFenceCount() const { return m_Fences.size(); }

private:
    void Wait();
    NavMeshSurface* FindSurface(int32_t surfaceId);
    const NavMeshSurface* FindSurfaceConst(int32_t surfaceId) const;
    NavMeshSurface& InsertSurface(int32_t surfaceId);
    int32_t DrawSurfaceId() const;
    const NavMeshTile* GetTileAt(const NavMeshSurface& surface, int32_t x, int32_t y) const;
    static int32_t FindTileMapEntry(const NavMeshSurface& surface, int32_t x, int32_t y);

    int32_t AllocLink();
    void PushLink(int32_t* head, NavMeshPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    void ConnectIntLinks(NavMeshTile& tile);
    void ConnectExtLinks(NavMeshTile& tile, const NavMeshTile& target, int side, float cellSize);
    void RemoveLinkBetween(NavMeshPolyRef owner, NavMeshPolyRef reached);
    int32_t* FirstLinkSlot(NavMeshPolyRef ref);
    int GetEdgeDetailPoints(const NavMeshTile& tile, const NavMeshPoly& poly, int edge, Vector3f* points,
                            int maxPoints) const;
    void QueryPolygonsInTile(const NavMeshTile& tile, const Vector3f& boxMin, const Vector3f& boxMax,
                             NavMeshProcessCallback* callback) const;

    OffMeshConnection* GetOffMeshConnectionMutable(NavMeshPolyRef ref);
    void ConnectOffMeshConnection(uint32_t slot, float radius, float height);
    void RemoveOffMeshConnectionLinks(OffMeshConnection& connection);
    void ConnectOffMeshConnectionsToTile(const NavMeshTile& tile);
    void AdvanceChangeStamp() { m_ChangeStamp = m_ChangeStamp == -1 ? 1 : m_ChangeStamp + 1; }

    dynamic_array<NavMeshSurface> m_Surfaces{kMemAI};
    FreeList<NavMeshTile> m_Tiles;
    FreeList<NavMeshLink> m_Links;
    FreeList<OffMeshConnection> m_OffMeshConnections;
    int32_t m_FirstOffMeshConnection = -1;
    int32_t m_ChangeStamp = 1;
    dynamic_array<JobFence> m_Fences{kMemDynamicArray};
};

// The checks a tile blob passes before the mesh takes it (format, size, every count and index within its
// arrays); on success the tile's header and array pointers point into the blob.
NavStatus ReadTileBlob(const uint8_t* data, int32_t dataSize, NavMeshTile& tile);
// World <-> tile frame of a tile placed with a transform.
Vector3f TileToWorld(const NavMeshTile& tile, const Vector3f& p);
Vector3f WorldToTile(const NavMeshTile& tile, const Vector3f& p);
// A direction of the tile's frame in world space, turned as TileToWorld turns points.
Vector3f TileToWorldDirection(const NavMeshTile& tile, const Vector3f& d);
// Vertex k of a detail triangle's corner index.
const Vector3f& DetailTriangleVertex(const NavMeshTile& tile, const NavMeshPoly& poly, const NavMeshPolyDetail& detail,
                                     uint16_t index);
