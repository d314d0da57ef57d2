#pragma once
// ZorvaEngine.Collider2D, ZorvaEngine.BoxCollider2D, ZorvaEngine.CircleCollider2D and
// ZorvaEngine.PolygonCollider2D ("ZorvaEngine.Physics2DModule.dll"): the script wrappers of the engine's 2D
// colliders, which hold the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine
{
class Rigidbody2D;

class Collider2D : public Behaviour
{
    TARVIK_CLASS(Collider2D, Behaviour)

public:
    Collider2D() = default;

    void set_isTrigger(bool value);
    void set_offset(Vector2 value);
    // The body the collider is attached to; null when it has none.
    Rigidbody2D* get_attachedRigidbody();
};

class BoxCollider2D final : public Collider2D
{
    TARVIK_CLASS(BoxCollider2D, Collider2D)

public:
    BoxCollider2D() = default;

    void set_size(Vector2 value);
};

class CircleCollider2D final : public Collider2D
{
    TARVIK_CLASS(CircleCollider2D, Collider2D)

public:
    CircleCollider2D() = default;

    void set_radius(float value);
};

class PolygonCollider2D final : public Collider2D
{
    TARVIK_CLASS(PolygonCollider2D, Collider2D)

public:
    PolygonCollider2D() = default;

    // A negative index raises here; the engine checks the points.
    void SetPath(int32_t index, Tarvik::Array<Vector2>* points);
};
} // namespace ZorvaEngine
