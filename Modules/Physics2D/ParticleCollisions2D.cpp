/*
 * Finds where moving particles first hit 2D colliders, and separately flags particles whose path
 * meets one of a list of colliders. For collisions, one broad-phase query around all paths gathers
 * candidates; each pack of four then narrows them by box, sweeps its particles against the rest
 * and keeps the earliest hit. A temporary contact turns that hit into a normal and a separation,
 * from which a collision record and, for dynamic bodies, a force record are appended to the
 * query's arrays. Bodies are not moved or pushed here.
 */
#include "Modules/Physics2D/ParticleCollisions2D.h"

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <box2d/b2_block_allocator.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_time_of_impact.h>

#include <algorithm>
#include <cmath>

static_assert(alignof(ColliderForceRecord) == 4, "the query's force array is declared with alignment 4");

namespace
{
constexpr float kQueryBoxMargin = 1e-5f;
constexpr float kMinStepLength = 1e-6f;
constexpr float kMinRadius = 1e-4f;
constexpr float kMinTravel = 1e-5f;
constexpr float kTouchSeparation = 1.1920929e-6f;
constexpr float kPi = 3.14159265f;

struct alignas(16) ParticleCandidate
{
    b2AABB box;
    zorva2d::b2Fixture* fixture;
    int32_t childIndex;
    // Scratch for the pack in hand: CollidePack rewrites it for each pack, and CollideParticle
    // reads it before the next one.
    bool overlaps[4];
};

// Serves a single call. It keeps a reference to the query, which must outlive it, and the
// candidate list filled by the world's callback is shared by every pack of the run.
class FindParticleCollisionsQuery final : public zorva2d::b2QueryProxyCallback
{
public:
    FindParticleCollisionsQuery(const ParticleCollision2DQuery& query) : m_Query(query), m_Candidates(kMemTempAlloc)
    {
    }

    void Run(PhysicsScene2D& scene, size_t packCount)
    {
        const ParticleCollisionParameters2D& parameters = m_Query.parameters;
        // ReportProxy compares with the limit only after adding a candidate, so a limit of zero
        // has to be caught here or one would still get in.
        if (parameters.maxCollisionShapes <= 0 || packCount == 0)
            return;
        // One box over every particle's path, widened by the largest radius.
        b2AABB all;
        // An inside-out box, so the first point replaces both bounds.
        all.lowerBound.Set(INFINITY, INFINITY);
        all.upperBound.Set(-INFINITY, -INFINITY);
        float largest = 0.0f;
        for (size_t p = 0; p < packCount; ++p)
        {
            const ParticlePack2D& pack = m_Query.packs[p];
            for (int c = 0; c < 4; ++c)
            {
                all.lowerBound.x = std::min({all.lowerBound.x, pack.startX[c], pack.endX[c]});
                all.lowerBound.y = std::min({all.lowerBound.y, pack.startY[c], pack.endY[c]});
                all.upperBound.x = std::max({all.upperBound.x, pack.startX[c], pack.endX[c]});
                all.upperBound.y = std::max({all.upperBound.y, pack.startY[c], pack.endY[c]});
                largest = std::max(largest, pack.radius[c]);
            }
        }
        const b2Vec2 margin(largest + kQueryBoxMargin, largest + kQueryBoxMargin);
        all.lowerBound -= margin;
        all.upperBound += margin;
        scene.GetWorld()->QueryProxyAABB(this, all);
        if (m_Candidates.empty())
            return;
        float inverseStep[4];
        // A lane with a zero step gets an inverse of 0 instead of a division by zero; a step of
        // 0.02 gives 50.
        for (int c = 0; c < 4; ++c)
            inverseStep[c] = m_Query.stepLength[c] > 0.0f ? 1.0f / m_Query.stepLength[c] : 0.0f;
        for (size_t p = 0; p < packCount; ++p)
            CollidePack(m_Query.packs[p], inverseStep);
    }

