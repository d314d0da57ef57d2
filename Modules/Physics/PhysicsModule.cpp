/*
 * Serves the engine's physics interface through a single module object, passing requests on to the
 * manager, the queries, the mesh cooking and the kit. It also builds the script-side Collision for
 * a contact report: CreateScriptCollision finds the classes, takes new or reused storage, has
 * FillScriptContacts copy the points and then sets the fields. The cached classes and reused
 * objects sit in the shared physics statics until ReleaseScriptCollisionCache drops them.
 * PublishPhysicsModule creates the object and makes it reachable; UnpublishPhysicsModule withdraws
 * it before deleting it.
 */
#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsConversions.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const char kPhysicsAssembly[] = "ZorvaEngine.PhysicsModule.dll";
// A first reused contact array has room for this many points.
constexpr int32_t kReusedContactsMinimum = 64;

// Created by PublishPhysicsModule and deleted by UnpublishPhysicsModule; null outside that span.
PhysicsModule* s_Module = nullptr;

// The script side's ContactPoint.
struct ScriptingContactPoint
{
    // Copied byte for byte into the script array, so the order and size of the fields must match
    // the script struct exactly. The colliders are instance IDs rather than object references,
    // which is what allows a plain memory copy.
    Vector3f point;
    Vector3f normal;
    int32_t thisCollider;
    int32_t otherCollider;
    float separation;
};

// The script side's Collision fields, after the object header.
struct ScriptingCollisionFields
{
    // Laid directly over the script object's memory, so a field added, removed or moved on one
    // side must be changed on the other too.
    Vector3f relativeVelocity;
    Vector3f impulse;
    ScriptingObjectPtr rigidbody;
    ScriptingObjectPtr collider;
    int32_t contactCount;
    ScriptingObjectPtr reusedContacts;
    ScriptingObjectPtr legacyContacts;
};

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? int32_t(object->GetInstanceID()) : 0;
}

// The classes are looked up for each delivery's domain; absent ones leave the message without its argument.
bool FindCollisionClasses(ScriptingClassPtr& collision, ScriptingClassPtr& contactPoint)
{
    // A class that was found stays cached until ReleaseScriptCollisionCache. A failed lookup
    // leaves null behind and is tried again at the next delivery.
    PhysicsStatics& statics = GetPhysicsStatics();
    if (statics.collisionClass == nullptr)
        statics.collisionClass = ScriptingClassLookupNested(kPhysicsAssembly, "ZorvaEngine", "Collision");
    if (statics.contactPointClass == nullptr)
        statics.contactPointClass = ScriptingClassLookupNested(kPhysicsAssembly, "ZorvaEngine", "ContactPoint");
    collision = statics.collisionClass;
    contactPoint = statics.contactPointClass;
    return collision != nullptr && contactPoint != nullptr;
}

// The rotation that turns the y axis onto the capsule's axis.
Quaternionf CapsuleAxisRotation(int32_t direction)
{
    // 0.70710677 is the sine and cosine of 45 degrees, half of a quarter turn. Minus 90 degrees
    // about z carries (0, 1, 0) to (1, 0, 0), and plus 90 degrees about x carries it to (0, 0, 1).
    // Any direction other than 0 and 2 is taken as y and needs no turn.
    if (direction == 0)
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    if (direction == 2)
        return Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
    return Quaternionf::identity();
}
} // namespace

// ---- script collisions

void FillScriptContacts(const ContactReport& report, ScriptingArrayPtr contacts)
{
    const bool flipped = report.flipped != 0;
    const int32_t length = ScriptingArrayLengthOrZero(contacts);
    // Copies no more points than the array has room for. In a longer, reused array the remaining
    // elements keep what an earlier report left there.
    const int32_t count = std::min<int32_t>(int32_t(report.points.size()), length);
    for (int32_t i = 0; i < count; ++i)
    {
        const ContactPointRecord& record = report.points[size_t(i)];
        ScriptingContactPoint point;
        point.point = record.point;
        point.separation = record.separation;
        // The points are recorded from one side of the contact. For the receiver on the other side
        // the two colliders change places and the normal turns round, so (0, 1, 0) arrives as (0,
        // -1, 0).
        point.thisCollider = InstanceIDOf(flipped ? record.otherCollider : record.thisCollider);
        point.otherCollider = InstanceIDOf(flipped ? record.thisCollider : record.otherCollider);
        point.normal = flipped ? -record.normal : record.normal;
        std::memcpy(ScriptingArrayElementPtr(contacts, int32_t(sizeof(point)), i), &point, sizeof(point));
    }
}

