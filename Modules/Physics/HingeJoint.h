#pragma once
// Lets its two bodies turn about the joint axis only, with an optional limit, a spring towards a target angle
// and a motor towards a target speed. The kit joint is a revolute joint, or a six-axis one when the spring is
// used without the motor; the kit measures angles opposite to the stored ones.

#include "Modules/Physics/Joint.h"
#include "Modules/Physics/JointValues.h"

class HingeJoint final : public Joint
{
    ZORVA_DECLARE_OBJECT(HingeJoint, Joint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Create() override;

    void SetLimits(const JointLimits& limits);
    void SetUseLimits(bool use);
    void SetSpring(const JointSpring& spring) { m_Spring = spring; }
    void SetUseSpring(bool use) { m_UseSpring = use; }
    void SetMotor(const JointMotor& motor) { m_Motor = motor; }
    void SetUseMotor(bool use) { m_UseMotor = use; }
    const JointLimits& GetLimits() const { return m_Limits; }
    bool GetUseLimits() const { return m_UseLimits; }
    const JointSpring& GetSpring() const { return m_Spring; }
    const JointMotor& GetMotor() const { return m_Motor; }
    bool UsesSixAxisKitJoint() const { return m_UsesSixAxis; }

private:
    void WriteLimitSwitch();
    void WriteLimits();
    void WriteSpring();
    void WriteMotorSwitch();
    void WriteMotor();

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    bool m_UseMotor = false;
    bool m_UseSpring = false;
    bool m_UsesSixAxis = false;
};