    // Returning true continues the query and false ends it. Filtered fixtures return true and do
    // not count toward the limit. With a limit of 2, the second accepted candidate gives 2 < 2 and
    // stops the search, so which candidates are kept depends on the order in which the tree
    // reports them.
    bool ReportProxy(zorva2d::b2FixtureProxy* proxy) override
    {
        zorva2d::b2Fixture* fixture = proxy->fixture;
        Collider2D* collider = static_cast<Collider2D*>(fixture->GetUserData());
        if (fixture->IsSensor() || collider == nullptr)
            return true;
        if (!m_Query.parameters.collideWithDynamic && fixture->GetBody()->GetType() == zorva2d::b2_dynamicBody)
            return true;
        GameObject* go = collider->GetGameObjectPtr();
        // The layer is masked to 0..31 to keep the shift within the 32-bit mask; layer 5 tests bit
        // 0x20.
        if (go == nullptr || (m_Query.parameters.layerMask & (1u << (go->GetLayer() & 31))) == 0)
            return true;
        ParticleCandidate candidate{};
        candidate.box = proxy->aabb;
        candidate.fixture = fixture;
        candidate.childIndex = proxy->childIndex;
        m_Candidates.push_back(candidate);
        return static_cast<int32_t>(m_Candidates.size()) < m_Query.parameters.maxCollisionShapes;
    }

private:
    // Marks which candidates each particle's path may touch, then sweeps the particles that have
    // at least one. The pack's largest radius widens all four paths, so a small particle may get a
    // needless sweep but none loses a candidate.
    void CollidePack(const ParticlePack2D& pack, const float* inverseStep)
    {
        float packRadius = 0.0f;
        for (int c = 0; c < 4; ++c)
            packRadius = std::max(packRadius, pack.radius[c]);
        bool anyOverlap[4] = {false, false, false, false};
        for (ParticleCandidate& candidate : m_Candidates)
            for (int c = 0; c < 4; ++c)
            {
                b2AABB path;
                path.lowerBound.Set(std::min(pack.startX[c], pack.endX[c]) - packRadius,
                                    std::min(pack.startY[c], pack.endY[c]) - packRadius);
                path.upperBound.Set(std::max(pack.startX[c], pack.endX[c]) + packRadius,
                                    std::max(pack.startY[c], pack.endY[c]) + packRadius);
                candidate.overlaps[c] = b2TestOverlap(candidate.box, path);
                anyOverlap[c] = anyOverlap[c] || candidate.overlaps[c];
            }
        // An index at or beyond the particle count marks a lane to skip. Very short steps, tiny
        // radii and values that fail the sweep check are left out before they reach the
        // time-of-impact solver.
        for (int c = 0; c < 4; ++c)
            if (anyOverlap[c] && m_Query.stepLength[c] >= kMinStepLength && pack.index[c] < m_Query.particleCount &&
                pack.radius[c] > kMinRadius && IsSweepable(pack, c))
                CollideParticle(pack, c, inverseStep[c]);
    }

    // The using declaration brings in the scalar check, which this member of the same name would
    // otherwise hide.
    static bool IsSweepable(const ParticlePack2D& pack, int c)
    {
        using Query2D::IsSweepable;
        return IsSweepable(pack.startX[c]) && IsSweepable(pack.startY[c]) && IsSweepable(pack.endX[c]) &&
               IsSweepable(pack.endY[c]) && IsSweepable(pack.radius[c]);
    }

    // Sweeps a circle from start to end against each marked candidate and hands the earliest hit
    // to Record. The circle sits at its local origin, so the sweep alone carries its position, and
    // the resulting fraction runs from 0 at the start to 1 at the end.
    void CollideParticle(const ParticlePack2D& pack, int c, float inverseStep)
    {
        const b2Vec2 start(pack.startX[c], pack.startY[c]);
        const b2Vec2 end(pack.endX[c], pack.endY[c]);
        const float radius = pack.radius[c];
        b2CircleShape circle;
        circle.m_radius = radius;
        circle.m_p.SetZero();

        b2TOIInput input;
        input.proxyA.Set(&circle, 0);
        input.sweepA.localCenter.SetZero();
        input.sweepA.c0 = start;
        input.sweepA.c = end;
        input.sweepA.a0 = input.sweepA.a = 0.0f;
        input.sweepA.alpha0 = 0.0f;
        input.tMax = 1.0f;
        const ParticleCandidate* winner = nullptr;
        float winnerFraction = 1.0f;
        for (const ParticleCandidate& candidate : m_Candidates)
        {
            if (!candidate.overlaps[c])
                continue;
            const zorva2d::b2Body* body = candidate.fixture->GetBody();
            const b2Transform& xf = body->GetTransform();
            input.sweepB.localCenter = body->GetLocalCenter();
            // Sweeps follow the centre of mass, hence the transformed local centre. Equal start
            // and end values keep the target at rest in its current pose.
            input.sweepB.c0 = input.sweepB.c = b2Mul(xf, input.sweepB.localCenter);
            input.sweepB.a0 = input.sweepB.a = xf.q.GetAngle();
            input.sweepB.alpha0 = 0.0f;
            zorva2d::b2SetDistanceProxy(&input.proxyB, candidate.fixture->GetShape(), candidate.childIndex);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // Touching and initially overlapping both count as hits; a separated or failed result
            // does not.
            if (output.state != b2TOIOutput::e_touching && output.state != b2TOIOutput::e_overlapped)
                continue;
            // Of equal fractions the later candidate wins.
            if (winner == nullptr || output.t <= winnerFraction)
            {
                // Fractions 0.4, 0.7 and 0.4 in turn leave the third candidate as the winner.
                winner = &candidate;
                winnerFraction = output.t;
            }
        }
        if (winner != nullptr)
            Record(pack, c, *winner, winnerFraction, circle, inverseStep);
    }

