/*
 * Forwards each property and method of the script wrapper to an engine function and keeps no state
 * of its own. A call converts the wrapper with ToScriptingObject, passes its arguments on and
 * returns what the engine gives back. Single numbers travel by value, while vectors travel by
 * pointer through the functions whose names end in _Injected. Each InternalCall pairs a C++
 * function type with a textual signature, and the two must be changed together.
 */
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The getter has the same shape as the setter below: the vector is a reference parameter that the
// engine fills, not a return value.
InternalCall<Rigidbody2D_get_position_Injected_Function>
    s_GetPosition("ZorvaEngine.Rigidbody2D::get_position_Injected(ZorvaEngine.Vector2&)");
InternalCall<Rigidbody2D_set_position_Injected_Function>
    s_SetPosition("ZorvaEngine.Rigidbody2D::set_position_Injected(ZorvaEngine.Vector2&)");
InternalCall<Rigidbody2D_get_rotation_Function> s_GetRotation("ZorvaEngine.Rigidbody2D::get_rotation()");
InternalCall<Rigidbody2D_MovePosition_Injected_Function>
    s_MovePosition("ZorvaEngine.Rigidbody2D::MovePosition_Injected(ZorvaEngine.Vector2&)");
InternalCall<Rigidbody2D_MoveRotation_Angle_Function>
    s_MoveRotation("ZorvaEngine.Rigidbody2D::MoveRotation_Angle(System.Single)");
InternalCall<Rigidbody2D_get_velocity_Injected_Function>
    s_GetVelocity("ZorvaEngine.Rigidbody2D::get_velocity_Injected(ZorvaEngine.Vector2&)");
InternalCall<Rigidbody2D_set_velocity_Injected_Function>
    s_SetVelocity("ZorvaEngine.Rigidbody2D::set_velocity_Injected(ZorvaEngine.Vector2&)");
InternalCall<Rigidbody2D_get_mass_Function> s_GetMass("ZorvaEngine.Rigidbody2D::get_mass()");
InternalCall<Rigidbody2D_set_mass_Function> s_SetMass("ZorvaEngine.Rigidbody2D::set_mass(System.Single)");
InternalCall<Rigidbody2D_set_gravityScale_Function>
    s_SetGravityScale("ZorvaEngine.Rigidbody2D::set_gravityScale(System.Single)");
InternalCall<Rigidbody2D_set_bodyType_Function>
    s_SetBodyType("ZorvaEngine.Rigidbody2D::set_bodyType(ZorvaEngine.RigidbodyType2D)");
InternalCall<Rigidbody2D_set_freezeRotation_Function>
    s_SetFreezeRotation("ZorvaEngine.Rigidbody2D::set_freezeRotation(System.Boolean)");

// Reinterprets the script vector in place, so Vector2 and Vector2f must keep the same layout. What
// the engine writes lands directly in v.
Vector2f* Out(Vector2& v)
{
    return reinterpret_cast<Vector2f*>(&v);
}
// Same layout rule as Out, for input. The pointer refers to the calling method's own parameter, so
// it is valid only until that method returns.
const Vector2f* BodyIn(const Vector2& v)
{
    return reinterpret_cast<const Vector2f*>(&v);
}
} // namespace

Vector2 Rigidbody2D::get_position()
{
    // Zeroed first, so the result is defined even if the call writes nothing.
    Vector2 position{};
    s_GetPosition(ToScriptingObject(this), Out(position));
    return position;
}

void Rigidbody2D::set_position(Vector2 value)
{
    s_SetPosition(ToScriptingObject(this), BodyIn(value));
}

float Rigidbody2D::get_rotation()
{
    return s_GetRotation(ToScriptingObject(this));
}

void Rigidbody2D::MovePosition(Vector2 position)
{
    s_MovePosition(ToScriptingObject(this), BodyIn(position));
}

void Rigidbody2D::MoveRotation(float angle)
{
    s_MoveRotation(ToScriptingObject(this), angle);
}

Vector2 Rigidbody2D::get_velocity()
{
    Vector2 velocity{};
    s_GetVelocity(ToScriptingObject(this), Out(velocity));
    return velocity;
}

void Rigidbody2D::set_velocity(Vector2 value)
{
    s_SetVelocity(ToScriptingObject(this), BodyIn(value));
}

float Rigidbody2D::get_mass()
{
    return s_GetMass(ToScriptingObject(this));
}

void Rigidbody2D::set_mass(float value)
{
    s_SetMass(ToScriptingObject(this), value);
}

void Rigidbody2D::set_gravityScale(float value)
{
    s_SetGravityScale(ToScriptingObject(this), value);
}

void Rigidbody2D::set_bodyType(RigidbodyType2D value)
{
    // The engine function takes the enum as a plain integer, so the enumerator values are part of
    // the contract: Dynamic is passed as 0, Kinematic as 1, Static as 2.
    s_SetBodyType(ToScriptingObject(this), int32_t(value));
}

// The earlier type is not remembered. Passing true and then false on a Static body sends 1 and
// then 0, leaving it Dynamic.
void Rigidbody2D::set_isKinematic(bool value)
{
    set_bodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::set_freezeRotation(bool value)
{
    s_SetFreezeRotation(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

// Property accessors are registered as ordinary methods under their get_ and set_ names, so a new
// accessor needs a line here as well as its definition.
TARVIK_REGISTER(ZorvaEngine::Rigidbody2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Rigidbody2D")
{
    using ZorvaEngine::Rigidbody2D;
    r.Method("get_position", &Rigidbody2D::get_position);
    r.Method("set_position", &Rigidbody2D::set_position);
    r.Method("get_rotation", &Rigidbody2D::get_rotation);
    r.Method("MovePosition", &Rigidbody2D::MovePosition);
    r.Method("MoveRotation", &Rigidbody2D::MoveRotation);
    r.Method("get_velocity", &Rigidbody2D::get_velocity);
    r.Method("set_velocity", &Rigidbody2D::set_velocity);
    r.Method("get_mass", &Rigidbody2D::get_mass);
    r.Method("set_mass", &Rigidbody2D::set_mass);
    r.Method("set_gravityScale", &Rigidbody2D::set_gravityScale);
    r.Method("set_bodyType", &Rigidbody2D::set_bodyType);
    r.Method("set_isKinematic", &Rigidbody2D::set_isKinematic);
    r.Method("set_freezeRotation", &Rigidbody2D::set_freezeRotation);
}

// The enum is a script type of its own, named in the signature of set_bodyType, so it has its own
// registration.
TARVIK_REGISTER_ENUM(ZorvaEngine::RigidbodyType2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine",
                     "RigidbodyType2D");
