// The crowd's steps besides paths and avoidance: steering toward the next corner with braking near the goal
// and separation from neighbours, integration, collision resolution after it, and off-mesh link crossings.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Obstacles/ObstacleShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCollisionPasses = 4;
constexpr float kCollisionFactor = 0.7f;
constexpr float kSeparationWeight = 0.7f;

// Moves v toward target by at most maxStep, exactly onto it when within reach.
Vector3f Approach(const Vector3f& v, const Vector3f& target, float maxStep)
{
    const Vector3f d = target - v;
    const float length = Magnitude(d);
    // A target within reach is returned as it is, which also keeps a zero length out of the
    // division below. From rest toward a speed of 3 with maxStep 1 the result is 1.
    if (length <= maxStep || length == 0.0f)
        return target;
    return v + d * (maxStep / length);
}

// Weight of a neighbour's say by the two priority bytes: more important, equal, less important.
float ByPriority(uint8_t neighbour, uint8_t self, float more, float equal)
{
    return neighbour > self ? more : neighbour == self ? equal : 0.0f;
}
} // namespace

// Aims at the first corner, or at the corridor's target when there is none. An agent that is not
// walking, such as one waiting at a link, gets no desired speed. With the braking flag set here,
// Integrate follows desiredVelocity and drops what avoidance chose.
void CrowdManager::SteerAgent(CrowdAgentSlot& agent)
{
    agent.flags &= uint8_t(~kCrowdAgentBraking);
    if (agent.state != kCrowdAgentWalking)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f(0, 0, 0);
        return;
    }
    Vector3f direction(0, 0, 0);
    if (agent.cornerCount > 0)
        direction = agent.cornerPoints[0] - agent.position;
    else if (agent.corridor.GetPathCount() > 0)
        direction = agent.corridor.GetTarget() - agent.position;
    const float length = Magnitude(direction);
    if (length > 0.0f)
        direction = direction * (1.0f / length);

    const AgentMotionParams& params = agent.params;
    agent.desiredSpeed = params.maxSpeed;
    if (agent.remainingDistance < params.stoppingDistance &&
        (agent.cornerCount > 0 || agent.corridor.GetPathCount() >= 2))
        agent.desiredSpeed = 0.0f;

    if ((params.updateFlags & kCrowdUpdateAutoBrake) != 0)
    {
        const float w = 2.0f * params.radius;
        const float s = Magnitude(agent.velocity);
        const float step = m_DeltaTime * s;
        const float g = DistanceToGoal(agent, w);
        // With w = 1, a frame that travels 2 could jump over a goal 1.5 away, which the test
        // against w misses; the second measure, taken with step, catches it.
        if ((g < w && g < step + 0.0001f) || (w < step && DistanceToGoal(agent, step) < step))
        {
            // Arrives within this frame: stand on the goal.
            agent.desiredSpeed = 0.0f;
            agent.corridor.CollapseToTarget();
            // Read only after the corridor is collapsed. The zero velocity then keeps Integrate
            // from carrying the agent past the goal.
            agent.position = agent.corridor.GetPosition();
            agent.velocity = Vector3f(0, 0, 0);
            agent.walls.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
        else if (g < w && g * params.maxSpeed < w * s)
        {
            // Slows so that it stops on the goal.
            agent.desiredSpeed = s - m_DeltaTime * s * s / (2.0f * g);
            agent.walls.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
    }
    agent.desiredVelocity = direction * agent.desiredSpeed;
}

void CrowdManager::CornersAndSteering(CrowdManager& crowd, int job, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state == kCrowdAgentWalking)
        FindAgentCorners(agent, *crowd.m_Queries[job], crowd.m_Filters[size_t(index)]);
    crowd.SteerAgent(agent);
}

// Adds a push away from neighbouring agents to desiredVelocity. It writes nothing that the
// separation of other agents reads, so the order of the jobs does not change the result.
void CrowdManager::Separate(CrowdManager& crowd, int, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    if (agent.state != kCrowdAgentWalking || agent.neighbourCount == 0)
        return;
    const float range = 2.5f * agent.params.radius;
    Vector3f sum(0, 0, 0);
    float count = 0.0f;
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const CrowdHandle handle = agent.neighbours[n].handle;
        if (CrowdHandleKind(handle) != kCrowdHandleAgent)
            continue;
        const CrowdAgentSlot& other = crowd.m_Agents[size_t(CrowdHandleIndex(handle))];
        const Vector3f diff = agent.position - other.position;
        const float distanceSq = SqrMagnitude(diff);
        if (distanceSq < 0.00001f || distanceSq > range * range)
            continue;
        const float d = std::sqrt(distanceSq);
        const float p = ByPriority(other.params.priority, agent.params.priority, 2.0f, 1.0f);
        const float ratio = d / range;
        // The push fades with the square of the distance. At half the range, between equals, it is
        // (1 - 0.25) * 0.7 = 0.525 along the line between the two.
        sum += diff * ((1.0f - ratio * ratio) * kSeparationWeight * p / d);
        count += 1.0f;
    }
    if (count <= 0.0001f)
        return;
    agent.desiredVelocity += sum * (1.0f / count);
    // Separation may turn the agent but not take it above desiredSpeed. At a desired speed of 0
    // the factor is 0, so neighbours do not push an arrived agent off through this step.
    const float speedSq = SqrMagnitude(agent.desiredVelocity);
    const float desiredSq = agent.desiredSpeed * agent.desiredSpeed;
    if (speedSq > desiredSq)
        agent.desiredVelocity = agent.desiredVelocity * (desiredSq / speedSq);
}

