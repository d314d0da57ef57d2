#pragma once
// The kit's simulation event callback of one physics scene. It only records: contacts, trigger overlaps and
// broken joints go into the scene's queues during the fetch of results, and the scene turns them into the
// scripts' messages once the step is over.

#include "PhysX/PxPhysics.h"
#include "Runtime/Utilities/dynamic_array.h"

class PhysicsScene;

class SimulationCallbackReceiver final : public physx::PxSimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsScene& scene);

    void onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count) override;
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}
    void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                   physx::PxU32 count) override;
    void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;
    void onAdvance(const physx::PxRigidActor* const*, const physx::PxTransform*, physx::PxU32) override {}

private:
    PhysicsScene& m_Scene;
    // The points of one pair as the kit extracts them.
    dynamic_array<physx::PxContactPairPoint> m_Points;
};
