/*
 * Keeps one navigation mesh, its query, the crowd and the carving in step with the loaded data and
 * the registered agents, obstacles and links. Data becomes a surface whose tile slots match the
 * data's tile indices; carving and rebuilds swap tiles in those slots. Each frame Update finishes
 * pending carving, refreshes links, steps the crowd, writes agent transforms and applies finished
 * rebuilds, and UpdatePostScript then refreshes obstacles and starts the next carving. Carve jobs
 * read the surface list, so code that changes it completes them first.
 */
#include "Modules/AI/NavMeshManager/NavMeshManager.h"

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/Crowd/AvoidanceSampler.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMeshManager/NavMeshBuildManager.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Modules/AI/Public/NavMeshProjectSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/SharedIndexRange.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Prefetch.h"
#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{
constexpr int kQueryNodes = 4096;

// The flags word gets the single bit of the area, which is what QueryFilter::PassFilter tests:
// area 3 gives 8, so a filter without bit 3 refuses the connection. Masking with 31 keeps the
// shift within the word.
OffMeshConnectionParams ConnectionParams(const Vector3f& start, const Vector3f& end, uint8_t linkDirection,
                                         uint8_t area, uint16_t linkType, int32_t userId, int32_t agentTypeID)
{
    OffMeshConnectionParams params = {};
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.linkDirection = linkDirection;
    params.flags = 1u << (area & 31);
    params.area = area;
    params.linkType = linkType;
    params.userId = userId;
    params.agentTypeID = agentTypeID;
    return params;
}

// m_Surfaces is kept sorted by id; the binary searches and the insertion in LoadSurface all use
// this order.
bool BySurfaceId(const NavMeshManager::SurfaceEntry& entry, int32_t id)
{
    return entry.surfaceId < id;
}

// Terrain heights come from the terrain module when it is there.
bool SampleTerrainHeight(Object* terrainData, const Vector3f& position, const Vector3f& point, float& height)
{
    const ITerrainManager* terrains = GetITerrainManager();
    return terrains != nullptr && terrains->SampleTerrainHeight(terrainData, position, point, height);
}

// Null at any step, be it no transform, no game object or no agent component, gives null.
NavMeshAgent* AgentOf(const Transform* transform)
{
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr ? go->QueryComponent<NavMeshAgent>() : nullptr;
}

// How many agents ahead the write-back's gathering asks for an agent's transform; its game object is asked for
// twice as far ahead and the agent itself three times.
constexpr int kGatherAhead = 4;

// The block of an agent's transform, or none.
TransformAccess WriteBackAccessOf(const NavMeshAgent& agent)
{
    // The null access has no hierarchy, which is how GatherWriteBack recognises the agents it must
    // leave out.
    GameObject* go = agent.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->GetTransformPtr() : nullptr;
    return transform != nullptr && transform->HasHierarchy() ? transform->GetTransformAccess()
                                                             : TransformAccess::Null();
}

// The write-back's order: by block, then by index in it.
bool WriteBackBefore(const TransformAccess& x, const TransformAccess& y)
{
    // Blocks are separate allocations, and the built-in < gives no dependable order for unrelated
    // pointers; std::less does.
    return x.hierarchy != y.hierarchy ? std::less<const TransformHierarchy*>()(x.hierarchy, y.hierarchy)
                                      : x.index < y.index;
}

// Without a time manager the step is 0, and UpdateCrowd then does nothing.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// One write-back job's range of the sorted agents, in runs of one hierarchy each. The thread that runs the job
// takes runs from the front and the thread that waits for it takes them from the back: neither waits for more
// than the one run the other is writing, and no hierarchy is written by two threads.
struct alignas(64) AgentWriteBackBatch
{
    // The batches share these arrays. Run numbers count over the whole write-back, not from the
    // start of a batch.
    NavMeshAgent* const* agents;
    const TransformAccess* accesses;
    int32_t* results;
    // Run r holds the agents from runStarts[r] up to runStarts[r + 1].
    const int32_t* runStarts;
    float deltaTime;
    // These two stay fixed while runs shrinks, so comparing firstRun with the front shows whether
    // a thread has begun the batch.
    uint32_t firstRun;
    uint32_t endRun;
    // The runs no thread has taken.
    SharedIndexRange runs;
};

// A run's writes mark the agents' change bits and the block's combined mask, lines the main thread cleared since
// this thread last wrote them: asked for as the run starts, they arrive while its first agent is worked out,
// where the first mark would otherwise stall for their transfer.
void PrefetchRunChangeBits(const AgentWriteBackBatch& batch, int32_t first, int32_t end)
{
    const TransformHierarchy& h = *batch.accesses[first].hierarchy;
    PrefetchLineForWrite(&h.combinedSystemChanged);
    uintptr_t line = 0;
    for (int32_t i = first; i < end; ++i)
    {
        const uint64_t* bits = h.systemChanged + batch.accesses[i].index;
        if (uintptr_t(bits) / 64 != line)
        {
            line = uintptr_t(bits) / 64;
            PrefetchLineForWrite(bits);
        }
    }
}

// The main thread writes a block's header lines each frame as it queues and visits the block, and a run starts
// with reads there (the addresses of the block's arrays) that all of its work waits for. Asked for as the run
// before it starts, they arrive a run ahead.
void PrefetchRunHeader(const AgentWriteBackBatch& batch, int32_t run)
{
    const TransformHierarchy& h = *batch.accesses[batch.runStarts[run]].hierarchy;
    PrefetchLineForWrite(&h.combinedSystemChanged);
    __builtin_prefetch(&h.changeDispatchIndex);
}

// next is the run this thread takes after this one if no other thread takes it first.
void WriteBackRun(const AgentWriteBackBatch& batch, int32_t run, int32_t next)
{
    // Syncs the agents of one run in index order and records whether any transform changed. The
    // thread holding the run is the one writer of its hierarchy and of results[run].
    const int32_t first = batch.runStarts[run], end = batch.runStarts[run + 1];
    // At the last run of a batch, from either end, next falls outside it and there is nothing to
    // fetch.
    if (next >= int32_t(batch.firstRun) && next < int32_t(batch.endRun))
        PrefetchRunHeader(batch, next);
    PrefetchRunChangeBits(batch, first, end);
    int32_t changed = 0;
    for (int32_t i = first; i < end; ++i)
        changed |= batch.agents[i]->SyncTransformFromSimulation(*batch.accesses[i].hierarchy, batch.accesses[i].index,
                                                                batch.deltaTime)
                       ? 1
                       : 0;
    // Writing only on a difference avoids taking the cache line from other threads whose results
    // share it.
    if (batch.results[run] != changed)
        batch.results[run] = changed;
}

// Take hands each run to one thread and gives a negative value once none is left. The job
// therefore does nothing if the waiting thread has already emptied the batch.
void WriteBackJob(void* userData)
{
    AgentWriteBackBatch& batch = *static_cast<AgentWriteBackBatch*>(userData);
    for (int64_t run = batch.runs.Take(false); run >= 0; run = batch.runs.Take(false))
        WriteBackRun(batch, int32_t(run), int32_t(run) + 1);
}

