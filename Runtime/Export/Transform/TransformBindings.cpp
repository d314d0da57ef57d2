/*
 * Gives scripts access to native transforms and rect transforms through plain functions. A call
 * first turns its self handle into a native reference with Self or SelfRect, which raise if there
 * is no peer, and then forwards to the native object. Vectors, quaternions, matrices and rects
 * travel through pointers supplied by the caller, while transforms go back as script wrappers.
 * Other transform arguments are read with TransformArgument, which does not raise, so each call
 * decides for itself what a missing one means. The block at the end binds the functions to their
 * script names.
 */
#include "Runtime/Export/Transform/TransformBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/RectTransform.h"

#include <climits>

namespace
{
// Self: the peer, or System.NullReferenceException raised before anything is held. Wrappers of these
// classes are only made for transforms (rect transforms for the rect-transform calls).
Transform& Self(ScriptingObjectPtr self)
{
    // The slot is a temporary that ends with this statement, but the returned reference is to the
    // native transform, not to the slot. Nothing here keeps that transform alive, so callers use
    // the reference within the call and do not store it.
    return PeerOrRaise<Transform>(ScriptingReferenceSlot(self));
}

// Goes through Self so that a missing peer raises in the same way as for plain transforms.
UI::RectTransform& SelfRect(ScriptingObjectPtr self)
{
    // The downcast has no runtime check. It holds only while these calls receive wrappers of rect
    // transforms; with a plain Transform behind the wrapper the behaviour would be undefined.
    return static_cast<UI::RectTransform&>(Self(self));
}

// An object argument read without raising: a null or destroyed one reads as null.
Transform* TransformArgument(ScriptingObjectPtr object)
{
    // The pointer is read as an Object first and then stepped down to Transform, which lets the
    // compiler apply any offset between base and derived class. Neither cast checks the class, so
    // the argument must already be known to be a transform.
    return static_cast<Transform*>(static_cast<Object*>(ScriptingReferenceSlot(object).GetCachedPtr()));
}
} // namespace

// ---- Values ----

void Transform_CUSTOM_get_position_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetPosition();
}

// The setters in this section share one shape: Self comes first, so a call on a destroyed object
// raises before the native setter is entered, and value must point to a readable vector or
// quaternion because it is not tested here.
void Transform_CUSTOM_set_position_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

// The getters write *ret only after Self and the native getter have returned, so a raise leaves
// the caller's storage unchanged.
void Transform_CUSTOM_get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLocalPosition();
}

void Transform_CUSTOM_set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    // Has the same function type as the world-space setter above; only the native method chosen
    // here decides in which space the vector is understood.
    Self(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* ret)
{
    *ret = Self(self).GetRotation();
}

void Transform_CUSTOM_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    // The four components are handed over as the script sent them. Nothing is normalised at this
    // level, so a caller that builds a quaternion by hand is answerable for its length as far as
    // this function goes.
    Self(self).SetRotation(*value);
}

void Transform_CUSTOM_get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* ret)
{
    *ret = Self(self).GetLocalRotation();
}

void Transform_CUSTOM_set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    // Sets the rotation relative to the parent, so the same quaternion can give another world
    // rotation than set_rotation when the parent is itself rotated.
    Self(self).SetLocalRotation(*value);
}

void Transform_CUSTOM_get_localScale_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLocalScale();
}

void Transform_CUSTOM_set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    // Scale can be written only in this local form; the world-side value, lossyScale, has a getter
    // here and no setter.
    Self(self).SetLocalScale(*value);
}

// The result is a single vector, which cannot describe the skew that a rotated child under an
// unevenly scaled parent may have; the full mapping is in the matrix from get_localToWorldMatrix.
void Transform_CUSTOM_get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLossyScale();
}

// The script receives a copy of the matrix, so one fetched before a move goes on describing the
// old pose and has to be fetched again.
void Transform_CUSTOM_get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret)
{
    *ret = Self(self).GetWorldToLocalMatrix();
}

// Maps the opposite way to the matrix above. Both calls have the same function type, so mixing
// them up compiles and shows only in the results.
void Transform_CUSTOM_get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret)
{
    *ret = Self(self).GetLocalToWorldMatrix();
}

