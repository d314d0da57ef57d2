#pragma once
// Native ends of the internal calls of ZorvaEngine.Joint and ZorvaEngine.HingeJoint: the connected body, the
// axis, the connected anchor, collision between the bodies, and the hinge's limits. A missing or destroyed
// joint raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

struct JointLimits;
class Vector3f;

typedef ScriptingObjectPtr Joint_get_connectedBody_Function(ScriptingObjectPtr self);
typedef void Joint_set_connectedBody_Function(ScriptingObjectPtr self, ScriptingObjectPtr value);
typedef void Joint_set_axis_Injected_Function(ScriptingObjectPtr self, const Vector3f* value);
typedef void Joint_get_connectedAnchor_Injected_Function(ScriptingObjectPtr self, Vector3f* ret);
typedef void Joint_set_connectedAnchor_Injected_Function(ScriptingObjectPtr self, const Vector3f* value);
typedef void Joint_set_enableCollision_Function(ScriptingObjectPtr self, bool value);
typedef void HingeJoint_set_limits_Injected_Function(ScriptingObjectPtr self, const JointLimits* value);
typedef void HingeJoint_set_useLimits_Function(ScriptingObjectPtr self, bool value);

Joint_get_connectedBody_Function Joint_CUSTOM_get_connectedBody;
Joint_set_connectedBody_Function Joint_CUSTOM_set_connectedBody;
Joint_set_axis_Injected_Function Joint_CUSTOM_set_axis_Injected;
Joint_get_connectedAnchor_Injected_Function Joint_CUSTOM_get_connectedAnchor_Injected;
Joint_set_connectedAnchor_Injected_Function Joint_CUSTOM_set_connectedAnchor_Injected;
Joint_set_enableCollision_Function Joint_CUSTOM_set_enableCollision;
HingeJoint_set_limits_Injected_Function HingeJoint_CUSTOM_set_limits_Injected;
HingeJoint_set_useLimits_Function HingeJoint_CUSTOM_set_useLimits;

void RegisterJointInternalCalls();
