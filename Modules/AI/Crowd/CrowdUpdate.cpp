// The crowd's update: the serial steps on the calling thread and the per-agent steps in job ranges, each job
// with the query of its index. Jobs write only the agents of their own range; every fence is completed here.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTopologyInterval = 0.5f;

Vector3f SearchExtents(float radius)
{
    return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius);
}

float DistanceSq(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b);
}

// Moves v toward target by at most maxStep, exactly onto it when within reach.
Vector3f Approach(const Vector3f& v, const Vector3f& target, float maxStep)
{
    const Vector3f d = target - v;
    const float length = Magnitude(d);
    if (length <= maxStep || length == 0.0f)
        return target;
    return v + d * (maxStep / length);
}
} // namespace

void CrowdManager::RemoveQueueEntry(int position)
{
    if (position < 0 || position >= m_PathQueueCount)
        return;
    const int agentIndex = m_PathQueue[size_t(position)];
    m_Agents[size_t(agentIndex)].flags &= uint8_t(~kCrowdAgentInPathQueue);
    m_Agents[size_t(agentIndex)].targetState = kCrowdTargetNone;
    for (int i = position; i + 1 < m_PathQueueCount; ++i)
        m_PathQueue[size_t(i)] = m_PathQueue[size_t(i) + 1];
    --m_PathQueueCount;
}

void CrowdManager::TakePathResult(int agentIndex)
{
    CrowdAgentSlot& agent = m_Agents[size_t(agentIndex)];
    const int resultCount = m_PathRequest.GetPathCount();
    if (int(m_PathBuffer.size()) < resultCount)
        m_PathBuffer.resize_uninitialized(size_t((resultCount + 31) / 32 * 32));
    const NavStatus finalStatus = m_PathRequest.GetStatus();
    int n = 0;
    Vector3f endPos;
    uint32_t stamp = 0;
    PathQueryInfoHolder* holder = nullptr;
    if (m_RecordPathQueryInfo)
        holder = ZORVA_NEW(PathQueryInfoHolder, kMemAI)(PathQueryInfoHolder{nullptr});
    const NavStatus collected = m_PathRequest.Collect(m_CurrentRequestId, m_PathBuffer.data(), &n, &endPos, &stamp,
                                                      holder, int(m_PathBuffer.size()));
    if (holder != nullptr)
        StorePathQueryInfo(holder, MakeHandleFor(agentIndex));
    agent.corridor.SetMeshStamp(stamp);
    if (!NavStatusSucceeded(collected) || n == 0 || agent.corridor.GetLastPoly() != m_PathBuffer[0])
        return;

    // Polygons crossed while waiting go in front of the result.
    const int k = agent.corridor.GetPathCount();
    if (k >= 2)
    {
        const int front = k - 1;
        const int capacity = int(m_PathBuffer.size());
        if (front + n > capacity)
            n = capacity - front;
        if (n > 0)
            std::copy_backward(m_PathBuffer.data(), m_PathBuffer.data() + n, m_PathBuffer.data() + front + n);
        std::copy(agent.corridor.GetPath().data(), agent.corridor.GetPath().data() + front, m_PathBuffer.data());
        n += front;
    }
    const bool partial = (finalStatus & kNavStatusIncomplete) != 0;
    Vector3f target = endPos;
    if (m_PathBuffer[size_t(n - 1)] != agent.targetPolygon &&
        NavStatusFailed(m_MainQuery->NearestPointOnPolygon(m_PathBuffer[size_t(n - 1)], endPos, &target)))
        return;
    agent.corridor.SetPath(target, *m_MainQuery, m_PathBuffer.data(), n, partial);
}

void CrowdManager::ServePathQueue()
{
    int budget = m_MaxPathIterationsPerFrame;
    int position = 0;
    while (position < m_PathQueueCount && budget > 0)
    {
        const int agentIndex = m_PathQueue[size_t(position)];
        CrowdAgentSlot& agent = m_Agents[size_t(agentIndex)];
        const bool removed = [&]()
        {
            if ((agent.flags & kCrowdAgentInUse) == 0 || (agent.flags & kCrowdAgentInPathQueue) == 0)
            {
                if (agent.targetState == kCrowdTargetSearching)
                    CancelPathRequest();
                return true;
            }
            if (agent.targetState == kCrowdTargetQueued)
            {
                NavMeshPolyRef ref = 0;
                Vector3f point = agent.targetPosition;
                m_MainQuery->FindNearestPoly(agent.targetPosition, SearchExtents(agent.params.radius),
                                             &m_Filters[size_t(agentIndex)], &ref, &point);
                agent.targetPolygon = ref;
                if (ref == 0)
                    return true;
                agent.projectedTarget = point;
                uint32_t id = 0;
                if (agent.corridor.GetFirstPoly() != 0)
                    id = m_PathRequest.Start(agent.corridor.GetFirstPoly(), ref, agent.corridor.GetPosition(), point,
                                             m_Filters[size_t(agentIndex)], m_RecordPathQueryInfo);
                if (id == 0)
                    return true;
                m_CurrentRequestId = id;
                agent.targetState = kCrowdTargetSearching;
                // The agent holds its place while it waits.
                const NavMeshPolyRef start = agent.corridor.GetFirstPoly();
                agent.corridor.SetPath(agent.corridor.GetPosition(), *m_MainQuery, &start, 1, false);
            }
            if (agent.targetState == kCrowdTargetSearching)
            {
                int used = 0;
                m_PathRequest.Advance(budget, &used);
                budget -= used;
                const NavStatus status = m_PathRequest.GetStatus();
                if (m_PathRequest.GetRequestId() != m_CurrentRequestId || NavStatusFailed(status))
                {
                    agent.corridor.SetValid(false);
                    return true;
                }
                if (NavStatusSucceeded(status))
                {
                    TakePathResult(agentIndex);
                    return true;
                }
                return false;
            }
            return true;
        }();
        if (removed)
        {
            RemoveQueueEntry(position);
            m_PathRequest.Cancel();
            m_CurrentRequestId = 0;
        }
        else
            ++position;
    }
}

