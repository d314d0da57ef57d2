#pragma once
// ZorvaEngine.Joint, ZorvaEngine.HingeJoint, ZorvaEngine.FixedJoint, ZorvaEngine.SpringJoint,
// ZorvaEngine.CharacterJoint, ZorvaEngine.ConfigurableJoint and ZorvaEngine.JointLimits
// ("ZorvaEngine.PhysicsModule.dll"): the script side of the engine's 3D joints, which hold the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
class Rigidbody;

// Degrees; laid out as the engine's limits.
struct JointLimits
{
    TARVIK_STRUCT(JointLimits)

    float m_Min;
    float m_Max;
    float m_Bounciness;
    float m_BounceMinVelocity;
    float m_ContactDistance;

    void set_min(float value) { m_Min = value; }
    void set_max(float value) { m_Max = value; }
};

class Joint : public Component
{
    TARVIK_CLASS(Joint, Component)

public:
    Joint() = default;

    Rigidbody* get_connectedBody();
    void set_connectedBody(Rigidbody* value);
    void set_axis(Vector3 value);
    Vector3 get_connectedAnchor();
    void set_connectedAnchor(Vector3 value);
    void set_enableCollision(bool value);
};

class HingeJoint final : public Joint
{
    TARVIK_CLASS(HingeJoint, Joint)

public:
    HingeJoint() = default;

    void set_limits(JointLimits value);
    void set_useLimits(bool value);
};

class FixedJoint final : public Joint
{
    TARVIK_CLASS(FixedJoint, Joint)

public:
    FixedJoint() = default;
};

class SpringJoint final : public Joint
{
    TARVIK_CLASS(SpringJoint, Joint)

public:
    SpringJoint() = default;
};

// Reached through the joint calls only.
class CharacterJoint final : public Joint
{
    TARVIK_CLASS(CharacterJoint, Joint)

public:
    CharacterJoint() = default;
};

class ConfigurableJoint final : public Joint
{
    TARVIK_CLASS(ConfigurableJoint, Joint)

public:
    ConfigurableJoint() = default;
};
} // namespace ZorvaEngine
