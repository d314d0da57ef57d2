#pragma once
// A rigid body of the engine's 2D world. Beside the library's body it knows its place in the world's array of
// its type, never stays awake while static, can be kept asleep against new contacts, and asks its owner for
// the mass, inertia and centre of mass.

#include "External/Box2D/Box2D/Jobs/b2WorldTypes.h"

#include <box2d/b2_math.h>

namespace zorva2d
{
class b2World;
struct b2ContactEdge;
struct b2JointEdge;

class b2Body
{
public:
    enum : uint16_t
    {
        e_islandFlag = 0x0001,
        e_awakeFlag = 0x0002,
        e_autoSleepFlag = 0x0004,
        e_bulletFlag = 0x0008,
        e_fixedRotationFlag = 0x0010,
        e_activeFlag = 0x0020,
        e_toiFlag = 0x0040,
        e_startAsleepFlag = 0x0100
    };

    b2Body(const b2BodyDef* def, b2World* world);

    b2Fixture* CreateFixture(const b2FixtureDef* def, bool resetMass = true);
    void DestroyFixture(b2Fixture* fixture, bool resetMass = true);

    void SetTransform(const b2Vec2& position, float angle);
    const b2Transform& GetTransform() const { return m_xf; }
    const b2Vec2& GetPosition() const { return m_xf.p; }
    float GetAngle() const { return m_sweep.a; }
    const b2Vec2& GetWorldCenter() const { return m_sweep.c; }
    const b2Vec2& GetLocalCenter() const { return m_sweep.localCenter; }
    const b2Sweep& GetSweep() const { return m_sweep; }

    void SetLinearVelocity(const b2Vec2& v);
    const b2Vec2& GetLinearVelocity() const { return m_linearVelocity; }
    void SetAngularVelocity(float omega);
    float GetAngularVelocity() const { return m_angularVelocity; }
    void ApplyForce(const b2Vec2& force, const b2Vec2& point, bool wake);
    void ApplyForceToCenter(const b2Vec2& force, bool wake);
    void ApplyTorque(float torque, bool wake);
    void ApplyLinearImpulse(const b2Vec2& impulse, const b2Vec2& point, bool wake);
    void ApplyAngularImpulse(float impulse, bool wake);
    const b2Vec2& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }

    float GetMass() const { return m_mass; }
    float GetInverseMass() const { return m_invMass; }
    // Rotational inertia about the body origin.
    float GetInertia() const { return m_I + m_mass * b2Dot(m_sweep.localCenter, m_sweep.localCenter); }
    void ResetMassData();

    b2Vec2 GetWorldPoint(const b2Vec2& localPoint) const { return b2Mul(m_xf, localPoint); }
    b2Vec2 GetLocalPoint(const b2Vec2& worldPoint) const { return b2MulT(m_xf, worldPoint); }

    float GetLinearDamping() const { return m_linearDamping; }
    void SetLinearDamping(float damping) { m_linearDamping = damping; }
    float GetAngularDamping() const { return m_angularDamping; }
    void SetAngularDamping(float damping) { m_angularDamping = damping; }
    float GetGravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }

    void SetType(b2BodyType type);
    b2BodyType GetType() const { return m_type; }
    void SetBullet(bool flag);
    bool IsBullet() const { return (m_flags & e_bulletFlag) != 0; }
    void SetSleepingAllowed(bool flag);
    bool IsSleepingAllowed() const { return (m_flags & e_autoSleepFlag) != 0; }
    // The wake rule: a non-static body is woken (its sleep time restarts); a static body is put to rest.
    // False puts the body to sleep.
    void SetAwake(bool flag);
    bool IsAwake() const { return (m_flags & e_awakeFlag) != 0; }
    void SetStartAsleep(bool flag);
    void SetActive(bool flag);
    bool IsActive() const { return (m_flags & e_activeFlag) != 0; }
    void SetFixedRotation(bool flag);
    bool IsFixedRotation() const { return (m_flags & e_fixedRotationFlag) != 0; }

    b2Fixture* GetFixtureList() { return m_fixtureList; }
    const b2Fixture* GetFixtureList() const { return m_fixtureList; }
    int32 GetFixtureCount() const { return m_fixtureCount; }
    b2ContactEdge* GetContactList() { return m_contactList; }
    const b2ContactEdge* GetContactList() const { return m_contactList; }
    b2JointEdge* GetJointList() { return m_jointList; }
    b2Body* GetNext() { return m_next; }
    b2BodyOwner* GetUserData() const { return m_userData; }
    void SetUserData(b2BodyOwner* owner) { m_userData = owner; }
    b2World* GetWorld() { return m_world; }
    int32 GetArrayIndex() const { return m_arrayIndex; }
    // Awake and able to move: what the collide and the solves test.
    bool IsAwakeAndNonStatic() const { return m_type != b2_staticBody && (m_flags & e_awakeFlag) != 0; }

    // Whether the two bodies may have a contact at all: not both static, and not tied by a joint that keeps
    // its bodies from colliding.
    bool ShouldCollide(const b2Body* other) const;
    void SynchronizeFixtures();
    // The transform at the sweep's start (rotation a0, centre c0).
    b2Transform GetSweepStartTransform() const
    {
        b2Transform xf;
        xf.q.Set(m_sweep.a0);
        xf.p = m_sweep.c0 - b2Mul(xf.q, m_sweep.localCenter);
        return xf;
    }
    void SynchronizeTransform()
    {
        m_xf.q.Set(m_sweep.a);
        m_xf.p = m_sweep.c - b2Mul(m_xf.q, m_sweep.localCenter);
    }
    // Moves the sweep to time alpha without changing the end pose.
    void Advance(float alpha)
    {
        m_sweep.Advance(alpha);
        m_sweep.c = m_sweep.c0;
        m_sweep.a = m_sweep.a0;
        SynchronizeTransform();
    }
    void PutToRest();

    b2BodyType m_type;
    uint16_t m_flags;
    int32 m_islandIndex;
    b2Transform m_xf;
    b2Sweep m_sweep;
    b2Vec2 m_linearVelocity;
    float m_angularVelocity;
    b2Vec2 m_force;
    float m_torque;
    b2World* m_world;
    b2Body* m_prev;
    b2Body* m_next;
    b2Fixture* m_fixtureList;
    int32 m_fixtureCount;
    b2ContactEdge* m_contactList;
    b2JointEdge* m_jointList = nullptr;
    float m_mass, m_invMass;
    float m_I, m_invI;
    float m_linearDamping;
    float m_angularDamping;
    float m_gravityScale;
    float m_sleepTime;
    int32 m_arrayIndex;
    b2BodyOwner* m_userData;

private:
    void DestroyContacts();
    // Forces and impulses reach only dynamic bodies that are awake (woken first when asked).
    bool AcceptsPush(bool wake);
};
} // namespace zorva2d
