/*
 * Answers the engine's particle collision and trigger calls by moving spheres against a list of
 * shapes in a world that both modules refer to. Collision calls go through Query, which unpacks
 * four particles per pack, asks Sweep for the nearest shape and writes collisions and pushes back
 * into the query. Trigger calls skip Sweep and ask SweepShape directly, since they need only a yes
 * or no. The 3D and 2D paths share this geometry and differ by the flat flag.
 */
#include "Tests/Support/TestParticlePhysics.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testphysics
{
namespace
{
Vector3f Flatten(const Vector3f& v, bool flat)
{
    return flat ? Vector3f(v.x, v.y, 0.0f) : v;
}

Vector3f UnitOr(const Vector3f& v, const Vector3f& fallback)
{
    const float length = Magnitude(v);
    return length > 1e-12f ? v / length : fallback;
}

// The earliest touch of the moving sphere with one shape; a sphere that starts touching it answers t = 0 when
// inside counts, or when it moves further in.
bool SweepShape(const TestShape& shape, Vector3f a, Vector3f b, float r, bool flat, bool insideCounts, float& t,
                Vector3f& normal)
{
    // Path and shape are flattened alike, so with flat set a difference in z alone never prevents
    // a touch.
    a = Flatten(a, flat);
    b = Flatten(b, flat);
    const Vector3f d = b - a;
    switch (shape.kind)
    {
    case TestShape::kSphere: {
        const Vector3f c = Flatten(shape.centre, flat);
        // The shape grows by r and the moving sphere becomes a point, which leaves a segment
        // against one sphere.
        const float reach = shape.radius + r;
        const Vector3f f = a - c;
        if (SqrMagnitude(f) <= reach * reach)
        {
            t = 0.0f;
            normal = UnitOr(f, Vector3f(0.0f, 1.0f, 0.0f));
            return true;
        }
        // Solves |f + d·t|² = reach² and takes the smaller root, the moment of entry. For a shape
        // of radius 1 at the origin, r = 0.5 and a path from x = -3 to x = 1: A = 16, B = -24, C =
        // 6.75, disc = 144, so t = (24 - 12) / 32 = 0.375, at x = -1.5.
        const float A = SqrMagnitude(d), B = 2.0f * Dot(f, d), C = SqrMagnitude(f) - reach * reach;
        const float disc = B * B - 4.0f * A * C;
        // A is zero for a sphere at rest and would divide by zero below; a negative disc means the
        // line misses.
        if (A <= 0.0f || disc < 0.0f)
            return false;
        t = (-B - std::sqrt(disc)) / (2.0f * A);
        if (t < 0.0f || t > 1.0f)
            return false;
        normal = UnitOr(a + d * t - c, Vector3f(0.0f, 1.0f, 0.0f));
        return true;
    }
    case TestShape::kBox: {
        // [lo, hi] is the part of the path inside every slab seen so far. Each face moves out by
        // r, so the grown box keeps square corners.
        float lo = 0.0f, hi = 1.0f;
        int axis = -1;
        for (int k = 0; k < (flat ? 2 : 3); ++k)
        {
            const float low = shape.centre[k] - shape.halfExtents[k] - r;
            const float high = shape.centre[k] + shape.halfExtents[k] + r;
            // Parallel to this slab there is no crossing to divide for, so the start alone
            // decides.
            if (std::fabs(d[k]) < 1e-12f)
            {
                if (a[k] < low || a[k] > high)
                    return false;
                continue;
            }
            float t1 = (low - a[k]) / d[k], t2 = (high - a[k]) / d[k];
            if (t1 > t2)
                std::swap(t1, t2);
            if (t1 > lo)
            {
                // The last axis to raise lo is the face entered, and it gives the normal below.
                lo = t1;
                axis = k;
            }
            hi = std::min(hi, t2);
            if (lo > hi)
                return false;
        }
        t = lo;
        normal = Vector3f(0.0f, 0.0f, 0.0f);
        // No axis raises lo when the path starts inside, so the normal opposes the travel instead,
        // or points up for a sphere at rest.
        if (axis >= 0)
            normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        else
            normal = UnitOr(d * -1.0f, Vector3f(0.0f, 1.0f, 0.0f));
        return true;
    }
    case TestShape::kPlane: {
        const Vector3f n = Flatten(shape.normal, flat);
        // Gaps between the sphere's surface and the plane at the start and the end; they are
        // lengths only if the normal has unit length. Gaps of 1.5 and -0.5 give t = 1.5 / 2 =
        // 0.75.
        const float s0 = Dot(n, a) + shape.distance - r, s1 = Dot(n, b) + shape.distance - r;
        normal = n;
        // Without insideCounts, a sphere already through the surface is no hit while it rests or
        // moves outward, so it can leave the solid side.
        if (s0 < 0.0f)
        {
            t = 0.0f;
            return insideCounts || Dot(n, d) < 0.0f;
        }
        if (s1 >= 0.0f)
            return false;
        t = s0 / (s0 - s1);
        return true;
    }
    }
    return false;
}

const TestShape* FindShape(const std::vector<TestShape>& shapes, const Object* component)
{
    for (const TestShape& shape : shapes)
        if (component != nullptr && shape.component == component)
            return &shape;
    return nullptr;
}

float Word(const ParticleTriggerPack2D& pack, int at)
{
    // Copies the bits of the word; a plain conversion would change the value.
    float value;
    std::memcpy(&value, &pack.words[at], sizeof(value));
    return value;
}

// Each coordinate fills a row of four words, one per column: row 1, column 2 reads words 6, 10 and
// 14. The trigger tests take the start from row 1, the end from row 4 and the radius from word 28
// on.
Vector3f PackPoint(const ParticleTriggerPack2D& pack, int row, int column)
{
    return Vector3f(Word(pack, row * 4 + column), Word(pack, (row + 1) * 4 + column), Word(pack, (row + 2) * 4 + column));
}
} // namespace

// The component stays null here, as in Box and Plane, so trigger tests pass over the shape until a
// caller sets it.
TestShape TestShape::Sphere(const Vector3f& centre, float radius, int32_t collider, int32_t body)
{
    TestShape shape;
    shape.kind = kSphere;
    shape.centre = centre;
    shape.radius = radius;
    shape.collider = collider;
    shape.body = body;
    return shape;
}

TestShape TestShape::Box(const Vector3f& centre, const Vector3f& halfExtents, int32_t collider, int32_t body)
{
    TestShape shape;
    shape.kind = kBox;
    shape.centre = centre;
    shape.halfExtents = halfExtents;
    shape.collider = collider;
    shape.body = body;
    return shape;
}

TestShape TestShape::Plane(const Vector3f& normal, float distance, int32_t collider, int32_t body)
{
    TestShape shape;
    shape.kind = kPlane;
    shape.normal = normal;
    shape.distance = distance;
    shape.collider = collider;
    shape.body = body;
    return shape;
}

bool TestPhysicsWorld::Sweep(const Vector3f& a, const Vector3f& b, float r, bool flat, float& t, Vector3f& normal,
                             const TestShape*& shape) const
{
    // On a miss t and normal keep the caller's values. On a hit shape points into the shapes
    // vector, so it is good only until that vector changes.
    shape = nullptr;
    for (const TestShape& candidate : shapes)
    {
        float at;
        Vector3f n;
        // The strict comparison lets the earlier shape in the list win a tie.
        if (SweepShape(candidate, a, b, r, flat, false, at, n) && (shape == nullptr || at < t))
        {
            shape = &candidate;
            t = at;
            normal = n;
        }
    }
    return shape != nullptr;
}

void TestPhysicsWorld::Query(int32_t scene, ParticleCollision2DQuery& query, bool flat,
                             std::vector<ColliderForceRecord>& pushes)
{
    const ParticleCollisionParameters2D& settings = query.parameters;
    // The layer mask and the dynamic flag are only recorded; they do not filter the shapes.
    QueryRecord record{scene, query.particleCount, settings.layerMask, settings.maxCollisionShapes,
                       settings.collideWithDynamic != 0, {}};
    // Rounds up to whole packs: 5 particles give 8 / 4 = 2.
    const size_t packCount = query.particleCount > 0 ? size_t(query.particleCount + 3) / 4 : 0;
    for (size_t p = 0; p < packCount; ++p)
    {
        const ParticlePack2D& pack = query.packs[p];
        for (int c = 0; c < 4; ++c)
        {
            // Spare columns of the last pack carry an index at or past the count.
            if (pack.index[c] >= query.particleCount)
                continue;
            record.indices.push_back(pack.index[c]);
            const float dt = query.stepLength[c];
            // The index is already recorded, so a test sees columns that are not swept. The shape
            // limit acts only as an on/off switch, and the step bound keeps the speed division
            // below finite.
            if (settings.maxCollisionShapes <= 0 || dt < 1e-6f)
                continue;
            const Vector3f a(pack.startX[c], pack.startY[c], pack.startZ[c]);
            const Vector3f b(pack.endX[c], pack.endY[c], pack.endZ[c]);
            const float r = pack.radius[c];
            float t = 0.0f;
            Vector3f n;
            const TestShape* shape = nullptr;
            if (!Sweep(a, b, r, flat, t, n, shape))
                continue;
            // Must be flattened as in the sweep, because t is a fraction of that path.
            const Vector3f travel = Flatten(b - a, flat);
            const Vector3f direction = UnitOr(travel, Vector3f(0.0f, 0.0f, 0.0f));
            Vector3f centre = a + travel * t;
            if (flat)
                centre.z = a.z;
            query.collisions->push_back(ParticleCollision2D{pack.index[c], a, direction, n, centre, shape->collider,
                                                            shape->body != 0 ? shape->body : shape->collider});
            if (shape->body == 0 || !(settings.colliderForce > 0.0f))
                continue;
            const float speed = Magnitude(travel) / dt;
            float magnitude = settings.colliderForce;
            // 1 for a head-on hit, 0.5 at 60 degrees from the normal, 0 when grazing.
            if (settings.multiplyForceByAngle)
                magnitude *= std::max(0.0f, -Dot(direction, n));
            if (settings.multiplyForceBySpeed)
                magnitude *= speed;
            // Scales by the disc's area in 2D and the sphere's volume in 3D: about 0.785 and 0.524
            // for r = 0.5.
            if (settings.multiplyForceBySize)
                magnitude *= flat ? 3.14159265f * r * r : 4.1887903f * r * r * r;
            // The push follows the travel, not the normal, and acts at the contact point, one
            // radius from the centre.
            ColliderForceRecord push{direction * magnitude, centre - n * r, shape->body};
            query.forces->push_back(push);
            pushes.push_back(push);
        }
    }
    queries.push_back(record);
}

TestRaycast::TestRaycast(TestPhysicsWorld& world) : m_World(world)
{
    // Replaces whatever was installed; the world is held by reference and must outlive this
    // object.
    SetIRaycast(this);
}

TestRaycast::~TestRaycast()
{
    // Clears the slot only while it still holds this object, so a later replacement stays
    // installed.
    if (GetIRaycast() == this)
        SetIRaycast(nullptr);
}

void TestRaycast::ApplyParticleForces(const ColliderForceRecord* forces, size_t count)
{
    m_World.forces3D.insert(m_World.forces3D.end(), forces, forces + count);
}

void TestRaycast::QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query)
{
    std::vector<ColliderForceRecord> pushes;
    m_World.Query(sceneHandle, query, false, pushes);
}

