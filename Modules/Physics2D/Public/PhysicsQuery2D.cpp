/*
 * Answers ray, point, circle cast and box cast queries against a 2D physics scene. The entry
 * points turn a scene handle into a scene; the workers check it and sync moved transforms through
 * BeginQuery, then run a query object that collects hits from the world's callbacks. Filters act
 * while fixtures are reported, and a collider appears at most once in a result. Ray and cast hits
 * are sorted by fraction before they are cut to the caller's capacity, so the nearest survive. The
 * 3D ray reuses the 2D ray on its projection, then checks where it pierces each collider's depth.
 */
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;
// Shorter rays are not cast, and give no normal to the hits of colliders they start in.
constexpr float kMinRayLengthSquared = 1.4210855e-14f;
// A sweep touching a collider this early is taken as starting there.
constexpr float kStartTouchFraction = 1.1920929e-6f;
// A radius or box side must be larger than this; a size of exactly 0.0001 already returns no hits.
constexpr float kMinCastSize = 1e-4f;

bool QueriesHitTriggers()
{
    // Without settings the answer is yes, the same as the setting's default.
    // QueriesStartInColliders follows the same rule.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings == nullptr || settings->GetQueriesHitTriggers();
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings == nullptr || settings->GetQueriesStartInColliders();
}

