#pragma once
// Physics modules for the particle tests: a 3D ray interface and a 2D physics module, installed for their
// lifetime, that answer particle sweeps and trigger tests against spheres, boxes and planes of their own and
// record the calls and the pushes they are handed. A shape may stand for a collider component, so that the
// trigger module's collider search finds it.

#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/Tests/NullPhysics2D.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Object;
struct ColliderForceRecord;

namespace testphysics
{
struct TestShape
{
    enum Kind
    {
        kSphere,
        // Axis-aligned.
        kBox,
        // n·q + d = 0, solid on its negative side.
        kPlane,
    };
    Kind kind = kSphere;
    Vector3f centre = Vector3f(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;
    Vector3f halfExtents = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 1.0f, 0.0f);
    float distance = 0.0f;
    int32_t collider = 0;
    // 0 for none: hits then name the collider as the body, and nothing is pushed.
    int32_t body = 0;
    // The collider component the shape stands for in trigger tests; null for none.
    const Object* component = nullptr;

    static TestShape Sphere(const Vector3f& centre, float radius, int32_t collider, int32_t body = 0);
    static TestShape Box(const Vector3f& centre, const Vector3f& halfExtents, int32_t collider, int32_t body = 0);
    static TestShape Plane(const Vector3f& normal, float distance, int32_t collider, int32_t body = 0);
};

// What one particle query was given.
struct QueryRecord
{
    int32_t scene;
    int32_t particleCount;
    uint32_t layerMask;
    int32_t maxCollisionShapes;
    bool collideWithDynamic;
    // The particle indices of the valid columns, in pack order.
    std::vector<int32_t> indices;
};

// The shapes, the geometry and the records both modules share.
class TestPhysicsWorld
{
public:
    std::vector<TestShape> shapes;
    std::vector<QueryRecord> queries;
    std::vector<ColliderForceRecord> forces3D;
    std::vector<ColliderForceRecord> forces2D;
    // The radius of every column the 3D trigger tests were handed.
    std::vector<float> triggerRadii;
    int triggerTests3D = 0;
    int triggerTests2D = 0;

    // The earliest touch of a sphere of radius r moved from a to b; t in [0, 1]. With flat set the z of the
    // path and of the shapes is left out.
    bool Sweep(const Vector3f& a, const Vector3f& b, float r, bool flat, float& t, Vector3f& normal,
               const TestShape*& shape) const;
    void Query(int32_t scene, ParticleCollision2DQuery& query, bool flat, std::vector<ColliderForceRecord>& pushes);
};

class TestRaycast final : public IRaycast
{
public:
    explicit TestRaycast(TestPhysicsWorld& world);
    ~TestRaycast() override;
    void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) override;
    bool Raycast(const GameObject&, const Ray&, float, uint32_t, int32_t, RaycastHitObjects&) override { return false; }
    void QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query) override;
    void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider* const* colliders,
                              size_t colliderCount) override;

private:
    TestPhysicsWorld& m_World;
};

class TestPhysics2D final : public NullPhysics2D
{
public:
    explicit TestPhysics2D(TestPhysicsWorld& world);
    ~TestPhysics2D() override;
    void CollideParticles(PhysicsSceneHandle2D scene, ParticleCollision2DQuery& query) override;
    void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                              size_t colliderCount) override;
    void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) override;

private:
    TestPhysicsWorld& m_World;
};
} // namespace testphysics