void CrowdManager::Integrate(CrowdManager& crowd, int, int index)
{
    CrowdAgentSlot& agent = crowd.m_Agents[size_t(index)];
    // Stored before the link test, because MeasureVelocity also needs the starting point of agents
    // on links, which AnimateLinks moves.
    agent.previousPosition = agent.position;
    if (agent.state == kCrowdAgentOnLink)
        return;
    const float dt = crowd.m_DeltaTime;
    agent.position = agent.position + agent.velocity * dt;
    const float maxStep = agent.params.maxAcceleration * dt;
    if ((agent.flags & kCrowdAgentBraking) != 0)
    {
        // A braking agent speeds up only within its acceleration but slows at once, since a
        // limited slowdown could carry it over the goal. newVelocity is overwritten, so avoidance
        // has no say.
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

// Pushes overlapping agents apart. A pass first works out all displacements from unchanged
// positions and only then applies them, so no agent gains from its place in the list. Agents on a
// link are not moved, though others can still be pushed away from them.
void CrowdManager::ResolveCollisions()
{
    for (int pass = 0; pass < kCollisionPasses; ++pass)
    {
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            const int index = m_ActiveAgents[size_t(i)];
            CrowdAgentSlot& agent = m_Agents[size_t(index)];
            if (agent.state == kCrowdAgentOnLink)
                continue;
            agent.displacement = Vector3f(0, 0, 0);
            if (agent.neighbourCount == 0)
                continue;
            // Obstacles are turned into the frame of the surface the agent stands on, where it
            // reaches straight up from 0 to its height, as the slice tests take it.
            const Quaternionf toFrame = Conjugate(TileRotation(agent.corridor.GetFirstPoly()));
            const float radius = agent.params.radius;
            float count = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const CrowdHandle handle = agent.neighbours[n].handle;
                const int other = CrowdHandleIndex(handle);
                if (CrowdHandleKind(handle) == kCrowdHandleObstacle)
                {
                    const CrowdObstacle& o = m_Obstacles[size_t(other)];
                    const Vector3f centre = RotateVectorByQuat(toFrame, o.position - agent.position);
                    const Vector3f axisY = RotateVectorByQuat(toFrame, o.axisY);
                    const Vector3f origin(0, 0, 0);
                    float depth = 0.0f;
                    if (o.shape == kCrowdObstacleBox)
                    {
                        Vector3f corners[8];
                        BoxCorners(corners, centre, o.size, RotateVectorByQuat(toFrame, o.axisX), axisY,
                                   RotateVectorByQuat(toFrame, o.axisZ));
                        BoxSliceDepth(depth, corners, origin, radius, 0.0f, agent.params.height);
                    }
                    else
                        CapsuleSliceDepth(depth, centre, o.size, axisY, origin, radius, 0.0f, agent.params.height);
                    if (depth <= 0.0f)
                        continue;
                    const Vector3f away = agent.position - o.position;
                    const float distance = Magnitude(away);
                    const Vector3f dir = distance > 0.0001f ? away * (1.0f / distance)
                                                            : RotateVectorByQuat(Conjugate(toFrame), Vector3f(1, 0, 0));
                    agent.displacement += dir * (depth * kCollisionFactor);
                    count += 1.0f;
                    continue;
                }
                const CrowdAgentSlot& neighbour = m_Agents[size_t(other)];
                const Vector3f diff = agent.position - neighbour.position;
                const float r = radius + neighbour.params.radius;
                const float distanceSq = SqrMagnitude(diff);
                if (distanceSq > r * r)
                    continue;
                const float d = std::sqrt(distanceSq);
                if (d < 0.0001f)
                {
                    // Exactly together: sideways of the desired velocity, the slot order picking the side.
                    const Vector3f& v = agent.desiredVelocity;
                    // If both want to go along x, the later slot moves 0.01 of that velocity
                    // toward +z and the earlier one toward -z, so the two part instead of shifting
                    // together.
                    agent.displacement +=
                        other < index ? Vector3f(-v.z, 0, v.x) * 0.01f : Vector3f(v.z, 0, -v.x) * 0.01f;
                }
                else
                {
                    // Equals share the overlap: with radii of 0.5 and 0.8 between the centres,
                    // each moves 0.2 * 0.5 * 0.7 = 0.07, and the next pass sees 0.06 left. Beside
                    // a more important agent this one takes the whole 0.14.
                    const float p = ByPriority(neighbour.params.priority, agent.params.priority, 1.0f, 0.5f);
                    agent.displacement += diff * ((r - d) * p * kCollisionFactor / d);
                }
                count += 1.0f;
            }
            if (count > 0.0001f)
                agent.displacement = agent.displacement * (1.0f / count);
        }
        for (int i = 0; i < m_ActiveAgentCount; ++i)
        {
            CrowdAgentSlot& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
            if (agent.state != kCrowdAgentOnLink)
                agent.position += agent.displacement;
        }
    }
}

