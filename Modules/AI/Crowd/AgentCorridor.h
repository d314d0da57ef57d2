#pragma once
// The polygons from the one under an agent to the one of its target, with the agent's point on the first and
// the target point on the last. The crowd steers toward the corridor's corners and moves its start along the
// surface to where the agent went; the corridor checks and repairs itself against the agent's walkable areas.
// It never owns the mesh, and each caller passes its own query.

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CrowdAgentSlot;

class AgentCorridor
{
public:
    enum : uint8_t
    {
        kValid = 1,
        kPartial = 2,
        kCheckWholePath = 4,
    };

    AgentCorridor() = default;
    explicit AgentCorridor(const NavMesh* navMesh) : m_NavMesh(navMesh) {}

    void SetNavMesh(const NavMesh* navMesh) { m_NavMesh = navMesh; }
    const NavMesh* GetNavMesh() const { return m_NavMesh; }

    // ref 0 resets to the invalid corridor.
    void Reset(NavMeshPolyRef ref, const Vector3f& pos);
    void ResetInvalid();
    // The target is projected onto the last polygon; the mesh stamp is left as it is.
    void SetPath(const Vector3f& target, const NavMeshQuery& query, const NavMeshPolyRef* path, int count,
                 bool partial);
    void MovePosition(const Vector3f& pos, NavMeshQuery& query, const QueryFilter* filter);
    void CollapseToTarget();
    void ClearPath() { m_Path.clear(); }
    NavStatus FindCorners(Vector3f* points, uint8_t* flags, NavMeshPolyRef* polygons, int* count, int maxCorners,
                          const NavMeshQuery& query) const;
    // Shortens the path when next is in straight reach along the surface.
    void OptimizeVisibility(const Vector3f& next, const NavMeshQuery& query, const QueryFilter* filter);
    // Replaces the path's start by a short search's better way along it (8 iterations, 8 polygons); the flags,
    // stamp and position stay. False when no shorter start was found.
    bool OptimizeTopology(NavMeshQuery& query, const QueryFilter* filter);
    // Rebases the corridor onto the polygon after linkRef; linkStart and linkEnd receive the crossing points.
    bool MoveOverLink(NavMeshPolyRef linkRef, const Vector3f& agentPos, Vector3f* linkStart, Vector3f* linkEnd,
                      const NavMeshQuery& query);
    // Keeps the agent on walkable polygons, repairing the path front; false with the polygon and point the
    // agent should be reset at (ref 0: none walkable near it).
    bool Validate(NavMeshQuery& query, CrowdAgentSlot& agent, const QueryFilter* filter, NavMeshPolyRef* ref,
                  Vector3f* pos);

    const Vector3f& GetPosition() const { return m_Position; }
    const Vector3f& GetTarget() const { return m_Target; }
    void SetTarget(const Vector3f& target) { m_Target = target; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const dynamic_array<NavMeshPolyRef>& GetPath() const { return m_Path; }
    int GetPathCount() const { return int(m_Path.size()); }
    NavMeshPolyRef GetFirstPoly() const { return m_Path.empty() ? 0 : m_Path[0]; }
    NavMeshPolyRef GetLastPoly() const { return m_Path.empty() ? 0 : m_Path[m_Path.size() - 1]; }
    uint8_t GetFlags() const { return m_Flags; }
    bool IsValid() const { return (m_Flags & kValid) != 0; }
    bool IsPartial() const { return (m_Flags & kPartial) != 0; }
    void SetValid(bool valid) { m_Flags = valid ? uint8_t(m_Flags | kValid) : uint8_t(m_Flags & ~kValid); }
    void RequestWholePathCheck() { m_Flags |= kCheckWholePath; }
    void ClearWholePathCheck() { m_Flags &= uint8_t(~kCheckWholePath); }
    uint32_t GetMeshStamp() const { return m_MeshStamp; }
    void SetMeshStamp(uint32_t stamp) { m_MeshStamp = stamp; }
    uint32_t GetMeshVersion() const { return m_NavMesh ? uint32_t(m_NavMesh->GetChangeStamp()) : 0; }

private:
    Vector3f m_Position = Vector3f(0, 0, 0);
    Vector3f m_Target = Vector3f(0, 0, 0);
    dynamic_array<NavMeshPolyRef> m_Path{kMemAI};
    uint8_t m_Flags = 0;
    uint32_t m_MeshStamp = 0;
    const NavMesh* m_NavMesh = nullptr;
};
