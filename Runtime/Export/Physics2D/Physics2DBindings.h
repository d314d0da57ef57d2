/*
 * Declares each internal call in three steps: a typedef for its function type, the function itself
 * declared through that typedef, and a Register_ZorvaEngine_ function for it. The definitions
 * spell their parameters out, since C++ lets a function typedef declare a function but not define
 * it; a changed signature must therefore be edited in both places. Structs cross the boundary by
 * pointer, with results in a trailing ret parameter, and such calls carry the _Injected suffix.
 * Scalars, and references to script objects and arrays, are passed and returned directly.
 */
#pragma once
// Native ends of the internal calls of the 2D physics script classes: the scene queries (rays, casts and 3D
// rays into records, arrays and lists), the global switches, and the rigidbody, collider and joint
// properties. A query on a scene handle the manager does not hold finds no scene and answers no hit. A
// missing or destroyed target raises System.NullReferenceException; a missing required argument
// System.ArgumentNullException naming it.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Forward declarations suffice because these three types appear here only behind pointers. Code
// that reads or fills them needs their full definitions.
struct ContactFilter;
struct JointAngleLimits2D;
struct RaycastHit2D;

// The script side's PhysicsScene2D: a handle.
struct PhysicsScene2DHandle
{
    // The number the scene queries pass on to Query2D to name the scene. It is a plain integer, so
    // copying the struct neither owns the scene nor keeps it alive.
    int32_t handle;
};

// The one query here that returns a new script array; no hits give an empty array, and null comes
// back only along with a failure.
typedef ScriptingArrayPtr Physics2D_GetRayIntersectionAll_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                                     const Vector3f* origin,
                                                                                     const Vector3f* direction,
                                                                                     float distance, int32_t layerMask);
// Writes exactly one record to ret on each call, so ret must point to writable storage for a
// RaycastHit2D.
typedef void PhysicsScene2D_Raycast_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                               const Vector2f* origin, const Vector2f* direction,
                                                               float distance, const ContactFilter* filter,
                                                               RaycastHit2D* ret);
// Returns how many hits were written from index 0; entries beyond that keep their earlier content.
// An array of length 0 answers 0 without a query.
typedef int32_t PhysicsScene2D_RaycastArray_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                       const Vector2f* origin,
                                                                       const Vector2f* direction, float distance,
                                                                       const ContactFilter* filter,
                                                                       ScriptingArrayPtr results);
// Takes the list as a plain object reference, unlike the array variant. The return value is the
// full number of hits, not limited by the list's present size.
typedef int32_t PhysicsScene2D_RaycastList_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                      const Vector2f* origin,
                                                                      const Vector2f* direction, float distance,
                                                                      const ContactFilter* filter,
                                                                      ScriptingObjectPtr results);
// Same contract as the single raycast, with the radius placed between origin and direction; mind
// the order, as radius and distance are both floats.
typedef void PhysicsScene2D_CircleCast_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                  const Vector2f* origin, float radius,
                                                                  const Vector2f* direction, float distance,
                                                                  const ContactFilter* filter, RaycastHit2D* ret);
// Follows the array contract of the raycast. Here angle and distance are both floats with the
// direction between them.
typedef int32_t PhysicsScene2D_BoxCastArray_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                       const Vector2f* origin, const Vector2f* size,
                                                                       float angle, const Vector2f* direction,
                                                                       float distance, const ContactFilter* filter,
                                                                       ScriptingArrayPtr results);
// Filters by a layer mask instead of a ContactFilter, and takes 3D vectors although the hits are
// 2D records.
typedef int32_t PhysicsScene2D_GetRayIntersectionArray_Internal_Injected_Function(const PhysicsScene2DHandle* scene,
                                                                                  const Vector3f* origin,
                                                                                  const Vector3f* direction,
                                                                                  float distance, int32_t layerMask,
                                                                                  ScriptingArrayPtr results);
// Has no target object: the answer comes from the global physics settings, and is false when there
// are none.
typedef bool Physics2D_get_queriesHitTriggers_Function();
// Both colliders are required. True makes the pair ignored, and false lifts that again.
typedef void Physics2D_IgnoreCollision_Function(ScriptingObjectPtr collider1, ScriptingObjectPtr collider2,
                                                bool ignore);
