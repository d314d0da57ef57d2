// The particle system's questions to the 3D physics: particles swept as spheres against the colliders of a scene,
// with the pushes they give the bodies they hit, and particle paths measured against the shapes of listed trigger
// colliders. Both run on particle update jobs while the scene does not step.

#include "Modules/Physics/PhysXRaycast.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"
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
constexpr float kMinStep = 1e-6f;
constexpr float kMinTravel = 1e-12f;
// The sphere swept is a little smaller than the particle and starts that much further back, so that a particle
// already touching a surface still finds it.
constexpr float kSweptShare = 0.849f;
constexpr float kBackOff = 0.151f;
constexpr float kSphereVolume = 4.1887903f;

const Collider* ColliderOf(const PxShape* shape)
{
    return shape != nullptr ? static_cast<const Collider*>(shape->userData) : nullptr;
}

// The colliders a particle query may hit: on the mask's layers, no triggers, static ones only unless dynamic
// ones are asked for, and no more distinct colliders than the limit (the first ones met).
class ParticleColliderFilter final : public PxQueryFilterCallback
{
public:
    ParticleColliderFilter(const ParticleCollisionParameters2D& settings)
        : m_Settings(settings), m_Taken(kMemTempAlloc)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags&) override
    {
        const PhysicsBody* body = actor != nullptr ? static_cast<const PhysicsBody*>(actor->userData) : nullptr;
        if (body != nullptr && (!m_Settings.collideWithDynamic || !body->GetDetectCollisions()))
            return PxQueryHitType::eNONE;
        if (shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE) ||
            !PhysicsQuery::PassesFilter(shape->getQueryFilterData().word0, false, m_Settings.layerMask,
                                        QueryTriggerInteraction::Ignore))
            return PxQueryHitType::eNONE;
        const Collider* collider = ColliderOf(shape);
        if (std::find(m_Taken.begin(), m_Taken.end(), collider) == m_Taken.end())
        {
            if (m_Taken.size() >= size_t(m_Settings.maxCollisionShapes))
                return PxQueryHitType::eNONE;
            m_Taken.push_back(collider);
        }
        return PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    const ParticleCollisionParameters2D& m_Settings;
    dynamic_array<const Collider*> m_Taken;
};

PxQueryFilterData QueryFlags()
{
    PxQueryFilterData data;
    data.flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    return data;
}

// How far a point in the shape's own space lies from the shape; 0 inside.
float DistanceToShape(PxGeometryHolder& geometry, const PxVec3& q)
{
    switch (geometry.getType())
    {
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
        const float x = q.x - std::clamp(q.x, -capsule.halfHeight, capsule.halfHeight);
        return std::max(std::sqrt(x * x + q.y * q.y + q.z * q.z) - capsule.radius, 0.0f);
    }
    default:
        return INFINITY;
    }
}

// The nearest the segment from a to b comes to the shape. The distance to a convex shape is convex along the
// segment, so a golden-section search finds its least value.
float SegmentDistanceToShape(const PxShape& shape, const Vector3f& a, const Vector3f& b)
{
    PxGeometryHolder geometry = shape.getGeometry();
    const PxTransform pose = shape.getActor()->getGlobalPose().transform(shape.getLocalPose());
    const PxQuat inverse = pose.q.getConjugate();
    const PxVec3 from = inverse.rotate(ToPx(a) - pose.p), to = inverse.rotate(ToPx(b) - pose.p);
    auto at = [&](float t) { return DistanceToShape(geometry, from + (to - from) * t); };
    constexpr float kGolden = 0.618034f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    float f1 = at(x1), f2 = at(x2);
    for (int step = 0; step < 48; ++step)
    {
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
    return std::min({at(0.0f), at(1.0f), f1, f2});
}

float TriggerWord(const ParticleTriggerPack2D& pack, int at)
{
    float value;
    std::memcpy(&value, &pack.words[at], sizeof(value));
    return value;
}
} // namespace

void PhysXRaycast::QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query)
{
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(sceneHandle);
    PxScene* kit = scene != nullptr ? scene->GetKitScene() : nullptr;
    const ParticleCollisionParameters2D& settings = query.parameters;
    if (kit == nullptr || settings.maxCollisionShapes <= 0 || query.packs == nullptr || query.collisions == nullptr ||
        query.particleCount <= 0)
        return;
    ParticleColliderFilter filter(settings);
    const bool pushes = IsWorldPlaying() && settings.colliderForce > 0.0f && query.forces != nullptr;
    const size_t packCount = size_t(query.particleCount + 3) / 4;
    for (size_t p = 0; p < packCount; ++p)
    {
        const ParticlePack2D& pack = query.packs[p];
        for (int c = 0; c < 4; ++c)
        {
            const float dt = query.stepLength[c];
            if (pack.index[c] >= query.particleCount || !(dt >= kMinStep))
                continue;
            const Vector3f start(pack.startX[c], pack.startY[c], pack.startZ[c]);
            const Vector3f travel = Vector3f(pack.endX[c], pack.endY[c], pack.endZ[c]) - start;
            const float length = Magnitude(travel);
            const float r = pack.radius[c];
            if (!(length > kMinTravel) || !std::isfinite(length) || !std::isfinite(r))
                continue;
            const Vector3f direction = travel / length;
            const float back = kBackOff * r;
            PxSweepBuffer result;
            if (!kit->sweep(PxSphereGeometry(std::max(kSweptShare * r, 1e-6f)), PxTransform(ToPx(start)),
                            ToPx(direction), length + back, result, PxHitFlags(PxHitFlag::eDEFAULT), QueryFlags(),
                            &filter, nullptr, 0.0f) ||
                !result.hasBlock)
                continue;
            const Collider* collider = ColliderOf(result.block.shape);
            if (collider == nullptr)
                continue;
            const PhysicsBody* body = collider->GetAttachedRigidbody();
            const Component* bodyComponent = body != nullptr ? body->GetBodyComponent() : nullptr;
            const Vector3f normal = ToVector(result.block.normal);
            ParticleCollision2D hit;
            hit.particleIndex = pack.index[c];
            hit.start = start;
            hit.direction = direction;
            hit.normal = normal;
            hit.resolved = start + direction * (result.block.distance - back);
            hit.collider = collider->GetInstanceID();
            hit.body = bodyComponent != nullptr ? bodyComponent->GetInstanceID() : hit.collider;
            query.collisions->push_back(hit);
            const Rigidbody* rigidbody = dynamic_cast<const Rigidbody*>(bodyComponent);
            if (!pushes || rigidbody == nullptr || rigidbody->GetIsKinematic())
                continue;
            float magnitude = settings.colliderForce;
            if (settings.multiplyForceByAngle)
                magnitude *= std::max(0.0f, -Dot(direction, normal));
            if (settings.multiplyForceBySpeed)
                magnitude *= length / dt;
            if (settings.multiplyForceBySize)
                magnitude *= kSphereVolume * r * r * r;
            query.forces->push_back(
                ColliderForceRecord{direction * magnitude, ToVector(result.block.position), rigidbody->GetInstanceID()});
        }
    }
}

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
    for (size_t k = 0; k < colliderCount && count < 8; ++k)
    {
        Collider* collider = colliders[k];
        const PxShape* shape = collider != nullptr ? collider->GetShape() : nullptr;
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
            for (size_t k = 0; k < count && touched == 0; ++k)
                touched = SegmentDistanceToShape(*kept[k], a, b) <= r ? 1u : 0u;
            pack.Flag(c) = touched;
        }
}