// The write-back's batches per thread: enough for the threads to even out how long their batches take.
constexpr int kBatchesPerThread = 2;

// Batch b's home key: it runs where batch b ran last frame, on a thread whose caches still hold its blocks.
const char gWriteBackHomes[NavMeshManager::kMaxAgentBatches] = {};
} // namespace

// The build manager exists from the start, since Update and UnloadData use it without a check; the
// mesh, crowd and carving are created on demand.
NavMeshManager::NavMeshManager() : m_BuildManager(std::make_unique<NavMeshBuildManager>()) {}

NavMeshManager::~NavMeshManager()
{
    // Comes first because it takes the agents out of the crowd and finishes the carve jobs, which
    // needs both systems alive.
    CleanupNavMesh();
    m_BuildManager.reset();
    m_Crowd.reset();
    m_Carving.reset();
    // The components may outlive the manager. An index of -1 makes a later unregister call return
    // at once.
    for (NavMeshAgent* agent : m_Agents)
        agent->SetRegistryIndex(-1);
    for (const ObstacleEntry& entry : m_Obstacles)
        entry.obstacle->SetRegistryIndex(-1);
    for (OffMeshLink* link : m_OffMeshLinks)
        link->SetRegistryIndex(-1);
}

// Creates the crowd the first time and binds it to the current mesh each time. The crowd survives
// CleanupNavMesh, so a later mesh reuses it with its avoidance settings.
bool NavMeshManager::InitializeCrowd()
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = std::make_unique<CrowdManager>();
        if (!m_Crowd->Initialize(4))
            return false;
        // Each row holds divisions, rings and depth. Row i fills set i + 1, and the other values
        // are copied from set 0: row 2 makes set 3 with 7, 2 and 3.
        static const uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i)
        {
            AvoidanceParams params = m_Crowd->GetAvoidanceParams(0);
            params.divisions = kSampling[i][0];
            params.rings = kSampling[i][1];
            params.depth = kSampling[i][2];
            m_Crowd->SetAvoidanceParams(i + 1, params);
        }
    }
    // CleanupNavMesh resets both members to their defaults, so they are handed over again with
    // each new mesh.
    m_Crowd->SetTimeHorizon(m_TimeHorizon);
    m_Crowd->SetMaxPathIterationsPerFrame(m_PathIterationsPerFrame);
    return m_Crowd->BindNavMesh(m_NavMesh.get(), m_HeightQuery.get(), kQueryNodes);
}

// Any previous mesh is dropped with its surfaces before the new one is built. The query needs the
// mesh, and the crowd needs the mesh and the height query, hence the order. On failure everything
// built here is released again and m_NavMesh is null.
bool NavMeshManager::InitializeNavMesh()
{
    CleanupNavMesh();
    const char* reason = nullptr;
    m_NavMesh = std::make_unique<NavMesh>();
    m_Query = std::make_unique<NavMeshQuery>(nullptr);
    if (NavStatusFailed(m_Query->Init(m_NavMesh.get(), kQueryNodes)))
        reason = "Query allocation";
    else
    {
        m_HeightQuery = std::make_unique<HeightMeshQuery>(&SampleTerrainHeight);
        if (!InitializeCrowd())
            reason = "Crowd initialization";
    }
    if (reason == nullptr)
    {
        // The carving object is kept across meshes and made once.
        if (m_Carving == nullptr)
            m_Carving = std::make_unique<NavMeshCarving>(*this);
        return true;
    }
    ErrorStringMsg("Creating NavMesh failed: '%s'", reason);
    CleanupNavMesh();
    return false;
}

// Takes the mesh down from its users inward: carve jobs end, agents leave the crowd, links let go
// of their connections and the crowd is unbound, and only then are the query and the mesh freed.
// The registries stay as they are, so the components can join a later mesh.
void NavMeshManager::CleanupNavMesh()
{
    CompleteCarving();
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowdSystem();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->OnNavMeshCleanup();
    if (m_Crowd != nullptr && m_NavMesh != nullptr)
        m_Crowd->BindNavMesh(nullptr, nullptr, kQueryNodes);
    m_Query.reset();
    m_NavMesh.reset();
    m_HeightQuery.reset();
    m_Surfaces.clear();
    m_TimeHorizon = 2.0f;
    m_PathIterationsPerFrame = 100;
}

// The mesh is kept while a surface, a registered link component or any off-mesh connection still
// needs it. Registered agents and obstacles do not keep it.
void NavMeshManager::PurgeIfEmpty()
{
    if (!m_Surfaces.empty() || !m_OffMeshLinks.empty())
        return;
    if (m_NavMesh != nullptr && m_NavMesh->GetFirstOffMeshConnection() != nullptr)
        return;
    CleanupNavMesh();
}

// Owners of the same data share one surface: the second owner gets an entry with the first one's
// surface id and nothing is loaded again. RemoveOwner relies on these entries to know when the
// last owner has gone.
void NavMeshManager::AddOwnedData(int32_t owner, NavMeshData* data)
{
    if (data == nullptr)
        return;
    for (const OwnerEntry& entry : m_Owners)
        if (entry.data == data)
        {
            // An entry with id 0 records a load that failed, so the load is tried again.
            if (entry.surfaceId != 0)
            {
                m_Owners.push_back(OwnerEntry{data, owner, entry.surfaceId});
                return;
            }
            break;
        }
    const int32_t surfaceId = AddData(data, data->GetPosition(), data->GetRotation());
    m_Owners.push_back(OwnerEntry{data, owner, surfaceId});
}

// Returns the new surface's id, or 0 when the mesh could not be created or a tile was refused. The
// data must stay alive while the surface is loaded, since its tiles are read in place.
int32_t NavMeshManager::AddData(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation)
{
    bool created = false;
    if (m_NavMesh == nullptr)
    {
        if (!InitializeNavMesh())
            return 0;
        created = true;
    }
    // Carve jobs in flight read the surface list that placing changes.
    CompleteCarving();
    const int32_t surfaceId = LoadSurface(data, position, rotation);
    if (surfaceId != 0)
    {
        // Carving is finished before anyone is notified, so agents and links join a surface that
        // already has its holes.
        Recarve(surfaceId);
        NotifyNavMeshAdded();
        return surfaceId;
    }
    // A mesh created just for this data goes again if the data could not be placed.
    if (created)
        PurgeIfEmpty();
    return 0;
}

// Takes heights, connections and tiles out of the mesh but leaves the references in the entry, so
// the caller must drop the entry afterwards, as UnloadSurface does.
void NavMeshManager::RemoveSurfaceContents(SurfaceEntry& entry)
{
    m_HeightQuery->RemoveSurface(entry.surfaceId);
    for (size_t i = entry.linkRefs.size(); i-- > 0;)
        m_NavMesh->RemoveOffMeshConnection(entry.linkRefs[i]);
    for (const NavMeshPolyRef ref : entry.tileRefs)
        if (ref != 0)
            m_NavMesh->RemoveTile(ref, entry.surfaceId);
}

