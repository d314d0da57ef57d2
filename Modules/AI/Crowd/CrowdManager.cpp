/*
 * Keeps the crowd's agents and obstacles in growable slot arrays and names them by salted handles
 * that go stale when a slot is given up. Calls that read or change a slot by handle resolve it to
 * an index first and ignore a stale one. Free slots form a list threaded through the slots
 * themselves; a head equal to the capacity means none is left. Initialize comes first, as it makes
 * the default filter, then BindNavMesh, because spawning and targeting search through the main
 * query. A new target either adjusts the present corridor or queues the agent for the one shared
 * path request.
 */
#include "Modules/AI/Crowd/CrowdManager.h"

#include "Modules/AI/Crowd/CorridorMerge.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kKindAgent = kCrowdHandleAgent;
constexpr uint32_t kKindObstacle = kCrowdHandleObstacle;
constexpr int kPathRequestGranularity = 32;
constexpr int kMainQueryMaxNodes = 512;
constexpr int kJobQueryNodes = 500;

CrowdHandle MakeHandle(uint32_t salt, int index, uint32_t kind)
{
    return MakeCrowdHandle(salt, index, kind);
}

Vector3f SearchExtents(float radius)
{
    // The box grows with the agent: a radius of 0.5 gives extents of 10, 7.5 and 10.
    return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius);
}

NavMeshQuery* DefaultQueryFactory(const NavMesh* navMesh, int nodeCount)
{
    return ZORVA_NEW(NavMeshQuery, kMemAI)(navMesh, nodeCount);
}
} // namespace

CrowdManager::CrowdManager() = default;

CrowdManager::~CrowdManager()
{
    ReleaseAll();
}

// A query that fails its own setup is destroyed here, so callers need only test for null. The
// caller owns the result. Queries are deleted under kMemAI wherever they came from, so a custom
// factory has to allocate them the same way.
NavMeshQuery* CrowdManager::MakeQuery(const NavMesh* navMesh, int nodeCount) const
{
    NavMeshQuery* query = (m_QueryFactory ? m_QueryFactory : DefaultQueryFactory)(navMesh, nodeCount);
    if (query != nullptr && NavStatusFailed(query->GetInitStatus()))
    {
        ZORVA_DELETE(query, kMemAI);
        return nullptr;
    }
    return query;
}

// Pointers are nulled as they go, so a second call finds nothing to delete. Agents and obstacles
// are left alone, which lets BindNavMesh swap meshes under a living crowd.
void CrowdManager::DestroyQueries()
{
    for (NavMeshQuery*& query : m_Queries)
    {
        if (query != nullptr)
            ZORVA_DELETE(query, kMemAI);
        query = nullptr;
    }
    if (m_MainQuery != nullptr)
        ZORVA_DELETE(m_MainQuery, kMemAI);
    m_MainQuery = nullptr;
    m_Bound = false;
}

// Brings everything back to the empty state that Initialize builds on: with capacities and free
// heads at 0, the next growth starts at slot 0. Salts then start again at 1, so no handle may be
// kept across this call.
void CrowdManager::ReleaseAll()
{
    if (m_DefaultFilter != nullptr)
        ZORVA_DELETE(m_DefaultFilter, kMemAI);
    m_DefaultFilter = nullptr;
    m_Agents.clear_dealloc();
    m_LinkTraversals.clear_dealloc();
    m_LinksInUse.clear();
    m_Filters.clear_dealloc();
    m_Obstacles.clear_dealloc();
    m_PathQueue.clear_dealloc();
    m_ActiveAgents.clear_dealloc();
    m_ActiveObstacles.clear_dealloc();
    DestroyQueries();
    m_PathRequest.Release();
    for (PathQueryInfoHolder* holder : m_PathQueryInfos)
    {
        FreePathQueryInfo(holder->info);
        ZORVA_DELETE(holder, kMemAI);
    }
    m_PathQueryInfos.clear_dealloc();
    if (m_Grid != nullptr)
        ZORVA_DELETE(m_Grid, kMemAI);
    m_Grid = nullptr;
    m_Samplers.clear_dealloc();
    m_AgentCapacity = m_ObstacleCapacity = 0;
    m_AgentFreeHead = m_ObstacleFreeHead = 0;
    m_ActiveAgentCount = m_ActiveObstacleCount = 0;
    m_PathQueueCount = 0;
    m_CurrentRequestId = 0;
}

