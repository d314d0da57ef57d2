#pragma once
// ZorvaEngine.Ray (origin and a direction normalised by the constructor) and ZorvaEngine.Plane (the points
// p with Dot(normal, p) + distance = 0).

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
struct Ray
{
    TARVIK_STRUCT(Ray)

    Vector3 m_Origin;
    Vector3 m_Direction;

    Ray() = default;
    // A direction of length 1e-5 or less becomes the zero vector.
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.get_normalized()) {}

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    Tarvik::String* ToString() const;
};

struct Plane
{
    TARVIK_STRUCT(Plane)

    Vector3 m_Normal;
    float m_Distance;

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    Plane(Vector3 inNormal, float d) : m_Normal(Vector3::Normalize(inNormal)), m_Distance(d) {}

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    void Flip()
    {
        m_Normal = -m_Normal;
        m_Distance = -m_Distance;
    }
    Plane get_flipped() const { return Plane(-m_Normal, -m_Distance); }
    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(m_Normal, point) + m_Distance; }
    // False for a ray parallel to the plane (enter 0) and for a hit behind the origin (enter negative).
    bool Raycast(Ray ray, float& enter) const;
    Tarvik::String* ToString() const;
};
} // namespace ZorvaEngine
