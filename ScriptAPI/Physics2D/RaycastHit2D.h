#pragma once
// ZorvaEngine.RaycastHit2D ("ZorvaEngine.Physics2DModule.dll"): one hit of a 2D physics query, the record the
// queries fill; a miss is all zeros. The collider is kept by instance ID, as the queries write it.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace ZorvaEngine
{
class Rigidbody2D;
class Transform;

constexpr const char* kPhysics2DModuleImage = "ZorvaEngine.Physics2DModule.dll";

struct RaycastHit2D
{
    TARVIK_STRUCT(RaycastHit2D)

    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    int32_t m_Collider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // Null when the collider is gone.
    Component* get_collider() const;
    // The collider's body; null without a live collider or body.
    Rigidbody2D* get_rigidbody() const;
    // The body's transform, else the collider's, else null.
    Transform* get_transform() const;
};
} // namespace ZorvaEngine