ScriptingObjectPtr CreateScriptCollision(const ContactReport& report)
{
    ScriptingClassPtr collisionClass, contactClass;
    if (!FindCollisionClasses(collisionClass, contactClass))
        return nullptr;
    // The receiver sees the other side.
    const bool flipped = report.flipped != 0;
    // Index 1 holds the other side for the unflipped receiver and index 0 for the flipped one.
    // Body and collider must be picked by the same rule or they would describe different objects.
    const PhysicsBody* body = report.bodies[flipped ? 0 : 1];
    Collider* collider = report.colliders[flipped ? 0 : 1];
    // The sign rule is the reverse of the one for normals: the flipped receiver gets the impulse
    // as recorded, the other one negated, so (0, 5, 0) becomes (0, -5, 0).
    const Vector3f impulse = flipped ? report.impulse : -report.impulse;
    const int32_t count = int32_t(report.points.size());

    const PhysicsManager* settings = GetPhysicsManagerPtr();
    const bool reuse = settings != nullptr && settings->GetReuseCollisionCallbacks();
    PhysicsStatics& statics = GetPhysicsStatics();
    ScriptingArrayPtr contacts = nullptr;
    ScriptingObjectPtr collision = nullptr;
    // In this mode one object and one array serve successive deliveries. A script that holds on to
    // its Collision will see the next contact written over it.
    if (reuse)
    {
        contacts = reinterpret_cast<ScriptingArrayPtr>(statics.reusedContacts.Resolve());
        if (contacts == nullptr || ScriptingArrayLengthOrZero(contacts) < count)
        {
            // The first array has at least 64 elements, a later one exactly as many as needed: 10
            // points allocate 64, a following report with 70 allocates 70, and one with 20 after
            // that reuses the 70.
            const int32_t length = contacts == nullptr ? std::max(count, kReusedContactsMinimum) : count;
            // The old handle is let go before the new array is held, so the outgrown one is no
            // longer kept alive from here.
            statics.reusedContacts.Release();
            contacts = ScriptingArrayNew(contactClass, int(sizeof(ScriptingContactPoint)), length);
            statics.reusedContacts.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(contacts));
        }
        collision = statics.reusedCollision.Resolve();
        if (collision == nullptr)
        {
            collision = ScriptingObjectNew(collisionClass);
            statics.reusedCollision.AcquireStrong(collision);
        }
    }
    else
    {
        contacts = ScriptingArrayNew(contactClass, int(sizeof(ScriptingContactPoint)), count);
        collision = ScriptingObjectNew(collisionClass);
    }
    // If either allocation yields nothing, the caller gets null instead of a half-filled
    // collision.
    if (collision == nullptr || contacts == nullptr)
        return nullptr;
    FillScriptContacts(report, contacts);

    ScriptingCollisionFields& fields =
        *reinterpret_cast<ScriptingCollisionFields*>(reinterpret_cast<char*>(collision) + kScriptingObjectHeaderSize);
    fields.relativeVelocity = report.relativeVelocity;
    fields.impulse = impulse;
    // References are written through ScriptingObjectRef::Store, while plain values are assigned
    // directly. With no body on the other side the field is set to null, which also clears what a
    // reused object held before.
    ScriptingObjectRef::Store(&fields.rigidbody,
                              body != nullptr ? GetOrCreateScriptingWrapper(body->GetBodyComponent()) : nullptr);
    ScriptingObjectRef::Store(&fields.collider, GetOrCreateScriptingWrapper(collider));
    fields.contactCount = count;
    // Exactly one of the two array fields holds the contacts. A reused array can be longer than
    // the report, for instance 64 elements for 3 points, so contactCount marks where the valid
    // ones end; the legacy array has the exact length.
    ScriptingObjectRef::Store(&fields.reusedContacts, reuse ? reinterpret_cast<ScriptingObjectPtr>(contacts) : nullptr);
    ScriptingObjectRef::Store(&fields.legacyContacts, reuse ? nullptr : reinterpret_cast<ScriptingObjectPtr>(contacts));
    return collision;
}

