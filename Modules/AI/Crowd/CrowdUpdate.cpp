// The crowd's update: the serial steps on the calling thread and the per-agent steps in job ranges, each job
// with the query of its index. Jobs write only the agents of their own range; every fence is completed here.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTopologyInterval = 0.5f;

Vector3f UpdateSearchExtents(float radius)
{
    return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius);
}

float DistanceSq(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b);
}
} // namespace

// Takes an entry out and closes the gap, so the rest keep their order and the next entry now
// stands at the same position; ServePathQueue therefore does not advance after it. The agent's
// target state goes back to none, whether its search succeeded or not.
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
    // Kept even when the result is dropped below; ValidateAgent compares it with the mesh version
    // to see whether a partial path is worth searching again.
    agent.corridor.SetMeshStamp(stamp);
    // The search began at the polygon the agent stood on, which is still the last of its corridor
    // unless the corridor was changed meanwhile; a result that starts elsewhere cannot be joined
    // on.
    if (!NavStatusSucceeded(collected) || n == 0 || agent.corridor.GetLastPoly() != m_PathBuffer[0])
        return;

    // Polygons crossed while waiting go in front of the result.
    const int k = agent.corridor.GetPathCount();
    if (k >= 2)
    {
        // The last polygon of the corridor is the first of the result and is taken once: with A B
        // C walked and C D E found, front is 2 and the path becomes A B C D E.
        const int front = k - 1;
        const int capacity = int(m_PathBuffer.size());
        if (front + n > capacity)
            n = capacity - front;
        // The result moves up within the same buffer, so it is copied from its end; forwards it
        // could overwrite entries not yet moved.
        if (n > 0)
            std::copy_backward(m_PathBuffer.data(), m_PathBuffer.data() + n, m_PathBuffer.data() + front + n);
        std::copy(agent.corridor.GetPath().data(), agent.corridor.GetPath().data() + front, m_PathBuffer.data());
        n += front;
    }
    const bool partial = (finalStatus & kNavStatusIncomplete) != 0;
    Vector3f target = endPos;
    // A path that ends in another polygon than the target's needs its end point on that last
    // polygon, otherwise corridor and target would not agree.
    if (m_PathBuffer[size_t(n - 1)] != agent.targetPolygon &&
        NavStatusFailed(m_MainQuery->NearestPointOnPolygon(m_PathBuffer[size_t(n - 1)], endPos, &target)))
        return;
    agent.corridor.SetPath(target, *m_MainQuery, m_PathBuffer.data(), n, partial);
}

// Works through the queue from the front with an iteration budget shared by its entries. With 100
// iterations and a first search that ends after 30, the next entry gets 70; a search not finished
// then stays queued, and m_PathRequest and m_CurrentRequestId carry it to the next update. Entries
// dropped without a search cost nothing.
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
            // The slot was freed, or its queue flag cleared since the entry was made, as
            // ValidateAgent does when it resets an agent. A running search is cancelled, as its
            // result is no longer wanted.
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
                m_MainQuery->FindNearestPoly(agent.targetPosition, UpdateSearchExtents(agent.params.radius),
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
                // The one polygon kept is also the start of the search, which TakePathResult later
                // matches with the corridor's last polygon.
                agent.corridor.SetPath(agent.corridor.GetPosition(), *m_MainQuery, &start, 1, false);
            }
            if (agent.targetState == kCrowdTargetSearching)
            {
                int used = 0;
                m_PathRequest.Advance(budget, &used);
                budget -= used;
                const NavStatus status = m_PathRequest.GetStatus();
                // A request with another id would bring the path of some other search. Marking the
                // corridor invalid lets ValidateAgent ask for a new path in the next update, under
                // the conditions it checks there.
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
            // Cancelling after the removal also clears a request whose result was just collected,
            // so the single m_PathRequest is free for the entry that moved up.
            RemoveQueueEntry(position);
            m_PathRequest.Cancel();
            m_CurrentRequestId = 0;
        }
        else
            ++position;
    }
}

// Improves at most one corridor an update, the one that has waited longest beyond half a second.
// Of agents at 0.6, 0.9 and 0.4 seconds the second is chosen and starts again at 0, while the
// first keeps its time for a later turn. Corridors of fewer than three polygons and agents not
// walking gather no time.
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

