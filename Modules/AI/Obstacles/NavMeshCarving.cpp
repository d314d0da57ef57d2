/*
 * Turns obstacle changes into rebuilt navigation tiles. Records are compared by version, old and
 * new boxes pick the tiles, and each picked tile becomes a job with its own copies of the shapes
 * that touch it. Job i writes result slot i alone, so records may change while a batch runs, but
 * the job and result arrays must keep their size until the fence completes. The results own the
 * carved blobs until Complete hands them to the manager or frees them.
 */
#include "Modules/AI/Obstacles/NavMeshCarving.h"

#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
// Touching boxes count as overlapping: one ending at x = 2 overlaps one starting at x = 2 if the
// other axes agree.
bool BoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y && a.m_Max.y >= b.m_Min.y &&
           a.m_Min.z <= b.m_Max.z && a.m_Max.z >= b.m_Min.z;
}

// With the minimum at plus infinity and the maximum at minus infinity, BoxesOverlap fails against
// every finite box. A record that was never refreshed therefore selects no tile, even once its box
// is in m_DirtyBounds.
const MinMaxAABB kEmptyBounds(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
} // namespace

NavMeshCarving::~NavMeshCarving()
{
    // The jobs hold a raw pointer to this object and write into m_Results, so they must end before
    // the results are freed.
    if (!m_Fence.IsEmpty())
        CompleteFence(m_Fence);
    FreeResults();
}

void NavMeshCarving::FreeResults()
{
    for (CarveTileResult& result : m_Results)
        if (result.data != nullptr)
        {
            ZORVA_FREE(kMemAI, result.data);
            result.data = nullptr;
        }
    m_Results.clear_dealloc();
}

// Takes the last freed slot before growing the array. The record keeps a plain pointer to the
// obstacle, so the obstacle must be removed here before it is destroyed.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int32_t& handle)
{
    int32_t slot;
    if (!m_FreeRecords.empty())
    {
        slot = m_FreeRecords.back();
        m_FreeRecords.pop_back();
    }
    else
    {
        slot = int32_t(m_Records.size());
        m_Records.push_back(CarveRecord{});
    }
    CarveRecord& record = m_Records[size_t(slot)];
    record.shape = ObstacleCarveShape{};
    record.bounds = kEmptyBounds;
    record.obstacle = &obstacle;
    // Differs from every non-negative carve version, so the next Update fetches the shape and the
    // real bounds.
    record.version = -1;
    handle = slot;
}

void NavMeshCarving::RemoveObstacle(int32_t& handle)
{
    // Repeating a removal with the same handle does nothing, since it is -1 by then. Freeing a
    // slot twice would later give it to two obstacles.
    if (GetObstacle(handle) == nullptr)
        return;
    CarveRecord& record = m_Records[size_t(handle)];
    record.obstacle = nullptr;
    m_DirtyBounds.push_back(record.bounds);
    m_FreeRecords.push_back(handle);
    handle = -1;
}

const NavMeshObstacle* NavMeshCarving::GetObstacle(int32_t handle) const
{
    return handle >= 0 && size_t(handle) < m_Records.size() ? m_Records[size_t(handle)].obstacle : nullptr;
}

void NavMeshCarving::MarkSurface(int32_t surfaceId)
{
    // Inserting at the lower bound keeps the order that the binary_search in Update relies on.
    int32_t* at = std::lower_bound(m_MarkedSurfaces.begin(), m_MarkedSurfaces.end(), surfaceId);
    if (at == m_MarkedSurfaces.end() || *at != surfaceId)
        m_MarkedSurfaces.insert(at, surfaceId);
}

