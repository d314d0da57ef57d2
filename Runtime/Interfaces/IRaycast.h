#pragma once
// The 3D raycast interface of the physics module (null while no physics module is in the program), and box
// queries that its implementation shares with the core.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

struct ColliderForceRecord;
struct ParticleCollision2DQuery;
struct ParticleTriggerPack2D;
class Collider;
class Component;
class GameObject;
struct Ray;

// The first hit of a ray query: the collider hit and the rigid body it is attached to (null without one).
struct RaycastHitObjects
{
    Component* collider = nullptr;
    Component* body = nullptr;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Adds each record's force at its point to its rigid body.
    virtual void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) = 0;
    // Casts the ray (direction normalised) up to the distance in the physics scene of the game object's
    // scene, against the colliders on the mask's layers; queryTriggers 0 leaves trigger hits to the physics
    // settings. True with the nearest hit filled in.
    virtual bool Raycast(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask,
                         int32_t queryTriggers, RaycastHitObjects& hit) = 0;
    // Particles swept as spheres against the colliders of the scene (the handle of IPhysics); the packs, hits
    // and pushes are the records of the 2D particle query, with z in use. A module without particle queries
    // finds nothing.
    virtual void QueryParticleCollisions(int32_t sceneHandle, ParticleCollision2DQuery& query)
    {
        (void)sceneHandle, (void)query;
    }
    // Each column's flag becomes 1 when its sphere, moved from A to B, touches one of the colliders, 0 when
    // not; nothing is written when no collider is active with a shape near the packs.
    virtual void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider* const* colliders,
                                      size_t colliderCount)
    {
        (void)packs, (void)packCount, (void)colliders, (void)colliderCount;
    }
};

struct BoxCentreExtent
{
    Vector3f centre;
    Vector3f extent;
};

// Four axis-aligned boxes in component form (centres[0] holds the x of the four centres, centres[1] the
// y, centres[2] the z; extents likewise) against a list of boxes: true as soon as one list box overlaps
// one of the four on all three axes (|centre difference| <= sum of extents, so touching boxes overlap).
bool AnyBoxOverlapsBoxList(const Vector4f centres[3], const Vector4f extents[3], const BoxCentreExtent* boxes,
                           int count);
