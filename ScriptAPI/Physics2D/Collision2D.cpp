/*
 * Turns the instance IDs stored in a collision and its contact points into live objects when a
 * script asks for them, and publishes both types to the script side. The getters hold no pointers:
 * each passes its own ID field to one of two lookup helpers, so a result reflects the objects
 * found at the time of the read. Contact points carry their own four IDs and are resolved apart
 * from the collision that holds them.
 */
#include "ScriptAPI/Physics2D/Collision2D.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Only a 2D collider counts: an ID that now names another object gives null.
Collider2D* ColliderFromID(int32_t id)
{
    return Tarvik::As<Collider2D>(Object::FindObjectFromInstanceID(id));
}

Component* ComponentFromID(int32_t id)
{
    // The check is for Component, not Rigidbody2D, which matches the getters' return type; an ID
    // naming some other kind of object gives null.
    return Tarvik::As<Component>(Object::FindObjectFromInstanceID(id));
}
} // namespace

Collider2D* ContactPoint2D::get_collider() const
{
    // Looked up afresh on each call, so two reads can differ if the object goes away between them.
    return ColliderFromID(m_Collider);
}

Collider2D* ContactPoint2D::get_otherCollider() const
{
    return ColliderFromID(m_OtherCollider);
}

Component* ContactPoint2D::get_rigidbody() const
{
    return ComponentFromID(m_Rigidbody);
}

Component* ContactPoint2D::get_otherRigidbody() const
{
    return ComponentFromID(m_OtherRigidbody);
}

Collider2D* Collision2D::get_collider() const
{
    // Uses the collision's own ID; the contacts array is not consulted.
    return ColliderFromID(m_Collider);
}

Collider2D* Collision2D::get_otherCollider() const
{
    return ColliderFromID(m_OtherCollider);
}

Component* Collision2D::get_rigidbody() const
{
    return ComponentFromID(m_Rigidbody);
}

Component* Collision2D::get_otherRigidbody() const
{
    return ComponentFromID(m_OtherRigidbody);
}
} // namespace ZorvaEngine

// Fields are listed in the struct's declaration order. They are public in C++ but flagged private
// for scripts, which have the getters below for reading them.
TARVIK_REGISTER(ZorvaEngine::ContactPoint2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "ContactPoint2D")
{
    using ZorvaEngine::ContactPoint2D;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Point", &ContactPoint2D::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &ContactPoint2D::m_Normal).Flags(kPrivate);
    r.Field("m_RelativeVelocity", &ContactPoint2D::m_RelativeVelocity).Flags(kPrivate);
    r.Field("m_Separation", &ContactPoint2D::m_Separation).Flags(kPrivate);
    r.Field("m_NormalImpulse", &ContactPoint2D::m_NormalImpulse).Flags(kPrivate);
    r.Field("m_TangentImpulse", &ContactPoint2D::m_TangentImpulse).Flags(kPrivate);
    r.Field("m_Collider", &ContactPoint2D::m_Collider).Flags(kPrivate);
    r.Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider).Flags(kPrivate);
    r.Field("m_Rigidbody", &ContactPoint2D::m_Rigidbody).Flags(kPrivate);
    r.Field("m_OtherRigidbody", &ContactPoint2D::m_OtherRigidbody).Flags(kPrivate);
    // Stored as an int32_t; get_enabled turns 0 into false and any other value into true.
    r.Field("m_Enabled", &ContactPoint2D::m_Enabled).Flags(kPrivate);
    r.Method("get_point", &ContactPoint2D::get_point);
    r.Method("get_normal", &ContactPoint2D::get_normal);
    r.Method("get_relativeVelocity", &ContactPoint2D::get_relativeVelocity);
    r.Method("get_separation", &ContactPoint2D::get_separation);
    r.Method("get_normalImpulse", &ContactPoint2D::get_normalImpulse);
    r.Method("get_tangentImpulse", &ContactPoint2D::get_tangentImpulse);
    r.Method("get_enabled", &ContactPoint2D::get_enabled);
    r.Method("get_collider", &ContactPoint2D::get_collider);
    r.Method("get_otherCollider", &ContactPoint2D::get_otherCollider);
    r.Method("get_rigidbody", &ContactPoint2D::get_rigidbody);
    r.Method("get_otherRigidbody", &ContactPoint2D::get_otherRigidbody);
}

TARVIK_REGISTER(ZorvaEngine::Collision2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Collision2D")
{
    using ZorvaEngine::Collision2D;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Collider", &Collision2D::m_Collider).Flags(kPrivate);
    r.Field("m_OtherCollider", &Collision2D::m_OtherCollider).Flags(kPrivate);
    r.Field("m_Rigidbody", &Collision2D::m_Rigidbody).Flags(kPrivate);
    r.Field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody).Flags(kPrivate);
    r.Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity).Flags(kPrivate);
    r.Field("m_Enabled", &Collision2D::m_Enabled).Flags(kPrivate);
    // Read together with get_contacts: with a count of 2 and a reused array of 8, only indexes 0
    // and 1 belong to this collision.
    r.Field("m_ContactCount", &Collision2D::m_ContactCount).Flags(kPrivate);
    r.Field("m_ReusedContacts", &Collision2D::m_ReusedContacts).Flags(kPrivate);
    // Takes precedence when not null; get_contacts falls back to m_ReusedContacts only when this
    // is null, and gives null when both are.
    r.Field("m_LegacyContacts", &Collision2D::m_LegacyContacts).Flags(kPrivate);
    r.Method("get_collider", &Collision2D::get_collider);
    r.Method("get_otherCollider", &Collision2D::get_otherCollider);
    r.Method("get_rigidbody", &Collision2D::get_rigidbody);
    r.Method("get_otherRigidbody", &Collision2D::get_otherRigidbody);
    r.Method("get_relativeVelocity", &Collision2D::get_relativeVelocity);
    r.Method("get_enabled", &Collision2D::get_enabled);
    r.Method("get_contactCount", &Collision2D::get_contactCount);
    r.Method("get_contacts", &Collision2D::get_contacts);
}