void Transform_CUSTOM_SetPositionAndRotation_Injected(ScriptingObjectPtr self, const Vector3f* position,
                                                      const Quaternionf* rotation)
{
    // Position and rotation reach the native side in a single call, with self resolved once.
    // Splitting this into the two setters would expose a state in between, with the new position
    // and the old rotation.
    Self(self).SetPositionAndRotation(*position, *rotation);
}

void Transform_CUSTOM_RotateAroundInternal_Injected(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    // No conversion from degrees takes place here, so the angle must arrive in radians: a quarter
    // turn is about 1.5708, while 90 would mean a little over 14 full turns.
    Self(self).RotateAround(*axis, radians);
}

// The mapped vector is complete before *ret is assigned, so value and ret may point to the same
// vector.
void Transform_CUSTOM_TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).TransformDirection(*value);
}

// The four mapping calls share one function type. Exchanging the inverse with the forward call, or
// a direction with a point, would compile, so the name of the native method has to be checked by
// eye.
void Transform_CUSTOM_InverseTransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).InverseTransformDirection(*value);
}

// Separate from the direction call because a point is also shifted by the transform's position,
// which a direction ignores.
void Transform_CUSTOM_TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).TransformPoint(*value);
}

// Undoes TransformPoint only up to rounding, and only if no scale on the way is zero: a zero axis
// flattens its coordinate, which cannot then be recovered.
void Transform_CUSTOM_InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).InverseTransformPoint(*value);
}

bool Transform_CUSTOM_get_hasChanged(ScriptingObjectPtr self)
{
    // Reading makes no call to clear the flag; a script that wants to notice the next change sets
    // it to false through set_hasChanged.
    return Self(self).GetHasChanged();
}

// Both values are accepted, so a script can also raise the flag without moving the transform.
void Transform_CUSTOM_set_hasChanged(ScriptingObjectPtr self, bool value)
{
    Self(self).SetHasChanged(value);
}

// ---- Hierarchy ----

ScriptingObjectPtr Transform_CUSTOM_GetParent(ScriptingObjectPtr self)
{
    // Scripts never see the native pointer; they receive the wrapper that stands for the parent.
    return ScriptingWrapperFor(Self(self).GetParent());
}

bool Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool keepWorldPose)
{
    // Self is resolved before the parent is looked at, so a destroyed child raises whatever the
    // parent argument is.
    Transform& transform = Self(self);
    // A null and a destroyed parent both arrive as nullptr and cannot be told apart. With
    // keepWorldPose the world pose is kept across the move, otherwise the local values are. The
    // result of the native call goes back to the script, which is how it learns whether the parent
    // was accepted.
    return transform.SetParent(TransformArgument(parent),
                               keepWorldPose ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}

ScriptingObjectPtr Transform_CUSTOM_GetRoot(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(Self(self).GetRoot());
}

int32_t Transform_CUSTOM_get_childCount(ScriptingObjectPtr self)
{
    // This count is the bound for GetChild: with three children the indices run from 0 to 2.
    return Self(self).GetChildrenCount();
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    // Uses the same native call as the other two sibling setters, so a change in how siblings are
    // ordered reaches all three.
    Self(self).SetSiblingIndex(0, true);
}

void Transform_CUSTOM_SetAsLastSibling(ScriptingObjectPtr self)
{
    // INT_MAX lies beyond any real position and relies on SetSiblingIndex to bring it down to the
    // last place. This spares the call from asking the parent for its number of children.
    Self(self).SetSiblingIndex(INT_MAX, true);
}

void Transform_CUSTOM_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    // The index is not clamped or tested here, negative values included; unlike GetChild, this
    // function raises nothing for an index out of range.
    Self(self).SetSiblingIndex(index, true);
}

int32_t Transform_CUSTOM_GetSiblingIndex(ScriptingObjectPtr self)
{
    return Self(self).GetSiblingIndex();
}