// Places all tiles, then the heights, then the baked links, and lists the surface last. A refused
// tile undoes the tiles before it and returns 0, at a point where heights and links have not been
// added yet.
int32_t NavMeshManager::LoadSurface(NavMeshData* data, const Vector3f& position, const Quaternionf& rotation)
{
    const NavMeshBuildSettings& settings = data->GetNavMeshBuildSettings();
    // The surface loaded last supplies the extents GetLinkQueryExtents falls back on.
    m_LinkExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);
    const dynamic_array<NavMeshTileData>& tiles = data->GetNavMeshTiles();
    const int32_t surfaceId = m_NavMesh->CreateSurface(int32_t(tiles.size()), settings, position, rotation);
    SurfaceEntry entry;
    entry.surfaceId = surfaceId;
    entry.data = data;
    entry.tileRefs.reserve(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const NavMeshTileBlob& blob = tiles[i].m_MeshData;
        if (blob.empty())
        {
            // An empty tile still takes a slot, so tileRefs[i] always belongs to tile i of the
            // data. With tile 1 of three empty, the slots are ref, 0, ref.
            entry.tileRefs.push_back(0);
            continue;
        }
        NavMeshPolyRef ref = 0;
        // Flags of 0 leave the blob with the data; AddCarvedTile passes 1 to hand its blob over.
        const NavStatus status = m_NavMesh->AddTile(blob.data(), int32_t(blob.size()), 0, surfaceId, &ref);
        if (NavStatusFailed(status))
        {
            if ((status & (kNavStatusBadMagic | kNavStatusBadVersion)) != 0)
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if ((status & kNavStatusNoMemory) != 0)
                ErrorString("Loading NavMesh failed - out of memory.");
            else
                ErrorStringMsg("Loading NavMesh tile #%d failed. Error code: %x", int(i), unsigned(status));
            // The tiles placed so far point into the data's blobs: they go with the surface.
            for (const NavMeshPolyRef placed : entry.tileRefs)
                if (placed != 0)
                    m_NavMesh->RemoveTile(placed, surfaceId);
            m_NavMesh->RemoveSurface(surfaceId);
            return 0;
        }
        entry.tileRefs.push_back(ref);
    }
    m_HeightQuery->AddSurface(surfaceId, data->GetHeightMeshes(), data->GetHeightmaps(), settings.cellSize,
                              settings.agentClimb);
    const dynamic_array<AutoOffMeshLinkData>& links = data->GetOffMeshLinks();
    for (size_t k = 0; k < links.size(); ++k)
    {
        const AutoOffMeshLinkData& link = links[k];
        const OffMeshConnectionParams params = ConnectionParams(
            link.m_Start, link.m_End, link.m_LinkDirection, link.m_Area, link.m_LinkType, 0, data->GetAgentTypeID());
        const NavMeshPolyRef ref = m_NavMesh->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        // The first refused link ends the loop, so k is the number of links loaded. The surface is
        // kept with those.
        if (ref == 0)
        {
            WarningStringMsg("Only %d autogenerated OffMeshLinks have been loaded out of a total of %d.", int(k),
                             int(links.size()));
            break;
        }
        entry.linkRefs.push_back(ref);
    }
    // Inserting at the lower bound keeps the list sorted for FindSurface.
    const auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId, BySurfaceId);
    m_Surfaces.insert(at, std::move(entry));
    return surfaceId;
}

// Removes one entry of this owner and unloads its surface unless another entry still names the
// same id.
void NavMeshManager::RemoveOwner(int32_t owner)
{
    int32_t surfaceId = 0;
    for (size_t i = 0; i < m_Owners.size(); ++i)
        if (m_Owners[i].owner == owner)
        {
            surfaceId = m_Owners[i].surfaceId;
            m_Owners[i] = m_Owners.back();
            m_Owners.pop_back();
            break;
        }
    for (const OwnerEntry& entry : m_Owners)
        if (entry.surfaceId == surfaceId)
            return;
    UnloadSurface(surfaceId);
}

void NavMeshManager::UnloadSurface(int32_t surfaceId)
{
    CompleteCarving();
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    // Without a mesh the surface list is empty, so this return also protects the uses of m_NavMesh
    // below.
    if (entry == nullptr)
        return;
    RemoveSurfaceContents(*entry);
    // The entry's address is turned back into its position in the list. The pointer must not be
    // used after the erase.
    m_Surfaces.erase(m_Surfaces.begin() + (entry - m_Surfaces.data()));
    m_NavMesh->RemoveSurface(surfaceId);
}

// Used when the data itself goes: its surfaces, its owner entries and its pending rebuilds must
// all stop referring to it.
void NavMeshManager::UnloadData(const NavMeshData* data)
{
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    // The ids are copied out first because UnloadSurface erases from the list they come from.
    GetSurfacesOfData(data, surfaces);
    for (const int32_t id : surfaces)
        UnloadSurface(id);
    for (size_t i = 0; i < m_Owners.size();)
        if (m_Owners[i].data == data)
        {
            // The last entry moves into the gap and i stays put, so the moved entry is checked as
            // well.
            m_Owners[i] = m_Owners.back();
            m_Owners.pop_back();
        }
        else
            ++i;
    m_BuildManager->CancelOperationsForData(data);
}

void NavMeshManager::MoveOwners(int32_t source, int32_t destination)
{
    // The surfaces stay loaded; just the name under which RemoveOwner finds them changes.
    for (OwnerEntry& entry : m_Owners)
        if (entry.owner == source)
            entry.owner = destination;
}

void NavMeshManager::GetSurfacesOfData(const NavMeshData* data, dynamic_array<int32_t>& out) const
{
    // Ids are appended to whatever out already holds. One data asset can feed several surfaces,
    // since AddData makes a new one on each call.
    for (const SurfaceEntry& entry : m_Surfaces)
        if (entry.data == data)
            out.push_back(entry.surfaceId);
}

// A binary search over the sorted list. The pointer holds until a surface is loaded or unloaded.
const NavMeshManager::SurfaceEntry* NavMeshManager::FindSurface(int32_t surfaceId) const
{
    const auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surfaceId, BySurfaceId);
    return at != m_Surfaces.end() && at->surfaceId == surfaceId ? &*at : nullptr;
}

NavMeshManager::SurfaceEntry* NavMeshManager::FindSurfaceMutable(int32_t surfaceId)
{
    return const_cast<SurfaceEntry*>(FindSurface(surfaceId));
}

NavMeshPolyRef NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int32_t userId,
                                                    uint8_t linkDirection, uint8_t area, int32_t agentTypeID)
{
    if (m_NavMesh == nullptr)
        return 0;
    // The agent type's radius and climb set how far from each end the connection may look for a
    // polygon.
    const Vector3f extents = GetLinkQueryExtents(agentTypeID);
    return m_NavMesh->AddOffMeshConnection(ConnectionParams(start, end, linkDirection, area, 0, userId, agentTypeID),
                                           extents.x, extents.y);
}

