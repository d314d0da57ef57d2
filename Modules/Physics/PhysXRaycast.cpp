/*
 * Answers rays through PhysicsQuery and applies recorded particle pushes. One object is created on
 * first publishing and registered as the core's ray interface until it is unpublished.
 */
#include "Modules/Physics/PhysXRaycast.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
PhysXRaycast* s_Raycast = nullptr;
}

void PhysXRaycast::ApplyParticleForces(const ColliderForceRecord* forces, size_t count)
{
    // Records hold IDs, not pointers, so a body destroyed since the query is skipped.
    for (size_t i = 0; i < count; ++i)
        if (Rigidbody* body = dynamic_cast<Rigidbody*>(Object::IDToPointer(forces[i].bodyInstanceID)))
            body->AddForceAtPosition(forces[i].force, forces[i].point, 0);
}

bool PhysXRaycast::Raycast(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask,
                           int32_t queryTriggers, RaycastHitObjects& hit)
{
    PhysicsScene* scene = PhysicsManager::GetPhysicsSceneOfGameObject(const_cast<GameObject&>(sceneOf));
    RaycastHit record;
    // On a miss `hit` is left as it was.
    if (!PhysicsQuery::RaycastClosest(scene, ray.origin, ray.direction, distance, layerMask,
                                      QueryTriggerInteraction(queryTriggers), record) ||
        record.collider == nullptr)
        return false;
    hit.collider = record.collider;
    PhysicsBody* body = record.collider->GetAttachedRigidbody();
    // A collider without a body still counts as a hit, with a null body.
    hit.body = body != nullptr ? body->GetBodyComponent() : nullptr;
    return true;
}

void PublishPhysXRaycast()
{
    if (s_Raycast == nullptr)
        s_Raycast = ZORVA_NEW(PhysXRaycast, kMemPhysics)();
    SetIRaycast(s_Raycast);
}

void UnpublishPhysXRaycast()
{
    // The interface is cleared before the object is deleted, and only if it is still this one.
    if (GetIRaycast() == s_Raycast)
        SetIRaycast(nullptr);
    ZORVA_DELETE(s_Raycast, kMemPhysics);
    s_Raycast = nullptr;
}
