/*
 * Turns the instance ID stored in a hit back into live objects and registers the record with the
 * script runtime. The lookups build on each other: the body is found through the collider, and the
 * transform through the body or else the collider. Nothing is cached, so each call reflects the
 * objects as they are then, not as they were when the query ran.
 */
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
Component* RaycastHit2D::get_collider() const
{
    // Only a 2D collider counts: an ID that now names another object gives null.
    return Tarvik::As<Collider2D>(Object::FindObjectFromInstanceID(m_Collider));
}

Rigidbody2D* RaycastHit2D::get_rigidbody() const
{
    // The cast is valid because get_collider returns either a Collider2D or null.
    Collider2D* collider = static_cast<Collider2D*>(get_collider());
    return Object::op_Inequality(collider, nullptr) ? collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::get_transform() const
{
    // The body comes first: a collider attached to a body on another object yields that body's
    // transform, not its own.
    if (Rigidbody2D* body = get_rigidbody(); Object::op_Inequality(body, nullptr))
        return body->get_transform();
    Component* collider = get_collider();
    return Object::op_Inequality(collider, nullptr) ? collider->get_transform() : nullptr;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RaycastHit2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "RaycastHit2D")
{
    using ZorvaEngine::RaycastHit2D;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // The fields are public in C++ but are reported to scripts as private.
    r.Field("m_Centroid", &RaycastHit2D::m_Centroid).Flags(kPrivate);
    r.Field("m_Point", &RaycastHit2D::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &RaycastHit2D::m_Normal).Flags(kPrivate);
    r.Field("m_Distance", &RaycastHit2D::m_Distance).Flags(kPrivate);
    r.Field("m_Fraction", &RaycastHit2D::m_Fraction).Flags(kPrivate);
    r.Field("m_Collider", &RaycastHit2D::m_Collider).Flags(kPrivate);
    r.Method("get_point", &RaycastHit2D::get_point);
    r.Method("get_normal", &RaycastHit2D::get_normal);
    r.Method("get_distance", &RaycastHit2D::get_distance);
    r.Method("get_collider", &RaycastHit2D::get_collider);
    r.Method("get_rigidbody", &RaycastHit2D::get_rigidbody);
    r.Method("get_transform", &RaycastHit2D::get_transform);
}
