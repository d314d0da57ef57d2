#pragma once
// The carving of stationary obstacles into the navigation mesh: one carve record per carving obstacle (slots
// reused, handles stable), the tiles to carve again found by box overlap when an obstacle appears, moves,
// changes or goes, or a surface is marked, one job per such tile on the job system, and the results put into
// the mesh through the manager's tile services. A batch is Update (collect), Schedule (start) and Complete
// (wait, apply); only Complete changes the mesh, on the main thread.

#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class NavMeshManager;
class NavMeshObstacle;

struct CarveRecord
{
    ObstacleCarveShape shape;
    // The shape's world bounds at the last refresh.
    MinMaxAABB bounds;
    // Null in a free slot.
    NavMeshObstacle* obstacle;
    // The obstacle's carve version at the last refresh, -1 in a new record.
    int32_t version;
};

struct CarveTileJob
{
    int32_t surfaceId;
    int32_t tileIndex;
    Vector3f surfacePosition;
    Quaternionf surfaceRotation;
    dynamic_array<ObstacleCarveShape> shapes{kMemAI};
};

struct CarveTileResult
{
    uint8_t* data;
    int32_t size;
    int32_t code;
};

class NavMeshCarving
{
public:
    explicit NavMeshCarving(NavMeshManager& manager) : m_Manager(manager) {}
    // Waits for a batch in flight; carved blobs not applied are freed.
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int32_t& handle);
    // The tiles under the record's last bounds carve again; the handle becomes -1.
    void RemoveObstacle(int32_t& handle);
    // Every tile of the surface is looked at by the next Update.
    void MarkSurface(int32_t surfaceId);

    void Update();
    void Schedule();
    void Complete();

    int32_t GetRecordCount() const { return int32_t(m_Records.size() - m_FreeRecords.size()); }
    // Null for a free or unknown handle.
    const NavMeshObstacle* GetObstacle(int32_t handle) const;
    const std::vector<CarveTileJob>& GetJobs() const { return m_Jobs; }
    bool IsBatchInFlight() const { return !m_Fence.IsEmpty(); }

    // The job's shapes in the order that makes equal inputs carve equal tiles: centre x, z, y, then larger
    // extents first.
    static void SortShapes(dynamic_array<ObstacleCarveShape>& shapes);

private:
    static void CarveJob(void* userData, unsigned index);
    void FreeResults();

    NavMeshManager& m_Manager;
    JobFence m_Fence;
    // Sorted, no repeats.
    dynamic_array<int32_t> m_MarkedSurfaces{kMemAI};
    std::vector<CarveTileJob> m_Jobs;
    dynamic_array<CarveRecord> m_Records{kMemAI};
    dynamic_array<int32_t> m_FreeRecords{kMemAI};
    // World boxes whose tiles must carve again: old bounds of moved and removed obstacles.
    dynamic_array<MinMaxAABB> m_DirtyBounds{kMemAI};
    dynamic_array<CarveTileResult> m_Results{kMemAI};
};