ScriptingObjectPtr Transform_CUSTOM_FindRelativeTransformWithPath(ScriptingObjectPtr transform, ScriptingStringPtr path,
                                                                  bool activeOnly)
{
    // The parameter is called transform but plays the part of self: it is the start of the search,
    // and it raises when missing, before the path is read.
    Transform& from = Self(transform);
    ScriptingStringArgument text(path);
    // A string returned by value from ToUtf8 lives until the end of this statement, which covers
    // the whole search. Keeping only its c_str() in a variable on an earlier line could leave the
    // pointer dangling.
    return ScriptingWrapperFor(Transform::FindRelativeTransformWithPath(from, text.ToUtf8().c_str(), activeOnly));
}

bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // Resolved first, so when both objects are missing the script sees the null reference
    // exception and not the one about the argument.
    Transform& transform = Self(self);
    Transform* ancestor = TransformArgument(parent);
    // The native method takes a reference, so there must be an object to bind to. A missing parent
    // is therefore an error here, and a destroyed one counts as missing too, while SetParent
    // accepts both as no parent.
    if (ancestor == nullptr)
        RaiseScriptingException(CreateArgumentNullException("parent"));
    return transform.IsChildOf(*ancestor);
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index)
{
    // The native lookup tests the range and answers null for an index without a child.
    Transform* child = Self(self).GetChild(index);
    // That null becomes an exception, so scripts never get an empty answer for a bad index: with
    // two children, index 2 raises.
    if (child == nullptr)
        RaiseZorvaException("Transform child out of bounds");
    return ScriptingWrapperFor(child);
}

// ---- Rect transforms ----

void RectTransform_CUSTOM_get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = SelfRect(self).GetRect();
}

// The script gets a copy, so changing one component of it moves no anchor until the whole vector
// is written back with set_anchorMin.
void RectTransform_CUSTOM_get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchorMin();
}

void RectTransform_CUSTOM_set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // The two anchors are written by separate calls and not compared here. Going from (0, 0) and
    // (0.2, 0.2) to (0.5, 0.5) and (1, 1), minimum first, asks for a minimum of 0.5 above a
    // maximum of 0.2 until the second call.
    SelfRect(self).SetAnchorMin(*value);
}

void RectTransform_CUSTOM_get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchorMax();
}

void RectTransform_CUSTOM_set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // Writing the maximum first avoids that crossing when both anchors grow; when both shrink, the
    // minimum should go first.
    SelfRect(self).SetAnchorMax(*value);
}

// Two components only: depth is not part of this value and is read through the Transform position
// calls.
void RectTransform_CUSTOM_get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchoredPosition();
}

void RectTransform_CUSTOM_set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // Takes a position measured against the anchors, so it is not interchangeable with the vector
    // given to set_localPosition.
    SelfRect(self).SetAnchoredPosition(*value);
}

// A difference from the size of the anchor area, not the size itself: under a parent 100 wide,
// anchors spanning 0 to 1 and a delta of -20 give a width of 80. The resulting size is in
// get_rect.
void RectTransform_CUSTOM_get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetSizeDelta();
}

void RectTransform_CUSTOM_set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // get_rect has no setter, so a script resizes through this value or through the anchors.
    SelfRect(self).SetSizeDelta(*value);
}

void RectTransform_CUSTOM_get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetPivot();
}

void RectTransform_CUSTOM_set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    // No clamping to the range 0 to 1 is done here; a pivot such as (1.5, 0.5) goes on to SetPivot
    // as it is.
    SelfRect(self).SetPivot(*value);
}