// Returns only when the whole crowd has taken the step, which lets the next step read any agent
// and makes the single m_CurrentStep enough. Without a job queue, or with one job, the ranges run
// here one after another under the same job numbers.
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

// Checks the corridor against the present mesh and decides whether the agent needs a new path. It
// writes only its own agent and leaves a flag for Update, because setting a target concerns the
// queue shared by the crowd.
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
    // An invalid corridor asks for a new path at once. A partial one does so only near its end and
    // when the mesh has changed since the search, a stamp of 0 counting as changed; otherwise a
    // goal out of reach would be searched for again in update after update.
    const AgentCorridor& corridor = agent.corridor;
    if (!corridor.IsValid())
        agent.flags |= kCrowdAgentReplan;
    else if (corridor.IsPartial() &&
             (corridor.GetMeshStamp() == 0 || corridor.GetMeshStamp() != corridor.GetMeshVersion()) &&
             agent.cornerCount > 0 && (agent.cornerFlags[0] & kCornerEnd) != 0 &&
             DistanceSq(agent.cornerPoints[0], agent.position) < agent.params.radius * agent.params.radius)
        agent.flags |= kCrowdAgentReplan;
}

Quaternionf CrowdManager::TileRotation(NavMeshPolyRef ref) const
{
    const NavMeshTile* tile = ref != 0 ? m_NavMesh->GetTileByRef(ref) : nullptr;
    if (tile == nullptr || !tile->hasTransform)
        return Quaternionf::identity();
    // As the tile's matrices see it: a zero rotation (a surface never placed) turns nothing.
    const float lengthSq = Dot(tile->rotation, tile->rotation);
    return lengthSq > 0.0f ? tile->rotation * (1.0f / std::sqrt(lengthSq)) : Quaternionf::identity();
}

// Puts agents and obstacles into the grid with the boxes they sweep within the horizon. Cells take
// the average box size, at least 1: two agents of radius 0.5 moving along x at 3 and 0 with a
// horizon of 2 cover 7 and 1, so cells are 4 wide.
void CrowdManager::BuildNeighbourGrid()
{
    const float h = m_TimeHorizon;
    m_Grid->Clear();
    const int total = m_ActiveAgentCount + m_ActiveObstacleCount;
    float sx = 0.0f, sz = 0.0f;
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const CrowdAgentSlot& a = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        sx += 2.0f * a.params.radius + std::fabs(a.velocity.x) * h;
        sz += 2.0f * a.params.radius + std::fabs(a.velocity.z) * h;
    }
    for (int i = 0; i < m_ActiveObstacleCount; ++i)
    {
        const CrowdObstacle& o = m_Obstacles[size_t(m_ActiveObstacles[size_t(i)])];
        sx += 2.0f * o.worldExtents.x + std::fabs(o.velocity.x) * h;
        sz += 2.0f * o.worldExtents.z + std::fabs(o.velocity.z) * h;
    }
    if (total > 0)
        m_Grid->SetCellSize(std::max(1.0f, sx / float(total)), std::max(1.0f, sz / float(total)));
    else
        m_Grid->SetCellSize(1.0f, 1.0f);
    // Each object covers where it goes within the horizon.
    auto add = [&](CrowdHandle handle, const Vector3f& p, const Vector3f& v, float ex, float ez)
    {
        const Vector3f q = p + v * h;
        m_Grid->Add(handle, std::min(p.x, q.x) - ex, std::min(p.z, q.z) - ez, std::max(p.x, q.x) + ex,
                    std::max(p.z, q.z) + ez);
    };
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[size_t(i)];
        const CrowdAgentSlot& a = m_Agents[size_t(index)];
        add(MakeHandleFor(index), a.position, a.velocity, a.params.radius, a.params.radius);
    }
    for (int i = 0; i < m_ActiveObstacleCount; ++i)
    {
        const int index = m_ActiveObstacles[size_t(i)];
        const CrowdObstacle& o = m_Obstacles[size_t(index)];
        add(MakeCrowdHandle(uint32_t(o.salt), index, kCrowdHandleObstacle), o.position, o.velocity, o.worldExtents.x,
            o.worldExtents.z);
    }
}