void CrowdManager::OptimizeOneTopology(float deltaTime)
{
    int chosen = -1;
    float best = kTopologyInterval;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgentSlot& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        if (agent.state != kCrowdAgentWalking || agent.corridor.GetPathCount() < 3)
            continue;
        agent.topologyTime += deltaTime;
        if (agent.topologyTime > best)
        {
            best = agent.topologyTime;
            chosen = m_ActiveAgents[size_t(i)];
        }
    }
    if (chosen < 0)
        return;
    CrowdAgentSlot& agent = m_Agents[size_t(chosen)];
    AgentCorridor& corridor = agent.corridor;
    corridor.OptimizeTopology(*m_MainQuery, &m_Filters[size_t(chosen)]);
    agent.topologyTime = 0.0f;
    if (m_RecordPathQueryInfo)
        if (PathQueryInfoHolder* holder = FindPathQueryInfoHolder(MakeHandleFor(chosen)))
        {
            const CrowdHandle handle = holder->info->agent;
            FreePathQueryInfo(holder->info);
            holder->info = BuildPathQueryInfo(handle, corridor.GetFirstPoly(), corridor.GetLastPoly(),
                                              corridor.GetPosition(), corridor.GetTarget(), m_MainQuery->GetNodePool());
        }
}

void CrowdManager::JobForEach(void* userData, unsigned job)
{
    CrowdManager& crowd = *static_cast<CrowdManager*>(userData);
    const int start = crowd.m_JobStart[job];
    for (int i = start; i < start + crowd.m_JobAgentCount[job]; ++i)
        crowd.m_CurrentStep(crowd, int(job), crowd.m_ActiveAgents[size_t(i)]);
}

void CrowdManager::RunParallelStep(AgentStep step)
{
    m_CurrentStep = step;
    if (m_JobCount == 1 || !JobQueueExists())
    {
        for (int job = 0; job < m_JobCount; ++job)
            JobForEach(this, unsigned(job));
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, JobForEach, this, unsigned(m_JobCount));
    CompleteFence(fence);
}

void CrowdManager::ValidateAgent(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state == kCrowdAgentOnLink)
        return;
    NavMeshQuery& query = *crowd.m_Queries[job];
    const QueryFilter& filter = crowd.m_Filters[size_t(index)];
    NavMeshPolyRef ref = 0;
    Vector3f pos;
    if (!agent.corridor.Validate(query, agent, &filter, &ref, &pos))
    {
        agent.corridor.Reset(ref, pos);
        crowd.ResetWalls(agent);
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
        agent.flags = uint8_t((agent.flags & ~kCrowdAgentInPathQueue) | kCrowdAgentReplan);
        agent.targetPolygon = 0;
        agent.state = kCrowdAgentIdle;
        agent.remainingDistance = -1.0f;
        agent.desiredVelocity = Vector3f(0, 0, 0);
    }
    if ((agent.flags & kCrowdAgentHasDestination) == 0 || !agent.RepathsAutomatically())
        return;
    const AgentCorridor& corridor = agent.corridor;
    if (!corridor.IsValid())
        agent.flags |= kCrowdAgentReplan;
    else if (corridor.IsPartial() &&
             (corridor.GetMeshStamp() == 0 || corridor.GetMeshStamp() != corridor.GetMeshVersion()) &&
             agent.cornerCount > 0 && (agent.cornerFlags[0] & kCornerEnd) != 0 &&
             DistanceSq(agent.cornerPoints[0], agent.position) < agent.params.radius * agent.params.radius)
        agent.flags |= kCrowdAgentReplan;
}

