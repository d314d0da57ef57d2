#pragma once
// The 3D physics module's services to the rest of the engine. The slot (GetIPhysics) stays null while no
// physics module is in the program; callers then fall back to their defaults.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace physx
{
class PxBase;
class PxConvexMesh;
class PxHeightField;
class PxTriangleMesh;
} // namespace physx

class Collider;
class GameObject;
class Matrix4x4f;
class Mesh;
class Object;
class Rigidbody;
struct ContactReport;

// One height-field sample: the signed 16-bit height, then two material bytes; the first byte's top bit
// splits the cell along its other diagonal.
struct PhysicsHeightFieldSample
{
    int16_t height;
    uint8_t materialIndex0;
    uint8_t materialIndex1;
};
static_assert(sizeof(PhysicsHeightFieldSample) == 4, "the kit reads 32-bit samples");

// A height field to cook: rows x columns samples, sample (row, column) at row * columns + column, each
// sampleStride bytes apart. The samples are read during the creation call only.
struct PhysicsHeightFieldDesc
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    const PhysicsHeightFieldSample* samples = nullptr;
    uint32_t sampleStride = sizeof(PhysicsHeightFieldSample);
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

// A body's state as one record, in the order it is set.
struct RigidbodyState
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
};

// A primitive collider in world space: kind 0 mesh, 1 box, 2 sphere, 3 capsule (its axis along the rotation's
// y); size is the full extent along each axis (the world scale for a mesh).
struct ColliderDescription
{
    Collider* collider = nullptr;
    int32_t kind = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    Vector3f size = Vector3f(0.0f, 0.0f, 0.0f);
    Mesh* mesh = nullptr;
};

// The receiver of a box overlap: each overlapping collider, or null for a shape without one.
class OverlapColliderCallback
{
public:
    virtual void Invoke(Collider* collider) = 0;

protected:
    ~OverlapColliderCallback() = default;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Every collider whose shape overlaps the box in the scene, on the mask's layers; nothing for a handle that
    // names no scene.
    virtual void OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                                        const Quaternionf& rotation, uint32_t layerMask, int32_t triggerInteraction,
                                        OverlapColliderCallback& callback)
    {
        (void)sceneHandle, (void)centre, (void)halfExtents, (void)rotation, (void)layerMask, (void)triggerInteraction,
            (void)callback;
    }
    // False for anything but a box, sphere, capsule or mesh collider (a mesh collider needs its mesh).
    virtual bool DescribeCollider(Object* collider, ColliderDescription& description)
    {
        (void)collider, (void)description;
        return false;
    }
    // The colliders of the objects; disabled ones are swapped out unless asked for, so the order is not kept.
    virtual void CollectColliders(Object* const* objects, size_t count, bool includeDisabled,
                                  dynamic_array<Collider*>& colliders)
    {
        (void)objects, (void)count, (void)includeDisabled, (void)colliders;
    }
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) { (void)body, (void)state; }
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) { (void)body, (void)state; }
    // Zero for a body without a kit actor.
    virtual Vector3f GetRigidbodyVelocity(const Rigidbody& body)
    {
        (void)body;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The physics settings' gravity in world space.
    virtual Vector3f GetGravity() = 0;
    virtual bool IsKinematic(const Rigidbody& body)
    {
        (void)body;
        return false;
    }
    // A capsule collider's height; nothing for another object.
    virtual void SetCapsuleHeight(Object* capsule, float height) { (void)capsule, (void)height; }
    // The script argument of a collision message, describing the report's other side for its receiver.
    virtual ScriptingObjectPtr CreateScriptCollision(const ContactReport& report)
    {
        (void)report;
        return nullptr;
    }
    // Instance IDs of a collider's material and a mesh collider's mesh; 0 for none.
    virtual int32_t GetColliderMaterial(Object* collider)
    {
        (void)collider;
        return 0;
    }
    virtual int32_t GetMeshColliderMesh(Object* meshCollider)
    {
        (void)meshCollider;
        return 0;
    }
    // A kit convex or triangle mesh cooked from the mesh, or its cooked bytes; null when nothing is cooked.
    virtual physx::PxBase* CookMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                                    int32_t transformType)
    {
        (void)mesh, (void)convex, (void)cookingOptions, (void)transform, (void)transformType;
        return nullptr;
    }
    virtual void* CookMeshToBytes(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                                  int32_t transformType, size_t& length)
    {
        (void)mesh, (void)convex, (void)cookingOptions, (void)transform, (void)transformType;
        length = 0;
        return nullptr;
    }
    virtual void Unused() {}
    virtual void ReleaseKitObject(physx::PxBase* object) { (void)object; }
    // A kit height field cooked from the description, or null when the kit refuses it. A module that
    // cooks no height fields makes none.
    virtual physx::PxHeightField* CreateHeightField(const PhysicsHeightFieldDesc&) { return nullptr; }
    virtual void ReleaseTriangleMesh(physx::PxTriangleMesh* mesh) { (void)mesh; }
    virtual void ReleaseConvexMesh(physx::PxConvexMesh* mesh) { (void)mesh; }
    // A kit mesh read from cooked bytes; null when the kit refuses them.
    virtual physx::PxBase* CreateMeshFromBytes(bool convex, const void* bytes, size_t length)
    {
        (void)convex, (void)bytes, (void)length;
        return nullptr;
    }
    virtual void FreeCookedBytes(void* bytes) { (void)bytes; }
    // Whether queries bring the physics scene's transforms up to date by themselves first. Queries made from
    // jobs need it off and one SyncTransforms on the main thread before them. A module that keeps no
    // transforms of its own has nothing to bring up to date and answers off.
    virtual void SyncTransforms() {}
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual void SetAutoSyncTransforms(bool) {}
    // Physics scene handles; -1 when there is no scene.
    virtual int32_t CreatePhysicsScene() { return -1; }
    virtual void DestroyPhysicsScene(int32_t handle) { (void)handle; }
    virtual bool IsDefaultPhysicsScene(int32_t handle)
    {
        (void)handle;
        return false;
    }
    virtual int32_t GetDefaultPhysicsScene() { return -1; }
    // The handle of the game object's scene's own physics scene, else the default one.
    virtual int32_t GetPhysicsSceneOf(const GameObject& gameObject)
    {
        (void)gameObject;
        return -1;
    }

    // The terrain's release of the height field it was given.
    virtual void ReleaseHeightField(physx::PxHeightField*) {}
};
