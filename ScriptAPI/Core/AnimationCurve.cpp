#include "ScriptAPI/Core/AnimationCurve.h"

#include "Runtime/Export/Math/AnimationCurveBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/NativeValueEquality.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

static_assert(sizeof(ZorvaEngine::Keyframe) == sizeof(::Keyframe), "the script key is the engine's key record");

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<AnimationCurve_Internal_Create_Function>
    s_Create("ZorvaEngine.AnimationCurve::Internal_Create(ZorvaEngine.Keyframe[])");
Tarvik::InternalCall<AnimationCurve_Internal_Destroy_Function>
    s_Destroy("ZorvaEngine.AnimationCurve::Internal_Destroy(System.IntPtr)");
Tarvik::InternalCall<AnimationCurve_Internal_Equals_Function>
    s_Equals("ZorvaEngine.AnimationCurve::Internal_Equals(System.IntPtr)");
Tarvik::InternalCall<AnimationCurve_Evaluate_Function> s_Evaluate("ZorvaEngine.AnimationCurve::Evaluate(System.Single)");
Tarvik::InternalCall<AnimationCurve_AddKey_Internal_Injected_Function>
    s_AddKey("ZorvaEngine.AnimationCurve::AddKey_Internal_Injected(ZorvaEngine.Keyframe&)");
Tarvik::InternalCall<AnimationCurve_get_length_Function> s_GetLength("ZorvaEngine.AnimationCurve::get_length()");
Tarvik::InternalCall<AnimationCurve_GetKey_Injected_Function>
    s_GetKey("ZorvaEngine.AnimationCurve::GetKey_Injected(System.Int32,ZorvaEngine.Keyframe&)");
Tarvik::InternalCall<AnimationCurve_GetKeys_Function> s_GetKeys("ZorvaEngine.AnimationCurve::GetKeys()");
Tarvik::InternalCall<AnimationCurve_get_preWrapMode_Function>
    s_GetPreWrapMode("ZorvaEngine.AnimationCurve::get_preWrapMode()");
Tarvik::InternalCall<AnimationCurve_get_postWrapMode_Function>
    s_GetPostWrapMode("ZorvaEngine.AnimationCurve::get_postWrapMode()");
Tarvik::InternalCall<AnimationCurve_set_preWrapMode_Function>
    s_SetPreWrapMode("ZorvaEngine.AnimationCurve::set_preWrapMode(ZorvaEngine.WrapMode)");
Tarvik::InternalCall<AnimationCurve_set_postWrapMode_Function>
    s_SetPostWrapMode("ZorvaEngine.AnimationCurve::set_postWrapMode(ZorvaEngine.WrapMode)");
} // namespace

AnimationCurve::AnimationCurve() : AnimationCurve(nullptr) {}

AnimationCurve::AnimationCurve(Tarvik::Array<Keyframe>* keys)
{
    m_NativePtr = s_Create(ToScriptingObject(keys));
}

void AnimationCurve::Finalize()
{
    // The native curve is freed; the field keeps its value, as nothing can call in afterwards.
    s_Destroy(static_cast<::AnimationCurve*>(m_NativePtr));
}

float AnimationCurve::Evaluate(float time)
{
    return s_Evaluate(ToScriptingObject(this), time);
}

Tarvik::Array<Keyframe>* AnimationCurve::get_keys()
{
    // The engine makes the array by element class: the typed view must exist before it is returned.
    Tarvik::Array<Keyframe>::StaticClass();
    return FromScriptingObject<Tarvik::Array<Keyframe>>(s_GetKeys(ToScriptingObject(this)));
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    return s_AddKey(ToScriptingObject(this), reinterpret_cast<const ::Keyframe*>(&key));
}

Keyframe AnimationCurve::GetKey(int32_t index)
{
    Keyframe key{};
    s_GetKey(ToScriptingObject(this), index, reinterpret_cast<::Keyframe*>(&key));
    return key;
}

int32_t AnimationCurve::get_length()
{
    return s_GetLength(ToScriptingObject(this));
}

WrapMode AnimationCurve::get_preWrapMode()
{
    return static_cast<WrapMode>(s_GetPreWrapMode(ToScriptingObject(this)));
}

void AnimationCurve::set_preWrapMode(WrapMode value)
{
    s_SetPreWrapMode(ToScriptingObject(this), static_cast<int32_t>(value));
}

WrapMode AnimationCurve::get_postWrapMode()
{
    return static_cast<WrapMode>(s_GetPostWrapMode(ToScriptingObject(this)));
}

void AnimationCurve::set_postWrapMode(WrapMode value)
{
    s_SetPostWrapMode(ToScriptingObject(this), static_cast<int32_t>(value));
}

bool AnimationCurve::Equals(Tarvik::Object* other)
{
    return NativeValueEquals(this, other);
}

bool AnimationCurve::Equals(AnimationCurve* other)
{
    return NativeValueEquals<::AnimationCurve>(this, other, s_Equals);
}

int32_t AnimationCurve::GetHashCode()
{
    return NativeValueHash(m_NativePtr);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::WrapMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "WrapMode");

TARVIK_REGISTER(ZorvaEngine::Keyframe, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Keyframe")
{
    using ZorvaEngine::Keyframe;
    r.Field("m_Time", &Keyframe::m_Time).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Value", &Keyframe::m_Value).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_InTangent", &Keyframe::m_InTangent).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OutTangent", &Keyframe::m_OutTangent).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_WeightedMode", &Keyframe::m_WeightedMode).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_InWeight", &Keyframe::m_InWeight).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_OutWeight", &Keyframe::m_OutWeight).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_time", &Keyframe::get_time);
    r.Method("get_value", &Keyframe::get_value);
    r.Method("get_inTangent", &Keyframe::get_inTangent);
    r.Method("set_inTangent", &Keyframe::set_inTangent);
    r.Method("get_outTangent", &Keyframe::get_outTangent);
    r.Method("set_outTangent", &Keyframe::set_outTangent);
    r.Method("get_modeA", &Keyframe::get_modeA);
    r.Method("set_modeA", &Keyframe::set_modeA);
    r.Method("get_modeB", &Keyframe::get_modeB);
    r.Method("set_modeB", &Keyframe::set_modeB);
}

TARVIK_REGISTER(ZorvaEngine::AnimationCurve, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "AnimationCurve")
{
    using ZorvaEngine::AnimationCurve;
    r.Field("m_NativePtr", &AnimationCurve::m_NativePtr);
    r.Constructor<Tarvik::Array<ZorvaEngine::Keyframe>*>();
    r.Method("Evaluate", &AnimationCurve::Evaluate);
    r.Method("get_keys", &AnimationCurve::get_keys);
    r.Method("AddKey", &AnimationCurve::AddKey);
    r.Method("get_Item", &AnimationCurve::get_Item);
    r.Method("GetKey", &AnimationCurve::GetKey);
    r.Method("get_length", &AnimationCurve::get_length);
    r.Method("get_preWrapMode", &AnimationCurve::get_preWrapMode);
    r.Method("set_preWrapMode", &AnimationCurve::set_preWrapMode);
    r.Method("get_postWrapMode", &AnimationCurve::get_postWrapMode);
    r.Method("set_postWrapMode", &AnimationCurve::set_postWrapMode);
    r.Method("Equals", static_cast<bool (AnimationCurve::*)(AnimationCurve*)>(&AnimationCurve::Equals));
}
