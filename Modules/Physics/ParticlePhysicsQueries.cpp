// The particle system's questions to the 3D physics: particles swept as spheres against the shapes the broad phase
// finds near them (terrains among them), with the pushes they give the bodies they hit, and particle paths measured against the shapes of listed trigger
// colliders. Both run on particle update jobs while the scene does not step.

#include "Modules/Physics/PhysXRaycast.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace physx;

namespace
{
// Steps shorter than this are skipped, which also keeps the division by the step length in the
// speed factor bounded.
constexpr float kMinStep = 1e-6f;
// Shorter paths have no dependable direction, and the travel vector is divided by its length.
constexpr float kMinTravel = 1e-12f;
// The sphere swept is a little smaller than the particle and starts that much further back, so that a particle
// already touching a surface still finds it.
constexpr float kSweptShare = 0.849f;
// Together with the swept share this makes exactly one radius, which lets the sweep distance be
// turned back into the full particle's distance.
constexpr float kBackOff = 0.151f;
// Four thirds of pi: times the radius cubed it gives the particle's volume.
constexpr float kSphereVolume = 4.1887903f;

// The kit shape's userData carries the engine collider. A null shape or empty userData gives null,
// which callers must check.
const Collider* ColliderOf(const PxShape* shape)
{
    return shape != nullptr ? static_cast<const Collider*>(shape->userData) : nullptr;
}

// Widens the boxes a little, so that rounding does not drop a shape that just touches a path.
constexpr float kBoundsSlack = 1e-5f;

// False as soon as one component is NaN or infinite.
bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The shapes near the query's box that particles may hit, at most the settings' limit: the other shapes first,
// then the height fields written backwards from the last place used, so that when both lists together are
// too many the height fields take the places of the last other shapes.
int32_t CollectCandidateShapes(const PxScene& kit, const Vector3f& centre, const Vector3f& extent,
                               const ParticleCollisionParameters2D& settings, BroadphaseCandidate* shapes)
{
    const int32_t capacity = settings.maxCollisionShapes;
    CollectBroadphaseTerrain filter(settings.layerMask, capacity, shapes);
    PxQueryFilterData data;
    // Static shapes are always asked for and dynamic ones only by setting. The prefilter flag is
    // what makes the kit call the filter that does the collecting.
    data.flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::ePREFILTER;
    if (settings.collideWithDynamic)
        data.flags |= PxQueryFlag::eDYNAMIC;
    // The buffer has no room for touching hits; the results are read from the filter instead.
    PxHitBuffer<PxOverlapHit> none;
    kit.overlap(PxBoxGeometry(ToPx(extent)), PxTransform(ToPx(centre)), none, data, &filter);
    const dynamic_array<BroadphaseCandidate>& fields = filter.HeightFields();
    // With room for 8, 6 other shapes and 4 height fields, the total is 8: the fields go to places
    // 7, 6, 5 and 4, and the first four other shapes stay. The loop also stops at the total, so 12
    // fields never index below 0.
    const int32_t total = std::min<int32_t>(filter.OtherCount() + int32_t(fields.size()), capacity);
    for (size_t i = 0; i < fields.size() && int32_t(i) < total; ++i)
        shapes[total - 1 - int32_t(i)] = fields[i];
    return total;
}

// The shape's local pose carried into the world by its actor's pose. The shape must be attached to
// an actor, as the pointer is not checked.
PxTransform WorldPose(const PxShape& shape)
{
    return shape.getActor()->getGlobalPose().transform(shape.getLocalPose());
}

// Two boxes overlap unless some axis separates them. Touching counts: centres 3 apart with extents
// 1 and 2 still overlap.
bool BoxesOverlap(const BoxCentreExtent& a, const BoxCentreExtent& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(a.centre[axis] - b.centre[axis]) > a.extent[axis] + b.extent[axis])
            return false;
    return true;
}

