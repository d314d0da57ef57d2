#pragma once
// Moves every navigation agent of the world as one crowd: tables of agent and obstacle slots addressed by
// salted handles, agent targets queued for path searches, and the update, whose per-agent steps run in job
// ranges of the active agents, each job with a query of its own.

#include "Modules/AI/Crowd/AvoidanceSampler.h"
#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/Crowd/NeighbourGrid.h"
#include "Modules/AI/Crowd/PathRequest.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <functional>
#include <set>

class HeightMeshQuery;

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f size;
    Vector3f worldExtents;
    Vector3f axisX, axisY, axisZ;
    int32_t shape; // 0 free, 1 capsule, 2 box
    int32_t nextFree;
    int32_t salt;
};

enum : int32_t
{
    kCrowdObstacleFree = 0,
    kCrowdObstacleCapsule = 1,
    kCrowdObstacleBox = 2,
};

constexpr int kCrowdMaxJobs = 16;
constexpr int kCrowdMinAgentsPerJob = 10;

// The off-mesh links some agent is crossing, in ascending order.
typedef std::set<NavMeshPolyRef, std::less<NavMeshPolyRef>, stl_allocator<NavMeshPolyRef, kMemAIId>> CrowdLinkSet;

// How a crowd makes its queries; a query whose set-up failed is destroyed and counts as not made.
typedef NavMeshQuery* (*CrowdQueryFactory)(const NavMesh* navMesh, int nodeCount);

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    bool Initialize(int maxAgents);
    // False, and a crowd that does not update, when any query cannot be made.
    bool BindNavMesh(const NavMesh* navMesh, const HeightMeshQuery* heightMeshQuery, int maxNodes);
    void ReleaseAll();
    void SetQueryFactory(CrowdQueryFactory factory) { m_QueryFactory = factory; }

    void SetAvoidanceParams(int index, const AvoidanceParams& params);
    const AvoidanceParams& GetAvoidanceParams(int index) const { return m_AvoidanceParams[index]; }

    CrowdHandle SpawnAgent(const Vector3f& position, int32_t areaMask, int32_t agentTypeID,
                           const AgentMotionParams& params);
    void DespawnAgent(CrowdHandle handle);
    void ApplyAgentParams(CrowdHandle handle, const AgentMotionParams& params);
    void ChangeAgentMaskAndType(CrowdHandle handle, int32_t areaMask, int32_t agentTypeID);
    void ApplyAgentAreaCosts(CrowdHandle handle, const float* costs, int count);
    bool SetAgentTarget(CrowdHandle handle, const Vector3f& target);
    // Moves the agent along the surface with the job query of jobIndex; jobs calling it in parallel use
    // distinct indices.
    void RelocateAgent(CrowdHandle handle, int jobIndex, const Vector3f& position);
    // The up axis of the link the agent is crossing, else of the surface under it; (0, 1, 0) when unknown.
    Vector3f GetAgentUpAxis(CrowdHandle handle) const;
    CrowdAgentSlot* GetAgentSlot(CrowdHandle handle);
    const CrowdAgentSlot* GetAgentSlot(CrowdHandle handle) const;
    // Frees the agent's link for others and makes it walk again; with teleport it stands at the link's end.
    void EndLinkTraversal(CrowdHandle handle, bool teleport);
    OffMeshTraversal* GetLinkTraversal(CrowdHandle handle);
    const OffMeshTraversal* GetLinkTraversal(CrowdHandle handle) const;
    void SetLinkTraversalPolygon(CrowdHandle handle, NavMeshPolyRef ref);
    const CrowdLinkSet& GetLinksInUse() const { return m_LinksInUse; }
    const QueryFilter* GetAgentFilter(CrowdHandle handle) const;

    CrowdHandle SpawnObstacle();
    void DespawnObstacle(CrowdHandle handle);
    void SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleCapsule(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                            const Vector3f& axisZ);
    void SetObstacleBox(CrowdHandle handle, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ);
    const CrowdObstacle* GetObstacle(CrowdHandle handle) const;

    void Update(float deltaTime);

    // What the avoidance step gives the sampler for this agent: its frame, neighbours and walls.
    void FillAvoidanceSampler(CrowdHandle handle, AvoidanceSampler& sampler) const;
    const NeighbourGrid* GetNeighbourGrid() const { return m_Grid; }
    float GetTimeHorizon() const { return m_TimeHorizon; }
    void SetTimeHorizon(float seconds) { m_TimeHorizon = seconds; }

    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    int GetActiveAgentCount() const { return m_ActiveAgentCount; }
    int GetActiveObstacleCount() const { return m_ActiveObstacleCount; }
    int GetPathQueueCount() const { return m_PathQueueCount; }
    const int32_t* GetPathQueue() const { return m_PathQueue.data(); }
    bool IsBound() const { return m_Bound; }
    const NavMeshQuery* GetMainQuery() const { return m_MainQuery; }
    const NavMeshQuery* GetJobQuery(int index) const { return m_Queries[index]; }
    const PathRequest& GetPathRequest() const { return m_PathRequest; }
    void SetMaxPathIterationsPerFrame(int iterations) { m_MaxPathIterationsPerFrame = iterations; }
    void SetRecordPathQueryInfo(bool record) { m_RecordPathQueryInfo = record; }
    int GetPathQueryInfoHolderCount() const { return int(m_PathQueryInfos.size()); }
    const PathQueryInfoHolder* GetPathQueryInfoHolder(int i) const { return m_PathQueryInfos[size_t(i)]; }

    // The job ranges of the last update: first active index and count of each.
    int GetJobCount() const { return m_JobCount; }
    int GetJobStart(int job) const { return m_JobStart[job]; }
    int GetJobAgentCount(int job) const { return m_JobAgentCount[job]; }

    // Jobs for activeAgents agents with workers job threads: one without workers, else at least 10 agents a
    // job, at most 16 jobs.
    static int CrowdJobCount(int activeAgents, int workers);
    // Job i takes floor(remaining / (jobs - i)) of what is left, so the later jobs take the remainder.
    static void SplitJobRanges(int activeAgents, int jobs, int* starts, int* counts);

