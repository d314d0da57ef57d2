/*
 * Forwards 2D joint settings from scripts to the engine, which holds them: each method converts
 * its joint with ToScriptingObject and makes one internal call, so nothing is cached here between
 * a set and a get. Value structs travel as pointers to the method's own parameter, objects as
 * converted handles. The three registrations follow the class chain, each publishing just what its
 * class declares.
 */
#include "ScriptAPI/Physics2D/Joint2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Joint2D_get_connectedBody_Function> s_GetConnectedBody("ZorvaEngine.Joint2D::get_connectedBody()");
InternalCall<Joint2D_set_connectedBody_Function>
    s_SetConnectedBody("ZorvaEngine.Joint2D::set_connectedBody(ZorvaEngine.Rigidbody2D)");
// Injected entries take the value by reference, as the & in the signature shows, hence the pointer
// passed below.
InternalCall<AnchoredJoint2D_set_connectedAnchor_Injected_Function>
    s_SetConnectedAnchor("ZorvaEngine.AnchoredJoint2D::set_connectedAnchor_Injected(ZorvaEngine.Vector2&)");
InternalCall<HingeJoint2D_set_useLimits_Function>
    s_SetUseLimits("ZorvaEngine.HingeJoint2D::set_useLimits(System.Boolean)");
InternalCall<HingeJoint2D_set_limits_Injected_Function>
    s_SetLimits("ZorvaEngine.HingeJoint2D::set_limits_Injected(ZorvaEngine.JointAngleLimits2D&)");
} // namespace

Rigidbody2D* Joint2D::get_connectedBody()
{
    return Tarvik::As<Rigidbody2D>(FromScriptingObject<Tarvik::Object>(s_GetConnectedBody(ToScriptingObject(this))));
}

void Joint2D::set_connectedBody(Rigidbody2D* value)
{
    // Two converted objects cross here, the joint first and the connected body second.
    s_SetConnectedBody(ToScriptingObject(this), ToScriptingObject(value));
}

void AnchoredJoint2D::set_connectedAnchor(Vector2 value)
{
    s_SetConnectedAnchor(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&value));
}

void HingeJoint2D::set_useLimits(bool value)
{
    // Independent of set_limits: neither method calls the other, so a script sets the switch and
    // the angles separately.
    s_SetUseLimits(ToScriptingObject(this), value);
}

void HingeJoint2D::set_limits(JointAngleLimits2D value)
{
    // The leading :: picks the engine's struct; inside this namespace the plain name would mean
    // the script one, which has the same name.
    s_SetLimits(ToScriptingObject(this), reinterpret_cast<const ::JointAngleLimits2D*>(&value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Joint2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Joint2D")
{
    r.Method("get_connectedBody", &ZorvaEngine::Joint2D::get_connectedBody);
    r.Method("set_connectedBody", &ZorvaEngine::Joint2D::set_connectedBody);
}

TARVIK_REGISTER(ZorvaEngine::AnchoredJoint2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "AnchoredJoint2D")
{
    r.Method("set_connectedAnchor", &ZorvaEngine::AnchoredJoint2D::set_connectedAnchor);
}

TARVIK_REGISTER(ZorvaEngine::HingeJoint2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "HingeJoint2D")
{
    r.Method("set_useLimits", &ZorvaEngine::HingeJoint2D::set_useLimits);
    r.Method("set_limits", &ZorvaEngine::HingeJoint2D::set_limits);
}
