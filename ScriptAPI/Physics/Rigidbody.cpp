/*
 * Forwards each script-side rigid body operation to the engine through an internal call found by
 * its signature text. Every method converts this to a scripting object first. Plain numbers then
 * go by value, while vectors and quaternions go by pointer: inputs through In, outputs into a
 * local that is returned. No value is kept on the script side, so a getter asks the engine each
 * time. The registrations at the end make the class and its two enums known to the script runtime.
 */
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Modules/Physics/RigidbodyBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Each handle pairs a C++ function type with a signature text. The two must describe the same
// parameters, because the compiler cannot check the text against the type.
InternalCall<Rigidbody_get_mass_Function> s_GetMass("ZorvaEngine.Rigidbody::get_mass()");
InternalCall<Rigidbody_set_mass_Function> s_SetMass("ZorvaEngine.Rigidbody::set_mass(System.Single)");
InternalCall<Rigidbody_set_isKinematic_Function>
    s_SetIsKinematic("ZorvaEngine.Rigidbody::set_isKinematic(System.Boolean)");
InternalCall<Rigidbody_set_constraints_Function>
    s_SetConstraints("ZorvaEngine.Rigidbody::set_constraints(ZorvaEngine.RigidbodyConstraints)");
InternalCall<Rigidbody_get_position_Injected_Function>
    s_GetPosition("ZorvaEngine.Rigidbody::get_position_Injected(ZorvaEngine.Vector3&)");
InternalCall<Rigidbody_get_rotation_Injected_Function>
    s_GetRotation("ZorvaEngine.Rigidbody::get_rotation_Injected(ZorvaEngine.Quaternion&)");
InternalCall<Rigidbody_set_rotation_Injected_Function>
    s_SetRotation("ZorvaEngine.Rigidbody::set_rotation_Injected(ZorvaEngine.Quaternion&)");
InternalCall<Rigidbody_MovePosition_Injected_Function>
    s_MovePosition("ZorvaEngine.Rigidbody::MovePosition_Injected(ZorvaEngine.Vector3&)");
InternalCall<Rigidbody_MoveRotation_Injected_Function>
    s_MoveRotation("ZorvaEngine.Rigidbody::MoveRotation_Injected(ZorvaEngine.Quaternion&)");
InternalCall<Rigidbody_WakeUp_Function> s_WakeUp("ZorvaEngine.Rigidbody::WakeUp()");
InternalCall<Rigidbody_AddForce_Injected_Function>
    s_AddForce("ZorvaEngine.Rigidbody::AddForce_Injected(ZorvaEngine.Vector3&,ZorvaEngine.ForceMode)");
InternalCall<Rigidbody_AddForceAtPosition_Injected_Function> s_AddForceAtPosition(
    "ZorvaEngine.Rigidbody::AddForceAtPosition_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&,"
    "ZorvaEngine.ForceMode)");

// Reinterprets the vector in place without copying, so both types must share one layout. The
// pointer is good only as long as the argument lives; the callers here pass their own parameters,
// which outlast the call.
const Vector3f* In(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}

// The same for quaternions, where the order of the components in memory must agree as well.
const Quaternionf* In(const Quaternion& q)
{
    return reinterpret_cast<const Quaternionf*>(&q);
}
} // namespace

float Rigidbody::get_mass()
{
    return s_GetMass(ToScriptingObject(this));
}

void Rigidbody::set_mass(float value)
{
    s_SetMass(ToScriptingObject(this), value);
}

void Rigidbody::set_isKinematic(bool value)
{
    s_SetIsKinematic(ToScriptingObject(this), value);
}

void Rigidbody::set_constraints(RigidbodyConstraints value)
{
    // A scoped enum does not convert to an integer by itself, so the bits are cast to the int32_t
    // the call takes.
    s_SetConstraints(ToScriptingObject(this), int32_t(value));
}

Vector3 Rigidbody::get_position()
{
    // An out parameter: the engine fills this local through the pointer, and the caller gets a
    // copy. Changing that copy does not move the body.
    Vector3 position{};
    s_GetPosition(ToScriptingObject(this), reinterpret_cast<Vector3f*>(&position));
    return position;
}

Quaternion Rigidbody::get_rotation()
{
    Quaternion rotation{};
    s_GetRotation(ToScriptingObject(this), reinterpret_cast<Quaternionf*>(&rotation));
    return rotation;
}

void Rigidbody::set_rotation(Quaternion value)
{
    s_SetRotation(ToScriptingObject(this), In(value));
}

void Rigidbody::MovePosition(Vector3 position)
{
    s_MovePosition(ToScriptingObject(this), In(position));
}

void Rigidbody::MoveRotation(Quaternion rotation)
{
    s_MoveRotation(ToScriptingObject(this), In(rotation));
}

void Rigidbody::WakeUp()
{
    s_WakeUp(ToScriptingObject(this));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    // The mode crosses as its number, so the values of ForceMode in the header are part of the
    // agreement with the engine.
    s_AddForce(ToScriptingObject(this), In(force), int32_t(mode));
}

// Force comes before position, and both are Vector3, so swapped arguments would compile without a
// warning.
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
{
    s_AddForceAtPosition(ToScriptingObject(this), In(force), In(position), int32_t(mode));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::ForceMode, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "ForceMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::RigidbodyConstraints, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine",
                     "RigidbodyConstraints");

// Ties each script method name to its C++ member. A new method needs a line here as well as its
// internal call handle above.
TARVIK_REGISTER(ZorvaEngine::Rigidbody, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "Rigidbody")
{
    using ZorvaEngine::Rigidbody;
    r.Method("get_mass", &Rigidbody::get_mass);
    r.Method("set_mass", &Rigidbody::set_mass);
    r.Method("set_isKinematic", &Rigidbody::set_isKinematic);
    r.Method("set_constraints", &Rigidbody::set_constraints);
    r.Method("get_position", &Rigidbody::get_position);
    r.Method("get_rotation", &Rigidbody::get_rotation);
    r.Method("set_rotation", &Rigidbody::set_rotation);
    r.Method("MovePosition", &Rigidbody::MovePosition);
    r.Method("MoveRotation", &Rigidbody::MoveRotation);
    r.Method("WakeUp", &Rigidbody::WakeUp);
    // A member pointer carries no default arguments, so this registers the form with an explicit
    // mode; the default in the header serves C++ callers only.
    r.Method("AddForce", &Rigidbody::AddForce);
    r.Method("AddForceAtPosition", &Rigidbody::AddForceAtPosition);
}
