/*
 * Finds the colliders behind a contact point and registers ContactPoint and Collision with the
 * script runtime under their script names. A Collision points straight at the other side's body
 * and collider, while each contact point holds two instance IDs that are turned into objects when
 * a script asks. Most getters are inline in the header; the two that need the object lookup are
 * defined here.
 */
#include "ScriptAPI/Physics/Collision.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
Component* ContactPoint::get_thisCollider() const
{
    // The lookup runs on each call and nothing is cached, so two calls can give different answers
    // if the collider goes away in between. Keep the result in a local and test that.
    return Tarvik::As<Component>(Object::FindObjectFromInstanceID(m_ThisColliderInstanceID));
}

Component* ContactPoint::get_otherCollider() const
{
    return Tarvik::As<Component>(Object::FindObjectFromInstanceID(m_OtherColliderInstanceID));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ContactPoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "ContactPoint")
{
    using ZorvaEngine::ContactPoint;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Point", &ContactPoint::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &ContactPoint::m_Normal).Flags(kPrivate);
    r.Field("m_ThisColliderInstanceID", &ContactPoint::m_ThisColliderInstanceID).Flags(kPrivate);
    r.Field("m_OtherColliderInstanceID", &ContactPoint::m_OtherColliderInstanceID).Flags(kPrivate);
    r.Field("m_Separation", &ContactPoint::m_Separation).Flags(kPrivate);
    r.Method("get_point", &ContactPoint::get_point);
    r.Method("get_normal", &ContactPoint::get_normal);
    r.Method("get_separation", &ContactPoint::get_separation);
    r.Method("get_thisCollider", &ContactPoint::get_thisCollider);
    r.Method("get_otherCollider", &ContactPoint::get_otherCollider);
}

TARVIK_REGISTER(ZorvaEngine::Collision, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "Collision")
{
    using ZorvaEngine::Collision;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_RelativeVelocity", &Collision::m_RelativeVelocity).Flags(kPrivate);
    r.Field("m_Impulse", &Collision::m_Impulse).Flags(kPrivate);
    r.Field("m_Rigidbody", &Collision::m_Rigidbody).Flags(kPrivate);
    r.Field("m_Collider", &Collision::m_Collider).Flags(kPrivate);
    r.Field("m_ContactCount", &Collision::m_ContactCount).Flags(kPrivate);
    r.Field("m_ReusedContacts", &Collision::m_ReusedContacts).Flags(kPrivate);
    r.Field("m_LegacyContacts", &Collision::m_LegacyContacts).Flags(kPrivate);
    r.Method("get_relativeVelocity", &Collision::get_relativeVelocity);
    r.Method("get_impulse", &Collision::get_impulse);
    r.Method("get_rigidbody", &Collision::get_rigidbody);
    r.Method("get_collider", &Collision::get_collider);
    r.Method("get_contactCount", &Collision::get_contactCount);
    // Hands out m_LegacyContacts whenever it is set, and m_ReusedContacts otherwise. Loop up to
    // get_contactCount, not to the array's length: with a count of 2 and an array of 8, the last
    // six entries are not part of this collision.
    r.Method("get_contacts", &Collision::get_contacts);
}
