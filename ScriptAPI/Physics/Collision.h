#pragma once
// ZorvaEngine.Collision and ZorvaEngine.ContactPoint ("ZorvaEngine.PhysicsModule.dll"): what a 3D collision
// message hands a script, filled by the physics module as the receiving side sees the other. Contact points keep
// their colliders by instance ID.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class Rigidbody;

struct ContactPoint
{
    TARVIK_STRUCT(ContactPoint)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    // The receiver's collider and the other side's; null when gone.
    Component* get_thisCollider() const;
    Component* get_otherCollider() const;
};

class Collision final : public Tarvik::Object
{
    TARVIK_CLASS(Collision, Tarvik::Object)

public:
    Vector3 m_RelativeVelocity;
    Vector3 m_Impulse;
    // The other side's body (null when it has none) and collider.
    Rigidbody* m_Rigidbody;
    Component* m_Collider;
    int32_t m_ContactCount;
    // Reused between messages and possibly longer than the count; or made for this message alone.
    Tarvik::Array<ContactPoint>* m_ReusedContacts;
    Tarvik::Array<ContactPoint>* m_LegacyContacts;

    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    Vector3 get_impulse() const { return m_Impulse; }
    Rigidbody* get_rigidbody() const { return m_Rigidbody; }
    Component* get_collider() const { return m_Collider; }
    int32_t get_contactCount() const { return m_ContactCount; }
    // The contacts array, of which the first contactCount points belong to this collision.
    Tarvik::Array<ContactPoint>* get_contacts() const
    {
        return m_LegacyContacts != nullptr ? m_LegacyContacts : m_ReusedContacts;
    }
};
} // namespace ZorvaEngine
