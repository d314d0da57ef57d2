/*
 * Fixes the signatures and memory layouts that scripts and native code share for 3D physics. Each
 * call appears three times: as a function typedef, as a function declared with that typedef, and
 * as a registration function. Vectors, rays, scene handles and records cross by address, so the
 * structs below must match the script side byte for byte. Vector2 and Vector3 are included in full
 * because the record holds them by value; Ray is only pointed to, so a forward declaration is
 * enough.
 */
#pragma once
// Native ends of the internal calls of the 3D physics script classes: the scene queries (ray test, closest
// raycast, raycast into an array, all hits, sphere cast), the default scene, a hit's texture coordinate, and
// the collider and global calls. Queries never raise for their scene: a handle that names no scene answers no
// hit. A missing or destroyed target raises System.NullReferenceException and changes nothing.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct Ray;

// The script side's PhysicsScene: a handle.
struct PhysicsSceneScriptHandle
{
    // A number that PhysicsManager resolves on each query, not a pointer, so a handle that no
    // longer matches a scene can still be passed in.
    int32_t handle;
};

// The script record ZorvaEngine.RaycastHit: the collider by instance ID, 0 for a shape without one.
struct RaycastHitScriptRecord
{
    Vector3f point;
    Vector3f normal;
    // The face that was hit. In the tests a hit on a box collider reports 0xFFFFFFFF here.
    uint32_t faceID;
    // Distance travelled along the ray. For a sphere cast it is how far the centre moved: a sphere
    // of radius 0.25 sent from the origin at a unit box centred at x = 6 gives 6 - 0.5 - 0.25 =
    // 5.25.
    float distance;
    Vector2f uv;
    // Holding an ID means the record keeps no reference to the collider, so the object must be
    // looked up by it and may be gone by then.
    int32_t collider;
};
// The sum is 12 + 12 + 4 + 4 + 8 + 4 = 44 with no padding. Arrays of hits are written with this
// stride, so a new or reordered field must be matched in the script struct.
static_assert(sizeof(RaycastHitScriptRecord) == 44, "the script record's layout");

// The parameters shared by the queries: layerMask has one bit per layer, and triggers is the
// number of a QueryTriggerInteraction value.
typedef bool PhysicsScene_Internal_RaycastTest_Injected_Function(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                                 float maxDistance, int32_t layerMask,
                                                                 int32_t triggers);
// The record is meaningful only when the result is true.
typedef bool PhysicsScene_Internal_Raycast_Injected_Function(const PhysicsSceneScriptHandle* scene, const Ray* ray,
                                                             float maxDistance, RaycastHitScriptRecord* hit,
                                                             int32_t layerMask, int32_t triggers);
// Returns how many elements were filled, at most the length of results. Elements past that count
// still hold what they held before, so callers must stop at the count.
typedef int32_t PhysicsScene_Internal_RaycastNonAlloc_Injected_Function(const PhysicsSceneScriptHandle* scene,
                                                                        const Ray* ray, ScriptingArrayPtr results,
                                                                        float maxDistance, int32_t layerMask,
                                                                        int32_t triggers);
typedef bool PhysicsScene_Query_SphereCast_Injected_Function(const PhysicsSceneScriptHandle* scene,
                                                             const Vector3f* origin, float radius,
                                                             const Vector3f* direction, float maxDistance,
                                                             RaycastHitScriptRecord* hit, int32_t layerMask,
                                                             int32_t triggers);
// The length of the returned array is the number of hits. It allocates on each call, unlike the
// form above, which fills the caller's array.
typedef ScriptingArrayPtr Physics_Internal_RaycastAll_Injected_Function(const PhysicsSceneScriptHandle* scene,
                                                                        const Ray* ray, float maxDistance,
                                                                        int32_t layerMask, int32_t triggers);
typedef void Physics_get_defaultPhysicsScene_Injected_Function(PhysicsSceneScriptHandle* ret);
// The collider may be null. The point, face and barycentric coordinates come from an earlier hit.
typedef void RaycastHit_CalculateRaycastTexCoord_Injected_Function(ScriptingObjectPtr collider,
                                                                   const Vector2f* barycentric,
                                                                   const Vector3f* point, uint32_t faceIndex,
                                                                   int32_t textureChannel, Vector2f* ret);
