/*
 * Keeps a crowd agent's polygon path usable while the agent moves: FindAgentCorners asks the
 * corridor for its next corners, falls back to Validate when that fails, and then tries to shorten
 * the path. The path's first polygon goes with m_Position and its last with m_Target, so methods
 * that cut or splice the path read the polygons they need before changing it. Validate also works
 * on the agent slot, since it can move the agent and ask for a replan. The distance functions read
 * the corners stored in the slot, so those must be refreshed first.
 */
#include "Modules/AI/Crowd/AgentCorridor.h"

#include "Modules/AI/Crowd/CorridorMerge.h"
#include "Modules/AI/Crowd/CrowdAgent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMaxSlideVisited = 16;
constexpr int kMaxShortcutPolygons = 32;
constexpr int kValidateAhead = 8;
// Counted from the first blocked polygon itself, so at most 20 polygons after it are looked at.
constexpr int kRepairWindow = 21;
constexpr int kRepairIterations = 128;
constexpr int kRepairMaxPath = 128;
// The square of 0.01, compared with squared distances so that no root is needed.
constexpr float kCornerSnapSq = 0.0001f;
constexpr int kTopologyIterations = 8;
constexpr int kTopologyMaxPath = 8;

float DistanceSqXZ(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

Vector3f NearestPolyHalfExtents(float radius)
{
    return Vector3f(20.0f * radius, 15.0f * radius, 20.0f * radius);
}
} // namespace

void AgentCorridor::Reset(NavMeshPolyRef ref, const Vector3f& pos)
{
    if (ref == 0)
    {
        ResetInvalid();
        return;
    }
    m_Path.resize_uninitialized(1);
    m_Path[0] = ref;
    m_Position = pos;
    m_Target = pos;
    m_Flags = kValid;
    m_MeshStamp = GetMeshVersion();
}

// The path keeps one entry of 0 rather than becoming empty, so GetPathCount gives 1 here and
// IsValid is what tells the state. Position and target keep their old values.
void AgentCorridor::ResetInvalid()
{
    m_Path.resize_uninitialized(1);
    m_Path[0] = 0;
    m_Flags = 0;
    m_MeshStamp = GetMeshVersion();
}

void AgentCorridor::SetPath(const Vector3f& target, const NavMeshQuery& query, const NavMeshPolyRef* path, int count,
                            bool partial)
{
    if (count < 1)
        return;
    // Rounds up to a multiple of 16 and adds 16, which leaves 16 to 31 spare slots: count 16
    // reserves 32, count 17 reserves 48.
    const size_t wanted = size_t((count + 31) & ~15);
    if (m_Path.capacity() < wanted)
        m_Path.reserve(wanted);
    // The raw target stands in until the projection succeeds, so a failed projection still leaves
    // the requested point.
    m_Target = target;
    m_Path.assign(path, path + count);
    // Overwrites the whole flag byte, so a pending whole-path check is dropped too; callers that
    // need the old flags must save them.
    m_Flags = uint8_t(kValid | (partial ? kPartial : 0));
    Vector3f projected;
    if (NavStatusSucceeded(query.ProjectOntoPolygon(&projected, path[count - 1], target)))
        m_Target = projected;
}

void AgentCorridor::MovePosition(const Vector3f& pos, NavMeshQuery& query, const QueryFilter* filter)
{
    // Height is left out of the test: a change in y alone does not move the corridor.
    if (pos.x == m_Position.x && pos.z == m_Position.z)
        return;
    Vector3f reached;
    NavMeshPolyRef visited[kMaxSlideVisited];
    int visitedCount = 0;
    const NavStatus status = query.SlideAlongSurface(GetFirstPoly(), m_Position, pos, filter, &reached, visited,
                                                     &visitedCount, kMaxSlideVisited);
    if (!NavStatusSucceeded(status))
        return;
    // The merge has to come before the projection, because GetFirstPoly must already name the
    // polygon the slide ended on.
    MergeVisitedReversed(m_Path, visited, visitedCount);
    Vector3f projected;
    if (NavStatusSucceeded(query.ProjectOntoPolygon(&projected, GetFirstPoly(), reached)))
        m_Position = projected;
    else
        m_Position = reached;
}

void AgentCorridor::CollapseToTarget()
{
    // Read before the resize below cuts the path down to its first entry.
    const NavMeshPolyRef last = GetLastPoly();
    m_Position = m_Target;
    m_Path.resize_uninitialized(1);
    m_Path[0] = last;
}

