#pragma once
// The core script module's table ("ZorvaEngine.CoreModule.dll"): the classes and methods engine code calls
// or inspects, resolved in one pass on first use, rebuilt at every scripting start and freed at shutdown.
// Entries are sorted by full class name without regard to case, each class before its methods; an entry
// is null when its lookup failed (a required one logs the miss). Entries join the list with the engine
// code that reads them.

#include "Runtime/Scripting/ScriptingTypes.h"

// CLASS(member, required, nameSpace, className) and METHOD(member, required, nameSpace, className, methodName).
#define ZORVA_CORE_SCRIPTING_CLASSES(CLASS, METHOD)                                                                    \
    CLASS(animationCurve, false, "ZorvaEngine", "AnimationCurve")                                                      \
    METHOD(application_Internal_ApplicationWantsToQuit, true, "ZorvaEngine", "Application",                           \
           "Internal_ApplicationWantsToQuit")                                                                          \
    METHOD(application_Internal_ApplicationQuit, true, "ZorvaEngine", "Application", "Internal_ApplicationQuit")       \
    METHOD(application_InvokeFocusChanged, true, "ZorvaEngine", "Application", "InvokeFocusChanged")                   \
    CLASS(bounds, true, "ZorvaEngine", "Bounds")                                                                       \
    CLASS(boundsInt, true, "ZorvaEngine", "BoundsInt")                                                                 \
    CLASS(color, true, "ZorvaEngine", "Color")                                                                         \
    CLASS(color32, true, "ZorvaEngine", "Color32")                                                                     \
    METHOD(debug_CallOverridenDebugHandler, true, "ZorvaEngine", "Debug", "CallOverridenDebugHandler")                 \
    CLASS(defaultExecutionOrder, false, "ZorvaEngine", "DefaultExecutionOrder")                                       \
    CLASS(disallowMultipleComponent, true, "ZorvaEngine", "DisallowMultipleComponent")                                \
    METHOD(builtinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New, true,                           \
           "ZorvaEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem",                                     \
           "Internal_BuiltinRuntimeReflectionSystem_New")                                                              \
    CLASS(scriptableRuntimeReflectionSystemSettings, true, "ZorvaEngine.Experimental.Rendering",                      \
          "ScriptableRuntimeReflectionSystemSettings")                                                                 \
    METHOD(scriptableRuntimeReflectionSystemSettings_set_system, true, "ZorvaEngine.Experimental.Rendering",           \
           "ScriptableRuntimeReflectionSystemSettings",                                                                \
           "set_Internal_ScriptableRuntimeReflectionSystemSettings_system")                                            \
    METHOD(scriptableRuntimeReflectionSystemSettings_get_instance, true, "ZorvaEngine.Experimental.Rendering",         \
           "ScriptableRuntimeReflectionSystemSettings",                                                                \
           "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance")                                          \
    CLASS(scriptableRuntimeReflectionSystemWrapper, true, "ZorvaEngine.Experimental.Rendering",                       \
          "ScriptableRuntimeReflectionSystemWrapper")                                                                  \
    METHOD(scriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes, true, "ZorvaEngine.Experimental.Rendering",    \
           "ScriptableRuntimeReflectionSystemWrapper",                                                                 \
           "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes")                                     \
    CLASS(gradient, false, "ZorvaEngine", "Gradient")                                                                  \
    CLASS(iSerializationCallbackReceiver, true, "ZorvaEngine", "ISerializationCallbackReceiver")                       \
    CLASS(layerMask, true, "ZorvaEngine", "LayerMask")                                                                 \
    CLASS(matrix4x4, true, "ZorvaEngine", "Matrix4x4")                                                                 \
    CLASS(monoBehaviour, true, "ZorvaEngine", "MonoBehaviour")                                                        \
    CLASS(object, true, "ZorvaEngine", "Object")                                                                      \
    CLASS(propertyName, true, "ZorvaEngine", "PropertyName")                                                           \
    CLASS(quaternion, true, "ZorvaEngine", "Quaternion")                                                               \
    CLASS(rect, true, "ZorvaEngine", "Rect")                                                                           \
    CLASS(rectInt, true, "ZorvaEngine", "RectInt")                                                                     \
    CLASS(rectOffset, false, "ZorvaEngine", "RectOffset")                                                              \
    CLASS(batchRendererGroup, true, "ZorvaEngine.Rendering", "BatchRendererGroup")                                    \
    METHOD(batchRendererGroup_InvokeOnPerformCulling, true, "ZorvaEngine.Rendering", "BatchRendererGroup",            \
           "InvokeOnPerformCulling")                                                                                   \
    CLASS(sphericalHarmonicsL2, true, "ZorvaEngine.Rendering", "SphericalHarmonicsL2")                                 \
    METHOD(supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef, true, "ZorvaEngine.Rendering",                \
           "SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef")                                           \
    CLASS(requireComponent, true, "ZorvaEngine", "RequireComponent")                                                  \
    CLASS(scriptableObject, true, "ZorvaEngine", "ScriptableObject")                                                  \
    METHOD(sendMouseEvents_SetMouseMoved, true, "ZorvaEngine", "SendMouseEvents", "SetMouseMoved")                    \
    CLASS(serializeField, true, "ZorvaEngine", "SerializeField")                                                       \
    CLASS(serializePrivateVariables, true, "ZorvaEngine", "SerializePrivateVariables")                                 \
    CLASS(serializeReference, true, "ZorvaEngine", "SerializeReference")                                               \
    METHOD(stackTraceUtility_PostprocessStacktrace, true, "ZorvaEngine", "StackTraceUtility", "PostprocessStacktrace") \
    METHOD(stackTraceUtility_ExtractStringFromExceptionInternal, true, "ZorvaEngine", "StackTraceUtility",            \
           "ExtractStringFromExceptionInternal")                                                                       \
    METHOD(stackTraceUtility_SetProjectFolder, false, "ZorvaEngine", "StackTraceUtility", "SetProjectFolder")         \
    CLASS(vector2, true, "ZorvaEngine", "Vector2")                                                                     \
    CLASS(vector2Int, true, "ZorvaEngine", "Vector2Int")                                                               \
    CLASS(vector3, true, "ZorvaEngine", "Vector3")                                                                     \
    CLASS(vector3Int, true, "ZorvaEngine", "Vector3Int")                                                               \
    CLASS(vector4, true, "ZorvaEngine", "Vector4")                                                                     \
    METHOD(zorvaSynchronizationContext_ExecuteTasks, true, "ZorvaEngine", "ZorvaSynchronizationContext",              \
           "ExecuteTasks")                                                                                             \
    METHOD(zorvaSynchronizationContext_InitializeSynchronizationContext, true, "ZorvaEngine",                         \
           "ZorvaSynchronizationContext", "InitializeSynchronizationContext")

struct CoreScriptingClasses
{
#define ZORVA_CORE_CLASS_MEMBER(member, required, nameSpace, className) ScriptingClassPtr member;
#define ZORVA_CORE_METHOD_MEMBER(member, required, nameSpace, className, methodName) ScriptingMethodPtr member;
    ZORVA_CORE_SCRIPTING_CLASSES(ZORVA_CORE_CLASS_MEMBER, ZORVA_CORE_METHOD_MEMBER)
#undef ZORVA_CORE_CLASS_MEMBER
#undef ZORVA_CORE_METHOD_MEMBER

    // The table, built on first use (and its build and free functions entered for later scripting starts).
    static CoreScriptingClasses& Get();
    static bool IsBuilt();
    static void Initialize();
    static void Cleanup();
};
