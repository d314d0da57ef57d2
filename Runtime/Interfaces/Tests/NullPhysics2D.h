/*
 * Implements the interface with fixed answers and no state, so calls may come in any order and
 * none affects a later one. Handle 0 stands for the one scene throughout.
 */
#pragma once
// A 2D physics module for tests that answers nothing: no scenes but the default one, no hits, no bodies.
// Doubles override the few operations their test watches.

#include "Runtime/Interfaces/IPhysics2D.h"

class NullPhysics2D : public IPhysics2D
{
public:
    void FixedUpdate() override {}
    void InterpolatePoses() override {}
    ScriptingObjectPtr GetScriptCollision2D(const Collision2DRecord&) override { return nullptr; }
    // The hit is left as it was, so a caller has to check the result before it reads it.
    bool GetRayIntersection(PhysicsSceneHandle2D, const Ray&, uint32_t, RaycastHit2D&, float) override { return false; }
    void CollideParticles(PhysicsSceneHandle2D, ParticleCollision2DQuery&) override {}
    void TestParticleTriggers(ParticleTriggerPack2D*, size_t, Collider2D* const*, size_t) override {}
    GameObject* GetColliderBodyGameObject(const RaycastHit2D&) override { return nullptr; }
    void ApplyParticleForces(const ColliderForceRecord*, size_t) override {}
    Vector2f GetRigidbodyVelocity(const Rigidbody2D&) override { return Vector2f(0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Rigidbody2D&) override { return false; }
    void AutoSyncTransforms() override {}
    // The value is dropped: the getter still returns false after a call with true.
    void SetAutoSyncTransforms(bool) override {}
    bool GetAutoSyncTransforms() override { return false; }
    // The same handle as the default scene, so a test that has to tell two scenes apart must
    // override this.
    PhysicsSceneHandle2D CreatePhysicsScene() override { return 0; }
    void DestroyPhysicsScene(PhysicsSceneHandle2D) override {}
    bool IsDefaultPhysicsScene(PhysicsSceneHandle2D handle) override { return handle == 0; }
    PhysicsSceneHandle2D GetDefaultPhysicsScene() override { return 0; }
    PhysicsSceneHandle2D GetPhysicsSceneHandle(const GameObject&) override { return 0; }
    PhysicsManager2D* GetPhysicsManager2D() override { return nullptr; }
};