// The box around a sphere moved from start to end. Along x, from 0 to 4 with radius 0.5, the
// centre is 2 and the extent 2.5, which covers -0.5 to 4.5. The absolute value keeps the extent
// positive when the path runs backwards.
BoxCentreExtent SegmentBounds(const Vector3f& start, const Vector3f& end, float radius)
{
    const Vector3f half = (end - start) * 0.5f;
    return BoxCentreExtent{(start + end) * 0.5f, Vector3f(std::fabs(half.x) + radius, std::fabs(half.y) + radius,
                                                          std::fabs(half.z) + radius)};
}

// How far a point in the shape's own space lies from the shape; 0 inside.
float DistanceToShape(PxGeometryHolder& geometry, const PxVec3& q)
{
    switch (geometry.getType())
    {
    // Only the part beyond each face counts. For half extents of 1, the point (4, 5, 0) is 3 and 4
    // outside, so its distance is 5.
    case PxGeometryType::eBOX: {
        const PxVec3& half = geometry.box().halfExtents;
        const float dx = std::max(std::fabs(q.x) - half.x, 0.0f), dy = std::max(std::fabs(q.y) - half.y, 0.0f),
                    dz = std::max(std::fabs(q.z) - half.z, 0.0f);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    case PxGeometryType::eSPHERE:
        return std::max(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z) - geometry.sphere().radius, 0.0f);
    case PxGeometryType::eCAPSULE: {
        // The kit's capsules lie along x.
        const PxCapsuleGeometry& capsule = geometry.capsule();
        // Subtracting the nearest point of the inner segment leaves the offset along the axis.
        // With half height 1 and radius 0.5, the point (3, 0, 0) is 2 from the segment and 1.5
        // from the surface.
        const float x = q.x - std::clamp(q.x, -capsule.halfHeight, capsule.halfHeight);
        return std::max(std::sqrt(x * x + q.y * q.y + q.z * q.z) - capsule.radius, 0.0f);
    }
    // Other geometry types measure as infinitely far, so a path with a finite radius never touches
    // them.
    default:
        return INFINITY;
    }
}

// The nearest the segment from a to b comes to the shape. The distance to a convex shape is convex along the
// segment, so a golden-section search finds its least value.
float SegmentDistanceToShape(const PxShape& shape, const Vector3f& a, const Vector3f& b)
{
    // The segment is moved into the shape's space once, so each sample needs only the simple
    // distance above. Rotation and translation keep lengths, so the result is still in world
    // units.
    PxGeometryHolder geometry = shape.getGeometry();
    const PxTransform pose = shape.getActor()->getGlobalPose().transform(shape.getLocalPose());
    const PxQuat inverse = pose.q.getConjugate();
    const PxVec3 from = inverse.rotate(ToPx(a) - pose.p), to = inverse.rotate(ToPx(b) - pose.p);
    auto at = [&](float t) { return DistanceToShape(geometry, from + (to - from) * t); };
    constexpr float kGolden = 0.618034f;
    float lo = 0.0f, hi = 1.0f;
    // The first samples lie at about 0.382 and 0.618. Because 0.618 squared is about 0.382, the
    // sample that survives a step falls where the next step needs it, and only one new distance is
    // measured each time.
    float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    // Each step keeps 0.618 of the interval, so after 48 steps about 1e-10 of it is left, finer
    // than a float can tell apart near 1.
    for (int step = 0; step < 48; ++step)
    {
        // The least value cannot lie beyond x2 when the left sample is no greater, so the right
        // end moves in; otherwise the left end does.
        if (f1 <= f2)
        {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = at(x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = at(x2);
        }
    }
    // The search samples only between the ends, so both ends are measured as well for paths that
    // are nearest where they start or stop.
    return std::min({at(0.0f), at(1.0f), f1, f2});
}

// Copies the word's bits into a float without converting the value; memcpy avoids reading the
// array through a pointer of another type.
float TriggerWord(const ParticleTriggerPack2D& pack, int at)
{
    float value;
    std::memcpy(&value, &pack.words[at], sizeof(value));
    return value;
}
} // namespace

