#pragma once
// Pushes the rigid body of its game object every fixed step with a world force, a force in the body's frame,
// a world torque and a torque in the body's frame.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce final : public Behaviour
{
    ZORVA_DECLARE_OBJECT(ConstantForce, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void FixedUpdate() override;

    void SetForce(const Vector3f& force) { m_Force = force; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }
    bool IsInFixedUpdate() const { return m_FixedUpdateNode.IsInList(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f m_Force = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RelativeForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Torque = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
    BehaviourListNode m_FixedUpdateNode;
};
