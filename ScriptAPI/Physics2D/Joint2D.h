#pragma once
// ZorvaEngine.Joint2D, ZorvaEngine.AnchoredJoint2D and ZorvaEngine.HingeJoint2D
// ("ZorvaEngine.Physics2DModule.dll"): the script wrappers of the engine's 2D joints, which hold the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics2D/ContactFilter2D.h"

namespace ZorvaEngine
{
class Rigidbody2D;

class Joint2D : public Behaviour
{
    TARVIK_CLASS(Joint2D, Behaviour)

public:
    Joint2D() = default;

    Rigidbody2D* get_connectedBody();
    void set_connectedBody(Rigidbody2D* value);
};

class AnchoredJoint2D : public Joint2D
{
    TARVIK_CLASS(AnchoredJoint2D, Joint2D)

public:
    AnchoredJoint2D() = default;

    void set_connectedAnchor(Vector2 value);
};

class HingeJoint2D final : public AnchoredJoint2D
{
    TARVIK_CLASS(HingeJoint2D, AnchoredJoint2D)

public:
    HingeJoint2D() = default;

    void set_useLimits(bool value);
    void set_limits(JointAngleLimits2D value);
};
} // namespace ZorvaEngine