void NavMeshManager::RemoveOffMeshConnection(NavMeshPolyRef ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->RemoveOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->SetOffMeshConnectionCostModifier(ref, cost);
}

// An inactive connection has a flags word of 0, which no filter mask can match. Activating it
// restores the bit of its stored area, for example 4 for area 2. If the state already matches,
// nothing is written.
void NavMeshManager::SetOffMeshConnectionActive(NavMeshPolyRef ref, bool active)
{
    if (m_NavMesh == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_NavMesh->GetPolyFlagsAndArea(ref, &flags, &area);
    if ((flags != 0) == active)
        return;
    m_NavMesh->SetOffMeshConnectionFlags(ref, active ? 1u << (area & 31) : 0u);
}

bool NavMeshManager::GetOffMeshConnectionEnds(NavMeshPolyRef ref, Vector3f& start, Vector3f& end) const
{
    // When this returns false, start and end are left untouched.
    if (m_NavMesh == nullptr)
        return false;
    const OffMeshConnection* connection = m_NavMesh->GetOffMeshConnection(ref);
    if (connection == nullptr)
        return false;
    start = connection->ends[0].point;
    end = connection->ends[1].point;
    return true;
}

// The project's settings for the agent type come first. Otherwise the last loaded surface's
// extents serve, with an error logged unless the type is -1, which stands for every type.
Vector3f NavMeshManager::GetLinkQueryExtents(int32_t agentTypeID) const
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    if (const NavMeshBuildSettings* settings =
            project != nullptr ? project->GetSettingsByAgentTypeID(agentTypeID) : nullptr)
        return Vector3f(settings->agentRadius, settings->agentClimb, settings->agentRadius);
    if (agentTypeID != -1)
        ErrorStringMsg("NavMeshBuildSettings for agent type ID: %d wasn't found", int(agentTypeID));
    return m_LinkExtents;
}

// Reads the baked blobs rather than the live tiles, so tiles replaced by carving are still
// reported with their baked bounds. Entries are appended, and the stored tile index counts the
// skipped tiles too.
void NavMeshManager::CollectTileBounds(dynamic_array<TileBoundsEntry>& out) const
{
    size_t total = out.size();
    for (const SurfaceEntry& surface : m_Surfaces)
        total += surface.data->GetNavMeshTiles().size();
    out.reserve(total);
    for (const SurfaceEntry& surface : m_Surfaces)
    {
        const dynamic_array<NavMeshTileData>& tiles = surface.data->GetNavMeshTiles();
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const NavMeshTileBlob& blob = tiles[i].m_MeshData;
            // Also leaves out tiles with an empty blob.
            if (blob.size() < sizeof(NavMeshTileHeader))
                continue;
            NavMeshTileHeader header;
            // The header is copied because the blob is plain bytes and need not be aligned for it.
            std::memcpy(&header, blob.data(), sizeof(header));
            out.push_back(TileBoundsEntry{Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]),
                                          Vector3f(header.bmax[0], header.bmax[1], header.bmax[2]), surface.surfaceId,
                                          int32_t(i)});
        }
    }
}

// Returns null for an unknown surface or an index out of range. The pointer goes stale when the
// data's tiles are updated.
const NavMeshTileData* NavMeshManager::GetBakedTileData(int32_t surfaceId, int32_t tileIndex) const
{
    const SurfaceEntry* entry = FindSurface(surfaceId);
    if (entry == nullptr || tileIndex < 0 || size_t(tileIndex) >= entry->data->GetNavMeshTiles().size())
        return nullptr;
    return &entry->data->GetNavMeshTiles()[size_t(tileIndex)];
}

const NavMeshBuildSettings* NavMeshManager::GetSurfaceBuildSettings(int32_t surfaceId) const
{
    const SurfaceEntry* entry = FindSurface(surfaceId);
    return entry != nullptr ? &entry->data->GetNavMeshBuildSettings() : nullptr;
}

void NavMeshManager::RemoveLiveTile(int32_t surfaceId, int32_t tileIndex)
{
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    if (entry == nullptr || tileIndex < 0 || size_t(tileIndex) >= entry->tileRefs.size())
        return;
    NavMeshPolyRef& ref = entry->tileRefs[size_t(tileIndex)];
    if (ref != 0)
        m_NavMesh->RemoveTile(ref, surfaceId);
    // The slot is emptied, not erased, so the indices after it keep matching the data.
    ref = 0;
}

// Puts the data's own tile back in place of a carved one. An empty baked tile, or one the mesh
// refuses, leaves the slot at 0.
void NavMeshManager::RestoreBakedTile(int32_t surfaceId, int32_t tileIndex)
{
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    if (entry == nullptr || tileIndex < 0 || size_t(tileIndex) >= entry->tileRefs.size() ||
        size_t(tileIndex) >= entry->data->GetNavMeshTiles().size())
        return;
    const NavMeshTileBlob& baked = entry->data->GetNavMeshTiles()[size_t(tileIndex)].m_MeshData;
    NavMeshPolyRef& ref = entry->tileRefs[size_t(tileIndex)];
    const NavMeshTile* live = ref != 0 ? m_NavMesh->GetTileByRef(ref) : nullptr;
    // A live tile that already reads the baked blob is the baked tile, so it stays and its
    // references remain valid.
    if (live != nullptr && !baked.empty() && live->data == baked.data())
        return;
    if (ref != 0)
        m_NavMesh->RemoveTile(ref, surfaceId);
    ref = 0;
    if (baked.empty())
        return;
    NavMeshPolyRef added = 0;
    if (NavStatusSucceeded(m_NavMesh->AddTile(baked.data(), int32_t(baked.size()), 0, surfaceId, &added)))
    {
        entry->tileRefs[size_t(tileIndex)] = added;
        NotifyNavMeshAdded();
    }
}

// Takes over the blob: the mesh owns it after a successful add, and otherwise it is freed here, so
// it must come from the kMemAI label and the caller must not free it. A tile the slot still names
// is not removed here.
void NavMeshManager::AddCarvedTile(int32_t surfaceId, int32_t tileIndex, uint8_t* blob, int32_t blobSize)
{
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    NavMeshPolyRef added = 0;
    const bool placed = entry != nullptr && tileIndex >= 0 && size_t(tileIndex) < entry->tileRefs.size() &&
                        NavStatusSucceeded(m_NavMesh->AddTile(blob, blobSize, 1, surfaceId, &added));
    if (!placed)
    {
        ZORVA_FREE(kMemAI, blob);
        if (entry != nullptr && tileIndex >= 0 && size_t(tileIndex) < entry->tileRefs.size())
            entry->tileRefs[size_t(tileIndex)] = 0;
        return;
    }
    entry->tileRefs[size_t(tileIndex)] = added;
    NotifyNavMeshAdded();
}

// Carves one surface on the spot: jobs in flight end, the obstacles are brought up to date with no
// time passing, and the new jobs are started and waited for. On return the surface has its holes.
void NavMeshManager::Recarve(int32_t surfaceId)
{
    if (m_Carving == nullptr)
        return;
    m_Carving->Complete();
    UpdateObstacles(0.0f);
    m_Carving->MarkSurface(surfaceId);
    m_Carving->Update();
    m_Carving->Schedule();
    m_Carving->Complete();
}