int SelectNeighbours(CrowdAgentSlot& agent, const NeighbourCandidate* candidates, int count, float horizon)
{
    // This is the desired velocity left by the previous update, because steering runs after the
    // neighbour step.
    Vector3f heading = agent.desiredVelocity;
    const bool behindTest = SqrMagnitude(heading) > 0.01f;
    if (behindTest)
        heading = Normalize(heading);
    int kept = 0;
    for (int c = 0; c < count; ++c)
    {
        const NeighbourCandidate& n = candidates[c];
        if (behindTest && Dot(heading, n.position - agent.position) < -(agent.params.radius + n.radius))
            continue;
        // Earliest possible contact, as if both went straight at each other: 10 apart with radii
        // of 0.5, maxSpeed 3.5 and a neighbour at speed 1 gives 9 / 4.5 = 2. Overlapping ones come
        // out negative and sort first.
        const float t = (Magnitude(agent.position - n.position) - n.radius - agent.params.radius) /
                        (agent.params.maxSpeed + Magnitude(n.velocity));
        if (t > horizon || (kept == kCrowdMaxNeighbours && t >= agent.neighbours[kept - 1].approachTime))
            continue;
        // Into the sorted list of the soonest 8, the last falling off when it is full.
        int at = kept < kCrowdMaxNeighbours ? kept++ : kept - 1;
        // A time of 2 put into 1, 3, 5 shifts 5 and 3 up and gives 1, 2, 3, 5. Equal times keep
        // the order of the candidates.
        for (; at > 0 && agent.neighbours[at - 1].approachTime > t; --at)
            agent.neighbours[at] = agent.neighbours[at - 1];
        agent.neighbours[at] = CrowdNeighbour{n.handle, t};
    }
    agent.neighbourCount = kept;
    return kept;
}

// Searches a square around the agent that reaches as far as it can travel within the horizon; as
// the grid holds swept boxes, objects that will enter the square are found too. At most 64 are
// looked at before SelectNeighbours picks the soonest.
void CrowdManager::CollectNeighbours(int agentIndex, CrowdAgentSlot& agent) const
{
    constexpr int kMaxCandidates = 64;
    const float reach = agent.params.radius + agent.params.maxSpeed * m_TimeHorizon;
    CrowdHandle found[kMaxCandidates];
    const int foundCount = m_Grid->Query(agent.position.x - reach, agent.position.z - reach, agent.position.x + reach,
                                         agent.position.z + reach, found, kMaxCandidates);
    NeighbourCandidate candidates[kMaxCandidates];
    int count = 0;
    for (int c = 0; c < foundCount; ++c)
    {
        const CrowdHandle handle = found[c];
        const int index = CrowdHandleIndex(handle);
        switch (CrowdHandleKind(handle))
        {
        case kCrowdHandleObstacle:
        {
            const CrowdObstacle& o = m_Obstacles[size_t(index)];
            const float radius = std::sqrt(o.worldExtents.x * o.worldExtents.x + o.worldExtents.z * o.worldExtents.z);
            candidates[count++] = NeighbourCandidate{handle, o.position, o.velocity, radius};
            break;
        }
        case kCrowdHandleAgent:
        {
            const CrowdAgentSlot& other = m_Agents[size_t(index)];
            // Less important agents are left to avoid this one.
            if (index == agentIndex || other.params.priority < agent.params.priority)
                continue;
            candidates[count++] = NeighbourCandidate{handle, other.position, other.velocity, other.params.radius};
            break;
        }
        default:
            ErrorStringMsg("CollectNeighbourObstacles. Unknown neighbour type %i", int(CrowdHandleKind(handle)));
            continue;
        }
    }
    SelectNeighbours(agent, candidates, count, m_TimeHorizon);
}

