#pragma once
// The 2D physics module's single object: it owns every 2D physics scene, steps the default one in the fixed
// update, writes the bodies' poses back to their transforms parents first and blends the poses of
// interpolating bodies in every frame.

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <map>

class Collider2D;
class GameObject;
class Transform;

class PhysicsManager2D final : public IPhysics2D
{
public:
    PhysicsManager2D();
    ~PhysicsManager2D() override;

    // Installs the player-loop systems, creates the default scene (handle 0) and publishes the manager as
    // the module's interface; Cleanup undoes all three.
    static void Initialize();
    static void Cleanup();

    // The default scene with the fixed step, unless automatic simulation is off.
    void FixedUpdate() override;
    // Blends the poses of interpolating bodies of the default scene by the time since its last step.
    void InterpolatePoses() override;
    // The script collision of the record as its receiving collider sees it. With the settings' reuse on, one
    // object and one contacts array serve every message until ReleaseScriptObjects.
    ScriptingObjectPtr GetScriptCollision2D(const Collision2DRecord& record) override;
    void ReleaseScriptObjects();
    bool GetRayIntersection(PhysicsSceneHandle2D scene, const Ray& ray, uint32_t layerMask, RaycastHit2D& hit,
                            float distance) override;
    // Nothing for a missing scene or an empty world.
    void CollideParticles(PhysicsSceneHandle2D scene, ParticleCollision2DQuery& query) override;
    void TestParticleTriggers(ParticleTriggerPack2D* packs, size_t packCount, Collider2D* const* colliders,
                              size_t colliderCount) override;
    GameObject* GetColliderBodyGameObject(const RaycastHit2D& hit) override;
    // Pushes dynamic bodies only, waking them.
    void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) override;
    Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) override;
    bool IsRigidbodyKinematic(const Rigidbody2D& body) override;
    void AutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool on) override;
    bool GetAutoSyncTransforms() override;

    PhysicsSceneHandle2D CreatePhysicsScene() override;
    void DestroyPhysicsScene(PhysicsSceneHandle2D handle) override;
    bool IsDefaultPhysicsScene(PhysicsSceneHandle2D handle) override { return handle == m_DefaultScene; }
    PhysicsSceneHandle2D GetDefaultPhysicsScene() override { return m_DefaultScene; }
    PhysicsScene2D* GetPhysicsScene(PhysicsSceneHandle2D handle) const;
    // The 2D scene of the game object's scene; the default one when it has none of its own.
    PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject& go) override;
    PhysicsScene2D* GetPhysicsScene(const GameObject& go) { return GetPhysicsScene(GetPhysicsSceneHandle(go)); }
    PhysicsManager2D* GetPhysicsManager2D() override { return this; }

    // Steps the scene. Refuses a negative step and a step from inside the scene's own callbacks; an empty
    // world succeeds at once.
    bool Simulate(PhysicsScene2D& scene, float step);
    // Applies the transforms moved since the last sync to their bodies; the change bits are cleared.
    void SyncTransforms();
    // Forgets the changes since the last sync, so the manager's own writes do not count as moves.
    void ClearTransformChanges();
    // After a scene's objects are unloaded: empty worlds are built again, which gives their memory back.
    void RebuildEmptyWorlds();
    // Colliders are counted per game object: the first one makes its transform watched, the last one ends it.
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    // The collider's pairs in every scene, dropped without messages.
    void RemoveColliderPairs(const Collider2D& collider);
    void AddRigidbodyTransformInterest(Rigidbody2D& body);
    void RemoveRigidbodyTransformInterest(Rigidbody2D& body);
    void SetGravity(const Vector2f& gravity);
    // After fixtures, bodies or joints changed outside play: with automatic simulation on, the scene's contacts
    // are brought up to date at once, so that what is touching reads true before any step.
    void NotifyFixturesChanged(PhysicsSceneHandle2D handle);

private:
    void WriteBack(PhysicsScene2D& scene);
    void RegisterChangeSystems();
    void SetRigidbodyTransformInterest(Rigidbody2D& body, bool on);
    void SetColliderTransformInterest(Transform& transform, bool on);
    void UnregisterChangeSystems();
    static void OnRigidbodyHierarchyChanged(const TransformAccess* accesses, uint32_t count);
    static void OnColliderHierarchyChanged(const TransformAccess* accesses, uint32_t count);

    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_T = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_R = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_S = -1;
    TransformChangeSystemHandle m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    TransformChangeSystemHandle m_ColliderTransformChangeSystemHandle_TRS = -1;
    TransformHierarchyChangeSystemHandle m_RigidbodyTransformChangeParentHierarchy = -1;
    TransformHierarchyChangeSystemHandle m_ColliderTransformChangeParentHierarchy = -1;

    std::map<PhysicsSceneHandle2D, PhysicsScene2D*> m_Scenes;
    std::map<const GameObject*, int> m_ColliderCounts;
    PhysicsSceneHandle2D m_DefaultScene = -1;
    ScriptingGCHandle m_ReusedCollision;
    ScriptingGCHandle m_ReusedContacts;
    PhysicsSceneHandle2D m_NextScene = 0;
};

// Null while the module is not started.
PhysicsManager2D* GetPhysicsManager2DPtr();
// The running manager's NotifyFixturesChanged for the scene a component is in; nothing without either.
void NotifyFixturesChanged(const PhysicsScene2D* scene);