float WorldDepth(const Collider2D& collider)
{
    // Depth is the world z of the collider's transform, as the physics itself is flat. A collider
    // without a game object or transform counts as standing at 0.
    GameObject* go = collider.GetGameObjectPtr();
    Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

Collider2D* ColliderOf(const zorva2d::b2Fixture* fixture)
{
    // Relies on the fixture's user data being either null or its Collider2D. The report callbacks
    // drop null ones, so the later stages use the result unchecked.
    return static_cast<Collider2D*>(fixture->GetUserData());
}

// The scene when it can be queried, after the transforms moved since the last sync reach the bodies.
PhysicsScene2D* BeginQuery(PhysicsScene2D* scene, int32_t capacity)
{
    // Tested before the sync, so a query that can return nothing does not pay for it. Workers that
    // fill a growing array pass a capacity of 1.
    if (scene == nullptr || scene->IsEmpty() || capacity <= 0)
        return nullptr;
    if (PhysicsManager2D* manager = GetPhysicsManager2DPtr())
        manager->AutoSyncTransforms();
    return scene;
}

PhysicsScene2D* SceneOf(PhysicsSceneHandle2D handle)
{
    PhysicsManager2D* manager = GetPhysicsManager2DPtr();
    // A null result needs no handling by the entry points: BeginQuery turns it into a query with
    // no hits.
    return manager != nullptr ? manager->GetPhysicsScene(handle) : nullptr;
}

float Length(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2f Normalised(const Vector2f& v)
{
    const float length = Length(v);
    // A zero vector stays zero and is not divided by its length. A ray or cast given no direction
    // therefore ends where it starts. For example, (3, 4) becomes (0.6, 0.8).
    return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
}

RaycastHit2D* FindHit(dynamic_array<RaycastHit2D>& hits, int32_t collider)
{
    // The returned pointer goes into the array and is valid only until the array grows, so callers
    // either overwrite the found hit or append a new one.
    for (RaycastHit2D& hit : hits)
        if (hit.collider == collider)
            return &hit;
    return nullptr;
}

void SortByFraction(dynamic_array<RaycastHit2D>& hits)
{
    // The sort is not stable: hits of equal fraction, such as several colliders around the start
    // at 0, come in no fixed order.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

// Copies at most `capacity` hits; an endless query's fractions become lengths along its 100000 units.
int32_t CopyHits(const dynamic_array<RaycastHit2D>& results, RaycastHit2D* hits, int32_t capacity, bool endless)
{
    // The results arrive in order, so the cut drops the last ones. The return value counts the
    // hits copied, not the hits found.
    const int32_t count = std::min(static_cast<int32_t>(results.size()), capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        hits[i] = results[i];
        // A hit a quarter of the way along an endless ray has fraction 0.25 and is returned with
        // 25000.
        if (endless)
            hits[i].fraction *= Query2D::kEndlessRayLength;
    }
    return count;
}

bool IsEndless(float distance)
{
    // Only positive infinity counts; NaN and negative infinity are handled as ordinary distances
    // by the callers.
    return std::isinf(distance) && distance > 0.0f;
}

// ---- Point overlap ----

class Overlap2DQueryBase : public zorva2d::b2QueryCallback
{
public:
    // The filter is copied, so normalising it leaves the caller's own untouched. The results array
    // is the caller's and must outlive the query.
    Overlap2DQueryBase(PhysicsScene2D& scene, const ContactFilter& filter, dynamic_array<Collider2D*>& results)
        : m_Scene(scene), m_Filter(filter), m_Results(results)
    {
        m_Filter.Normalise();
    }

    int32_t Run()
    {
        m_Results.clear();
        ComputeQueryBox(m_Box);
        // Reports the fixtures whose boxes meet the query box; TestFixture then decides on the
        // real shape.
        m_Scene.GetWorld()->QueryAABB(this, m_Box);
        // Lowest depth comes first. Being stable, the sort keeps colliders of equal depth in the
        // order they were reported.
        std::stable_sort(m_Results.begin(), m_Results.end(),
                         [](Collider2D* a, Collider2D* b) { return WorldDepth(*a) < WorldDepth(*b); });
        return static_cast<int32_t>(m_Results.size());
    }

    bool ReportFixture(zorva2d::b2Fixture* fixture) override
    {
        Collider2D* collider = ColliderOf(fixture);
        // Returning true tells the world to go on with the next fixture, so a filtered one does
        // not end the search.
        if (collider == nullptr || m_Filter.IsFiltered(*collider, fixture->IsSensor()))
            return true;
        // A collider with several fixtures is listed once, and its other fixtures skip the shape
        // test. One that failed with an earlier fixture is not listed yet and can still be added
        // by a later one.
        if (std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        if (TestFixture(*fixture))
            m_Results.push_back(collider);
        return true;
    }

protected:
    virtual void ComputeQueryBox(b2AABB& box) const = 0;
    virtual bool TestFixture(const zorva2d::b2Fixture& fixture) const = 0;

    PhysicsScene2D& m_Scene;
    ContactFilter m_Filter;
    dynamic_array<Collider2D*>& m_Results;
    b2AABB m_Box;
};

class OverlapPointQuery2D final : public Overlap2DQueryBase
{
public:
    OverlapPointQuery2D(PhysicsScene2D& scene, const ContactFilter& filter, const Vector2f& point,
                        dynamic_array<Collider2D*>& results)
        : Overlap2DQueryBase(scene, filter, results), m_Point(point.x, point.y)
    {
    }

private:
    void ComputeQueryBox(b2AABB& box) const override
    {
        // A box without size still meets each fixture box that contains the point, since touching
        // boxes count as overlapping.
        box.lowerBound = m_Point;
        box.upperBound = m_Point;
    }
    bool TestFixture(const zorva2d::b2Fixture& fixture) const override { return fixture.TestPoint(m_Point); }

    b2Vec2 m_Point;
};

// ---- 2D ray ----

class Raycast2DQuery final : public zorva2d::b2RayCastCallback
{
public:
    Raycast2DQuery(PhysicsScene2D& scene, const ContactFilter& filter, const Vector2f& origin, const Vector2f& end,
                   dynamic_array<RaycastHit2D>& results)
        : m_Scene(scene), m_Filter(filter), m_Origin(origin), m_End(end), m_Results(results)
    {
        m_Filter.Normalise();
    }

    int32_t Run(bool forcedStart)
    {
        m_Results.clear();
        const Vector2f ray = m_End - m_Origin;
        const float lengthSquared = ray.x * ray.x + ray.y * ray.y;
        // A forced start overrides the project setting; GetRayIntersection needs this for rays
        // that shrink to a point in the plane.
        if (forcedStart || QueriesStartInColliders())
        {
            // Colliders holding the origin are entered before the cast with distance and fraction
            // 0. No fraction is below 0, so ReportFixture cannot replace these hits with a later
            // surface of the same collider.
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            OverlapPointQuery2D(m_Scene, m_Filter, m_Origin, inside).Run();
            // The normal points back along the ray: a ray cast toward +x gives (-1, 0).
            const Vector2f normal = lengthSquared > kMinRayLengthSquared ? Normalised(m_Origin - m_End)
                                                                          : Vector2f(0.0f, 0.0f);
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit{};
                hit.centroid = m_Origin;
                hit.point = m_Origin;
                hit.normal = normal;
                hit.collider = collider->GetInstanceID();
                m_Results.push_back(hit);
            }
        }
        // Not finite or too short: nothing to cast.
        if (lengthSquared > kMinRayLengthSquared)
            m_Scene.GetWorld()->RayCast(this, b2Vec2(m_Origin.x, m_Origin.y), b2Vec2(m_End.x, m_End.y));
        // The world reports fixtures in the order of its tree, not by distance, so the hits are
        // sorted once all are in.
        SortByFraction(m_Results);
        return static_cast<int32_t>(m_Results.size());
    }

    float ReportFixture(zorva2d::b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        Collider2D* collider = ColliderOf(fixture);
        const Vector2f hitNormal(normal.x, normal.y);
        // Returning -1 makes the ray cast ignore this fixture and continue at its full length. The
        // normal is known only here, so its angle is tested along with the collider.
        if (collider == nullptr || m_Filter.IsFiltered(*collider, fixture->IsSensor()) ||
            m_Filter.IsFilteringNormalAngle(hitNormal))
            return -1.0f;
        RaycastHit2D hit{};
        hit.point = Vector2f(point.x, point.y);
        hit.centroid = hit.point;
        hit.normal = hitNormal;
        hit.distance = fraction > 0.0f ? Length(hit.point - m_Origin) : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider->GetInstanceID();
        // A collider of several shapes is reported once, by its nearest shape.
        if (RaycastHit2D* known = FindHit(m_Results, hit.collider))
        {
            // The strict comparison keeps the first hit when two shapes of a collider lie at the
            // same fraction.
            if (fraction < known->fraction)
                *known = hit;
        }
        else
            m_Results.push_back(hit);
        // Never clipped: every fixture along the whole ray is reported.
        return 1.0f;
    }

private:
    PhysicsScene2D& m_Scene;
    ContactFilter m_Filter;
    Vector2f m_Origin;
    Vector2f m_End;
    dynamic_array<RaycastHit2D>& m_Results;
};

// The ray's end over the distance (100000 when endless); a length that is not finite falls back to 100000.
Vector2f RayEnd(const Vector2f& origin, const Vector2f& unit, float distance)
{
    // The finite length is chosen before multiplying, because infinity times a zero component of
    // the direction would give NaN.
    const float length = IsEndless(distance) ? Query2D::kEndlessRayLength : distance;
    Vector2f end = origin + unit * length;
    if (!std::isfinite(Length(end - origin)))
        end = origin + unit * Query2D::kEndlessRayLength;
    return end;
}

// ---- Shape casts ----

struct CastCandidate
{
    b2AABB box;
    zorva2d::b2Fixture* fixture;
    // Picks one child of a shape that has several, such as a segment of a chain.
    int32_t childIndex;
    // Pose of the cast shape at the time of impact, which Evaluate uses to build the contact.
    b2Transform castTransform;
    b2Transform targetTransform;
    // Share of the sweep covered before the impact, from 0 to 1 once TimeOfImpact has accepted the
    // candidate.
    float fraction;
    float distance;
};

// Sweeps a shape from start to end without turning it. Run gathers fixture children near the path,
// computes when the shape reaches each, sorts them by that time and builds a temporary contact to
// get the point and normal. Derived classes only supply the shape.
class Cast2DQueryBase : public zorva2d::b2QueryProxyCallback
{
public:
    Cast2DQueryBase(PhysicsScene2D& scene, const Vector2f& start, const Vector2f& end, float angle,
                    const ContactFilter& filter)
        : m_Scene(scene), m_Start(start.x, start.y), m_End(end.x, end.y), m_Angle(angle), m_Filter(filter),
          m_Results(kMemTempAlloc), m_Candidates(kMemDynamicArray)
    {
        m_Filter.Normalise();
    }

    // The reference points into the query object, so the hits must be copied before it is
    // destroyed, as RunCast does.
    const dynamic_array<RaycastHit2D>& GetResults() const { return m_Results; }

    int32_t Run(bool forcedStart)
    {
        // Cannot move to the constructor: GetShape is virtual, and the derived class's shape does
        // not exist yet while the base is being built.
        if (!m_Prepared)
            Prepare();
        m_Results.clear();
        m_Candidates.clear();
        // The swept box covers start and end together, so for a diagonal cast it also holds
        // corners the shape never passes. The time of impact removes the fixtures found there.
        m_Scene.GetWorld()->QueryProxyAABB(this, m_SweptBox);
        const bool startInside = forcedStart || QueriesStartInColliders();
        size_t kept = 0;
        // Compacts the array in place. The write position never passes the read position, so only
        // candidates already examined are overwritten.
        for (CastCandidate& candidate : m_Candidates)
            if (TimeOfImpact(candidate, startInside))
                m_Candidates[kept++] = candidate;
        m_Candidates.resize_uninitialized(kept);
        if (kept == 0)
            return 0;
        std::sort(m_Candidates.begin(), m_Candidates.end(),
                  [](const CastCandidate& a, const CastCandidate& b) { return a.fraction < b.fraction; });
        // Candidates come in ascending order of fraction, so once a collider has a hit its further
        // shapes are skipped before a contact is built for them. A shape that Evaluate rejects
        // leaves its collider open to the next one.
        for (const CastCandidate& candidate : m_Candidates)
        {
            const int32_t id = ColliderOf(candidate.fixture)->GetInstanceID();
            RaycastHit2D* known = FindHit(m_Results, id);
            if (known != nullptr && !(candidate.fraction < known->fraction))
                continue;
            RaycastHit2D hit;
            if (!Evaluate(candidate, hit))
                continue;
            if (known != nullptr)
                *known = hit;
            else
                m_Results.push_back(hit);
        }
        return static_cast<int32_t>(m_Results.size());
    }

    bool ReportProxy(zorva2d::b2FixtureProxy* proxy) override
    {
        Collider2D* collider = ColliderOf(proxy->fixture);
        // Dropping fixtures without a collider here is what lets Run and Evaluate use ColliderOf
        // without a null test.
        if (collider == nullptr || m_Filter.IsFiltered(*collider, proxy->fixture->IsSensor()))
            return true;
        CastCandidate candidate{};
        candidate.box = proxy->aabb;
        candidate.fixture = proxy->fixture;
        candidate.childIndex = proxy->childIndex;
        // The library's transform has no initialiser of its own; the time of impact sets both before use.
        candidate.castTransform.SetIdentity();
        candidate.targetTransform.SetIdentity();
        candidate.fraction = FLT_MAX;
        m_Candidates.push_back(candidate);
        return true;
    }

protected:
    virtual b2Shape& GetShape() = 0;

private:
    void Prepare()
    {
        m_Prepared = true;
        b2Shape& shape = GetShape();
        // Carries the shape into temporary contacts only; as a sensor it wakes nothing when they go.
        m_Fixture.m_shape = &shape;
        m_Fixture.m_isSensor = true;
        b2Transform startPose(m_Start, b2Rot(m_Angle));
        b2Transform endPose(m_End, b2Rot(m_Angle));
        b2AABB startBox, endBox;
        // Child 0 is the only one, as both cast shapes, circle and box, are single shapes.
        shape.ComputeAABB(&startBox, startPose, 0);
        shape.ComputeAABB(&endBox, endPose, 0);
        m_SweptBox.Combine(startBox, endBox);
        // The moving side of the input is filled once and reused for each candidate; TimeOfImpact
        // replaces only the proxy and sweep of side B.
        zorva2d::b2SetDistanceProxy(&m_Input.proxyA, &shape, 0);
        // With the centre of the sweep at the shape's origin, m_Start and m_End are directly the
        // positions the sweep runs between.
        m_Input.sweepA.localCenter.SetZero();
        m_Input.sweepA.c0 = m_Start;
        m_Input.sweepA.c = m_End;
        m_Input.sweepA.a0 = m_Angle;
        m_Input.sweepA.a = m_Angle;
        m_Input.sweepA.alpha0 = 0.0f;
        // The search covers the whole sweep, so the resulting time can be used directly as the
        // hit's fraction.
        m_Input.tMax = 1.0f;
    }

    // The time the shape reaches the candidate, held where its body stands now; false when it is dropped.
    bool TimeOfImpact(CastCandidate& candidate, bool startInside)
    {
        const zorva2d::b2Body* body = candidate.fixture->GetBody();
        const b2Transform& bodyTransform = body->GetTransform();
        b2Sweep& target = m_Input.sweepB;
        // A sweep describes the path of the centre of mass, so the local centre is brought to
        // world space. Equal start and end values hold the body still during the cast.
        target.localCenter = body->GetLocalCenter();
        target.c0 = b2Mul(bodyTransform, target.localCenter);
        target.c = target.c0;
        target.a0 = bodyTransform.q.GetAngle();
        target.a = target.a0;
        target.alpha0 = 0.0f;
        zorva2d::b2SetDistanceProxy(&m_Input.proxyB, candidate.fixture->GetShape(), candidate.childIndex);
        b2TOIOutput output;
        b2TimeOfImpact(&output, &m_Input);
        const b2Transform startPose(m_Start, b2Rot(m_Angle));
        if (output.state == b2TOIOutput::e_touching)
        {
            // A touch at the very start is dropped only if the shapes also overlap there and start
            // hits are not wanted. A shape merely resting against the collider passes the overlap
            // test and keeps its hit.
            if (output.t <= kStartTouchFraction && !startInside &&
                zorva2d::b2TestShapeOverlap(&GetShape(), 0, candidate.fixture->GetShape(), candidate.childIndex,
                                            startPose, bodyTransform))
                return false;
        }
        else if (output.state != b2TOIOutput::e_overlapped || !startInside)
            return false;
        // Reached by touching shapes, and by shapes overlapping at the start when those are
        // wanted; separated and failed results have already returned. For an overlap the time is
        // 0, which leaves the shape at its start.
        const float t = output.t;
        const b2Vec2 position = (1.0f - t) * m_Start + t * m_End;
        candidate.castTransform.Set(position, m_Angle);
        candidate.targetTransform = bodyTransform;
        candidate.fraction = t;
        // Measures how far the shape travelled, not the way to the contact point. A sweep from (0,
        // 0) to (10, 0) with t = 0.25 puts it at (2.5, 0) with distance 2.5.
        candidate.distance = (position - m_Start).Length();
        return true;
    }

    // The hit of a candidate from a temporary contact at the time of impact; false without contact points or
    // when the normal is filtered.
    bool Evaluate(const CastCandidate& candidate, RaycastHit2D& hit)
    {
        zorva2d::b2Contact* contact =
            zorva2d::b2Contact::Create(&m_Fixture, 0, candidate.fixture, candidate.childIndex, &m_Allocator);
        // Creation gives null when there is no contact type for this pair of shapes.
        if (contact == nullptr)
            return false;
        // Creation may swap the two fixtures to suit the contact type, so the poses and the sign
        // of the normal have to follow the order it chose.
        const bool castIsA = contact->GetFixtureA() == &m_Fixture;
        const b2Transform& xfA = castIsA ? candidate.castTransform : candidate.targetTransform;
        const b2Transform& xfB = castIsA ? candidate.targetTransform : candidate.castTransform;
        b2Manifold* manifold = contact->GetManifold();
        contact->Evaluate(manifold, xfA, xfB);
        bool accepted = false;
        if (manifold->pointCount > 0)
        {
            b2WorldManifold world;
            world.Initialize(manifold, xfA, contact->m_radiusA, xfB, contact->m_radiusB);
            // The manifold's normal runs from A to B; the hit's from the collider toward the shape.
            const b2Vec2 normal = castIsA ? -world.normal : world.normal;
            const Vector2f hitNormal(normal.x, normal.y);
            if (!m_Filter.IsFilteringNormalAngle(hitNormal))
            {
                b2Vec2 point = world.points[0];
                if (manifold->pointCount > 1)
                {
                    // Of two contact points the one with the smaller separation, the deeper one,
                    // is reported: -0.01 wins over 0.002. When they are practically equal, as for
                    // a box landing flat on an edge, the middle is taken, so the result does not
                    // jump between corners.
                    const float a = world.separations[0];
                    const float b = world.separations[1];
                    if (std::fabs(a - b) <= 2.5e-5f)
                        point = 0.5f * (world.points[0] + world.points[1]);
                    else if (b < a)
                        point = world.points[1];
                }
                hit.centroid = Vector2f(candidate.castTransform.p.x, candidate.castTransform.p.y);
                hit.point = Vector2f(point.x, point.y);
                hit.normal = hitNormal;
                hit.distance = candidate.distance;
                hit.fraction = candidate.fraction;
                hit.collider = ColliderOf(candidate.fixture)->GetInstanceID();
                accepted = true;
            }
        }
        // Each path after a successful creation leads here, so the contact goes back to the
        // allocator it came from even when the hit is rejected.
        zorva2d::b2Contact::Destroy(contact, &m_Allocator);
        return accepted;
    }

    PhysicsScene2D& m_Scene;
    b2Vec2 m_Start;
    b2Vec2 m_End;
    float m_Angle;
    ContactFilter m_Filter;
    bool m_Prepared = false;
    zorva2d::b2Fixture m_Fixture;
    b2AABB m_SweptBox;
    b2TOIInput m_Input;
    b2BlockAllocator m_Allocator;
    dynamic_array<RaycastHit2D> m_Results;
    dynamic_array<CastCandidate> m_Candidates;
};

class CircleCast2DQuery final : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(PhysicsScene2D& scene, const Vector2f& start, const Vector2f& end, float radius,
                      const ContactFilter& filter)
        : Cast2DQueryBase(scene, start, end, 0.0f, filter)
    {
        m_Circle.m_radius = radius;
        // Centred on the shape's origin, so the swept position is the circle's centre and becomes
        // the hit's centroid.
        m_Circle.m_p.SetZero();
    }

private:
    b2Shape& GetShape() override { return m_Circle; }
    b2CircleShape m_Circle;
};

class BoxCast2DQuery final : public Cast2DQueryBase
{
public:
    BoxCast2DQuery(PhysicsScene2D& scene, const Vector2f& start, const Vector2f& end, float angle,
                   const Vector2f& size, const ContactFilter& filter)
        : Cast2DQueryBase(scene, start, end, angle, filter)
    {
        // SetAsBox takes half sizes: a box of 2 by 1 is given as 1 and 0.5.
        m_Box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
        // Replaces the polygon's own radius with the world's contact offset.
        m_Box.m_radius = GetWorldStepValues2D().defaultContactOffset;
    }

private:
    b2Shape& GetShape() override { return m_Box; }
    b2PolygonShape m_Box;
};

template <class Query, class... Shape>
int32_t RunCast(PhysicsScene2D& scene, const Vector2f& origin, const Vector2f& direction, float distance,
                const ContactFilter& filter, RaycastHit2D* hits, int32_t capacity, Shape... shape)
{
    // The extra shape arguments go to the query's constructor between the end point and the
    // filter, so they must be in its order: the radius for a circle, the angle and then the size
    // for a box.
    const bool endless = IsEndless(distance);
    const Vector2f end = origin + Normalised(direction) * (endless ? Query2D::kEndlessRayLength : distance);
    // There is no fallback length as in RayEnd: a start or end coordinate that fails the test
    // gives no hits.
    if (!Query2D::IsSweepable(origin.x) || !Query2D::IsSweepable(origin.y) || !Query2D::IsSweepable(end.x) ||
        !Query2D::IsSweepable(end.y))
        return 0;
    Query query(scene, origin, end, shape..., filter);
    // The start is not forced, so colliders overlapping the shape at its start follow the project
    // setting.
    query.Run(false);
    return CopyHits(query.GetResults(), hits, capacity, endless);
}
} // namespace

// ---- The filter ----

void ContactFilter::Normalise()
{
    // Either sign of infinity means no limit on that side and becomes the largest finite value,
    // which the comparisons in IsFiltered then never exceed.
    if (std::isinf(minDepth))
        minDepth = -FLT_MAX;
    if (std::isinf(maxDepth))
        maxDepth = FLT_MAX;
    // GetRayIntersection relies on this swap: it passes the ray's start and end depth as they are,
    // and a ray toward lower z gives them in reverse.
    if (minDepth > maxDepth)
        std::swap(minDepth, maxDepth);
    // The lower angle falls back to 0 and the upper one to the limit, so angles that are not
    // finite open the range instead of closing it.
    if (!std::isfinite(minNormalAngle) || minNormalAngle < 0.0f)
        minNormalAngle = 0.0f;
    else
        minNormalAngle = std::min(minNormalAngle, kNormalAngleUpperLimit);
    if (!std::isfinite(maxNormalAngle))
        maxNormalAngle = kNormalAngleUpperLimit;
    else if (maxNormalAngle < 0.0f)
        maxNormalAngle = 0.0f;
    else
        maxNormalAngle = std::min(maxNormalAngle, kNormalAngleUpperLimit);
    if (minNormalAngle > maxNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

bool ContactFilter::IsFiltered(const Collider2D& collider, bool isTrigger) const
{
    // A trigger passes only if both the filter and the project setting allow it; neither can turn
    // it on alone.
    if (isTrigger && !(useTriggers && QueriesHitTriggers()))
        return true;
    if (useLayerMask)
    {
        GameObject* go = collider.GetGameObjectPtr();
        // With a layer mask in use, a collider without a game object has no layer to match and is
        // dropped. The mask with 31 keeps the shift within the 32 bits.
        if (go == nullptr || (layerMask & (1 << (go->GetLayer() & 31))) == 0)
            return true;
    }
    if (useDepth)
    {
        const float z = WorldDepth(collider);
        // The bounds themselves count as inside. For a range of 0 to 5, a depth of 7 is outside:
        // it is dropped normally and kept when useOutsideDepth is set.
        const bool outside = z > maxDepth || z < minDepth;
        if (outside != useOutsideDepth)
            return true;
    }
    return false;
}

bool ContactFilter::IsFilteringNormalAngle(const Vector2f& normal) const
{
    if (!useNormalAngle)
        return false;
    float angle = std::atan2(normal.y, normal.x) * kDegreesPerRadian;
    // The arc tangent gives -180 to 180 degrees, while the filter's range starts at 0. Subtracting
    // the floored multiple moves negative angles up by one limit, so a normal pointing down, at
    // -90, becomes the limit minus 90.
    angle -= kNormalAngleUpperLimit * std::floor(angle / kNormalAngleUpperLimit);
    const bool outside = angle > maxNormalAngle || angle < minNormalAngle;
    return outside != useOutsideNormalAngle;
}

namespace Query2D
{
// ---- Workers ----

int32_t RaycastAll(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                   const ContactFilter& filter, bool forcedStart, dynamic_array<RaycastHit2D>& results,
                   float distance)
{
    // Cleared before the scene is checked, so a query that cannot run leaves no hits of an earlier
    // one behind.
    results.clear();
    scene = BeginQuery(scene, 1);
    if (scene == nullptr)
        return 0;
    const Vector2f end = RayEnd(origin, Normalised(direction), distance);
    const int32_t count = Raycast2DQuery(*scene, filter, origin, end, results).Run(forcedStart);
    // The hits stay in the caller's array and do not pass through CopyHits, so the endless
    // fractions are scaled here.
    if (IsEndless(distance))
        for (RaycastHit2D& hit : results)
            hit.fraction *= kEndlessRayLength;
    return count;
}

int32_t RaycastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                        const ContactFilter& filter, bool forcedStart, RaycastHit2D* hits, int32_t capacity,
                        float distance)
{
    scene = BeginQuery(scene, capacity);
    if (scene == nullptr)
        return 0;
    // All hits are gathered first and cut afterwards. Stopping at the capacity would keep the
    // first ones reported, which need not be the nearest.
    dynamic_array<RaycastHit2D> results(kMemTempAlloc);
    const Vector2f end = RayEnd(origin, Normalised(direction), distance);
    Raycast2DQuery(*scene, filter, origin, end, results).Run(forcedStart);
    return CopyHits(results, hits, capacity, IsEndless(distance));
}

int32_t OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter,
                     dynamic_array<Collider2D*>& results)
{
    results.clear();
    scene = BeginQuery(scene, 1);
    if (scene == nullptr)
        return 0;
    return OverlapPointQuery2D(*scene, filter, point, results).Run();
}

int32_t GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction,
                           int32_t layerMask, dynamic_array<RaycastHit2D>& results, float distance)
{
    results.clear();
    scene = BeginQuery(scene, 1);
    if (scene == nullptr)
        return 0;
    const float directionLength = Magnitude(direction);
    // A zero direction stays zero, so the end depth equals the start depth and the test below
    // returns no hits.
    const Vector3f unit = directionLength > 0.0f ? direction / directionLength : Vector3f(0.0f, 0.0f, 0.0f);
    const bool endless = IsEndless(distance);
    const float length = endless ? kEndlessRayLength : distance;
    const float endZ = origin.z + unit.z * length;
    // A ray that keeps its depth meets no collider standing in a plane.
    if (!(std::fabs(origin.z - endZ) > 1e-6f))
        return 0;
    // Turns a length along the ray into its fraction: 5 of a distance of 20 gives 0.25. For an
    // endless ray the length itself is returned. The distance cannot be 0 here, as such a ray
    // would not have changed its depth.
    const float inverse = endless ? 1.0f : 1.0f / distance;
    const Vector2f origin2(origin.x, origin.y);
    const Vector2f end2(origin.x + unit.x * length, origin.y + unit.y * length);

    ContactFilter filter{};
    filter.useTriggers = QueriesHitTriggers();
    filter.useLayerMask = true;
    filter.layerMask = layerMask;
    filter.useDepth = true;
    // Limits the search to the depths the ray passes through; Normalise puts the two in order for
    // a ray going to lower z.
    filter.minDepth = origin.z;
    filter.maxDepth = endZ;
    dynamic_array<RaycastHit2D> planeHits(kMemTempAlloc);
    // Casts the ray's projection onto the plane. A ray straight along z projects to a single
    // point, which is too short to cast, so the forced start is what finds its colliders.
    if (Raycast2DQuery(*scene, filter, origin2, end2, planeHits).Run(true) == 0)
        return 0;

    struct Pierced
    {
        RaycastHit2D hit;
        Collider2D* collider;
        float depth;
    };
    dynamic_array<Pierced> pierced(kMemTempAlloc);
    pierced.reserve(planeHits.size());
    for (const RaycastHit2D& hit : planeHits)
    {
        // Hits carry only instance IDs, so the collider is looked up again, and one that can no
        // longer be found is left out. Its depth is stored alongside so that the sort need not
        // fetch it repeatedly.
        Collider2D* collider = dynamic_cast<Collider2D*>(Object::IDToPointer(hit.collider));
        if (collider != nullptr)
            pierced.push_back({hit, collider, WorldDepth(*collider)});
    }
    // The order the ray reaches the depths in.
    const bool deeper = endZ > origin.z;
    std::stable_sort(pierced.begin(), pierced.end(), [deeper](const Pierced& a, const Pierced& b)
                     { return deeper ? a.depth < b.depth : a.depth > b.depth; });
    for (Pierced& entry : pierced)
    {
        // A long ray can change its depth enough to pass the first test and still have a tiny
        // slope; dividing by that below would give a useless length.
        if (std::fabs(unit.z) <= 1e-6f)
            continue;
        // Length along the 3D ray at which it reaches the collider's depth. From z = -10 with
        // unit.z = 1, a collider at depth 0 is reached at t = 10. One at the start depth gives 0
        // and is skipped.
        const float t = (entry.depth - origin.z) / unit.z;
        if (!(t > 0.0f))
            continue;
        const b2Vec2 pierce(origin.x + unit.x * t, origin.y + unit.y * t);
        bool inside = false;
        // The projected ray only shows that the path crosses the collider somewhere. It counts as
        // a hit only if one of its fixtures contains the point where the ray passes its depth.
        for (const zorva2d::b2Fixture* fixture : entry.collider->GetFixtures())
            inside = inside || fixture->TestPoint(pierce);
        if (!inside)
            continue;
        // Point, distance and fraction now describe the 3D ray, while the normal and centroid
        // remain those of the 2D hit.
        entry.hit.point = Vector2f(pierce.x, pierce.y);
        entry.hit.distance = t;
        entry.hit.fraction = inverse * t;
        results.push_back(entry.hit);
    }
    return static_cast<int32_t>(results.size());
}

int32_t GetRayIntersectionNonAlloc(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction,
                                   int32_t layerMask, RaycastHit2D* hits, int32_t capacity, float distance)
{
    // GetRayIntersection does not know the capacity, so it is tested here before the search runs.
    if (capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> results(kMemTempAlloc);
    GetRayIntersection(scene, origin, direction, layerMask, results, distance);
    // The fractions are already those of the 3D ray.
    return CopyHits(results, hits, capacity, false);
}

int32_t CircleCastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                           const ContactFilter& filter, RaycastHit2D* hits, int32_t capacity, float radius,
                           float distance)
{
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(radius > kMinCastSize) || !IsSweepable(radius))
        return 0;
    scene = BeginQuery(scene, capacity);
    if (scene == nullptr)
        return 0;
    return RunCast<CircleCast2DQuery>(*scene, origin, direction, distance, filter, hits, capacity, radius);
}