private:
    int AgentIndex(CrowdHandle handle) const;
    CrowdHandle MakeHandleFor(int agentIndex) const;
    int ObstacleIndex(CrowdHandle handle) const;
    CrowdObstacle* SetObstacleShape(CrowdHandle handle, int32_t shape, const Vector3f& size, const Vector3f& axisX,
                                    const Vector3f& axisY, const Vector3f& axisZ);
    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    void ResetWalls(CrowdAgentSlot& agent);
    void EndLinkTraversalAt(int agentIndex, bool teleport);
    void RemoveFromPathQueue(int agentIndex);
    void CancelPathRequest();
    void QueuePathRequest(int agentIndex, NavMeshPolyRef polygon, const Vector3f& point);
    void DestroyQueries();
    void ServePathQueue();
    void TakePathResult(int agentIndex);
    void OptimizeOneTopology(float deltaTime);
    void RemoveQueueEntry(int position);
    void StorePathQueryInfo(PathQueryInfoHolder* holder, CrowdHandle agent);
    PathQueryInfoHolder* FindPathQueryInfoHolder(CrowdHandle agent) const;
    // One parallel step: step(crowd, job, agentIndex) for every agent of every job range.
    typedef void (*AgentStep)(CrowdManager& crowd, int job, int agentIndex);
    void RunParallelStep(AgentStep step);
    static void JobForEach(void* userData, unsigned job);
    static void ValidateAgent(CrowdManager& crowd, int job, int agentIndex);
    void RebuildGridStorage();
    void BuildNeighbourGrid();
    void CollectNeighbours(int agentIndex, CrowdAgentSlot& agent) const;
    void FillAvoidance(int agentIndex, AvoidanceSampler& sampler) const;
    Quaternionf TileRotation(NavMeshPolyRef ref) const;
    void SteerAgent(CrowdAgentSlot& agent);
    void ResolveCollisions();
    void TriggerLinks();
    void AnimateLinks(float deltaTime);
    static void NeighboursAndWalls(CrowdManager& crowd, int job, int agentIndex);
    static void CornersAndSteering(CrowdManager& crowd, int job, int agentIndex);
    static void Separate(CrowdManager& crowd, int job, int agentIndex);
    static void Avoid(CrowdManager& crowd, int job, int agentIndex);
    static void Integrate(CrowdManager& crowd, int job, int agentIndex);
    static void MoveAlongSurface(CrowdManager& crowd, int job, int agentIndex);
    static void MeasureVelocity(CrowdManager& crowd, int job, int agentIndex);
    NavMeshQuery* MakeQuery(const NavMesh* navMesh, int nodeCount) const;

    NavMeshQuery* m_Queries[kCrowdMaxJobs] = {};
    int32_t m_AgentCapacity = 0;
    int32_t m_AgentFreeHead = 0;
    int32_t m_ActiveAgentCount = 0;
    int32_t m_ObstacleCapacity = 0;
    int32_t m_ObstacleFreeHead = 0;
    int32_t m_ActiveObstacleCount = 0;
    QueryFilter* m_DefaultFilter = nullptr;
    dynamic_array<CrowdAgentSlot> m_Agents{kMemAI};
    dynamic_array<OffMeshTraversal> m_LinkTraversals{kMemAI};
    dynamic_array<QueryFilter> m_Filters{kMemAI};
    dynamic_array<NavMeshPolyRef> m_PathBuffer{kMemAI};
    dynamic_array<CrowdObstacle> m_Obstacles{kMemAI};
    dynamic_array<int32_t> m_PathQueue{kMemAI};
    dynamic_array<int32_t> m_ActiveAgents{kMemAI};
    dynamic_array<int32_t> m_ActiveObstacles{kMemAI};
    dynamic_array<PathQueryInfoHolder*> m_PathQueryInfos{kMemAI};
    AvoidanceParams m_AvoidanceParams[5] = {};
    NeighbourGrid* m_Grid = nullptr;
    dynamic_array<AvoidanceSampler> m_Samplers{kMemAI}; // one per job
    CrowdLinkSet m_LinksInUse;
    bool m_RecordPathQueryInfo = false;
    float m_TimeHorizon = 2.0f;
    int32_t m_MaxPathIterationsPerFrame = 100;
    uint32_t m_CurrentRequestId = 0;
    int32_t m_PathQueueCount = 0;
    PathRequest m_PathRequest;
    NavMeshQuery* m_MainQuery = nullptr;
    const HeightMeshQuery* m_HeightMeshQuery = nullptr;
    const NavMesh* m_NavMesh = nullptr;
    bool m_Bound = false;
    CrowdQueryFactory m_QueryFactory = nullptr;

    AgentStep m_CurrentStep = nullptr;
    float m_DeltaTime = 0.0f;
    int m_JobCount = 0;
    int m_JobStart[kCrowdMaxJobs] = {};
    int m_JobAgentCount[kCrowdMaxJobs] = {};
};