// Narrows the work in stages: one overlap for the box around all paths, a box test for four
// particles at once, a box test for each particle and shape, and only then a sweep. Each particle
// adds at most one collision. Pushes are only recorded here; ApplyParticleForces applies such
// records through the bodies' instance IDs.
void PhysXRaycast::QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query)
{
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(sceneHandle);
    PxScene* kit = scene != nullptr ? scene->GetKitScene() : nullptr;
    const ParticleCollisionParameters2D& settings = query.parameters;
    // The shape limit must be positive here because it is later cast to size_t to size an array.
    if (kit == nullptr || settings.maxCollisionShapes <= 0 || query.packs == nullptr || query.collisions == nullptr ||
        query.particleCount <= 0)
        return;
    // Four particles share a pack, rounded up: 5 particles make 2 packs. The unused places of the
    // last pack also count towards the box below.
    const size_t packCount = size_t(query.particleCount + 3) / 4;

    // The box around every particle's path.
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    float widest = 0.0f;
    for (size_t p = 0; p < packCount; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const ParticlePack2D& pack = query.packs[p];
            const Vector3f start(pack.startX[c], pack.startY[c], pack.startZ[c]);
            const Vector3f end(pack.endX[c], pack.endY[c], pack.endZ[c]);
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = std::min({low[axis], start[axis], end[axis]});
                high[axis] = std::max({high[axis], start[axis], end[axis]});
            }
            widest = std::max(widest, pack.radius[c]);
        }
    // The widest radius is added on every side, so the box holds each particle whole and not just
    // its centre.
    const Vector3f grow(widest + kBoundsSlack, widest + kBoundsSlack, widest + kBoundsSlack);
    const Vector3f centre = (low + high) * 0.5f, extent = (high - low) * 0.5f + grow;
    // An infinite coordinate ends the whole query before the kit is given a box it cannot use.
    if (!Finite(centre) || !Finite(extent))
        return;

    dynamic_array<BroadphaseCandidate> shapes(size_t(settings.maxCollisionShapes), kMemTempAlloc);
    const int32_t shapeCount = CollectCandidateShapes(*kit, centre, extent, settings, shapes.data());
    if (shapeCount == 0)
        return;
    // Bounds, geometry and pose are worked out once for each candidate and reused for all
    // particles. The three arrays share their index with `shapes`.
    dynamic_array<BoxCentreExtent> bounds(size_t(shapeCount), kMemTempAlloc);
    dynamic_array<PxGeometryHolder> geometries(size_t(shapeCount), kMemTempAlloc);
    dynamic_array<PxTransform> poses(size_t(shapeCount), kMemTempAlloc);
    for (int32_t k = 0; k < shapeCount; ++k)
    {
        poses[k] = WorldPose(*shapes[k].shape);
        geometries[k] = shapes[k].shape->getGeometry();
        // A factor of 1 asks the kit for bounds that are not inflated; the slack is added by hand.
        const PxBounds3 box = PxGeometryQuery::getWorldBounds(geometries[k].any(), poses[k], 1.0f);
        const Vector3f slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
        bounds[k] = BoxCentreExtent{ToVector((box.minimum + box.maximum) * 0.5f),
                                    ToVector((box.maximum - box.minimum) * 0.5f) + slack};
    }

    // Pushes need a playing world, a positive force and a list to write to. Collisions are
    // recorded either way.
    const bool pushes = IsWorldPlaying() && settings.colliderForce > 0.0f && query.forces != nullptr;
    for (size_t p = 0; p < packCount; ++p)
    {
        const ParticlePack2D& pack = query.packs[p];
        Vector4f packCentres[3], packExtents[3];
        for (int c = 0; c < 4; ++c)
        {
            const BoxCentreExtent column =
                SegmentBounds(Vector3f(pack.startX[c], pack.startY[c], pack.startZ[c]),
                              Vector3f(pack.endX[c], pack.endY[c], pack.endZ[c]), pack.radius[c]);
            for (int axis = 0; axis < 3; ++axis)
            {
                packCentres[axis][c] = column.centre[axis];
                packExtents[axis][c] = column.extent[axis];
            }
        }
        // If none of the four boxes meets a candidate, the whole pack is done.
        if (!AnyBoxOverlapsBoxList(packCentres, packExtents, bounds.data(), shapeCount))
            continue;
        for (int c = 0; c < 4; ++c)
        {
            const float dt = query.stepLength[c];
            // Places filled beyond the particle count are skipped. The negated comparison also
            // turns away a NaN step, as the one for the length below does.
            if (pack.index[c] >= query.particleCount || !(dt >= kMinStep))
                continue;
            const Vector3f start(pack.startX[c], pack.startY[c], pack.startZ[c]);
            const Vector3f end(pack.endX[c], pack.endY[c], pack.endZ[c]);
            const Vector3f travel = end - start;
            const float length = Magnitude(travel);
            const float r = pack.radius[c];
            if (!(length > kMinTravel) || !std::isfinite(length) || !std::isfinite(r))
                continue;
            const Vector3f direction = travel / length;
            const float back = kBackOff * r;
            const BoxCentreExtent reach = SegmentBounds(start, end, r);
            const PxSphereGeometry sphere(std::max(kSweptShare * r, 1e-6f));
            const PxHitFlags flags = PxHitFlags(PxHitFlag::eDEFAULT) | PxHitFlag::eMTD;

            // The nearest hit over the candidates; one the particle starts in ends the search.
            bool found = false;
            float best = INFINITY;
            ParticleCollision2D hit;
            for (int32_t k = 0; k < shapeCount; ++k)
            {
                if (!BoxesOverlap(reach, bounds[k]))
                    continue;
                PxSweepHit sweep;
                // The smaller sphere leaves from the particle's start and may go `back` further
                // than the path. With radius 1 and a wall 3 ahead, it touches after 2.151; less
                // 0.151 that is 2, where the full particle touches. A wall 0.9 ahead gives 0.051 -
                // 0.151 = -0.1, so the particle already overlaps it by 0.1.
                if (!PxGeometryQuery::sweep(ToPx(direction), length + back, sphere, PxTransform(ToPx(start)),
                                            geometries[k].any(), poses[k], sweep, flags))
                    continue;
                const Collider* collider = ColliderOf(shapes[k].shape);
                const float distance = sweep.distance - back;
                // Triggers and shapes without a collider do not stop particles. Of two equal
                // distances the earlier candidate stays, and a NaN distance is refused.
                if (collider == nullptr || !(distance < best) || collider->GetIsTrigger())
                    continue;
                Vector3f normal = ToVector(sweep.normal);
                // Without a usable normal, the direction from the start to the contact stands in,
                // or +z when the two nearly coincide.
                if (!Finite(normal))
                {
                    const Vector3f away = ToVector(sweep.position) - start;
                    const float awayLength = Magnitude(away);
                    normal = awayLength > 1e-5f ? away / awayLength : Vector3f(0, 0, 1);
                }
                const PhysicsBody* body = collider->GetAttachedRigidbody();
                const Component* bodyComponent = body != nullptr ? body->GetBodyComponent() : nullptr;
                best = distance;
                found = distance != 0.0f;
                hit.particleIndex = pack.index[c];
                hit.start = start;
                hit.direction = direction;
                hit.collider = collider->GetInstanceID();
                // A collider without a body component reports its own ID as the body.
                hit.body = bodyComponent != nullptr ? bodyComponent->GetInstanceID() : hit.collider;
                if (distance > 0.0f)
                {
                    // The resolved point is the particle's centre at the moment of contact, not
                    // the contact point on the surface.
                    hit.normal = normal;
                    hit.resolved = start + direction * distance;
                    continue;
                }
                if (distance < 0.0f)
                {
                    hit.resolved = start + normal * -distance;
                    hit.normal = -normal;
                }
                break;
            }
            if (!found)
                continue;
            query.collisions->push_back(hit);
            const Collider* collider = dynamic_cast<const Collider*>(Object::IDToPointer(hit.collider));
            const PhysicsBody* body = collider != nullptr ? collider->GetAttachedRigidbody() : nullptr;
            const Rigidbody* rigidbody =
                body != nullptr ? dynamic_cast<const Rigidbody*>(body->GetBodyComponent()) : nullptr;
            // Only a non-kinematic Rigidbody is pushed; a collider without a body or with another
            // kind of body gives a collision but no force.
            if (!pushes || rigidbody == nullptr || rigidbody->GetIsKinematic())
                continue;
            // The factors multiply. For a wall met head-on, force 2, a path of 0.1 in a step of
            // 0.02 and radius 0.5 give 2 * 1 * 5 * 0.5236, about 5.24, with all three settings on.
            float magnitude = settings.colliderForce;
            if (settings.multiplyForceByAngle)
                magnitude *= std::max(0.0f, -Dot(direction, hit.normal));
            if (settings.multiplyForceBySpeed)
                magnitude *= length / dt;
            if (settings.multiplyForceBySize)
                magnitude *= kSphereVolume * r * r * r;
            query.forces->push_back(ColliderForceRecord{direction * magnitude, hit.resolved, rigidbody->GetInstanceID()});
        }
    }
}

