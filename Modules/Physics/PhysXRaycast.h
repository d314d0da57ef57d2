#pragma once
// The 3D physics' answer to the core's ray and particle-force questions, published while the physics module is.

#include "Runtime/Interfaces/IRaycast.h"

class PhysXRaycast final : public IRaycast
{
public:
    void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) override;
    bool Raycast(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask,
                 int32_t queryTriggers, RaycastHitObjects& hit) override;
};

void PublishPhysXRaycast();
void UnpublishPhysXRaycast();
