/*
 * Builds planes, intersects rays with them, and formats both types as text. Plane keeps the form
 * Dot(normal, p) + distance = 0, which the constructor sets up and Raycast solves for the ray's
 * parameter.
 */
#include "ScriptAPI/Core/Ray.h"

#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
Tarvik::String* Ray::ToString() const
{
    return FormatValues("(origin {0}, direction {1})", m_Origin, m_Direction);
}

// Picks the distance that puts inPoint on the plane, using the normalised normal. Normal (0,2,0)
// and point (0,3,0) give normal (0,1,0) and distance -3.
Plane::Plane(Vector3 inNormal, Vector3 inPoint) : m_Normal(Vector3::Normalize(inNormal))
{
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}

bool Plane::Raycast(Ray ray, float& enter) const
{
    const float v = Vector3::Dot(ray.m_Direction, m_Normal);
    // n is the negated signed distance of the origin. With the plane normal (0,1,0), distance -3,
    // and a ray from y 5 pointing down, n is -5 + 3 = -2, v is -1 and enter is 2.
    const float n = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    // Tested before the division, which would otherwise give a huge or infinite enter. A ray lying
    // in the plane also ends here.
    if (Mathf::Approximately(v, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = n / v;
    // An origin exactly on the plane gives enter 0 and therefore false.
    return enter > 0.0f;
}

Tarvik::String* Plane::ToString() const
{
    return FormatValues("(normal ({0:F3}, {1:F3}, {2:F3}), distance {3:F3})", m_Normal.x, m_Normal.y, m_Normal.z,
                        m_Distance);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Ray, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Ray")
{
    using ZorvaEngine::Ray;
    r.Field("m_Origin", &Ray::m_Origin);
    r.Field("m_Direction", &Ray::m_Direction);
    r.Method("get_origin", &Ray::get_origin);
    r.Method("get_direction", &Ray::get_direction);
    r.Method("GetPoint", &Ray::GetPoint);
    r.Method("ToString", &Ray::ToString);
}

TARVIK_REGISTER(ZorvaEngine::Plane, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Plane")
{
    using ZorvaEngine::Plane;
    r.Field("m_Normal", &Plane::m_Normal);
    r.Field("m_Distance", &Plane::m_Distance);
    r.Method("get_normal", &Plane::get_normal);
    r.Method("get_distance", &Plane::get_distance);
    r.Method("Flip", &Plane::Flip);
    r.Method("get_flipped", &Plane::get_flipped);
    r.Method("GetDistanceToPoint", &Plane::GetDistanceToPoint);
    r.Method("Raycast", &Plane::Raycast).Out(1);
    r.Method("ToString", &Plane::ToString);
}
