/*
 * Forwards the script-side joint calls to the engine and registers the joint classes and
 * JointLimits. Each method turns this into an engine object and calls through one of the handles
 * at the top; vectors and limits go by address, reinterpreted as the engine's own structs. No
 * joint state is kept on this side, so a getter asks the engine each time.
 */
#include "ScriptAPI/Physics/Joint.h"

#include "Modules/Physics/JointValues.h"
#include "Runtime/Export/Physics/JointBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstddef>

// set_limits casts the address of one struct to the other, so both must match field for field.
// Five 4-byte floats put m_ContactDistance at byte 16 of 20, and a field added on one side fails
// here. The order of the four fields before it has to be kept in step by hand.
static_assert(sizeof(ZorvaEngine::JointLimits) == sizeof(::JointLimits) &&
                  offsetof(ZorvaEngine::JointLimits, m_ContactDistance) == offsetof(::JointLimits, contactDistance),
              "the script limits travel to the engine as they are");

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The compiler cannot compare the signature text with the function type beside it, so a change to
// one has to be made in the other as well.
InternalCall<Joint_get_connectedBody_Function> s_JointGetConnectedBody("ZorvaEngine.Joint::get_connectedBody()");
InternalCall<Joint_set_connectedBody_Function>
    s_JointSetConnectedBody("ZorvaEngine.Joint::set_connectedBody(ZorvaEngine.Rigidbody)");
InternalCall<Joint_set_axis_Injected_Function>
    s_JointSetAxis("ZorvaEngine.Joint::set_axis_Injected(ZorvaEngine.Vector3&)");
InternalCall<Joint_get_connectedAnchor_Injected_Function>
    s_JointGetConnectedAnchor("ZorvaEngine.Joint::get_connectedAnchor_Injected(ZorvaEngine.Vector3&)");
InternalCall<Joint_set_connectedAnchor_Injected_Function>
    s_JointSetConnectedAnchor("ZorvaEngine.Joint::set_connectedAnchor_Injected(ZorvaEngine.Vector3&)");
InternalCall<Joint_set_enableCollision_Function>
    s_JointSetEnableCollision("ZorvaEngine.Joint::set_enableCollision(System.Boolean)");
InternalCall<HingeJoint_set_limits_Injected_Function>
    s_HingeSetLimits("ZorvaEngine.HingeJoint::set_limits_Injected(ZorvaEngine.JointLimits&)");
InternalCall<HingeJoint_set_useLimits_Function>
    s_HingeSetUseLimits("ZorvaEngine.HingeJoint::set_useLimits(System.Boolean)");
} // namespace

Rigidbody* Joint::get_connectedBody()
{
    // The engine's result is first taken as a plain object and then narrowed to Rigidbody.
    return Tarvik::As<Rigidbody>(FromScriptingObject<Tarvik::Object>(s_JointGetConnectedBody(ToScriptingObject(this))));
}

void Joint::set_connectedBody(Rigidbody* value)
{
    s_JointSetConnectedBody(ToScriptingObject(this), ToScriptingObject(value));
}

void Joint::set_axis(Vector3 value)
{
    // The engine gets the address of this method's own copy, which exists only until the method
    // returns.
    s_JointSetAxis(ToScriptingObject(this), reinterpret_cast<const Vector3f*>(&value));
}

Vector3 Joint::get_connectedAnchor()
{
    // The engine writes its answer into this local, which starts out cleared.
    Vector3 anchor{};
    s_JointGetConnectedAnchor(ToScriptingObject(this), reinterpret_cast<Vector3f*>(&anchor));
    return anchor;
}

void Joint::set_connectedAnchor(Vector3 value)
{
    s_JointSetConnectedAnchor(ToScriptingObject(this), reinterpret_cast<const Vector3f*>(&value));
}

void Joint::set_enableCollision(bool value)
{
    s_JointSetEnableCollision(ToScriptingObject(this), value);
}

void HingeJoint::set_limits(JointLimits value)
{
    // All five fields cross together. After set_min(-30) and set_max(60) the engine receives those
    // two and the other three as they stand in the struct. The leading :: picks the engine's type,
    // since the plain name means the script struct here.
    s_HingeSetLimits(ToScriptingObject(this), reinterpret_cast<const ::JointLimits*>(&value));
}

void HingeJoint::set_useLimits(bool value)
{
    // The flag travels apart from the limits: set_limits does not send it.
    s_HingeSetUseLimits(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::JointLimits, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "JointLimits")
{
    using ZorvaEngine::JointLimits;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Min", &JointLimits::m_Min).Flags(kPrivate);
    r.Field("m_Max", &JointLimits::m_Max).Flags(kPrivate);
    r.Field("m_Bounciness", &JointLimits::m_Bounciness).Flags(kPrivate);
    r.Field("m_BounceMinVelocity", &JointLimits::m_BounceMinVelocity).Flags(kPrivate);
    r.Field("m_ContactDistance", &JointLimits::m_ContactDistance).Flags(kPrivate);
    r.Method("set_min", &JointLimits::set_min);
    r.Method("set_max", &JointLimits::set_max);
}

TARVIK_REGISTER(ZorvaEngine::Joint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "Joint")
{
    using ZorvaEngine::Joint;
    r.Method("get_connectedBody", &Joint::get_connectedBody);
    r.Method("set_connectedBody", &Joint::set_connectedBody);
    r.Method("set_axis", &Joint::set_axis);
    r.Method("get_connectedAnchor", &Joint::get_connectedAnchor);
    r.Method("set_connectedAnchor", &Joint::set_connectedAnchor);
    r.Method("set_enableCollision", &Joint::set_enableCollision);
}

TARVIK_REGISTER(ZorvaEngine::HingeJoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "HingeJoint")
{
    r.Method("set_limits", &ZorvaEngine::HingeJoint::set_limits);
    r.Method("set_useLimits", &ZorvaEngine::HingeJoint::set_useLimits);
}

// This joint and the three below add no members of their own, so their entries are empty; the
// calls they share are listed once, under Joint.
TARVIK_REGISTER(ZorvaEngine::FixedJoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "FixedJoint") {}

TARVIK_REGISTER(ZorvaEngine::SpringJoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "SpringJoint") {}

TARVIK_REGISTER(ZorvaEngine::CharacterJoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "CharacterJoint") {}

TARVIK_REGISTER(ZorvaEngine::ConfigurableJoint, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "ConfigurableJoint") {}