void NavMeshManager::CompleteCarving()
{
    if (m_Carving != nullptr)
        m_Carving->Complete();
}

void NavMeshManager::ScheduleCarving()
{
    if (m_Carving == nullptr)
        return;
    m_Carving->Update();
    m_Carving->Schedule();
    // In a playing world the jobs run on until the next CompleteCarving; otherwise they finish
    // right here.
    if (!IsWorldPlaying())
        m_Carving->Complete();
}

void NavMeshManager::NotifyNavMeshAdded()
{
    // An agent may leave the registry while joining (a script reacting); walk by index.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshAdded();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshAdded();
}

// Registries ---------------------------------------------------------------------------------------------------

namespace
{
const char kAgentAndObstacle[] =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";
}

// Stores the agent's slot in index. The change counter makes the next transform write-back gather
// its agents anew.
void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int32_t& index)
{
    index = int32_t(m_Agents.size());
    m_Agents.push_back(&agent);
    ++m_AgentChanges;
    GameObject* go = agent.GetGameObjectPtr();
    // The two components on one object bring a warning, but the agent is registered all the same.
    const NavMeshObstacle* obstacle = go != nullptr ? go->QueryComponent<NavMeshObstacle>() : nullptr;
    if (obstacle != nullptr && obstacle->GetRegistryIndex() != -1)
        WarningStringObject(kAgentAndObstacle, go->GetInstanceID());
}

// Fills the gap with the last agent to keep the array dense. With five agents, removing slot 1
// moves agent 4 there and tells it its new index. An index of -1 or past the end is ignored, so a
// second call does no harm.
void NavMeshManager::UnregisterAgent(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Agents.size())
        return;
    if (size_t(index) + 1 != m_Agents.size())
    {
        m_Agents[size_t(index)] = m_Agents.back();
        m_Agents[size_t(index)]->SetRegistryIndex(index);
    }
    m_Agents.pop_back();
    index = -1;
    ++m_AgentChanges;
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int32_t& index)
{
    // Obstacles and links may register before any data is loaded, and they bring the mesh into
    // being.
    if (m_NavMesh == nullptr)
        InitializeNavMesh();
    index = int32_t(m_Obstacles.size());
    // A carve handle of -1 and a crowd obstacle of 0 mean none yet; UpdateObstacles creates
    // whichever the obstacle needs.
    m_Obstacles.push_back(ObstacleEntry{&obstacle, -1, 0});
    GameObject* go = obstacle.GetGameObjectPtr();
    const NavMeshAgent* agent = go != nullptr ? go->QueryComponent<NavMeshAgent>() : nullptr;
    if (agent != nullptr && agent->GetRegistryIndex() != -1)
        WarningStringObject(kAgentAndObstacle, go->GetInstanceID());
}

void NavMeshManager::UnregisterObstacle(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_Obstacles.size())
        return;
    ObstacleEntry& entry = m_Obstacles[size_t(index)];
    // Both handles are released before the last entry overwrites this one, after which they could
    // no longer be found.
    if (entry.carveHandle != -1 && m_Carving != nullptr)
        m_Carving->RemoveObstacle(entry.carveHandle);
    entry.carveHandle = -1;
    if (entry.crowdObstacle != 0 && m_Crowd != nullptr)
        m_Crowd->DespawnObstacle(entry.crowdObstacle);
    if (size_t(index) + 1 != m_Obstacles.size())
    {
        // The moved entry takes its carve handle and crowd obstacle along to the new slot.
        entry = m_Obstacles.back();
        entry.obstacle->SetRegistryIndex(index);
    }
    m_Obstacles.pop_back();
    index = -1;
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int32_t& index)
{
    if (m_NavMesh == nullptr)
        InitializeNavMesh();
    index = int32_t(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int32_t& index)
{
    if (index < 0 || size_t(index) >= m_OffMeshLinks.size())
        return;
    // The same gap filling as for agents: the last link takes the free slot and learns its new
    // index.
    if (size_t(index) + 1 != m_OffMeshLinks.size())
    {
        m_OffMeshLinks[size_t(index)] = m_OffMeshLinks.back();
        m_OffMeshLinks[size_t(index)]->SetRegistryIndex(index);
    }
    m_OffMeshLinks.pop_back();
    index = -1;
}

// Frame steps --------------------------------------------------------------------------------------------------

void NavMeshManager::Update()
{
    Update(FrameDeltaTime());
}

// The script callback runs first, so its changes count in this frame. Rebuilt tiles go in after
// the crowd step, which means agents meet them in the next one.
void NavMeshManager::Update(float deltaTime)
{
    Invoke_NavMesh_Internal_CallOnNavMeshPreUpdate();
    if (m_Query != nullptr)
        UpdateLinksAndCrowd(deltaTime);
    m_BuildManager->Update(*this);
    if (m_NavMesh != nullptr)
        m_NavMesh->PurgeFinishedFences();
}

void NavMeshManager::UpdateLinksAndCrowd(float deltaTime)
{
    // The tiles carved since the last post-script update go in before anything reads the mesh this frame.
    CompleteCarving();
    // Agents crossing a link whose component rebuilds its connection go on along the new one.
    struct Crossing
    {
        int32_t agent;
        int32_t userId;
    };
    dynamic_array<Crossing> crossings(kMemTempAlloc);
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const NavMeshPolyRef ref = m_Agents[i]->GetCurrentOffMeshLinkRef();
        int32_t userId = 0;
        // A user id of 0 belongs to baked links, which no component rebuilds, so their agents need
        // no new reference.
        if (ref != 0 && NavStatusSucceeded(m_NavMesh->GetOffMeshConnectionUserId(ref, &userId)) && userId != 0)
            crossings.push_back(Crossing{int32_t(i), userId});
    }
    UpdateOffMeshLinks();
    for (const Crossing& crossing : crossings)
    {
        // The component is looked up again by id after the update rather than held by pointer. The
        // index check covers a registry that has shrunk meanwhile.
        const OffMeshLink* link = object_cast<OffMeshLink>(Object::IDToPointer(crossing.userId));
        if (link != nullptr && link->GetConnection() != 0 && size_t(crossing.agent) < m_Agents.size())
            m_Agents[size_t(crossing.agent)]->SetCurrentOffMeshLinkRef(link->GetConnection());
    }
    UpdateCrowd(deltaTime);
}

// In a playing world links check whether their ends moved; otherwise each link rebuilds its
// connection on every call.
void NavMeshManager::UpdateOffMeshLinks()
{
    const bool playing = IsWorldPlaying();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        if (playing)
            m_OffMeshLinks[i]->UpdateMovedPositions();
        else
            m_OffMeshLinks[i]->RebuildConnection();
}

