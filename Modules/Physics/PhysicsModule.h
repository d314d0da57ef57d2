#pragma once
// The 3D physics module's services to the rest of the engine (IPhysics), published while the module runs.
// It keeps no state: each operation forwards to the manager, a component or the kit. The script collision of a
// contact report is built here too, reusing one object and one contact array when the settings ask.

#include "Runtime/Interfaces/IPhysics.h"

class PhysicsModule final : public IPhysics
{
public:
    void OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                                const Quaternionf& rotation, uint32_t layerMask, int32_t triggerInteraction,
                                OverlapColliderCallback& callback) override;
    physx::PxBase* CookMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                            int32_t transformType) override;
    // The bytes are cooked as stored: without welding or transform.
    void* CookMeshToBytes(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                          int32_t transformType, size_t& length) override;
    void ReleaseKitObject(physx::PxBase* object) override;
    void ReleaseTriangleMesh(physx::PxTriangleMesh* mesh) override;
    void ReleaseConvexMesh(physx::PxConvexMesh* mesh) override;
    physx::PxBase* CreateMeshFromBytes(bool convex, const void* bytes, size_t length) override;
    void FreeCookedBytes(void* bytes) override;
    bool DescribeCollider(Object* collider, ColliderDescription& description) override;
    int32_t GetMeshColliderMesh(Object* meshCollider) override;
    void CollectColliders(Object* const* objects, size_t count, bool includeDisabled,
                          dynamic_array<Collider*>& colliders) override;
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override;
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) override;
    Vector3f GetRigidbodyVelocity(const Rigidbody& body) override;
    Vector3f GetGravity() override;
    bool IsKinematic(const Rigidbody& body) override;
    void SetCapsuleHeight(Object* capsule, float height) override;
    ScriptingObjectPtr CreateScriptCollision(const ContactReport& report) override;
    int32_t GetColliderMaterial(Object* collider) override;
    void SyncTransforms() override;
    bool GetAutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool sync) override;
    int32_t CreatePhysicsScene() override;
    void DestroyPhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) override;
    int32_t GetDefaultPhysicsScene() override;
    int32_t GetPhysicsSceneOf(const GameObject& gameObject) override;
    physx::PxHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override;
    void ReleaseHeightField(physx::PxHeightField* field) override;
};

// Made and published with the module's start, unpublished and freed with its stop.
void PublishPhysicsModule();
void UnpublishPhysicsModule();

// The script collision of the report as its receiving side sees it (the report's flipped byte names the side),
// and the report's points written into a ContactPoint array from index 0.
ScriptingObjectPtr CreateScriptCollision(const ContactReport& report);
void FillScriptContacts(const ContactReport& report, ScriptingArrayPtr contacts);
// The reused collision and contact array go before the script domain.
void ReleaseScriptCollisionCache();