// Puts agents that reach an off-mesh link onto it, one agent to a link. It runs serially in slot
// order, so of two arriving in the same update the earlier slot gets the link; the other waits,
// and SteerAgent gives it no desired speed.
void CrowdManager::TriggerLinks()
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[size_t(i)];
        CrowdAgentSlot& agent = m_Agents[size_t(index)];
        if (agent.state == kCrowdAgentOnLink)
            continue;
        bool atLink = false;
        if (agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kCornerOffMeshConnection) != 0)
        {
            const float reach = 2.25f * agent.params.radius;
            const float distanceSq = SqrMagnitude(agent.cornerPoints[agent.cornerCount - 1] - agent.position);
            // Near enough is 2.25 radii, or less than one frame's travel, so that a fast agent
            // does not run past the start.
            atLink =
                distanceSq < reach * reach || distanceSq < m_DeltaTime * m_DeltaTime * SqrMagnitude(agent.velocity);
        }
        if (!atLink)
        {
            if (agent.state == kCrowdAgentWaitingAtLink)
                agent.state = kCrowdAgentWalking;
            continue;
        }
        agent.state = kCrowdAgentWaitingAtLink;
        const NavMeshPolyRef link = agent.cornerPolygons[agent.cornerCount - 1];
        if (m_LinksInUse.count(link) != 0)
            continue;
        Vector3f start, end;
        if (!agent.corridor.MoveOverLink(link, agent.position, &start, &end, *m_MainQuery))
        {
            // ValidateAgent sees the invalid corridor in the next update and asks for a new path,
            // if the agent has a destination and repaths automatically.
            agent.corridor.SetValid(false);
            continue;
        }
        OffMeshTraversal& traversal = m_LinkTraversals[size_t(index)];
        traversal.entryPosition = agent.position;
        traversal.linkStart = start;
        traversal.linkEnd = end;
        traversal.linkPolygon = link;
        traversal.elapsed = 0.0f;
        traversal.length = Magnitude(end - start);
        m_LinksInUse.insert(link);
        agent.state = kCrowdAgentOnLink;
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Moves crossing agents directly, first from where they entered to the link's start, then along
// the link. Here elapsed counts distance, at twice maxSpeed: with maxSpeed 2 and 0.1 seconds a
// frame, a link 4 long takes about ten updates. Without the traverse flag the agent stays on the
// link until EndLinkTraversal.
void CrowdManager::AnimateLinks(float deltaTime)
{
    for (int i = 0; i < m_ActiveAgentCount; ++i)
    {
        const int index = m_ActiveAgents[size_t(i)];
        CrowdAgentSlot& agent = m_Agents[size_t(index)];
        OffMeshTraversal& t = m_LinkTraversals[size_t(index)];
        if (t.linkPolygon == 0 || (agent.params.updateFlags & kCrowdUpdateTraverseLinks) == 0)
            continue;
        t.elapsed += 2.0f * agent.params.maxSpeed * deltaTime;
        // The approach takes at most the first 15 percent of the length: for length 4 and radius
        // 0.5 it is min(0.6, 1.125) = 0.6.
        const float e = std::min(t.length * 0.15f, agent.params.radius * 2.25f);
        Vector3f direction;
        if (t.elapsed < e)
        {
            const float u = e > 0.0f ? t.elapsed / e : 1.0f;
            agent.position = t.entryPosition + (t.linkStart - t.entryPosition) * u;
            direction = t.linkStart - t.entryPosition;
        }
        else
        {
            // Only a link of length 0 makes the two equal, and then the agent is at its end at
            // once.
            const float u = t.length != e ? (t.elapsed - e) / (t.length - e) : 1.0f;
            agent.position = t.linkStart + (t.linkEnd - t.linkStart) * u;
            direction = t.linkEnd - t.linkStart;
            if (t.elapsed >= t.length)
            {
                const Vector3f end = t.linkEnd;
                EndLinkTraversalAt(index, false);
                agent.corridor.MovePosition(agent.position, *m_MainQuery, &m_Filters[size_t(index)]);
                agent.position = agent.corridor.GetPosition();
                direction = agent.position - end;
            }
        }
        const float length = Magnitude(direction);
        // Integrate skips agents on links, so the velocity that neighbours read for avoidance is
        // set here, at full maxSpeed in the direction of movement.
        const Vector3f velocity = length > 0.0f ? direction * (agent.params.maxSpeed / length) : Vector3f(0, 0, 0);
        agent.velocity = agent.newVelocity = velocity;
    }
}