// Sets a particle's flag to 1 when its path comes within its radius of a kept collider, and to 0
// otherwise. If the method returns early, the flags keep the values they came with.
void PhysXRaycast::TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider* const* colliders,
                                        size_t colliderCount)
{
    if (packs == nullptr || packCount == 0 || colliderCount == 0)
        return;
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (size_t p = 0; p < packCount; ++p)
        for (int c = 0; c < 4; ++c)
        {
            const ParticleTriggerPack2D& pack = packs[p];
            // Words lie in rows of four, one column per particle: rows 1 to 3 hold the start, rows
            // 4 to 6 the end and row 7 the radius. The start's z for column 1 is word 3 * 4 + 1 =
            // 13.
            const float r = TriggerWord(pack, 28 + c);
            for (int a = 0; a < 3; ++a)
                for (int row : {1 + a, 4 + a})
                {
                    const float v = TriggerWord(pack, row * 4 + c);
                    low[a] = std::min(low[a], v - r);
                    high[a] = std::max(high[a], v + r);
                }
        }
    // The active colliders with a shape near the particles.
    const PxShape* kept[8];
    size_t count = 0;
    // At most eight colliders are kept, in list order; once eight are found, the rest are not
    // looked at.
    for (size_t k = 0; k < colliderCount && count < 8; ++k)
    {
        Collider* collider = colliders[k];
        const PxShape* shape = collider != nullptr ? collider->GetShape() : nullptr;
        // The actor must exist because the distance test takes the shape's pose from it.
        if (shape == nullptr || shape->getActor() == nullptr || collider->GetGameObjectPtr() == nullptr ||
            !collider->GetGameObject().IsActive())
            continue;
        const AABB bounds = collider->GetBounds();
        const Vector3f min = bounds.GetMin(), max = bounds.GetMax();
        if (min.x > high.x || max.x < low.x || min.y > high.y || max.y < low.y || min.z > high.z || max.z < low.z)
            continue;
        kept[count++] = shape;
    }
    if (count == 0)
        return;
    for (size_t p = 0; p < packCount; ++p)
        for (int c = 0; c < 4; ++c)
        {
            ParticleTriggerPack2D& pack = packs[p];
            const Vector3f a(pack.AX(c), pack.AY(c), TriggerWord(pack, 12 + c));
            const Vector3f b(pack.BX(c), pack.BY(c), TriggerWord(pack, 24 + c));
            const float r = TriggerWord(pack, 28 + c);
            uint32_t touched = 0;
            // The first collider touched settles the flag, so the others are not measured. A
            // distance equal to the radius counts as touching.
            for (size_t k = 0; k < count && touched == 0; ++k)
                touched = SegmentDistanceToShape(*kept[k], a, b) <= r ? 1u : 0u;
            pack.Flag(c) = touched;
        }
}