// Fails for a maxAgents of 0 or less, because GrowAgents refuses a capacity that is not above the
// current one, which is 0 here. Obstacles start with as many slots as agents; both arrays can grow
// later.
bool CrowdManager::Initialize(int maxAgents)
{
    ReleaseAll();
    const AvoidanceParams params = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};
    for (AvoidanceParams& p : m_AvoidanceParams)
        p = params;
    m_DefaultFilter = ZORVA_NEW(QueryFilter, kMemAI)();
    m_Samplers.resize_initialized(kCrowdMaxJobs);
    if (!GrowAgents(maxAgents))
        return false;
    GrowObstacles(maxAgents);
    if (m_PathBuffer.capacity() < 32)
        m_PathBuffer.reserve(32);
    // The size is raised to the full capacity, at least 32, so the whole buffer can be indexed
    // directly.
    m_PathBuffer.resize_uninitialized(m_PathBuffer.capacity());
    return true;
}

// Old queries go first, since they belong to the previous mesh. Each new query is attempted even
// after an earlier one failed, and one failure is enough to leave the crowd unbound.
bool CrowdManager::BindNavMesh(const NavMesh* navMesh, const HeightMeshQuery* heightMeshQuery, int maxNodes)
{
    DestroyQueries();
    m_NavMesh = navMesh;
    m_HeightMeshQuery = heightMeshQuery;
    bool made = m_PathRequest.Setup(kPathRequestGranularity, MakeQuery(navMesh, maxNodes));
    // The main query serves single lookups such as the nearest polygon, so its node count is
    // capped at 512 even when path requests get more.
    m_MainQuery = MakeQuery(navMesh, std::min(maxNodes, kMainQueryMaxNodes));
    made = made && m_MainQuery != nullptr;
    // Every job needs a query of its own: a crowd short of one does not update.
    for (NavMeshQuery*& query : m_Queries)
    {
        query = MakeQuery(navMesh, kJobQueryNodes);
        made = made && query != nullptr;
    }
    m_Bound = made;
    return made;
}

void CrowdManager::SetAvoidanceParams(int index, const AvoidanceParams& params)
{
    if (index >= 0 && index < 5)
        m_AvoidanceParams[index] = params;
}

// Answers the slot index, or -1 for a handle that names no living agent. Slot 5 with salt 3 has
// the handle 3 * 2^36 + 81, where 81 is 5 * 16 plus kind 1. Handle 0 always fails, as its kind is
// 0, which is why spawning can answer 0 for failure.
int CrowdManager::AgentIndex(CrowdHandle handle) const
{
    if ((handle & 0xf) != kKindAgent || (handle >> 52) != 0)
        return -1;
    // Compared as 64-bit unsigned, so a huge index cannot turn negative and slip under the
    // capacity.
    const uint64_t index = (handle >> 4) & 0xffffffffu;
    if (index >= uint64_t(m_AgentCapacity))
        return -1;
    const CrowdAgentSlot& agent = m_Agents[size_t(index)];
    // The salt rejects handles from the slot's earlier users; the flag rejects a free slot whose
    // current salt happens to match.
    if (((handle >> 36) & 0xffffu) != agent.salt || (agent.flags & kCrowdAgentInUse) == 0)
        return -1;
    return int(index);
}

CrowdHandle CrowdManager::MakeHandleFor(int agentIndex) const
{
    return MakeHandle(m_Agents[size_t(agentIndex)].salt, agentIndex, kKindAgent);
}

// Works as AgentIndex does, except that obstacles have no in-use flag: the free shape marks an
// unused slot.
int CrowdManager::ObstacleIndex(CrowdHandle handle) const
{
    if ((handle & 0xf) != kKindObstacle || (handle >> 52) != 0)
        return -1;
    const uint64_t index = (handle >> 4) & 0xffffffffu;
    if (index >= uint64_t(m_ObstacleCapacity))
        return -1;
    const CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    if (((handle >> 36) & 0xffffu) != uint64_t(uint32_t(obstacle.salt)) || obstacle.shape == kCrowdObstacleFree)
        return -1;
    return int(index);
}

void CrowdManager::ResetWalls(CrowdAgentSlot& agent)
{
    agent.walls.Reset();
}

