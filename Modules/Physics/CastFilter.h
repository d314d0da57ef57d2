#pragma once
// Query filters of the 3D physics: which shapes a kit query may report.

#include "Modules/Physics/PhysicsQuery.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The layer mask and trigger interaction before the kit tests a shape, and the hits at distance 0 (a ray
// that starts inside a collider) dropped after.
class CastFilter : public physx::PxQueryFilterCallback
{
public:
    CastFilter(uint32_t mask, QueryTriggerInteraction triggers, physx::PxQueryHitType::Enum passing)
        : m_Mask(mask), m_Triggers(triggers), m_Passing(passing)
    {
    }
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& data, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& flags) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData& data, const physx::PxQueryHit& hit) override;

private:
    uint32_t m_Mask;
    QueryTriggerInteraction m_Triggers;
    physx::PxQueryHitType::Enum m_Passing;
};

// A shape the kit's broad phase found near a query's box.
struct BroadphaseCandidate
{
    physx::PxRigidActor* actor;
    physx::PxShape* shape;
    int32_t faceIndex;
};

// Collects the shapes a box overlap's broad phase finds that pass the cast filter, height fields apart from the
// rest, each list up to the capacity; it answers none for every shape, so the kit tests none of them exactly.
class CollectBroadphaseTerrain final : public CastFilter
{
public:
    // The other shapes go to the caller's array of the capacity.
    CollectBroadphaseTerrain(uint32_t mask, int32_t capacity, BroadphaseCandidate* others);
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& data, const physx::PxShape* shape,
                                          const physx::PxRigidActor* actor, physx::PxHitFlags& flags) override;

    const dynamic_array<BroadphaseCandidate>& HeightFields() const { return m_HeightFields; }
    int32_t OtherCount() const { return m_OtherCount; }

private:
    int32_t m_Capacity;
    dynamic_array<BroadphaseCandidate> m_HeightFields;
    BroadphaseCandidate* m_Others;
    int32_t m_OtherCount = 0;
};
