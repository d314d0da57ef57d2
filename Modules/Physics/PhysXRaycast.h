#pragma once
// The 3D physics' answer to the core's ray and particle-force questions, published while the physics module is.

#include "Runtime/Interfaces/IRaycast.h"

class PhysXRaycast final : public IRaycast
{
public:
    void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) override;
    bool Raycast(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask,
                 int32_t queryTriggers, RaycastHitObjects& hit) override;
    // In ParticlePhysicsQueries.cpp.
    void QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query) override;
    void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider* const* colliders,
                              size_t colliderCount) override;
};

void PublishPhysXRaycast();
void UnpublishPhysXRaycast();