// Must run before the data replaces its blobs, because the live tiles read them. Indices out of
// range are skipped, as are repeated ones, whose slot is already 0.
void NavMeshManager::RemoveSurfaceTiles(int32_t surfaceId, const dynamic_array<int32_t>& tileIndices)
{
    CompleteCarving();
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    if (entry == nullptr)
        return;
    for (const int32_t i : tileIndices)
        if (i >= 0 && size_t(i) < entry->tileRefs.size() && entry->tileRefs[size_t(i)] != 0)
        {
            m_NavMesh->RemoveTile(entry->tileRefs[size_t(i)], surfaceId);
            entry->tileRefs[size_t(i)] = 0;
        }
}

// Matches the live tiles with the data's new tile list by blob address. If live tiles read blobs A
// and C and the data now holds A and D, A keeps its reference, C's tile is removed, and D is added
// if its index is among the changed tiles.
void NavMeshManager::ReloadSurface(int32_t surfaceId, const NavMeshBuildSettings& settings,
                                   const dynamic_array<int32_t>& changedTiles)
{
    CompleteCarving();
    SurfaceEntry* entry = FindSurfaceMutable(surfaceId);
    if (entry == nullptr)
        return;
    // Live tiles by the blob they read: a data tile whose blob did not move keeps its live tile.
    struct LiveTile
    {
        const uint8_t* blob;
        NavMeshPolyRef ref;
    };
    dynamic_array<LiveTile> live(kMemTempAlloc);
    for (const NavMeshPolyRef ref : entry->tileRefs)
        if (ref != 0)
        {
            const NavMeshTile* tile = m_NavMesh->GetTileByRef(ref);
            live.push_back(LiveTile{tile != nullptr ? tile->data : nullptr, ref});
        }
    // Sorted by address for the binary search below, again with std::less because the blobs are
    // unrelated allocations.
    std::sort(live.begin(), live.end(), [](const LiveTile& a, const LiveTile& b) {
        return std::less<const uint8_t*>()(a.blob, b.blob);
    });
    const dynamic_array<NavMeshTileData>& tiles = entry->data->GetNavMeshTiles();
    entry->tileRefs.resize_initialized(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        entry->tileRefs[i] = 0;
        const uint8_t* blob = tiles[i].m_MeshData.empty() ? nullptr : tiles[i].m_MeshData.data();
        auto at = std::lower_bound(live.begin(), live.end(), blob, [](const LiveTile& t, const uint8_t* b) {
            return std::less<const uint8_t*>()(t.blob, b);
        });
        if (blob != nullptr && at != live.end() && at->blob == blob && at->ref != 0)
        {
            entry->tileRefs[i] = at->ref;
            // Zero marks the live tile as claimed, so the loop below does not remove it and no
            // second slot can take it.
            at->ref = 0;
        }
    }
    // What nobody claimed reads a blob the data no longer has, or one made by carving. It goes
    // before the new tiles are added, so that it does not occupy their place.
    for (const LiveTile& left : live)
        if (left.ref != 0)
            m_NavMesh->RemoveTile(left.ref, surfaceId);
    for (const int32_t i : changedTiles)
    {
        // Tiles that kept their live tile are not added a second time.
        if (i < 0 || size_t(i) >= tiles.size() || entry->tileRefs[size_t(i)] != 0 || tiles[size_t(i)].m_MeshData.empty())
            continue;
        const NavMeshTileBlob& blob = tiles[size_t(i)].m_MeshData;
        NavMeshPolyRef ref = 0;
        if (NavStatusSucceeded(m_NavMesh->AddTile(blob.data(), int32_t(blob.size()), 0, surfaceId, &ref)))
            entry->tileRefs[size_t(i)] = ref;
    }
    m_NavMesh->SetSurfaceSettings(surfaceId, settings);
    // The holes are cut again before agents and links are told about the new tiles.
    Recarve(surfaceId);
    NotifyNavMeshAdded();
}

void NavMeshManager::UpdateCrowd(float deltaTime)
{
    // With no time passing the crowd is left alone, and transform changes stay pending for a later
    // step.
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    // Outside moves go into the crowd before the step, and the simulated positions come out after
    // it; the other way round, a teleport would be overwritten.
    SyncMovedAgentsToCrowd();
    m_Crowd->Update(deltaTime);
    SyncAgentTransformsFromCrowd(deltaTime);
}

// The crowd works with the point on the ground, so the scaled base offset is taken off along the
// up axis: a transform at height 3 with offset 0.5 and scale 2 puts the agent at height 2. Agents
// that do not update their position from the simulation are left alone.
void NavMeshManager::RelocateFromTransform(NavMeshAgent& agent, const TransformHierarchy& h, uint32_t index)
{
    if (!agent.GetUpdatePosition() || !agent.InCrowd() || m_Crowd == nullptr)
        return;
    const Vector3f up = agent.GetSurfaceUpAxis();
    // The transform's scale along its own y axis, mirrored scales included.
    const float s = navagenttransform::LossyScale(h, index).y;
    const Vector3f p = transformhierarchy::WorldPosition(h, index) - up * (agent.GetBaseOffset() * s);
    m_Crowd->RelocateAgent(agent.GetCrowdHandle(), 0, p);
}

void NavMeshManager::SyncMovedAgentsToCrowd()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    const TransformChangeSystemHandle move = NavMeshAgent::GetMoveInterest();
    const TransformChangeSystemHandle scale = NavMeshAgent::GetScaleInterest();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // A negative handle means the interest is not registered, so there is nothing to ask for.
    if (move >= 0)
    {
        dispatch->GetChangedTransforms(move, changed);
        for (const TransformAccess& a : changed)
            if (NavMeshAgent* agent = AgentOf(a.hierarchy->mainThreadOnlyTransformPointers[a.index]))
                RelocateFromTransform(*agent, *a.hierarchy, a.index);
    }
    if (scale >= 0)
    {
        changed.clear_dealloc();
        dispatch->GetChangedTransforms(scale, changed);
        // Crowd parameters depend on the transform's scale, so a scaled agent hands them over
        // again.
        for (const TransformAccess& a : changed)
            if (NavMeshAgent* agent = AgentOf(a.hierarchy->mainThreadOnlyTransformPointers[a.index]);
                agent != nullptr && agent->InCrowd())
                agent->ApplyParametersToCrowd(*a.hierarchy, a.index);
    }
}

void NavMeshManager::SyncAgentToCrowd(NavMeshAgent& agent)
{
    GameObject* go = agent.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess a = transform->GetTransformAccess();
    RelocateFromTransform(agent, *a.hierarchy, a.index);
    const TransformChangeSystemHandle move = NavMeshAgent::GetMoveInterest();
    // The move is already in the crowd, so its change bit is cleared and SyncMovedAgentsToCrowd
    // does not relocate the agent again. The bits of other systems stay set.
    if (move >= 0)
        a.hierarchy->systemChanged[a.index] &= ~(1ull << move);
}