void ReleaseScriptCollisionCache()
{
    PhysicsStatics& statics = GetPhysicsStatics();
    // The strong handles would keep the objects alive, and the class pointers are valid only for
    // the script domain they were looked up in. After this the next delivery looks up and
    // allocates again.
    statics.reusedCollision.Release();
    statics.reusedContacts.Release();
    statics.collisionClass = nullptr;
    statics.contactPointClass = nullptr;
    statics.controllerColliderHitClass = nullptr;
}

// ---- the module interface

void PublishPhysicsModule()
{
    // Publishing again reuses the existing object and only sets the interfaces once more.
    if (s_Module == nullptr)
        s_Module = ZORVA_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_Module);
    PublishPhysXRaycast();
}

void UnpublishPhysicsModule()
{
    UnpublishPhysXRaycast();
    // The interface is cleared only if it still points to this module, so another implementation
    // set in the meantime stays. This comes before the delete so that the interface does not point
    // to freed memory.
    if (GetIPhysics() == s_Module)
        SetIPhysics(nullptr);
    ZORVA_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
}

void PhysicsModule::OverlapBoxWithCallback(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                                           const Quaternionf& rotation, uint32_t layerMask, int32_t triggerInteraction,
                                           OverlapColliderCallback& callback)
{
    PhysicsQuery::OverlapBoxWithCallback(PhysicsManager::GetPhysicsScene(sceneHandle), centre, halfExtents, rotation,
                                         layerMask, static_cast<QueryTriggerInteraction>(triggerInteraction),
                                         callback);
}

physx::PxBase* PhysicsModule::CookMesh(Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                                       int32_t transformType)
{
    return CookKitMesh(mesh, convex, cookingOptions, transform, transformType);
}

void* PhysicsModule::CookMeshToBytes(Mesh& mesh, bool convex, int32_t, const Matrix4x4f&, int32_t, size_t& length)
{
    // The buffer belongs to the caller, who gives it back through FreeCookedBytes; its size is
    // returned in length.
    return CookKitMeshToBytes(mesh, convex, length);
}

void PhysicsModule::ReleaseKitObject(physx::PxBase* object)
{
    // Null is accepted. PhysX counts references to meshes, so this gives up one reference, and a
    // mesh still used by a shape lives until the shape lets go of it.
    if (object != nullptr)
        object->release();
}

void PhysicsModule::ReleaseTriangleMesh(physx::PxTriangleMesh* mesh)
{
    ReleaseKitObject(mesh);
}

void PhysicsModule::ReleaseConvexMesh(physx::PxConvexMesh* mesh)
{
    ReleaseKitObject(mesh);
}

physx::PxBase* PhysicsModule::CreateMeshFromBytes(bool convex, const void* bytes, size_t length)
{
    return CreateKitMeshFromBytes(convex, bytes, length);
}

void PhysicsModule::FreeCookedBytes(void* bytes)
{
    FreeCookedMeshBytes(bytes);
}

