#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

namespace
{
// SelfBehaviour in the checked form. Script components are their own wrappers, so the peer is a MonoBehaviour.
MonoBehaviour& SelfBehaviour(ScriptingObjectPtr self)
{
    return PeerOrRaise<MonoBehaviour>(ScriptingReferenceSlot(self));
}
} // namespace

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName_,
                                                              ScriptingObjectPtr value_)
{
    // The name's holder exists before self is checked; a missing self raises after it is freed.
    ScriptingStringArgument methodName(methodName_);
    ScriptingReferenceSlot value(value_);
    return RunCheckedInternalCall<MonoBehaviour, ScriptingObjectPtr>(
        self, [&](MonoBehaviour& behaviour, ScriptingExceptionPtr&)
        { return behaviour.StartCoroutine(methodName.ToUtf8().c_str(), value.Get()); });
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return SelfBehaviour(self).StartCoroutineFromEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName_)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    ScriptingStringArgument methodName(methodName_);
    behaviour.StopCoroutine(methodName.ToCStringOrNull());
}

void MonoBehaviour_CUSTOM_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    // The handle's one field is the record's address.
    behaviour.StopCoroutineHandle(static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(routine)));
}

void MonoBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    if (enumerator != nullptr)
        behaviour.StopCoroutineFromEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    SelfBehaviour(self).StopAllCoroutines();
}

void MonoBehaviour_CUSTOM_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr methodName_, float delay,
                                        float repeatInterval)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    ScriptingStringArgument methodName(methodName_);
    InvokeDelayed(behaviour, methodName.ToCStringOrNull(), delay, repeatInterval);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName_)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    ScriptingStringArgument methodName(methodName_);
    CancelInvoke(behaviour, methodName.ToCStringOrNull());
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName_)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    ScriptingStringArgument methodName(methodName_);
    return IsInvoking(behaviour, methodName.ToCStringOrNull());
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    CancelInvokeAll(SelfBehaviour(self));
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return IsInvokingAll(SelfBehaviour(self));
}

bool MonoBehaviour_CUSTOM_IsObjectMonoBehaviour(ScriptingObjectPtr object)
{
    const Object& native = PeerOrRaise(ScriptingReferenceSlot(object));
    return native.GetInstanceID() != kInstanceIDNone && IsObjectMonoBehaviour(&native);
}

bool MonoBehaviour_CUSTOM_get_useGUILayout(ScriptingObjectPtr self)
{
    return SelfBehaviour(self).GetUseGUILayout();
}

void MonoBehaviour_CUSTOM_set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    SelfBehaviour(self).SetUseGUILayout(value);
}

ScriptingStringPtr MonoBehaviour_CUSTOM_GetScriptClassName(ScriptingObjectPtr self)
{
    MonoBehaviour& behaviour = SelfBehaviour(self);
    core::string name;
    LockObjectRegistry();
    if (MonoScript* script = FindScriptAsset(behaviour.GetManagedMonoReference().GetScriptInstanceID()))
        name = script->GetScriptClassName();
    else if (ScriptingObjectPtr instance = behaviour.GetInstance())
        name = ScriptingClassGetName(ScriptingObjectGetClass(instance));
    UnlockObjectRegistry();
    return ScriptingStringResult(name);
}

void ScriptableObject_CUSTOM_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateScriptableObjectFromScript(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType(ScriptingObjectPtr type,
                                                                                  bool initialise)
{
    return CreateScriptableObjectWithType(type, initialise);
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged,
                                  MonoBehaviour_StartCoroutineManaged_Function,
                                  "ZorvaEngine.MonoBehaviour::StartCoroutineManaged",
                                  MonoBehaviour_CUSTOM_StartCoroutineManaged)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged2,
                                  MonoBehaviour_StartCoroutineManaged2_Function,
                                  "ZorvaEngine.MonoBehaviour::StartCoroutineManaged2",
                                  MonoBehaviour_CUSTOM_StartCoroutineManaged2)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StopCoroutine, MonoBehaviour_NameAction_Function,
                                  "ZorvaEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_CUSTOM_StopCoroutine)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StopCoroutineManaged,
                                  MonoBehaviour_ObjectAction_Function,
                                  "ZorvaEngine.MonoBehaviour::StopCoroutineManaged",
                                  MonoBehaviour_CUSTOM_StopCoroutineManaged)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StopCoroutineFromEnumeratorManaged,
                                  MonoBehaviour_ObjectAction_Function,
                                  "ZorvaEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged",
                                  MonoBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_StopAllCoroutines, MonoBehaviour_Action_Function,
                                  "ZorvaEngine.MonoBehaviour::StopAllCoroutines",
                                  MonoBehaviour_CUSTOM_StopAllCoroutines)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_InvokeDelayed,
                                  MonoBehaviour_InvokeDelayed_Function, "ZorvaEngine.MonoBehaviour::InvokeDelayed",
                                  MonoBehaviour_CUSTOM_InvokeDelayed)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_CancelInvoke, MonoBehaviour_NameAction_Function,
                                  "ZorvaEngine.MonoBehaviour::CancelInvoke", MonoBehaviour_CUSTOM_CancelInvoke)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_IsInvoking, MonoBehaviour_NameQuery_Function,
                                  "ZorvaEngine.MonoBehaviour::IsInvoking", MonoBehaviour_CUSTOM_IsInvoking)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_Internal_CancelInvokeAll,
                                  MonoBehaviour_Action_Function, "ZorvaEngine.MonoBehaviour::Internal_CancelInvokeAll",
                                  MonoBehaviour_CUSTOM_Internal_CancelInvokeAll)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_Internal_IsInvokingAll,
                                  MonoBehaviour_Query_Function, "ZorvaEngine.MonoBehaviour::Internal_IsInvokingAll",
                                  MonoBehaviour_CUSTOM_Internal_IsInvokingAll)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_IsObjectMonoBehaviour,
                                  MonoBehaviour_Query_Function, "ZorvaEngine.MonoBehaviour::IsObjectMonoBehaviour",
                                  MonoBehaviour_CUSTOM_IsObjectMonoBehaviour)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_get_useGUILayout, MonoBehaviour_Query_Function,
                                  "ZorvaEngine.MonoBehaviour::get_useGUILayout", MonoBehaviour_CUSTOM_get_useGUILayout)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_set_useGUILayout, MonoBehaviour_SetBool_Function,
                                  "ZorvaEngine.MonoBehaviour::set_useGUILayout", MonoBehaviour_CUSTOM_set_useGUILayout)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_MonoBehaviour_GetScriptClassName,
                                  MonoBehaviour_GetScriptClassName_Function,
                                  "ZorvaEngine.MonoBehaviour::GetScriptClassName",
                                  MonoBehaviour_CUSTOM_GetScriptClassName)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_ScriptableObject_CreateScriptableObject,
                                  ScriptableObject_CreateScriptableObject_Function,
                                  "ZorvaEngine.ScriptableObject::CreateScriptableObject",
                                  ScriptableObject_CUSTOM_CreateScriptableObject)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_ScriptableObject_CreateScriptableObjectInstanceFromType,
                                  ScriptableObject_CreateScriptableObjectInstanceFromType_Function,
                                  "ZorvaEngine.ScriptableObject::CreateScriptableObjectInstanceFromType",
                                  ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType)