// Sized at 8 per slot of either kind, so 10 agents and 10 obstacles give 160. Nothing is carried
// over from the old grid, so its contents must be put in again after any growth.
void CrowdManager::RebuildGridStorage()
{
    NeighbourGrid* grid = ZORVA_NEW(NeighbourGrid, kMemAI)();
    grid->Init((m_AgentCapacity + m_ObstacleCapacity) * 8);
    if (m_Grid != nullptr)
        ZORVA_DELETE(m_Grid, kMemAI);
    m_Grid = grid;
}

// Call it only when the free list is empty: the head is overwritten with the first new slot, and
// free slots still listed would be lost. The arrays may move, so references and pointers to slots
// taken earlier do not survive the call.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    const int old = m_AgentCapacity;
    m_Agents.resize_initialized(size_t(capacity));
    m_LinkTraversals.resize_initialized(size_t(capacity));
    m_Filters.resize_initialized(size_t(capacity));
    m_PathQueue.resize_initialized(size_t(capacity));
    m_ActiveAgents.resize_initialized(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        CrowdAgentSlot& agent = m_Agents[size_t(i)];
        agent.flags = 0;
        // Links each new slot to the next. Growing from 4 to 8 gives 4, 5, 6, 7 and then 8, which
        // equals the new capacity and so ends the list.
        agent.neighbourCount = i + 1;
        agent.salt = 1;
        ResetWalls(agent);
        m_LinkTraversals[size_t(i)].linkPolygon = 0;
    }
    m_AgentFreeHead = old;
    m_AgentCapacity = capacity;
    RebuildGridStorage();
    return true;
}

// The same growth and the same need for an empty free list as with agents, but a capacity already
// reached counts as success here.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    const int old = m_ObstacleCapacity;
    m_Obstacles.resize_initialized(size_t(capacity), CrowdObstacle());
    m_ActiveObstacles.resize_initialized(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        CrowdObstacle& obstacle = m_Obstacles[size_t(i)];
        obstacle = CrowdObstacle();
        obstacle.shape = kCrowdObstacleFree;
        obstacle.nextFree = i + 1;
        obstacle.salt = 1;
    }
    m_ObstacleFreeHead = old;
    m_ObstacleCapacity = capacity;
    RebuildGridStorage();
    return true;
}

// Answers 0, with no slot taken, when no mesh is bound, no polygon lies near the position, or the
// arrays cannot grow. The ground search runs before the slot is claimed so that failure has
// nothing to undo.
CrowdHandle CrowdManager::SpawnAgent(const Vector3f& position, int32_t areaMask, int32_t agentTypeID,
                                     const AgentMotionParams& params)
{
    if (m_MainQuery == nullptr || m_MainQuery->GetAttachedNavMesh() == nullptr || m_DefaultFilter == nullptr)
        return 0;
    QueryFilter filter = *m_DefaultFilter;
    filter.SetIncludeFlags(uint32_t(areaMask));
    filter.SetTypeID(agentTypeID);
    NavMeshPolyRef ref = 0;
    Vector3f point;
    m_MainQuery->FindNearestPoly(position, SearchExtents(params.radius), &filter, &ref, &point);
    if (ref == 0)
        return 0;
    // The exact ground where the data has height sources; the polygons' own height elsewhere.
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->GetHeight(point);
    // Doubling keeps growth rare as agents are added one by one; a capacity of 0 becomes 1, as
    // doubling it would stay at 0.
    if (m_AgentFreeHead == m_AgentCapacity && !GrowAgents(m_AgentCapacity == 0 ? 1 : 2 * m_AgentCapacity))
        return 0;

    const int index = m_AgentFreeHead;
    CrowdAgentSlot& agent = m_Agents[size_t(index)];
    // While the slot is free this field holds the next free index, so it has to be read before it
    // is zeroed below.
    m_AgentFreeHead = agent.neighbourCount;
    m_Filters[size_t(index)] = filter;
    agent.corridor.SetNavMesh(m_MainQuery->GetAttachedNavMesh());
    agent.corridor.Reset(ref, point);
    ResetWalls(agent);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = point;
    agent.displacement = agent.desiredVelocity = agent.newVelocity = agent.velocity = agent.previousPosition =
        Vector3f(0, 0, 0);
    agent.topologyTime = agent.desiredSpeed = 0.0f;
    agent.remainingDistance = -1.0f;
    agent.targetState = kCrowdTargetNone;
    agent.state = kCrowdAgentIdle;
    // Must be set before ApplyAgentParams, which resolves the handle and would ignore a slot not
    // in use.
    agent.flags = kCrowdAgentInUse;
    agent.targetPolygon = 0;
    agent.targetPosition = point;
    const CrowdHandle handle = MakeHandle(agent.salt, index, kKindAgent);
    ApplyAgentParams(handle, params);
    return handle;
}