// The kind is 0 for a mesh, 1 for a box, 2 for a sphere and 3 for a capsule, and it decides how
// size is read: full extents for the three primitives, the transform's scale for a mesh. After
// false the description may be partly written and must not be used.
bool PhysicsModule::DescribeCollider(Object* object, ColliderDescription& out)
{
    Collider* collider = object_cast<Collider>(object);
    Transform* transform = collider != nullptr && collider->GetGameObjectPtr() != nullptr
                               ? collider->GetGameObject().QueryComponent<Transform>()
                               : nullptr;
    if (transform == nullptr)
        return false;
    out.collider = collider;
    out.mesh = nullptr;
    if (BoxCollider* box = object_cast<BoxCollider>(collider))
    {
        out.kind = 1;
        out.position = transform->TransformPoint(box->GetCenter());
        out.rotation = transform->GetRotation();
        out.size = box->ComputeHalfExtents() * 2.0f;
        return true;
    }
    if (SphereCollider* sphere = object_cast<SphereCollider>(collider))
    {
        const Vector3f scale = transform->GetLossyScale();
        // A sphere stays round under uneven scale by following the largest axis, sign ignored.
        // Radius 0.5 with scale (1, -3, 2) gives a diameter of 2 * 0.5 * 3 = 3.
        const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const float diameter = 2.0f * std::fabs(sphere->GetRadius()) * largest;
        out.kind = 2;
        out.position = transform->TransformPoint(sphere->GetCenter());
        out.rotation = transform->GetRotation();
        out.size = Vector3f(diameter, diameter, diameter);
        return true;
    }
    if (CapsuleCollider* capsule = object_cast<CapsuleCollider>(collider))
    {
        float radius, length;
        capsule->GetScaledRadiusAndLength(Vector3f(1.0f, 1.0f, 1.0f), radius, length);
        out.kind = 3;
        out.position = capsule->GetWorldCenter();
        out.rotation = transform->GetRotation() * CapsuleAxisRotation(capsule->GetDirection());
        // The length covers only the straight part between the caps, so both radii are added for
        // the full height. Radius 0.5 and length 1 give (1, 2, 1), with y as the long axis that
        // the rotation above turns into place.
        out.size = Vector3f(2.0f * radius, length + 2.0f * radius, 2.0f * radius);
        return true;
    }
    if (MeshCollider* meshCollider = object_cast<MeshCollider>(collider))
    {
        out.mesh = meshCollider->GetMesh();
        if (out.mesh == nullptr)
            return false;
        out.kind = 0;
        out.position = transform->GetPosition();
        out.rotation = transform->GetRotation();
        out.size = transform->GetLossyScale();
        return true;
    }
    return false;
}

// Returns 0 both for an object that is not a mesh collider and for a mesh collider without a mesh.
int32_t PhysicsModule::GetMeshColliderMesh(Object* object)
{
    MeshCollider* meshCollider = object_cast<MeshCollider>(object);
    return meshCollider != nullptr ? int32_t(meshCollider->GetMesh() != nullptr ? meshCollider->GetMesh()->GetInstanceID() : 0)
                                   : 0;
}

void PhysicsModule::CollectColliders(Object* const* objects, size_t count, bool includeDisabled,
                                     dynamic_array<Collider*>& colliders)
{
    // Found colliders are appended to what the list already holds. Duplicates are not removed:
    // passing a game object together with one of its own colliders adds that collider twice.
    for (size_t i = 0; i < count; ++i)
    {
        if (Collider* collider = object_cast<Collider>(objects[i]))
            colliders.push_back(collider);
        else if (GameObject* gameObject = object_cast<GameObject>(objects[i]))
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                if (Collider* own = object_cast<Collider>(&gameObject->GetComponentAtIndex(c)))
                    colliders.push_back(own);
    }
    if (includeDisabled)
        return;
    // Removes by moving the last element into the gap, so the order is not kept. The index stays
    // put after a removal because the moved element has not been tested yet: with the first of A,
    // B, C disabled the list becomes C, B.
    for (size_t i = 0; i < colliders.size();)
        if (!colliders[i]->GetEnabled())
        {
            colliders[i] = colliders.back();
            colliders.pop_back();
        }
        else
            ++i;
}

