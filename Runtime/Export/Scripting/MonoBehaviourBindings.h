#pragma once
// Native ends of the internal calls of ZorvaEngine.MonoBehaviour and ZorvaEngine.ScriptableObject:
// coroutines started and stopped by name, enumerator or handle, delayed calls by method name, the GUI
// layout flag, the script class name and the native hosts of scriptable objects. Calls on a behaviour
// raise System.NullReferenceException for a null or destroyed one; start failures are log entries and a
// null result.

#include "Runtime/Scripting/ScriptingTypes.h"

typedef ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged_Function(ScriptingObjectPtr self,
                                                                        ScriptingStringPtr methodName,
                                                                        ScriptingObjectPtr value);
typedef ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged2_Function(ScriptingObjectPtr self,
                                                                         ScriptingObjectPtr enumerator);
typedef void MonoBehaviour_ObjectAction_Function(ScriptingObjectPtr self, ScriptingObjectPtr argument);
typedef void MonoBehaviour_NameAction_Function(ScriptingObjectPtr self, ScriptingStringPtr methodName);
typedef bool MonoBehaviour_NameQuery_Function(ScriptingObjectPtr self, ScriptingStringPtr methodName);
typedef void MonoBehaviour_Action_Function(ScriptingObjectPtr self);
typedef bool MonoBehaviour_Query_Function(ScriptingObjectPtr self);
typedef void MonoBehaviour_InvokeDelayed_Function(ScriptingObjectPtr self, ScriptingStringPtr methodName, float delay,
                                                  float repeatInterval);
typedef void MonoBehaviour_SetBool_Function(ScriptingObjectPtr self, bool value);
typedef ScriptingStringPtr MonoBehaviour_GetScriptClassName_Function(ScriptingObjectPtr self);
typedef void ScriptableObject_CreateScriptableObject_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr ScriptableObject_CreateScriptableObjectInstanceFromType_Function(ScriptingObjectPtr type,
                                                                                            bool initialise);

MonoBehaviour_StartCoroutineManaged_Function MonoBehaviour_CUSTOM_StartCoroutineManaged;
MonoBehaviour_StartCoroutineManaged2_Function MonoBehaviour_CUSTOM_StartCoroutineManaged2;
// By name: the pending continuations of every coroutine of that name go, then the oldest one stops.
MonoBehaviour_NameAction_Function MonoBehaviour_CUSTOM_StopCoroutine;
MonoBehaviour_ObjectAction_Function MonoBehaviour_CUSTOM_StopCoroutineManaged;
MonoBehaviour_ObjectAction_Function MonoBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged;
MonoBehaviour_Action_Function MonoBehaviour_CUSTOM_StopAllCoroutines;
MonoBehaviour_InvokeDelayed_Function MonoBehaviour_CUSTOM_InvokeDelayed;
MonoBehaviour_NameAction_Function MonoBehaviour_CUSTOM_CancelInvoke;
MonoBehaviour_NameQuery_Function MonoBehaviour_CUSTOM_IsInvoking;
MonoBehaviour_Action_Function MonoBehaviour_CUSTOM_Internal_CancelInvokeAll;
MonoBehaviour_Query_Function MonoBehaviour_CUSTOM_Internal_IsInvokingAll;
// Raises System.NullReferenceException for a null or destroyed object rather than answering false.
MonoBehaviour_Query_Function MonoBehaviour_CUSTOM_IsObjectMonoBehaviour;
MonoBehaviour_Query_Function MonoBehaviour_CUSTOM_get_useGUILayout;
MonoBehaviour_SetBool_Function MonoBehaviour_CUSTOM_set_useGUILayout;
MonoBehaviour_GetScriptClassName_Function MonoBehaviour_CUSTOM_GetScriptClassName;
ScriptableObject_CreateScriptableObject_Function ScriptableObject_CUSTOM_CreateScriptableObject;
ScriptableObject_CreateScriptableObjectInstanceFromType_Function
    ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType;

// Registration functions, one per call.
void Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged();
void Register_ZorvaEngine_MonoBehaviour_StartCoroutineManaged2();
void Register_ZorvaEngine_MonoBehaviour_StopCoroutine();
void Register_ZorvaEngine_MonoBehaviour_StopCoroutineManaged();
void Register_ZorvaEngine_MonoBehaviour_StopCoroutineFromEnumeratorManaged();
void Register_ZorvaEngine_MonoBehaviour_StopAllCoroutines();
void Register_ZorvaEngine_MonoBehaviour_InvokeDelayed();
void Register_ZorvaEngine_MonoBehaviour_CancelInvoke();
void Register_ZorvaEngine_MonoBehaviour_IsInvoking();
void Register_ZorvaEngine_MonoBehaviour_Internal_CancelInvokeAll();
void Register_ZorvaEngine_MonoBehaviour_Internal_IsInvokingAll();
void Register_ZorvaEngine_MonoBehaviour_IsObjectMonoBehaviour();
void Register_ZorvaEngine_MonoBehaviour_get_useGUILayout();
void Register_ZorvaEngine_MonoBehaviour_set_useGUILayout();
void Register_ZorvaEngine_MonoBehaviour_GetScriptClassName();
void Register_ZorvaEngine_ScriptableObject_CreateScriptableObject();
void Register_ZorvaEngine_ScriptableObject_CreateScriptableObjectInstanceFromType();
