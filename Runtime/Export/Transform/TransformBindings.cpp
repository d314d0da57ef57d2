#include "Runtime/Export/Transform/TransformBindings.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/RectTransform.h"

#include <climits>

namespace
{
// Self in the checked form: the peer or a null-reference exception. Wrappers of these classes are only
// ever made for transforms (rect transforms for the rect-transform calls), so the peer's class is known.
Transform& Self(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(self));
    if (native == nullptr)
        RaiseNullReferenceException();
    return *static_cast<Transform*>(native);
}

UI::RectTransform& SelfRect(ScriptingObjectPtr self)
{
    return static_cast<UI::RectTransform&>(Self(self));
}

// An object argument read without raising: a null or destroyed one reads as null.
Transform* TransformArgument(ScriptingObjectPtr object)
{
    return static_cast<Transform*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(object)));
}

ScriptingObjectPtr Wrap(Transform* transform)
{
    return transform != nullptr ? GetOrCreateScriptingWrapper(transform) : nullptr;
}
} // namespace

// ---- Values ----

void Transform_CUSTOM_get_position_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetPosition();
}

void Transform_CUSTOM_set_position_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetPosition(*value);
}

void Transform_CUSTOM_get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLocalPosition();
}

void Transform_CUSTOM_set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}

void Transform_CUSTOM_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* ret)
{
    *ret = Self(self).GetRotation();
}

void Transform_CUSTOM_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetRotation(*value);
}

void Transform_CUSTOM_get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* ret)
{
    *ret = Self(self).GetLocalRotation();
}

void Transform_CUSTOM_set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}

void Transform_CUSTOM_get_localScale_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLocalScale();
}

void Transform_CUSTOM_set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}

void Transform_CUSTOM_get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    *ret = Self(self).GetLossyScale();
}

void Transform_CUSTOM_get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret)
{
    *ret = Self(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret)
{
    *ret = Self(self).GetLocalToWorldMatrix();
}

void Transform_CUSTOM_SetPositionAndRotation_Injected(ScriptingObjectPtr self, const Vector3f* position,
                                                      const Quaternionf* rotation)
{
    Self(self).SetPositionAndRotation(*position, *rotation);
}

void Transform_CUSTOM_RotateAroundInternal_Injected(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    Self(self).RotateAround(*axis, radians);
}

void Transform_CUSTOM_TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).TransformDirection(*value);
}

void Transform_CUSTOM_InverseTransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).InverseTransformDirection(*value);
}

void Transform_CUSTOM_TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).TransformPoint(*value);
}

void Transform_CUSTOM_InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* value, Vector3f* ret)
{
    *ret = Self(self).InverseTransformPoint(*value);
}

bool Transform_CUSTOM_get_hasChanged(ScriptingObjectPtr self)
{
    return Self(self).GetHasChanged();
}

void Transform_CUSTOM_set_hasChanged(ScriptingObjectPtr self, bool value)
{
    Self(self).SetHasChanged(value);
}

// ---- Hierarchy ----

ScriptingObjectPtr Transform_CUSTOM_GetParent(ScriptingObjectPtr self)
{
    return Wrap(Self(self).GetParent());
}

bool Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool keepWorldPose)
{
    Transform& transform = Self(self);
    return transform.SetParent(TransformArgument(parent),
                               keepWorldPose ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}

ScriptingObjectPtr Transform_CUSTOM_GetRoot(ScriptingObjectPtr self)
{
    return Wrap(Self(self).GetRoot());
}

int32_t Transform_CUSTOM_get_childCount(ScriptingObjectPtr self)
{
    return Self(self).GetChildrenCount();
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    Self(self).SetSiblingIndex(0, true);
}

void Transform_CUSTOM_SetAsLastSibling(ScriptingObjectPtr self)
{
    Self(self).SetSiblingIndex(INT_MAX, true);
}

void Transform_CUSTOM_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    Self(self).SetSiblingIndex(index, true);
}

int32_t Transform_CUSTOM_GetSiblingIndex(ScriptingObjectPtr self)
{
    return Self(self).GetSiblingIndex();
}

ScriptingObjectPtr Transform_CUSTOM_FindRelativeTransformWithPath(ScriptingObjectPtr transform, ScriptingStringPtr path,
                                                                  bool activeOnly)
{
    Transform& from = Self(transform);
    const core::string text = ScriptingStringToUtf8(path);
    return Wrap(Transform::FindRelativeTransformWithPath(from, text.c_str(), activeOnly));
}

bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    Transform* ancestor = TransformArgument(parent);
    if (ancestor == nullptr)
        RaiseScriptingException(CreateArgumentNullException("parent"));
    return transform.IsChildOf(*ancestor);
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform* child = Self(self).GetChild(index);
    if (child == nullptr)
        RaiseZorvaException("Transform child out of bounds");
    return Wrap(child);
}

// ---- Rect transforms ----

void RectTransform_CUSTOM_get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = SelfRect(self).GetRect();
}

void RectTransform_CUSTOM_get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchorMin();
}

void RectTransform_CUSTOM_set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRect(self).SetAnchorMin(*value);
}

void RectTransform_CUSTOM_get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchorMax();
}

void RectTransform_CUSTOM_set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRect(self).SetAnchorMax(*value);
}

void RectTransform_CUSTOM_get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetAnchoredPosition();
}

void RectTransform_CUSTOM_set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRect(self).SetAnchoredPosition(*value);
}

void RectTransform_CUSTOM_get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetSizeDelta();
}

void RectTransform_CUSTOM_set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRect(self).SetSizeDelta(*value);
}

void RectTransform_CUSTOM_get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    *ret = SelfRect(self).GetPivot();
}

void RectTransform_CUSTOM_set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    SelfRect(self).SetPivot(*value);
}
