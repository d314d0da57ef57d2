#pragma once
// Plain records of the engine's 2D world: definitions, filters, time steps, solver data and the callback
// interfaces. The library's world declares records of the same names; these live in the engine's namespace.

#include <box2d/b2_collision.h>
#include <box2d/b2_math.h>

#include <cstdint>

class b2Shape;

namespace zorva2d
{
class b2Body;
class b2Contact;
class b2Fixture;
struct b2FixtureProxy;

enum b2BodyType
{
    b2_staticBody = 0,
    b2_kinematicBody = 1,
    b2_dynamicBody = 2
};

// The owner of a body (the rigid body component): the mass rules consult it.
class b2BodyOwner
{
public:
    virtual float GetMass() const = 0;
    virtual void SetMassFromBody(float mass) = 0;
    virtual bool UsesAutoMass() const = 0;
    virtual bool HasExplicitInertia() const = 0;
    virtual float GetExplicitInertia() const = 0;
    virtual bool HasExplicitCenterOfMass() const = 0;
    virtual b2Vec2 GetExplicitCenterOfMass() const = 0;
    // Told after a dynamic body's mass data changed (constraints are re-applied there).
    virtual void OnMassDataChanged(b2Body* body) = 0;

protected:
    ~b2BodyOwner() = default;
};

struct b2BodyDef
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    float angle = 0.0f;
    b2Vec2 linearVelocity = b2Vec2(0.0f, 0.0f);
    float angularVelocity = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    float gravityScale = 1.0f;
    b2BodyOwner* userData = nullptr;
};

struct b2Filter
{
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

struct b2FixtureDef
{
    const b2Shape* shape = nullptr;
    void* userData = nullptr;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool isSensor = false;
    b2Filter filter;
};

// The shape's mass properties at a density, with the shape's area kept beside them.
struct b2MassData2D
{
    float mass = 0.0f;
    b2Vec2 center = b2Vec2(0.0f, 0.0f);
    float I = 0.0f;
    float area = 0.0f;
};

struct b2TimeStep
{
    float dt;
    float inv_dt;
    float dtRatio;
    int32_t velocityIterations;
    int32_t positionIterations;
    bool warmStarting;
};

struct b2Position
{
    b2Vec2 c;
    float a;
};

struct b2Velocity
{
    b2Vec2 v;
    float w;
};

struct b2SolverData
{
    b2TimeStep step;
    b2Position* positions;
    b2Velocity* velocities;
};

struct b2ContactImpulse
{
    float normalImpulses[b2_maxManifoldPoints];
    float tangentImpulses[b2_maxManifoldPoints];
    int32_t count;
};

class b2ContactFilter
{
public:
    virtual ~b2ContactFilter() = default;
    // Equal non-zero groups decide by their sign; otherwise each mask must share a bit with the other's category.
    virtual bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
};

class b2ContactListener
{
public:
    virtual ~b2ContactListener() = default;
    virtual void BeginContact(b2Contact*) {}
    virtual void EndContact(b2Contact*) {}
    virtual void PreSolve(b2Contact*, const b2Manifold*) {}
    virtual void PostSolve(b2Contact*, const b2ContactImpulse*) {}
};

class b2QueryCallback
{
public:
    virtual ~b2QueryCallback() = default;
    virtual bool ReportFixture(b2Fixture* fixture) = 0;
};

// Hands each overlapping leaf's proxy; not a query callback, since shape casts need the child and fat box.
class b2QueryProxyCallback
{
public:
    virtual ~b2QueryProxyCallback() = default;
    virtual bool ReportProxy(b2FixtureProxy* proxy) = 0;
};

class b2RayCastCallback
{
public:
    virtual ~b2RayCastCallback() = default;
    // 0 ends the ray, a positive value becomes the new maximum fraction, a negative one ignores the hit.
    virtual float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) = 0;
};
} // namespace zorva2d