// The ret storage belongs to the caller and is left unwritten when the target is missing.
typedef void Rigidbody2D_get_position_Injected_Function(ScriptingObjectPtr self, Vector2f* ret);
typedef void Rigidbody2D_set_position_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef float Rigidbody2D_get_rotation_Function(ScriptingObjectPtr self);
// Kept apart from the position setter, since each one forwards to its own native operation.
typedef void Rigidbody2D_MovePosition_Injected_Function(ScriptingObjectPtr self, const Vector2f* position);
typedef void Rigidbody2D_MoveRotation_Angle_Function(ScriptingObjectPtr self, float angle);
typedef void Rigidbody2D_get_velocity_Injected_Function(ScriptingObjectPtr self, Vector2f* ret);
typedef void Rigidbody2D_set_velocity_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef float Rigidbody2D_get_mass_Function(ScriptingObjectPtr self);
typedef void Rigidbody2D_set_mass_Function(ScriptingObjectPtr self, float value);
typedef void Rigidbody2D_set_gravityScale_Function(ScriptingObjectPtr self, float value);
// Takes the script enumeration as an integer; values other than 0, 1 and 2 raise an argument
// exception and leave the body unchanged.
typedef void Rigidbody2D_set_bodyType_Function(ScriptingObjectPtr self, int32_t value);
// Changes only the rotation bit of the body's constraints and keeps the rest.
typedef void Rigidbody2D_set_freezeRotation_Function(ScriptingObjectPtr self, bool value);
// Returns the script object for the body, not a native pointer.
typedef ScriptingObjectPtr Collider2D_get_attachedRigidbody_Function(ScriptingObjectPtr self);
// Null points raise an exception, while an empty array is passed on as an empty path. The points
// are copied during the call, so later edits to the script array do not reach the collider.
typedef void PolygonCollider2D_SetPath_Internal_Function(ScriptingObjectPtr self, int32_t index,
                                                         ScriptingArrayPtr points);
typedef ScriptingObjectPtr Joint2D_get_connectedBody_Function(ScriptingObjectPtr self);
// The one setter here with an optional reference: a null value clears the connected body and
// raises nothing.
typedef void Joint2D_set_connectedBody_Function(ScriptingObjectPtr self, ScriptingObjectPtr value);
typedef void AnchoredJoint2D_set_connectedAnchor_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef void HingeJoint2D_set_useLimits_Function(ScriptingObjectPtr self, bool value);
// Sets the range only; turning the limits on or off is the separate useLimits call.
typedef void HingeJoint2D_set_limits_Injected_Function(ScriptingObjectPtr self, const JointAngleLimits2D* value);
typedef void Collider2D_set_isTrigger_Function(ScriptingObjectPtr self, bool value);
typedef void Collider2D_set_offset_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);
typedef void CircleCollider2D_set_radius_Function(ScriptingObjectPtr self, float value);
typedef void BoxCollider2D_set_size_Injected_Function(ScriptingObjectPtr self, const Vector2f* value);

