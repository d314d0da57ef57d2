#pragma once
// ZorvaEngine.Collider and its shapes ("ZorvaEngine.PhysicsModule.dll"): the script side of the engine's 3D
// colliders, which hold the state. Capsule and mesh colliders have no members of their own here; they exist so
// that their engine objects get wrappers of their own class.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/RaycastHit.h"

namespace ZorvaEngine
{
class Rigidbody;

class Collider : public Component
{
    TARVIK_CLASS(Collider, Component)

public:
    Collider() = default;

    // Null when the collider belongs to no body.
    Rigidbody* get_attachedRigidbody();
    // This collider alone; the ray is taken as it is, without a direction check.
    bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
};

class BoxCollider final : public Collider
{
    TARVIK_CLASS(BoxCollider, Collider)

public:
    BoxCollider() = default;

    void set_center(Vector3 value);
    void set_size(Vector3 value);
};

class SphereCollider final : public Collider
{
    TARVIK_CLASS(SphereCollider, Collider)

public:
    SphereCollider() = default;

    void set_radius(float value);
};

class CapsuleCollider final : public Collider
{
    TARVIK_CLASS(CapsuleCollider, Collider)

public:
    CapsuleCollider() = default;
};

class MeshCollider final : public Collider
{
    TARVIK_CLASS(MeshCollider, Collider)

public:
    MeshCollider() = default;
};
} // namespace ZorvaEngine
