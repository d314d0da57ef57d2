#pragma once
// Holds the joint point of its body to the connected body (or the world) and lets the body turn only within
// limits, as a ragdoll's limb: about the joint axis between a low and a high twist limit, and away from it within
// the two swing limits, about the swing axis (the frame's y) and the frame's z. The limits can be soft, can
// bounce, and a body that drifts too far can be projected back. On the kit's six-axis joint with its linear axes
// locked and its angular ones limited.

#include "Modules/Physics/Joint.h"
#include "Modules/Physics/JointValues.h"

namespace Zorva
{
class CharacterJoint final : public ::Joint
{
    ZORVA_DECLARE_OBJECT(CharacterJoint, ::Joint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) override;
    void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    // Each clamps and stores its value, and writes the kit joint while it is alive.
    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    void SetEnableProjection(bool on) { m_EnableProjection = on; }
    void SetProjectionDistance(float distance) { m_ProjectionDistance = distance; }
    void SetProjectionAngle(float degrees) { m_ProjectionAngle = degrees; }

    // The twist limits in their order, clamped; which end 0 answers a, 1 b.
    static SoftJointLimit ClampTwistLimit(SoftJointLimit a, SoftJointLimit b, int end);
    static SoftJointLimit ClampSwingLimit(SoftJointLimit limit);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    bool GetEnableProjection() const { return m_EnableProjection; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }

private:
    // The kit's twist record at one end (0 low, 1 high), and its cone for one swing (1 or 2).
    void WriteTwistEnd(int end);
    void WriteSwing(int swing);

    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    bool m_EnableProjection = false;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
};
} // namespace Zorva