// Closes the gap so the others keep their turn. It stops at the first match, as an agent holds one
// entry at most.
void CrowdManager::RemoveFromPathQueue(int agentIndex)
{
    for (int i = 0; i < m_PathQueueCount; ++i)
        if (m_PathQueue[size_t(i)] == agentIndex)
        {
            std::memmove(&m_PathQueue[size_t(i)], &m_PathQueue[size_t(i) + 1],
                         size_t(m_PathQueueCount - i - 1) * sizeof(int32_t));
            --m_PathQueueCount;
            return;
        }
}

// Drops only the shared request; the queue entry and the agent's target state are left to the
// caller.
void CrowdManager::CancelPathRequest()
{
    m_PathRequest.Cancel();
    m_CurrentRequestId = 0;
}

// The order matters. The link is released while the slot still counts as live, and the query info
// is looked up while the handle is still the one it was stored under. The salt changes last, and
// from then on every copy of the handle is stale.
void CrowdManager::DespawnAgent(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    EndLinkTraversalAt(index, false);
    CrowdAgentSlot& agent = m_Agents[size_t(index)];
    agent.flags &= uint8_t(~kCrowdAgentInUse);
    agent.corridor.ClearPath();
    agent.neighbourCount = m_AgentFreeHead;
    m_AgentFreeHead = index;
    if (agent.targetState != kCrowdTargetNone)
    {
        RemoveFromPathQueue(index);
        if (agent.targetState == kCrowdTargetSearching)
            CancelPathRequest();
    }
    agent.targetState = kCrowdTargetNone;
    agent.flags &= uint8_t(~kCrowdAgentInPathQueue);
    if (PathQueryInfoHolder* holder = FindPathQueryInfoHolder(handle))
    {
        FreePathQueryInfo(holder->info);
        // The emptied holder stays in the list; lookups skip holders without info.
        holder->info = nullptr;
    }
    agent.salt = NextSalt(agent.salt);
}

void CrowdManager::ApplyAgentParams(CrowdHandle handle, const AgentMotionParams& params)
{
    const int index = AgentIndex(handle);
    if (index >= 0)
        m_Agents[size_t(index)].params = params;
}

// A new mask alone keeps the agent on its corridor but marks the path as out of date. A new type
// means the polygons it stands on may no longer apply, so the corridor restarts from the nearest
// polygon of that type and the agent goes idle.
void CrowdManager::ChangeAgentMaskAndType(CrowdHandle handle, int32_t areaMask, int32_t agentTypeID)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return;
    CrowdAgentSlot& agent = m_Agents[size_t(index)];
    QueryFilter& filter = m_Filters[size_t(index)];
    const bool maskChanged = filter.GetIncludeFlags() != uint32_t(areaMask);
    if (filter.GetTypeID() == agentTypeID)
    {
        if (!maskChanged)
            return;
        filter.SetIncludeFlags(uint32_t(areaMask));
        // Stamp 0 stands for a path not to be relied on, and SetAgentTarget will not reuse it. An
        // agent with no corners and a complete path of at most one polygon crosses nothing the
        // mask could forbid, so it is spared.
        if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
            agent.corridor.SetMeshStamp(0);
        // Neither success nor failure set means the search is still running, here for this agent
        // and with the old mask.
        if (agent.targetState == kCrowdTargetSearching && m_PathRequest.GetRequestId() == m_CurrentRequestId &&
            (m_PathRequest.GetStatus() & (kNavStatusSuccess | kNavStatusFailure)) == 0)
            m_PathRequest.ClearMeshStamp();
        return;
    }
    // A new type and a new mask in one call: both are kept.
    filter.SetTypeID(agentTypeID);
    filter.SetIncludeFlags(uint32_t(areaMask));
    NavMeshPolyRef ref = 0;
    Vector3f point = agent.position;
    m_MainQuery->FindNearestPoly(agent.position, SearchExtents(agent.params.radius), &filter, &ref, &point);
    agent.corridor.Reset(ref, point);
    agent.corridor.SetValid(false);
    agent.state = kCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
}

