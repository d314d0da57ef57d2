/*
 * Declares the native functions behind the script class in two steps: a typedef fixes each
 * signature, then a declaration of that type names the function. The definitions repeat the
 * signatures in full, so a changed parameter has to change in both places.
 * RegisterRigidbodyInternalCalls is the entry point that makes the functions reachable from
 * scripts.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.Rigidbody: mass, kinematic state, constraints, the pose,
// kinematic moves, waking and pushes. A missing or destroyed body raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Pointers are all the signatures need, so the math headers stay out of this one.
class Quaternionf;
class Vector3f;

// These are function types, not pointer types, which is why they can declare functions below.
typedef float Rigidbody_get_mass_Function(ScriptingObjectPtr self);
typedef void Rigidbody_set_mass_Function(ScriptingObjectPtr self, float value);
typedef void Rigidbody_set_isKinematic_Function(ScriptingObjectPtr self, bool value);
typedef void Rigidbody_set_constraints_Function(ScriptingObjectPtr self, int32_t value);
// The result goes through ret, which the caller provides and which must not be null.
typedef void Rigidbody_get_position_Injected_Function(ScriptingObjectPtr self, Vector3f* ret);
typedef void Rigidbody_get_rotation_Injected_Function(ScriptingObjectPtr self, Quaternionf* ret);
typedef void Rigidbody_set_rotation_Injected_Function(ScriptingObjectPtr self, const Quaternionf* value);
typedef void Rigidbody_MovePosition_Injected_Function(ScriptingObjectPtr self, const Vector3f* position);
typedef void Rigidbody_MoveRotation_Injected_Function(ScriptingObjectPtr self, const Quaternionf* rotation);
typedef void Rigidbody_WakeUp_Function(ScriptingObjectPtr self);
typedef void Rigidbody_AddForce_Injected_Function(ScriptingObjectPtr self, const Vector3f* force, int32_t mode);
typedef void Rigidbody_AddForceAtPosition_Injected_Function(ScriptingObjectPtr self, const Vector3f* force,
                                                            const Vector3f* position, int32_t mode);

// A definition whose parameters differ from its type here would become a separate overload and
// leave the declared function undefined.
Rigidbody_get_mass_Function Rigidbody_CUSTOM_get_mass;
Rigidbody_set_mass_Function Rigidbody_CUSTOM_set_mass;
Rigidbody_set_isKinematic_Function Rigidbody_CUSTOM_set_isKinematic;
Rigidbody_set_constraints_Function Rigidbody_CUSTOM_set_constraints;
Rigidbody_get_position_Injected_Function Rigidbody_CUSTOM_get_position_Injected;
Rigidbody_get_rotation_Injected_Function Rigidbody_CUSTOM_get_rotation_Injected;
Rigidbody_set_rotation_Injected_Function Rigidbody_CUSTOM_set_rotation_Injected;
Rigidbody_MovePosition_Injected_Function Rigidbody_CUSTOM_MovePosition_Injected;
Rigidbody_MoveRotation_Injected_Function Rigidbody_CUSTOM_MoveRotation_Injected;
Rigidbody_WakeUp_Function Rigidbody_CUSTOM_WakeUp;
Rigidbody_AddForce_Injected_Function Rigidbody_CUSTOM_AddForce_Injected;
Rigidbody_AddForceAtPosition_Injected_Function Rigidbody_CUSTOM_AddForceAtPosition_Injected;

void RegisterRigidbodyInternalCalls();