int32_t BoxCastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& size,
                        const Vector2f& direction, const ContactFilter& filter, RaycastHit2D* hits, float angle,
                        float distance, int32_t capacity)
{
    if (!(size.x > kMinCastSize) || !(size.y > kMinCastSize) || !IsSweepable(size.x) || !IsSweepable(size.y))
        return 0;
    scene = BeginQuery(scene, capacity);
    if (scene == nullptr)
        return 0;
    // The angle arrives in degrees and is converted here, because the query builds its rotations
    // from radians.
    return RunCast<BoxCast2DQuery>(*scene, origin, direction, distance, filter, hits, capacity,
                                   angle * kRadiansPerDegree, size);
}

// ---- Entry points ----

RaycastHit2D Raycast(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                     const ContactFilter& filter)
{
    // The hit starts zeroed and is returned that way when nothing is found. With a capacity of 1
    // the sorted results leave the nearest hit.
    RaycastHit2D hit{};
    RaycastNonAlloc(SceneOf(scene), origin, direction, filter, false, &hit, 1, distance);
    return hit;
}

int32_t RaycastArray(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                     const ContactFilter& filter, RaycastHit2D* hits, int32_t capacity)
{
    return RaycastNonAlloc(SceneOf(scene), origin, direction, filter, false, hits, capacity, distance);
}