void TestRaycast::TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider* const* colliders,
                                       size_t colliderCount)
{
    ++m_World.triggerTests3D;
    // Radii are recorded for all four columns of each pack, even when no collider matches a shape.
    for (size_t p = 0; p < packCount; ++p)
        for (int c = 0; c < 4; ++c)
            m_World.triggerRadii.push_back(Word(packs[p], 28 + c));
    std::vector<const TestShape*> listed;
    for (size_t k = 0; k < colliderCount; ++k)
        if (const TestShape* shape = FindShape(m_World.shapes, static_cast<const Object*>(colliders[k])))
            listed.push_back(shape);
    // With no known collider the flags keep the values they came with.
    if (listed.empty())
        return;
    for (size_t p = 0; p < packCount; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const Vector3f a = PackPoint(packs[p], 1, c), b = PackPoint(packs[p], 4, c);
            const float r = Word(packs[p], 28 + c);
            // Unlike the 2D test, this one overwrites every flag, so a column that touches nothing
            // is reset to 0.
            uint32_t inside = 0;
            for (const TestShape* shape : listed)
            {
                float t;
                Vector3f n;
                if (SweepShape(*shape, a, b, r, false, true, t, n))
                    inside = 1;
            }
            packs[p].Flag(c) = inside;
        }
}

