#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"
#include "Runtime/Export/Scripting/TextAssetBindings.h"
#include "Runtime/Export/Transform/TransformBindings.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built. A row names the call's declared function
// type, so a native end of any other type does not compile.
void RegisterAllInternalCalls()
{
    // ZorvaEngine.Coroutine
    ScriptingApi::AddInternalCall("ZorvaEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine);
    // ZorvaEngine.DebugLogHandler
    ScriptingApi::AddInternalCall<DebugLogHandler_Internal_Log_Function>("ZorvaEngine.DebugLogHandler::Internal_Log",
                                                                         &DebugLogHandler_CUSTOM_Internal_Log);
    // ZorvaEngine.MonoBehaviour
    ScriptingApi::AddInternalCall<MonoBehaviour_StartCoroutineManaged_Function>(
        "ZorvaEngine.MonoBehaviour::StartCoroutineManaged", &MonoBehaviour_CUSTOM_StartCoroutineManaged);
    ScriptingApi::AddInternalCall<MonoBehaviour_StartCoroutineManaged2_Function>(
        "ZorvaEngine.MonoBehaviour::StartCoroutineManaged2", &MonoBehaviour_CUSTOM_StartCoroutineManaged2);
    ScriptingApi::AddInternalCall<MonoBehaviour_NameAction_Function>("ZorvaEngine.MonoBehaviour::StopCoroutine",
                                                                     &MonoBehaviour_CUSTOM_StopCoroutine);
    ScriptingApi::AddInternalCall<MonoBehaviour_ObjectAction_Function>(
        "ZorvaEngine.MonoBehaviour::StopCoroutineManaged", &MonoBehaviour_CUSTOM_StopCoroutineManaged);
    ScriptingApi::AddInternalCall<MonoBehaviour_ObjectAction_Function>(
        "ZorvaEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged",
        &MonoBehaviour_CUSTOM_StopCoroutineFromEnumeratorManaged);
    ScriptingApi::AddInternalCall<MonoBehaviour_Action_Function>("ZorvaEngine.MonoBehaviour::StopAllCoroutines",
                                                                 &MonoBehaviour_CUSTOM_StopAllCoroutines);
    ScriptingApi::AddInternalCall<MonoBehaviour_InvokeDelayed_Function>("ZorvaEngine.MonoBehaviour::InvokeDelayed",
                                                                        &MonoBehaviour_CUSTOM_InvokeDelayed);
    ScriptingApi::AddInternalCall<MonoBehaviour_NameAction_Function>("ZorvaEngine.MonoBehaviour::CancelInvoke",
                                                                     &MonoBehaviour_CUSTOM_CancelInvoke);
    ScriptingApi::AddInternalCall<MonoBehaviour_NameQuery_Function>("ZorvaEngine.MonoBehaviour::IsInvoking",
                                                                    &MonoBehaviour_CUSTOM_IsInvoking);
    ScriptingApi::AddInternalCall<MonoBehaviour_Action_Function>("ZorvaEngine.MonoBehaviour::Internal_CancelInvokeAll",
                                                                 &MonoBehaviour_CUSTOM_Internal_CancelInvokeAll);
    ScriptingApi::AddInternalCall<MonoBehaviour_Query_Function>("ZorvaEngine.MonoBehaviour::Internal_IsInvokingAll",
                                                                &MonoBehaviour_CUSTOM_Internal_IsInvokingAll);
    ScriptingApi::AddInternalCall<MonoBehaviour_Query_Function>("ZorvaEngine.MonoBehaviour::IsObjectMonoBehaviour",
                                                                &MonoBehaviour_CUSTOM_IsObjectMonoBehaviour);
    ScriptingApi::AddInternalCall<MonoBehaviour_Query_Function>("ZorvaEngine.MonoBehaviour::get_useGUILayout",
                                                                &MonoBehaviour_CUSTOM_get_useGUILayout);
    ScriptingApi::AddInternalCall<MonoBehaviour_SetBool_Function>("ZorvaEngine.MonoBehaviour::set_useGUILayout",
                                                                  &MonoBehaviour_CUSTOM_set_useGUILayout);
    ScriptingApi::AddInternalCall<MonoBehaviour_GetScriptClassName_Function>(
        "ZorvaEngine.MonoBehaviour::GetScriptClassName", &MonoBehaviour_CUSTOM_GetScriptClassName);
    // ZorvaEngine.RectTransform
    ScriptingApi::AddInternalCall<RectTransform_GetRect_Function>("ZorvaEngine.RectTransform::get_rect_Injected",
                                                                  &RectTransform_CUSTOM_get_rect_Injected);
    ScriptingApi::AddInternalCall<RectTransform_GetVector2_Function>(
        "ZorvaEngine.RectTransform::get_anchorMin_Injected", &RectTransform_CUSTOM_get_anchorMin_Injected);
    ScriptingApi::AddInternalCall<RectTransform_SetVector2_Function>(
        "ZorvaEngine.RectTransform::set_anchorMin_Injected", &RectTransform_CUSTOM_set_anchorMin_Injected);
    ScriptingApi::AddInternalCall<RectTransform_GetVector2_Function>(
        "ZorvaEngine.RectTransform::get_anchorMax_Injected", &RectTransform_CUSTOM_get_anchorMax_Injected);
    ScriptingApi::AddInternalCall<RectTransform_SetVector2_Function>(
        "ZorvaEngine.RectTransform::set_anchorMax_Injected", &RectTransform_CUSTOM_set_anchorMax_Injected);
    ScriptingApi::AddInternalCall<RectTransform_GetVector2_Function>(
        "ZorvaEngine.RectTransform::get_anchoredPosition_Injected",
        &RectTransform_CUSTOM_get_anchoredPosition_Injected);
    ScriptingApi::AddInternalCall<RectTransform_SetVector2_Function>(
        "ZorvaEngine.RectTransform::set_anchoredPosition_Injected",
        &RectTransform_CUSTOM_set_anchoredPosition_Injected);
    ScriptingApi::AddInternalCall<RectTransform_GetVector2_Function>(
        "ZorvaEngine.RectTransform::get_sizeDelta_Injected", &RectTransform_CUSTOM_get_sizeDelta_Injected);
    ScriptingApi::AddInternalCall<RectTransform_SetVector2_Function>(
        "ZorvaEngine.RectTransform::set_sizeDelta_Injected", &RectTransform_CUSTOM_set_sizeDelta_Injected);
    ScriptingApi::AddInternalCall<RectTransform_GetVector2_Function>("ZorvaEngine.RectTransform::get_pivot_Injected",
                                                                     &RectTransform_CUSTOM_get_pivot_Injected);
    ScriptingApi::AddInternalCall<RectTransform_SetVector2_Function>("ZorvaEngine.RectTransform::set_pivot_Injected",
                                                                     &RectTransform_CUSTOM_set_pivot_Injected);
    // ZorvaEngine.ScriptableObject
    ScriptingApi::AddInternalCall<ScriptableObject_CreateScriptableObject_Function>(
        "ZorvaEngine.ScriptableObject::CreateScriptableObject", &ScriptableObject_CUSTOM_CreateScriptableObject);
    ScriptingApi::AddInternalCall<ScriptableObject_CreateScriptableObjectInstanceFromType_Function>(
        "ZorvaEngine.ScriptableObject::CreateScriptableObjectInstanceFromType",
        &ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType);
    // ZorvaEngine.TextAsset
    ScriptingApi::AddInternalCall<TextAsset_get_bytes_Function>("ZorvaEngine.TextAsset::get_bytes",
                                                                &TextAsset_CUSTOM_get_bytes);
    // ZorvaEngine.Transform
    ScriptingApi::AddInternalCall<Transform_GetVector3_Function>("ZorvaEngine.Transform::get_position_Injected",
                                                                 &Transform_CUSTOM_get_position_Injected);
    ScriptingApi::AddInternalCall<Transform_SetVector3_Function>("ZorvaEngine.Transform::set_position_Injected",
                                                                 &Transform_CUSTOM_set_position_Injected);
    ScriptingApi::AddInternalCall<Transform_GetVector3_Function>("ZorvaEngine.Transform::get_localPosition_Injected",
                                                                 &Transform_CUSTOM_get_localPosition_Injected);
    ScriptingApi::AddInternalCall<Transform_SetVector3_Function>("ZorvaEngine.Transform::set_localPosition_Injected",
                                                                 &Transform_CUSTOM_set_localPosition_Injected);
    ScriptingApi::AddInternalCall<Transform_GetQuaternion_Function>("ZorvaEngine.Transform::get_rotation_Injected",
                                                                    &Transform_CUSTOM_get_rotation_Injected);
    ScriptingApi::AddInternalCall<Transform_SetQuaternion_Function>("ZorvaEngine.Transform::set_rotation_Injected",
                                                                    &Transform_CUSTOM_set_rotation_Injected);
    ScriptingApi::AddInternalCall<Transform_GetQuaternion_Function>("ZorvaEngine.Transform::get_localRotation_Injected",
                                                                    &Transform_CUSTOM_get_localRotation_Injected);
    ScriptingApi::AddInternalCall<Transform_SetQuaternion_Function>("ZorvaEngine.Transform::set_localRotation_Injected",
                                                                    &Transform_CUSTOM_set_localRotation_Injected);
    ScriptingApi::AddInternalCall<Transform_GetVector3_Function>("ZorvaEngine.Transform::get_localScale_Injected",
                                                                 &Transform_CUSTOM_get_localScale_Injected);
    ScriptingApi::AddInternalCall<Transform_SetVector3_Function>("ZorvaEngine.Transform::set_localScale_Injected",
                                                                 &Transform_CUSTOM_set_localScale_Injected);
    ScriptingApi::AddInternalCall<Transform_GetTransform_Function>("ZorvaEngine.Transform::GetParent",
                                                                   &Transform_CUSTOM_GetParent);
    ScriptingApi::AddInternalCall<Transform_SetParentResult_Function>("ZorvaEngine.Transform::SetParent",
                                                                      &Transform_CUSTOM_SetParent);
    ScriptingApi::AddInternalCall<Transform_GetMatrix_Function>(
        "ZorvaEngine.Transform::get_worldToLocalMatrix_Injected", &Transform_CUSTOM_get_worldToLocalMatrix_Injected);
    ScriptingApi::AddInternalCall<Transform_GetMatrix_Function>(
        "ZorvaEngine.Transform::get_localToWorldMatrix_Injected", &Transform_CUSTOM_get_localToWorldMatrix_Injected);
    ScriptingApi::AddInternalCall<Transform_SetPositionAndRotation_Function>(
        "ZorvaEngine.Transform::SetPositionAndRotation_Injected", &Transform_CUSTOM_SetPositionAndRotation_Injected);
    ScriptingApi::AddInternalCall<Transform_RotateAroundInternal_Function>(
        "ZorvaEngine.Transform::RotateAroundInternal_Injected", &Transform_CUSTOM_RotateAroundInternal_Injected);
    ScriptingApi::AddInternalCall<Transform_MapVector3_Function>("ZorvaEngine.Transform::TransformDirection_Injected",
                                                                 &Transform_CUSTOM_TransformDirection_Injected);
    ScriptingApi::AddInternalCall<Transform_MapVector3_Function>(
        "ZorvaEngine.Transform::InverseTransformDirection_Injected",
        &Transform_CUSTOM_InverseTransformDirection_Injected);
    ScriptingApi::AddInternalCall<Transform_MapVector3_Function>("ZorvaEngine.Transform::TransformPoint_Injected",
                                                                 &Transform_CUSTOM_TransformPoint_Injected);
    ScriptingApi::AddInternalCall<Transform_MapVector3_Function>(
        "ZorvaEngine.Transform::InverseTransformPoint_Injected", &Transform_CUSTOM_InverseTransformPoint_Injected);
    ScriptingApi::AddInternalCall<Transform_GetTransform_Function>("ZorvaEngine.Transform::GetRoot",
                                                                   &Transform_CUSTOM_GetRoot);
    ScriptingApi::AddInternalCall<Transform_GetInt_Function>("ZorvaEngine.Transform::get_childCount",
                                                             &Transform_CUSTOM_get_childCount);
    ScriptingApi::AddInternalCall<Transform_Action_Function>("ZorvaEngine.Transform::SetAsFirstSibling",
                                                             &Transform_CUSTOM_SetAsFirstSibling);
    ScriptingApi::AddInternalCall<Transform_Action_Function>("ZorvaEngine.Transform::SetAsLastSibling",
                                                             &Transform_CUSTOM_SetAsLastSibling);
    ScriptingApi::AddInternalCall<Transform_SetInt_Function>("ZorvaEngine.Transform::SetSiblingIndex",
                                                             &Transform_CUSTOM_SetSiblingIndex);
    ScriptingApi::AddInternalCall<Transform_GetInt_Function>("ZorvaEngine.Transform::GetSiblingIndex",
                                                             &Transform_CUSTOM_GetSiblingIndex);
    ScriptingApi::AddInternalCall<Transform_FindRelativeTransformWithPath_Function>(
        "ZorvaEngine.Transform::FindRelativeTransformWithPath", &Transform_CUSTOM_FindRelativeTransformWithPath);
    ScriptingApi::AddInternalCall<Transform_GetVector3_Function>("ZorvaEngine.Transform::get_lossyScale_Injected",
                                                                 &Transform_CUSTOM_get_lossyScale_Injected);
    ScriptingApi::AddInternalCall<Transform_IsChildOf_Function>("ZorvaEngine.Transform::IsChildOf",
                                                                &Transform_CUSTOM_IsChildOf);
    ScriptingApi::AddInternalCall<Transform_GetBool_Function>("ZorvaEngine.Transform::get_hasChanged",
                                                              &Transform_CUSTOM_get_hasChanged);
    ScriptingApi::AddInternalCall<Transform_SetBool_Function>("ZorvaEngine.Transform::set_hasChanged",
                                                              &Transform_CUSTOM_set_hasChanged);
    ScriptingApi::AddInternalCall<Transform_GetChild_Function>("ZorvaEngine.Transform::GetChild",
                                                               &Transform_CUSTOM_GetChild);
}