// Each entry names the register function to define, the function type, the script-side name and
// the native end. Many calls share a type, such as the position and scale getters, so a native end
// paired with the wrong name still compiles; check that the names in an entry agree. The quoted
// name must match the script method, including the _Injected ending where structs pass through
// pointers.
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_position_Injected, Transform_GetVector3_Function,
                                  "ZorvaEngine.Transform::get_position_Injected",
                                  Transform_CUSTOM_get_position_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_position_Injected, Transform_SetVector3_Function,
                                  "ZorvaEngine.Transform::set_position_Injected",
                                  Transform_CUSTOM_set_position_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_localPosition_Injected,
                                  Transform_GetVector3_Function, "ZorvaEngine.Transform::get_localPosition_Injected",
                                  Transform_CUSTOM_get_localPosition_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_localPosition_Injected,
                                  Transform_SetVector3_Function, "ZorvaEngine.Transform::set_localPosition_Injected",
                                  Transform_CUSTOM_set_localPosition_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_rotation_Injected,
                                  Transform_GetQuaternion_Function, "ZorvaEngine.Transform::get_rotation_Injected",
                                  Transform_CUSTOM_get_rotation_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_rotation_Injected,
                                  Transform_SetQuaternion_Function, "ZorvaEngine.Transform::set_rotation_Injected",
                                  Transform_CUSTOM_set_rotation_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_localRotation_Injected,
                                  Transform_GetQuaternion_Function, "ZorvaEngine.Transform::get_localRotation_Injected",
                                  Transform_CUSTOM_get_localRotation_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_localRotation_Injected,
                                  Transform_SetQuaternion_Function, "ZorvaEngine.Transform::set_localRotation_Injected",
                                  Transform_CUSTOM_set_localRotation_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_localScale_Injected, Transform_GetVector3_Function,
                                  "ZorvaEngine.Transform::get_localScale_Injected",
                                  Transform_CUSTOM_get_localScale_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_localScale_Injected, Transform_SetVector3_Function,
                                  "ZorvaEngine.Transform::set_localScale_Injected",
                                  Transform_CUSTOM_set_localScale_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_GetParent, Transform_GetTransform_Function,
                                  "ZorvaEngine.Transform::GetParent", Transform_CUSTOM_GetParent)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_SetParent, Transform_SetParentResult_Function,
                                  "ZorvaEngine.Transform::SetParent", Transform_CUSTOM_SetParent)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_worldToLocalMatrix_Injected,
                                  Transform_GetMatrix_Function,
                                  "ZorvaEngine.Transform::get_worldToLocalMatrix_Injected",
                                  Transform_CUSTOM_get_worldToLocalMatrix_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_localToWorldMatrix_Injected,
                                  Transform_GetMatrix_Function,
                                  "ZorvaEngine.Transform::get_localToWorldMatrix_Injected",
                                  Transform_CUSTOM_get_localToWorldMatrix_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_SetPositionAndRotation_Injected,
                                  Transform_SetPositionAndRotation_Function,
                                  "ZorvaEngine.Transform::SetPositionAndRotation_Injected",
                                  Transform_CUSTOM_SetPositionAndRotation_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_RotateAroundInternal_Injected,
                                  Transform_RotateAroundInternal_Function,
                                  "ZorvaEngine.Transform::RotateAroundInternal_Injected",
                                  Transform_CUSTOM_RotateAroundInternal_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_TransformDirection_Injected,
                                  Transform_MapVector3_Function, "ZorvaEngine.Transform::TransformDirection_Injected",
                                  Transform_CUSTOM_TransformDirection_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_InverseTransformDirection_Injected,
                                  Transform_MapVector3_Function,
                                  "ZorvaEngine.Transform::InverseTransformDirection_Injected",
                                  Transform_CUSTOM_InverseTransformDirection_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_TransformPoint_Injected, Transform_MapVector3_Function,
                                  "ZorvaEngine.Transform::TransformPoint_Injected",
                                  Transform_CUSTOM_TransformPoint_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_InverseTransformPoint_Injected,
                                  Transform_MapVector3_Function,
                                  "ZorvaEngine.Transform::InverseTransformPoint_Injected",
                                  Transform_CUSTOM_InverseTransformPoint_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_GetRoot, Transform_GetTransform_Function,
                                  "ZorvaEngine.Transform::GetRoot", Transform_CUSTOM_GetRoot)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_childCount, Transform_GetInt_Function,
                                  "ZorvaEngine.Transform::get_childCount", Transform_CUSTOM_get_childCount)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_SetAsFirstSibling, Transform_Action_Function,
                                  "ZorvaEngine.Transform::SetAsFirstSibling", Transform_CUSTOM_SetAsFirstSibling)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_SetAsLastSibling, Transform_Action_Function,
                                  "ZorvaEngine.Transform::SetAsLastSibling", Transform_CUSTOM_SetAsLastSibling)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_SetSiblingIndex, Transform_SetInt_Function,
                                  "ZorvaEngine.Transform::SetSiblingIndex", Transform_CUSTOM_SetSiblingIndex)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_GetSiblingIndex, Transform_GetInt_Function,
                                  "ZorvaEngine.Transform::GetSiblingIndex", Transform_CUSTOM_GetSiblingIndex)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_FindRelativeTransformWithPath,
                                  Transform_FindRelativeTransformWithPath_Function,
                                  "ZorvaEngine.Transform::FindRelativeTransformWithPath",
                                  Transform_CUSTOM_FindRelativeTransformWithPath)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_lossyScale_Injected, Transform_GetVector3_Function,
                                  "ZorvaEngine.Transform::get_lossyScale_Injected",
                                  Transform_CUSTOM_get_lossyScale_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_IsChildOf, Transform_IsChildOf_Function,
                                  "ZorvaEngine.Transform::IsChildOf", Transform_CUSTOM_IsChildOf)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_get_hasChanged, Transform_GetBool_Function,
                                  "ZorvaEngine.Transform::get_hasChanged", Transform_CUSTOM_get_hasChanged)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_set_hasChanged, Transform_SetBool_Function,
                                  "ZorvaEngine.Transform::set_hasChanged", Transform_CUSTOM_set_hasChanged)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Transform_GetChild, Transform_GetChild_Function,
                                  "ZorvaEngine.Transform::GetChild", Transform_CUSTOM_GetChild)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_rect_Injected, RectTransform_GetRect_Function,
                                  "ZorvaEngine.RectTransform::get_rect_Injected",
                                  RectTransform_CUSTOM_get_rect_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_anchorMin_Injected,
                                  RectTransform_GetVector2_Function,
                                  "ZorvaEngine.RectTransform::get_anchorMin_Injected",
                                  RectTransform_CUSTOM_get_anchorMin_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_set_anchorMin_Injected,
                                  RectTransform_SetVector2_Function,
                                  "ZorvaEngine.RectTransform::set_anchorMin_Injected",
                                  RectTransform_CUSTOM_set_anchorMin_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_anchorMax_Injected,
                                  RectTransform_GetVector2_Function,
                                  "ZorvaEngine.RectTransform::get_anchorMax_Injected",
                                  RectTransform_CUSTOM_get_anchorMax_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_set_anchorMax_Injected,
                                  RectTransform_SetVector2_Function,
                                  "ZorvaEngine.RectTransform::set_anchorMax_Injected",
                                  RectTransform_CUSTOM_set_anchorMax_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_anchoredPosition_Injected,
                                  RectTransform_GetVector2_Function,
                                  "ZorvaEngine.RectTransform::get_anchoredPosition_Injected",
                                  RectTransform_CUSTOM_get_anchoredPosition_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_set_anchoredPosition_Injected,
                                  RectTransform_SetVector2_Function,
                                  "ZorvaEngine.RectTransform::set_anchoredPosition_Injected",
                                  RectTransform_CUSTOM_set_anchoredPosition_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_sizeDelta_Injected,
                                  RectTransform_GetVector2_Function,
                                  "ZorvaEngine.RectTransform::get_sizeDelta_Injected",
                                  RectTransform_CUSTOM_get_sizeDelta_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_set_sizeDelta_Injected,
                                  RectTransform_SetVector2_Function,
                                  "ZorvaEngine.RectTransform::set_sizeDelta_Injected",
                                  RectTransform_CUSTOM_set_sizeDelta_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_get_pivot_Injected,
                                  RectTransform_GetVector2_Function, "ZorvaEngine.RectTransform::get_pivot_Injected",
                                  RectTransform_CUSTOM_get_pivot_Injected)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_RectTransform_set_pivot_Injected,
                                  RectTransform_SetVector2_Function, "ZorvaEngine.RectTransform::set_pivot_Injected",
                                  RectTransform_CUSTOM_set_pivot_Injected)