void NavMeshCarving::Update()
{
    // A batch collected earlier is applied first: its results would otherwise be overwritten.
    if (!m_Jobs.empty())
        Complete();
    // Marked surfaces are kept on this return and wait for an update that has a record or a dirty
    // box.
    if (m_Records.empty() && m_DirtyBounds.empty())
        return;
    dynamic_array<MinMaxAABB> changed(kMemTempAlloc);
    for (CarveRecord& record : m_Records)
    {
        if (record.obstacle == nullptr || record.version == int32_t(record.obstacle->GetCarveVersion()))
            continue;
        record.version = int32_t(record.obstacle->GetCarveVersion());
        // The old box must be saved before it is overwritten. An obstacle that moves from x = 0 to
        // x = 10 selects the tiles it left through m_DirtyBounds and the tiles it reached through
        // changed.
        m_DirtyBounds.push_back(record.bounds);
        record.obstacle->GetCarveShape(record.shape);
        record.bounds = MinMaxAABB(record.shape.boundsMin, record.shape.boundsMax);
        changed.push_back(record.bounds);
    }
    if (changed.empty() && m_DirtyBounds.empty() && m_MarkedSurfaces.empty())
        return;

    dynamic_array<NavMeshManager::TileBoundsEntry> tiles(kMemTempAlloc);
    m_Manager.CollectTileBounds(tiles);
    const NavMesh* mesh = m_Manager.GetNavMesh();
    int32_t surface = 0;
    bool marked = false;
    Matrix4x4f placement;
    placement.SetIdentity();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity();
    auto anyOverlap = [](const dynamic_array<MinMaxAABB>& boxes, const MinMaxAABB& box) {
        for (const MinMaxAABB& b : boxes)
            if (BoxesOverlap(b, box))
                return true;
        return false;
    };
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const NavMeshManager::TileBoundsEntry& entry = tiles[t];
        const NavMeshBuildSettings* settings = m_Manager.GetSurfaceBuildSettings(entry.surfaceId);
        if (settings == nullptr)
            continue;
        const float side = 1.415f * settings->agentRadius;
        // The box grows sideways by 1.415 radii and upwards by the agent height, so obstacles
        // beside or just above the tile count too. Radius 0.5 and height 2 add 0.7075 on each side
        // and 2 on top; the bottom stays.
        const MinMaxAABB grown(entry.boundsMin - Vector3f(side, 0.0f, side),
                               entry.boundsMax + Vector3f(side, settings->agentHeight, side));
        // Placement and mark are looked up again when the surface id differs from the previous
        // entry's. The t == 0 test forces the first lookup, because a first entry with id 0 would
        // equal the initial value.
        if (t == 0 || entry.surfaceId != surface)
        {
            surface = entry.surfaceId;
            position = Vector3f(0, 0, 0);
            rotation = Quaternionf::identity();
            if (mesh != nullptr)
                mesh->GetSurfaceTransform(surface, position, rotation);
            placement.SetTR(position, rotation);
            marked = std::binary_search(m_MarkedSurfaces.begin(), m_MarkedSurfaces.end(), surface);
        }
        // Record bounds are in world space, so the tile's box is brought there with the surface's
        // placement before the two are compared.
        const MinMaxAABB world = TransformAABBSlow(grown, placement);
        bool used = marked;
        if (!marked)
        {
            used = anyOverlap(m_DirtyBounds, world);
            if (!used && anyOverlap(changed, world))
                for (const CarveRecord& record : m_Records)
                    if (record.obstacle != nullptr && BoxesOverlap(record.bounds, world))
                    {
                        used = true;
                        break;
                    }
        }
        if (!used)
            continue;
        CarveTileJob job;
        job.surfaceId = entry.surfaceId;
        job.tileIndex = entry.tileIndex;
        job.surfacePosition = position;
        job.surfaceRotation = rotation;
        // An unmarked tile picked by an old box can end up with no shapes. Its job is still
        // queued, and its result still decides what the live mesh holds there.
        for (const CarveRecord& record : m_Records)
            if (record.obstacle != nullptr && BoxesOverlap(record.bounds, world))
                job.shapes.push_back(record.shape);
        if (marked && job.shapes.empty())
            continue;
        m_Jobs.push_back(std::move(job));
    }
    m_Results.resize_initialized(m_Jobs.size(), CarveTileResult{nullptr, 0, 0});
    m_MarkedSurfaces.clear();
    m_DirtyBounds.clear();
}

