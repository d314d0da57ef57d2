/*
 * Declares the C++ side of the script calls into Transform and RectTransform. A small set of
 * function typedefs describes the call shapes, the native functions are then declared through
 * those typedefs, and each native function has a matching registration function at the end.
 * Results larger than a scalar or a pointer come back through a trailing ret pointer to memory the
 * caller provides, while objects, integers and booleans are returned directly. A new call needs
 * all three parts: a shape, a native declaration and a registration function.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.Transform and ZorvaEngine.RectTransform. Each function
// type is declared once: the native end is registered under it and the script side calls through it.
// Value structures cross by address in the engine's own layouts (three or four floats, sixteen floats
// column by column, two floats, x/y/width/height); every call raises System.NullReferenceException for a
// missing or destroyed self before it does anything else.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// The math types are only named through pointers here, so forward declarations are enough and the
// header stays light. Code that reads or writes the pointed-to values has to include the full math
// headers itself.
class Vector2f;
class Vector3f;
class Quaternionf;
class Matrix4x4f;
// Declared as a struct template so that Rectf can name the float instantiation without its
// definition. The declaration and the typedef must stay identical to those of the real rectangle
// header, because a repeated typedef is legal only when it names the same type.
template <class T> struct RectT;
typedef RectT<float> Rectf;

// ---- ZorvaEngine.Transform ----
typedef void Transform_GetVector3_Function(ScriptingObjectPtr self, Vector3f* ret);
// The const pointer marks the value as input: the setter reads it during the call and must not
// write back through it.
typedef void Transform_SetVector3_Function(ScriptingObjectPtr self, const Vector3f* value);
typedef void Transform_GetQuaternion_Function(ScriptingObjectPtr self, Quaternionf* ret);
typedef void Transform_SetQuaternion_Function(ScriptingObjectPtr self, const Quaternionf* value);
typedef void Transform_GetMatrix_Function(ScriptingObjectPtr self, Matrix4x4f* ret);
// Input and output are separate pointers, so the caller's source vector is left as it was. Four
// calls share this shape: the direction and point mappings, each with its inverse.
typedef void Transform_MapVector3_Function(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret);
typedef ScriptingObjectPtr Transform_GetTransform_Function(ScriptingObjectPtr self);
// The returned bool is the only sign of a refused parent, since a refusal raises no exception; a
// caller that ignores it will not notice that the hierarchy stayed the same.
typedef bool Transform_SetParentResult_Function(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool keepWorldPose);
// Both halves of the pose travel in one call, so script code that changes them together crosses
// into native code once instead of twice.
typedef void Transform_SetPositionAndRotation_Function(ScriptingObjectPtr self, const Vector3f* position,
                                                       const Quaternionf* rotation);
// The axis goes by address but the angle by value, and the angle is in radians. A caller holding
// degrees converts first: 90 degrees is passed as about 1.5708.
typedef void Transform_RotateAroundInternal_Function(ScriptingObjectPtr self, const Vector3f* axis, float radians);
typedef int32_t Transform_GetInt_Function(ScriptingObjectPtr self);
typedef void Transform_Action_Function(ScriptingObjectPtr self);
typedef void Transform_SetInt_Function(ScriptingObjectPtr self, int32_t value);
// The path is a script string object, not a C string, so the native end has to convert it before
// it can walk the hierarchy.
typedef ScriptingObjectPtr Transform_FindRelativeTransformWithPath_Function(ScriptingObjectPtr transform,
                                                                            ScriptingStringPtr path, bool activeOnly);
typedef bool Transform_IsChildOf_Function(ScriptingObjectPtr self, ScriptingObjectPtr parent);
typedef bool Transform_GetBool_Function(ScriptingObjectPtr self);
typedef void Transform_SetBool_Function(ScriptingObjectPtr self, bool value);
// The index is signed, so a negative value from a script arrives as negative and can be refused by
// the range rule given at the declaration of GetChild below.
typedef ScriptingObjectPtr Transform_GetChild_Function(ScriptingObjectPtr self, int32_t index);

// These lines declare functions, not variables: a function typedef followed by a name is a
// function declaration. The definitions must repeat the parameters exactly, since a different
// parameter list would define an overload and leave the declared function unresolved at link time.
Transform_GetVector3_Function Transform_CUSTOM_get_position_Injected;
Transform_SetVector3_Function Transform_CUSTOM_set_position_Injected;
Transform_GetVector3_Function Transform_CUSTOM_get_localPosition_Injected;
Transform_SetVector3_Function Transform_CUSTOM_set_localPosition_Injected;
Transform_GetQuaternion_Function Transform_CUSTOM_get_rotation_Injected;
Transform_SetQuaternion_Function Transform_CUSTOM_set_rotation_Injected;
Transform_GetQuaternion_Function Transform_CUSTOM_get_localRotation_Injected;
Transform_SetQuaternion_Function Transform_CUSTOM_set_localRotation_Injected;
Transform_GetVector3_Function Transform_CUSTOM_get_localScale_Injected;
Transform_SetVector3_Function Transform_CUSTOM_set_localScale_Injected;
// The parent's wrapper; null for a root.
Transform_GetTransform_Function Transform_CUSTOM_GetParent;
// A null or destroyed parent makes self a root; refusals are error log entries and false.
Transform_SetParentResult_Function Transform_CUSTOM_SetParent;
// The caller supplies room for all sixteen floats, 64 bytes, in both matrix getters.
Transform_GetMatrix_Function Transform_CUSTOM_get_worldToLocalMatrix_Injected;
Transform_GetMatrix_Function Transform_CUSTOM_get_localToWorldMatrix_Injected;
Transform_SetPositionAndRotation_Function Transform_CUSTOM_SetPositionAndRotation_Injected;
Transform_RotateAroundInternal_Function Transform_CUSTOM_RotateAroundInternal_Injected;
// All four mapping calls have the same type, so the compiler cannot notice if two of them are
// swapped in a registration; check the name against the function by hand.
Transform_MapVector3_Function Transform_CUSTOM_TransformDirection_Injected;
Transform_MapVector3_Function Transform_CUSTOM_InverseTransformDirection_Injected;
Transform_MapVector3_Function Transform_CUSTOM_TransformPoint_Injected;
Transform_MapVector3_Function Transform_CUSTOM_InverseTransformPoint_Injected;
Transform_GetTransform_Function Transform_CUSTOM_GetRoot;
Transform_GetInt_Function Transform_CUSTOM_get_childCount;
Transform_Action_Function Transform_CUSTOM_SetAsFirstSibling;
Transform_Action_Function Transform_CUSTOM_SetAsLastSibling;
Transform_SetInt_Function Transform_CUSTOM_SetSiblingIndex;
Transform_GetInt_Function Transform_CUSTOM_GetSiblingIndex;
// Static: the transform argument plays self's part; the path must not be null.
Transform_FindRelativeTransformWithPath_Function Transform_CUSTOM_FindRelativeTransformWithPath;
// Has a getter but no setter here, unlike localScale, which has both.
Transform_GetVector3_Function Transform_CUSTOM_get_lossyScale_Injected;
// A missing or destroyed parent raises System.ArgumentNullException ("parent").
Transform_IsChildOf_Function Transform_CUSTOM_IsChildOf;
Transform_GetBool_Function Transform_CUSTOM_get_hasChanged;
Transform_SetBool_Function Transform_CUSTOM_set_hasChanged;
// An index outside [0, childCount) raises ZorvaEngine.ZorvaException "Transform child out of bounds".
Transform_GetChild_Function Transform_CUSTOM_GetChild;

// ---- ZorvaEngine.RectTransform ----
typedef void RectTransform_GetRect_Function(ScriptingObjectPtr self, Rectf* ret);
typedef void RectTransform_GetVector2_Function(ScriptingObjectPtr self, Vector2f* ret);
typedef void RectTransform_SetVector2_Function(ScriptingObjectPtr self, const Vector2f* value);

// Of the six RectTransform properties rect is the one with only a getter; the other five are get
// and set pairs over two floats.
RectTransform_GetRect_Function RectTransform_CUSTOM_get_rect_Injected;
RectTransform_GetVector2_Function RectTransform_CUSTOM_get_anchorMin_Injected;
RectTransform_SetVector2_Function RectTransform_CUSTOM_set_anchorMin_Injected;
RectTransform_GetVector2_Function RectTransform_CUSTOM_get_anchorMax_Injected;
RectTransform_SetVector2_Function RectTransform_CUSTOM_set_anchorMax_Injected;
RectTransform_GetVector2_Function RectTransform_CUSTOM_get_anchoredPosition_Injected;
RectTransform_SetVector2_Function RectTransform_CUSTOM_set_anchoredPosition_Injected;
RectTransform_GetVector2_Function RectTransform_CUSTOM_get_sizeDelta_Injected;
RectTransform_SetVector2_Function RectTransform_CUSTOM_set_sizeDelta_Injected;
RectTransform_GetVector2_Function RectTransform_CUSTOM_get_pivot_Injected;
RectTransform_SetVector2_Function RectTransform_CUSTOM_set_pivot_Injected;

// Registration functions, one per call.
void Register_ZorvaEngine_Transform_get_position_Injected();
// The registration functions take and return nothing and follow the order of the native
// declarations above, 32 for Transform and then 11 for RectTransform, which makes a forgotten one
// easy to spot by comparing the two lists.
void Register_ZorvaEngine_Transform_set_position_Injected();
void Register_ZorvaEngine_Transform_get_localPosition_Injected();
void Register_ZorvaEngine_Transform_set_localPosition_Injected();
void Register_ZorvaEngine_Transform_get_rotation_Injected();
void Register_ZorvaEngine_Transform_set_rotation_Injected();
void Register_ZorvaEngine_Transform_get_localRotation_Injected();
void Register_ZorvaEngine_Transform_set_localRotation_Injected();
void Register_ZorvaEngine_Transform_get_localScale_Injected();
void Register_ZorvaEngine_Transform_set_localScale_Injected();
void Register_ZorvaEngine_Transform_GetParent();
void Register_ZorvaEngine_Transform_SetParent();
void Register_ZorvaEngine_Transform_get_worldToLocalMatrix_Injected();
void Register_ZorvaEngine_Transform_get_localToWorldMatrix_Injected();
void Register_ZorvaEngine_Transform_SetPositionAndRotation_Injected();
void Register_ZorvaEngine_Transform_RotateAroundInternal_Injected();
void Register_ZorvaEngine_Transform_TransformDirection_Injected();
void Register_ZorvaEngine_Transform_InverseTransformDirection_Injected();
void Register_ZorvaEngine_Transform_TransformPoint_Injected();
void Register_ZorvaEngine_Transform_InverseTransformPoint_Injected();
void Register_ZorvaEngine_Transform_GetRoot();
void Register_ZorvaEngine_Transform_get_childCount();
void Register_ZorvaEngine_Transform_SetAsFirstSibling();
void Register_ZorvaEngine_Transform_SetAsLastSibling();
void Register_ZorvaEngine_Transform_SetSiblingIndex();
void Register_ZorvaEngine_Transform_GetSiblingIndex();
void Register_ZorvaEngine_Transform_FindRelativeTransformWithPath();
void Register_ZorvaEngine_Transform_get_lossyScale_Injected();
void Register_ZorvaEngine_Transform_IsChildOf();
void Register_ZorvaEngine_Transform_get_hasChanged();
void Register_ZorvaEngine_Transform_set_hasChanged();
void Register_ZorvaEngine_Transform_GetChild();
void Register_ZorvaEngine_RectTransform_get_rect_Injected();
void Register_ZorvaEngine_RectTransform_get_anchorMin_Injected();
void Register_ZorvaEngine_RectTransform_set_anchorMin_Injected();
void Register_ZorvaEngine_RectTransform_get_anchorMax_Injected();
void Register_ZorvaEngine_RectTransform_set_anchorMax_Injected();
void Register_ZorvaEngine_RectTransform_get_anchoredPosition_Injected();
void Register_ZorvaEngine_RectTransform_set_anchoredPosition_Injected();
void Register_ZorvaEngine_RectTransform_get_sizeDelta_Injected();
void Register_ZorvaEngine_RectTransform_set_sizeDelta_Injected();
void Register_ZorvaEngine_RectTransform_get_pivot_Injected();
void Register_ZorvaEngine_RectTransform_set_pivot_Injected();