// Costs beyond the known areas are ignored, and areas past count keep what they had. The present
// path is not marked out of date.
void CrowdManager::ApplyAgentAreaCosts(CrowdHandle handle, const float* costs, int count)
{
    const int index = AgentIndex(handle);
    if (index < 0 || count <= 0)
        return;
    QueryFilter& filter = m_Filters[size_t(index)];
    for (int i = 0; i < std::min(count, int(kNavMeshAreaCount)); ++i)
        filter.SetAreaCost(i, costs[i]);
}

// The queue has one place per agent slot, so an agent already in it must not be added again, or
// the array could overflow.
void CrowdManager::QueuePathRequest(int agentIndex, NavMeshPolyRef polygon, const Vector3f& point)
{
    CrowdAgentSlot& agent = m_Agents[size_t(agentIndex)];
    m_PathQueue[size_t(m_PathQueueCount++)] = agentIndex;
    agent.targetPolygon = polygon;
    agent.projectedTarget = point;
    agent.targetState = kCrowdTargetQueued;
    agent.flags |= kCrowdAgentInPathQueue;
}

// False means a stale handle or no polygon near the target. In the second case the wanted position
// and the destination flag are still recorded.
bool CrowdManager::SetAgentTarget(CrowdHandle handle, const Vector3f& target)
{
    const int index = AgentIndex(handle);
    if (index < 0)
        return false;
    CrowdAgentSlot& agent = m_Agents[size_t(index)];
    agent.targetPosition = target;
    agent.flags |= kCrowdAgentHasDestination;
    NavMeshPolyRef ref = 0;
    Vector3f point = target;
    m_MainQuery->FindNearestPoly(target, SearchExtents(agent.params.radius), &m_Filters[size_t(index)], &ref, &point);
    if (ref == 0)
    {
        agent.targetPolygon = 0;
        return false;
    }
    // An agent crossing a link keeps that state, so the crossing runs to its end under the new
    // target.
    if (agent.state != kCrowdAgentOnLink)
        agent.state = kCrowdAgentWalking;

    switch (agent.targetState)
    {
    case kCrowdTargetSearching:
        if (ref == agent.targetPolygon)
            return true;
        CancelPathRequest();
        // The agent being searched for is taken to be the first in the queue. Its entry goes
        // together with the request, and it joins again at the end.
        RemoveQueueEntry(0);
        break;
    case kCrowdTargetQueued:
        agent.targetPolygon = ref;
        return true;
    default:
        // The path already ends on the target's polygon and matches the current mesh, so moving
        // the end point replaces a whole search. The test against 0 keeps a path marked out of
        // date from passing.
        if (agent.corridor.GetLastPoly() == ref && agent.corridor.GetMeshStamp() != 0 &&
            agent.corridor.GetMeshStamp() == agent.corridor.GetMeshVersion())
        {
            agent.corridor.SetTarget(point);
            agent.remainingDistance = -1.0f;
            return true;
        }
        break;
    }
    QueuePathRequest(index, ref, point);
    return true;
}

// jobIndex picks the query, so calls running at the same time need different indices. On a link
// only the position is written, as the agent is off its corridor.
void CrowdManager::RelocateAgent(CrowdHandle handle, int jobIndex, const Vector3f& position)
{
    const int index = AgentIndex(handle);
    if (index < 0 || jobIndex < 0 || jobIndex >= kCrowdMaxJobs || m_Queries[jobIndex] == nullptr)
        return;
    CrowdAgentSlot& agent = m_Agents[size_t(index)];
    agent.remainingDistance = -1.0f;
    if (agent.state == kCrowdAgentOnLink)
    {
        agent.position = position;
        return;
    }
    agent.corridor.MovePosition(position, *m_Queries[jobIndex], &m_Filters[size_t(index)]);
    // The position is read back from the corridor, which may have stopped short of the one asked
    // for.
    agent.position = agent.corridor.GetPosition();
    if (m_HeightMeshQuery != nullptr)
        m_HeightMeshQuery->GetHeight(agent.position);
    // An idle agent follows no path, so its corridor is cut down to the polygon it now stands on.
    if (agent.state == kCrowdAgentIdle)
    {
        if (agent.corridor.GetPathCount() == 0)
            agent.corridor.ResetInvalid();
        else
            agent.corridor.Reset(agent.corridor.GetFirstPoly(), agent.position);
        agent.cornerCount = 0;
    }
}

