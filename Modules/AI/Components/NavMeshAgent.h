#pragma once
// The component that makes its game object walk the navigation mesh as a member of the crowd: it holds the
// agent's movement settings, takes a crowd slot while it is active and navigation data is placed, sends its
// settings to the crowd, and keeps the transform and the crowd agent in step both ways every frame (the
// write-back runs in the navigation manager's jobs, straight on the transform's hierarchy block).

#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <cstdint>

class Transform;
typedef int32_t TransformChangeSystemHandle;

class NavMeshAgent : public Behaviour
{
    ZORVA_DECLARE_OBJECT(NavMeshAgent, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Bits of the write-back flags.
    enum : uint8_t
    {
        kWritePosition = 1 << 0,
        kWriteRotation = 1 << 1,
        kWriteUpAxis = 1 << 2,
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    static void InitializeClass();
    static void CleanupClass();
    static TransformChangeSystemHandle GetMoveInterest();
    static TransformChangeSystemHandle GetScaleInterest();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Radius, height and base offset from the renderer's bounds, then the agent type nearest that size.
    void FitToRendererBounds();

    void SetBaseOffset(float offset);
    // Validates, then sends the settings to the crowd when the agent is in it.
    void UpdateActiveAgentParameters();
    // A pending move of the transform reaches the crowd at once; logs for an agent outside the crowd.
    void SynchronizeSimulationIfMoved();
    // Navigation data arrived: join the crowd when not in it yet.
    void OnNavMeshAdded();
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void ApplyParametersToCrowd(const TransformHierarchy& h, uint32_t index);
    void FillAgentParams(const TransformHierarchy& h, uint32_t index, AgentMotionParams& params) const;
    void GetWorldRadiusAndHeight(float& radius, float& height);
    void CalculateWorldRadiusAndHeight(const TransformHierarchy& h, uint32_t index, float& radius,
                                       float& height) const;
    // The crowd's position and rotation written into the block; true when a stored value changed. Runs in
    // the manager's jobs: it reads the crowd and writes only this transform's values and change bits.
    bool SyncTransformFromSimulation(TransformHierarchy& h, uint32_t index, float deltaTime);
    void UpdateTransformPosition();
    Vector3f GetSurfaceUpAxis() const;
    NavMeshPolyRef GetCurrentOffMeshLinkRef() const;
    void SetCurrentOffMeshLinkRef(NavMeshPolyRef ref);

    CrowdHandle GetCrowdHandle() const { return m_CrowdHandle; }
    bool InCrowd() const { return m_CrowdHandle != 0; }
    int32_t GetRegistryIndex() const { return m_RegistryIndex; }
    void SetRegistryIndex(int32_t index) { m_RegistryIndex = index; }
    uint8_t GetWriteBackFlags() const { return m_WriteBackFlags; }
    bool GetUpdatePosition() const { return (m_WriteBackFlags & kWritePosition) != 0; }
    // For the script side's update switches.
    void SetWriteBackFlags(uint8_t flags) { m_WriteBackFlags = flags; }

    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t id) { m_AgentTypeID = id; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }
    float GetBaseOffset() const { return m_BaseOffset; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float speed) { m_AngularSpeed = speed; }
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration) { m_Acceleration = acceleration; }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    int32_t GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int32_t type) { m_ObstacleAvoidanceType = type; }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask) { m_WalkableMask = mask; }
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int32_t priority) { m_AvoidancePriority = priority; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int32_t m_AgentTypeID;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Acceleration;
    float m_StoppingDistance;
    CrowdHandle m_CrowdHandle;
    int32_t m_RegistryIndex;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_WriteBackFlags;
};

// Values of a transform read from its block alone (the write-back jobs cannot use the Transform's calls).
namespace navagenttransform
{
Transform* TransformOf(const Component& component);
Vector3f LossyScale(const TransformHierarchy& h, uint32_t index);
// The world direction of a local direction (mirroring ancestors flip their negative-scale components).
Vector3f WorldDirection(const TransformHierarchy& h, uint32_t index, const Vector3f& direction);
// A world direction in the element's own frame.
Vector3f LocalDirection(const TransformHierarchy& h, uint32_t index, const Vector3f& direction);
} // namespace navagenttransform