void CrowdManager::CornersAndSteering(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state != kCrowdAgentWalking)
        return;
    FindAgentCorners(agent, *crowd.m_Queries[job], crowd.m_Filters[size_t(index)]);
    // Straight at the first corner; slowing into the path's end (as fast as it can still brake) so the agent
    // stops on it.
    agent.desiredVelocity = Vector3f(0, 0, 0);
    agent.desiredSpeed = 0.0f;
    if (agent.cornerCount == 0)
        return;
    Vector3f toCorner = agent.cornerPoints[0] - agent.position;
    toCorner.y = 0.0f;
    const float distance = Magnitude(toCorner);
    if (distance <= 0.0f)
        return;
    float speed = agent.params.maxSpeed;
    if ((agent.cornerFlags[0] & kCornerEnd) != 0 && crowd.m_DeltaTime > 0.0f)
        speed = std::min({speed, distance / crowd.m_DeltaTime, std::sqrt(agent.params.maxAcceleration * distance)});
    agent.desiredSpeed = speed;
    agent.desiredVelocity = toCorner * (speed / distance);
}

void CrowdManager::Integrate(CrowdManager& crowd, int, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    // Without avoidance the wanted velocity is taken as it is.
    agent.newVelocity = agent.desiredVelocity;
    agent.previousPosition = agent.position;
    if (agent.state == kCrowdAgentOnLink)
        return;
    const float dt = crowd.m_DeltaTime;
    agent.position = agent.position + agent.velocity * dt;
    const float maxStep = agent.params.maxAcceleration * dt;
    if ((agent.flags & kCrowdAgentBraking) != 0)
    {
        if (SqrMagnitude(agent.desiredVelocity) > SqrMagnitude(agent.velocity))
        {
            agent.velocity = Approach(agent.velocity, agent.desiredVelocity, maxStep);
            agent.desiredVelocity = agent.newVelocity = agent.velocity;
        }
        else
            agent.newVelocity = agent.velocity = agent.desiredVelocity;
        return;
    }
    agent.velocity = Approach(agent.velocity, agent.newVelocity, maxStep);
}

void CrowdManager::MoveAlongSurface(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state == kCrowdAgentOnLink)
    {
        agent.remainingDistance = INFINITY;
        return;
    }
    NavMeshQuery& query = *crowd.m_Queries[job];
    const QueryFilter& filter = crowd.m_Filters[size_t(index)];
    agent.corridor.MovePosition(agent.position, query, &filter);
    agent.position = agent.corridor.GetPosition();
    if (agent.state == kCrowdAgentIdle)
    {
        const NavMeshPolyRef first = agent.corridor.GetFirstPoly();
        if (agent.corridor.GetPathCount() == 0)
            agent.corridor.ResetInvalid();
        else
            agent.corridor.Reset(first, agent.position);
    }
    agent.corridor.FindCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerPolygons, &agent.cornerCount,
                               kCrowdMaxCorners, query);
    agent.remainingDistance = RemainingDistance(agent);
}

void CrowdManager::MeasureVelocity(CrowdManager& crowd, int, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    agent.previousPosition = (agent.position - agent.previousPosition) * (1.0f / crowd.m_DeltaTime);
}

void CrowdManager::Update(float deltaTime)
{
    m_ActiveAgentCount = 0;
    for (int i = 0; i < m_AgentCapacity; ++i)
        if ((m_Agents[size_t(i)].flags & kCrowdAgentInUse) != 0)
            m_ActiveAgents[size_t(m_ActiveAgentCount++)] = i;
    m_LinksInUse.clear();
    for (int i = 0; i < m_ActiveAgentCount; ++i)
        if (const NavMeshPolyRef link = m_LinkTraversals[size_t(m_ActiveAgents[size_t(i)])].linkPolygon)
            m_LinksInUse.insert(link);
    if (m_ActiveAgentCount == 0 || !m_Bound)
        return;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[size_t(i)].shape != kCrowdObstacleFree)
            m_ActiveObstacles[size_t(m_ActiveObstacleCount++)] = i;

    m_DeltaTime = deltaTime;
    m_JobCount = CrowdJobCount(m_ActiveAgentCount, JobQueueExists() ? GetJobQueueThreadCount() : 0);
    SplitJobRanges(m_ActiveAgentCount, m_JobCount, m_JobStart, m_JobAgentCount);

    RunParallelStep(ValidateAgent);
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[size_t(i)];
        CrowdAgentSlot& agent = m_Agents[size_t(index)];
        if ((agent.flags & kCrowdAgentReplan) != 0)
        {
            SetAgentTarget(MakeHandleFor(index), agent.targetPosition);
            agent.flags &= uint8_t(~kCrowdAgentReplan);
        }
    }
    ServePathQueue();
    OptimizeOneTopology(deltaTime);
    RunParallelStep(CornersAndSteering);
    RunParallelStep(Integrate);
    RunParallelStep(MoveAlongSurface);
    RunParallelStep(MeasureVelocity);
}