// Answers world up for a stale handle, an unbound crowd or a failed lookup, but the zero vector
// for an agent on no polygon. While on a link, the link's polygon decides.
Vector3f CrowdManager::GetAgentUpAxis(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    Vector3f up(0, 1, 0);
    if (index < 0 || m_MainQuery == nullptr)
        return up;
    NavMeshPolyRef ref = m_LinkTraversals[size_t(index)].linkPolygon;
    if (ref == 0)
        ref = m_Agents[size_t(index)].corridor.GetFirstPoly();
    if (ref == 0)
        return Vector3f(0, 0, 0);
    Vector3f found;
    return NavStatusSucceeded(m_MainQuery->GetSurfaceUp(ref, &found)) ? found : up;
}

CrowdAgentSlot* CrowdManager::GetAgentSlot(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_Agents[size_t(index)];
}

const CrowdAgentSlot* CrowdManager::GetAgentSlot(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_Agents[size_t(index)];
}

// Does nothing for an agent on no link, so DespawnAgent can call it for anyone. The link is freed
// for others before its polygon is zeroed, since that polygon is the key. With teleport only the
// position jumps to the link's end; the corridor is not touched.
void CrowdManager::EndLinkTraversalAt(int agentIndex, bool teleport)
{
    OffMeshTraversal& traversal = m_LinkTraversals[size_t(agentIndex)];
    if (traversal.linkPolygon == 0)
        return;
    m_LinksInUse.erase(traversal.linkPolygon);
    traversal.linkPolygon = 0;
    CrowdAgentSlot& agent = m_Agents[size_t(agentIndex)];
    agent.state = kCrowdAgentWalking;
    agent.remainingDistance = -1.0f;
    if (teleport)
        agent.position = traversal.linkEnd;
}

void CrowdManager::EndLinkTraversal(CrowdHandle handle, bool teleport)
{
    const int index = AgentIndex(handle);
    if (index >= 0)
        EndLinkTraversalAt(index, teleport);
}

// A living agent gets a pointer even when it is on no link, so callers test linkPolygon. The
// pointer lasts until the agents next grow.
OffMeshTraversal* CrowdManager::GetLinkTraversal(CrowdHandle handle)
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_LinkTraversals[size_t(index)];
}

const OffMeshTraversal* CrowdManager::GetLinkTraversal(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_LinkTraversals[size_t(index)];
}

// Sets the polygon alone: the links in use and the agent's state are the caller's to keep in step.
void CrowdManager::SetLinkTraversalPolygon(CrowdHandle handle, NavMeshPolyRef ref)
{
    if (OffMeshTraversal* traversal = GetLinkTraversal(handle))
        traversal->linkPolygon = ref;
}

const QueryFilter* CrowdManager::GetAgentFilter(CrowdHandle handle) const
{
    const int index = AgentIndex(handle);
    return index < 0 ? nullptr : &m_Filters[size_t(index)];
}

CrowdHandle CrowdManager::SpawnObstacle()
{
    if (m_ObstacleFreeHead == m_ObstacleCapacity &&
        !GrowObstacles(m_ObstacleCapacity == 0 ? 1 : 2 * m_ObstacleCapacity))
        return 0;
    const int index = m_ObstacleFreeHead;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    m_ObstacleFreeHead = obstacle.nextFree;
    // The salt outlives the reset, or a handle to the slot's previous obstacle could match again.
    // Taking a shape other than free is what marks the slot as used.
    const int32_t salt = obstacle.salt;
    obstacle = CrowdObstacle();
    obstacle.salt = salt;
    obstacle.shape = kCrowdObstacleCapsule;
    return MakeHandle(uint32_t(salt), index, kKindObstacle);
}

void CrowdManager::DespawnObstacle(CrowdHandle handle)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    obstacle.shape = kCrowdObstacleFree;
    obstacle.salt = int32_t(NextSalt(uint32_t(obstacle.salt)));
    obstacle.nextFree = m_ObstacleFreeHead;
    m_ObstacleFreeHead = index;
}

