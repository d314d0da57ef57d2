#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

namespace
{
// Self in the checked form. Script components are their own wrappers, so the peer is a MonoBehaviour.
MonoBehaviour& Self(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(self));
    if (native == nullptr)
        RaiseNullReferenceException();
    return *static_cast<MonoBehaviour*>(native);
}
} // namespace

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                              ScriptingObjectPtr value)
{
    const core::string name = ScriptingStringToUtf8(methodName);
    return Self(self).StartCoroutine(name.c_str(), value);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return Self(self).StartCoroutineFromEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    if (methodName == nullptr)
        return;
    const core::string name = ScriptingStringToUtf8(methodName);
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    MonoBehaviour& behaviour = Self(self);
    // The handle's one field is the record's address.
    behaviour.StopCoroutineHandle(static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(routine)));
}

void MonoBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    MonoBehaviour& behaviour = Self(self);
    if (enumerator != nullptr)
        behaviour.StopCoroutineFromEnumerator(enumerator);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(ScriptingObjectPtr self)
{
    Self(self).StopAllCoroutines();
}

void MonoBehaviour_CUSTOM_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr methodName, float delay,
                                        float repeatInterval)
{
    MonoBehaviour& behaviour = Self(self);
    const core::string name = ScriptingStringToUtf8(methodName);
    InvokeDelayed(behaviour, methodName != nullptr ? name.c_str() : nullptr, delay, repeatInterval);
}

void MonoBehaviour_CUSTOM_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    const core::string name = ScriptingStringToUtf8(methodName);
    CancelInvoke(behaviour, methodName != nullptr ? name.c_str() : nullptr);
}

bool MonoBehaviour_CUSTOM_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    const core::string name = ScriptingStringToUtf8(methodName);
    return IsInvoking(behaviour, methodName != nullptr ? name.c_str() : nullptr);
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    CancelInvokeAll(Self(self));
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return IsInvokingAll(Self(self));
}

bool MonoBehaviour_CUSTOM_IsObjectMonoBehaviour(ScriptingObjectPtr object)
{
    const Object* native = static_cast<const Object*>(ScriptingObjectGetCachedPtr(object));
    if (native == nullptr)
        RaiseNullReferenceException();
    return native->GetInstanceID() != kInstanceIDNone && IsObjectMonoBehaviour(native);
}

bool MonoBehaviour_CUSTOM_get_useGUILayout(ScriptingObjectPtr self)
{
    return Self(self).GetUseGUILayout();
}

void MonoBehaviour_CUSTOM_set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    Self(self).SetUseGUILayout(value);
}

ScriptingStringPtr MonoBehaviour_CUSTOM_GetScriptClassName(ScriptingObjectPtr self)
{
    MonoBehaviour& behaviour = Self(self);
    core::string name;
    LockObjectRegistry();
    if (MonoScript* script = FindScriptAsset(behaviour.GetManagedMonoReference().GetScriptInstanceID()))
        name = script->GetScriptClassName();
    else if (ScriptingObjectPtr instance = behaviour.GetInstance())
        name = ScriptingClassGetName(ScriptingObjectGetClass(instance));
    UnlockObjectRegistry();
    return ScriptingStringNew(name.c_str());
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
