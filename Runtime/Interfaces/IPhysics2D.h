#pragma once
// The 2D physics module's services to the rest of the engine. The slot (GetIPhysics2D) stays null while no
// 2D physics module is in the program; callers then find nothing. The operations keep the module's order.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

struct ColliderForceRecord;
struct Collision2DRecord;
struct ParticleCollision2DQuery;
struct ParticleTriggerPack2D;
class Collider2D;
class GameObject;
class PhysicsManager2D;
class Rigidbody2D;
struct Ray;

typedef int32_t PhysicsSceneHandle2D;

// The record a 2D query writes for one hit; the script side reads it as it stands.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    int32_t collider; // instance ID of the collider
};
static_assert(sizeof(RaycastHit2D) == 36, "the script side reads 36-byte hits");

class IPhysics2D
{
public:
    IPhysics2D() = default;
    IPhysics2D(const IPhysics2D&) = delete;
    IPhysics2D& operator=(const IPhysics2D&) = delete;
    virtual ~IPhysics2D() = default;

    // The default scene's step and the blend of interpolating bodies between steps.
    virtual void FixedUpdate() = 0;
    virtual void InterpolatePoses() = 0;
    // The script object that reports a collision to the receiving collider's scripts.
    virtual ScriptingObjectPtr GetScriptCollision2D(const Collision2DRecord& record) = 0;
    // The first collider the 3D ray (direction normalised) meets within the distance in the scene, on the
    // mask's layers; true with the hit written.
    virtual bool GetRayIntersection(PhysicsSceneHandle2D scene, const Ray& ray, uint32_t layerMask,
                                    RaycastHit2D& hit, float distance) = 0;
    virtual void CollideParticles(PhysicsSceneHandle2D scene, ParticleCollision2DQuery& query) = 0;
    virtual void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                                      size_t colliderCount) = 0;
    // The game object of the hit collider's body, else of the collider; null when the collider is gone.
    virtual GameObject* GetColliderBodyGameObject(const RaycastHit2D& hit) = 0;
    virtual void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) = 0;
    virtual Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) = 0;
    virtual bool IsRigidbodyKinematic(const Rigidbody2D& body) = 0;
    // Queries from jobs need the automatic synchronisation off and one SyncTransforms on the main thread
    // before them.
    virtual void AutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool on) = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    virtual PhysicsSceneHandle2D CreatePhysicsScene() = 0;
    virtual void DestroyPhysicsScene(PhysicsSceneHandle2D handle) = 0;
    virtual bool IsDefaultPhysicsScene(PhysicsSceneHandle2D handle) = 0;
    virtual PhysicsSceneHandle2D GetDefaultPhysicsScene() = 0;
    // The 2D scene of the game object's scene; the default one (0) when its root has none.
    virtual PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject& go) = 0;
    virtual PhysicsManager2D* GetPhysicsManager2D() = 0;
};
