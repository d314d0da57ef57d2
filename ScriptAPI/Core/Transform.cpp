#include "ScriptAPI/Core/Transform.h"

#include "Runtime/Export/Transform/TransformBindings.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Script and engine vectors, quaternions and matrices share their layouts; the calls take the engine's.
Vector3f* Engine(Vector3* value)
{
    return reinterpret_cast<Vector3f*>(value);
}
Quaternionf* Engine(Quaternion* value)
{
    return reinterpret_cast<Quaternionf*>(value);
}
Matrix4x4f* Engine(Matrix4x4* value)
{
    return reinterpret_cast<Matrix4x4f*>(value);
}

#define ZORVA_TRANSFORM_CALL(Type, slot, name)                                                                         \
    Tarvik::InternalCall<Type##_Function> slot("ZorvaEngine.Transform::" name)
ZORVA_TRANSFORM_CALL(Transform_GetVector3, s_GetPosition, "get_position_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_SetVector3, s_SetPosition, "set_position_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_GetVector3, s_GetLocalPosition, "get_localPosition_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_SetVector3, s_SetLocalPosition, "set_localPosition_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_GetQuaternion, s_GetRotation, "get_rotation_Injected(ZorvaEngine.Quaternion&)");
ZORVA_TRANSFORM_CALL(Transform_SetQuaternion, s_SetRotation, "set_rotation_Injected(ZorvaEngine.Quaternion&)");
ZORVA_TRANSFORM_CALL(Transform_GetQuaternion, s_GetLocalRotation,
                     "get_localRotation_Injected(ZorvaEngine.Quaternion&)");
ZORVA_TRANSFORM_CALL(Transform_SetQuaternion, s_SetLocalRotation,
                     "set_localRotation_Injected(ZorvaEngine.Quaternion&)");