typedef ScriptingObjectPtr Collider_get_attachedRigidbody_Function(ScriptingObjectPtr self);
// The outcome comes back through two pointers because the function returns nothing; read ret only
// when hasHit is true.
typedef void Collider_Raycast_Injected_Function(ScriptingObjectPtr self, const Ray* ray, float maxDistance,
                                                bool* hasHit, RaycastHitScriptRecord* ret);
typedef void BoxCollider_set_center_Injected_Function(ScriptingObjectPtr self, const Vector3f* value);
typedef void BoxCollider_set_size_Injected_Function(ScriptingObjectPtr self, const Vector3f* value);
typedef void SphereCollider_set_radius_Function(ScriptingObjectPtr self, float value);
typedef void Physics_get_gravity_Injected_Function(Vector3f* ret);
typedef void Physics_IgnoreCollision_Function(ScriptingObjectPtr collider1, ScriptingObjectPtr collider2,
                                              bool ignore);

// Declaring through the typedefs keeps each signature in one place. If a definition's parameters
// drift from its typedef, the compiler takes it for an overload, and the mistake shows up only
// when a use of the declared function fails to link.
PhysicsScene_Internal_RaycastTest_Injected_Function PhysicsScene_CUSTOM_Internal_RaycastTest_Injected;
PhysicsScene_Internal_Raycast_Injected_Function PhysicsScene_CUSTOM_Internal_Raycast_Injected;
PhysicsScene_Internal_RaycastNonAlloc_Injected_Function PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected;
PhysicsScene_Query_SphereCast_Injected_Function PhysicsScene_CUSTOM_Query_SphereCast_Injected;
Physics_Internal_RaycastAll_Injected_Function Physics_CUSTOM_Internal_RaycastAll_Injected;
Physics_get_defaultPhysicsScene_Injected_Function Physics_CUSTOM_get_defaultPhysicsScene_Injected;
RaycastHit_CalculateRaycastTexCoord_Injected_Function RaycastHit_CUSTOM_CalculateRaycastTexCoord_Injected;
Collider_get_attachedRigidbody_Function Collider_CUSTOM_get_attachedRigidbody;
Collider_Raycast_Injected_Function Collider_CUSTOM_Raycast_Injected;
BoxCollider_set_center_Injected_Function BoxCollider_CUSTOM_set_center_Injected;
BoxCollider_set_size_Injected_Function BoxCollider_CUSTOM_set_size_Injected;
SphereCollider_set_radius_Function SphereCollider_CUSTOM_set_radius;
Physics_get_gravity_Injected_Function Physics_CUSTOM_get_gravity_Injected;
Physics_IgnoreCollision_Function Physics_CUSTOM_IgnoreCollision;

// Defined by the registration macro in PhysicsBindings.cpp. A new call needs a line here as well
// as its typedef, its declaration and its macro line.
void Register_ZorvaEngine_PhysicsScene_Internal_RaycastTest_Injected();
void Register_ZorvaEngine_PhysicsScene_Internal_Raycast_Injected();
void Register_ZorvaEngine_PhysicsScene_Internal_RaycastNonAlloc_Injected();
void Register_ZorvaEngine_PhysicsScene_Query_SphereCast_Injected();
void Register_ZorvaEngine_Physics_Internal_RaycastAll_Injected();
void Register_ZorvaEngine_Physics_get_defaultPhysicsScene_Injected();
void Register_ZorvaEngine_RaycastHit_CalculateRaycastTexCoord_Injected();
void Register_ZorvaEngine_Collider_get_attachedRigidbody();
void Register_ZorvaEngine_Collider_Raycast_Injected();
void Register_ZorvaEngine_BoxCollider_set_center_Injected();
void Register_ZorvaEngine_BoxCollider_set_size_Injected();
void Register_ZorvaEngine_SphereCollider_set_radius();
void Register_ZorvaEngine_Physics_get_gravity_Injected();
void Register_ZorvaEngine_Physics_IgnoreCollision();