// Each name is the typedef's name with _CUSTOM_ after the class and without _Function. If a
// definition's parameters drift from its typedef, C++ takes it for a different overload and the
// function declared here stays undefined; a differing return type alone is a compile error.
PhysicsScene2D_Raycast_Internal_Injected_Function PhysicsScene2D_CUSTOM_Raycast_Internal_Injected;
PhysicsScene2D_RaycastArray_Internal_Injected_Function PhysicsScene2D_CUSTOM_RaycastArray_Internal_Injected;
PhysicsScene2D_RaycastList_Internal_Injected_Function PhysicsScene2D_CUSTOM_RaycastList_Internal_Injected;
PhysicsScene2D_CircleCast_Internal_Injected_Function PhysicsScene2D_CUSTOM_CircleCast_Internal_Injected;
PhysicsScene2D_BoxCastArray_Internal_Injected_Function PhysicsScene2D_CUSTOM_BoxCastArray_Internal_Injected;
PhysicsScene2D_GetRayIntersectionArray_Internal_Injected_Function PhysicsScene2D_CUSTOM_GetRayIntersectionArray_Internal_Injected;
Physics2D_get_queriesHitTriggers_Function Physics2D_CUSTOM_get_queriesHitTriggers;
Physics2D_IgnoreCollision_Function Physics2D_CUSTOM_IgnoreCollision;
Physics2D_GetRayIntersectionAll_Internal_Injected_Function Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected;
Rigidbody2D_get_position_Injected_Function Rigidbody2D_CUSTOM_get_position_Injected;
Rigidbody2D_set_position_Injected_Function Rigidbody2D_CUSTOM_set_position_Injected;
Rigidbody2D_get_rotation_Function Rigidbody2D_CUSTOM_get_rotation;
Rigidbody2D_MovePosition_Injected_Function Rigidbody2D_CUSTOM_MovePosition_Injected;
Rigidbody2D_MoveRotation_Angle_Function Rigidbody2D_CUSTOM_MoveRotation_Angle;
Rigidbody2D_get_velocity_Injected_Function Rigidbody2D_CUSTOM_get_velocity_Injected;
Rigidbody2D_set_velocity_Injected_Function Rigidbody2D_CUSTOM_set_velocity_Injected;
Rigidbody2D_get_mass_Function Rigidbody2D_CUSTOM_get_mass;
Rigidbody2D_set_mass_Function Rigidbody2D_CUSTOM_set_mass;
Rigidbody2D_set_gravityScale_Function Rigidbody2D_CUSTOM_set_gravityScale;
Rigidbody2D_set_bodyType_Function Rigidbody2D_CUSTOM_set_bodyType;
Rigidbody2D_set_freezeRotation_Function Rigidbody2D_CUSTOM_set_freezeRotation;
Collider2D_get_attachedRigidbody_Function Collider2D_CUSTOM_get_attachedRigidbody;
PolygonCollider2D_SetPath_Internal_Function PolygonCollider2D_CUSTOM_SetPath_Internal;
Joint2D_get_connectedBody_Function Joint2D_CUSTOM_get_connectedBody;
Joint2D_set_connectedBody_Function Joint2D_CUSTOM_set_connectedBody;
AnchoredJoint2D_set_connectedAnchor_Injected_Function AnchoredJoint2D_CUSTOM_set_connectedAnchor_Injected;
HingeJoint2D_set_useLimits_Function HingeJoint2D_CUSTOM_set_useLimits;
HingeJoint2D_set_limits_Injected_Function HingeJoint2D_CUSTOM_set_limits_Injected;
Collider2D_set_isTrigger_Function Collider2D_CUSTOM_set_isTrigger;
Collider2D_set_offset_Injected_Function Collider2D_CUSTOM_set_offset_Injected;
CircleCollider2D_set_radius_Function CircleCollider2D_CUSTOM_set_radius;
BoxCollider2D_set_size_Injected_Function BoxCollider2D_CUSTOM_set_size_Injected;

// One registration function per internal call, taking no arguments and returning nothing. Keep
// this list in step with the registration lines at the end of the .cpp: the name after the prefix
// is the class and member given there.
void Register_ZorvaEngine_Physics2D_GetRayIntersectionAll_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_Raycast_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_RaycastArray_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_RaycastList_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_CircleCast_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_BoxCastArray_Internal_Injected();
void Register_ZorvaEngine_PhysicsScene2D_GetRayIntersectionArray_Internal_Injected();
void Register_ZorvaEngine_Physics2D_get_queriesHitTriggers();
void Register_ZorvaEngine_Physics2D_IgnoreCollision();
void Register_ZorvaEngine_Rigidbody2D_get_position_Injected();
void Register_ZorvaEngine_Rigidbody2D_set_position_Injected();
void Register_ZorvaEngine_Rigidbody2D_get_rotation();
void Register_ZorvaEngine_Rigidbody2D_MovePosition_Injected();
void Register_ZorvaEngine_Rigidbody2D_MoveRotation_Angle();
void Register_ZorvaEngine_Rigidbody2D_get_velocity_Injected();
void Register_ZorvaEngine_Rigidbody2D_set_velocity_Injected();
void Register_ZorvaEngine_Rigidbody2D_get_mass();
void Register_ZorvaEngine_Rigidbody2D_set_mass();
void Register_ZorvaEngine_Rigidbody2D_set_gravityScale();
void Register_ZorvaEngine_Rigidbody2D_set_bodyType();
void Register_ZorvaEngine_Rigidbody2D_set_freezeRotation();
void Register_ZorvaEngine_Collider2D_get_attachedRigidbody();
void Register_ZorvaEngine_PolygonCollider2D_SetPath_Internal();
void Register_ZorvaEngine_Joint2D_get_connectedBody();
void Register_ZorvaEngine_Joint2D_set_connectedBody();
void Register_ZorvaEngine_AnchoredJoint2D_set_connectedAnchor_Injected();
void Register_ZorvaEngine_HingeJoint2D_set_useLimits();
void Register_ZorvaEngine_HingeJoint2D_set_limits_Injected();
void Register_ZorvaEngine_Collider2D_set_isTrigger();
void Register_ZorvaEngine_Collider2D_set_offset_Injected();
void Register_ZorvaEngine_CircleCollider2D_set_radius();
void Register_ZorvaEngine_BoxCollider2D_set_size_Injected();
