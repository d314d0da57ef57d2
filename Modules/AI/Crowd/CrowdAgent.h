#pragma once
// A crowd agent's slot: its corridor first, then what the crowd's steps read and write of it.

#include "Modules/AI/Crowd/AgentCorridor.h"

#include <cfloat>
#include <cstdint>

// Names an agent or an obstacle: kind in bits 0-3 (1 agent, 2 obstacle), slot index in 4-35, salt in 36-51.
typedef uint64_t CrowdHandle;

enum : uint32_t
{
    kCrowdHandleAgent = 1,
    kCrowdHandleObstacle = 2,
};

inline CrowdHandle MakeCrowdHandle(uint32_t salt, int index, uint32_t kind)
{
    return (uint64_t(salt & 0xffffu) << 36) | (uint64_t(uint32_t(index)) << 4) | kind;
}
inline uint32_t CrowdHandleKind(CrowdHandle handle)
{
    return uint32_t(handle & 0xf);
}
inline int CrowdHandleIndex(CrowdHandle handle)
{
    return int((handle >> 4) & 0xffffffffu);
}

enum : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
    kCrowdAgentOnLink = 2,
    kCrowdAgentWaitingAtLink = 3,
};

// Bits of CrowdAgentSlot::flags.
enum : uint8_t
{
    kCrowdAgentInUse = 1 << 0,
    kCrowdAgentBraking = 1 << 1,
    kCrowdAgentInPathQueue = 1 << 2,
    kCrowdAgentHasDestination = 1 << 4,
    kCrowdAgentReplan = 1 << 5,
};

// Bits of AgentMotionParams::updateFlags.
enum : uint8_t
{
    kCrowdUpdateAvoid = 1 << 0,
    kCrowdUpdateTraverseLinks = 1 << 1,
    kCrowdUpdateAutoBrake = 1 << 2,
    kCrowdUpdateAutoRepath = 1 << 3,
};

// Target states.
enum : uint8_t
{
    kCrowdTargetNone = 0,
    kCrowdTargetQueued = 1,
    kCrowdTargetSearching = 2,
};

struct AgentMotionParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint8_t priority = 49; // larger is more important
    uint8_t updateFlags =
        kCrowdUpdateAvoid | kCrowdUpdateTraverseLinks | kCrowdUpdateAutoBrake | kCrowdUpdateAutoRepath;
    uint8_t avoidanceQuality = 4;
};

constexpr int kCrowdMaxCorners = 4;
constexpr int kCrowdMaxNeighbours = 8;
constexpr int kCrowdMaxWalls = 8;

// The mesh walls nearest an agent, in ascending key (squared x-z distance from the centre); re-collected
// only when the agent has moved far enough from the centre or onto another polygon.
struct LocalWalls
{
    struct Segment
    {
        Vector3f start;
        Vector3f end;
        float key;
    };

    Vector3f centre = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    NavMeshPolyRef polygon = 0;
    float range = 0.0f;
    Segment segments[kCrowdMaxWalls] = {};
    int32_t count = 0;

    void Reset();
    // Keeps the 8 smallest keys; a key past a full list's last is dropped.
    void Insert(const Vector3f& start, const Vector3f& end, float key);
    // The walls within range (x-z) of centre, from the polygons the mesh reaches from ref; ref 0 empties them.
    void Update(NavMeshPolyRef ref, const Vector3f& centre, NavMeshQuery& query, const QueryFilter* filter,
                float range);
};

struct CrowdNeighbour
{
    CrowdHandle handle;
    float approachTime;
};

struct CrowdAgentSlot
{
    AgentCorridor corridor;
    LocalWalls walls;
    AgentMotionParams params;
    CrowdNeighbour neighbours[kCrowdMaxNeighbours] = {};
    int32_t neighbourCount = 0; // while the slot is free: the next free slot
    NavMeshPolyRef cornerPolygons[kCrowdMaxCorners] = {};
    Vector3f cornerPoints[kCrowdMaxCorners] = {};
    uint8_t cornerFlags[kCrowdMaxCorners] = {};
    int32_t cornerCount = 0;
    // Velocity stands beside position: of what a frame changes in the slot, the transform write-back (on other
    // threads than the one that moved the agent) reads only these two, which side by side take it one line an
    // agent for most placements of the slots, instead of two. Slots aligned to lines would make it certain but
    // slow the crowd's own steps.
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f velocity = Vector3f(0, 0, 0);
    Vector3f displacement = Vector3f(0, 0, 0);
    Vector3f desiredVelocity = Vector3f(0, 0, 0);
    Vector3f newVelocity = Vector3f(0, 0, 0);
    Vector3f previousPosition = Vector3f(0, 0, 0);
    float remainingDistance = -1.0f;
    float topologyTime = 0.0f;
    float desiredSpeed = 0.0f;
    Vector3f targetPosition = Vector3f(0, 0, 0);
    Vector3f projectedTarget = Vector3f(0, 0, 0);
    NavMeshPolyRef targetPolygon = 0;
    uint8_t targetState = kCrowdTargetNone;
    uint8_t state = kCrowdAgentIdle;
    uint8_t flags = 0;
    uint32_t salt = 1;

    bool RepathsAutomatically() const { return (params.updateFlags & kCrowdUpdateAutoRepath) != 0; }
};

// An agent's crossing of an off-mesh link; link polygon 0 while it is on none.
struct OffMeshTraversal
{
    Vector3f entryPosition = Vector3f(0, 0, 0);
    Vector3f linkStart = Vector3f(0, 0, 0);
    Vector3f linkEnd = Vector3f(0, 0, 0);
    NavMeshPolyRef linkPolygon = 0;
    float elapsed = 0.0f;
    float length = 0.0f;
};

// The distance to the goal through the agent's corners: +infinity while they stop short of the path's end.
float RemainingDistance(const CrowdAgentSlot& agent);
// The corner step of a walking agent: up to 4 corners (the whole path checked again when they cannot be found),
// the remaining distance, and the corridor shortened toward a corner in straight reach.
void FindAgentCorners(CrowdAgentSlot& agent, NavMeshQuery& query, const QueryFilter& filter);

// An agent or obstacle as neighbour selection sees it.
struct NeighbourCandidate
{
    CrowdHandle handle;
    Vector3f position;
    Vector3f velocity;
    float radius;
};
// Fills the agent's neighbours from the candidates it may meet within horizon: those behind it skipped while it
// heads somewhere, the 8 of smallest approach time kept, soonest first. Answers the count.
int SelectNeighbours(CrowdAgentSlot& agent, const NeighbourCandidate* candidates, int count, float horizon);

// How much of avoiding other falls to agent: all of it unless other lists agent too; then by priority, an
// equal one sharing half.
float AvoidanceResponsibility(const CrowdAgentSlot& agent, CrowdHandle agentHandle, const CrowdAgentSlot& other);

// range while the agent's corners stop short of the path's end; otherwise the smaller of range and the
// straight distance to its last corner (or to the corridor target without corners).
float DistanceToGoal(const CrowdAgentSlot& agent, float range);