// Cuts the sorted agents into at most maxBatches ranges without splitting a hierarchy between two
// of them, so that no two jobs write the same block. Returns the number of ranges; together they
// cover all n agents.
int NavMeshManager::SplitAgentBatches(const TransformHierarchy* const* hierarchies, int n, int* starts, int* counts,
                                      int most)
{
    const int maxBatches = std::min(n / kAgentsPerBatch + 1, std::clamp(most, 1, int(kMaxAgentBatches)));
    int start = 0, b = 0;
    while (start < n && b < maxBatches)
    {
        // An even share of what is left: 10 agents in 3 batches end at 3, 6 and 10. The last batch
        // divides by 1 and takes the rest.
        int end = start + (n - start) / (maxBatches - b);
        // Moves the end on to the next hierarchy border. For A A A A B B in two batches, the end
        // goes from 3 to 4, giving batches of 4 and 2. end > 0 guards the look back when the share
        // rounds down to 0.
        while (end < n && end > 0 && hierarchies[end] == hierarchies[end - 1])
            ++end;
        starts[b] = start;
        counts[b] = end - start;
        ++b;
        start = end;
    }
    return b;
}

// Fills the parallel arrays of agents, accesses and hierarchies in write-back order, then marks
// where each hierarchy's run begins. All three are indexed by sorted position, while order maps
// that position to the agent's registry slot.
void NavMeshManager::GatherWriteBack()
{
    const int n = int(m_Agents.size());
    dynamic_array<NavMeshAgent*>& agents = m_WriteBackAgents;
    dynamic_array<TransformAccess>& sorted = m_WriteBackAccesses;
    dynamic_array<const TransformHierarchy*>& hierarchies = m_WriteBackHierarchies;
    agents.resize_uninitialized(size_t(n));
    sorted.resize_uninitialized(size_t(n));
    hierarchies.resize_uninitialized(size_t(n));
    // Last frame's order is still sorted unless agents or their hierarchies changed: gathering the agents in it
    // checks it on the way, where sorting again would cost a serial n log n before any job starts.
    dynamic_array<int32_t>& order = m_WriteBackOrder;
    // With an equal size, order still holds each slot from 0 to n - 1 once, so it can be used as
    // an index even if agents have changed places.
    bool inOrder = order.size() == size_t(n);
    for (int i = 0; inOrder && i < n; ++i)
    {
        // Agents, their game objects and transforms lie scattered: each is asked for before it is read.
        if (i + 3 * kGatherAhead < n)
            __builtin_prefetch(m_Agents[size_t(order[size_t(i + 3 * kGatherAhead)])]);
        if (i + 2 * kGatherAhead < n)
            __builtin_prefetch(m_Agents[size_t(order[size_t(i + 2 * kGatherAhead)])]->GetGameObjectPtr());
        if (i + kGatherAhead < n)
            if (const GameObject* go = m_Agents[size_t(order[size_t(i + kGatherAhead)])]->GetGameObjectPtr())
                if (const Transform* transform = go->GetTransformPtr())
                    transform->PrefetchTransformAccess();
        NavMeshAgent* agent = m_Agents[size_t(order[size_t(i)])];
        const TransformAccess a = WriteBackAccessOf(*agent);
        // One agent that sorts before its predecessor ends the loop, and the full sort below takes
        // over.
        inOrder = i == 0 || !WriteBackBefore(a, sorted[size_t(i - 1)]);
        // These arrays are read by the jobs, so unchanged entries are not rewritten and their
        // cache lines stay shared.
        if (agents[size_t(i)] != agent)
            agents[size_t(i)] = agent;
        if (!(sorted[size_t(i)] == a))
            sorted[size_t(i)] = a;
        if (hierarchies[size_t(i)] != a.hierarchy)
            hierarchies[size_t(i)] = a.hierarchy;
    }
    if (!inOrder)
    {
        // The accesses are read once up front, so the comparisons of the sort do not chase three
        // pointers each.
        dynamic_array<TransformAccess> accesses(kMemTempAlloc);
        accesses.resize_uninitialized(size_t(n));
        for (int i = 0; i < n; ++i)
            accesses[size_t(i)] = WriteBackAccessOf(*m_Agents[size_t(i)]);
        order.resize_uninitialized(size_t(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&](int32_t a, int32_t b) { return WriteBackBefore(accesses[size_t(a)], accesses[size_t(b)]); });
        for (int i = 0; i < n; ++i)
        {
            const int32_t k = order[size_t(i)];
            agents[size_t(i)] = m_Agents[size_t(k)];
            sorted[size_t(i)] = accesses[size_t(k)];
            hierarchies[size_t(i)] = sorted[size_t(i)].hierarchy;
        }
    }
    // Agents without a transform block sort first and are left out.
    int first = 0;
    while (first < n && hierarchies[size_t(first)] == nullptr)
        ++first;
    m_WriteBackFirst = first;
    const int count = n - first;
    // Each hierarchy's agents are one run.
    const TransformHierarchy* const* batchHierarchies = hierarchies.data() + first;
    dynamic_array<int32_t>& runStarts = m_WriteBackRuns;
    // One more than the agents, for the closing border when each agent has a hierarchy of its own.
    runStarts.resize_uninitialized(size_t(count) + 1);
    int runCount = 0;
    // A run starts wherever the hierarchy differs from the one before: A A A B C C gives the
    // starts 0, 3 and 4, the closing 6 and a run count of 3.
    for (int i = 0; i < count; ++i)
        if (i == 0 || batchHierarchies[i] != batchHierarchies[i - 1])
        {
            if (runStarts[size_t(runCount)] != i)
                runStarts[size_t(runCount)] = i;
            ++runCount;
        }
    // The end of the last run, so that WriteBackRun can read runStarts[run + 1] for it too.
    if (runStarts[size_t(runCount)] != count)
        runStarts[size_t(runCount)] = count;
    m_WriteBackRunCount = runCount;
    // Each run's result is written by the thread that took the run.
    m_WriteBackResults.resize_uninitialized(size_t(runCount));
}