TestPhysics2D::TestPhysics2D(TestPhysicsWorld& world) : m_World(world)
{
    SetIPhysics2D(this);
}

TestPhysics2D::~TestPhysics2D()
{
    if (GetIPhysics2D() == this)
        SetIPhysics2D(nullptr);
}

void TestPhysics2D::CollideParticles(PhysicsSceneHandle2D scene, ParticleCollision2DQuery& query)
{
    std::vector<ColliderForceRecord> pushes;
    m_World.Query(scene, query, true, pushes);
}

// Flags are only ever raised to 1; a column that touches nothing keeps what the caller put there.
void TestPhysics2D::TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                                         size_t colliderCount)
{
    ++m_World.triggerTests2D;
    for (size_t k = 0; k < colliderCount; ++k)
    {
        const TestShape* shape = FindShape(m_World.shapes, static_cast<const Object*>(colliders[k]));
        if (shape == nullptr)
            continue;
        for (size_t p = 0; p < packCount; ++p)
            for (int c = 0; c < 4; ++c)
            {
                float t;
                Vector3f n;
                // The 2D service leaves the radius out.
                if (SweepShape(*shape, PackPoint(packs[p], 1, c), PackPoint(packs[p], 4, c), 0.0f, true, true, t, n))
                    packs[p].Flag(c) = 1;
            }
    }
}

void TestPhysics2D::ApplyParticleForces(const ColliderForceRecord* forces, size_t count)
{
    m_World.forces2D.insert(m_World.forces2D.end(), forces, forces + count);
}
} // namespace testphysics