void CrowdManager::NeighboursAndWalls(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state == kCrowdAgentOnLink || (agent.params.updateFlags & kCrowdUpdateAvoid) == 0)
    {
        // An empty list also keeps the agent out of separation and of being pushed in
        // ResolveCollisions, not just out of avoidance.
        agent.neighbourCount = 0;
        return;
    }
    crowd.CollectNeighbours(index, agent);

    const float range = agent.params.radius + crowd.m_TimeHorizon * agent.params.maxSpeed * 0.5f;
    const Vector3f* goal = nullptr;
    if (agent.cornerCount == 0)
        goal = &agent.corridor.GetTarget();
    else if ((agent.cornerFlags[0] & (kCornerEnd | kCornerOffMeshConnection)) != 0)
        goal = &agent.cornerPoints[0];
    // Close to its goal or to a link's start the agent has no walls in avoidance, so they do not
    // weigh against a target beside an edge.
    if (goal != nullptr && SqrMagnitude(*goal - agent.position) < range * range)
    {
        agent.walls.Reset();
        return;
    }
    const float moved = 0.25f * range;
    // Walls are searched again only after a change of polygon or a move of more than a quarter of
    // the range. With radius 0.5, horizon 2 and maxSpeed 3 the range is 3.5 and the limit 0.875.
    if (agent.walls.polygon != agent.corridor.GetFirstPoly() ||
        SqrMagnitude(agent.position - agent.walls.centre) > moved * moved)
        agent.walls.Update(agent.corridor.GetFirstPoly(), agent.position, *crowd.m_Queries[job],
                           &crowd.m_Filters[size_t(index)], range);
}

// How much of the evasion falls on this agent: all when the other does not list it or is more
// important, half between equals. It reads the other's neighbour list, so the neighbour step must
// have finished for the whole crowd. An agent on a link has an empty list, which leaves the
// evasion to the others.
float AvoidanceResponsibility(const CrowdAgentSlot& agent, CrowdHandle agentHandle, const CrowdAgentSlot& other)
{
    bool listed = false;
    for (int i = 0; i < other.neighbourCount && !listed; ++i)
        listed = other.neighbours[i].handle == agentHandle;
    if (!listed || other.params.priority > agent.params.priority)
        return 1.0f;
    return other.params.priority == agent.params.priority ? 0.5f : 0.0f;
}

void CrowdManager::FillAvoidance(int agentIndex, AvoidanceSampler& sampler) const
{
    const CrowdAgentSlot& agent = m_Agents[size_t(agentIndex)];
    const Quaternionf rotation = TileRotation(agent.corridor.GetFirstPoly());
    sampler.Begin(rotation, agent.position, agent.params.radius, agent.params.height);
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    const CrowdHandle self = MakeHandleFor(agentIndex);
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const CrowdHandle handle = agent.neighbours[n].handle;
        const int index = CrowdHandleIndex(handle);
        if (CrowdHandleKind(handle) == kCrowdHandleObstacle)
        {
            const CrowdObstacle& o = m_Obstacles[size_t(index)];
            if (o.shape == kCrowdObstacleBox)
                sampler.AddBox(o.position, o.size, o.axisX, o.axisY, o.axisZ, o.velocity);
            else
                sampler.AddCapsule(o.position, o.size, o.axisY, o.velocity);
            continue;
        }
        const CrowdAgentSlot& other = m_Agents[size_t(index)];
        const float w = AvoidanceResponsibility(agent, self, other);
        const Quaternionf otherRotation = TileRotation(other.corridor.GetFirstPoly());
        const float differ = Dot(rotation - otherRotation, rotation - otherRotation);
        const float sum = Dot(rotation + otherRotation, rotation + otherRotation);
        // A quaternion and its negative turn the same way, so a small difference and a small sum
        // both mean equally oriented surfaces.
        if (differ <= 1e-10f || sum <= 1e-10f)
        {
            const float above = Dot(other.position - agent.position, up);
            // The other's feet are over this agent's head, or its head is under this agent's feet,
            // as on a bridge. At height 2 a neighbour 2.5 higher is left out.
            if (above > agent.params.height || above < -other.params.height)
                continue;
            sampler.AddCircle(other.position, other.velocity, other.params.radius, w);
        }
        else
        {
            // Standing on a differently turned surface: an upright capsule on its own up axis.
            const Vector3f otherUp = RotateVectorByQuat(otherRotation, Vector3f(0, 1, 0));
            const float half = other.params.height * 0.5f;
            // Positions are at the feet, so the capsule's centre lies half the height up.
            sampler.AddCapsule(other.position + otherUp * half,
                               Vector3f(other.params.radius, half, other.params.radius), otherUp, other.velocity);
        }
    }
    for (int i = 0; i < agent.walls.count; ++i)
        sampler.AddWall(agent.walls.segments[i].start, agent.walls.segments[i].end);
}