NavStatus AgentCorridor::FindCorners(Vector3f* points, uint8_t* flags, NavMeshPolyRef* polygons, int* count,
                                     int maxCorners, const NavMeshQuery& query) const
{
    *count = 0;
    int found = 0;
    const NavStatus status = query.StraightenPath(m_Position, m_Target, m_Path.data(), int(m_Path.size()), points,
                                                  flags, polygons, &found, maxCorners);
    if (found == 0)
        return status;

    // Skips leading corners the agent already stands on, within 0.01 horizontally. A corner that
    // starts an off-mesh connection is kept even at no distance, since the agent still has to take
    // it.
    int first = 0;
    while (first < found && (flags[first] & kCornerOffMeshConnection) == 0 &&
           DistanceSqXZ(points[first], m_Position) <= kCornerSnapSq)
        ++first;
    int kept = 0;
    // Compacts the three arrays in place; kept never passes i, so nothing is overwritten before it
    // is read. The list ends with the first off-mesh connection, as steering cannot go straight on
    // past it.
    for (int i = first; i < found; ++i)
    {
        points[kept] = points[i];
        flags[kept] = flags[i];
        polygons[kept] = polygons[i];
        ++kept;
        if ((flags[i] & kCornerOffMeshConnection) != 0)
            break;
    }
    *count = kept;
    return kNavStatusSuccess | (status & kNavStatusIncomplete);
}

void AgentCorridor::OptimizeVisibility(const Vector3f& next, const NavMeshQuery& query, const QueryFilter* filter)
{
    SurfaceRayHit hit;
    NavMeshPolyRef crossed[kMaxShortcutPolygons];
    int crossedCount = 0;
    const NavStatus status = query.CastAlongSurface(GetFirstPoly(), m_Position, next, filter, &hit, crossed,
                                                    &crossedCount, kMaxShortcutPolygons);
    // Only a ray that got practically all the way to next counts as straight reach, and a ray that
    // stayed in one polygon has nothing to shorten.
    if (NavStatusSucceeded(status) && crossedCount > 1 && hit.t > 0.99f)
        MergeVisitedPrefix(m_Path, crossed, crossedCount);
}

bool AgentCorridor::OptimizeTopology(NavMeshQuery& query, const QueryFilter* filter)
{
    NavStatus status = query.BeginPathSearch(GetFirstPoly(), GetLastPoly(), m_Position, m_Target, filter);
    if (NavStatusFailed(status))
        return false;
    status = query.ContinuePathSearch(kTopologyIterations);
    int count = 0;
    if (NavStatusSucceeded(status))
        status = query.FinishPathSearchAlong(&count, m_Path.data(), int(m_Path.size()));
    NavMeshPolyRef shortcut[kTopologyMaxPath];
    if (!NavStatusSucceeded(status) || !NavStatusSucceeded(query.TakePath(shortcut, &count, kTopologyMaxPath)))
        return false;
    // The merge works on a copy, so a refused merge leaves the corridor untouched and SetPath
    // never reads from the array it is assigning.
    dynamic_array<NavMeshPolyRef> path(m_Path);
    if (!MergeVisitedPrefix(path, shortcut, count))
        return false;
    const uint8_t flags = m_Flags;
    const uint32_t stamp = m_MeshStamp;
    const Vector3f position = m_Position;
    SetPath(m_Target, query, path.data(), int(path.size()), IsPartial());
    m_Flags = flags;
    m_Position = position;
    m_MeshStamp = stamp;
    return true;
}

bool AgentCorridor::MoveOverLink(NavMeshPolyRef linkRef, const Vector3f& agentPos, Vector3f* linkStart,
                                 Vector3f* linkEnd, const NavMeshQuery& query)
{
    const int count = int(m_Path.size());
    int index = 0;
    while (index < count && m_Path[index] != linkRef)
        ++index;
    // True when the link is not in the path and also when it is the last entry, where no polygon
    // follows to land on.
    if (index >= count - 1)
        return false;

    NavMeshPolyRef previous = 0, next = 0;
    if (index > 0)
    {
        // Both neighbours are read before the erase shifts the entries. With the path A, link, B,
        // C the index is 1, two entries go and B becomes the first polygon.
        previous = m_Path[index - 1];
        next = m_Path[index + 1];
        m_Path.erase(m_Path.begin(), m_Path.begin() + index + 1);
    }

    const NavMesh* navMesh = query.GetAttachedNavMesh();
    const OffMeshConnection* connection = navMesh->GetOffMeshConnection(linkRef);
    if (connection == nullptr)
        return false;
    // A connection with width is crossed along a segment, so the crossing points depend on where
    // the agent is; one without width has fixed end points.
    const NavStatus status =
        connection->width > 0.0f
            ? navMesh->GetOffMeshConnectionSegmentPoints(previous, linkRef, next, agentPos, linkStart, linkEnd)
            : navMesh->GetOffMeshConnectionEndPoints(previous, linkRef, linkStart, linkEnd);
    if (!NavStatusSucceeded(status))
        return false;
    m_Position = *linkEnd;
    return true;
}