    // Puts the particle at its point of impact, lets a temporary contact compute the manifold
    // there, and writes the records from it. With start 0, end 2 and t 0.25 the centre is at 0.5.
    // A manifold without points records nothing.
    void Record(const ParticlePack2D& pack, int c, const ParticleCandidate& winner, float t, b2CircleShape& circle,
                float inverseStep)
    {
        const b2Vec2 start(pack.startX[c], pack.startY[c]);
        const b2Vec2 end(pack.endX[c], pack.endY[c]);
        const b2Vec2 centre = (1.0f - t) * start + t * end;
        // Lives on the stack and only lends the circle to the contact, so it must outlast the
        // contact's Destroy below.
        zorva2d::b2Fixture particle;
        particle.m_shape = &circle;
        // A sensor: its temporary contact wakes nothing when it goes.
        particle.m_isSensor = true;
        zorva2d::b2Contact* contact =
            zorva2d::b2Contact::Create(&particle, 0, winner.fixture, winner.childIndex, &m_Allocator);
        // Box2D's factory returns null for a pair of shape types it has no contact for.
        if (contact == nullptr)
            return;
        const b2Transform particleXf(centre, b2Rot(0.0f));
        const b2Transform& targetXf = winner.fixture->GetBody()->GetTransform();
        // The factory may swap the two fixtures to suit the shape types, so the order is read back
        // from the contact. The transforms and the sign of the normal both depend on it.
        const bool particleIsA = contact->GetFixtureA() == &particle;
        const b2Transform& xfA = particleIsA ? particleXf : targetXf;
        const b2Transform& xfB = particleIsA ? targetXf : particleXf;
        b2Manifold* manifold = contact->GetManifold();
        contact->Evaluate(manifold, xfA, xfB);
        if (manifold->pointCount > 0)
        {
            b2WorldManifold world;
            world.Initialize(manifold, xfA, contact->m_radiusA, xfB, contact->m_radiusB);
            // From the collider toward the particle.
            const b2Vec2 normal = particleIsA ? -world.normal : world.normal;
            const float separation = world.separations[0];
            b2Vec2 resolved = centre;
            if (separation < kTouchSeparation)
            {
                const WorldTuning2D& tuning = GetWorldStepValues2D().settings;
                // The correction is never positive, so it only pushes the particle out along the
                // normal. With a slop of 0.005 and a scale of 0.2, a separation of -0.05 gives
                // -0.009 and moves the particle 0.009 away, if the largest correction allows it;
                // -0.003 lies within the slop and gives 0.
                const float correction = b2Clamp((separation + b2_linearSlop) * tuning.m_BaumgarteScale,
                                                 -tuning.m_MaxLinearCorrection, 0.0f);
                resolved -= correction * normal;
            }
            const b2Vec2 travel = end - start;
            const float travelLength = travel.Length();
            // Travel too short to normalise reliably gives a zero direction.
            const b2Vec2 direction = travelLength > kMinTravel ? (1.0f / travelLength) * travel : b2Vec2(0.0f, 0.0f);
            Collider2D* collider = static_cast<Collider2D*>(winner.fixture->GetUserData());
            Rigidbody2D* body = collider->GetAttachedRigidbody(true);
            ParticleCollision2D record;
            record.particleIndex = pack.index[c];
            record.start = Vector3f(start.x, start.y, pack.startZ[c]);
            record.direction = Vector3f(direction.x, direction.y, 0.0f);
            record.normal = Vector3f(normal.x, normal.y, 0.0f);
            record.resolved = Vector3f(resolved.x, resolved.y, pack.startZ[c]);
            record.collider = collider->GetInstanceID();
            // A collider without a rigidbody is recorded under its own ID in both fields.
            record.body = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
            m_Query.collisions->push_back(record);
            const float colliderForce = m_Query.parameters.colliderForce;
            // Forces are wanted only for a dynamic body in a playing world, with a positive force
            // setting and an array to receive them.
            if (body != nullptr && body->GetBodyType() == kRigidbodyDynamic && IsWorldPlaying() &&
                colliderForce > 0.0f && m_Query.forces != nullptr)
                Push(*body, travel, inverseStep, normal, centre, circle.m_radius, colliderForce);
        }
        // Reached with or without manifold points, so the contact's memory always returns to the
        // allocator it came from.
        zorva2d::b2Contact::Destroy(contact, &m_Allocator);
    }

