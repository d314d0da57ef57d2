#pragma once
// 2D components that act once per fixed step, and the one that pushes its game object's body every step by a
// world force, a force in the body's rotated frame and a torque in degrees.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector2.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    ZORVA_DECLARE_OBJECT(PhysicsUpdateBehaviour2D, Behaviour)
public:
    PhysicsUpdateBehaviour2D(MemLabelId label, ObjectCreationMode mode);

protected:
    // Linked into the fixed-step list while enabled on an active game object.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedUpdateNode;
};

class ConstantForce2D final : public PhysicsUpdateBehaviour2D
{
    ZORVA_DECLARE_OBJECT(ConstantForce2D, PhysicsUpdateBehaviour2D)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ConstantForce2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    // Adds the forces and the torque to a dynamic body of the game object; any other body takes nothing.
    void FixedUpdate() override;

    const Vector2f& GetForce() const { return m_Force; }
    void SetForce(const Vector2f& force) { m_Force = force; }
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector2f& force) { m_RelativeForce = force; }
    float GetTorque() const { return m_Torque; }
    void SetTorque(float torque) { m_Torque = torque; }

private:
    Vector2f m_Force{0.0f, 0.0f};
    Vector2f m_RelativeForce{0.0f, 0.0f};
    float m_Torque = 0.0f;
};