ZORVA_TRANSFORM_CALL(Transform_GetVector3, s_GetLocalScale, "get_localScale_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_SetVector3, s_SetLocalScale, "set_localScale_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_GetVector3, s_GetLossyScale, "get_lossyScale_Injected(ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_GetTransform, s_GetParent, "GetParent()");
ZORVA_TRANSFORM_CALL(Transform_SetParentResult, s_SetParent, "SetParent(ZorvaEngine.Transform,System.Boolean)");
ZORVA_TRANSFORM_CALL(Transform_GetMatrix, s_GetWorldToLocalMatrix,
                     "get_worldToLocalMatrix_Injected(ZorvaEngine.Matrix4x4&)");
ZORVA_TRANSFORM_CALL(Transform_GetMatrix, s_GetLocalToWorldMatrix,
                     "get_localToWorldMatrix_Injected(ZorvaEngine.Matrix4x4&)");
ZORVA_TRANSFORM_CALL(Transform_SetPositionAndRotation, s_SetPositionAndRotation,
                     "SetPositionAndRotation_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Quaternion&)");
ZORVA_TRANSFORM_CALL(Transform_RotateAroundInternal, s_RotateAroundInternal,
                     "RotateAroundInternal_Injected(ZorvaEngine.Vector3&,System.Single)");
ZORVA_TRANSFORM_CALL(Transform_MapVector3, s_TransformDirection,
                     "TransformDirection_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_MapVector3, s_InverseTransformDirection,
                     "InverseTransformDirection_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_MapVector3, s_TransformPoint,
                     "TransformPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_MapVector3, s_InverseTransformPoint,
                     "InverseTransformPoint_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
ZORVA_TRANSFORM_CALL(Transform_GetTransform, s_GetRoot, "GetRoot()");
ZORVA_TRANSFORM_CALL(Transform_GetInt, s_GetChildCount, "get_childCount()");
ZORVA_TRANSFORM_CALL(Transform_Action, s_SetAsFirstSibling, "SetAsFirstSibling()");
ZORVA_TRANSFORM_CALL(Transform_Action, s_SetAsLastSibling, "SetAsLastSibling()");
ZORVA_TRANSFORM_CALL(Transform_SetInt, s_SetSiblingIndex, "SetSiblingIndex(System.Int32)");
ZORVA_TRANSFORM_CALL(Transform_GetInt, s_GetSiblingIndex, "GetSiblingIndex()");
ZORVA_TRANSFORM_CALL(Transform_FindRelativeTransformWithPath, s_FindRelativeTransformWithPath,
                     "FindRelativeTransformWithPath(ZorvaEngine.Transform,System.String,System.Boolean)");
ZORVA_TRANSFORM_CALL(Transform_IsChildOf, s_IsChildOf, "IsChildOf(ZorvaEngine.Transform)");
ZORVA_TRANSFORM_CALL(Transform_GetBool, s_GetHasChanged, "get_hasChanged()");
ZORVA_TRANSFORM_CALL(Transform_SetBool, s_SetHasChanged, "set_hasChanged(System.Boolean)");
ZORVA_TRANSFORM_CALL(Transform_GetChild, s_GetChild, "GetChild(System.Int32)");
#undef ZORVA_TRANSFORM_CALL
} // namespace

Vector3 Transform::get_position()
{
    Vector3 value;
    s_GetPosition(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::set_position(Vector3 value)
{
    s_SetPosition(ToScriptingObject(this), Engine(&value));
}

Vector3 Transform::get_localPosition()
{
    Vector3 value;
    s_GetLocalPosition(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::set_localPosition(Vector3 value)
{
    s_SetLocalPosition(ToScriptingObject(this), Engine(&value));
}

Quaternion Transform::get_rotation()
{
    Quaternion value;
    s_GetRotation(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::set_rotation(Quaternion value)
{
    s_SetRotation(ToScriptingObject(this), Engine(&value));
}

Quaternion Transform::get_localRotation()
{
    Quaternion value;
    s_GetLocalRotation(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::set_localRotation(Quaternion value)
{
    s_SetLocalRotation(ToScriptingObject(this), Engine(&value));
}

Vector3 Transform::get_localScale()
{
    Vector3 value;
    s_GetLocalScale(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::set_localScale(Vector3 value)
{
    s_SetLocalScale(ToScriptingObject(this), Engine(&value));
}

Vector3 Transform::get_lossyScale()
{
    Vector3 value;
    s_GetLossyScale(ToScriptingObject(this), Engine(&value));
    return value;
}

Transform* Transform::get_parent()
{
    return GetParent();
}

void Transform::set_parent(Transform* value)
{
    if (Tarvik::As<RectTransform>(this) != nullptr)
        DebugLogHandler::Internal_Log(
            LogType::Warning, LogOption::None,
            Tarvik::String::New("Parent of RectTransform is being set with parent property. Consider using the "
                                "SetParent method instead, with the worldPositionStays argument set to false. This "
                                "will retain local orientation and scale rather than world orientation and scale, "
                                "which can prevent common UI scaling issues."),
            this);
    SetParent(value, true);
}

Transform* Transform::get_parentInternal()
{
    return GetParent();
}

void Transform::set_parentInternal(Transform* value)
{
    SetParent(value, true);
}

Transform* Transform::GetParent()
{
    return FromScriptingObject<Transform>(s_GetParent(ToScriptingObject(this)));
}

void Transform::SetParent(Transform* parent)
{
    SetParent(parent, true);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    s_SetParent(ToScriptingObject(this), ToScriptingObject(parent), worldPositionStays);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value;
    s_GetWorldToLocalMatrix(ToScriptingObject(this), Engine(&value));
    return value;
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    Matrix4x4 value;
    s_GetLocalToWorldMatrix(ToScriptingObject(this), Engine(&value));
    return value;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation)
{
    s_SetPositionAndRotation(ToScriptingObject(this), Engine(&position), Engine(&rotation));
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    const Vector3 position = get_position();
    if (relativeTo != Space::World)
        translation = TransformDirection(translation);
    set_position(position + translation);
}

void Transform::Translate(Vector3 translation)
{
    Translate(translation, Space::Self);
}

void Transform::Translate(float x, float y, float z)
{
    Translate(Vector3{x, y, z}, Space::Self);
}

Vector3 Transform::get_eulerAngles()
{
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(Vector3 value)
{
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::get_localEulerAngles()
{
    return get_localRotation().get_eulerAngles();
}

void Transform::set_localEulerAngles(Vector3 value)
{
    set_localRotation(Quaternion::Euler(value));
}

Vector3 Transform::get_right()
{
    return get_rotation() * Vector3(1.0f, 0.0f, 0.0f);
}

Vector3 Transform::get_up()
{
    return get_rotation() * Vector3(0.0f, 1.0f, 0.0f);
}

Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    if (relativeTo == Space::Self)
    {
        set_localRotation(get_localRotation() * e);
        return;
    }
    const Quaternion r = get_rotation();
    set_rotation(get_rotation() * (Quaternion::Inverse(r) * e * r));
}

void Transform::Rotate(Vector3 eulers)
{
    Rotate(eulers, Space::Self);
}

void Transform::Rotate(float xAngle, float yAngle, float zAngle)
{
    Rotate(Vector3(xAngle, yAngle, zAngle), Space::Self);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    const Vector3 position = get_position();
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    set_position(point + q * (position - point));
    RotateAroundInternal(axis, angle * 0.017453292f);
}

void Transform::RotateAroundInternal(Vector3 axis, float angle)
{
    s_RotateAroundInternal(ToScriptingObject(this), Engine(&axis), angle);
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 value;
    s_TransformDirection(ToScriptingObject(this), Engine(&direction), Engine(&value));
    return value;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    Vector3 value;
    s_InverseTransformDirection(ToScriptingObject(this), Engine(&direction), Engine(&value));
    return value;
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 value;
    s_TransformPoint(ToScriptingObject(this), Engine(&position), Engine(&value));
    return value;
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 value;
    s_InverseTransformPoint(ToScriptingObject(this), Engine(&position), Engine(&value));
    return value;
}

Transform* Transform::get_root()
{
    return GetRoot();
}

Transform* Transform::GetRoot()
{
    return FromScriptingObject<Transform>(s_GetRoot(ToScriptingObject(this)));
}

int32_t Transform::get_childCount()
{
    return s_GetChildCount(ToScriptingObject(this));
}

void Transform::SetAsFirstSibling()
{
    s_SetAsFirstSibling(ToScriptingObject(this));
}

void Transform::SetAsLastSibling()
{
    s_SetAsLastSibling(ToScriptingObject(this));
}

void Transform::SetSiblingIndex(int32_t index)
{
    s_SetSiblingIndex(ToScriptingObject(this), index);
}

int32_t Transform::GetSiblingIndex()
{
    return s_GetSiblingIndex(ToScriptingObject(this));
}

Transform* Transform::FindRelativeTransformWithPath(Transform* transform, Tarvik::String* path, bool activeOnly)
{
    return FromScriptingObject<Transform>(
        s_FindRelativeTransformWithPath(ToScriptingObject(transform), ToScriptingObject(path), activeOnly));
}

Transform* Transform::Find(Tarvik::String* n)
{
    if (n == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("Name cannot be null"));
    return FindRelativeTransformWithPath(this, n, false);
}

bool Transform::IsChildOf(Transform* parent)
{
    return s_IsChildOf(ToScriptingObject(this), ToScriptingObject(parent));
}

bool Transform::get_hasChanged()
{
    return s_GetHasChanged(ToScriptingObject(this));
}

void Transform::set_hasChanged(bool value)
{
    s_SetHasChanged(ToScriptingObject(this), value);
}

Transform::Enumerator* Transform::GetEnumerator()
{
    return Tarvik::New<Enumerator>(this);
}

Transform* Transform::GetChild(int32_t index)
{
    return FromScriptingObject<Transform>(s_GetChild(ToScriptingObject(this), index));
}

Tarvik::Object* Transform::Enumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}

bool Transform::Enumerator::MoveNext()
{
    const int32_t count = outer->get_childCount();
    return ++currentIndex < count;
}
} // namespace ZorvaEngine

using ZorvaEngine::Space;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector3;

TARVIK_REGISTER_ENUM(Space, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Space");

TARVIK_REGISTER(Transform, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Transform")
{
    r.Method("get_position", &Transform::get_position);
    r.Method("set_position", &Transform::set_position);
    r.Method("get_localPosition", &Transform::get_localPosition);
    r.Method("set_localPosition", &Transform::set_localPosition);
    r.Method("get_eulerAngles", &Transform::get_eulerAngles);
    r.Method("set_eulerAngles", &Transform::set_eulerAngles);
    r.Method("get_localEulerAngles", &Transform::get_localEulerAngles);
    r.Method("set_localEulerAngles", &Transform::set_localEulerAngles);
    r.Method("get_right", &Transform::get_right);
    r.Method("get_up", &Transform::get_up);
    r.Method("get_forward", &Transform::get_forward);
    r.Method("get_rotation", &Transform::get_rotation);
    r.Method("set_rotation", &Transform::set_rotation);
    r.Method("get_localRotation", &Transform::get_localRotation);
    r.Method("set_localRotation", &Transform::set_localRotation);
    r.Method("get_localScale", &Transform::get_localScale);
    r.Method("set_localScale", &Transform::set_localScale);
    r.Method("get_lossyScale", &Transform::get_lossyScale);
    r.Method("get_parent", &Transform::get_parent);
    r.Method("set_parent", &Transform::set_parent);
    r.Method("get_parentInternal", &Transform::get_parentInternal);
    r.Method("set_parentInternal", &Transform::set_parentInternal);
    r.Method("GetParent", &Transform::GetParent);
    r.Method("SetParent", static_cast<void (Transform::*)(Transform*)>(&Transform::SetParent));
    r.Method("SetParent", static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent));
    r.Method("get_worldToLocalMatrix", &Transform::get_worldToLocalMatrix);
    r.Method("get_localToWorldMatrix", &Transform::get_localToWorldMatrix);
    r.Method("SetPositionAndRotation", &Transform::SetPositionAndRotation);
    r.Method("Translate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Translate));
    r.Method("Translate", static_cast<void (Transform::*)(Vector3)>(&Transform::Translate));
    r.Method("Translate", static_cast<void (Transform::*)(float, float, float)>(&Transform::Translate));
    r.Method("Rotate", static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Rotate));
    r.Method("Rotate", static_cast<void (Transform::*)(Vector3)>(&Transform::Rotate));
    r.Method("Rotate", static_cast<void (Transform::*)(float, float, float)>(&Transform::Rotate));
    r.Method("RotateAroundInternal", &Transform::RotateAroundInternal);
    r.Method("RotateAround", &Transform::RotateAround);
    r.Method("TransformDirection", &Transform::TransformDirection);
    r.Method("InverseTransformDirection", &Transform::InverseTransformDirection);
    r.Method("TransformPoint", &Transform::TransformPoint);
    r.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    r.Method("get_root", &Transform::get_root);
    r.Method("GetRoot", &Transform::GetRoot);
    r.Method("get_childCount", &Transform::get_childCount);
    r.Method("SetAsFirstSibling", &Transform::SetAsFirstSibling);
    r.Method("SetAsLastSibling", &Transform::SetAsLastSibling);
    r.Method("SetSiblingIndex", &Transform::SetSiblingIndex);
    r.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
    r.Method("FindRelativeTransformWithPath", &Transform::FindRelativeTransformWithPath);
    r.Method("Find", &Transform::Find);
    r.Method("IsChildOf", &Transform::IsChildOf);
    r.Method("get_hasChanged", &Transform::get_hasChanged);
    r.Method("set_hasChanged", &Transform::set_hasChanged);
    r.Method("GetEnumerator", &Transform::GetEnumerator);
    r.Method("GetChild", &Transform::GetChild);
}

TARVIK_REGISTER_NESTED(Transform::Enumerator, Transform, ZorvaEngine::kCoreModuleImage, "Enumerator")
{
    r.Implements<Tarvik::IEnumerator>();
    r.Field("outer", &Transform::Enumerator::outer).Flags(Tarvik::FieldAttributes::Private);
    r.Field("currentIndex", &Transform::Enumerator::currentIndex).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_Current", &Transform::Enumerator::get_Current);
    r.Method("MoveNext", &Transform::Enumerator::MoveNext);
    r.Method("Reset", &Transform::Enumerator::Reset);
}