    // Records a force along the particle's travel, not along the normal. With all three factors
    // on, a collider force of 2, a head-on hit at speed 3 and radius 0.5 give 2 * 1 * 3 * 0.785,
    // about 4.71.
    void Push(Rigidbody2D& body, const b2Vec2& travel, float inverseStep, const b2Vec2& normal, const b2Vec2& centre,
              float radius, float colliderForce)
    {
        const b2Vec2 velocity = inverseStep * travel;
        const float speed = velocity.Length();
        const b2Vec2 unit = speed > 0.0f ? (1.0f / speed) * velocity : b2Vec2(0.0f, 0.0f);
        const ParticleCollisionParameters2D& parameters = m_Query.parameters;
        float magnitude = colliderForce;
        // The normal points toward the particle, so a head-on hit gives 1, a grazing one nearly 0,
        // and motion away from the collider is cut to 0.
        if (parameters.multiplyForceByAngle)
            magnitude *= std::max(0.0f, -b2Dot(unit, normal));
        if (parameters.multiplyForceBySpeed)
            magnitude *= speed;
        if (parameters.multiplyForceBySize)
            magnitude *= kPi * radius * radius;
        // The point on the particle's rim that faces the collider.
        const b2Vec2 point = centre - radius * normal;
        ColliderForceRecord force;
        force.force = Vector3f(unit.x * magnitude, unit.y * magnitude, 0.0f);
        force.point = Vector3f(point.x, point.y, 0.0f);
        force.bodyInstanceID = body.GetInstanceID();
        m_Query.forces->push_back(force);
    }

    const ParticleCollision2DQuery& m_Query;
    dynamic_array<ParticleCandidate> m_Candidates;
    // Shared by all temporary contacts of the run, so a freed block can serve the next hit.
    b2BlockAllocator m_Allocator;
};
} // namespace

void FindParticleCollisions(PhysicsScene2D& scene, const ParticleCollision2DQuery& query, size_t packCount)
{
    FindParticleCollisionsQuery(query).Run(scene, packCount);
}

// Tests each particle's segment from A to B against the solid colliders in the list, skipping null
// entries and triggers. A flag is only ever set to 1, so one that is already set on entry stays
// set.
void TestParticleTriggers2D(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                            size_t colliderCount)
{
    for (size_t p = 0; p < packCount; ++p)
    {
        ParticleTriggerPack2D& pack = packs[p];
        for (int c = 0; c < 4; ++c)
        {
            const b2Vec2 a(pack.AX(c), pack.AY(c));
            b2RayCastInput ray;
            ray.p1 = a;
            ray.p2.Set(pack.BX(c), pack.BY(c));
            ray.maxFraction = 1.0f;
            for (size_t i = 0; i < colliderCount; ++i)
            {
                const Collider2D* collider = colliders[i];
                if (collider == nullptr || collider->GetIsTrigger())
                    continue;
                for (const zorva2d::b2Fixture* fixture : collider->GetFixtures())
                {
                    b2RayCastOutput output;
                    // The point test is needed because a Box2D ray cast reports no hit when it
                    // starts inside a solid shape.
                    if (fixture->TestPoint(a) || fixture->RayCast(&output, ray, 0))
                    {
                        pack.Flag(c) = 1;
                        // Leaves only the loop over this collider's fixtures; a hit on a later
                        // collider sets the same flag again.
                        break;
                    }
                }
            }
        }
    }
}
