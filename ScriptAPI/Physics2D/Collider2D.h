#pragma once
// ZorvaEngine.Collider2D, ZorvaEngine.BoxCollider2D and ZorvaEngine.CircleCollider2D
// ("ZorvaEngine.Physics2DModule.dll"): the script wrappers of the engine's 2D colliders, which hold the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

namespace ZorvaEngine
{
class Collider2D : public Behaviour
{
    TARVIK_CLASS(Collider2D, Behaviour)

public:
    Collider2D() = default;

    void set_isTrigger(bool value);
    void set_offset(Vector2 value);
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
} // namespace ZorvaEngine
