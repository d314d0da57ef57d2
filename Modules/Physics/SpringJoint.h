#pragma once
// Keeps the distance between its two anchor points within a band and pulls the bodies back with a spring
// when they leave it. The kit joint is a distance joint with its minimum, maximum and spring on.

#include "Modules/Physics/Joint.h"

class SpringJoint final : public Joint
{
    ZORVA_DECLARE_OBJECT(SpringJoint, Joint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    void SetMinDistance(float distance) { m_MinDistance = distance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    void SetSpring(float spring) { m_Spring = spring; }
    void SetDamper(float damper) { m_Damper = damper; }
    void SetTolerance(float tolerance) { m_Tolerance = tolerance; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetTolerance() const { return m_Tolerance; }

private:
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 10.0f;
    float m_Damper = 0.2f;
    float m_Tolerance = 0.025f;
};