void CrowdManager::FillAvoidanceSampler(CrowdHandle handle, AvoidanceSampler& sampler) const
{
    const int index = AgentIndex(handle);
    if (index >= 0 && m_Bound)
        FillAvoidance(index, sampler);
}

// Writes only newVelocity while other jobs read velocity, so the choice does not depend on which
// agent comes first. Integrate then moves velocity toward it.
void CrowdManager::Avoid(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state == kCrowdAgentOnLink)
        return;
    if ((agent.params.updateFlags & kCrowdUpdateAvoid) == 0)
    {
        agent.newVelocity = agent.desiredVelocity;
        return;
    }
    AvoidanceSampler& sampler = crowd.m_Samplers[size_t(job)];
    crowd.FillAvoidance(index, sampler);
    // m_AvoidanceParams has five entries, so a higher quality uses the last.
    const int quality = std::min(int(agent.params.avoidanceQuality), 4);
    agent.newVelocity = sampler.Sample(agent.velocity, agent.desiredVelocity, crowd.m_AvoidanceParams[quality],
                                       agent.desiredSpeed, crowd.m_TimeHorizon, nullptr);
}

// Brings the position left by integration and collisions back onto the mesh, then finds the
// corners and the remaining distance. TriggerLinks uses these corners in the same update,
// NeighboursAndWalls in the next.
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
    // An idle agent that is pushed about keeps just the polygon it stands on, so its corridor does
    // not grow with the pushes.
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

// From here until Integrate stores the next start, previousPosition holds the velocity really
// covered in the frame, with collisions, surface and link movement included. The division relies
// on a delta time other than 0.
void CrowdManager::MeasureVelocity(CrowdManager& crowd, int, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    agent.previousPosition = (agent.position - agent.previousPosition) * (1.0f / crowd.m_DeltaTime);
}

// The order matters: paths are settled before steering, neighbours are chosen before anyone is
// moved by integration, and corners are found after collisions, where the agents really end up.
void CrowdManager::Update(float deltaTime)
{
    m_ActiveAgentCount = 0;
    for (int i = 0; i < m_AgentCapacity; ++i)
        if ((m_Agents[size_t(i)].flags & kCrowdAgentInUse) != 0)
            m_ActiveAgents[size_t(m_ActiveAgentCount++)] = i;
    // Rebuilt from the traversals of the active agents, so the link of a despawned agent does not
    // stay taken; this happens even when the crowd is not bound.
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
    // Serial, because SetAgentTarget may change the queue shared by the crowd. As it comes before
    // ServePathQueue, a new target can get its search in this very update.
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
    BuildNeighbourGrid();
    RunParallelStep(NeighboursAndWalls);
    RunParallelStep(CornersAndSteering);
    // Separation, avoidance and integration each read other agents that the step before writes, so each
    // waits for the whole crowd.
    RunParallelStep(Separate);
    RunParallelStep(Avoid);
    RunParallelStep(Integrate);
    ResolveCollisions();
    RunParallelStep(MoveAlongSurface);
    // The polygons' height is coarse: where the data has exact ground, agents stand on it.
    if (m_HeightMeshQuery != nullptr && m_HeightMeshQuery->HasHeightData())
        for (int i = 0; i < m_ActiveAgentCount; ++i)
            if (CrowdAgentSlot& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])]; agent.state != kCrowdAgentOnLink)
                m_HeightMeshQuery->GetHeight(agent.position);
    // Needs the corners just found by MoveAlongSurface. AnimateLinks follows, so that an agent
    // starts crossing in the update in which it gets the link.
    TriggerLinks();
    AnimateLinks(deltaTime);
    RunParallelStep(MeasureVelocity);
}