int32_t RaycastAll(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                   const ContactFilter& filter, dynamic_array<RaycastHit2D>& results)
{
    // SceneOf returns a pointer, so this call picks the worker overload above and not this
    // function again. OverlapPoint below works the same way.
    return RaycastAll(SceneOf(scene), origin, direction, filter, false, results, distance);
}

int32_t GetRayIntersectionArray(PhysicsSceneHandle2D scene, const Vector3f& origin, const Vector3f& direction,
                                float distance, int32_t layerMask, RaycastHit2D* hits, int32_t capacity)
{
    return GetRayIntersectionNonAlloc(SceneOf(scene), origin, direction, layerMask, hits, capacity, distance);
}

int32_t GetRayIntersectionAll(PhysicsSceneHandle2D scene, const Vector3f& origin, const Vector3f& direction,
                              float distance, int32_t layerMask, dynamic_array<RaycastHit2D>& results)
{
    return GetRayIntersection(SceneOf(scene), origin, direction, layerMask, results, distance);
}

int32_t OverlapPoint(PhysicsSceneHandle2D scene, const Vector2f& point, const ContactFilter& filter,
                     dynamic_array<Collider2D*>& results)
{
    return OverlapPoint(SceneOf(scene), point, filter, results);
}

RaycastHit2D CircleCast(PhysicsSceneHandle2D scene, const Vector2f& origin, float radius, const Vector2f& direction,
                        float distance, const ContactFilter& filter)
{
    // As in Raycast, an untouched zeroed hit is the answer when the cast finds nothing or the
    // radius is refused.
    RaycastHit2D hit{};
    CircleCastNonAlloc(SceneOf(scene), origin, direction, filter, &hit, 1, radius, distance);
    return hit;
}

int32_t BoxCastArray(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& size, float angle,
                     const Vector2f& direction, float distance, const ContactFilter& filter, RaycastHit2D* hits,
                     int32_t capacity)
{
    // Returns before the scene handle is even looked up.
    if (capacity <= 0)
        return 0;
    return BoxCastNonAlloc(SceneOf(scene), origin, size, direction, filter, hits, angle, distance, capacity);
}
} // namespace Query2D