void CrowdManager::SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return;
    m_Obstacles[size_t(index)].position = position;
    m_Obstacles[size_t(index)].velocity = velocity;
}

// Must not be given the free shape, which would make the slot look unused without putting it on
// the free list. The world extents are left to the caller, as they depend on the shape.
CrowdObstacle* CrowdManager::SetObstacleShape(CrowdHandle handle, int32_t shape, const Vector3f& size,
                                              const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    const int index = ObstacleIndex(handle);
    if (index < 0)
        return nullptr;
    CrowdObstacle& o = m_Obstacles[size_t(index)];
    o.shape = shape;
    o.size = size;
    o.axisX = axisX;
    o.axisY = axisY;
    o.axisZ = axisZ;
    return &o;
}

void CrowdManager::SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX,
                                      const Vector3f& axisY, const Vector3f& axisZ)
{
    if (CrowdObstacle* o = SetObstacleShape(handle, kCrowdObstacleCapsule, size, axisX, axisY, axisZ))
        CapsuleWorldExtents(o->worldExtents, size, axisY);
}

void CrowdManager::SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX,
                                  const Vector3f& axisY, const Vector3f& axisZ)
{
    if (CrowdObstacle* o = SetObstacleShape(handle, kCrowdObstacleBox, size, axisX, axisY, axisZ))
        BoxWorldExtents(o->worldExtents, size, axisX, axisY, axisZ);
}

const CrowdObstacle* CrowdManager::GetObstacle(CrowdHandle handle) const
{
    const int index = ObstacleIndex(handle);
    return index < 0 ? nullptr : &m_Obstacles[size_t(index)];
}

PathQueryInfoHolder* CrowdManager::FindPathQueryInfoHolder(CrowdHandle agent) const
{
    for (PathQueryInfoHolder* holder : m_PathQueryInfos)
        if (holder->info != nullptr && holder->info->agent == agent)
            return holder;
    return nullptr;
}

// The list takes ownership of holder and deletes it in ReleaseAll. With holders for agents 1, 2, 1
// listed, a new one for agent 1 leaves two: the new one, then agent 2's.
void CrowdManager::StorePathQueryInfo(PathQueryInfoHolder* holder, CrowdHandle agent)
{
    if (holder->info != nullptr)
        holder->info->agent = agent;
    // The agent's listed holders make way for the new one, which takes the first one's place.
    bool replaced = false;
    for (size_t i = 0; i < m_PathQueryInfos.size();)
    {
        PathQueryInfoHolder*& listed = m_PathQueryInfos[i];
        if (listed == holder || listed->info == nullptr || listed->info->agent != agent)
        {
            ++i;
            continue;
        }
        FreePathQueryInfo(listed->info);
        ZORVA_DELETE(listed, kMemAI);
        // Erasing brings the next holder into place i, so i stays where it is.
        if (replaced)
            m_PathQueryInfos.erase(m_PathQueryInfos.begin() + i);
        else
        {
            listed = holder;
            replaced = true;
            ++i;
        }
    }
    if (!replaced)
        m_PathQueryInfos.push_back(holder);
}

// The smallest of three limits: four jobs per thread counting the caller's, the fixed maximum, and
// enough agents for each job, rounded up. Three workers allow up to 16. The outer maximum gives
// one job even for no agents.
int CrowdManager::CrowdJobCount(int activeAgents, int workers)
{
    if (workers <= 0)
        return 1;
    const int byAgents = (activeAgents + kCrowdMinAgentsPerJob - 1) / kCrowdMinAgentsPerJob;
    return std::max(1, std::min({4 * (workers + 1), kCrowdMaxJobs, byAgents}));
}

// Each job takes an equal share of what is left, so counts differ by at most one and the last job
// takes the rest. Ten agents over 4 jobs give counts 2, 2, 3, 3 and starts 0, 2, 4, 7.
void CrowdManager::SplitJobRanges(int activeAgents, int jobs, int* starts, int* counts)
{
    int start = 0;
    for (int i = 0; i < jobs; ++i)
    {
        const int count = (activeAgents - start) / (jobs - i);
        starts[i] = start;
        counts[i] = count;
        start += count;
    }
}
