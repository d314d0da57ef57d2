#pragma once
// Locks, limits or frees each of the six axes of its joint frame one by one, with soft limits, drives towards a
// target pose and velocity, and projection; on the kit's six-axis joint. The frame is the primary axis and a
// secondary axis, optionally given in world space, and the two bodies can exchange their roles.

#include "Modules/Physics/Joint.h"
#include "Modules/Physics/JointValues.h"
#include "Runtime/Math/Quaternion.h"

class ConfigurableJoint final : public Joint
{
    ZORVA_DECLARE_OBJECT(ConfigurableJoint, Joint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum Motion
    {
        kLocked = 0,
        kLimited = 1,
        kFree = 2
    };

    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;

    // The settings as stored; they reach the kit at the next Create.
    int m_XMotion = kLocked, m_YMotion = kLocked, m_ZMotion = kLocked;
    int m_AngularXMotion = kLocked, m_AngularYMotion = kLocked, m_AngularZMotion = kLocked;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_AngularXDrive;
    JointDrive m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
    int m_RotationDriveMode = 0;
    bool m_ConfiguredInWorldSpace = false;
    bool m_SwapBodies = false;
    Vector3f m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);

private:
    void ApplySettings();
};