void PhysicsModule::SetRigidbodyState(Rigidbody& body, const RigidbodyState& state)
{
    body.SetPosition(state.position, true, false);
    body.SetRotation(state.rotation, true, false);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Rigidbody& body, RigidbodyState& state)
{
    state.position = body.GetPosition();
    state.rotation = body.GetRotation();
    state.velocity = body.GetVelocity();
    state.angularVelocity = body.GetAngularVelocity();
}

// Read without waiting for the physics jobs: the particle and audio updates ask on the main thread.
Vector3f PhysicsModule::GetRigidbodyVelocity(const Rigidbody& body)
{
    const physx::PxRigidDynamic* actor = body.GetKitActor();
    // A body without a kit actor counts as standing still.
    return actor != nullptr ? ToVector(actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the answer is the same value that a new manager starts with.
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

bool PhysicsModule::IsKinematic(const Rigidbody& body)
{
    return body.GetIsKinematic();
}

void PhysicsModule::SetCapsuleHeight(Object* capsule, float height)
{
    if (CapsuleCollider* collider = object_cast<CapsuleCollider>(capsule))
        collider->SetHeight(height);
}

ScriptingObjectPtr PhysicsModule::CreateScriptCollision(const ContactReport& report)
{
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::CreateScriptCollision(report);
}

// Returns the material's instance ID, or 0 when the object is not a collider.
int32_t PhysicsModule::GetColliderMaterial(Object* object)
{
    const Collider* collider = object_cast<Collider>(object);
    return collider != nullptr ? int32_t(collider->GetMaterial().GetInstanceID()) : 0;
}

physx::PxHeightField* PhysicsModule::CreateHeightField(const PhysicsHeightFieldDesc& desc)
{
    physx::PxPhysics* kit = GetPhysicsKit();
    if (kit == nullptr)
        return nullptr;
    // The samples are handed over as they are, without conversion. The assertion compares only
    // sizes, so the order of the fields inside a sample has to be kept equal by hand.
    static_assert(sizeof(PhysicsHeightFieldSample) == sizeof(physx::PxHeightFieldSample), "one sample layout");
    physx::PxHeightFieldDesc cooked;
    cooked.nbRows = desc.rows;
    cooked.nbColumns = desc.columns;
    cooked.samples.data = desc.samples;
    cooked.samples.stride = desc.sampleStride;
    cooked.convexEdgeThreshold = desc.convexEdgeThreshold;
    cooked.thickness = desc.thickness;
    cooked.flags = desc.flags;
    // The caller owns the returned height field and gives it back through ReleaseHeightField.
    return kit->createHeightField(cooked);
}

void PhysicsModule::ReleaseHeightField(physx::PxHeightField* field)
{
    if (field != nullptr)
        field->release();
}

void PhysicsModule::SyncTransforms()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SyncTransformsIfAutoSync();
}

bool PhysicsModule::GetAutoSyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetAutoSyncTransforms();
}

void PhysicsModule::SetAutoSyncTransforms(bool sync)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetAutoSyncTransforms(sync);
}

int32_t PhysicsModule::CreatePhysicsScene()
{
    // Goes to the registry directly, by the same function the manager uses, so no manager is
    // needed.
    return CreateRegisteredPhysicsScene();
}

void PhysicsModule::DestroyPhysicsScene(int32_t handle)
{
    DestroyRegisteredPhysicsScene(handle);
}

bool PhysicsModule::IsDefaultPhysicsScene(int32_t handle)
{
    return handle == GetPhysicsStatics().defaultHandle;
}

int32_t PhysicsModule::GetDefaultPhysicsScene()
{
    return GetPhysicsStatics().defaultHandle;
}

int32_t PhysicsModule::GetPhysicsSceneOf(const GameObject& gameObject)
{
    const PhysicsScene* scene = PhysicsManager::GetPhysicsSceneOfGameObject(const_cast<GameObject&>(gameObject));
    // With no scene found the default handle is returned, so a caller gets a handle in either case
    // but not a promise that a scene is registered under it.
    return scene != nullptr ? scene->GetHandle() : GetPhysicsStatics().defaultHandle;
}