bool AgentCorridor::Validate(NavMeshQuery& query, CrowdAgentSlot& agent, const QueryFilter* filter, NavMeshPolyRef* ref,
                             Vector3f* pos)
{
    const NavMesh* navMesh = query.GetAttachedNavMesh();
    const Vector3f entryPosition = agent.position;
    *ref = GetFirstPoly();
    *pos = agent.position;
    auto walkable = [&](NavMeshPolyRef polygon) { return filter->PassFilter(navMesh->GetPolyFlags(polygon)); };

    // The agent's own polygon is settled first. If it is no longer walkable, the agent is moved to
    // the nearest one that is, and the rest of the check goes on from there.
    if (!walkable(*ref))
    {
        *ref = 0;
        query.FindNearestPoly(agent.position, NearestPolyHalfExtents(agent.params.radius), filter, ref, pos);
        if (*ref == 0)
            return false;
        agent.position = *pos;
    }

    if (agent.state == kCrowdAgentIdle)
    {
        // An idle agent has no path to keep, so the corridor shrinks to the polygon it stands on.
        Reset(*ref, *pos);
        return true;
    }

    const int count = int(m_Path.size());
    int checked = count < kValidateAhead ? count : kValidateAhead;
    // The request is used up by this one check; otherwise only the first 8 polygons are tested on
    // each call.
    if ((m_Flags & kCheckWholePath) != 0)
    {
        checked = count;
        ClearWholePathCheck();
    }
    int i = 0;
    while (i < checked && walkable(m_Path[i]))
        ++i;
    if (i == checked)
        return true;

    // Looks for the first walkable polygon behind the gap. With 40 polygons and the gap at 3, j
    // runs from 4 to 23; with 10 polygons it stops at the path's end.
    const int windowEnd = i + kRepairWindow < count ? i + kRepairWindow : count;
    int j = i + 1;
    while (j < windowEnd && !walkable(m_Path[j]))
        ++j;

    NavMeshPolyRef rejoinRef = 0;
    Vector3f rejoinPos = m_Target;
    if (j < windowEnd)
        rejoinRef = m_Path[j];
    else
    {
        // The gap is longer than the window but the path goes on behind it. The agent may keep
        // going while at least its first two polygons are walkable.
        if (i + kRepairWindow < count)
            return i > 1;
        // Everything from the gap to the end is blocked, so the path gets a new end near the
        // target.
        query.FindNearestPoly(m_Target, NearestPolyHalfExtents(agent.params.radius), filter, &rejoinRef, &rejoinPos);
        if (rejoinRef == 0)
            return i > 1;
        // Makes the tail copied below empty, since the repaired part already ends at the new
        // target polygon.
        j = count - 1;
    }

    NavStatus status = query.BeginPathSearch(*ref, rejoinRef, entryPosition, rejoinPos, filter);
    if (!NavStatusFailed(status))
        status = query.ContinuePathSearch(kRepairIterations);
    int found = 0;
    if (!NavStatusFailed(status))
        status = query.FinishPathSearch(&found);
    // An incomplete search did not arrive at the rejoin polygon, so the old tail could not be
    // attached to it.
    if (NavStatusFailed(status) || (status & kNavStatusIncomplete) != 0)
        return false;
    NavMeshPolyRef repaired[kRepairMaxPath];
    if (NavStatusFailed(query.TakePath(repaired, &found, kRepairMaxPath)))
        return false;

    const NavMeshPolyRef oldLast = GetLastPoly();
    dynamic_array<NavMeshPolyRef> newPath(kMemAI);
    // The repaired part already contains polygon j, so the tail starts at j + 1: 5 found polygons
    // with 12 in the path and j at 6 give 5 + 5 = 10.
    newPath.reserve(size_t(found + (count - 1 - j)));
    newPath.assign(repaired, repaired + found);
    for (int k = j + 1; k < count; ++k)
        newPath.push_back(m_Path[k]);
    // The last polygon differs only when the end had to be replaced near the target; a short path
    // of that kind asks for a fresh plan.
    if (newPath.size() <= 7 && agent.RepathsAutomatically() && newPath[newPath.size() - 1] != oldLast)
        agent.flags |= kCrowdAgentReplan;
    SetPath(rejoinPos, query, newPath.data(), int(newPath.size()), IsPartial());
    return true;
}