namespace
{
// A total order on floats for sorting: NaN after every number and equal to itself.
int CompareKeys(float a, float b)
{
    // NaN under a plain < would break the strict weak ordering std::sort requires. Here NaN
    // against 3 gives 1, and NaN against NaN gives 0, which lets the next key decide.
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB)
        return int(nanA) - int(nanB);
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

void NavMeshCarving::SortShapes(dynamic_array<ObstacleCarveShape>& shapes)
{
    std::sort(shapes.begin(), shapes.end(), [](const ObstacleCarveShape& a, const ObstacleCarveShape& b) {
        // The squared length is negated so that an ascending sort puts larger shapes first:
        // extents (2, 1, 1) give -6 and precede (1, 1, 1) with -3.
        const float keysA[4] = {a.center.x, a.center.z, a.center.y, -SqrMagnitude(a.extents)};
        const float keysB[4] = {b.center.x, b.center.z, b.center.y, -SqrMagnitude(b.extents)};
        for (int k = 0; k < 4; ++k)
            if (const int order = CompareKeys(keysA[k], keysB[k]); order != 0)
                return order < 0;
        return false;
    });
}

void NavMeshCarving::CarveJob(void* userData, unsigned index)
{
    NavMeshCarving& carving = *static_cast<NavMeshCarving*>(userData);
    CarveTileJob& job = carving.m_Jobs[index];
    CarveTileResult& result = carving.m_Results[index];
    // Set before the early return, so a tile without baked data or settings reaches Complete with
    // a defined code and no blob.
    result = CarveTileResult{nullptr, 0, kCarveTileBadData};
    const NavMeshTileData* baked = carving.m_Manager.GetBakedTileData(job.surfaceId, job.tileIndex);
    const NavMeshBuildSettings* settings = carving.m_Manager.GetSurfaceBuildSettings(job.surfaceId);
    if (baked == nullptr || settings == nullptr)
        return;
    SortShapes(job.shapes);
    const NavMeshTileBlob& blob = baked->m_MeshData;
    // The baked blob is read in place, so it must stay unchanged until the job ends. The last
    // argument is a 64th of the cell size, about 0.0026 for a cell of 1/6.
    result.code = CarveNavMeshTile(&result.data, &result.size, blob.data(), int32_t(blob.size()), job.shapes.data(),
                                   int32_t(job.shapes.size()), job.surfacePosition, job.surfaceRotation,
                                   settings->agentHeight, settings->agentRadius, settings->cellSize * 0.015625f);
}

void NavMeshCarving::Schedule()
{
    if (m_Jobs.empty() || !m_Fence.IsEmpty())
        return;
    // Without a job queue the batch runs on the calling thread. The fence stays empty, so Complete
    // goes straight to applying.
    if (!JobQueueExists())
    {
        for (unsigned i = 0; i < unsigned(m_Jobs.size()); ++i)
            CarveJob(this, i);
        return;
    }
    ScheduleJobForEach(m_Fence, &CarveJob, this, unsigned(m_Jobs.size()));
}

void NavMeshCarving::Complete()
{
    if (!m_Fence.IsEmpty())
    {
        CompleteFence(m_Fence);
        m_Fence.Clear();
    }
    for (size_t i = 0; i < m_Jobs.size() && i < m_Results.size(); ++i)
    {
        const CarveTileJob& job = m_Jobs[i];
        CarveTileResult& result = m_Results[i];
        if (result.code == kCarveTileUnchanged)
            m_Manager.RestoreBakedTile(job.surfaceId, job.tileIndex);
        else
        {
            // Every code but kCarveTileUnchanged takes the live tile out first. Only a carved
            // result with data puts a new one in, so other codes leave the tile's place empty.
            m_Manager.RemoveLiveTile(job.surfaceId, job.tileIndex);
            if (result.code == kCarveTileCarved && result.data != nullptr && result.size > 0)
                m_Manager.AddCarvedTile(job.surfaceId, job.tileIndex, result.data, result.size);
            else if (result.data != nullptr)
                ZORVA_FREE(kMemAI, result.data);
        }
        // The blob has been handed over or freed by now; clearing the pointer keeps FreeResults
        // from freeing it again.
        result.data = nullptr;
    }
    m_Jobs.clear();
    FreeResults();
}
