#pragma once
// Joins two places of the navigation mesh that the mesh does not connect: from the world positions of its
// start and end transforms the navigation manager adds an off-mesh connection carrying the link's area,
// agent type, direction, cost override and activation. The connection's user ID is the link's instance ID,
// so that the manager finds the link again from a connection an agent is crossing.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Transform;

class OffMeshLink : public Behaviour
{
    ZORVA_DECLARE_OBJECT(OffMeshLink, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Only while the game object is active and the component enabled; clears the dirty flag.
    void RebuildConnection();
    void AddConnection();
    void RemoveConnection();
    bool HaveEndpointsMoved() const;
    // The playing world's per-frame step: rebuilt when dirty, or when auto-updating and an end moved.
    void UpdateMovedPositions();
    void OnNavMeshAdded();
    void OnNavMeshCleanup() { RemoveConnection(); }

    NavMeshPolyRef GetConnection() const { return m_Connection; }
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }
    void SetRegistryIndex(int32_t index) { m_RegistryIndex = index; }
    bool IsDirty() const { return m_Dirty; }
    float GetUpdateTolerance() const { return m_UpdateTolerance; }
    const Vector3f& GetStartPoint() const { return m_StartPoint; }
    const Vector3f& GetEndPoint() const { return m_EndPoint; }

    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    uint32_t GetArea() const { return m_AreaIndex; }
    void SetArea(uint32_t area) { m_AreaIndex = area; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t id) { m_AgentTypeID = id; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool both) { m_BiDirectional = both; }
    bool GetActivated() const { return m_Activated; }
    // Switches the connection's flags at once when there is one.
    void SetActivated(bool activated);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool update) { m_AutoUpdatePositions = update; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    NavMeshPolyRef m_Connection;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_EndPoint;
    Vector3f m_StartPoint;
    float m_UpdateTolerance;
    float m_CostOverride;
    uint32_t m_AreaIndex;
    int32_t m_AgentTypeID;
    int32_t m_RegistryIndex;
    bool m_AutoUpdatePositions;
    bool m_Dirty;
    bool m_BiDirectional;
    bool m_Activated;
};