// Length of the way through the stored corners. Corners at (3, 0, 0) and (3, 0, 4) seen from the
// origin give 3 + 4 = 7.
float RemainingDistance(const CrowdAgentSlot& agent)
{
    if (agent.cornerCount == 0)
        return Magnitude(agent.corridor.GetTarget() - agent.position);
    // The corners stop short of the path's end, so the true length is not known and must not look
    // like a small one.
    if ((agent.cornerFlags[agent.cornerCount - 1] & kCornerEnd) == 0)
        return INFINITY;
    float sum = 0.0f;
    Vector3f from = agent.position;
    for (int i = 0; i < agent.cornerCount; ++i)
    {
        sum += Magnitude(agent.cornerPoints[i] - from);
        from = agent.cornerPoints[i];
    }
    return sum;
}

void FindAgentCorners(CrowdAgentSlot& agent, NavMeshQuery& query, const QueryFilter& filter)
{
    AgentCorridor& corridor = agent.corridor;
    NavStatus status = corridor.FindCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerPolygons,
                                            &agent.cornerCount, kCrowdMaxCorners, query);
    if (NavStatusFailed(status))
    {
        // Corners can fail because of a polygon far down the path, which the usual check of the
        // first 8 would miss.
        corridor.RequestWholePathCheck();
        NavMeshPolyRef ref = 0;
        Vector3f pos;
        if (corridor.Validate(query, agent, &filter, &ref, &pos))
        {
            status = corridor.FindCorners(agent.cornerPoints, agent.cornerFlags, agent.cornerPolygons,
                                          &agent.cornerCount, kCrowdMaxCorners, query);
            corridor.ClearWholePathCheck();
        }
    }
    // Taken after a possible repair, so it fits the final corners. The shortcuts below change the
    // path but not these corners, which follow on the next call.
    agent.remainingDistance = RemainingDistance(agent);
    const Vector3f& from = corridor.GetPosition();
    if (agent.cornerCount == 1)
    {
        if ((status & kNavStatusIncomplete) != 0)
            corridor.SetValid(false);
        else if (SqrMagnitude(from - agent.cornerPoints[0]) >= kCornerSnapSq)
            corridor.OptimizeVisibility(agent.cornerPoints[0], query, &filter);
    }
    else if (agent.cornerCount >= 2 && SqrMagnitude(from - agent.cornerPoints[1]) >= kCornerSnapSq)
    {
        // Straight to the second corner when that costs less than going by the first.
        NavMeshPolyRef crossed[kMaxShortcutPolygons];
        int crossedCount = 0;
        auto cost = [&](NavMeshPolyRef start, const Vector3f& a, const Vector3f& b)
        {
            SurfaceRayHit hit = {};
            query.CastAlongSurface(start, a, b, &filter, &hit, crossed, &crossedCount, kMaxShortcutPolygons);
            return hit.pathCost;
        };
        const float c1 = cost(corridor.GetFirstPoly(), from, agent.cornerPoints[1]);
        const float c2 = cost(corridor.GetFirstPoly(), from, agent.cornerPoints[0]);
        // The second leg starts on the first corner's own polygon, not on the corridor's first.
        const float c3 = cost(agent.cornerPolygons[0], agent.cornerPoints[0], agent.cornerPoints[1]);
        // Costs 9 against 6 + 5 take the shortcut; a direct cost under 1 is never acted on.
        if (c1 >= 1.0f && c1 < c2 + c3)
            corridor.OptimizeVisibility(agent.cornerPoints[1], query, &filter);
    }
}

// Distance to the goal capped at range: with range 2, a goal 5 away gives 2 and one 1.5 away gives
// 1.5. An end not yet among the corners counts as out of range.
float DistanceToGoal(const CrowdAgentSlot& agent, float range)
{
    if (agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kCornerEnd) == 0)
        return range;
    const Vector3f& goal =
        agent.cornerCount > 0 ? agent.cornerPoints[agent.cornerCount - 1] : agent.corridor.GetTarget();
    return std::min(range, Magnitude(goal - agent.position));
}