// Splits the agents into batches of whole hierarchies, runs these on the workers and on this
// thread, then reports the changed hierarchies. The batches and fences live on this stack, so
// every job must be finished before the function returns.
void NavMeshManager::SyncAgentTransformsFromCrowd(float deltaTime)
{
    // What the gathering read changes only with the registry or the transforms' structure (parents, blocks,
    // elements, component lists): while neither moved, last frame's order, blocks and runs still hold, and the
    // gathering's serial walk over every agent, game object and transform is spared.
    const uint64_t structure = Transform::GetStructureChangeCount();
    if (!m_WriteBackGathered || structure != m_WriteBackStructure || m_AgentChanges != m_WriteBackAgentChanges)
    {
        GatherWriteBack();
        m_WriteBackGathered = true;
        m_WriteBackStructure = structure;
        m_WriteBackAgentChanges = m_AgentChanges;
    }
    const int first = m_WriteBackFirst;
    const int count = int(m_Agents.size()) - first;
    // No agent has a transform block, so there is nothing to write.
    if (count == 0)
        return;
    const int runCount = m_WriteBackRunCount;
    const dynamic_array<int32_t>& runStarts = m_WriteBackRuns;
    dynamic_array<int32_t>& results = m_WriteBackResults;
    const TransformHierarchy* const* batchHierarchies = m_WriteBackHierarchies.data() + first;
    NavMeshAgent* const* batchAgents = m_WriteBackAgents.data() + first;
    const TransformAccess* batchAccesses = m_WriteBackAccesses.data() + first;
    int starts[kMaxAgentBatches], counts[kMaxAgentBatches];
    // Every batch costs its group's kick, timing and wait; a few per thread are enough, as a waiting thread
    // shares the batch it waits for.
    const int batchCount =
        SplitAgentBatches(batchHierarchies, count, starts, counts, kBatchesPerThread * (GetJobQueueThreadCount() + 1));
    AgentWriteBackBatch batches[kMaxAgentBatches];
    // Batches start at hierarchy borders, so at runs.
    for (int b = 0, run = 0; b < batchCount; ++b)
    {
        const int begin = run;
        // Hands out whole runs in order: with runs starting at 0, 4 and 6 and batches of 6 and 2
        // agents, the first batch gets runs 0 and 1 and the second gets run 2.
        while (run < runCount && runStarts[size_t(run)] < starts[b] + counts[b])
            ++run;
        AgentWriteBackBatch& batch = batches[b];
        batch.agents = batchAgents;
        batch.accesses = batchAccesses;
        batch.results = results.data();
        batch.runStarts = runStarts.data();
        batch.deltaTime = deltaTime;
        batch.firstRun = uint32_t(begin);
        batch.endRun = uint32_t(run);
        batch.runs.Reset(uint32_t(begin), uint32_t(run));
    }
    // A single batch gains nothing from a job, and without a queue there is nobody to run one, so
    // this thread does the work itself.
    if (batchCount == 1 || !JobQueueExists())
        for (int b = 0; b < batchCount; ++b)
            WriteBackJob(&batches[b]);
    else
    {
        JobFence fences[kMaxAgentBatches];
        {
            // The kick's scope closes before the waiting starts, so no fence is waited for while
            // its job is still held back.
            JobKickBatch kick;
            for (int b = 0; b < batchCount; ++b)
                kick.ScheduleJobDepends(fences[b], &WriteBackJob, &batches[b], JobFence(), &gWriteBackHomes[b]);
        }
        // A wait takes its batch if no thread has yet: waiting from the last batch down leaves the first ones to
        // the workers, which take their homes' batches from the first up, so each keeps its batches frame after
        // frame. A batch another thread has begun is shared from its back, so that the wait is for one run at
        // most, which the wait's spin covers.
        for (int b = batchCount - 1; b >= 0; --b)
        {
            AgentWriteBackBatch& batch = batches[b];
            // A front past firstRun shows that another thread has begun this batch. An untouched
            // batch is left to the wait.
            if (batch.runs.Front() != batch.firstRun)
            {
                for (int64_t run = batch.runs.Take(true); run >= 0; run = batch.runs.Take(true))
                    WriteBackRun(batch, int32_t(run), int32_t(run) - 1);
            }
            // Needed even when the runs are used up, since the other thread may still be writing
            // the last one it took.
            CompleteFence(fences[b]);
        }
    }

    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    // A run is one hierarchy's agents: each hierarchy written is queued once.
    for (int run = 0; run < runCount; ++run)
        if (results[size_t(run)] != 0)
            dispatch->QueueHierarchy(*batchAccesses[runStarts[size_t(run)]].hierarchy);
    // The positions just written are not outside moves.
    const TransformChangeSystemHandle move = NavMeshAgent::GetMoveInterest();
    // Only the move interest is visited, with a callback that does nothing. Left pending, these
    // changes would make the next SyncMovedAgentsToCrowd relocate each agent to where the
    // simulation has just put it.
    if (move >= 0)
        dispatch->VisitChangedTransforms(1ull << move, [](void*, uint32_t, const TransformAccess*, const uint64_t*,
                                                          uint32_t) {}, nullptr);
}

void NavMeshManager::UpdatePostScript()
{
    UpdatePostScript(FrameDeltaTime());
}

void NavMeshManager::UpdatePostScript(float deltaTime)
{
    // Obstacles are refreshed first so that the carve jobs start from this frame's shapes and
    // positions.
    UpdateObstacles(deltaTime);
    ScheduleCarving();
}

// Each obstacle is either a hole in the mesh, when it carves and stands still, or an obstacle the
// crowd steers around. This function moves it from one form to the other as its state changes.
void NavMeshManager::UpdateObstacles(float deltaTime)
{
    if (m_Obstacles.empty())
        return;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const TransformChangeSystemHandle trs = NavMeshObstacle::GetTRSInterest();
    if (dispatch != nullptr && trs >= 0)
    {
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dispatch->GetChangedTransforms(trs, changed);
        for (const TransformAccess& a : changed)
        {
            const Transform* transform = a.hierarchy->mainThreadOnlyTransformPointers[a.index];
            GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (NavMeshObstacle* obstacle = go != nullptr ? go->QueryComponent<NavMeshObstacle>() : nullptr)
                obstacle->AddChangeFlags(NavMeshObstacle::kPositionChanged | NavMeshObstacle::kRotationChanged |
                                         NavMeshObstacle::kScaleChanged);
        }
    }
    for (ObstacleEntry& entry : m_Obstacles)
    {
        NavMeshObstacle& obstacle = *entry.obstacle;
        obstacle.UpdateState(deltaTime);
        // Decided after UpdateState, which receives the elapsed time and may change whether the
        // obstacle counts as moving.
        const bool carved = obstacle.GetCarving() && !obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            if (carved && entry.carveHandle == -1)
                m_Carving->AddObstacle(obstacle, entry.carveHandle);
            else if (!carved && entry.carveHandle != -1)
            {
                m_Carving->RemoveObstacle(entry.carveHandle);
            }
        }
        if (m_Crowd == nullptr)
            continue;
        if (carved)
        {
            // The hole now keeps agents out, so the crowd obstacle is given back and its handle
            // set to 0 for a later respawn.
            if (entry.crowdObstacle != 0)
            {
                m_Crowd->DespawnObstacle(entry.crowdObstacle);
                entry.crowdObstacle = 0;
            }
            continue;
        }
        if (entry.crowdObstacle == 0)
            entry.crowdObstacle = m_Crowd->SpawnObstacle();
        // The crowd had no obstacle to give; the next call tries again.
        if (entry.crowdObstacle == 0)
            continue;
        Vector3f center, x, y, z;
        obstacle.GetWorldCenterAndAxes(center, x, y, z);
        // Position and velocity are sent on every call, so the crowd follows the obstacle without
        // a separate change check.
        m_Crowd->SetObstacleMotion(entry.crowdObstacle, center, obstacle.GetVelocity());
        const Vector3f extents = obstacle.GetScaledExtents();
        if (obstacle.GetShape() == NavMeshObstacle::kBox)
            m_Crowd->SetObstacleBox(entry.crowdObstacle, extents, x, y, z);
        else
            m_Crowd->SetObstacleCapsule(entry.crowdObstacle, extents, x, y, z);
    }
}
