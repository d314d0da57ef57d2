/*
 * Script calls on a rigid body arrive here as plain functions that take the managed object and
 * forward to one method of Rigidbody. Each wrapper hands its work as a lambda to WithBody, which
 * goes through the checked call helper to turn the managed object into a native body. Vectors and
 * quaternions travel by pointer, results included, while scalars travel by value. The macro block
 * and RegisterRigidbodyInternalCalls at the end bind the wrappers to their script names, and the
 * two lists must name the same calls.
 */
#include "Modules/Physics/RigidbodyBindings.h"

#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Result defaults to void, so setters call it plainly and getters name their type. The lambdas
// capture arguments by reference and so must run before the wrapper returns.
template <class Result = void, class Body> Result WithBody(ScriptingObjectPtr self, Body&& body)
{
    // The exception slot is left unnamed because the forwarded methods raise no script exception
    // through it.
    return RunCheckedInternalCall<Rigidbody, Result>(self, [&](Rigidbody& rigidbody, ScriptingExceptionPtr&)
                                                     { return body(rigidbody); });
}
} // namespace

float Rigidbody_CUSTOM_get_mass(ScriptingObjectPtr self)
{
    return WithBody<float>(self, [](Rigidbody& body) { return body.GetMass(); });
}

void Rigidbody_CUSTOM_set_mass(ScriptingObjectPtr self, float value)
{
    WithBody(self, [&](Rigidbody& body) { body.SetMass(value); });
}

void Rigidbody_CUSTOM_set_isKinematic(ScriptingObjectPtr self, bool value)
{
    WithBody(self, [&](Rigidbody& body) { body.SetIsKinematic(value); });
}

// The value is a mask of the Constraint bits: freezing position Y and all rotation is 4 + 112 =
// 116, where 112 is 16 + 32 + 64.
void Rigidbody_CUSTOM_set_constraints(ScriptingObjectPtr self, int32_t value)
{
    WithBody(self, [&](Rigidbody& body) { body.SetConstraints(value); });
}

void Rigidbody_CUSTOM_get_position_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = WithBody<Vector3f>(self, [](Rigidbody& body) { return body.GetPosition(); });
}

void Rigidbody_CUSTOM_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* ret)
{
    *ret = WithBody<Quaternionf>(self, [](Rigidbody& body) { return body.GetRotation(); });
}

void Rigidbody_CUSTOM_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    // Wakes the body and does not mark the change as transform driven, since it comes from a
    // script.
    WithBody(self, [&](Rigidbody& body) { body.SetRotation(*value, true, false); });
}

void Rigidbody_CUSTOM_MovePosition_Injected(ScriptingObjectPtr self, const Vector3f* position)
{
    WithBody(self, [&](Rigidbody& body) { body.MovePosition(*position); });
}

void Rigidbody_CUSTOM_MoveRotation_Injected(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    WithBody(self, [&](Rigidbody& body) { body.MoveRotation(*rotation); });
}

void Rigidbody_CUSTOM_WakeUp(ScriptingObjectPtr self)
{
    WithBody(self, [](Rigidbody& body) { body.WakeUp(); });
}

void Rigidbody_CUSTOM_AddForce_Injected(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    // The mode passes on as a plain integer with the ForceMode values 0, 1, 2 and 5, which are not
    // contiguous.
    WithBody(self, [&](Rigidbody& body) { body.AddForce(*force, mode); });
}

void Rigidbody_CUSTOM_AddForceAtPosition_Injected(ScriptingObjectPtr self, const Vector3f* force,
                                                  const Vector3f* position, int32_t mode)
{
    // Force and position have the same type, so a swapped order would still compile.
    WithBody(self, [&](Rigidbody& body) { body.AddForceAtPosition(*force, *position, mode); });
}

namespace
{
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, get_mass)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, set_mass)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, set_isKinematic)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, set_constraints)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, get_position_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, get_rotation_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, set_rotation_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, MovePosition_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, MoveRotation_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, WakeUp)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, AddForce_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Rigidbody, AddForceAtPosition_Injected)
} // namespace

// A call defined above but not listed here would never be bound to its script method.
void RegisterRigidbodyInternalCalls()
{
    Register_ZorvaEngine_Rigidbody_get_mass();
    Register_ZorvaEngine_Rigidbody_set_mass();
    Register_ZorvaEngine_Rigidbody_set_isKinematic();
    Register_ZorvaEngine_Rigidbody_set_constraints();
    Register_ZorvaEngine_Rigidbody_get_position_Injected();
    Register_ZorvaEngine_Rigidbody_get_rotation_Injected();
    Register_ZorvaEngine_Rigidbody_set_rotation_Injected();
    Register_ZorvaEngine_Rigidbody_MovePosition_Injected();
    Register_ZorvaEngine_Rigidbody_MoveRotation_Injected();
    Register_ZorvaEngine_Rigidbody_WakeUp();
    Register_ZorvaEngine_Rigidbody_AddForce_Injected();
    Register_ZorvaEngine_Rigidbody_AddForceAtPosition_Injected();
}
