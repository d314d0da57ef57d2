#pragma once
// ZorvaEngine.Collision2D and ZorvaEngine.ContactPoint2D ("ZorvaEngine.Physics2DModule.dll"): what a 2D
// collision message hands a script, filled by the 2D physics module as seen by the receiving collider.
// Colliders and bodies are kept by instance ID and looked up when read.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class Collider2D;

struct ContactPoint2D
{
    TARVIK_STRUCT(ContactPoint2D)

    Vector2 m_Point;
    Vector2 m_Normal;
    Vector2 m_RelativeVelocity;
    float m_Separation;
    float m_NormalImpulse;
    float m_TangentImpulse;
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    int32_t m_Enabled;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    float get_separation() const { return m_Separation; }
    float get_normalImpulse() const { return m_NormalImpulse; }
    float get_tangentImpulse() const { return m_TangentImpulse; }
    bool get_enabled() const { return m_Enabled != 0; }
    // The other side's collider and body, then the receiver's; null when gone.
    Collider2D* get_collider() const;
    Collider2D* get_otherCollider() const;
    Component* get_rigidbody() const;
    Component* get_otherRigidbody() const;
};

class Collision2D final : public Tarvik::Object
{
    TARVIK_CLASS(Collision2D, Tarvik::Object)

public:
    int32_t m_Collider;
    int32_t m_OtherCollider;
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
    int32_t m_ContactCount;
    // Reused between messages and possibly longer than the count; or made for this message alone.
    Tarvik::Array<ContactPoint2D>* m_ReusedContacts;
    Tarvik::Array<ContactPoint2D>* m_LegacyContacts;

    Collider2D* get_collider() const;
    Collider2D* get_otherCollider() const;
    Component* get_rigidbody() const;
    Component* get_otherRigidbody() const;
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled != 0; }
    int32_t get_contactCount() const { return m_ContactCount; }
    // The contacts array, of which the first contactCount points belong to this collision.
    Tarvik::Array<ContactPoint2D>* get_contacts() const
    {
        return m_LegacyContacts != nullptr ? m_LegacyContacts : m_ReusedContacts;
    }
};
} // namespace ZorvaEngine
