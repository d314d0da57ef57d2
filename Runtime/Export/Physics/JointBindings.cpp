/*
 * Carries joint properties between scripts and the native Joint and HingeJoint. Each entry point
 * passes its script object to RunCheckedInternalCall, which supplies the native joint to a lambda
 * that makes a single getter or setter call. Values of struct type travel by address, while bodies
 * travel as script objects and are converted to and from native pointers here.
 */
#include "Runtime/Export/Physics/JointBindings.h"

#include "Modules/Physics/HingeJoint.h"
#include "Modules/Physics/Joint.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Vector3.h"

// The cast turns what the joint stores into a plain Rigidbody pointer, and ScriptingWrapperFor
// maps that pointer to the script object to return.
ScriptingObjectPtr Joint_CUSTOM_get_connectedBody(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Joint, ScriptingObjectPtr>(
        self, [&](Joint& joint, ScriptingExceptionPtr&)
        { return ScriptingWrapperFor(static_cast<Rigidbody*>(joint.GetConnectedBody())); });
}

void Joint_CUSTOM_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr value_)
{
    RunCheckedInternalCall<Joint>(self,
                                  [&](Joint& joint, ScriptingExceptionPtr&)
                                  {
                                      // The argument is a second script object that
                                      // RunCheckedInternalCall does not look at, so its native
                                      // peer is fetched by hand.
                                      ScriptingReferenceSlot value(value_);
                                      // A null or gone body connects to the world.
                                      Object* peer = static_cast<Object*>(value.GetCachedPtr());
                                      // The type is tested before the downcast, because the cached
                                      // pointer is only known to be an Object. A live object that
                                      // is not a Rigidbody is treated like null and does not
                                      // raise.
                                      joint.SetConnectedBody(PPtr<Rigidbody>(peer != nullptr && peer->Is<Rigidbody>()
                                                                                 ? static_cast<Rigidbody*>(peer)
                                                                                 : nullptr));
                                  });
}

void Joint_CUSTOM_set_axis_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    RunCheckedInternalCall<Joint>(self, [&](Joint& joint, ScriptingExceptionPtr&) { joint.SetAxis(*value); });
}

void Joint_CUSTOM_get_connectedAnchor_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = RunCheckedInternalCall<Joint, Vector3f>(self, [&](Joint& joint, ScriptingExceptionPtr&)
                                                   { return joint.GetConnectedAnchor(); });
}

void Joint_CUSTOM_set_connectedAnchor_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    RunCheckedInternalCall<Joint>(self,
                                  [&](Joint& joint, ScriptingExceptionPtr&) { joint.SetConnectedAnchor(*value); });
}

void Joint_CUSTOM_set_enableCollision(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<Joint>(self, [&](Joint& joint, ScriptingExceptionPtr&) { joint.SetEnableCollision(value); });
}

// The target type is HingeJoint and not Joint, since SetLimits is called on the hinge itself. The
// limits and the switch that turns them on are separate calls, and this one leaves the switch
// alone.
void HingeJoint_CUSTOM_set_limits_Injected(ScriptingObjectPtr self, const JointLimits* value)
{
    RunCheckedInternalCall<HingeJoint>(self,
                                       [&](HingeJoint& hinge, ScriptingExceptionPtr&) { hinge.SetLimits(*value); });
}

void HingeJoint_CUSTOM_set_useLimits(ScriptingObjectPtr self, bool value)
{
    RunCheckedInternalCall<HingeJoint>(self,
                                       [&](HingeJoint& hinge, ScriptingExceptionPtr&) { hinge.SetUseLimits(value); });
}

namespace
{
// Each line defines a function named Register_ZorvaEngine_, then the class, then the member. They
// stay local to this file because the function below is their one caller.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, get_connectedBody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, set_connectedBody)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, set_axis_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, get_connectedAnchor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, set_connectedAnchor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Joint, set_enableCollision)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(HingeJoint, set_limits_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(HingeJoint, set_useLimits)
} // namespace

void RegisterJointInternalCalls()
{
    Register_ZorvaEngine_Joint_get_connectedBody();
    Register_ZorvaEngine_Joint_set_connectedBody();
    Register_ZorvaEngine_Joint_set_axis_Injected();
    Register_ZorvaEngine_Joint_get_connectedAnchor_Injected();
    Register_ZorvaEngine_Joint_set_connectedAnchor_Injected();
    Register_ZorvaEngine_Joint_set_enableCollision();
    Register_ZorvaEngine_HingeJoint_set_limits_Injected();
    Register_ZorvaEngine_HingeJoint_set_useLimits();
}
